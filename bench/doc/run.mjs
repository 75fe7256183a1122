// The document editor's keystroke, from the character landing in the writing
// to the page laid out again (the editor's own input handler: reading back,
// counting pages, the keep rules, the caret in view, and the layout they
// force), at 50 and 500 pages of body text, with the caret on the first page
// (everything after it flows again). Against, in the same page: the same
// paragraphs in one column (the floor) and one frame (16.7 ms). Then reading
// every page for an export word by word against letter by letter.
// The application's engine first (KERNWELL_BINARY, under Xvfb), then Chromium
// on the built site (KERNWELL_SITE_OUT picks another build folder):
//   xvfb-run -a node bench/doc/run.mjs [--no-app] [port]
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const args = process.argv.slice(2);
const APP = !args.includes('--no-app');
const PORT = Number(args.find((a) => /^\d+$/.test(a)) ?? 4413);
const FRAME = 1000 / 60;
const SIZES = (process.env.BENCH_PAGES ?? '50,500').split(',').map(Number);

const WORDS = 'the pages run on by themselves while a person writes and every line finds its place again after each key'.split(' ');
function paragraphs(pages) {
  const out = [];
  let seed = 7;
  // About five paragraphs of some seven lines each fill a letter page.
  for (let i = 0; i < pages * 5; i++) {
    let t = '';
    while (t.length < 560) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      t += WORDS[seed % WORDS.length] + ' ';
    }
    out.push({ s: i % 12 === 0 ? 'heading' : 'body', a: 'left', t: t.trim() });
  }
  return out;
}

const record = (pages) => ({
  v: 2, id: 'dbench' + pages, name: 'Bench', named: true, createdAt: 1, savedAt: 1, page: 'letter', paper: '#ffffff', colors: [],
  styles: {}, flow: paragraphs(pages), layers: [{ id: 'flow', kind: 'flow' }], thumb: 'data:image/png;base64,',
});

// Runs in the editor page; answers medians over runs of keystrokes (WebKit counts whole milliseconds).
const MEASURE = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const RUN = 5, RUNS = 7;
    const flow = document.getElementById('flow');
    const frame = () => new Promise((r) => { const t = setTimeout(r, 40); requestAnimationFrame(() => { clearTimeout(t); setTimeout(r, 0); }); });
    const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const target = flow.querySelectorAll('p')[1];
    const text = target.firstChild;
    flow.focus();
    const sel = getSelection();
    const editor = [];
    for (let r = 0; r < RUNS; r++) {
      let spent = 0;
      for (let k = 0; k < RUN; k++) {
        sel.collapse(text, 20);
        await frame();
        const t0 = performance.now();
        text.insertData(20, 'x');
        sel.collapse(text, 21);
        flow.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: 'x', bubbles: true }));
        document.body.offsetHeight;
        spent += performance.now() - t0;
      }
      editor.push(spent / RUN);
    }
    // A keystroke that adds a line (a line break typed): every page after it moves. The
    // runs after the edited one are laid out in slices between frames; this is the part
    // before the paint.
    const lined = [];
    for (let r = 0; r < RUNS; r++) {
      sel.collapse(text, 20);
      await new Promise((res) => setTimeout(res, 300));
      await frame();
      const t0 = performance.now();
      text.insertData(20, '\\n');
      sel.collapse(text, 21);
      flow.dispatchEvent(new InputEvent('input', { inputType: 'insertLineBreak', bubbles: true }));
      document.body.offsetHeight;
      lined.push(performance.now() - t0);
    }
    await new Promise((r) => setTimeout(r, 1500));
    const pages = window.PimDoc.pages;
    // The pause after typing: the longest task from a keystroke until the page is still (the layout
    // going on in slices, the save, the undo step and the thumbnail), found as the longest gap
    // between turns of the event loop.
    const chan = new MessageChannel();
    const turn = () => new Promise((r) => { chan.port1.onmessage = () => r(); chan.port2.postMessage(0); });
    const longest = async (ms) => {
      let max = 0;
      let last = performance.now();
      const end = last + ms;
      while (performance.now() < end) {
        await turn();
        await new Promise((r) => setTimeout(r, 0));
        const t = performance.now();
        max = Math.max(max, t - last);
        last = t;
      }
      return max;
    };
    const paused = [];
    const pausedLine = [];
    for (let r = 0; r < 3; r++) {
      sel.collapse(text, 20);
      await new Promise((res) => setTimeout(res, 600));
      text.insertData(20, 'x');
      sel.collapse(text, 21);
      flow.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: 'x', bubbles: true }));
      paused.push(await longest(1500));
      sel.collapse(text, 20);
      await new Promise((res) => setTimeout(res, 600));
      text.insertData(20, '\\n');
      sel.collapse(text, 21);
      flow.dispatchEvent(new InputEvent('input', { inputType: 'insertLineBreak', bubbles: true }));
      pausedLine.push(await longest(1500));
    }
    await new Promise((r) => setTimeout(r, 400));
    // Reading the pages for drawing: word by word, as exports do (in slices between frames), against
    // every letter's own box; and the first page alone, as the thumbnail after a save does.
    const dx = window.PimDocExport;
    const capture = dx.capture;
    let kept = null;
    dx.capture = function (o) { kept = o; return capture.call(this, o); };
    let t0 = performance.now();
    window.PimDoc.captureAll(true);
    const firstPage = performance.now() - t0;
    window.PimDoc.captureAll();
    dx.capture = capture;
    t0 = performance.now();
    const read = dx.capture(kept);
    const byWord = performance.now() - t0;
    t0 = performance.now();
    dx.capture({ ...kept, byChar: true });
    const byLetter = performance.now() - t0;
    const words = read.pages.reduce((n, p) => n + p.draws.reduce((m, d) => m + (d.runs ? d.runs.length : 0), 0), 0);
    // The floor: the same paragraphs in one column, one character typed, laid out.
    const s = flow.style;
    // Clipped to one page's height: the whole column is laid out, only a page of it painted (a column
    // hundreds of thousands of pixels tall can take the renderer down).
    s.columnCount = 'auto'; s.columnWidth = 'auto'; s.height = (792 - 108) + 'px'; s.overflow = 'hidden'; s.width = (612 - 108) + 'px';
    const one = document.createElement('style');
    one.textContent = '#flow > .run { position: static; columns: auto; width: auto; height: auto; contain: none; } #flow > .run::before { display: none; }';
    document.head.append(one);
    document.body.offsetHeight;
    const floor = [];
    for (let r = 0; r < RUNS; r++) {
      let spent = 0;
      for (let k = 0; k < RUN; k++) {
        await frame();
        const t0 = performance.now();
        text.insertData(20, 'x');
        flow.getBoundingClientRect();
        document.body.offsetHeight;
        spent += performance.now() - t0;
      }
      floor.push(spent / RUN);
    }
    return { editor: median(editor), lined: median(lined), paused: median(paused), pausedLine: median(pausedLine), floor: median(floor), pages, paras: flow.querySelectorAll('p').length, firstPage, byWord, byLetter, words };
  })().then(done, (e) => done({ error: String(e) }));
`;

function report(engine, size, r) {
  if (r.error) {
    console.log(`  ${size} pages: failed: ${r.error}`);
    return;
  }
  console.log(
    `  ${String(r.pages).padStart(3)} pages (${r.paras} paragraphs): keystroke ${r.editor.toFixed(1)} ms   one column ${r.floor.toFixed(1)} ms   ` +
      `ratio ${(r.editor / Math.max(r.floor, 0.05)).toFixed(1)}x the floor   ${(r.editor / FRAME).toFixed(2)} frames\n` +
      `      a line added ${r.lined.toFixed(1)} ms before the paint   ${(r.lined / FRAME).toFixed(2)} frames\n` +
      `      longest task until still: after a keystroke ${r.paused.toFixed(1)} ms (${(r.paused / FRAME).toFixed(2)} frames)   ` +
      `after a line added ${r.pausedLine.toFixed(1)} ms (${(r.pausedLine / FRAME).toFixed(2)} frames)\n` +
      `      reading the pages (${r.words} words): word by word ${r.byWord.toFixed(0)} ms   letter by letter ${r.byLetter.toFixed(0)} ms   ` +
      `${(r.byLetter / Math.max(r.byWord, 1)).toFixed(1)}x faster   the first page alone ${r.firstPage.toFixed(1)} ms`,
  );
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
    for (const size of SIZES) {
      await page.goto(`http://127.0.0.1:${PORT}/app/doc.html?id=none`);
      await page.waitForFunction(() => 'PimDocs' in window);
      await page.evaluate((rec) => window.PimDocs.put(rec), record(size));
      await page.goto(`http://127.0.0.1:${PORT}/app/doc.html?id=dbench${size}`);
      await page.waitForFunction(() => document.documentElement.getAttribute('data-doc-ready') === '1', null, { timeout: 120000 });
      report('Chromium', size, await page.evaluate(`new Promise((finish) => { (function () { ${MEASURE} })(finish); })`));
    }
  } finally {
    await browser.close();
    server.kill();
  }
}

async function inApplication() {
  const { launch, until, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const app = await launch();
  console.log('The application (WebKitGTK):');
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: 600000 });
    for (const size of SIZES) {
      await driver.get(`${ORIGIN}/app/doc.html?id=none`);
      await until(driver, 'return "PimDocs" in window');
      await driver.executeAsyncScript('window.PimDocs.put(arguments[0]).then(() => arguments[1](true))', record(size));
      await driver.get(`${ORIGIN}/app/doc.html?id=dbench${size}`);
      await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 300000);
      report('app', size, await driver.executeAsyncScript(MEASURE));
    }
  } finally {
    await app.quit();
  }
}

if (APP) await inApplication();
await inChromium();
