// A 200 MiB file write through the channel in the real window, with greet calls sent while it
// is in flight: how long each greet waits for its answer (the goal: within 100 ms) and how long
// the write takes. Three writes, one greet every 20 ms during each. The first greet of a round
// leaves right after the write; the engine hands both requests to the native side only once it
// has moved the 200 MiB body across, so that one is reported apart from the rest.
// Run: npx vitest bench --run -c vitest.e2e.config.ts tests/e2e/large-write.bench.ts
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bench, describe } from 'vitest';
import { startApp } from './harness';

const SIZE = 200 * 1024 * 1024;
const ROUNDS = 3;

interface Round {
  write_ms: number;
  greets: number;
  first_ms: number;
  rest_max_ms: number;
  rest_median_ms: number;
}

describe('greet while a 200 MiB write is in flight', () => {
  bench(
    'greet latency during a 200 MiB write',
    async () => {
      const folder = mkdtempSync(join(tmpdir(), 'orlune-bench-large-'));
      const app = await startApp({ env: { ORLUNE_TEST_FOLDER_PICK: folder } });
      try {
        await app.waitForPage();
        await app.invoke('plugin:dialog|open', { options: { directory: true, multiple: false } });
        const target = join(folder, 'large.json');
        const result = (await app.driver.executeAsyncScript(
          `
        const [path, size, rounds, done] = arguments;
        const invoke = window.__ORLUNE_BRIDGE__.invoke;
        const body = new Uint8Array(size).fill(120);
        const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
        (async () => {
          for (let i = 0; i < 20; i++) await invoke('greet', { name: 'warm' });
          const out = [];
          for (let r = 0; r < rounds; r++) {
            let finished = false;
            const t0 = performance.now();
            const write = invoke('plugin:fs|write_text_file', body,
              { headers: { path: encodeURIComponent(path), options: 'undefined' } })
              .then(() => { finished = true; return performance.now() - t0; });
            const lat = [];
            while (!finished) {
              const s = performance.now();
              await invoke('greet', { name: 'during' });
              if (!finished) lat.push(performance.now() - s);
              await sleep(20);
            }
            const writeMs = await write;
            const rest = lat.slice(1).sort((a, b) => a - b);
            out.push({ write_ms: writeMs, greets: lat.length, first_ms: lat[0] ?? -1,
                       rest_max_ms: rest[rest.length - 1] ?? -1, rest_median_ms: rest[Math.floor(rest.length / 2)] ?? -1 });
          }
          done(out);
        })().catch((e) => done({ error: String(e) }));
      `,
          target,
          SIZE,
          ROUNDS,
        )) as Round[] | { error: string };
        if (!Array.isArray(result)) throw new Error(result.error);
        if (statSync(target).size !== SIZE) throw new Error('the written file has the wrong size');
        for (const [i, r] of result.entries()) {
          process.stdout.write(
            `large-write bench round ${i + 1}: write ${r.write_ms.toFixed(0)} ms; ` +
              `${r.greets} greets during it: first ${r.first_ms.toFixed(1)} ms, the others median ` +
              `${r.rest_median_ms.toFixed(1)} ms, max ${r.rest_max_ms.toFixed(1)} ms\n`,
          );
        }
        const worst = Math.max(...result.map((r) => r.rest_max_ms));
        process.stdout.write(
          `large-write bench: worst greet after the first during a 200 MiB write ${worst.toFixed(1)} ms (goal 100 ms)\n`,
        );
      } finally {
        await app.quit();
        rmSync(folder, { recursive: true, force: true });
      }
    },
    { iterations: 1, warmupIterations: 0, time: 0, warmupTime: 0 },
  );
});
