// Closing the window while the page holds unsaved work: with the close guard armed through the
// bridge, the window manager's close and Ctrl+Q leave the window up and tell the page, which
// then closes it with close_window; unarmed, a new document or a lost web process, the window
// closes at once. Under Xvfb no window manager exists: orlune-wm-close sends its message.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { until, xdotool } from './desktop';
import { builtExecutable, startApp, type AppSession } from './harness';
import { findAppPid, isAlive, processTree, waitGone } from './procs';

const WM_CLOSE = resolve(builtExecutable('orlune-wm-close'));
const TITLE = 'Orlune Configurator';

function wmClose(pid: number): void {
  execFileSync(WM_CLOSE, [String(pid)], { env: { ...process.env, DISPLAY: inject('display') } });
}

function pressCtrlQ(pid: number): void {
  const window = xdotool('search', '--onlyvisible', '--pid', String(pid), '--name', `^${TITLE}$`).split('\n')[0]!;
  xdotool('windowfocus', '--sync', window);
  xdotool('key', '--clearmodifiers', 'ctrl+q');
}

async function started(): Promise<{ app: AppSession; pid: number }> {
  const app = await startApp();
  await app.waitForPage();
  const pid = findAppPid(app.exe, app.home);
  if (pid === null) throw new Error('the application process was not found');
  return { app, pid };
}

// Counts the close requests the page hears.
async function listen(app: AppSession): Promise<void> {
  await app.driver.executeScript(`
    window.__closeAsks = [];
    window.addEventListener('orlune-close-requested', (e) => window.__closeAsks.push(e.constructor.name));
  `);
}

const asks = (app: AppSession): Promise<string[]> =>
  app.driver.executeScript('return window.__closeAsks;') as Promise<string[]>;

async function arm(app: AppSession, armed: boolean): Promise<void> {
  expect(await app.invoke('set_close_guard', { armed })).toEqual({ ok: true, value: null });
}

async function endsAtOnce(pid: number): Promise<void> {
  expect(await waitGone(processTree(pid), 10_000)).toEqual([]);
}

// The session's browser is gone with the process: its end can only be acknowledged.
async function forget(app: AppSession): Promise<void> {
  await app.quit().catch(() => undefined);
}

describe('the close guard', () => {
  it('armed, keeps the window up on the window manager close and Ctrl+Q and tells the page each time', async () => {
    const { app, pid } = await started();
    try {
      await listen(app);
      await arm(app, true);

      wmClose(pid);
      expect(
        await until('the first close request', async () => ((await asks(app)).length === 1 ? true : undefined)),
      ).toBe(true);
      pressCtrlQ(pid);
      expect(
        await until('the second close request', async () => ((await asks(app)).length === 2 ? true : undefined)),
      ).toBe(true);
      await new Promise((r) => setTimeout(r, 1000));
      expect(await asks(app)).toEqual(['Event', 'Event']);
      expect(isAlive(pid)).toBe(true);
      expect((await app.invoke('greet', { name: 'encore là' })).ok).toBe(true);

      // The page's answer: close now, whatever the guard. It is sent once the script has
      // returned, as the window may be gone before WebDriver hears back.
      await app.driver.executeScript("setTimeout(() => window.__ORLUNE_BRIDGE__.invoke('close_window'), 100);");
      await endsAtOnce(pid);
    } finally {
      await forget(app);
    }
  });

  it('disarmed again, lets the window manager close the window at once', async () => {
    const { app, pid } = await started();
    try {
      await arm(app, true);
      await arm(app, false);
      wmClose(pid);
      await endsAtOnce(pid);
    } finally {
      await forget(app);
    }
  });

  it('never armed, lets Ctrl+Q close the window at once', async () => {
    const { app, pid } = await started();
    try {
      pressCtrlQ(pid);
      await endsAtOnce(pid);
    } finally {
      await forget(app);
    }
  });

  it('is off after a reload', async () => {
    const { app, pid } = await started();
    try {
      await arm(app, true);
      await app.driver.navigate().refresh();
      await app.waitForPage();
      wmClose(pid);
      await endsAtOnce(pid);
    } finally {
      await forget(app);
    }
  });

  it('is off once the web process is gone', async () => {
    const { app, pid } = await started();
    try {
      await arm(app, true);
      const web = processTree(pid).filter((p) => readFileSync(`/proc/${p}/comm`, 'utf8').startsWith('WebKitWebProc'));
      expect(web.length).toBe(1);
      process.kill(web[0]!, 'SIGKILL');
      await waitGone(web, 10_000);
      await new Promise((r) => setTimeout(r, 500));
      wmClose(pid);
      await endsAtOnce(pid);
    } finally {
      await forget(app);
    }
  });

  it('does not hold back the end of the WebDriver session', async () => {
    const { app, pid } = await started();
    await arm(app, true);
    await app.quit();
    await endsAtOnce(pid);
  });
});
