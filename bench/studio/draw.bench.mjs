// How fast the drawing step keeps up with the pen, in Chromium on this machine:
// a 500-point brush stroke is fed through the studio's own pointer handling, and
// the time from release to the painted outline and the input-to-paint latency of
// the live stroke are printed against one 60 Hz frame (16.7 ms). Asserts nothing.
// Build the site first, then: node bench/studio/draw.bench.mjs [port]
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

const PORT = Number(process.argv[2] ?? 4422);
const FRAME = 1000 / 60;
const root = new URL('../..', import.meta.url).pathname;
const server = spawn(process.execPath, ['tests/pages/serve.mjs', String(PORT)], { cwd: root, stdio: 'ignore' });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  for (let i = 0; i < 50; i++) {
    try {
      await page.goto(`http://127.0.0.1:${PORT}/studio.html?mode=sketch`);
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  await page.waitForFunction(() => 'KERNWELL' in window);
  const out = await page.evaluate(async () => {
    const K = window.KERNWELL;
    K.state().draw.size = 90;
    K.state().draw.smooth = 40;
    K.go(4);
    K.setTool('brush');
    const svg = document.querySelector('#canvasBox svg');
    const r = svg.getBoundingClientRect();
    const frame = () => new Promise((res) => requestAnimationFrame(() => res(performance.now())));
    const ev = (type, i, x, y) => svg.dispatchEvent(new PointerEvent(type, { pointerId: 7 + i, pointerType: 'mouse', button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: x, clientY: y, bubbles: true }));
    // a looping 500-point stroke across the frame
    const pts = Array.from({ length: 500 }, (_, k) => {
      const t = k / 499;
      return [r.left + r.width * (0.15 + 0.7 * t), r.top + r.height * (0.5 + 0.3 * Math.sin(t * Math.PI * 6))];
    });
    const release = [], commit = [], live = [];
    for (let run = 0; run < 12; run++) {
      K.load(JSON.stringify({ ...K.state(), glyphs: {}, step: 4 }));
      await frame();
      ev('pointerdown', run, pts[0][0], pts[0][1]);
      for (let k = 1; k < pts.length; k++) {
        const t0 = performance.now();
        ev('pointermove', run, pts[k][0], pts[k][1]);
        // every tenth point waits for the frame, as a pen at 60 Hz delivers points
        if (k % 10 === 0) live.push((await frame()) - t0);
      }
      const t0 = performance.now();
      ev('pointerup', run, pts[499][0], pts[499][1]);
      const t1 = performance.now();
      const t2 = await frame();
      const ink = document.querySelector('.dInk').getAttribute('d') ?? '';
      if (!ink.length) throw new Error('no outline painted');
      commit.push(t1 - t0);
      release.push(t2 - t0);
    }
    return { release, commit, live, samples: K.hand()[0].pts.length };
  });
  const med = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
  const p95 = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length * 0.95)];
  const row = (name, a) => console.log(`${name.padEnd(44)} median ${med(a).toFixed(2).padStart(6)} ms  p95 ${p95(a).toFixed(2).padStart(6)} ms  ratio to a frame ${(med(a) / FRAME).toFixed(2)}`);
  console.log(`500-point brush stroke, ${out.samples} kept samples; one frame = ${FRAME.toFixed(1)} ms`);
  row('release → outline kept and painted (work)', out.commit);
  row('release → next frame with the outline', out.release);
  row('live stroke: input → the frame that paints it', out.live);
} finally {
  await browser.close();
  server.kill();
}
