import { defineConfig } from '@playwright/test';

const PORT = Number(process.env.KERNWELL_PAGES_PORT ?? 4317);

export default defineConfig({
  testDir: '.',
  testMatch: /.*\.spec\.ts$/,
  // Generous limits: the suite runs on busy machines, and a passing test never waits them out.
  timeout: 90_000,
  expect: { timeout: 15_000 },
  fullyParallel: true,
  workers: 2,
  reporter: [['list']],
  use: {
    baseURL: `http://127.0.0.1:${PORT}`,
    browserName: 'chromium',
    launchOptions: {
      executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    },
  },
  webServer: {
    command: `node tests/pages/serve.mjs ${PORT}`,
    url: `http://127.0.0.1:${PORT}/index.html`,
    reuseExistingServer: false,
    cwd: '../..',
  },
});
