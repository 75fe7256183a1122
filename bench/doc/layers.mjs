// Dragging a layer in a 50-page document holding 300 layers: one pointer move,
// from the event to the page laid out again (the editor's own move handler,
// snapping, the guides and the layout they force), and to the next frame.
// Against, in the same page: one bare positioned element moved by its style
// (the floor). The application's engine first (KERNWELL_BINARY, under Xvfb),
// then Chromium on the built site:
//   xvfb-run -a node bench/doc/layers.mjs [--no-app] [port]
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const args = process.argv.slice(2);
const APP = !args.includes('--no-app');
const PORT = Number(args.find((a) => /^\d+$/.test(a)) ?? 4814);
const PAGES = 50;
const LAYERS = 300;

const WORDS = 'layers sit on the pages in front of the words and behind them while a person moves one about'.split(' ');
function record() {
  const flow = [];
  let seed = 11;
  for (let i = 0; i < PAGES * 5; i++) {
    let t = '';
    while (t.length < 560) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      t += WORDS[seed % WORDS.length] + ' ';
    }
    flow.push({ s: 'body', a: 'left', t: t.trim() });
  }
  const layers = [];
  for (let i = 0; i < LAYERS; i++) {
    const p = i % PAGES;
    const base = { id: 'b' + i, p, x: 60 + (i % 7) * 50, y: 80 + (i % 11) * 55, opacity: 1, hidden: false, motion: null };
    if (i % 3 === 0) layers.push({ ...base, kind: 'text', w: 220, font: 'house:display', size: 22, lead: 1.1, a: 'left', t: 'Layer ' + i, color: null });
    else layers.push({ ...base, kind: 'shape', shape: ['rect', 'ellipse', 'star', 'triangle'][i % 4], w: 90, h: 70, fill: '#3366cc', stroke: '#112244', sw: 2, radius: 6 });
    if (i === LAYERS / 2) layers.push({ id: 'flow', kind: 'flow' });
  }
  return { v: 2, id: 'dlayers', name: 'Bench', named: true, createdAt: 1, savedAt: 1, page: 'letter', paper: '#ffffff', colors: [], styles: {}, flow, layers, thumb: 'data:image/png;base64,' };
}

// Runs in the editor page: medians over runs of pointer moves.
const MEASURE = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const RUN = 10, RUNS = 9;
    const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const node = document.querySelector('.lay[data-id="b1"]');
    const desk = document.getElementById('desk');
    const r0 = node.getBoundingClientRect();
    desk.scrollLeft = 0;
    const at = { x: r0.left + 10, y: r0.top + 10 };
    const ev = (type, x, y) => new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 7, isPrimary: true, button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: x, clientY: y });
    const layer = { sync: [], frame: [] };
    const bare = { sync: [], frame: [] };
    node.dispatchEvent(ev('pointerdown', at.x, at.y));
    let x = at.x;
    for (let r = 0; r < RUNS; r++) {
      let sync = 0, whole = 0;
      for (let k = 0; k < RUN; k++) {
        await frame();
        x += 3;
        const t0 = performance.now();
        node.dispatchEvent(ev('pointermove', x, at.y + (k % 2)));
        document.body.offsetHeight;
        sync += performance.now() - t0;
        await frame();
        whole += performance.now() - t0;
      }
      layer.sync.push(sync / RUN);
      layer.frame.push(whole / RUN);
    }
    const dragging = node.classList.contains('dragging');
    node.dispatchEvent(ev('pointerup', x, at.y));
    if (!dragging || window.PimDoc.doc.layers.find((l) => l.id === 'b1').x === 110) throw new Error('the layer did not move');
    // The floor: one bare positioned element in the same page, moved by its style.
    const el = document.createElement('div');
    el.style.cssText = 'position:absolute;left:100px;top:100px;width:90px;height:70px;background:#3366cc';
    document.getElementById('over').append(el);
    let left = 100;
    for (let r = 0; r < RUNS; r++) {
      let sync = 0, whole = 0;
      for (let k = 0; k < RUN; k++) {
        await frame();
        left += 3;
        const t0 = performance.now();
        el.style.left = left + 'px';
        document.body.offsetHeight;
        sync += performance.now() - t0;
        await frame();
        whole += performance.now() - t0;
      }
      bare.sync.push(sync / RUN);
      bare.frame.push(whole / RUN);
    }
    el.remove();
    return {
      pages: window.PimDoc.pages, layers: document.querySelectorAll('.lay').length,
      layer: { sync: median(layer.sync), frame: median(layer.frame) }, bare: { sync: median(bare.sync), frame: median(bare.frame) },
    };
  })().then(done, (e) => done({ error: String(e) }));
`;

function report(r) {
  if (r.error) {
    console.log(`  failed: ${r.error}`);
    return;
  }
  console.log(
    `  ${r.pages} pages, ${r.layers} layers: a layer's move ${r.layer.sync.toFixed(2)} ms (to the next frame ${r.layer.frame.toFixed(1)} ms)   ` +
      `a bare element ${r.bare.sync.toFixed(2)} ms (${r.bare.frame.toFixed(1)} ms)   ` +
      `ratio ${(r.layer.sync / Math.max(r.bare.sync, 0.05)).toFixed(1)}x the floor (to the frame ${(r.layer.frame / Math.max(r.bare.frame, 0.05)).toFixed(2)}x)`,
  );
}

async function inApplication() {
  const { launch, until, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const app = await launch();
  console.log('The application (WebKitGTK):');
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: 600000 });
    await driver.get(`${ORIGIN}/app/doc.html?id=none`);
    await until(driver, 'return "PimDocs" in window');
    await driver.executeAsyncScript('window.PimDocs.put(arguments[0]).then(() => arguments[1](true))', record());
    await driver.get(`${ORIGIN}/app/doc.html?id=dlayers`);
    await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 300000);
    report(await driver.executeAsyncScript(MEASURE));
  } finally {
    await app.quit();
  }
}

async function inChromium() {
  const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore', env: process.env });
  const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  console.log('Chromium:');
  try {
    const page = await browser.newPage({ viewport: { width: 1360, height: 860 } });
    for (let i = 0; i < 50; i++) {
      try {
        await page.goto(`http://127.0.0.1:${PORT}/app/doc.html?id=none`);
        break;
      } catch {
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    await page.waitForFunction(() => 'PimDocs' in window);
    await page.evaluate((rec) => window.PimDocs.put(rec), record());
    await page.goto(`http://127.0.0.1:${PORT}/app/doc.html?id=dlayers`);
    await page.waitForFunction(() => document.documentElement.getAttribute('data-doc-ready') === '1', null, { timeout: 120000 });
    report(await page.evaluate(`new Promise((finish) => { (function () { ${MEASURE} })(finish); })`));
  } finally {
    await browser.close();
    server.kill();
  }
}

if (APP) await inApplication();
await inChromium();
