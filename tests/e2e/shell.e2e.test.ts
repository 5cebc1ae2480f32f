import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_URL, startApp, type AppSession } from './harness';

const GREETING_END = '! Greetings from the native app!';

describe('native shell', () => {
  let app: AppSession;

  beforeAll(async () => {
    app = await startApp();
    await app.waitForPage();
  });

  afterAll(async () => {
    await app?.quit();
  });

  it('shows the page from the app origin in the window "Orlune Configurator"', async () => {
    expect(await app.driver.getCurrentUrl()).toBe(APP_URL);
    const rootChildren = await app.driver.executeScript(
      'return document.getElementById("root")?.childElementCount ?? -1;',
    );
    expect(rootChildren).toBeGreaterThan(0);
    const size = await app.driver.executeScript('return [window.innerWidth, window.innerHeight];');
    expect(size).toEqual([1200, 800]);
    await app.screenshot('shell-page');
  });

  it('answers greet through the bridge', async () => {
    expect(await app.invoke('greet', { name: 'abc' })).toEqual({ ok: true, value: `Hello, abc${GREETING_END}` });
    expect(await app.invoke('greet', { name: '' })).toEqual({ ok: true, value: `Hello, ${GREETING_END}` });
  });

  it.each([
    ['greet', undefined, 'invalid args `name` for command `greet`: command greet missing required key name'],
    ['greet', { name: 5 }, 'invalid args `name` for command `greet`: invalid type: integer `5`, expected a string'],
    [
      'greet',
      new Uint8Array([1]),
      'invalid args `name` for command `greet`: command greet expected a value for key name but the IPC call used a bytes payload',
    ],
    ['Greet', { name: 'x' }, 'Command Greet not found'],
    ['plugin:fs|copy_file', {}, 'Command plugin:fs|copy_file not allowed by ACL'],
    ['plugin:fs', {}, 'Command plugin:fs not allowed by ACL'],
    ['plugin:tray|new', {}, 'plugin tray not found'],
  ])('rejects %s %j with its text', async (cmd, args, text) => {
    // Uint8Array does not survive WebDriver serialisation: rebuild it in the page.
    const result =
      args instanceof Uint8Array
        ? await app.driver.executeAsyncScript(
            `const done = arguments[arguments.length - 1];
           window.__ORLUNE_BRIDGE__.invoke(arguments[0], new Uint8Array([1])).then(
             (v) => done({ ok: true, value: v }), (e) => done({ ok: false, error: String(e) }));`,
            cmd,
          )
        : await app.invoke(cmd, args);
    expect(result).toEqual({ ok: false, error: text });
  });

  it('keeps the invoke key away from page scripts that replace fetch', async () => {
    const result = (await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const seen = [];
      const realFetch = window.fetch;
      window.fetch = (...a) => { seen.push(JSON.stringify(a)); return realFetch(...a); };
      Object.defineProperty(Object.prototype, 'Orlune-Invoke-Key', {
        configurable: true, set(v) { seen.push('set:' + v); }, get() { return undefined; } });
      window.__ORLUNE_BRIDGE__.invoke('greet', { name: 'k' }).then((v) => {
        window.fetch = realFetch;
        delete Object.prototype['Orlune-Invoke-Key'];
        done({ value: v, seen, globals: Object.keys(window).filter((k) => /orlune/i.test(k)) });
      });
    `)) as { value: string; seen: string[]; globals: string[] };
    expect(result.value).toBe(`Hello, k${GREETING_END}`);
    expect(result.seen).toEqual([]);
    expect(result.globals).toEqual([]);
  });

  it('answers 405 to other methods and gives the preflight answer', async () => {
    const result = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      Promise.all([
        fetch('orlune-ipc://localhost/greet', { method: 'GET' }).then(async (r) => [r.status, await r.text()]),
        fetch('orlune-ipc://localhost/greet', { method: 'OPTIONS' }).then(async (r) => [r.status, await r.text()]),
      ]).then(done, (e) => done(String(e)));
    `);
    expect(result).toEqual([
      [405, 'only POST and OPTIONS are allowed'],
      [200, ''],
    ]);
  });

  it('never answers a call with a wrong invoke key', async () => {
    const result = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const call = fetch('orlune-ipc://localhost/greet', { method: 'POST', body: '{"name":"x"}', headers: {
        'Content-Type': 'application/json', 'Orlune-Callback': '1', 'Orlune-Error': '2', 'Orlune-Invoke-Key': 'wrong' } });
      Promise.race([call.then(() => 'answered', () => 'failed'), new Promise((r) => setTimeout(() => r('pending'), 1500))]).then(done);
    `);
    expect(result).toBe('pending');
  });
});
