// The platform layer under misuse, in the real window: calls that will never be answered are not
// kept past their page nor beyond a fixed number, nor is their memory once the page is gone, a drop with drag-and-drop off widens nothing
// and leaves the page in place, and a normal launch serves no inspector whatever the environment
// says. The probe build (orlune-configurator-probe) reports the held calls through its own
// command "probe_unanswered_calls" and honours ORLUNE_PROBE_DRAG_DROP=0.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { buildDragSource, dragFiles, until, xdotool } from './desktop';
import { APP_URL, builtExecutable, privateHomeEnv, startApp, type AppSession } from './harness';
import { freePort } from './net';
import { findAppPid, treeMemory } from './procs';

const PROBE = resolve(process.env.ORLUNE_PROBE_EXE ?? builtExecutable('orlune-configurator-probe'));
const SHIPPED = resolve(process.env.ORLUNE_EXE ?? builtExecutable('orlune-configurator'));
// The most unanswered calls the platform holds per page (kMaxParkedCalls in shell.cpp).
const MAX_PARKED = 64;

async function heldCalls(app: AppSession): Promise<unknown> {
  const r = await app.invoke('probe_unanswered_calls');
  if (!r.ok) throw new Error(String(r.error));
  return r.value;
}

// Sends `n` calls with a wrong invoke key over each transport; their fates land in
// window.__fates[tag] ('pending' until the engine settles them).
async function sendWrongKeyCalls(app: AppSession, tag: string, n: number, transport: 'ipc' | 'posted'): Promise<void> {
  await app.driver.executeScript(
    `
    const [tag, n, transport] = arguments;
    const fates = (window.__fates ??= {})[tag] = [];
    for (let i = 0; i < n; i++) {
      fates.push('pending');
      const call = transport === 'ipc'
        ? fetch('orlune-ipc://localhost/greet', { method: 'POST', body: '{"name":"x"}', headers: {
            'Content-Type': 'application/json', 'Orlune-Callback': '1', 'Orlune-Error': '2', 'Orlune-Invoke-Key': 'wrong' } })
        : window.webkit.messageHandlers.orlune.postMessage(JSON.stringify({ cmd: 'greet', callback: 1, error: 2,
            payload: { name: 'x' }, options: {}, __orlune_invoke_key: 'wrong' }));
      call.then((v) => { fates[i] = 'answered ' + (v instanceof Response ? v.status : JSON.stringify(v ?? null)); },
                (e) => { fates[i] = 'failed ' + String(e); });
    }
  `,
    tag,
    n,
    transport,
  );
}

async function fates(app: AppSession, tag: string): Promise<string[]> {
  return (await app.driver.executeScript('return window.__fates[arguments[0]];', tag)) as string[];
}

/** The probe build, started once for the tests of one describe block: `session()` is it. */
function probeSession(): () => AppSession {
  let app: AppSession | undefined;
  beforeAll(async () => {
    app = await startApp({ exe: PROBE });
    await app.waitForPage();
  });
  afterAll(async () => {
    await app?.quit();
  });
  return () => app!;
}

describe('calls that are never answered', () => {
  const session = probeSession();

  it('are held until their page is reloaded, then released', async () => {
    const app = session();
    expect(await heldCalls(app)).toBe(0);
    await sendWrongKeyCalls(app, 'ipc', 20, 'ipc');
    await sendWrongKeyCalls(app, 'posted', 5, 'posted');
    expect(await until('the calls held', async () => ((await heldCalls(app)) === 25 ? 25 : undefined))).toBe(25);
    // Held means unanswered: the page's calls are still pending.
    expect(new Set([...(await fates(app, 'ipc')), ...(await fates(app, 'posted'))])).toEqual(new Set(['pending']));

    await app.driver.navigate().refresh();
    await app.waitForPage();
    expect(await heldCalls(app)).toBe(0);
    expect(await app.driver.getCurrentUrl()).toBe(APP_URL);
  });

  it('are held at most a fixed number at a time, the oldest let go first', async () => {
    const app = session();
    const extra = 6;
    await sendWrongKeyCalls(app, 'many', MAX_PARKED + extra, 'ipc');
    await until('the calls held', async () => ((await heldCalls(app)) === MAX_PARKED ? true : undefined));
    await new Promise((r) => setTimeout(r, 2000));
    expect(await heldCalls(app)).toBe(MAX_PARKED);
    // The engine leaves the fetch of a request let go unfinished as it is: the page's call
    // stays unsettled, so it does not fall back to the other transport either.
    expect(new Set(await fates(app, 'many'))).toEqual(new Set(['pending']));
    expect((await app.invoke('greet', { name: 'a' })).ok).toBe(true);
  });

  it('let go of over the posted-message transport settle the message with nothing', async () => {
    const app = session();
    await app.driver.navigate().refresh();
    await app.waitForPage();
    const extra = 3;
    await sendWrongKeyCalls(app, 'posted-many', MAX_PARKED + extra, 'posted');
    await until('the calls held', async () => ((await heldCalls(app)) === MAX_PARKED ? true : undefined));
    await new Promise((r) => setTimeout(r, 2000));
    const seen = await fates(app, 'posted-many');
    // A reply handle let go unanswered resolves the message's promise with no value; the bridge
    // finds no answer in it and runs none of the call's callbacks.
    expect(seen.slice(0, extra)).toEqual(Array(extra).fill('answered null'));
    expect(new Set(seen.slice(extra))).toEqual(new Set(['pending']));
    // The page goes on working on both transports.
    expect((await app.invoke('greet', { name: 'a' })).ok).toBe(true);
  });
});

describe('the memory of calls that are never answered', () => {
  const CALLS = 4000;
  // What the UI process may keep once their page is gone. It kept about 9 kB a call (36 MiB);
  // what is left now is the allocator's, pages of its heap that still hold something long-lived
  // made during the burst: 5 to 10 MiB, at most 14 seen, and no more after further rounds.
  const KEPT_LIMIT_MB = 16;
  const session = probeSession();

  it('goes back once their page is reloaded', async () => {
    const app = session();
    const pid = findAppPid(app.exe, app.home)!;
    expect(pid).not.toBeNull();
    const rssMb = () => treeMemory([pid]).rssKb / 1024;
    // A reload first, so that what a new document costs is in the figure before.
    await app.driver.navigate().refresh();
    await app.waitForPage();
    await new Promise((r) => setTimeout(r, 3000));
    const before = rssMb();

    await sendWrongKeyCalls(app, 'memory', CALLS, 'ipc');
    await until('the calls held', async () => ((await heldCalls(app)) === MAX_PARKED ? true : undefined), 60_000);
    // Some time passes with the calls held, as it would for a person: whatever the process gives
    // back by itself meanwhile is not what the reload gives back.
    await new Promise((r) => setTimeout(r, 2000));
    const peak = rssMb();
    await app.driver.navigate().refresh();
    await app.waitForPage();
    expect(await heldCalls(app)).toBe(0);
    // Settled: the memory goes back half a second after the last call let go, and the engine
    // lets go of its own records meanwhile.
    let after = rssMb();
    await until(
      'the memory back',
      async () => {
        await new Promise((r) => setTimeout(r, 500));
        after = rssMb();
        return after - before < KEPT_LIMIT_MB ? true : undefined;
      },
      15_000,
    ).catch(() => undefined);
    console.log(
      `UI process RSS with ${CALLS} wrong-key calls: before ${before.toFixed(1)} MiB, held ${peak.toFixed(1)} MiB, ` +
        `after the reload ${after.toFixed(1)} MiB (${(after - before).toFixed(1)} MiB kept)`,
    );
    expect(after - before).toBeLessThan(KEPT_LIMIT_MB);
  });
});

describe('a call whose body cannot be read', () => {
  const folder = mkdtempSync(join(tmpdir(), 'orlune-e2e-bodyfail-'));
  let app: AppSession;

  beforeAll(async () => {
    // ORLUNE_FAULT=body-read: the probe reads every raw-bytes body from a stream that fails.
    app = await startApp({ exe: PROBE, env: { ORLUNE_FAULT: 'body-read', ORLUNE_TEST_FOLDER_PICK: folder } });
    await app.waitForPage();
    expect(await app.invoke('plugin:dialog|open', { options: { directory: true, multiple: false } })).toEqual({
      ok: true,
      value: folder,
    });
  });

  afterAll(async () => {
    await app?.quit();
    rmSync(folder, { recursive: true, force: true });
  });

  it('is refused with the reason, and the program goes on', async () => {
    const path = join(folder, 'zone.json');
    const write = (await app.driver.executeAsyncScript(
      `
      const [path, done] = arguments;
      window.__ORLUNE_BRIDGE__.invoke('plugin:fs|write_text_file', new TextEncoder().encode('{}'),
        { headers: { path: encodeURIComponent(path), options: 'undefined' } })
        .then((v) => done({ ok: true, value: v }), (e) => done({ ok: false, error: String(e) }));
    `,
      path,
    )) as { ok: boolean; error?: string };
    expect(write).toEqual({
      ok: false,
      error: 'reading the request body failed: Error reading from file descriptor: Is a directory',
    });

    expect(await app.invoke('plugin:fs|exists', { path })).toEqual({ ok: true, value: false });
    expect((await app.invoke('greet', { name: 'still here' })).ok).toBe(true);
    expect(await app.driver.getCurrentUrl()).toBe(APP_URL);
  });
});

describe('the shipped executable', () => {
  it('has no probe command', async () => {
    const app = await startApp({ exe: SHIPPED });
    try {
      await app.waitForPage();
      expect(await app.invoke('probe_unanswered_calls')).toEqual({
        ok: false,
        error: 'Command probe_unanswered_calls not found',
      });
    } finally {
      await app.quit();
    }
  });
});

describe('a drop with the window drag-and-drop setting off', () => {
  const work = mkdtempSync(join(tmpdir(), 'orlune-e2e-nodrop-'));
  let source: string;
  let app: AppSession;
  let dragger: ChildProcess | undefined;

  beforeAll(async () => {
    source = buildDragSource(work);
    mkdirSync(join(work, 'dossier'), { recursive: true });
    writeFileSync(join(work, 'seul.json'), '{}');
    app = await startApp({ exe: PROBE, env: { ORLUNE_PROBE_DRAG_DROP: '0' } });
    await app.waitForPage();
  });

  afterAll(async () => {
    dragger?.kill();
    await app?.quit();
    rmSync(work, { recursive: true, force: true });
  });

  it('widens no scope and leaves the page where it is', async () => {
    const file = join(work, 'seul.json');
    const folder = join(work, 'dossier');
    const forbidden = (p: string) => ({ ok: false, error: `forbidden path: ${p}` });
    expect(await app.invoke('plugin:fs|exists', { path: file })).toEqual(forbidden(file));
    // The same document afterwards keeps this mark; the drag events show the drop reached it.
    await app.driver.executeScript(`
      window.__mark = 'before the drop';
      window.__drag = [];
      for (const type of ['dragenter', 'drop']) document.addEventListener(type, () => window.__drag.push(type), true);
    `);

    dragger = await dragFiles(source, [folder, file]);
    await until('the drag over the page', async () =>
      (await app.driver.executeScript('return window.__drag.includes("dragenter");')) ? true : undefined,
    );
    await new Promise((r) => setTimeout(r, 1000));

    expect(await app.invoke('plugin:fs|exists', { path: file })).toEqual(forbidden(file));
    expect(await app.invoke('plugin:fs|exists', { path: folder })).toEqual(forbidden(folder));
    expect(await app.driver.getCurrentUrl()).toBe(APP_URL);
    expect(await app.driver.executeScript('return window.__mark;')).toBe('before the drop');
  });
});

function listening(port: number): Promise<boolean> {
  return new Promise((done) => {
    const socket = connect({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      done(true);
    });
    socket.once('error', () => done(false));
  });
}

describe('the engine inspector', () => {
  const children: ChildProcess[] = [];
  const homes: string[] = [];

  afterAll(() => {
    for (const c of children) if (c.exitCode === null) c.kill();
    for (const h of homes) rmSync(h, { recursive: true, force: true });
  });

  // Starts the executable itself (no WebDriver) with the inspector variables set, and waits for
  // its window.
  async function launch(args: string[], port: number): Promise<ChildProcess> {
    const home = mkdtempSync(join(tmpdir(), 'orlune-e2e-inspector-'));
    homes.push(home);
    const child = spawn(SHIPPED, args, {
      env: {
        ...process.env,
        DISPLAY: inject('display'),
        ...privateHomeEnv(home),
        WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
        WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port + 1}`,
      },
      stdio: 'ignore',
    });
    children.push(child);
    await until(
      'the window',
      () => {
        try {
          return xdotool('search', '--pid', String(child.pid), '--name', '^Orlune Configurator$') || undefined;
        } catch {
          return undefined;
        }
      },
      30_000,
    );
    return child;
  }

  async function stop(child: ChildProcess): Promise<void> {
    if (child.exitCode !== null) return;
    const gone = new Promise((r) => child.once('exit', r));
    child.kill();
    await gone;
  }

  it('is not served by a normal launch, whatever the environment says', async () => {
    const port = await freePort();
    const child = await launch([], port);
    await new Promise((r) => setTimeout(r, 1500));
    expect(child.exitCode).toBe(null);
    expect(await listening(port)).toBe(false);
    expect(await listening(port + 1)).toBe(false);
    await stop(child);
  });

  it('is left to the engine under --automation, where the tests need it untouched', async () => {
    // Shows that the probe above can see a server: the same launch with --automation keeps the
    // variables, and the engine serves its inspector on the port.
    const port = await freePort();
    const child = await launch(['--automation'], port);
    expect(await until('the inspector server', async () => ((await listening(port)) ? true : undefined))).toBe(true);
    await stop(child);
  });
});
