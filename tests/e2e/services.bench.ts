// Writing then reading a 1 MiB file through the channel in the real window (median of 20 round
// trips after 2 warm-ups), beside the bare WebKitGTK program's 1 MiB echo (bench/)
// measured in the same sitting under the same Xvfb. Both medians are printed; the goal is a
// ratio of at most 1.5.
// Run: npx vitest bench --run -c vitest.e2e.config.ts tests/e2e/services.bench.ts
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { bench, describe, inject } from 'vitest';
import { startApp } from './harness';

const ROUNDS = 20;
const WARMUP = 2;
const FLOOR_DIR = process.env.ORLUNE_BENCH_DIR ?? resolve('bench');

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

async function floorEcho(): Promise<Stats> {
  const out = mkdtempSync(join(tmpdir(), 'orlune-bench-floor-'));
  try {
    execFileSync('bash', [join(FLOOR_DIR, 'build-floor.sh'), out], { stdio: 'ignore' });
    const child = spawn(join(out, 'floor'), ['--ipc'], {
      env: { ...process.env, DISPLAY: inject('display'), GSETTINGS_BACKEND: 'memory' },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    const line = await new Promise<string>((done, fail) => {
      let text = '';
      const timer = setTimeout(() => fail(new Error('the floor gave no BENCH_IPC line')), 60_000);
      child.stdout.on('data', (d: Buffer) => {
        text += d.toString();
        const m = /^BENCH_IPC (\{.*\})$/m.exec(text);
        if (m?.[1]) {
          clearTimeout(timer);
          done(m[1]);
        }
      });
    });
    child.kill();
    const big = (JSON.parse(line) as { big_1MiB: Stats }).big_1MiB;
    return big;
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

describe.skipIf(!existsSync(join(FLOOR_DIR, 'build-floor.sh')))('1 MiB through the channel', () => {
  bench(
    'write then read 1 MiB (app) beside the floor echo of 1 MiB',
    async () => {
      const floor = await floorEcho();
      const app = await channelRoundTrips();
      const line =
        `services bench: app write+read 1 MiB median ${app.median.toFixed(1)} ms ` +
        `(min ${app.min.toFixed(1)}, max ${app.max.toFixed(1)}, n ${app.n}; write ${app.write} ms, read ${app.read} ms); floor echo 1 MiB median ` +
        `${floor.median.toFixed(1)} ms (n ${floor.n}); ratio ${(app.median / floor.median).toFixed(2)}`;
      process.stdout.write(`${line}\n`);
    },
    { iterations: 1, warmupIterations: 0, time: 0, warmupTime: 0 },
  );
});
