// Closing the real window with unsaved changes: Ctrl+Q (through xdotool) or the window manager's
// close (orlune-wm-close) brings the page's question, answered from the keyboard as a person
// would: save and close writes the files and ends the process, a failed save keeps the window
// with its error, close without saving ends it with the files unchanged, cancel keeps the window
// and the unsaved mark; with nothing unsaved the window closes at once. Also set_close_guard's
// answers, from the table the test double answers too.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeEach, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { CLOSE_GUARD_CASES } from '../contract/window-commands';
import { xdotool } from './desktop';
import { builtExecutable, startApp, startInFrench, type AppSession } from './harness';
import { labelled } from './page';
import { findAppPid, isAlive, processTree, waitGone } from './procs';

const WM_CLOSE = resolve(builtExecutable('orlune-wm-close'));
const TITLE = 'Orlune Configurator';

const root = mkdtempSync(join(tmpdir(), 'orlune-e2e-close-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));

const ZONES = JSON.stringify({ zones: [{ id: 1, name: 'Salon', filename: 'salon', icon: 'sofa.fill' }] }, null, 2);
const SALON = JSON.stringify({ zone_id: 1, room_name: 'Salon', ws_url: 'ws://h', devices: { lights: [] } }, null, 2);
let folder: string;

beforeEach(() => {
  folder = join(root, `projet-${Date.now()}`);
  mkdirSync(folder);
  writeFileSync(join(folder, 'zones.config.json'), ZONES);
  writeFileSync(join(folder, 'salon.json'), SALON);
});

const onDisk = (name: string) => readFileSync(join(folder, name), 'utf8');

interface Running {
  app: AppSession;
  pid: number;
  script<T>(body: string, ...args: unknown[]): Promise<T>;
  until(body: string, ...args: unknown[]): Promise<void>;
}

/** The project open on its zone page, in French. */
async function opened(): Promise<Running> {
  const app = await startInFrench(folder);
  const pid = findAppPid(app.exe, app.home);
  if (pid === null) throw new Error('the application process was not found');
  const script = <T>(body: string, ...args: unknown[]) => app.driver.executeScript(body, ...args) as Promise<T>;
  const until = async (body: string, ...args: unknown[]) => {
    await app.driver.wait(() => script<boolean>(body, ...args), 15_000, `waiting for: ${body}`);
  };
  await script('document.querySelector(".welcome-actions .btn-primary").click()');
  await until('return document.querySelectorAll(".tree-zone").length === 1');
  await script('document.querySelector(".tree-zone > .tree-item").click()');
  await until('return !!document.querySelector(".main-content .zone-form, .main-content input")');
  return { app, pid, script, until };
}

/** The room name edited; returns once the page has had time to arm the guard. */
async function edit(run: Running, text: string): Promise<void> {
  const field = await labelled(run.app.driver, 'Nom de la pièce', '.main-content');
  await field.sendKeys(text);
  await run.until('return !!document.querySelector(".unsaved-indicator")');
  // The guard goes out right after the frame that shows the mark; a round trip and a pause cover it.
  expect((await run.app.invoke('greet', { name: 'x' })).ok).toBe(true);
  await new Promise((r) => setTimeout(r, 300));
}

function keys(pid: number, ...sequence: string[]): void {
  const window = xdotool('search', '--onlyvisible', '--pid', String(pid), '--name', `^${TITLE}$`).split('\n')[0]!;
  xdotool('windowfocus', '--sync', window);
  xdotool('key', '--clearmodifiers', ...sequence);
}

const REQUESTS = {
  'Ctrl+Q': (pid: number) => keys(pid, 'ctrl+q'),
  "the window manager's close": (pid: number) =>
    execFileSync(WM_CLOSE, [String(pid)], { env: { ...process.env, DISPLAY: inject('display') } }),
} as const;

async function question(run: Running): Promise<{ title: string; focused: string; buttons: string[] }> {
  await run.until('return !!document.querySelector("[role=alertdialog][aria-modal=true]")');
  return run.script(`
    const dialog = document.querySelector('[role=alertdialog]');
    return { title: dialog.querySelector('h3').textContent, focused: document.activeElement.textContent,
             buttons: [...dialog.querySelectorAll('button')].map((b) => b.textContent) };`);
}

async function endsAtOnce(pid: number): Promise<void> {
  expect(await waitGone(processTree(pid), 10_000)).toEqual([]);
}

// The session's browser may be gone with the process: its end can only be acknowledged.
async function forget(app: AppSession): Promise<void> {
  await app.quit().catch(() => undefined);
}

describe('closing with unsaved changes', () => {
  it.each(Object.keys(REQUESTS) as (keyof typeof REQUESTS)[])(
    'asks on %s; save and close writes the files and ends the process',
    async (request) => {
      const run = await opened();
      try {
        await edit(run, ' nord');
        REQUESTS[request](run.pid);
        expect(await question(run)).toEqual({
          title: 'Modifications non sauvegardées',
          focused: '💾 Sauvegarder et fermer',
          buttons: ['Fermer sans sauvegarder', 'Annuler', '💾 Sauvegarder et fermer'],
        });
        await run.app.screenshot(`close-question-${request === 'Ctrl+Q' ? 'ctrl-q' : 'wm'}`, {
          width: 1200,
          height: 800,
        });
        keys(run.pid, 'Return');
        await endsAtOnce(run.pid);
        expect(JSON.parse(onDisk('salon.json')).room_name).toBe('Salon nord');
        expect(onDisk('zones.config.json')).toBe(ZONES);
      } finally {
        await forget(run.app);
      }
    },
  );

  it('keeps the window with the error shown when the save fails', async () => {
    const run = await opened();
    try {
      await edit(run, ' nord');
      // A folder where the zone file was: the file cannot be replaced.
      rmSync(join(folder, 'salon.json'));
      mkdirSync(join(folder, 'salon.json'));
      keys(run.pid, 'ctrl+q');
      await question(run);
      keys(run.pid, 'Return');
      await run.until(
        'return !document.querySelector("[role=alertdialog]") && !!document.querySelector(".card-error, .frame-error")',
      );
      expect(await run.script('return document.querySelector(".frame-error p").textContent')).toMatch(
        /^⚠️ Erreur lors de la sauvegarde : .*salon\.json/,
      );
      expect(await run.script('return !!document.querySelector(".unsaved-indicator")')).toBe(true);
      await new Promise((r) => setTimeout(r, 500));
      expect(isAlive(run.pid)).toBe(true);
      await run.app.screenshot('close-question-save-failed', { width: 1200, height: 800 });
    } finally {
      await forget(run.app);
    }
  });

  it('closes without saving: the process ends, the files unchanged', async () => {
    const run = await opened();
    try {
      await edit(run, ' nord');
      REQUESTS["the window manager's close"](run.pid);
      await question(run);
      // From the last answer Tab goes round to the first.
      keys(run.pid, 'Tab');
      await run.until('return document.activeElement.textContent === "Fermer sans sauvegarder"');
      keys(run.pid, 'Return');
      await endsAtOnce(run.pid);
      expect(onDisk('salon.json')).toBe(SALON);
      expect(onDisk('zones.config.json')).toBe(ZONES);
    } finally {
      await forget(run.app);
    }
  });

  it('cancelled with Escape, keeps the window, the unsaved mark and the focus; asks again next time', async () => {
    const run = await opened();
    try {
      await edit(run, ' nord');
      keys(run.pid, 'ctrl+q');
      await question(run);
      keys(run.pid, 'Escape');
      await run.until('return !document.querySelector("[role=alertdialog]")');
      expect(
        await run.script(`return { mark: document.querySelector('.unsaved-indicator')?.textContent ?? null,
                                   focused: document.activeElement.value, inert: document.querySelector('.app').inert }`),
      ).toEqual({ mark: '● Modifications non sauvegardées', focused: 'Salon nord', inert: false });
      await new Promise((r) => setTimeout(r, 500));
      expect(isAlive(run.pid)).toBe(true);
      expect(onDisk('salon.json')).toBe(SALON);
      keys(run.pid, 'ctrl+q');
      await question(run);
      expect(isAlive(run.pid)).toBe(true);
    } finally {
      await forget(run.app);
    }
  });

  it.each(Object.keys(REQUESTS) as (keyof typeof REQUESTS)[])(
    'with nothing unsaved, closes at once on %s',
    async (request) => {
      const run = await opened();
      try {
        REQUESTS[request](run.pid);
        await endsAtOnce(run.pid);
        expect(onDisk('salon.json')).toBe(SALON);
      } finally {
        await forget(run.app);
      }
    },
  );
});

describe('set_close_guard in the window', () => {
  it('answers as the shared table says, and a request after the table closes at once', async () => {
    const app = await startApp();
    try {
      await app.waitForPage();
      const pid = findAppPid(app.exe, app.home)!;
      for (const c of CLOSE_GUARD_CASES) {
        const answer = await app.driver.executeAsyncScript(
          `const [c, done] = arguments;
           window.__ORLUNE_BRIDGE__.invoke('set_close_guard', c.bytes ? new Uint8Array(c.bytes) : c.args ?? undefined)
             .then((value) => done({ ok: true, value: value === undefined ? null : value }), (e) => done({ ok: false, error: String(e) }));`,
          c,
        );
        expect(answer, c.name).toEqual(c.answer);
      }
      // The table ends disarmed.
      REQUESTS['Ctrl+Q'](pid);
      await endsAtOnce(pid);
    } finally {
      await forget(app);
    }
  });
});
