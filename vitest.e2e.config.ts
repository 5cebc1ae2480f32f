import { defineConfig } from 'vitest/config';

// End-to-end tests drive the real executable in a real window: one Xvfb and one WebKitWebDriver
// for the whole run (tests/e2e/global-setup.ts), files one after the other, generous timeouts.
export default defineConfig({
  test: {
    name: 'e2e',
    include: ['tests/e2e/**/*.e2e.test.ts'],
    environment: 'node',
    globalSetup: ['tests/e2e/global-setup.ts'],
    fileParallelism: false,
    maxWorkers: 1,
    testTimeout: 120_000,
    hookTimeout: 120_000,
    teardownTimeout: 30_000,
  },
});
