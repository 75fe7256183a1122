// The public motion library's costs, each against its floor in the same run:
//  1. main-thread time per frame while a 24-letter 3D recipe (body 0.3, with a
//     shadow) plays, against the 16.7 ms frame;
//  2. the same while the pointer sweeps over a 40-letter hover word;
//  3. /kernwell.js gzipped, against the house stroke data it carries, gzipped.
// Main-thread time is the page's task time (Chromium's TaskDuration) over the
// frames drawn while it runs. In Chromium on the built site (KERNWELL_SITE_OUT
// picks another build folder):
//   node bench/library/run.mjs [port]
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const SITE = resolve(ROOT, process.env.KERNWELL_SITE_OUT ?? 'build/site');
const PORT = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) ?? 4410);
const FRAME = 1000 / 60;
const RUN_MS = 3000;

const DEEP = {
  id: 'deep-sway', name: 'Deep sway', kind: 'motion', on: 'loop', duration: 1600, stagger: 40, ease: 'smooth', order: 'forward', body: 0.3,
  keys: [{ t: 0 }, { t: 0.5, ry: 30, rx: -12, z: 0.3 }, { t: 1 }],
};

const server = spawn('node', ['tests/pages/serve.mjs', String(PORT)], { cwd: ROOT, env: { ...process.env }, stdio: 'ignore' });
await new Promise((r) => setTimeout(r, 600));
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox'] });

/** Task time per frame and frames per second while `drive` runs in the page for RUN_MS. */
async function perFrame(page, drive) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  await page.evaluate(() => {
    window.__frames = 0;
    const tick = () => { window.__frames++; window.__raf = requestAnimationFrame(tick); };
    window.__raf = requestAnimationFrame(tick);
  });
  const t0 = await task();
  await drive();
  const t1 = await task();
  const frames = await page.evaluate(() => { cancelAnimationFrame(window.__raf); return window.__frames; });
  return { ms: ((t1 - t0) * 1000) / Math.max(1, frames), fps: frames / (RUN_MS / 1000) };
}

try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 800 } });
  await page.route('**/bench-library.html', (r) => r.fulfill({
    contentType: 'text/html',
    body: '<!doctype html><html><body style="margin:20px;font:40px serif"><div id="host"></div><div id="hover" style="font-size:36px"></div><script src="/kernwell.js"></script></body></html>',
  }));
  await page.goto(`http://127.0.0.1:${PORT}/bench-library.html`);
  await page.waitForFunction(() => !!window.kernwell && !!window.PimInteract);

  const deep = await page.evaluate(async (recipe) => {
    const el = window.kernwell.mount(document.getElementById('host'), { text: 'twenty four letters in depth', recipe, shadow: 'nib 0.1em 0.08em mid' });
    const letters = await window.kernwell.ready(el);
    return { letters: letters.length, copies: el.querySelectorAll('.pim-body').length };
  }, DEEP);
  const threeD = await perFrame(page, () => page.waitForTimeout(RUN_MS));
  await page.evaluate(() => window.kernwell.mount(document.getElementById('host'), { text: 'gone', still: true }));

  const word = 'a forty letter word that answers every sweep now';
  const box = await page.evaluate((word) => {
    const el = document.getElementById('hover');
    window.PimInteract.attach(el, 'hover', { word });
    const r = el.querySelector('svg').getBoundingClientRect();
    return { x: r.left, y: r.top + r.height / 2, w: r.width, letters: el.querySelectorAll('g.L').length };
  }, word);
  const sweep = await perFrame(page, async () => {
    const start = Date.now();
    let i = 0;
    while (Date.now() - start < RUN_MS) {
      const u = (i++ % 60) / 59;
      await page.mouse.move(box.x + box.w * (i % 120 < 60 ? u : 1 - u), box.y);
    }
  });

  const lib = readFileSync(resolve(SITE, 'kernwell.js'));
  const gz = gzipSync(lib, { level: 9 }).length;
  const data = gzipSync(Buffer.concat([readFileSync(resolve(ROOT, 'shared/house/glyphs.js')), readFileSync(resolve(ROOT, 'shared/house/nib.js')), readFileSync(resolve(ROOT, 'shared/house/textura.js'))]), { level: 9 }).length;

  const ratio = (a, b) => (a / b).toFixed(3);
  console.log(`3D recipe, ${deep.letters} letters (${deep.copies} body copies, shadow): ${threeD.ms.toFixed(2)} ms of main thread a frame at ${threeD.fps.toFixed(0)} fps; ${ratio(threeD.ms, FRAME)} of the 16.7 ms frame`);
  console.log(`hover sweep, ${box.letters} letters: ${sweep.ms.toFixed(2)} ms of main thread a frame at ${sweep.fps.toFixed(0)} fps; ${ratio(sweep.ms, FRAME)} of the 16.7 ms frame`);
  console.log(`kernwell.js: ${lib.length} bytes, ${gz} gzipped; ${ratio(gz, data)} × the house stroke data it carries (${data} gzipped)`);
} finally {
  await browser.close();
  server.kill();
}
