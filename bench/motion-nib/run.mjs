// A 40-character line written on again and again (write on, looping) in Pim
// Nib and Pim Textura against the same line in Pim Display, and an idle page:
// the share of frames that take over 25 ms while it plays, each broad-nib
// font's share as a ratio of Pim Display's (the aim is within 1.2). Frames
// are timed in the page by requestAnimationFrame; each font plays in turn,
// three rounds, so the machine's load falls on all of them alike. In Chromium
// on the built site (KERNWELL_SITE_OUT picks another build folder); with --app
// also in the application's own engine (KERNWELL_BINARY, under Xvfb):
//   node bench/motion-nib/run.mjs [--app] [port]
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const args = process.argv.slice(2);
const APP = args.includes('--app');
const PORT = Number(args.find((a) => /^\d+$/.test(a)) ?? 4454);
const LINE = 'the quick brown fox jumps over lazy dogs';
const FONTS = ['display', 'nib', 'textura', 'idle'];
const ROUNDS = 3;
const RUN_MS = 4000;
const SLOW = 25;

const body = (font) =>
  font === 'idle'
    ? `<h1 style="font-size:64px;font-weight:400">${LINE}</h1>`
    : `<h1 id="w" data-pim="write" data-pim-font="${font}" data-pim-loop data-pim-play="load" data-pim-duration="1600" data-pim-stagger="60" style="font-size:64px">${LINE}</h1>`;

const page = (font) => `<!doctype html><html><head><meta charset="utf-8"><title>nib</title></head><body style="margin:8px">${body(font)}<script src="/kernwell.js"></script></body></html>`;

/** Frame gaps for RUN_MS, after the word is drawn and half a second has passed. */
const MEASURE = `
  const el = document.getElementById('w');
  const wait = el && window.kernwell ? window.kernwell.ready(el) : Promise.resolve();
  wait.then(() => setTimeout(() => {
    const gaps = [];
    let last = 0;
    const end = performance.now() + ${RUN_MS};
    const tick = (now) => {
      if (last) gaps.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(tick);
      else done(JSON.stringify({ gaps, paths: document.querySelectorAll('#w path').length }));
    };
    requestAnimationFrame(tick);
  }, 500));`;

function report(engine, runs) {
  console.log(`${engine}: a 40-character line written on in a loop, ${ROUNDS} rounds of ${RUN_MS / 1000} s each`);
  const share = {};
  for (const font of FONTS) {
    const gaps = runs.filter((r) => r.font === font).flatMap((r) => r.gaps);
    const slow = gaps.filter((g) => g > SLOW).length;
    share[font] = slow / Math.max(1, gaps.length);
    const sorted = [...gaps].sort((a, b) => a - b);
    const paths = runs.find((r) => r.font === font)?.paths ?? 0;
    console.log(`  ${font.padEnd(8)} ${String(paths).padStart(4)} paths: ${gaps.length} frames, ${slow} over ${SLOW} ms (${(100 * share[font]).toFixed(1)}%), median ${sorted[sorted.length >> 1]?.toFixed(1)} ms`);
  }
  // A share of zero is taken as one frame in the run, so the ratio stays finite.
  const floor = (f) => Math.max(share[f], 1 / Math.max(1, runs.filter((r) => r.font === f).flatMap((r) => r.gaps).length));
  for (const font of ['nib', 'textura']) {
    console.log(`  ${font} against display, share of slow frames: ${(100 * share[font]).toFixed(1)}% / ${(100 * share.display).toFixed(1)}%   ratio ${(floor(font) / floor('display')).toFixed(2)}x (aim within 1.2)`);
  }
}

async function inChromium() {
  const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore', env: process.env });
  const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  const runs = [];
  try {
    for (let round = 0; round < ROUNDS; round++) {
      for (const font of FONTS) {
        const tab = await browser.newPage({ viewport: { width: 1500, height: 400 } });
        await tab.route(`**/nib-${font}.html`, (r) => r.fulfill({ contentType: 'text/html', body: page(font) }));
        for (let i = 0; i < 50; i++) {
          try {
            await tab.goto(`http://127.0.0.1:${PORT}/nib-${font}.html`);
            break;
          } catch {
            await new Promise((r) => setTimeout(r, 100));
          }
        }
        await tab.waitForFunction(() => !!window.kernwell);
        const out = JSON.parse(await tab.evaluate(`new Promise((done) => { ${MEASURE} })`));
        runs.push({ font, ...out });
        await tab.close();
      }
    }
  } finally {
    await browser.close();
    server.kill();
  }
  report('Chromium', runs);
}

async function inApplication() {
  const { launch, until, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const app = await launch();
  const runs = [];
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: RUN_MS + 60_000 });
    for (let round = 0; round < ROUNDS; round++) {
      for (const font of FONTS) {
        // The application serves only its own pages: the line is written into a plain one, the library loaded as a site would.
        await driver.get(`${ORIGIN}/licenses.html`);
        await until(driver, 'return document.readyState === "complete"');
        await driver.executeScript('document.open(); document.write(arguments[0]); document.close();', page(font));
        await until(driver, 'return !!window.kernwell', 20_000);
        runs.push({ font, ...JSON.parse(await driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; ${MEASURE}`)) });
      }
    }
  } finally {
    await app.quit();
  }
  report('The application (WebKitGTK)', runs);
}

await inChromium();
if (APP) await inApplication();
