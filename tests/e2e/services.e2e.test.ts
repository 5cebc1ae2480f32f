// The file, dialog and opener services in the real window: the page works in a folder that the
// folder dialog returned (a test answer, and once the real GTK dialog driven with xdotool), links
// leave through the desktop's handler, and nothing ever navigates the page away.
import type { ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Key } from 'selenium-webdriver';
import { buildDragSource, dragFiles, until, xdotool } from './desktop';
import { APP_URL, startApp, type AppSession, type InvokeResult } from './harness';

const OPEN_TITLE = 'Sélectionner un dossier de projet Orlune';
const FOLDER_OPTIONS = { options: { directory: true, multiple: false, title: OPEN_TITLE } };

// The page wrappers' forms: the text goes as raw UTF-8 bytes with the path in a header; a read
// answers raw bytes, decoded as the page decodes them.
async function writeText(app: AppSession, path: string, text: string): Promise<InvokeResult> {
  return (await app.driver.executeAsyncScript(
    `
    const [path, text, done] = arguments;
    window.__ORLUNE_BRIDGE__.invoke('plugin:fs|write_text_file', new TextEncoder().encode(text),
      { headers: { path: encodeURIComponent(path), options: 'undefined' } })
      .then((v) => done({ ok: true, value: v }), (e) => done({ ok: false, error: String(e) }));
  `,
    path,
    text,
  )) as InvokeResult;
}

async function readText(app: AppSession, path: string): Promise<InvokeResult> {
  return (await app.driver.executeAsyncScript(
    `
    const [path, done] = arguments;
    window.__ORLUNE_BRIDGE__.invoke('plugin:fs|read_text_file', { path })
      .then((v) => done({ ok: true, value: new TextDecoder().decode(v) }), (e) => done({ ok: false, error: String(e) }));
  `,
    path,
  )) as InvokeResult;
}

// What the editor sets for its own rendering; a program it launches must see the user's values.
const RENDERING_ENV = ['GDK_GL', 'WEBKIT_DISABLE_COMPOSITING_MODE'];

// A stand-in for the desktop's browser: GIO finds it through the session's XDG folders and
// runs it with the URL, which it appends to a file, and the rendering variables it was given
// to another (`launched-env.txt`).
function installFakeBrowser(home: string): string {
  const opened = join(home, 'opened.txt');
  const script = join(home, 'fake-browser.sh');
  const env = RENDERING_ENV.map((name) => `${name}=\${${name}-unset}`).join(' ');
  writeFileSync(
    script,
    `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\nprintf '%s\\n' "${env}" >> '${join(home, 'launched-env.txt')}'\n`,
  );
  chmodSync(script, 0o755);
  mkdirSync(join(home, 'data', 'applications'), { recursive: true });
  writeFileSync(
    join(home, 'data', 'applications', 'orlune-fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${script} %u\nNoDisplay=true\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;\n',
  );
  mkdirSync(join(home, 'config'), { recursive: true });
  writeFileSync(
    join(home, 'config', 'mimeapps.list'),
    '[Default Applications]\n' +
      ['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}=orlune-fake-browser.desktop\n`).join(''),
  );
  return opened;
}

function openedUrls(file: string): string[] {
  return existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter(Boolean) : [];
}

describe('file commands in the folder that the dialog returned', () => {
  const home = mkdtempSync(join(tmpdir(), 'orlune-e2e-services-'));
  // Wildcard characters in the name must match only themselves.
  const parent = mkdtempSync(join(tmpdir(), 'orlune-e2e-projects-'));
  const proj = join(parent, 'projet [1]*');
  const lookAlike = join(parent, 'projet 1x');
  let opened = '';
  let app: AppSession;

  beforeAll(async () => {
    mkdirSync(join(proj, 'sub'), { recursive: true });
    mkdirSync(lookAlike);
    writeFileSync(join(lookAlike, 'zones.config.json'), '{}');
    opened = installFakeBrowser(home);
    app = await startApp({ home, env: { ORLUNE_TEST_FOLDER_PICK: proj } });
    await app.waitForPage();
  });

  afterAll(async () => {
    await app?.quit();
    rmSync(home, { recursive: true, force: true });
    rmSync(parent, { recursive: true, force: true });
  });

  it('refuses every path before a folder is chosen', async () => {
    const path = `${proj}/zones.config.json`;
    expect(await app.invoke('plugin:fs|exists', { path })).toEqual({ ok: false, error: `forbidden path: ${path}` });
  });

  it('reads, writes and removes the entries of the chosen folder', async () => {
    expect(await app.invoke('plugin:dialog|open', FOLDER_OPTIONS)).toEqual({ ok: true, value: proj });
    const config = `${proj}/zones.config.json`;
    const text = '{\n  "zones": [\n    {\n      "name": "Séjour 🛋️"\n    }\n  ]\n}';

    expect(await app.invoke('plugin:fs|exists', { path: config })).toEqual({ ok: true, value: false });
    expect(await writeText(app, config, text)).toEqual({ ok: true, value: null });
    expect(readFileSync(config, 'utf8')).toBe(text);
    expect(await app.invoke('plugin:fs|exists', { path: config })).toEqual({ ok: true, value: true });
    expect(await readText(app, config)).toEqual({ ok: true, value: text });

    const big = 'x'.repeat(300_000);
    expect(await writeText(app, `${proj}/salon.json`, big)).toEqual({ ok: true, value: null });
    expect(await readText(app, `${proj}/salon.json`)).toEqual({ ok: true, value: big });

    expect(await app.invoke('plugin:fs|remove', { path: `${proj}/salon.json` })).toEqual({ ok: true, value: null });
    expect(existsSync(`${proj}/salon.json`)).toBe(false);
    expect(await app.invoke('plugin:fs|remove', { path: `${proj}/salon.json` })).toEqual({
      ok: false,
      error: `failed to get metadata of path: ${proj}/salon.json with error: No such file or directory (os error 2)`,
    });
  });

  it.each([
    ['a sub-folder entry', (p: string) => `${p}/sub/x.json`],
    ['a look-alike folder', () => `${lookAlike}/zones.config.json`],
    ['a backslash name', (p: string) => `${p}\\zones.config.json`],
  ])('keeps %s out of reach', async (_what, path) => {
    const target = path(proj);
    expect(await app.invoke('plugin:fs|exists', { path: target })).toEqual({
      ok: false,
      error: `forbidden path: ${target}`,
    });
  });

  it('refuses a ".." component even inside the folder', async () => {
    const path = `${proj}/sub/../zones.config.json`;
    expect(await app.invoke('plugin:fs|read_text_file', { path })).toEqual({
      ok: false,
      error:
        `invalid args \`path\` for command \`read_text_file\`: invalid value: string ${JSON.stringify(path)}, ` +
        'expected Unsafe PathBuf: cannot traverse directory, rewrite the path without the use of `../`',
    });
  });

  it('opens links with target "_blank" through the desktop handler and stays on the page', async () => {
    await app.driver.executeScript(
      `
      for (const [id, href, target] of arguments[0]) {
        const a = document.createElement('a');
        a.id = id; a.href = href; a.textContent = id;
        if (target) a.target = target;
        a.style.cssText = 'position:fixed;left:20px;z-index:99999;display:block;padding:4px;background:#fff';
        a.style.top = (20 + 30 * document.querySelectorAll('a[id^="e2e-"]').length) + 'px';
        document.body.appendChild(a);
      }
    `,
      [
        ['e2e-blank', 'https://example.com/sf-symbols/', '_blank'],
        ['e2e-plain', 'https://example.com/plain', ''],
        ['e2e-file', 'file:///etc/hostname', '_blank'],
        ['e2e-nested', 'https://example.com/nested', '_blank'],
        ['e2e-handled', 'https://example.com/handled', '_blank'],
      ],
    );
    await app.driver.executeScript(`
      const inner = document.createElement('span');
      inner.id = 'e2e-nested-inner'; inner.textContent = ' (inner)';
      document.getElementById('e2e-nested').appendChild(inner);
      document.getElementById('e2e-handled').addEventListener('click', (e) => e.preventDefault());
    `);

    await app.driver.findElement({ id: 'e2e-blank' }).click();
    await until('the handler to run', async () => (openedUrls(opened).length > 0 ? true : undefined));
    expect(openedUrls(opened)).toEqual(['https://example.com/sf-symbols/']);
    expect(readFileSync(join(home, 'launched-env.txt'), 'utf8').split('\n')[0]).toBe(
      RENDERING_ENV.map((name) => `${name}=${process.env[name] ?? 'unset'}`).join(' '),
    );

    // Ctrl opens a link without target; a plain click or Alt is left to the web view, which
    // may not leave the application's origin.
    const plain = await app.driver.findElement({ id: 'e2e-plain' });
    await app.driver.actions().keyDown(Key.CONTROL).move({ origin: plain }).click().keyUp(Key.CONTROL).perform();
    await until('the Ctrl-click', async () => (openedUrls(opened).length > 1 ? true : undefined));
    await plain.click();
    await app.driver.actions().keyDown(Key.ALT).move({ origin: plain }).click().keyUp(Key.ALT).perform();
    await app.driver.findElement({ id: 'e2e-file' }).click();
    // A click the page handled itself, and the middle button, are not the opener's.
    await app.driver.findElement({ id: 'e2e-handled' }).click();
    // WebDriver reports a middle click as a primary one here: use a real X button 2 instead
    // (the window's page sits at the screen's origin).
    const rect = await app.driver.findElement({ id: 'e2e-blank' }).getRect();
    xdotool('mousemove', String(Math.round(rect.x + rect.width / 2)), String(Math.round(rect.y + rect.height / 2)));
    xdotool('click', '2');
    // The anchor is found from an element inside it.
    await app.driver.findElement({ id: 'e2e-nested-inner' }).click();
    await until('the nested click', async () => (openedUrls(opened).length > 2 ? true : undefined));
    await new Promise((r) => setTimeout(r, 1000));
    expect(openedUrls(opened)).toEqual([
      'https://example.com/sf-symbols/',
      'https://example.com/plain',
      'https://example.com/nested',
    ]);
    expect(await app.driver.getCurrentUrl()).toBe(APP_URL);
    expect(await app.driver.executeScript('return !!document.getElementById("e2e-blank");')).toBe(true);
  });

  it.each(['https://example.com/away', 'file:///etc/hostname', 'about:blank', 'data:text/html,<p>x</p>'])(
    'never lets the page navigate to %s',
    async (url) => {
      await app.driver.executeScript('window.__stillHere = true; window.location.href = arguments[0];', url);
      await new Promise((r) => setTimeout(r, 700));
      expect(await app.driver.getCurrentUrl()).toBe(APP_URL);
      expect(await app.driver.executeScript('return window.__stillHere === true;')).toBe(true);
    },
  );

  it.each([
    ['plugin:opener|open_url', { url: 'file:///etc/passwd' }, 'Not allowed to open url file:///etc/passwd'],
    ['plugin:opener|open_url', { url: 'HTTPS://example.com' }, 'Not allowed to open url HTTPS://example.com'],
    [
      'plugin:opener|open_url',
      { url: 'https://example.com', with: 'sh' },
      'Not allowed to open url https://example.com with sh',
    ],
    ['plugin:opener|reveal_item_in_dir', { path: '/tmp' }, 'Command reveal_item_in_dir not found'],
    ['plugin:dialog|confirm', { message: 'x' }, 'Command confirm not found'],
    ['plugin:dialog|save', {}, 'Command save not found'],
  ])('answers %s %j with its refusal', async (cmd, args, error) => {
    expect(await app.invoke(cmd, args)).toEqual({ ok: false, error });
  });

  it('replaces window.alert and window.confirm with the dialog commands', async () => {
    const result = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const alertResult = window.alert('x');
      window.confirm('y').then((v) => done(['resolved', alertResult, v]), (e) => done(['rejected', alertResult, String(e)]));
    `);
    expect(result).toEqual(['rejected', null, 'Command confirm not found']);
  });
});

describe('a cancelled dialog', () => {
  it('answers null and grants nothing', async () => {
    const app = await startApp({ env: { ORLUNE_TEST_FOLDER_PICK: '' } });
    try {
      await app.waitForPage();
      expect(await app.invoke('plugin:dialog|open', FOLDER_OPTIONS)).toEqual({ ok: true, value: null });
      const path = join(app.home, 'zones.config.json');
      expect(await app.invoke('plugin:fs|exists', { path })).toEqual({ ok: false, error: `forbidden path: ${path}` });
    } finally {
      await app.quit();
    }
  });
});

describe('the real GTK folder dialog', () => {
  it('is answered with xdotool and lets the page work in the chosen folder', async () => {
    const parent = mkdtempSync(join(tmpdir(), 'orlune-e2e-real-dialog-'));
    const proj = join(parent, 'Maison');
    mkdirSync(proj);
    writeFileSync(join(proj, 'zones.config.json'), '{\n  "zones": []\n}');
    const app = await startApp();
    try {
      await app.waitForPage();
      await app.driver.executeScript(
        `
        window.__pick = undefined;
        window.__ORLUNE_BRIDGE__.invoke('plugin:dialog|open', arguments[0])
          .then((v) => { window.__pick = { ok: true, value: v }; }, (e) => { window.__pick = { ok: false, error: String(e) }; });
      `,
        FOLDER_OPTIONS,
      );
      const dialog = await until('the dialog window', async () => {
        try {
          return xdotool('search', '--name', `^${OPEN_TITLE}$`).split('\n').filter(Boolean)[0];
        } catch {
          return undefined;
        }
      });
      // The window keeps answering while the dialog is open: the UI thread never waits.
      expect(await app.invoke('plugin:fs|exists', { path: join(proj, 'zones.config.json') })).toEqual({
        ok: false,
        error: `forbidden path: ${join(proj, 'zones.config.json')}`,
      });
      await new Promise((r) => setTimeout(r, 500));
      await app.screenshot('services-folder-dialog');

      // The chooser opens in the home folder, so the folder's path can be typed in the location
      // entry at once.
      xdotool('windowfocus', '--sync', dialog);
      xdotool('key', '--clearmodifiers', 'ctrl+l');
      xdotool('type', '--delay', '20', proj);
      await new Promise((r) => setTimeout(r, 300));
      await app.screenshot('services-folder-dialog-typed');
      // The first Return takes the chooser's completion (a trailing "/"), the second opens the
      // folder; Select then picks it.
      const answered = async () => (await app.driver.executeScript('return window.__pick;')) !== null;
      for (const key of ['Return', 'Return', 'alt+s']) {
        if (await answered()) break;
        if (key === 'alt+s') await app.screenshot('services-folder-dialog-opened');
        xdotool('key', '--clearmodifiers', key);
        await new Promise((r) => setTimeout(r, 500));
      }

      const pick = await until(
        'the dialog answer',
        async () =>
          ((await app.driver.executeScript('return window.__pick;')) as InvokeResult | undefined) ?? undefined,
      );
      expect(pick).toEqual({ ok: true, value: proj });
      expect(await readText(app, join(proj, 'zones.config.json'))).toEqual({ ok: true, value: '{\n  "zones": []\n}' });
      expect(await writeText(app, join(proj, 'salon.json'), '{}')).toEqual({ ok: true, value: null });
      expect(readFileSync(join(proj, 'salon.json'), 'utf8')).toBe('{}');
    } finally {
      await app.quit();
      rmSync(parent, { recursive: true, force: true });
    }
  });
});

describe('files and folders dropped onto the window', () => {
  const work = mkdtempSync(join(tmpdir(), 'orlune-e2e-drop-'));
  let source: string;
  let app: AppSession;
  let dragger: ChildProcess | undefined;

  beforeAll(async () => {
    source = buildDragSource(work);
    mkdirSync(join(work, 'dossier', 'sous', 'plus'), { recursive: true });
    writeFileSync(join(work, 'seul.json'), '{}');
    writeFileSync(join(work, 'voisin.json'), '{}');
    app = await startApp();
    await app.waitForPage();
  });

  afterAll(async () => {
    dragger?.kill();
    await app?.quit();
    rmSync(work, { recursive: true, force: true });
  });

  it('adds a dropped file alone and a dropped folder with everything below it, and stays on the page', async () => {
    const file = join(work, 'seul.json');
    const deep = join(work, 'dossier', 'sous', 'plus', 'zone.json');
    expect(await app.invoke('plugin:fs|exists', { path: file })).toEqual({
      ok: false,
      error: `forbidden path: ${file}`,
    });

    dragger = await dragFiles(source, [join(work, 'dossier'), file]);

    await until('the drop', async () => {
      const r = await app.invoke('plugin:fs|exists', { path: file });
      return r.ok ? r : undefined;
    });
    expect(await app.invoke('plugin:fs|exists', { path: file })).toEqual({ ok: true, value: true });
    expect(await app.invoke('plugin:fs|exists', { path: deep })).toEqual({ ok: true, value: false });
    const neighbour = join(work, 'voisin.json');
    expect(await app.invoke('plugin:fs|exists', { path: neighbour })).toEqual({
      ok: false,
      error: `forbidden path: ${neighbour}`,
    });
    await new Promise((r) => setTimeout(r, 500));
    expect(await app.driver.getCurrentUrl()).toBe(APP_URL);
  });
});
