// Motion in the application's own engine: Play on the three-page fixture
// writes a person's font on stroke by stroke, the web page export is saved
// through the host, and the saved page plays in the application and, offline,
// in Chromium.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from '@playwright/test';
import { launch, dataDir, until, ORIGIN } from './harness.mjs';
import { motionFixture } from '../pages/fixtures/docmotion/bundle.mjs';

const SHOTS = process.env.KERNWELL_SHOTS_DIR ?? null;
const shot = async (driver, name) => {
  if (SHOTS) writeFileSync(join(SHOTS, name), Buffer.from(await driver.takeScreenshot(), 'base64'));
};
/** Where the run is, on the error stream, so that a stalled engine shows where it stalled. */
const step = (what) => process.stderr.write(`docmotion: ${what}\n`);
const call = (driver, body) => driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  (async () => { ${body} })().then((ok) => done({ ok }), (e) => done({ error: String((e && e.message) || e) }));`);

test('motion in the application: Play writes a person\'s font on, and the saved web page plays here and offline in Chromium', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const { js, css } = await motionFixture();
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  try {
    step('launched');
    const { driver } = app;
    await driver.manage().window().setRect({ width: 1640, height: 700 }).catch(() => undefined);
    await driver.get(`${ORIGIN}/licenses.html`);
    await until(driver, 'return document.readyState === "complete" && !!window.ostra');
    await driver.executeScript(`
      window.KERNWELL_HOUSE = { display: '/app/pim-display.otf', nib: '/app/pim-nib.otf', textura: '/app/pim-textura.otf' };
      const style = document.createElement('style');
      style.textContent = arguments[0];
      document.head.append(style);`, css);
    step('page ready');
    await driver.executeScript(js);
    await until(driver, 'return !!window.__dm && !!window.PimDocWeb && !!window.PimDocMotion');
    await driver.manage().setTimeouts({ script: 120000 });
    const built = await call(driver, 'await window.__dm.build(); return true;');
    assert.equal(built.error, undefined, built.error);

    step('fixture built');
    // Play: the person's font is written on, the words hidden while its strokes draw.
    // Play answers within seconds; a page that stops answering says so rather than waiting on.
    await driver.manage().setTimeouts({ script: 30000 });
    const played = await call(driver, 'return await window.__dm.play();').catch((e) => {
      throw new Error(`Play did not answer within 30 s: the page's thread is stuck (${e.message})`);
    });
    await driver.manage().setTimeouts({ script: 120000 });
    assert.equal(played.error, undefined, played.error);
    assert.deepEqual(played.ok, { length: 2800, loops: true });
    await until(driver, `
      const offs = [...document.querySelectorAll('#stage .st path')].map((p) => parseFloat(p.style.strokeDashoffset));
      return offs.length === 10 && offs.some((o) => o === 0) && offs.some((o) => o > 0 && o < 1);`, 5000);
    assert.equal(await driver.executeScript('return document.querySelector("#stage .tx").style.visibility'), 'hidden');
    await shot(driver, 'app-play.png');
    await until(driver, 'return window.__dm.status().ended === 1', 8000);
    assert.equal(await driver.executeScript('return document.querySelectorAll("#stage > .pg").length'), 0);

    step('played');
    // The web page, saved through the host.
    const saved = await call(driver, 'return await window.__dm.exportWeb("Moving pages", true);');
    assert.equal(saved.error, undefined, saved.error);
    assert.equal(saved.ok.saved, 'Moving pages.html');
    assert.equal(saved.ok.type, 'text/html');
    assert.deepEqual(readdirSync(saveDir), ['Moving pages.html']);
    const file = join(saveDir, 'Moving pages.html');
    const html = readFileSync(file, 'utf8');
    assert.equal(Buffer.byteLength(html), saved.ok.size);

    step('saved');
    // The saved page in this engine: its videos decode, its pages fit and play as they come into view.
    await driver.executeScript('document.open(); document.write(arguments[0]); document.close();', html);
    await until(driver, 'return document.querySelectorAll(".sheet").length === 3 && document.title === "Moving pages"', 10000);
    await until(driver, `return [...document.querySelectorAll('video.vd')].every((v) => v.src.startsWith('blob:') && v.readyState >= 2)`, 10000);
    await until(driver, `
      const offs = [...document.querySelectorAll('.sheet .st path')].map((p) => parseFloat(p.style.strokeDashoffset));
      return offs.some((o) => o > 0 && o < 1);`, 5000);
    await shot(driver, 'app-web-page.png');
    await until(driver, 'return document.querySelector(".sheet .ly[data-m*=pop]").style.opacity === "0.9"', 6000);
    await until(driver, 'return document.querySelector(".again").classList.contains("on")', 6000);
    step('page played');
    const fonts = await driver.executeScript('return [...document.fonts].filter((f) => /^"?f\\d"?$/.test(f.family)).map((f) => f.status)');
    assert.deepEqual(fonts, ['loaded', 'loaded', 'loaded', 'loaded']);
  } finally {
    await app.quit();
  }

  // The same file opened from disk in Chromium, every network request refused.
  const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const context = await browser.newContext({ viewport: { width: 800, height: 1200 }, offline: true });
    const page = await context.newPage();
    const asked = [];
    await page.route('**/*', (route) => {
      if (route.request().url().startsWith('file:')) return route.continue();
      asked.push(route.request().url());
      return route.abort();
    });
    await page.goto(pathToFileURL(join(saveDir, 'Moving pages.html')).href);
    await page.waitForFunction(() => [...document.querySelectorAll('video.vd')].some((v) => !v.paused && v.currentTime > 0), undefined, { timeout: 10000 });
    await page.waitForFunction(() => document.querySelector('.sheet .ly[data-m*=pop]').style.opacity === '0.9', undefined, { timeout: 6000 });
    if (SHOTS) await page.screenshot({ path: join(SHOTS, 'chromium-web-page.png') });
    assert.deepEqual(asked, []);
  } finally {
    await browser.close();
    rmSync(root, { recursive: true, force: true });
  }
});
