import { defineConfig } from 'vitest/config';

// Runs the export and document-font benchmarks on their own: npx vitest run -c bench/docexport/vitest.config.ts
export default defineConfig({
  test: {
    root: new URL('../..', import.meta.url).pathname,
    include: ['bench/docexport/**/*.bench-run.ts'],
    environment: 'node',
    testTimeout: 1800000,
  },
});
