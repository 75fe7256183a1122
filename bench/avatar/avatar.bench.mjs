// How long faces take in Chromium on this machine. Prints two ratios:
//  1. measuring one font (every candidate drawn into one atlas and read back
//     once) against the floor of drawing the same candidates with fillText and
//     reading nothing back;
//  2. one 60-column grid at ratio 3, built and painted, against the living
//     face's 31 ms redraw budget.
// Asserts nothing. Build the site first:
//   KERNWELL_SITE_OUT=build/site-avatar npx vite build
//   KERNWELL_SITE_OUT=build/site-avatar node bench/avatar/avatar.bench.mjs [port]
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

const PORT = Number(process.argv[2] ?? 4409);
const BUDGET = 31;
const root = new URL('../..', import.meta.url).pathname;
const server = spawn(process.execPath, ['tests/pages/serve.mjs', String(PORT)], { cwd: root, stdio: 'ignore', env: process.env });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage();
  for (let i = 0; i < 50; i++) {
    try { await page.goto(`http://127.0.0.1:${PORT}/profile.html`); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
  }
  await page.waitForFunction(() => !!window.PimAvatar);
  const out = await page.evaluate(async () => {
    const A = window.PimAvatar;
    await document.fonts.ready;
    const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
    // The same candidates, drawn the same way, with nothing read back.
    const list = [];
    for (let c = 32; c <= 126; c++) {
      const ch = String.fromCharCode(c);
      if (/[A-Za-z0-9$?]/.test(ch)) continue;
      for (let l = 0; l < (c === 32 ? 1 : 6); l++) list.push([ch, l]);
    }
    for (let d = 1; d <= 8; d++) for (let o = 0; o < 2; o++) for (let l = 0; l < 4; l++) list.push([String.fromCharCode(0x2800 + d * 3 + o), l]);
    list.push(['\uE000', 0]);
    const floor = () => {
      const cv = document.createElement('canvas');
      cv.width = 32 * 24; cv.height = Math.ceil(list.length / 32) * 36;
      const ctx = cv.getContext('2d');
      ctx.font = '400 33.12px "Pim Display", monospace';
      ctx.textAlign = 'center'; ctx.textBaseline = 'middle';
      list.forEach(([ch, l], i) => {
        const x = (i % 32) * 24 + 12, y = Math.floor(i / 32) * 36 + 18;
        ctx.fillText(ch, x, y);
        if (l) { ctx.lineWidth = 1.1 * l; ctx.strokeText(ch, x, y); }
      });
    };
    const time = (fn, n) => { const t = []; for (let i = 0; i < n; i++) { const a = performance.now(); fn(); t.push(performance.now() - a); } return median(t); };
    time(floor, 3);
    const measure = time(() => A.measure('Pim Display', 400), 9);
    const base = time(floor, 9);
    const cv = document.createElement('canvas');
    let k = 0;
    A.draw(cv, { v: 4 }, 400, { dpr: 3 });
    const frame = time(() => { A.draw(cv, { v: 4, hair: 18, beard: 4, glass: 1, shade: 1 + (k++ % 7) }, 400, { dpr: 3, expr: { hairShift: k * 0.01 } }); }, 15);
    const cols = A.draw(cv, { v: 4 }, 400, { dpr: 3 }).cols;
    const face = A.norm({ v: 4, hair: 18, beard: 4, glass: 1 });
    const grid = time(() => { A.gridAt(face, 400, 3, { hairShift: k++ * 0.01 }); }, 15);
    return { measure, base, frame, cols, grid };
  });
  console.log(`measure one font: ${out.measure.toFixed(1)} ms; drawing the candidates alone: ${out.base.toFixed(1)} ms; ratio ${(out.measure / out.base).toFixed(2)}`);
  console.log(`one ${out.cols}-column grid at ratio 3, built and painted: ${out.frame.toFixed(1)} ms; against the ${BUDGET} ms budget: ratio ${(out.frame / BUDGET).toFixed(2)} (the grid alone: ${out.grid.toFixed(1)} ms)`);
} finally {
  await browser.close();
  server.kill();
}
