// Real window: a project of 500 zones x 20 devices, every zone expanded, the issue panel open;
// 100 keystrokes typed into the room-name field of one zone. Each is timed in the page from the
// input event's time stamp to a task queued from the next animation frame. The same run with a
// 2-zone project gives the floor of this machine (frame pacing, WebDriver, load) beside it.
// Run: npx vitest bench --run -c vitest.e2e.config.ts tests/e2e/ui-shell.bench.ts
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, type WebElement } from 'selenium-webdriver';
import { afterAll, bench, describe } from 'vitest';
import { bigZone } from '../../ui/model/fixtures';
import { startApp, type AppSession } from './harness';

const KEYS = 100;

interface Opened {
  app: AppSession;
  room: WebElement;
  folder: string;
}

async function openProject(zoneCount: number): Promise<Opened> {
  const folder = mkdtempSync(join(tmpdir(), 'orlune-e2e-bench-'));
  const zones = [];
  for (let id = 1; id <= zoneCount; id++) {
    zones.push({ id, name: `Zone ${id}`, filename: `zone${id}`, icon: 'house.fill' });
    const data = { ...bigZone(20, true), zone_id: id, room_name: `Pièce ${id}` };
    writeFileSync(join(folder, `zone${id}.json`), JSON.stringify(data, null, 2));
  }
  writeFileSync(join(folder, 'zones.config.json'), JSON.stringify({ zones }, null, 2));

  const app = await startApp({ env: { ORLUNE_TEST_FOLDER_PICK: folder } });
  await app.waitForPage();
  await app.driver.findElement(By.css('.welcome-actions .btn-primary')).click();
  await app.driver.wait(
    () =>
      app.driver.executeScript(
        `return document.querySelectorAll('.tree-zone').length === ${zoneCount} && !!document.querySelector('.error-badge-btn')`,
      ),
    60_000,
  );
  // Expand every zone, open the panel, then select the middle zone (collapse and expand it).
  await app.driver.executeScript(`
    const rows = () => [...document.querySelectorAll('.tree-zone > .tree-item')];
    for (const row of rows()) row.click();
    document.querySelector('.error-badge-btn').click();
    const middle = ${Math.ceil(zoneCount / 2) - 1};
    rows()[middle].click();
    rows()[middle].click();
  `);
  const room = await app.driver.findElement(By.css('input[placeholder="Ex: Salon"]'));
  return { app, room, folder };
}

async function measureKeys({ app, room }: Opened): Promise<string> {
  await app.driver.executeScript(
    `window.__keyTimes = [];
     arguments[0].addEventListener('input', (event) => {
       const start = event.timeStamp;
       requestAnimationFrame(() => setTimeout(() => window.__keyTimes.push(performance.now() - start)));
     });`,
    room,
  );
  for (let i = 0; i < KEYS; i++) await room.sendKeys(String.fromCharCode(97 + (i % 26)));
  await app.driver.wait(() => app.driver.executeScript(`return window.__keyTimes.length >= ${KEYS}`), 30_000);
  const times = ((await app.driver.executeScript('return window.__keyTimes')) as number[]).sort((a, b) => a - b);
  const at = (q: number) => (times[Math.min(times.length - 1, Math.floor(q * times.length))] ?? NaN).toFixed(1);
  const [categories, issues] = (await app.driver.executeScript(
    'return [document.querySelectorAll(".tree-group .tree-item").length, document.querySelectorAll(".error-item").length]',
  )) as [number, number];
  return `${categories} category rows, ${issues} issue rows: keystroke to next frame median ${at(0.5)} ms, p95 ${at(0.95)} ms, max ${at(1)} ms over ${times.length} keys`;
}

const results: string[] = [];
let big: Opened | null = null;
for (const zoneCount of [2, 500]) {
  const opened = await openProject(zoneCount);
  results.push(`[real window] ${zoneCount} zones x 20 devices (${await measureKeys(opened)})`);
  if (zoneCount === 500) big = opened;
  else {
    await opened.app.quit();
    rmSync(opened.folder, { recursive: true, force: true });
  }
}
console.log(results.join('\n'));

afterAll(async () => {
  if (!big) return;
  await big.app.quit();
  rmSync(big.folder, { recursive: true, force: true });
});

describe('real window, 500 zones', () => {
  bench(
    'one keystroke through WebDriver (round trip)',
    async () => {
      await big!.room.sendKeys('x');
    },
    { iterations: 10, time: 0 },
  );
});
