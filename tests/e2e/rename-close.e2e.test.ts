// A zone renamed in the real window, the window closed without saving, the application started
// again on the same folder: every zone opens, and the same rename then goes through and is
// saved under the new name.
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Key } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startInFrench, type AppSession } from './harness';
import { labelled, pageActions } from './page';

const folder = mkdtempSync(join(tmpdir(), 'orlune-e2e-rename-'));
const LIST = JSON.stringify(
  {
    zones: [
      { id: 1, name: 'Salle à manger', filename: 'Salleamanger', icon: 'fork.knife' },
      { id: 2, name: 'Cuisine', filename: 'Cuisine', icon: 'house.fill' },
    ],
  },
  null,
  2,
);
const zoneText = (id: number, room: string) =>
  JSON.stringify({ zone_id: id, room_name: room, ws_url: 'ws://10.0.0.2:8080', devices: { lights: [] } }, null, 2);

let app: AppSession;

const { script, until } = pageActions(() => app.driver);

/** Starts the application on the folder and opens it on the zone list. */
async function openProject() {
  app = await startInFrench(folder);
  await script('document.querySelector(".welcome-actions .btn-primary").click()');
  await until('return document.querySelectorAll(".tree-zone").length === 2');
  await until('return !!document.querySelector(".main-content .zone-form")');
}

/** Titles of the load-error marks in the tree (one per zone whose file did not load). */
const loadErrors = () =>
  script<string[]>('return [...document.querySelectorAll(".tree-zone .badge-error[title]")].map((b) => b.title)');

async function renameFirstZone(name: string) {
  const field = await labelled(app.driver, 'Nom de la zone', '.main-content');
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
  await field.sendKeys(name);
  const filename = await labelled(app.driver, 'Nom du fichier (modifiable, sans .json)', '.main-content');
  await app.driver
    .wait(async () => (await filename.getAttribute('value')) === 'Sejour', 15_000)
    .catch(async (e: unknown) => {
      throw new Error(
        `name "${await field.getAttribute('value')}", file name "${await filename.getAttribute('value')}": ${String(e)}`,
      );
    });
  expect(await field.getAttribute('value')).toBe(name);
}

beforeAll(() => {
  writeFileSync(join(folder, 'zones.config.json'), LIST);
  writeFileSync(join(folder, 'Salleamanger.json'), zoneText(1, 'Salle à manger'));
  writeFileSync(join(folder, 'Cuisine.json'), zoneText(2, 'Cuisine'));
});

afterAll(async () => {
  await app?.quit().catch(() => {});
  rmSync(folder, { recursive: true, force: true });
});

describe('a rename closed without saving', () => {
  it('touches no file', async () => {
    await openProject();
    await renameFirstZone('Séjour');
    expect(await script('return !!document.querySelector(".unsaved-indicator")')).toBe(true);
    expect(readdirSync(folder).sort()).toEqual(['Cuisine.json', 'Salleamanger.json', 'zones.config.json']);
    expect(readFileSync(join(folder, 'zones.config.json'), 'utf8')).toBe(LIST);
    await app.quit();
  });

  it('leaves every zone to open at the next start, and the same rename is saved under the new name', async () => {
    await openProject();
    expect(await loadErrors()).toEqual([]);
    await renameFirstZone('Séjour');
    expect(await script('return document.querySelector(".main-content .form-error")')).toBeNull();
    await script('document.querySelector(".header-actions > button:last-of-type").click()');
    await until('return !!document.querySelector(".toast")');
    expect(readdirSync(folder).sort()).toEqual(['Cuisine.json', 'Sejour.json', 'zones.config.json']);
    expect(JSON.parse(readFileSync(join(folder, 'Sejour.json'), 'utf8')).room_name).toBe('Salle à manger');
    expect(JSON.parse(readFileSync(join(folder, 'zones.config.json'), 'utf8')).zones[0]).toMatchObject({
      name: 'Séjour',
      filename: 'Sejour',
    });
  });
});
