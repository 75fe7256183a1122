// Key to paint while typing real keys into a 50-page document: each key from
// its event to the frame that shows it (the next animation frame and the task
// after it), typed with pauses (0.3, 0.7 and 1.6 s: long enough for the save,
// the undo step, the missing-letter check and the thumbnail to start between
// keys) and without (a burst). Against, in the same engine and window: a
// plain editable holding the same paragraphs in one column. Printed as
// medians and 90th percentiles, and the editor's lag past the plain editable
// in frames (16.7 ms). The application's engine first (KERNWELL_BINARY, under
// Xvfb), then Chromium on the built site (KERNWELL_SITE_OUT picks the folder):
//   xvfb-run -a node bench/doc/keys.mjs [--no-app] [port] [pages]
// BENCH_RAW=1 prints each paused key's time in the application; BENCH_ONLY
// runs a script in the editor page before typing (to take a part out, as
// 'PimDocs.put = (r) => Promise.resolve(r)', and see its share).
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const args = process.argv.slice(2);
const APP = !args.includes('--no-app');
const nums = args.filter((a) => /^\d+$/.test(a)).map(Number);
const PORT = nums[0] ?? 4415;
const PAGES = nums[1] ?? 50;
const FRAME = 1000 / 60;
const PAUSES = [300, 700, 1600];
const ONLY = process.env.BENCH_ONLY;
const PAUSED_KEYS = 18;
const BURST = 'steady words typed as fast as keys come ';

const WORDS = 'the pages run on by themselves while a person writes and every line finds its place again after each key'.split(' ');
function paragraphs(pages) {
  const out = [];
  let seed = 7;
  for (let i = 0; i < pages * 5; i++) {
    let t = '';
    while (t.length < 560) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      t += WORDS[seed % WORDS.length] + ' ';
    }
    out.push({ s: 'body', a: 'left', t: t.trim() });
  }
  return out;
}
const record = (pages) => ({
  v: 2, id: 'dkeys' + pages, name: 'Bench', named: true, createdAt: 1, savedAt: 1, page: 'letter', paper: '#ffffff', colors: [],
  styles: {}, flow: paragraphs(pages), layers: [{ id: 'flow', kind: 'flow' }],
});

// Notes every key's time from its event to the frame after it.
const WATCH = `
  window.__lat = [];
  addEventListener('keydown', (e) => {
    const t0 = e.timeStamp;
    requestAnimationFrame(() => setTimeout(() => window.__lat.push(performance.now() - t0), 0));
  }, true);`;

// A plain editable in place of the page: the same paragraphs in one column, the caret in the second.
const PLAIN = (flow) => `
  document.documentElement.removeAttribute('data-theme');
  document.head.querySelectorAll('style, link[rel="stylesheet"]').forEach((n) => n.remove());
  document.body.innerHTML = '';
  const ed = document.createElement('div');
  ed.contentEditable = 'true';
  ed.style.cssText = 'width:504px;margin:54px;font:12px/1.45 serif;white-space:pre-wrap;outline:none';
  for (const p of ${JSON.stringify(flow.map((p) => p.t))}) { const el = document.createElement('p'); el.textContent = p; ed.append(el); }
  document.body.append(ed);
  ed.focus();
  getSelection().collapse(ed.children[1].firstChild, 20);`;

const PLACE = `
  const flow = document.getElementById('flow');
  flow.focus();
  getSelection().collapse(flow.querySelectorAll('p')[1].firstChild, 20);`;

const stats = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], p90: s[Math.min(s.length - 1, Math.floor(s.length * 0.9))], n: s.length };
};

function report(where, results) {
  console.log(`${where}, ${PAGES} pages of body text:`);
  for (const kind of ['paused', 'burst']) {
    const e = stats(results.editor[kind]);
    const p = stats(results.plain[kind]);
    console.log(
      `  ${kind === 'paused' ? 'with pauses   ' : 'without pauses'}  editor median ${e.median.toFixed(1)} ms, p90 ${e.p90.toFixed(1)} ms (${e.n} keys)   ` +
        `plain editable median ${p.median.toFixed(1)} ms, p90 ${p.p90.toFixed(1)} ms   ` +
        `ratio ${(e.median / p.median).toFixed(2)}, lag ${((e.median - p.median) / FRAME).toFixed(2)} frames (p90 ${((e.p90 - p.p90) / FRAME).toFixed(2)})`,
    );
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Types with pauses, then a burst; `key(s)` sends keys, `run(js)` runs a script, `read()` takes the noted times. */
async function typeBoth(key, run, read) {
  await run('window.__lat.length = 0');
  for (let i = 0; i < PAUSED_KEYS; i++) {
    await key('x');
    await sleep(PAUSES[i % PAUSES.length]);
  }
  const paused = await read();
  await run('window.__lat.length = 0');
  await key(BURST);
  await sleep(1500);
  const burst = await read();
  return { paused, burst };
}

async function inApplication() {
  const { launch, until, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const app = await launch();
  try {
    const { driver } = app;
    const run = (js) => driver.executeScript(js);
    const read = () => driver.executeScript('return window.__lat.slice()');
    const key = (s) => driver.actions().sendKeys(s).perform();
    await driver.get(`${ORIGIN}/app/doc.html?id=none`);
    await until(driver, 'return "PimDocs" in window');
    const rec = record(PAGES);
    await driver.executeAsyncScript('window.PimDocs.put(arguments[0]).then(() => arguments[1](true))', rec);
    await driver.get(`${ORIGIN}/app/doc.html?id=${rec.id}`);
    await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 300000);
    await sleep(3000);
    if (ONLY) await run(ONLY);
    await run(WATCH + PLACE);
    const editor = await typeBoth(key, run, read);
    await driver.get(`${ORIGIN}/app/doc.html?id=none`);
    await sleep(500);
    await run(PLAIN(rec.flow) + WATCH);
    const plain = await typeBoth(key, run, read);
    report('The application (WebKitGTK)', { editor, plain });
    if (process.env.BENCH_RAW) console.log('  each key with pauses (after 1.6, 0.3, 0.7 s):', editor.paused.map((x) => Math.round(x)).join(' '));
  } finally {
    await app.quit();
  }
}

async function inChromium() {
  const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore', env: process.env });
  const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1360, height: 860 } });
    for (let i = 0; i < 50; i++) {
      try {
        await page.goto(`http://127.0.0.1:${PORT}/app/doc.html?id=none`);
        break;
      } catch {
        await sleep(100);
      }
    }
    const run = (js) => page.evaluate(js);
    const read = () => page.evaluate('window.__lat.slice()');
    const key = (s) => page.keyboard.type(s);
    await page.waitForFunction(() => 'PimDocs' in window);
    const rec = record(PAGES);
    await page.evaluate((r) => window.PimDocs.put(r), rec);
    await page.goto(`http://127.0.0.1:${PORT}/app/doc.html?id=${rec.id}`);
    await page.waitForFunction(() => document.documentElement.getAttribute('data-doc-ready') === '1', null, { timeout: 120000 });
    await sleep(3000);
    await run(WATCH + PLACE);
    const editor = await typeBoth(key, run, read);
    await page.goto(`http://127.0.0.1:${PORT}/app/doc.html?id=none`);
    await run(PLAIN(rec.flow) + WATCH);
    const plain = await typeBoth(key, run, read);
    report('Chromium', { editor, plain });
  } finally {
    await browser.close();
    server.kill();
  }
}

if (APP) await inApplication();
await inChromium();
