import { defineConfig } from 'vitest/config';

// Runs the font builder benchmark on its own: npx vitest run -c bench/builder/vitest.config.ts
export default defineConfig({
  test: {
    root: new URL('../..', import.meta.url).pathname,
    include: ['bench/builder/**/*.bench-run.ts'],
    environment: 'node',
    testTimeout: 300000,
  },
});
