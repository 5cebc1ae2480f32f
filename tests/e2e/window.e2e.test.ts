import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { builtExecutable, startApp } from './harness';
import { findAppPid, processTree } from './procs';

const PROBE = process.env.ORLUNE_PROBE_EXE ?? builtExecutable('orlune-configurator-probe');

// The GL driver's libraries, as a process maps them.
const GL_DRIVER = /\/(?:libEGL_mesa|[\w-]+_dri)\.so|\/libLLVM/;
const mapsGlDriver = (pid: number): boolean => GL_DRIVER.test(readFileSync(`/proc/${pid}/maps`, 'utf8'));
const command = (pid: number): string => readFileSync(`/proc/${pid}/comm`, 'utf8').trim();

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: inject('display') } })
    .toString()
    .trim();
}

describe('window and storage', () => {
  const home = mkdtempSync(join(tmpdir(), 'orlune-e2e-home-'));
  afterAll(() => rmSync(home, { recursive: true, force: true }));

  it('opens one 1200 x 800 window titled "Orlune Configurator"', async () => {
    const app = await startApp({ home });
    try {
      await app.waitForPage();
      const ids = xdotool('search', '--name', '^Orlune Configurator$').split('\n').filter(Boolean);
      expect(ids.length).toBeGreaterThan(0);
      const geometry = ids.map((id) => xdotool('getwindowgeometry', id)).join('\n');
      expect(geometry).toContain('Geometry: 1200x800');
    } finally {
      await app.quit();
    }
  });

  it.each([
    [400, 300, '1100x500'],
    [600, 700, '1100x700'],
    [1300, 300, '1300x500'],
    [1150, 600, '1150x600'],
  ])('ends a resize to %i x %i at %s, never below its 1100 x 500 minimum', async (width, height, geometry) => {
    const app = await startApp({ home });
    try {
      await app.waitForPage();
      const pid = findAppPid(app.exe, app.home)!;
      const id = xdotool('search', '--onlyvisible', '--pid', String(pid), '--name', '^Orlune Configurator$');
      xdotool('windowsize', id, String(width), String(height));
      const [w, h] = geometry.split('x').map(Number);
      // The toolkit answers the resize it was given; what it ends at is what the page gets.
      await app.driver
        .wait(
          async () =>
            JSON.stringify(await app.driver.executeScript('return [window.innerWidth, window.innerHeight];')) ===
            JSON.stringify([w, h]),
          5000,
        )
        .catch(() => undefined);
      expect(xdotool('getwindowgeometry', id)).toContain(`Geometry: ${geometry}`);
      expect(await app.driver.executeScript('return [window.innerWidth, window.innerHeight];')).toEqual([w, h]);
    } finally {
      await app.quit();
    }
  });

  it('draws in software without a GL driver in its own process; the web process keeps its own', async () => {
    const app = await startApp({ home });
    try {
      await app.waitForPage();
      expect(await app.driver.executeScript('return !!document.querySelector(".welcome-screen");')).toBe(true);
      const pid = findAppPid(app.exe, app.home)!;
      expect(pid).not.toBeNull();
      expect(mapsGlDriver(pid)).toBe(false);
      // The engine cannot draw without one: the variable that kept it out must not reach here.
      const web = processTree(pid).filter((p) => command(p).startsWith('WebKitWebProc'));
      expect(web.length).toBeGreaterThan(0);
      expect(web.every(mapsGlDriver)).toBe(true);
    } finally {
      await app.quit();
    }
  });

  it('keeps local storage under XDG_DATA_HOME/com.orlune.configurator across launches', async () => {
    const first = await startApp({ home });
    await first.waitForPage();
    await first.driver.executeScript('localStorage.setItem("orlune-e2e", "kept");');
    await first.quit();
    expect(existsSync(join(home, 'data', 'com.orlune.configurator'))).toBe(true);

    const second = await startApp({ home });
    try {
      await second.waitForPage();
      expect(await second.driver.executeScript('return localStorage.getItem("orlune-e2e");')).toBe('kept');
    } finally {
      await second.quit();
    }
  });
});

describe('posted-message transport', () => {
  it('takes over when the IPC scheme is blocked, for this call and the later ones', async () => {
    // The probe build can make every IPC fetch fail, as a blocked scheme does.
    const app = await startApp({ exe: PROBE, env: { ORLUNE_FAULT: 'ipc-scheme' } });
    try {
      await app.waitForPage();
      const result = await app.driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const inv = window.__ORLUNE_BRIDGE__.invoke;
        const settle = (p) => p.then((v) => ({ ok: true, v }), (e) => ({ ok: false, e: String(e) }));
        (async () => {
          const greet = await settle(inv('greet', { name: 'pm' }));
          const acl = await settle(inv('plugin:fs|copy_file', {}));
          const raw = await settle(inv('greet', new Uint8Array([1, 2])));
          done({ greet, acl, raw });
        })();
      `);
      expect(result).toEqual({
        greet: { ok: true, v: 'Hello, pm! Greetings from the native app!' },
        acl: { ok: false, e: 'Command plugin:fs|copy_file not allowed by ACL' },
        // Raw bytes travel as an array of numbers here, so greet sees no object.
        raw: { ok: false, e: 'invalid args `name` for command `greet`: command greet missing required key name' },
      });
    } finally {
      await app.quit();
    }
  });

  it('leaves a message with a wrong key or of the wrong shape unanswered', async () => {
    const app = await startApp();
    try {
      await app.waitForPage();
      const result = await app.driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const h = window.webkit.messageHandlers.orlune;
        const wrongKey = h.postMessage(JSON.stringify({ cmd: 'greet', callback: 1, error: 2, payload: { name: 'x' },
          options: {}, __orlune_invoke_key: 'wrong' }));
        const pending = (p) => Promise.race([p.then(() => 'answered', () => 'failed'),
          new Promise((r) => setTimeout(() => r('pending'), 1500))]);
        Promise.all([pending(wrongKey), h.postMessage('not json')]).then(done, (e) => done(String(e)));
      `);
      // A malformed message gets only the console text (the bridge prints it).
      expect(result).toEqual(['pending', expect.stringContaining('console_error')]);
    } finally {
      await app.quit();
    }
  });
});
