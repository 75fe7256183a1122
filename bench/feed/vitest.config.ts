import { defineConfig } from 'vitest/config';

// Runs the reaction recognizer benchmark on its own: npx vitest run -c bench/feed/vitest.config.ts
export default defineConfig({
  test: {
    root: new URL('../..', import.meta.url).pathname,
    include: ['bench/feed/**/*.bench-run.ts'],
    environment: 'node',
    testTimeout: 300000,
  },
});
