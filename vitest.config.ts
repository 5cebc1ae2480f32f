import { defineConfig } from 'vitest/config';

// Benchmarks belong to the node project only (each declares its own environment in a
// `@vitest-environment` comment), so that `npm run bench` runs each of them once.
export default defineConfig({
  test: {
    projects: [
      {
        test: {
          name: 'node',
          include: ['ui/**/*.test.ts'],
          environment: 'node',
          benchmark: { include: ['ui/**/*.bench.ts'] },
        },
      },
      {
        test: {
          name: 'dom',
          include: ['ui/**/*.test.tsx'],
          environment: 'jsdom',
          setupFiles: ['tests/setup-dom.ts'],
          benchmark: { include: [] },
        },
      },
    ],
  },
});
