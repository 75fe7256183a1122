// How fast the draw's pad keeps up with the pen, in Chromium on this machine:
// a 500-point round-pen stroke is fed through the pad's own pointer handling,
// ten points per frame as a 60 Hz pen delivers them, and the time from each
// batch of input to the painted live stroke, and from release to the kept
// stroke painted, are printed against one 60 Hz frame (16.7 ms, the floor).
// Asserts nothing. Build the site first:
//   KERNWELL_SITE_OUT=build/site-draw npx vite build
//   KERNWELL_SITE_OUT=build/site-draw node bench/draw/pad.bench.mjs [port]
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

const PORT = Number(process.argv[2] ?? 4408);
const FRAME = 1000 / 60;
const root = new URL('../..', import.meta.url).pathname;
const server = spawn(process.execPath, ['tests/pages/serve.mjs', String(PORT)], { cwd: root, stdio: 'ignore', env: process.env });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  // Every animation-frame callback is timed, so the paint's own work is known apart from the wait for the frame.
  await page.addInitScript(() => {
    const raf = window.requestAnimationFrame.bind(window);
    window.__paintMs = [];
    window.requestAnimationFrame = (cb) => raf((t) => { const a = performance.now(); cb(t); window.__paintMs.push(performance.now() - a); });
  });
  for (let i = 0; i < 50; i++) {
    try {
      await page.goto(`http://127.0.0.1:${PORT}/draw.html`);
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
  const out = await page.evaluate(async () => {
    const canvas = document.querySelector('#pad .pad-live');
    const r = canvas.getBoundingClientRect();
    const frame = () => new Promise((res) => requestAnimationFrame(() => res(performance.now())));
    const ev = (type, id, x, y) => canvas.dispatchEvent(new PointerEvent(type, { pointerId: id, pointerType: 'mouse', button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: x, clientY: y, bubbles: true }));
    // A looping 500-point stroke across the frame, each point well over 5 units from the last.
    const pts = Array.from({ length: 500 }, (_, k) => {
      const t = k / 499;
      return [r.left + r.width * (0.1 + 0.8 * t), r.top + r.height * (0.5 + 0.35 * Math.sin(t * Math.PI * 18))];
    });
    const live = [], work = [], release = [], kept = [];
    for (let run = 0; run < 12; run++) {
      window.PimDraw.strokes([]);
      await frame();
      ev('pointerdown', 9 + run, pts[0][0], pts[0][1]);
      for (let k = 1; k < pts.length; k += 10) {
        const t0 = performance.now();
        for (let j = k; j < Math.min(k + 10, pts.length); j++) ev('pointermove', 9 + run, pts[j][0], pts[j][1]);
        const handled = performance.now() - t0;
        window.__paintMs.length = 0;
        live.push((await frame()) - t0);
        // input handling plus the pad's paint in that frame (the last callback timed is this bench's own)
        work.push(handled + window.__paintMs.slice(0, -1).reduce((a, b) => a + b, 0));
      }
      const t0 = performance.now();
      ev('pointerup', 9 + run, pts[499][0], pts[499][1]);
      release.push((await frame()) - t0);
      const s = window.PimDraw.strokes();
      if (s.length !== 1) throw new Error('the stroke was not kept');
      kept.push(s[0].pts.length);
    }
    return { live, work, release, points: kept[0] };
  });
  const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
  const p95 = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length * 0.95)];
  const fmt = (v) => v.toFixed(2);
  console.log(`pad: a 500-point pen stroke (${out.points} points kept 5 units apart), 12 runs, against one 60 Hz frame (${fmt(FRAME)} ms)`);
  console.log(`  input to painted live stroke: median ${fmt(median(out.live))} ms, p95 ${fmt(p95(out.live))} ms -> ratio ${fmt(median(out.live) / FRAME)} of a frame`);
  console.log(`  work per frame (input handling and the paint): median ${fmt(median(out.work))} ms, p95 ${fmt(p95(out.work))} ms -> ratio ${fmt(median(out.work) / FRAME)} of a frame`);
  console.log(`  release to kept stroke painted: median ${fmt(median(out.release))} ms, p95 ${fmt(p95(out.release))} ms -> ratio ${fmt(median(out.release) / FRAME)} of a frame`);
} finally {
  await browser.close();
  server.kill();
}
