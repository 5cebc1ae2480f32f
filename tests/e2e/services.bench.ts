// The channel beside the bare WebKitGTK program (bench/bare.c), in the suite's Xvfb, in one
// sitting (what each line means: bench/README.md).
// - greet: the probe's mean of 1,000 sequential greets beside the bare echo's, and beside the
//   bare fetch doing the same wire work (--contract) on its blank page, on the editor's built
//   page (--page) and through the editor's bridge (--bridge), in turns (ORLUNE_GREET_RUNS, 7),
//   once per warm-up count of ORLUNE_GREET_WARMUPS ("50,1000"); goal: at most 1.2x the echo.
// - 1 MiB: a 1 MiB file written then read through the channel in the real window (median of 20
//   after 2) beside the echo's 1 MiB and the bare fetch's synced save; goal: at most 1.5x.
// ORLUNE_BENCH_CPUS (a taskset list) pins every greet program; ORLUNE_PROBE_EXE, ORLUNE_EXE,
// ORLUNE_PAGE_DIR, ORLUNE_BRIDGE_JS and ORLUNE_BENCH_DIR measure other builds and files.
// Run both: npx vitest bench --run -c vitest.e2e.config.ts tests/e2e/services.bench.ts
// One of them: add -t greet, or -t '1 MiB'.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { afterAll, bench, describe, inject } from 'vitest';
import { benchCpus, builtExecutable, onCpus, privateHomeEnv, startApp } from './harness';

const ROUNDS = 20;
const WARMUP = 2;
const GREET_RUNS = Number(process.env.ORLUNE_GREET_RUNS ?? 7);
const BENCH_DIR = process.env.ORLUNE_BENCH_DIR ?? resolve('bench');
const BRIDGE_JS = resolve(process.env.ORLUNE_BRIDGE_JS ?? 'src/channel/bridge.js');
const GREET_CPUS = benchCpus();

interface Stats {
  median: number;
  min: number;
  max: number;
  n: number;
  write?: number;
  read?: number;
}

async function channelRoundTrips(): Promise<Stats> {
  const folder = mkdtempSync(join(tmpdir(), 'orlune-bench-fs-'));
  const app = await startApp({ env: { ORLUNE_TEST_FOLDER_PICK: folder } });
  try {
    await app.waitForPage();
    await app.invoke('plugin:dialog|open', { options: { directory: true, multiple: false } });
    return (await app.driver.executeAsyncScript(
      `
      const [path, rounds, warmup, done] = arguments;
      const invoke = window.__ORLUNE_BRIDGE__.invoke;
      const text = 'x'.repeat(1048576);
      const body = new TextEncoder().encode(text);
      (async () => {
        const times = [], writes = [], reads = [];
        const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
        for (let i = 0; i < warmup + rounds; i++) {
          const t0 = performance.now();
          await invoke('plugin:fs|write_text_file', body, { headers: { path: encodeURIComponent(path), options: 'undefined' } });
          const t1 = performance.now();
          const back = new TextDecoder().decode(await invoke('plugin:fs|read_text_file', { path }));
          const t2 = performance.now();
          if (back.length !== text.length) throw new Error('short read');
          if (i >= warmup) { times.push(t2 - t0); writes.push(t1 - t0); reads.push(t2 - t1); }
        }
        times.sort((a, b) => a - b);
        done({ median: times[Math.floor(times.length / 2)], min: times[0], max: times[times.length - 1], n: times.length,
               write: median(writes), read: median(reads) });
      })().catch((e) => done({ error: String(e) }));
    `,
      join(folder, 'bench.json'),
      ROUNDS,
      WARMUP,
    )) as Stats;
  } finally {
    await app.quit();
    rmSync(folder, { recursive: true, force: true });
  }
}

interface IpcLine {
  small: Stats & { mean: number };
  big_1MiB: Stats;
  warmup?: number;
  error?: string;
}

/** The fetch mode's line: greet mean and 1 MiB write-then-read median (ms), handler time (µs). */
interface FetchLine {
  greet_mean: number;
  wr_median: number;
  w: number;
  r: number;
  native_us: number;
  warmup: number;
}

let bareDir: string | undefined;
function bareProgram(): string {
  if (!bareDir) {
    bareDir = mkdtempSync(join(tmpdir(), 'orlune-bench-bare-'));
    execFileSync('bash', [join(BENCH_DIR, 'build-bare.sh'), bareDir], { stdio: 'ignore' });
  }
  return join(bareDir, 'bare');
}
afterAll(() => {
  if (bareDir) rmSync(bareDir, { recursive: true, force: true });
});

// Runs a program that measures itself until it prints its BENCH_IPC (or the fetch mode's BARE) line,
// in a home of its own.
async function resultLine(
  exe: string,
  args: string[],
  env: Record<string, string> = {},
  cpus?: string,
): Promise<unknown> {
  const home = mkdtempSync(join(tmpdir(), 'orlune-bench-home-'));
  const [file, ...argv] = onCpus([exe, ...args], cpus);
  const child = spawn(file, argv, {
    env: { ...process.env, DISPLAY: inject('display'), ...privateHomeEnv(home), ...env },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  try {
    const line = await new Promise<string>((done, fail) => {
      let text = '';
      const timer = setTimeout(() => fail(new Error(`${exe} gave no BENCH_IPC line`)), 120_000);
      child.stdout.on('data', (d: Buffer) => {
        text += d.toString();
        const m = /^(?:BENCH_IPC|BARE) (\{.*\})$/m.exec(text);
        if (m?.[1]) {
          clearTimeout(timer);
          done(m[1]);
        }
      });
    });
    const parsed = JSON.parse(line) as { error?: string };
    if (parsed.error) throw new Error(`${exe}: ${parsed.error}`);
    return parsed;
  } finally {
    child.kill();
    await new Promise((done) => (child.exitCode === null ? child.once('exit', done) : done(null)));
    // The engine's own processes may still be writing their storage there as they end; a home
    // they keep filling past the retries is only a leftover temporary folder, not a failed run.
    try {
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (e) {
      process.stderr.write(`services bench: left ${home} behind (${String(e)})\n`);
    }
  }
}

const ipcLine = async (exe: string, args: string[], env?: Record<string, string>, cpus?: string) =>
  (await resultLine(exe, args, env, cpus)) as IpcLine;

// The bare program's echo, after `warmup` untimed calls.
const echoLine = (warmup: number, cpus?: string) =>
  ipcLine(bareProgram(), ['echo', '--ipc', '--warmup', String(warmup)], {}, cpus);

// The bare fetch program with the contract's work; its 1 MiB files live in a folder of its own.
async function fetchLine(extra: string[] = [], cpus?: string): Promise<FetchLine> {
  const files = mkdtempSync(join(tmpdir(), 'orlune-bench-fetch-'));
  try {
    return (await resultLine(bareProgram(), ['fetch', '--contract', files, ...extra], {}, cpus)) as FetchLine;
  } finally {
    rmSync(files, { recursive: true, force: true });
  }
}

const median = (a: number[]): number => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)] ?? NaN;

describe.skipIf(!existsSync(join(BENCH_DIR, 'build-bare.sh')))('the channel beside the floor', () => {
  bench(
    'greet: mean of 1,000 sequential calls beside the floor echo',
    async () => {
      const probe = resolve(process.env.ORLUNE_PROBE_EXE ?? builtExecutable('orlune-configurator-probe'));
      const pageDir = resolve(process.env.ORLUNE_PAGE_DIR ?? join(dirname(probe), 'page'));
      if (!existsSync(join(pageDir, 'index.html'))) throw new Error(`no built page in ${pageDir}`);
      const warmups = (process.env.ORLUNE_GREET_WARMUPS ?? '50,1000').split(',').map(Number);
      if (warmups.some((w) => !Number.isInteger(w) || w < 0)) throw new Error('ORLUNE_GREET_WARMUPS: counts');
      const runs = warmups.map(() => ({
        app: [] as IpcLine[],
        bare: [] as IpcLine[],
        fetched: [] as FetchLine[],
        onPage: [] as FetchLine[],
        bridged: [] as FetchLine[],
      }));
      // Every program at every count within one turn, so a slower stretch of the machine is shared.
      for (let i = 0; i < GREET_RUNS; i++) {
        for (const [k, warmup] of warmups.entries()) {
          const r = runs[k]!;
          const count = ['--warmup', String(warmup)];
          r.bare.push(await echoLine(warmup, GREET_CPUS));
          r.app.push(await ipcLine(probe, ['--bench-ipc'], { ORLUNE_BENCH_WARMUP: String(warmup) }, GREET_CPUS));
          r.fetched.push(await fetchLine(count, GREET_CPUS));
          r.onPage.push(await fetchLine([...count, '--page', pageDir], GREET_CPUS));
          r.bridged.push(await fetchLine([...count, '--page', pageDir, '--bridge', BRIDGE_JS], GREET_CPUS));
        }
      }
      for (const [k, warmup] of warmups.entries()) {
        const { app, bare, fetched, onPage, bridged } = runs[k]!;
        for (const r of app) if (r.warmup !== warmup) throw new Error(`the probe warmed up ${r.warmup} times`);
        for (const r of bare) if (r.warmup !== warmup) throw new Error(`the echo warmed up ${r.warmup} times`);
        for (const r of [...fetched, ...onPage, ...bridged])
          if (r.warmup !== warmup) throw new Error(`the bare fetch warmed up ${r.warmup} times`);
        const fetchMean = median(fetched.map((r) => r.greet_mean));
        const pageMean = median(onPage.map((r) => r.greet_mean));
        const bridgedMean = median(bridged.map((r) => r.greet_mean));
        const appMean = median(app.map((r) => r.small.mean));
        const floorMean = median(bare.map((r) => r.small.mean));
        // Ours over another program's mean in the same turn, the median of those ratios.
        const pairedTo = (other: number[]) => median(app.map((r, i) => r.small.mean / (other[i] ?? NaN)));
        const paired = pairedTo(bare.map((r) => r.small.mean));
        const pairedPage = pairedTo(onPage.map((r) => r.greet_mean));
        const pairedBridged = pairedTo(bridged.map((r) => r.greet_mean));
        const appBig = median(app.map((r) => r.big_1MiB.median));
        const floorBig = median(bare.map((r) => r.big_1MiB.median));
        const list = (a: number[]) => a.map((x) => x.toFixed(3)).join(', ');
        process.stdout.write(
          `services bench (${warmup} warm-up calls${GREET_CPUS ? `, on CPUs ${GREET_CPUS}` : ''}): greet mean ${appMean.toFixed(3)} ms (runs ${list(app.map((r) => r.small.mean))}); ` +
            `floor echo mean ${floorMean.toFixed(3)} ms (runs ${list(bare.map((r) => r.small.mean))}); ` +
            `ratio ${(appMean / floorMean).toFixed(2)} (paired by turn ${paired.toFixed(2)}); 1 MiB greet median ${appBig} ms beside the floor's ` +
            `1 MiB echo ${floorBig} ms; fetch floor (same wire work) greet mean ${fetchMean.toFixed(3)} ms ` +
            `(runs ${list(fetched.map((r) => r.greet_mean))}; its handler ${median(fetched.map((r) => r.native_us))} µs), ` +
            `ratio to it ${(appMean / fetchMean).toFixed(2)}; the same on the editor's page ${pageMean.toFixed(3)} ms ` +
            `(runs ${list(onPage.map((r) => r.greet_mean))}; ${(pageMean / floorMean).toFixed(2)}x the echo), ` +
            `ours to it ${(appMean / pageMean).toFixed(2)} (paired by turn ${pairedPage.toFixed(2)}); ` +
            `there through the editor's bridge with the editor's engine calls ${bridgedMean.toFixed(3)} ms ` +
            `(runs ${list(bridged.map((r) => r.greet_mean))}; its handler ${median(bridged.map((r) => r.native_us))} µs; ` +
            `${(bridgedMean / floorMean).toFixed(2)}x the echo), ours to it ${(appMean / bridgedMean).toFixed(2)} ` +
            `(paired by turn ${pairedBridged.toFixed(2)})\n`,
        );
      }
    },
    { iterations: 1, warmupIterations: 0, time: 0, warmupTime: 0 },
  );

  bench(
    'write then read 1 MiB (app) beside the floor echo of 1 MiB',
    async () => {
      const floor = (await echoLine(50)).big_1MiB;
      const fetched = await fetchLine();
      const app = await channelRoundTrips();
      const line =
        `services bench: app write+read 1 MiB median ${app.median.toFixed(1)} ms ` +
        `(min ${app.min.toFixed(1)}, max ${app.max.toFixed(1)}, n ${app.n}; write ${app.write} ms, read ${app.read} ms); floor echo 1 MiB median ` +
        `${floor.median.toFixed(1)} ms (n ${floor.n}); ratio ${(app.median / floor.median).toFixed(2)}; ` +
        `fetch floor (same wire work, saved and read back) ${fetched.wr_median.toFixed(1)} ms ` +
        `(write ${fetched.w} ms, read ${fetched.r} ms), ratio to it ${(app.median / fetched.wr_median).toFixed(2)}`;
      process.stdout.write(`${line}\n`);
    },
    { iterations: 1, warmupIterations: 0, time: 0, warmupTime: 0 },
  );
});
