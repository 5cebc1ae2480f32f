// Starts the real executable through WebKitWebDriver (see global-setup.ts) and gives tests a
// session: the WebDriver handle, a bridge call helper, screenshots, and a clean quit. Each
// session gets fresh HOME / XDG_* folders so no test sees another one's storage.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http';
import { inject } from 'vitest';

export const APP_URL = 'orlune://localhost/index.html';

export type InvokeResult = { ok: true; value: unknown } | { ok: false; error: unknown };

export interface StartOptions {
  /** Extra command-line arguments after --automation. */
  args?: string[];
  /** Extra environment for the application (added to the fresh HOME/XDG_* folders). */
  env?: Record<string, string>;
  /** Reuse this folder as HOME (its data/cache/config live below it), e.g. for a restart. */
  home?: string;
  /** The executable; default $ORLUNE_EXE or builtExecutable('orlune-configurator'). */
  exe?: string;
  /** Runs the application, and the engine's processes it starts, on these CPUs only (a taskset list). */
  cpus?: string | undefined;
}

export interface AppSession {
  driver: WebDriver;
  /** The executable that runs (absolute). */
  exe: string;
  /** HOME of the application; XDG_DATA_HOME is `${home}/data`. */
  home: string;
  /** XDG_DATA_HOME; the web view keeps its storage in `${dataHome}/com.orlune.configurator`. */
  dataHome: string;
  /** Calls window.__ORLUNE_BRIDGE__.invoke in the page and reports how its promise settled. */
  invoke(cmd: string, args?: unknown, options?: unknown): Promise<InvokeResult>;
  /** Waits until the page document has loaded and the bridge exists. */
  waitForPage(timeoutMs?: number): Promise<void>;
  /**
   * Saves a PNG of the screen (the window sits at 0,0) to test-results/<name>.png; with `area`,
   * only that much of it from the top left (the window at its size).
   */
  screenshot(name: string, area?: { width: number; height: number }): Promise<string>;
  /** Ends the session and the application; removes the folders unless `keepHome`. */
  quit(options?: { keepHome?: boolean }): Promise<void>;
}

/**
 * Where a build put `name`: build/ (scripts/test.sh) when it is there, else build-release/
 * (scripts/start.sh), so the tests and benchmarks run after either script.
 */
export function builtExecutable(name: string): string {
  for (const dir of ['build', 'build-release']) {
    if (existsSync(join(dir, name))) return join(dir, name);
  }
  return join('build', name);
}

const INVOKE_SCRIPT = `
  const done = arguments[arguments.length - 1];
  const [cmd, args, options] = arguments;
  const bytes = (v) => (v instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(v)) } : v);
  window.__ORLUNE_BRIDGE__
    .invoke(cmd, args === null ? undefined : args, options === null ? undefined : options)
    .then((v) => done({ ok: true, value: bytes(v) }), (e) => done({ ok: false, error: String(e) }));
`;

// The driver serves one session at a time. A test file that fails before its quit would leave
// its session (and window) behind and every later file would be refused, so the live session's
// id is kept in a file beside the driver, and a new start ends a leftover one first.
function liveSessionFile(): string {
  return join(tmpdir(), `orlune-e2e-session-${new URL(inject('webdriverUrl')).port}`);
}

async function endLeftoverSession(): Promise<void> {
  const file = liveSessionFile();
  if (!existsSync(file)) return;
  const id = readFileSync(file, 'utf8').trim();
  rmSync(file, { force: true });
  if (id)
    await fetch(new URL(`session/${id}`, inject('webdriverUrl').replace(/\/?$/, '/')), { method: 'DELETE' }).catch(
      () => {},
    );
}

/** A home of the program's own (its storage, caches and settings), made under `home`. */
export function privateHomeEnv(home: string): Record<string, string> {
  for (const d of ['data', 'cache', 'config', 'runtime']) mkdirSync(join(home, d), { recursive: true, mode: 0o700 });
  return {
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
    GSETTINGS_BACKEND: 'memory',
  };
}

/**
 * The CPUs that ORLUNE_BENCH_CPUS names (a taskset list such as "2,3") for the programs a
 * benchmark starts. Unpinned on a virtual machine, a program's figures land at either of two
 * levels far apart from run to run, most likely as its wake-ups cross to idle CPUs or not.
 */
export function benchCpus(): string | undefined {
  const cpus = process.env.ORLUNE_BENCH_CPUS;
  if (cpus !== undefined && !/^[0-9]+([,-][0-9]+)*$/.test(cpus)) throw new Error('ORLUNE_BENCH_CPUS: a CPU list');
  return cpus;
}

/** `command` as run on `cpus` only, when that names some. */
export const onCpus = (command: readonly [string, ...string[]], cpus?: string): [string, ...string[]] =>
  cpus ? ['taskset', '-c', cpus, ...command] : [...command];

export async function startApp(options: StartOptions = {}): Promise<AppSession> {
  await endLeftoverSession();
  const exe = resolve(options.exe ?? process.env.ORLUNE_EXE ?? builtExecutable('orlune-configurator'));
  const home = options.home ?? mkdtempSync(join(tmpdir(), 'orlune-e2e-'));
  const dataHome = join(home, 'data');
  const env: Record<string, string> = { ...privateHomeEnv(home), ...options.env };
  // The driver starts `binary` with `args` in its own environment; env(1) adds ours.
  const args = [
    ...Object.entries(env).map(([k, v]) => `${k}=${v}`),
    ...onCpus([exe], options.cpus),
    '--automation',
    ...(options.args ?? []),
  ];
  const capabilities = {
    'webkitgtk:browserOptions': { binary: '/usr/bin/env', args },
  };
  const driver = WebDriver.createSession(new Executor(new HttpClient(inject('webdriverUrl'))), capabilities);
  writeFileSync(liveSessionFile(), (await driver.getSession()).getId());

  const session: AppSession = {
    driver,
    exe,
    home,
    dataHome,
    async invoke(cmd, a, o) {
      return (await driver.executeAsyncScript(INVOKE_SCRIPT, cmd, a ?? null, o ?? null)) as InvokeResult;
    },
    async waitForPage(timeoutMs = 20_000) {
      await driver.wait(async () => {
        return driver.executeScript(
          'return document.readyState === "complete" && typeof window.__ORLUNE_BRIDGE__ === "object";',
        );
      }, timeoutMs);
    },
    async screenshot(name, area) {
      mkdirSync('test-results', { recursive: true });
      const file = join('test-results', `${name}.png`);
      const crop = area ? ['-crop', `${area.width}x${area.height}+0+0`, '+repage'] : [];
      // WebDriver's own screenshot never returns with software rendering; grab the X screen.
      execFileSync('import', ['-window', 'root', ...crop, file], {
        env: { ...process.env, DISPLAY: inject('display') },
      });
      return file;
    },
    async quit(q = {}) {
      try {
        await driver.quit();
        rmSync(liveSessionFile(), { force: true });
      } finally {
        // The engine's helper processes may still be writing its storage for a moment after
        // the session ends: a folder that fills again while it is emptied is tried again.
        if (!q.keepHome && !options.home)
          rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      }
    },
  };
  await driver.manage().setTimeouts({ script: 60_000 });
  return session;
}

/**
 * Starts the application with the folder dialog answering `folder`, and waits for its welcome
 * screen in French: the page takes the language from storage first, whatever the locale.
 */
export async function startInFrench(folder: string, options: StartOptions = {}): Promise<AppSession> {
  const app = await startApp({ ...options, env: { ...options.env, ORLUNE_TEST_FOLDER_PICK: folder } });
  const welcome = () =>
    app.driver.executeScript('return !!document.querySelector(".welcome-actions")') as Promise<boolean>;
  await app.waitForPage();
  await app.driver.wait(welcome, 20_000, 'waiting for the welcome screen');
  await app.driver.executeScript('localStorage.setItem("orlune-language", "fr")');
  await app.driver.navigate().refresh();
  await app.driver.wait(welcome, 20_000, 'waiting for the welcome screen in French');
  return app;
}
