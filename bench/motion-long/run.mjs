// A long word with data-pim="write", loaded as another site loads /kernwell.js:
//  1. the time to the first frame that shows letters, and to the whole word
//     drawn, at 1,000 and 10,000 characters, each as a ratio of 10,000 against
//     ten times 1,000 (linear is 1.0; the aim is under 1.5);
//  2. the same whole-word time as the length doubles (1,000 to 8,000): each
//     doubling's ratio (linear is 2.0, a square 4.0);
//  3. the longest frame from the first letters shown until the whole word is
//     in and a frame after, against one 60 Hz frame.
// Frames are timed in the page by requestAnimationFrame, from the page's first
// script. In Chromium on the built site
// (KERNWELL_SITE_OUT picks another build folder); with --app also in the
// application's own engine (KERNWELL_BINARY, under Xvfb):
//   node bench/motion-long/run.mjs [--app] [port]
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const args = process.argv.slice(2);
const APP = args.includes('--app');
const PORT = Number(args.find((a) => /^\d+$/.test(a)) ?? 4452);
const FRAME = 1000 / 60;
const LENGTHS = process.env.LENGTHS ? process.env.LENGTHS.split(",").map(Number) : [1000, 2000, 4000, 8000, 10000];

/** A word of n characters: lower-case letters with a space now and then, as a long line of prose has. */
function word(n) {
  const a = 'etaoinshrdlucmfwypvbgkqjxz';
  let s = '';
  for (let i = 0; s.length < n; i++) s += i % 6 === 5 ? ' ' : a[(i * 7 + (i >> 3)) % 26];
  return s.slice(0, n).trim().padEnd(n, 'e');
}

/** The page: a frame watcher first, then the word, then the library. */
const page = (n) => `<!doctype html><html><head><meta charset="utf-8"><title>long</title></head><body style="margin:8px;font:20px serif">
<script>
window.__long = { t0: performance.now(), first: 0, worst: 0, frames: 0 };
(function () {
  var last = 0;
  function tick(now) {
    var el = document.getElementById('w');
    if (last && window.__long.first) window.__long.worst = Math.max(window.__long.worst, now - last);
    last = now;
    window.__long.frames++;
    if (!window.__long.first && el && el.querySelector('g.L')) window.__long.first = performance.now() - window.__long.t0;
    if (!window.__long.done) requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);
})();
</script>
<h1 id="w" data-pim="write" data-pim-play="load" style="font-size:20px;word-break:break-all">${word(n)}</h1>
<script src="/kernwell.js"></script>
<script>
(function wait() {
  if (!window.kernwell) return setTimeout(wait, 5);
  window.kernwell.ready(document.getElementById('w')).then(function (letters) {
    window.__long.whole = performance.now() - window.__long.t0;
    window.__long.letters = letters ? letters.length : 0;
    requestAnimationFrame(function () { window.__long.done = true; });
  });
})();
</script></body></html>`;

const READ = 'return window.__long && window.__long.done ? JSON.stringify(window.__long) : null';

function report(engine, runs) {
  // The whole word is drawn once its last letters are in and shown: a word drawn at once is whole at its first frame.
  for (const r of runs) r.whole = Math.max(r.whole, r.first);
  const by = Object.fromEntries(runs.map((r) => [r.n, r]));
  console.log(`${engine}:`);
  for (const r of runs) {
    console.log(`  ${String(r.n).padStart(6)} characters (${r.letters} letters): first frame ${r.first.toFixed(0)} ms, whole word ${r.whole.toFixed(0)} ms, longest frame ${r.worst.toFixed(1)} ms`);
  }
  const a = by[1000];
  const b = by[10000];
  if (a && b) console.log(`  10,000 against 10 × 1,000, first frame: ${b.first.toFixed(0)} / ${(10 * a.first).toFixed(0)} ms   ratio ${(b.first / (10 * a.first)).toFixed(2)}x (aim under 1.5)`);
  if (a && b) console.log(`  10,000 against 10 × 1,000, whole word:  ${b.whole.toFixed(0)} / ${(10 * a.whole).toFixed(0)} ms   ratio ${(b.whole / (10 * a.whole)).toFixed(2)}x`);
  const doubling = [1000, 2000, 4000, 8000].filter((n) => by[n] && by[n * 2]).map((n) => `${n}→${n * 2} ${(by[n * 2].whole / by[n].whole).toFixed(2)}x`);
  console.log(`  whole word as the length doubles (linear 2.0, a square 4.0): ${doubling.join(', ')}`);
  const worst = Math.max(...runs.map((r) => r.worst));
  console.log(`  longest frame while drawing, against one 60 Hz frame: ${worst.toFixed(1)} / ${FRAME.toFixed(1)} ms   ratio ${(worst / FRAME).toFixed(2)}x`);
}

async function inChromium() {
  const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore', env: process.env });
  const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  const runs = [];
  try {
    for (const n of LENGTHS) {
      const tab = await browser.newPage({ viewport: { width: 1200, height: 800 } });
      await tab.route(`**/long-${n}.html`, (r) => r.fulfill({ contentType: 'text/html', body: page(n) }));
      for (let i = 0; i < 50; i++) {
        try {
          await tab.goto(`http://127.0.0.1:${PORT}/long-${n}.html`);
          break;
        } catch {
          await new Promise((r) => setTimeout(r, 100));
        }
      }
      const out = await tab.waitForFunction(() => (window.__long && window.__long.done ? JSON.stringify(window.__long) : null), null, { timeout: 900_000, polling: 200 });
      runs.push({ n, ...JSON.parse(await out.jsonValue()) });
      if (process.env.VERBOSE) console.log(JSON.stringify(runs.at(-1)));
      await tab.close();
    }
  } finally {
    await browser.close();
    server.kill();
  }
  report('Chromium', runs);
}

async function inApplication() {
  const { launch, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const runs = [];
  for (const n of LENGTHS) {
    const app = await launch();
    try {
      const { driver } = app;
      // The application serves only its own pages: the word is written into one of them, the library loaded as a site would.
      await driver.get(`${ORIGIN}/licenses.html`);
      await driver.executeScript(`document.open(); document.write(arguments[0]); document.close();`, page(n));
      let got = null;
      const until = Date.now() + 600_000;
      while (!got && Date.now() < until) {
        got = await driver.executeScript(READ);
        if (!got) await new Promise((r) => setTimeout(r, 200));
      }
      runs.push({ n, ...JSON.parse(got) });
    } finally {
      await app.quit();
    }
  }
  report('The application (WebKitGTK)', runs);
}

await inChromium();
if (APP) await inApplication();
