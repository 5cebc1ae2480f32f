// The device editors in the real window: a new project, one zone, one device of each kind,
// joins typed as 0, cleared and 2.7, issues coming and going on cards, the zone page, the tree
// and the issue panel, an icon suggestion, a double click on a bin, Save, relaunch and reopen.
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';
import type { WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { VIDEO_DIGITAL_KEYS } from '../../ui/model';
import { startInFrench, type AppSession } from './harness';
import { COLOUR_OF, labelled, pageActions } from './page';

const folder = mkdtempSync(join(tmpdir(), 'orlune-e2e-editors-'));
let app: AppSession;

const { script, until, clickText } = pageActions(() => app.driver);

async function launch() {
  app = await startInFrench(folder);
}

async function openCategory(label: string) {
  await clickText('.tree-group .tree-item', label);
  await until('return !!document.querySelector(".main-content .card")');
}

/** The field captioned `caption` on device card `card` (0-based) of the panel. */
async function field(card: number, caption: string): Promise<WebElement> {
  const el = await script<WebElement | null>(
    `const card = document.querySelectorAll('.main-content .card[data-testid="device-card"]')[arguments[0]];
     const label = card && [...card.querySelectorAll('label')].find((l) => l.textContent.trim() === arguments[1]);
     return label ? (label.htmlFor ? document.getElementById(label.htmlFor) : label.querySelector('input')) : null;`,
    card,
    caption,
  );
  if (!el) throw new Error(`no field "${caption}" on card ${card}`);
  return el;
}

const cardCount = () =>
  script<number>('return document.querySelectorAll(".main-content .card[data-testid=device-card]").length');
const cardIssues = (card: number) =>
  script<string[]>(
    `const card = document.querySelectorAll('.main-content .card[data-testid="device-card"]')[arguments[0]];
     return [...card.querySelectorAll('.error-text')].map((p) => p.textContent);`,
    card,
  );
/** The zone row's counts as shown: colour and number. */
const zoneBadges = () =>
  script<string[]>(`${COLOUR_OF}
    return [...document.querySelectorAll('.tree-zone > .tree-item .badge')].map((b) => colourOf(getComputedStyle(b).backgroundColor) + ':' + b.textContent)`);

const missingJoin = (key: string) => `⚠️ ${key}: ID Crestron '${key}' manquant`;

/**
 * Every device kind with a list of cards, in one pattern: add one, read the issues of the new
 * card, type its joins, read what is left.
 */
const DEVICE_KINDS: { category: string; add: string; issues: string[]; joins: [string, string][]; left: string[] }[] = [
  {
    category: 'Stores',
    add: 'Ajouter un store',
    issues: ['up', 'stop', 'down'].map(missingJoin),
    joins: [
      ['⬆️ Monter', '10'],
      ['⏹️ Stop', '11'],
      ['⬇️ Descendre', '12'],
    ],
    left: [],
  },
  {
    category: 'Audio',
    add: 'Ajouter une zone audio',
    issues: [missingJoin('volume')],
    joins: [['🔊 Volume', '13']],
    left: [],
  },
  {
    category: 'HVAC',
    add: 'Ajouter un HVAC',
    issues: [missingJoin('setpoint_temperature')],
    joins: [['🌡️ Consigne température', '15']],
    left: [],
  },
  {
    category: 'Presets',
    add: 'Ajouter un preset',
    issues: [missingJoin('join_id')],
    joins: [['Join ID (Crestron)', '7']],
    left: [],
  },
  {
    category: 'Vidéo',
    add: 'Ajouter une zone vidéo',
    issues: [missingJoin('source_select')],
    joins: [['Sélection source', '14']],
    left: [],
  },
];

async function type(card: number, caption: string, text: string) {
  await (await field(card, caption)).sendKeys(text);
}

const videoDigital = Object.fromEntries(VIDEO_DIGITAL_KEYS.map((k) => [k, null]));

const expectedZone = {
  zone_id: 1,
  room_name: 'Salon',
  ws_url: 'ws://192.168.1.20:9494/server',
  devices: {
    lights: [
      {
        name: 'Nouvelle lumière',
        is_rgb: false,
        commands: { digital: { power_on: 0, power_off: null }, ushort: { intensity: 2 } },
      },
      {
        name: 'Lumière RGB',
        is_rgb: true,
        commands: { digital: { power_on: 1, power_off: 2 }, ushort: { intensity: 3, red: 4, green: 5, blue: 6 } },
      },
    ],
    light_presets: [{ name: 'Nouveau preset', join_id: 7, icon: 'moon.stars.fill' }],
    blinds: [{ name: 'Nouveau store', commands: { digital: { up: 10, stop: 11, down: 12 } } }],
    audio_zones: [
      { name: 'Nouvelle zone audio', commands: { digital: { mute_toggle: null }, ushort: { volume: 13 } } },
    ],
    video_zones: [
      {
        name: 'Nouvelle zone vidéo',
        commands: { ushort: { source_select: 14 }, digital: videoDigital },
        sources: [
          { id: 1, name: 'Box', icon: 'tv.fill', show_keypad: true },
          { id: 2, name: 'Nouvelle source', icon: 'tv.fill', show_keypad: false },
        ],
      },
    ],
    hvac: [{ name: 'Climatisation', commands: { ushort: { setpoint_temperature: 15, current_temperature: null } } }],
    global: { commands: { digital: { power_on: 16, power_off: 17 } } },
  },
};

beforeAll(launch);
afterAll(async () => {
  await app?.quit();
  rmSync(folder, { recursive: true, force: true });
});

describe('editing a new project in the real window', () => {
  it('creates the project and a zone from the add form', async () => {
    await clickText('.welcome-actions .btn', 'Nouveau projet');
    await until('return !!document.querySelector(".main-header")');
    await clickText('.main-content .btn', 'Ajouter une zone');
    expect(await script('return document.activeElement?.labels?.[0]?.textContent.trim()')).toBe('Nom de la zone');
    await app.driver.switchTo().activeElement().sendKeys('Salon');
    const preview = await labelled(app.driver, 'Fichier qui sera créé', '.main-content');
    expect(await preview.getAttribute('value')).toBe('Salon.json');
    expect(await preview.getAttribute('readOnly')).toBe('true');
    await clickText('.main-content .btn-primary', 'Créer la zone');
    await until('return document.querySelectorAll(".tree-zone").length === 1 && !document.querySelector(".card-add")');
    expect(readdirSync(folder).sort()).toEqual(['Salon.json', 'zones.config.json']);
  });

  it('edits the zone page and sees its issue go away', async () => {
    await clickText('.tree-zone > .tree-item', 'Salon');
    await until('return !!document.querySelector(".device-summary")');
    const url = await labelled(app.driver, 'URL WebSocket', '.main-content');
    await url.sendKeys('w');
    await until(
      'return document.querySelector(".card-warning .card-title")?.textContent === "⚠️ Erreurs de validation (3)"',
    );
    await url.sendKeys(Key.BACK_SPACE);
    expect(await zoneBadges()).toEqual(['red:1', 'orange:2']);
    await url.sendKeys('ws://192.168.1.20:9494/server');
    expect(await script('return document.querySelector(".card-warning .card-title").textContent')).toBe(
      '⚠️ Erreurs de validation (2)',
    );
    expect(await zoneBadges()).toEqual(['orange:2']);
  });

  it('adds lights and reads typed joins: 0, cleared, 2.7', async () => {
    await openCategory('Lumières');
    await clickText('.main-content .btn', 'Ajouter une lumière');
    await until('return document.querySelectorAll(".main-content .card[data-testid=device-card]").length === 1');
    await clickText('.main-content .btn', 'Ajouter une lumière RGB');
    await until('return document.querySelectorAll(".main-content .card[data-testid=device-card]").length === 2');
    expect(await script('return [...document.querySelectorAll(".card-title")].map((t) => t.textContent)')).toEqual([
      '💡 💡 Lumières #1',
      '💠 💡 Lumières #2',
    ]);
    expect(await cardIssues(1)).toHaveLength(6);
    for (const [caption, value] of [
      ['Power ON', '1'],
      ['Power OFF', '2'],
      ['Intensité', '3'],
      ['Rouge', '4'],
      ['Vert', '5'],
      ['Bleu', '6'],
    ]) {
      await type(1, caption!, value!);
    }
    expect(await cardIssues(1)).toEqual([]);
    await type(0, 'Power ON', '0');
    await type(0, 'Power OFF', '5');
    await (await field(0, 'Power OFF')).sendKeys(Key.BACK_SPACE);
    await type(0, 'Intensité', '2.7');
    expect(await (await field(0, 'Power ON')).getAttribute('value')).toBe('0');
    expect(await (await field(0, 'Intensité')).getAttribute('value')).toBe('2');
    // The emptied field is outlined in the warning colour, with the warning sign beside it.
    const powerOff = await field(0, 'Power OFF');
    const mark = () =>
      script<{ outline: string; sign: boolean }>(
        `${COLOUR_OF} const f = arguments[0];
         return { outline: colourOf(getComputedStyle(f).borderTopColor), sign: f.parentElement.textContent.includes('⚠️') };`,
        powerOff,
      );
    await app.driver.wait(async () => (await mark()).outline === 'orange', 5_000).catch(() => {});
    expect(await mark()).toEqual({ outline: 'orange', sign: true });
    expect(
      await script(
        `${COLOUR_OF} return colourOf(getComputedStyle(arguments[0]).borderTopColor)`,
        await field(0, 'Power ON'),
      ),
    ).not.toBe('orange');
    expect(await cardIssues(0)).toEqual(["⚠️ power_off: ID Crestron 'power_off' manquant"]);
  });

  it('keeps both lights after a double click on a bin: its second click lands on "Non"', async () => {
    const bin = await app.driver.findElement(
      By.css('.main-content .card[data-testid="device-card"] .card-header .btn-danger'),
    );
    await script('arguments[0].scrollIntoView({ block: "center" })', bin);
    await app.driver.actions().doubleClick(bin).perform();
    expect(await cardCount()).toBe(2);
    // The first click opened the confirmation, the second closed it again.
    expect(await script('return document.querySelector(".delete-confirm")')).toBeNull();
    await app.driver
      .findElement(By.css('.main-content .card[data-testid="device-card"] .card-header .btn-danger'))
      .click();
    expect(await script('return document.querySelector(".delete-confirm").lastElementChild.textContent')).toBe('Non');
    await clickText('.delete-confirm .btn', 'Non');
    expect(await cardCount()).toBe(2);
  });

  it.each(DEVICE_KINDS)(
    'adds a device in $category and types its joins',
    async ({ category, add, issues, joins, left }) => {
      await openCategory(category);
      await clickText('.main-content .btn', add);
      await until('return document.querySelectorAll(".main-content .card[data-testid=device-card]").length === 1');
      expect(await cardIssues(0)).toEqual(issues);
      for (const [caption, value] of joins) await type(0, caption, value);
      expect(await cardIssues(0)).toEqual(left);
    },
  );

  it('picks an icon suggestion for the preset', async () => {
    await openCategory('Presets');
    const list = await app.driver.findElement(By.css('.icon-input-group select'));
    await list.click();
    await list.findElement(By.xpath(".//option[normalize-space()='🌙 Moon Stars']")).click();
    await until('return document.querySelector(".icon-input-group input").value === "moon.stars.fill"');
    expect(await script('return document.querySelector(".icon-input-group select").value')).toBe('');
    expect(await cardIssues(0)).toEqual([]);
  });

  it('fills the global joins', async () => {
    await openCategory('Global');
    await (await labelled(app.driver, '🔌 Power ON global', '.main-content')).sendKeys('16');
    await (await labelled(app.driver, '⭕ Power OFF global', '.main-content')).sendKeys('17');
    expect(await script('return document.querySelector(".main-content .card-errors")')).toBeNull();
  });

  it('gives the video zone two sources', async () => {
    await openCategory('Vidéo');
    await clickText('.main-content .btn', 'Ajouter une source');
    await clickText('.main-content .btn', 'Ajouter une source');
    await until('return document.querySelectorAll(".source-item").length === 2');
    const first = await labelled(app.driver, 'Nom', '.source-item');
    await first.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
    expect(await cardIssues(0)).toEqual(['⚠️ name: Nom de source manquant']);
    await first.sendKeys('Box');
    await app.driver.findElement(By.css('.source-item .checkbox-label input')).click();
    expect(await cardIssues(0)).toEqual([]);
    expect(
      await script('return [...document.querySelectorAll(".source-item input[type=number]")].map((i) => i.value)'),
    ).toEqual(['1', '2']);
    await app.screenshot('editors-video');
  });

  it('shows one remaining issue on the tree and in the issue panel, then saves', async () => {
    expect(await zoneBadges()).toEqual(['red:1']);
    await app.driver.findElement(By.css('.error-badge-btn')).click();
    const rows = await script<string[]>(
      'return [...document.querySelectorAll(".error-item")].map((i) => i.textContent)',
    );
    expect(rows).toHaveLength(1);
    expect(rows[0]).toContain('Salon > Lights > Nouvelle lumière');
    expect(rows[0]).toContain("ID Crestron 'power_off' manquant");
    await clickText('.header-actions .btn', '💾');
    await until('return !!document.querySelector(".toast")');
    expect(readFileSync(join(folder, 'zones.config.json'), 'utf8')).toBe(
      JSON.stringify({ zones: [{ id: 1, name: 'Salon', filename: 'Salon', icon: 'house.fill' }] }, null, 2),
    );
    expect(readFileSync(join(folder, 'Salon.json'), 'utf8')).toBe(JSON.stringify(expectedZone, null, 2));
  });

  it('shows what was typed after a relaunch', async () => {
    await app.quit();
    await launch();
    await clickText('.welcome-actions .btn', 'Ouvrir un projet');
    await until('return document.querySelectorAll(".tree-zone").length === 1');
    await clickText('.tree-zone > .tree-item', 'Salon');
    await openCategory('Lumières');
    expect(await (await field(0, 'Power ON')).getAttribute('value')).toBe('0');
    expect(await (await field(0, 'Power OFF')).getAttribute('value')).toBe('');
    expect(await (await field(0, 'Intensité')).getAttribute('value')).toBe('2');
    expect(await (await field(1, 'Bleu')).getAttribute('value')).toBe('6');
    await openCategory('Presets');
    expect(await script('return document.querySelector(".icon-input-group input").value')).toBe('moon.stars.fill');
    await openCategory('Vidéo');
    expect(
      await script('return [...document.querySelectorAll(".source-item input[type=text]")].map((i) => i.value)'),
    ).toEqual(['Box', 'tv.fill', 'Nouvelle source', 'tv.fill']);
    await app.screenshot('editors-reopened');
  });
});
