// Document motion benchmarks, in Chromium (and in the application when
// KERNWELL_BINARY names a build): the web page export of 20 pages with two
// 50 MB videos against a bare base64 encoding of the same bytes, and one frame
// of the stage player on 40 waving letters against an empty animation frame.
//   node bench/docmotion/run.mjs
import { build } from 'vite';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';

const root = fileURLToPath(new URL('../..', import.meta.url));
const result = await build({
  configFile: false, root, logLevel: 'silent',
  build: { write: false, minify: true, target: 'es2022', lib: { entry: fileURLToPath(new URL('./entry.ts', import.meta.url)), formats: ['iife'], name: 'KernwellMotionBench' } },
});
const js = (Array.isArray(result) ? result[0] : result).output.find((o) => o.type === 'chunk').code;

const report = (engine, r) => {
  console.log(`${engine}: web page of 20 pages with two 50 MB videos ${r.exp.page.toFixed(0)} ms, bare base64 of the same bytes ${r.exp.bare.toFixed(0)} ms: ${(r.exp.page / r.exp.bare).toFixed(2)}× the floor`);
  console.log(`${engine}: one player frame on 40 waving letters ${r.frame.frame.toFixed(3)} ms, an empty animation frame ${r.frame.empty.toFixed(3)} ms: ${(r.frame.frame / Math.max(r.frame.empty, 0.001)).toFixed(1)}× (${((r.frame.frame / 16.7) * 100).toFixed(1)}% of a 60 Hz frame)`);
};

const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--js-flags=--max-old-space-size=4096'] });
try {
  const page = await browser.newPage();
  await page.setContent('<!doctype html><html><head></head><body></body></html>');
  await page.addScriptTag({ content: js });
  const exp = await page.evaluate(() => window.__bench.exportRun());
  const frame = await page.evaluate(() => window.__bench.frameRun());
  report('Chromium', { exp, frame });
} finally {
  await browser.close();
}

if (process.env.KERNWELL_BINARY) {
  const { launch, until, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const app = await launch();
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/licenses.html`);
    await until(driver, 'return document.readyState === "complete"');
    await driver.executeScript(js);
    await driver.manage().setTimeouts({ script: 600000 });
    const call = (name) => driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; window.__bench.${name}().then(done, (e) => done({ error: String(e) }));`);
    const exp = await call('exportRun');
    const frame = await call('frameRun');
    report('WebKitGTK (the application)', { exp, frame });
  } finally {
    await app.quit();
  }
}
