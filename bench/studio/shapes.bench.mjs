// How fast the shapes tool follows the pointer, in Chromium or in the application: a
// Subtract ellipse is dragged across a letter of 30 brush strokes through the
// studio's own pointer handling, and each move is timed to the frame that paints
// the preview (the letter as it would be with the ellipse kept). Printed against
// one 60 Hz frame (the floor a drag must stay under) and against a bare Clipper
// difference of the same polygons (the letter's outline less the ellipse), run in
// the same page. Asserts nothing.
// Build the site first, then: node bench/studio/shapes.bench.mjs [port]
// (KERNWELL_SITE_OUT picks the built site, as for the page tests), or in the
// application: KERNWELL_BINARY=… xvfb-run -a node bench/studio/shapes.bench.mjs --app
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';

const APP = process.argv.includes('--app');
const PORT = Number(process.argv.find((a) => /^\d+$/.test(a)) ?? 4423);
const FRAME = 1000 / 60;
const MOVES = 120;
const root = new URL('../..', import.meta.url).pathname;
const clipperPath = new URL('../../node_modules/clipper-lib/clipper.js', import.meta.url).pathname;

/** Runs in the page: drags the ellipse, then times the peer. */
async function measure(MOVES) {
  const K = window.KERNWELL;
  K.go(4);
  // 30 brush strokes of 40 points each, crossing the letter's box
  const strokes = [];
  for (let s = 0; s < 30; s++) {
    const pts = [];
    for (let k = 0; k < 40; k++) {
      const t = k / 39;
      const x = 120 + 560 * t + 40 * Math.sin(s + t * 5);
      const y = 40 + s * 21 + 60 * Math.sin(t * Math.PI * 2 + s);
      pts.push([Math.round(x), Math.round(y), Math.round((0.4 + 0.6 * Math.abs(Math.sin(t * 3 + s))) * 100) / 100]);
    }
    strokes.push({ tool: 'brush', size: 46, angle: 0, pts });
  }
  K.addStrokes(strokes);
  const count = K.hand().length;
  K.setTool('shape');
  const frame = () => new Promise((res) => requestAnimationFrame(() => res(performance.now())));
  await frame();
  await frame();
  const box = document.getElementById('canvasBox');
  const svg = box.querySelector('svg');
  const r = svg.getBoundingClientRect();
  const vb = svg.viewBox.baseVal;
  const sc = Math.min(r.width / vb.width, r.height / vb.height);
  const ox = r.left + (r.width - vb.width * sc) / 2, oy = r.top + (r.height - vb.height * sc) / 2;
  const at = (x, y) => [ox + (x - vb.x) * sc, oy + (-y - vb.y) * sc];
  const ev = (type, [x, y]) => svg.dispatchEvent(new PointerEvent(type, { pointerId: 5, pointerType: 'mouse', button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: x, clientY: y, bubbles: true }));
  const ink = document.querySelector('.dInk');
  const drag = [];
  let painted = 0;
  // one ellipse 240 × 200 units, its far corner sweeping across the letter
  ev('pointerdown', at(200, 200));
  for (let k = 0; k < MOVES; k++) {
    const t = k / (MOVES - 1);
    const t0 = performance.now();
    ev('pointermove', at(440 + 200 * t, 400 + 120 * Math.sin(t * 6)));
    const before = ink.getAttribute('d');
    const t1 = await frame();
    // a move of less than a pixel may leave the outline as it was (WebKit rounds pointer positions)
    if (ink.getAttribute('d') !== before) painted++;
    drag.push(t1 - t0);
  }
  ev('pointerup', at(640, 400));
  if (painted < MOVES / 2) throw new Error(`the preview was painted on only ${painted} of ${MOVES} moves`);
  await frame();
  // the bare peer: Clipper's difference of the letter's outline and the ellipse, on the same integer scale
  const letter = K.polysOf(K.hand());
  const shape = window.PimShapes;
  shape.commit();
  const kept = K.hand()[K.hand().length - 1];
  const C = window.ClipperLib;
  const toInt = (p) => p.map(([x, y]) => ({ X: Math.round(x * 8), Y: Math.round(y * 8) }));
  const subject = letter.map(toInt), clip = [toInt(kept.poly)];
  const bare = [];
  for (let k = 0; k < MOVES; k++) {
    const t0 = performance.now();
    const c = new C.Clipper();
    c.AddPaths(subject, C.PolyType.ptSubject, true);
    c.AddPaths(clip, C.PolyType.ptClip, true);
    const sol = [];
    c.Execute(C.ClipType.ctDifference, sol, C.PolyFillType.pftNonZero, C.PolyFillType.pftNonZero);
    bare.push(performance.now() - t0);
  }
  // the preview's own work, without waiting for a frame: the same kept ellipse painted as a preview
  K.undo();
  const work = [];
  for (let k = 0; k < MOVES; k++) {
    const moved = { ...kept, poly: kept.poly.map(([x, y]) => [x + (k % 7), y]) };
    const t0 = performance.now();
    K.shapePreview(moved);
    work.push(performance.now() - t0);
  }
  K.shapePreview(null);
  return { drag, bare, work, polys: letter.length, points: letter.reduce((n, p) => n + p.length, 0), strokes: count };
}

const med = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
const p95 = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length * 0.95)];
function report(engine, out) {
  console.log(`${engine}: Subtract ellipse dragged over ${out.strokes} brush strokes (outline: ${out.polys} polygons, ${out.points} points); ${MOVES} moves; one frame = ${FRAME.toFixed(1)} ms`);
  console.log(`move → frame with the preview   median ${med(out.drag).toFixed(2).padStart(6)} ms  p95 ${p95(out.drag).toFixed(2).padStart(6)} ms`);
  console.log(`preview work (no frame wait)    median ${med(out.work).toFixed(2).padStart(6)} ms  p95 ${p95(out.work).toFixed(2).padStart(6)} ms`);
  console.log(`bare Clipper difference         median ${med(out.bare).toFixed(2).padStart(6)} ms  p95 ${p95(out.bare).toFixed(2).padStart(6)} ms`);
  console.log(`ratio to one 60 Hz frame        ${(med(out.drag) / FRAME).toFixed(2)} (p95 ${(p95(out.drag) / FRAME).toFixed(2)})`);
  console.log(`preview work / bare difference  ${(med(out.work) / med(out.bare)).toFixed(1)}`);
}

async function inChromium() {
  const { chromium } = await import('playwright-core');
  const server = spawn(process.execPath, ['tests/pages/serve.mjs', String(PORT)], { cwd: root, stdio: 'ignore' });
  const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await page.addInitScript(() => {
      sessionStorage.setItem('kernwell:launched', '1');
      localStorage.setItem('kernwell:shapes', JSON.stringify({ kind: 'ellipse', op: 'sub', sides: 6 }));
    });
    for (let i = 0; i < 50; i++) {
      try {
        await page.goto(`http://127.0.0.1:${PORT}/studio.html?mode=sketch`);
        break;
      } catch {
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    await page.waitForFunction(() => 'KERNWELL' in window && 'PimShapes' in window);
    await page.addScriptTag({ path: clipperPath });
    report('Chromium', await page.evaluate(measure, MOVES));
  } finally {
    await browser.close();
    server.kill();
  }
}

// The application's own engine (WebKitGTK), through WebKitWebDriver: run under xvfb-run with KERNWELL_BINARY set.
async function inApplication() {
  const { launch, until, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const { driver, quit } = await launch();
  try {
    await driver.manage().window().setRect({ width: 1400, height: 900 });
    await driver.get(`${ORIGIN}/studio.html?mode=sketch`);
    await driver.executeScript(`localStorage.setItem('kernwell:shapes', '{"kind":"ellipse","op":"sub","sides":6}'); sessionStorage.setItem('kernwell:launched', '1');`);
    await driver.navigate().refresh();
    await until(driver, 'return "KERNWELL" in window && "PimShapes" in window', 20000);
    await driver.executeScript(`document.getElementById('modePicker')?.close?.(); document.getElementById('launch')?.remove();`);
    await driver.executeScript(readFileSync(clipperPath, 'utf8') + '; window.ClipperLib = ClipperLib;');
    const out = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; (${measure})(arguments[0]).then(done, (e) => done({ error: String(e) }));`, MOVES);
    if (out.error) throw new Error(out.error);
    report('WebKitGTK (the application)', out);
  } finally {
    await quit();
  }
}

if (APP) await inApplication();
else await inChromium();
