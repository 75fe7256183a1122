import { defineConfig } from 'vitest/config';

// Runs the motion benchmark on its own: npx vitest run -c bench/motion/vitest.config.ts
export default defineConfig({
  test: {
    root: new URL('../..', import.meta.url).pathname,
    include: ['bench/motion/**/*.bench-run.ts'],
    environment: 'node',
    testTimeout: 120000,
  },
});
