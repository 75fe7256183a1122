import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['{shared,desktop,studio,site,tools,tests/unit}/**/*.test.ts'],
    environment: 'node',
    testTimeout: 20000,
  },
});
