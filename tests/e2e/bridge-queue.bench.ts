// How long calls queued before the bridge has a transport wait once the message handler
// appears (the goal: at most about 50 ms, the queue's retry period). The handler is installed at
// offsets spread over that period, since the wait depends on where in it the handler arrives.
// Run: npx vitest bench --run -c vitest.e2e.config.ts tests/e2e/bridge-queue.bench.ts
import { bench, describe } from 'vitest';
import { fakeWindow, installHandler, loadBridge, type Sent } from './bridge-script';

const ROUNDS = 20;

describe('bridge queue', () => {
  bench(
    'wait from the handler appearing to the first queued call sent',
    async () => {
      const waits: number[] = [];
      for (let round = 0; round < ROUNDS; round++) {
        const win = fakeWindow();
        const bridge = loadBridge(win);
        const sent: Sent[] = [];
        const calls = [bridge.invoke('first'), bridge.invoke('second'), bridge.invoke('third')];
        await new Promise((resolve) => setTimeout(resolve, 100 + ((round * 53) % 50)));
        const installedAt = performance.now();
        installHandler(win, sent);
        const answers = await Promise.all(calls);
        if (answers.join() !== 'first,second,third') throw new Error(`answers out of order: ${answers.join()}`);
        waits.push(sent[0]!.at - installedAt);
      }
      waits.sort((a, b) => a - b);
      process.stdout.write(
        `bridge-queue bench: ${ROUNDS} rounds, wait to the first send median ` +
          `${waits[Math.floor(ROUNDS / 2)]!.toFixed(1)} ms, max ${waits[ROUNDS - 1]!.toFixed(1)} ms (goal about 50 ms)\n`,
      );
    },
    { iterations: 1, warmupIterations: 0, time: 0, warmupTime: 0 },
  );
});
