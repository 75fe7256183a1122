// A stranger's first line with /kernwell.js against the floor of a hand-made
// SVG with a CSS dash animation: the time from the page's navigation to the
// first frame that shows the 40-character line, each page the median of
// several fresh loads, printed as a ratio (the aim is under 1.2), with the
// script's size gzipped. In Chromium on the built site (KERNWELL_SITE_OUT
// picks another build folder); with --app also in the application's own
// engine (KERNWELL_BINARY, under Xvfb), where each page loads in a frame of
// its own (the application serves only its own pages):
//   node bench/library-start/run.mjs [--app] [port]
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const SITE = resolve(ROOT, process.env.KERNWELL_SITE_OUT ?? 'build/site');
const args = process.argv.slice(2);
const APP = args.includes('--app');
const PORT = Number(args.find((a) => /^\d+$/.test(a)) ?? 4453);
const RUNS = Number(process.env.RUNS ?? 9);
const LINE = 'the quick brown fox jumps over a lazy dog';

/**
 * Records, at the first frame that shows the line, the time since navigation; and when
 * the library's script has been fetched and run (its load event follows its running).
 */
const WATCH = `<script>
document.addEventListener('load', function (e) {
  if (e.target.src && /kernwell\\.js$/.test(e.target.src)) window.__ran = performance.now();
}, true);
(function tick() {
  requestAnimationFrame(function (now) {
    var line = document.querySelector('#w svg path');
    if (line) window.__first = performance.now();
    else tick();
  });
})();
</script>`;

const head = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>first line</title></head><body style="margin:24px;font:48px/1.2 serif">`;

/** The library page: one script tag and one heading, as the docs say. */
const libraryPage = () => `${head}${WATCH}<script src="/kernwell.js" defer></script>
<h1 id="w" data-pim="write">${LINE}</h1></body></html>`;

/** The floor: the same line written by hand as an SVG of its strokes with a CSS dash animation. */
function floorPage(paths, viewBox) {
  const d = paths.map((p, i) => `<path d="${p}" pathLength="1" style="animation-delay:${i * 30}ms"/>`).join('');
  return `${head}${WATCH}<style>#w svg{width:${(Number(viewBox.split(' ')[2]) / 1000).toFixed(3)}em;height:auto}
#w path{stroke-dasharray:1;stroke-dashoffset:0;animation:draw 400ms linear both}@keyframes draw{from{stroke-dashoffset:1}to{stroke-dashoffset:0}}</style>
<h1 id="w" aria-label="${LINE}"><svg viewBox="${viewBox}" aria-hidden="true"><g fill="none" stroke="currentColor" stroke-width="104" stroke-linecap="round" stroke-linejoin="round">${d}</g></svg></h1></body></html>`;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function report(engine, lib, floor) {
  const a = median(lib.map((r) => r.first));
  const ran = median(lib.map((r) => r.ran));
  const b = median(floor.map((r) => r.first));
  console.log(`${engine}: first line ${a.toFixed(0)} ms with kernwell.js, ${b.toFixed(0)} ms hand-made (medians of ${lib.length})   ratio ${(a / b).toFixed(2)}x (aim under 1.2)`);
  console.log(`  kernwell.js fetched and run by ${ran.toFixed(0)} ms; its line drawn ${(a - ran).toFixed(0)} ms after that`);
}

const js = readFileSync(resolve(SITE, 'kernwell.js'));
console.log(`kernwell.js: ${(js.length / 1024).toFixed(1)} KB, ${(gzipSync(js, { level: 9 }).length / 1024).toFixed(1)} KB gzipped`);

const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore', env: process.env });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
let floorHtml = '';
try {
  // The hand-made line holds the very strokes the library draws.
  const tab = await browser.newPage();
  for (let i = 0; i < 50; i++) {
    try {
      await tab.goto(`http://127.0.0.1:${PORT}/licenses.html`);
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  await tab.addScriptTag({ url: '/kernwell.js' });
  const drawn = await tab.evaluate((line) => {
    const M = window.kernwell.motion;
    const t = document.createElement('template');
    t.innerHTML = M.still(M.layout(line));
    const svg = t.content.querySelector('svg');
    return { viewBox: svg.getAttribute('viewBox'), paths: [...svg.querySelectorAll('path')].map((p) => p.getAttribute('d')) };
  }, LINE);
  await tab.close();
  floorHtml = floorPage(drawn.paths, drawn.viewBox);

  const lib = [];
  const floor = [];
  for (let i = 0; i < RUNS; i++) {
    for (const [name, html, out] of [['lib', libraryPage(), lib], ['floor', floorHtml, floor]]) {
      const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
      const page = await context.newPage();
      await page.route(`**/start-${name}.html`, (r) => r.fulfill({ contentType: 'text/html', body: html }));
      await page.goto(`http://127.0.0.1:${PORT}/start-${name}.html`);
      out.push(await (await page.waitForFunction(() => window.__first && { first: window.__first, ran: window.__ran ?? 0 }, null, { timeout: 30_000 })).jsonValue());
      await context.close();
    }
  }
  report('Chromium', lib, floor);
} finally {
  await browser.close();
  server.kill();
}

if (APP) {
  const { launch, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const app = await launch();
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/licenses.html`);
    const lib = [];
    const floor = [];
    for (let i = 0; i < RUNS; i++) {
      for (const [html, out] of [[libraryPage(), lib], [floorHtml, floor]]) {
        const t = await driver.executeAsyncScript(`
          const [html, done] = [arguments[0], arguments[arguments.length - 1]];
          const f = document.createElement('iframe');
          f.style.cssText = 'width:1400px;height:800px;border:0';
          f.srcdoc = html;
          document.body.replaceChildren(f);
          (function wait() {
            const w = f.contentWindow;
            if (w && w.__first) done({ first: w.__first, ran: w.__ran ?? 0 });
            else setTimeout(wait, 20);
          })();`, html);
        out.push(t);
      }
    }
    report('The application (WebKitGTK), each page in a fresh frame', lib, floor);
  } finally {
    await app.quit();
  }
}
