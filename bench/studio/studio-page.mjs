// Runs a measuring function in the studio page, in Chromium or in the application, with a
// bundle of the studio's own modules loaded beside it under a global name.
import { spawn } from 'node:child_process';

const root = new URL('../..', import.meta.url).pathname;

/** One of the project's modules bundled as a script that sets the global `name`. */
export async function moduleBundle(entry, name) {
  const { build } = await import('vite');
  const out = await build({
    configFile: false, logLevel: 'warn', root,
    build: { write: false, minify: true, lib: { entry: root + entry, formats: ['iife'], name } },
  });
  return (Array.isArray(out) ? out[0] : out).output[0].code;
}

/** The studio in Chromium, on the built site served at `port`. */
export async function inChromium({ port, bundle, measure, args }) {
  const { chromium } = await import('playwright-core');
  const server = spawn(process.execPath, ['tests/pages/serve.mjs', String(port)], { cwd: root, stdio: 'ignore' });
  const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
    await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
    for (let i = 0; i < 50; i++) {
      try {
        await page.goto(`http://127.0.0.1:${port}/studio.html?mode=studio`);
        break;
      } catch {
        await new Promise((r) => setTimeout(r, 200));
      }
    }
    await page.waitForFunction(() => 'KERNWELL' in window);
    await page.addScriptTag({ content: bundle });
    return await page.evaluate(measure, args);
  } finally {
    await browser.close();
    server.kill();
  }
}

// The application's own engine (WebKitGTK), through WebKitWebDriver: run under xvfb-run with KERNWELL_BINARY set.
export async function inApplication({ bundle, name, measure, args }) {
  const { launch, until, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const { driver, quit } = await launch();
  try {
    await driver.manage().window().setRect({ width: 1400, height: 1000 });
    await driver.get(`${ORIGIN}/studio.html?mode=studio`);
    await driver.executeScript(`sessionStorage.setItem('kernwell:launched', '1');`);
    await driver.navigate().refresh();
    await until(driver, 'return "KERNWELL" in window', 20000);
    await driver.executeScript(`${bundle}; window.${name} = ${name};`);
    await driver.manage().setTimeouts({ script: 30 * 60_000 });
    const out = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; (${measure})(arguments[0]).then(done, (e) => done({ error: String(e) }));`, args);
    if (out.error) throw new Error(out.error);
    return out;
  } finally {
    await quit();
  }
}
