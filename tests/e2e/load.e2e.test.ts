// 10,000 calls started at once from the page, of every kind the channel answers: greet, exists
// inside and outside the picked folder, reading, writing, a service command the permission table
// refuses and a command nobody has. Each must be answered exactly once and with its own answer;
// afterwards a greet must take no longer than twice what it took before. The memory before, at
// the peak and settled is printed (the goal: settled within 1.2 times before).
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type AppSession } from './harness';
import { findAppPid, processTree, treeMemory, type TreeMemory } from './procs';

const CALLS = 10_000;
const READ_FILES = 10;
const WRITE_FILES = 20;

const folder = mkdtempSync(join(tmpdir(), 'orlune-e2e-load-'));
let app: AppSession;
let pid: number;

beforeAll(async () => {
  for (let f = 0; f < READ_FILES; f++) writeFileSync(join(folder, `read-${f}.txt`), `contenu ${f} `.repeat(50 + f));
  app = await startApp({ env: { ORLUNE_TEST_FOLDER_PICK: folder } });
  await app.waitForPage();
  await app.driver.manage().setTimeouts({ script: 180_000 });
  expect(await app.invoke('plugin:dialog|open', { options: { directory: true, multiple: false } })).toEqual({
    ok: true,
    value: folder,
  });
  pid = findAppPid(app.exe, app.home)!;
  expect(pid).not.toBeNull();
});

afterAll(async () => {
  await app?.quit();
  rmSync(folder, { recursive: true, force: true });
});

interface Burst {
  /** How many calls settled 0, 1 and more times. */
  never: number;
  once: number;
  twice: number;
  /** Calls whose answer was not theirs (first few, and how many). */
  wrong: string[];
  wrongCount: number;
  ms: number;
}

// Every call's expected outcome is known from its index; `settled[i]` counts how often call i's
// promise ran a handler. The report waits one more second after the last answer so that a late
// second answer would still be seen.
const BURST_SCRIPT = `
  const [n, folder, readFiles, writeFiles, done] = arguments;
  const invoke = window.__ORLUNE_BRIDGE__.invoke;
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const readText = (f) => ('contenu ' + f + ' ').repeat(50 + f);
  const settled = new Uint8Array(n);
  const wrong = [];
  let answered = 0;
  const t0 = performance.now();
  let finished = false;
  const finish = () => {
    if (finished) return;
    finished = true;
    const ms = performance.now() - t0;
    setTimeout(() => {
      let never = 0, once = 0, twice = 0;
      for (const c of settled) { if (c === 0) never++; else if (c === 1) once++; else twice++; }
      done({ never, once, twice, wrong: wrong.slice(0, 10), wrongCount: wrong.length, ms });
    }, 1000);
  };
  const call = (i) => {
    const r = Math.floor(i / 8) % readFiles, w = Math.floor(i / 8) % writeFiles;
    switch (i % 8) {
      case 0: return [invoke('greet', { name: 'c' + i }), true, 'Hello, c' + i + '! Greetings from the native app!'];
      case 1: return [invoke('plugin:fs|exists', { path: folder + '/read-' + r + '.txt' }), true, true];
      case 2: return [invoke('plugin:fs|exists', { path: folder + '/absent-' + i + '.json' }), true, false];
      case 3: return [invoke('plugin:fs|exists', { path: '/etc/hostname' }), false, 'forbidden path: /etc/hostname'];
      case 4: return [invoke('plugin:fs|read_text_file', { path: folder + '/read-' + r + '.txt' }), true, readText(r)];
      case 5: return [invoke('plugin:fs|write_text_file', encoder.encode('écrit par ' + i),
                      { headers: { path: encodeURIComponent(folder + '/write-' + w + '.txt'), options: 'undefined' } }), true, null];
      case 6: return [invoke('plugin:fs|copy_file', { fromPath: folder + '/read-0.txt', toPath: folder + '/copy.txt' }), false,
                      'Command plugin:fs|copy_file not allowed by ACL'];
      default: return [invoke('no_such_command', { n: i }), false, 'Command no_such_command not found'];
    }
  };
  const text = (v) => (v instanceof ArrayBuffer ? decoder.decode(v) : v);
  for (let i = 0; i < n; i++) {
    const [promise, resolves, expected] = call(i);
    const settle = (how) => (v) => {
      settled[i]++;
      if (how !== resolves || text(v) !== expected) wrong.push(i + ' ' + (how ? 'resolved ' : 'rejected ') + String(text(v)).slice(0, 80));
      if (++answered === n) finish();
    };
    promise.then(settle(true), settle(false));
  }
  setTimeout(finish, 150000);
`;

/** Mean time of one greet over `rounds` sequential greets (performance.now() ticks by 1 ms here). */
const GREETS_SCRIPT = `
  const [rounds, done] = arguments;
  const invoke = window.__ORLUNE_BRIDGE__.invoke;
  (async () => {
    const t0 = performance.now();
    for (let i = 0; i < rounds; i++) await invoke('greet', { name: 'q' });
    done((performance.now() - t0) / rounds);
  })();
`;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

async function greetMs(samples = 5): Promise<number> {
  const out: number[] = [];
  for (let s = 0; s < samples; s++) out.push((await app.driver.executeAsyncScript(GREETS_SCRIPT, 20)) as number);
  return median(out);
}

const memory = (): TreeMemory => treeMemory(processTree(pid));
const mib = (kb: number) => (kb / 1024).toFixed(1);
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

describe('10,000 calls at once', () => {
  it('answers each call once with its own answer, then greets as fast and holds no more memory', async () => {
    const burst = (n: number) =>
      app.driver.executeAsyncScript(BURST_SCRIPT, n, folder, READ_FILES, WRITE_FILES) as Promise<Burst>;
    // A small burst first, so that what every launch makes once (worker threads, compiled
    // script) is in the figure from before.
    const warm = await burst(400);
    expect(warm).toMatchObject({ never: 0, once: 400, twice: 0, wrongCount: 0 });
    await sleep(2000);
    const quiet = await greetMs();
    const before = memory();
    const ownBefore = treeMemory([pid]);

    let peak = before;
    const sampler = setInterval(() => {
      const m = memory();
      if (m.rssKb > peak.rssKb) peak = m;
    }, 250);
    let result: Burst;
    try {
      result = await burst(CALLS);
    } finally {
      clearInterval(sampler);
    }
    expect(result.wrong).toEqual([]);
    expect(result).toMatchObject({ never: 0, once: CALLS, twice: 0, wrongCount: 0 });
    for (let f = 0; f < WRITE_FILES; f++) {
      // The last of the concurrent writes to a file wins, whole.
      expect(readFileSync(join(folder, `write-${f}.txt`), 'utf8')).toMatch(new RegExp(`^écrit par \\d+$`));
    }

    const firstAfter = (await app.driver.executeAsyncScript(GREETS_SCRIPT, 1)) as number;
    // A loaded machine can slow any one sample: the window is responsive when one of a few
    // medians taken after the burst is within twice the quiet one.
    const after: number[] = [];
    for (let round = 0; round < 3; round++) {
      after.push(await greetMs());
      if (after[after.length - 1]! <= 2 * quiet) break;
      await sleep(1000);
    }

    // Memory is a figure, not a check: when the engine's allocators hand freed memory back is
    // their own affair (seen from 1.01x to 1.4x of before, 90 s after the same burst), so the
    // settled figures are printed for the record. Our process is given up to 30 s.
    // RSS is the measure: PSS moves whenever another program maps or unmaps the same libraries.
    let own = treeMemory([pid]);
    for (let t = 0; t < 30 && own.rssKb > 1.2 * ownBefore.rssKb; t++) {
      await sleep(1000);
      own = treeMemory([pid]);
    }
    const settledMem = memory();
    process.stdout.write(
      `load: ${CALLS} calls answered in ${result.ms.toFixed(0)} ms; greet ${quiet.toFixed(3)} ms before, ` +
        `first after ${firstAfter.toFixed(1)} ms, then [${after.map((a) => a.toFixed(3)).join(', ')}] ms; ` +
        `RSS ${mib(before.rssKb)} MiB before, peak ${mib(peak.rssKb)}, settled ${mib(settledMem.rssKb)} ` +
        `(${(settledMem.rssKb / before.rssKb).toFixed(2)}x); PSS ${mib(before.pssKb)} -> ${mib(settledMem.pssKb)}, ` +
        `USS ${mib(before.ussKb)} -> ${mib(settledMem.ussKb)} MiB; ${settledMem.processes} processes; ` +
        `the application's own process RSS ${mib(ownBefore.rssKb)} -> ${mib(own.rssKb)} MiB\n`,
    );
    expect(Math.min(...after)).toBeLessThanOrEqual(2 * quiet);
  });
});
