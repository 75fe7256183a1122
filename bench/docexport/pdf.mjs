// The PDF export of a document of body text, in the application's engine:
// its size and time against Chromium printing the same pages (the web page
// export of the same capture, printed by headless Chromium), and against the
// writer that drew every word as outlines. Prints figures and ratios; asserts none.
//   xvfb-run -a node bench/docexport/pdf.mjs            (50 pages)
//   BENCH_PAGES=50,300 xvfb-run -a node bench/docexport/pdf.mjs
import { mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, until, ORIGIN, dataDir } from '../../tests/desktop/harness.mjs';

const SIZES = (process.env.BENCH_PAGES ?? '50').split(',').map(Number);
const CHROMIUM = process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium';
const WORDS = 'the pages run on by themselves while a person writes and every line finds its place again after each key'.split(' ');

/** Paragraphs of body text, about five to a Letter page, a heading every twelfth. */
function paragraphs(pages) {
  const out = [];
  let seed = 7;
  for (let i = 0; i < pages * 5; i++) {
    let t = '';
    while (t.length < 560) {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      t += WORDS[(seed >>> 16) % WORDS.length] + ' ';
    }
    out.push({ s: i % 12 === 0 ? 'heading' : 'body', a: 'left', t: t.trim() });
  }
  return out;
}

const record = (pages) => ({
  v: 2, id: 'dpdfbench' + pages, name: 'Bench', named: true, createdAt: 1, savedAt: 1, page: 'letter', paper: '#ffffff', colors: [],
  styles: {}, flow: paragraphs(pages), layers: [{ id: 'flow', kind: 'flow' }],
});

// In the editor: the whole export through the Export menu's road (reading the pages in
// slices, the writer, the save through the host), with the writer as it is and with every
// word as outlines; then the web page of the same capture, for Chromium to print.
const MEASURE = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const dx = PimDocExport;
    const pdf = dx.pdf;
    const timed = async (outlines) => {
      let bytes = 0;
      let writer = 0;
      dx.pdf = async (ps, o) => {
        const t = performance.now();
        const out = await pdf.call(dx, ps, o, { outlines });
        writer = performance.now() - t;
        bytes = out.length;
        return out;
      };
      const t0 = performance.now();
      const detail = await new Promise((res) => {
        addEventListener('kernwell:exported', (e) => res(e.detail), { once: true });
        PimDoc.exportAs('pdf');
      });
      dx.pdf = pdf;
      if (detail.error) throw new Error(detail.error);
      return { total: performance.now() - t0, writer, bytes };
    };
    // The pages laid out to the end once first (the editor lays out the rest of a long
    // document between frames after it opens), so that neither export pays for it.
    PimDoc.captureAll();
    const outlines = await timed(true);
    const text = await timed(false);
    const cap = PimDoc.captureAll();
    const fonts = window.PimDocFonts;
    const blob = await PimDocWeb.webPage(cap.pages, {
      title: 'Bench', w: 612, h: 792, paper: '#ffffff', k: 1,
      source: (id) => (fonts ? fonts.strokes(id) : null),
      load: async () => null,
      motion: PimDocMotion.source,
    });
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { pages: PimDoc.pages, text, outlines, html: btoa(s) };
  })().then(done, (e) => done({ error: String(e && e.message || e) }));`;

/** Chromium prints the web page: one sheet to a Letter page, no margins. */
function chromiumPrint(html, dir) {
  const file = join(dir, 'page.html');
  const print = '<style>@page{size:612px 792px;margin:0}html{background:none}body{display:block;padding:0;gap:0;min-height:0}.sheet{width:612px!important;box-shadow:none;break-after:page}.again{display:none}</style>';
  writeFileSync(file, html.replace('</head>', `${print}</head>`));
  const out = join(dir, 'chromium.pdf');
  const t0 = performance.now();
  const r = spawnSync(CHROMIUM, ['--headless', '--no-sandbox', '--disable-gpu', '--no-pdf-header-footer', `--print-to-pdf=${out}`, `file://${file}`], { encoding: 'utf8' });
  const ms = performance.now() - t0;
  if (r.status !== 0) throw new Error(`Chromium did not print: ${r.stderr}`);
  const pages = /Pages:\s+(\d+)/.exec(spawnSync('pdfinfo', [out], { encoding: 'utf8' }).stdout)?.[1];
  return { ms, bytes: statSync(out).size, pages: Number(pages) };
}

const mb = (n) => `${(n / 1048576).toFixed(2)} MB`;
const s = (ms) => `${(ms / 1000).toFixed(1)} s`;

const root = dataDir();
const saveDir = join(root, 'saved');
mkdirSync(saveDir);
const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
console.log('The application (WebKitGTK): a Letter document of body text in the house font');
try {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 1800000 });
  for (const size of SIZES) {
    await driver.get(`${ORIGIN}/app/doc.html?id=none`);
    await until(driver, 'return "PimDocs" in window');
    await driver.executeAsyncScript('window.PimDocs.put(arguments[0]).then(() => arguments[1](true))', record(size));
    await driver.get(`${ORIGIN}/app/doc.html?id=dpdfbench${size}`);
    await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 600000);
    const r = await driver.executeAsyncScript(MEASURE);
    if (r.error) {
      console.log(`  ${size} pages: failed: ${r.error}`);
      continue;
    }
    for (const f of readdirSync(saveDir)) rmSync(join(saveDir, f));
    const dir = mkdtempSync(join(tmpdir(), 'kernwell-pdfbench-'));
    let chrome;
    try {
      chrome = chromiumPrint(Buffer.from(r.html, 'base64').toString('utf8'), dir);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    console.log(`  ${r.pages} pages:`);
    console.log(`    PDF export (reading, writing, saving): ${mb(r.text.bytes)} in ${s(r.text.total)} (the writer ${s(r.text.writer)})`);
    console.log(`    every word as outlines (the writer before):  ${mb(r.outlines.bytes)} in ${s(r.outlines.total)} (the writer ${s(r.outlines.writer)})`);
    console.log(`    Chromium printing the web page of the same pages (${chrome.pages} pages): ${mb(chrome.bytes)} in ${s(chrome.ms)}`);
    console.log(`    size: ${(r.text.bytes / chrome.bytes).toFixed(2)}x Chromium's, ${(r.outlines.bytes / r.text.bytes).toFixed(1)}x smaller than outlines`);
    console.log(`    time: ${(r.outlines.total / r.text.total).toFixed(1)}x faster than outlines (the writer alone ${(r.outlines.writer / Math.max(r.text.writer, 1)).toFixed(1)}x), ${(chrome.ms / r.text.total).toFixed(2)}x Chromium's print time`);
  }
} finally {
  await app.quit();
  rmSync(root, { recursive: true, force: true });
}
