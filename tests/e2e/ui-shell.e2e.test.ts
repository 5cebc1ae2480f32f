// The page's frame in the real window: welcome screen and language, the project tree with its
// badges and issue panel, Save with its toast, the frame's boxes, colour emoji, markup names.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type AppSession } from './harness';
import { COLOUR_OF, labelled } from './page';

// The web view takes its language from the process locale, which must exist: build the two
// locales into a private folder (no system change) and point the application at it.
const localeDir = mkdtempSync(join(tmpdir(), 'orlune-e2e-locales-'));
for (const name of ['fr_FR', 'en_US'])
  execFileSync('localedef', ['-i', name, '-f', 'UTF-8', join(localeDir, `${name}.UTF-8`)]);
afterAll(() => rmSync(localeDir, { recursive: true, force: true }));

const locales = {
  fr: { LOCPATH: localeDir, LANGUAGE: 'fr_FR', LC_ALL: 'fr_FR.UTF-8', LANG: 'fr_FR.UTF-8' },
  en: { LOCPATH: localeDir, LANGUAGE: 'en_US', LC_ALL: 'en_US.UTF-8', LANG: 'en_US.UTF-8' },
} as const;

async function launch(locale: keyof typeof locales, extra: { home?: string; env?: Record<string, string> } = {}) {
  const app = await startApp({
    env: { ...locales[locale], ...extra.env },
    ...(extra.home ? { home: extra.home } : {}),
  });
  await app.waitForPage();
  await app.driver.wait(() => app.driver.executeScript('return !!document.querySelector("#root > *")'), 20_000);
  return app;
}

function script<T>(app: AppSession, body: string, ...args: unknown[]): Promise<T> {
  return app.driver.executeScript(body, ...args) as Promise<T>;
}

async function click(app: AppSession, css: string) {
  await app.driver.findElement(By.css(css)).click();
}

async function clickText(app: AppSession, css: string, text: string) {
  const done = await script<boolean>(
    app,
    `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1]));
     if (!el) return false; el.click(); return true;`,
    css,
    text,
  );
  if (!done) throw new Error(`nothing matches ${css} with "${text}"`);
}

const text = (app: AppSession, css: string) =>
  script<string | null>(app, 'return document.querySelector(arguments[0])?.textContent ?? null', css);

describe('welcome screen and language', () => {
  it.each([
    ['fr', 'fr', '📂 Ouvrir un projet', '🇬🇧 EN', 'welcome-fr'],
    ['en', 'en', '📂 Open project', '🇫🇷 FR', 'welcome-en'],
  ] as const)('opens in the language of the %s locale', async (locale, tag, open, toggle, shot) => {
    const app = await launch(locale);
    try {
      expect((await script<string>(app, 'return navigator.language')).slice(0, 2)).toBe(tag);
      expect(await text(app, '.welcome-actions .btn-primary')).toBe(open);
      expect(await text(app, '.welcome-language button')).toBe(toggle);
      expect(await script(app, 'return localStorage.getItem("orlune-language")')).toBeNull();
      await app.screenshot(shot);
    } finally {
      await app.quit();
    }
  });

  it('keeps the language chosen with the toggle across a relaunch', async () => {
    const home = mkdtempSync(join(tmpdir(), 'orlune-e2e-lang-'));
    try {
      const first = await launch('fr', { home });
      try {
        expect(await text(first, '.welcome-actions .btn-primary')).toBe('📂 Ouvrir un projet');
        await click(first, '.welcome-language button');
        expect(await text(first, '.welcome-actions .btn-primary')).toBe('📂 Open project');
        expect(await script(first, 'return localStorage.getItem("orlune-language")')).toBe('en');
      } finally {
        await first.quit({ keepHome: true });
      }

      const second = await launch('fr', { home });
      try {
        expect(await text(second, '.welcome-actions .btn-primary')).toBe('📂 Open project');
        expect(await text(second, '.welcome-language button')).toBe('🇫🇷 FR');
      } finally {
        await second.quit({ keepHome: true });
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});

describe('project frame', () => {
  const markupName = '<img src=x onerror="document.title=\'pwned\'">';
  let folder: string;
  let app: AppSession;

  beforeAll(async () => {
    folder = mkdtempSync(join(tmpdir(), 'orlune-e2e-project-'));
    const zones = [
      { id: 1, name: 'Salon', filename: 'salon', icon: 'sofa.fill' },
      { id: 2, name: 'Cave', filename: 'cave', icon: 'house.fill' },
      { id: 3, name: markupName, filename: 'bureau', icon: 'desktopcomputer' },
    ];
    writeFileSync(join(folder, 'zones.config.json'), JSON.stringify({ zones }, null, 2));
    const zone = (id: number, room: string, ws: string) => ({
      zone_id: id,
      room_name: room,
      ws_url: ws,
      devices: { blinds: [], lights: [], global: { commands: { digital: { power_on: 1, power_off: 2 } } } },
    });
    writeFileSync(join(folder, 'salon.json'), JSON.stringify(zone(1, '', 'http://192.168.1.5'), null, 2));
    writeFileSync(join(folder, 'bureau.json'), JSON.stringify(zone(3, 'Bureau', 'ftp://x'), null, 2));
    app = await launch('fr', { env: { ORLUNE_TEST_FOLDER_PICK: folder } });
    await click(app, '.welcome-actions .btn-primary');
    // The tree shows at once; the badge button once the zone files have loaded.
    await app.driver.wait(
      () =>
        script(
          app,
          'return document.querySelectorAll(".tree-zone").length === 3 && !!document.querySelector(".error-badge-btn")',
        ),
      20_000,
    );
  });

  afterAll(async () => {
    await app?.quit();
    rmSync(folder, { recursive: true, force: true });
  });

  it('shows the tree with badges, the load error and the project path', async () => {
    expect(await text(app, '.main-header h2')).toBe('Configuration des zones');
    expect(await text(app, '.main-header .text-muted')).toBe(folder);
    const rows = await script<string[][]>(
      app,
      `${COLOUR_OF}
       return [...document.querySelectorAll('.tree-zone > .tree-item')].map((row) =>
         [row.querySelector('.tree-item-label').textContent,
          ...[...row.querySelectorAll('.badge')].map((b) => colourOf(getComputedStyle(b).backgroundColor) + ':' + b.textContent + ':' + (b.title || ''))]);`,
    );
    // Errors count in red, warnings in orange; a file that did not load says why on hover.
    expect(rows).toEqual([
      ['Salon', 'red:1:', 'orange:1:'],
      ['Cave', 'red:!:Fichier cave.json introuvable'],
      [markupName, 'orange:1:'],
    ]);
    await clickText(app, '.tree-zone > .tree-item', 'Salon');
    expect(
      await script(app, `return [...document.querySelectorAll('.tree-group .tree-item')].map((r) => r.textContent)`),
    ).toEqual(['💡Lumières (0)', '🪟Stores (0)', '⚡Global']);
    await app.screenshot('frame');
  });

  it('shows markup in names as text', async () => {
    await clickText(app, '.tree-zone > .tree-item', 'onerror');
    expect(await text(app, '.main-header h2')).toBe(markupName);
    expect(await script(app, 'return document.querySelectorAll(".sidebar img, .main-header img").length')).toBe(0);
    expect(await app.driver.getTitle()).toBe('Orlune Configurator');
  });

  it('opens the issue panel and keeps the side columns when the window narrows', async () => {
    await click(app, '.error-badge-btn');
    expect(await text(app, '.error-panel-header h3')).toBe('⚠️ Erreurs de validation (3)');
    const boxes = () =>
      script<{ sidebar: number; panel: number; main: number; scroll: number }>(
        app,
        `const w = (s) => document.querySelector(s).getBoundingClientRect().width;
         return { sidebar: w('.sidebar'), panel: w('.error-panel'), main: w('.main-panel'),
                  scroll: document.documentElement.scrollWidth - window.innerWidth };`,
      );
    const wide = await boxes();
    expect(wide).toMatchObject({ sidebar: 280, panel: 320, scroll: 0 });
    await app.screenshot('panel');
    const rect = await app.driver.manage().window().getRect();
    await app.driver
      .manage()
      .window()
      .setRect({ ...rect, width: 900 });
    await app.driver.wait(async () => (await boxes()).main < wide.main, 10_000);
    expect(await boxes()).toMatchObject({ sidebar: 280, panel: 320, scroll: 0 });
    await app.driver.manage().window().setRect(rect);
  });

  it('saves an edit and shows the toast at the bottom right', async () => {
    await clickText(app, '.tree-zone > .tree-item', 'Salon');
    const room = await labelled(app.driver, 'Nom de la pièce', '.main-content');
    await room.sendKeys('Séjour');
    expect(await text(app, '.unsaved-indicator')).toBe('● Modifications non sauvegardées');
    await clickText(app, '.header-actions .btn', '💾');
    await app.driver.wait(() => script(app, 'return !!document.querySelector(".toast")'), 10_000);
    expect(await text(app, '.toast')).toBe('✅ Sauvegardé !');
    // Measured once its entry animation (20 px rise) has finished.
    const place = (await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const toast = document.querySelector('.toast');
       Promise.all(toast.getAnimations().map((a) => a.finished)).then(() => {
         const r = toast.getBoundingClientRect();
         done({ right: window.innerWidth - r.right, bottom: window.innerHeight - r.bottom });
       });`,
    )) as Record<string, number>;
    expect(place).toEqual({ right: 24, bottom: 32 });
    await app.screenshot('toast');
    expect(JSON.parse(readFileSync(join(folder, 'salon.json'), 'utf8')).room_name).toBe('Séjour');
    expect(JSON.parse(readFileSync(join(folder, 'zones.config.json'), 'utf8')).zones).toHaveLength(3);
    expect(await script(app, 'return document.querySelector(".unsaved-indicator")')).toBeNull();
  });

  it('draws the flag emoji in colour', async () => {
    const coloured = await script<number>(
      app,
      `const c = document.createElement('canvas'); c.width = 80; c.height = 60;
       const g = c.getContext('2d'); g.font = '48px ' + getComputedStyle(document.body).fontFamily;
       g.fillStyle = '#000'; g.fillText('🇬🇧', 4, 50);
       const d = g.getImageData(0, 0, 80, 60).data; let n = 0;
       for (let i = 0; i < d.length; i += 4) {
         const max = Math.max(d[i], d[i + 1], d[i + 2]), min = Math.min(d[i], d[i + 1], d[i + 2]);
         if (d[i + 3] > 128 && max - min > 80) n++;
       }
       return n;`,
    );
    expect(coloured).toBeGreaterThan(200);
  });
});
