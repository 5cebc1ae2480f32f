import { defineConfig } from 'vitest/config';

// Benchmarks belong to the node project only (each declares its own environment in a
// `@vitest-environment` comment), so that `npm run bench` runs each of them once.
// The jsdom tests that draw long lists take a few seconds alone and several times that on a
// loaded machine; the timeout catches a hang, not slowness.
const testTimeout = 30_000;

export default defineConfig({
  test: {
    projects: [
      {
        test: {
          name: 'node',
          include: ['ui/**/*.test.ts'],
          environment: 'node',
          testTimeout,
          benchmark: { include: ['ui/**/*.bench.ts'] },
        },
      },
      {
        test: {
          name: 'dom',
          include: ['ui/**/*.test.tsx'],
          environment: 'jsdom',
          testTimeout,
          setupFiles: ['tests/setup-dom.ts'],
          benchmark: { include: [] },
        },
      },
    ],
  },
});
