// Opening project files past the studio's limits, in Chromium or in the application,
// each figure against its peer in the same run:
// 1. the bounded reader (read a slice at a time, every field cut to its limit) against a
//    bare JSON.parse of the same text, the floor any reader of the file pays;
// 2. the longest main-thread task while the studio page opens the file (read, cut, put in
//    the page, the toast shown, the save and the preview after it), against one 60 Hz frame.
// 3. the longest main-thread task while a dense kept font is brought back in its tab.
// The files: a 5 MB name, 20,000 drawings, 100,000 kerning pairs, a list nested 400,000
// deep, and a project inside every limit of 2 MB.
// Prints medians and ratios. Asserts nothing. Build the site (and the application) first, then:
// [ROUNDS=n] xvfb-run -a node bench/studio/project-open.bench.mjs [port] [--no-app | --app-only]
// (KERNWELL_SITE_OUT picks the built site, KERNWELL_BINARY the application).
import { inApplication, inChromium, moduleBundle } from './studio-page.mjs';

const APP = !process.argv.includes('--no-app');
const CHROMIUM = !process.argv.includes('--app-only');
const PORT = Number(process.argv.find((a) => /^\d+$/.test(a)) ?? 4415);
const ROUNDS = Number(process.env.ROUNDS) || 7;
const FRAME = 1000 / 60;

const pen = (pts) => ({ tool: 'pen', size: 60, angle: 30, pts });
const fileText = (project) => JSON.stringify({ kernwell: 1, fontBuilder: 3, project });

/** The files, as texts. */
export function files() {
  const A = { hand: [pen([[60, 0], [300, 700], [540, 0]])] };
  const letters = {};
  for (let cp = 0x41; cp <= 0x7a; cp++) {
    // six smooth strokes of 200 points each, as a hand on a pad writes them
    letters[cp] = { hand: Array.from({ length: 6 }, (_, s) => pen(Array.from({ length: 200 }, (_, i) => [Math.round(80 + i * 2.5), Math.round(80 + s * 100 + 40 * Math.sin(i / 25 + cp))]))) };
  }
  return [
    { what: 'a 5 MB name', text: fileText({ name: 'Heron Hand '.repeat(480_000), glyphs: { 65: A } }) },
    { what: '20,000 drawings', text: fileText({ name: 'Many', glyphs: Object.fromEntries(Array.from({ length: 20_000 }, (_, i) => [String(0xe000 + i), { hand: [pen([[i % 100, 0], [i % 90, 500]])] }])) }) },
    { what: '100,000 kerning pairs', text: fileText({ name: 'Kerned', glyphs: { 65: A }, kern: Array.from({ length: 100_000 }, (_, i) => ({ a: 65 + (i % 26), b: 97 + ((i >> 5) % 26), v: -40 })) }) },
    { what: 'a list nested 400,000 deep', text: '{"kernwell":1,"project":{"name":"Deep","glyphs":{"65":' + JSON.stringify(A) + '},"deep":' + '['.repeat(400_000) + ']'.repeat(400_000) + '}}' },
    { what: 'a project inside every limit', text: fileText({ name: 'Heron Hand', designer: 'Ada Lane', glyphs: letters, kern: Array.from({ length: 2000 }, (_, i) => ({ a: 65 + (i % 26), b: 97 + ((i >> 5) % 26), v: -40 })) }) },
  ];
}

/** Runs in the page (either engine). */
async function measure({ list, ROUNDS }) {
  const K = window.KERNWELL;
  const R = window.ReaderBench;
  const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
  const settle = () => new Promise((res) => setTimeout(() => requestAnimationFrame(() => setTimeout(res, 0)), 1500));
  const toastShows = (re) => new Promise((resolve) => {
    const t = document.getElementById('toast');
    const mo = new MutationObserver(() => {
      if (re.test(t.textContent ?? '')) {
        mo.disconnect();
        resolve(t.textContent);
      }
    });
    mo.observe(t, { childList: true, characterData: true, subtree: true });
  });
  /** Runs work while a message loop measures the longest gap between its turns. */
  const longestGap = async (work) => {
    let gap = 0, last = performance.now(), running = true;
    const ch = new MessageChannel();
    ch.port1.onmessage = () => {
      const now = performance.now();
      gap = Math.max(gap, now - last);
      last = now;
      if (running) ch.port2.postMessage(0);
    };
    ch.port2.postMessage(0);
    const out = await work();
    await settle();
    running = false;
    return { gap, out };
  };
  const rows = [];
  for (const f of list) {
    const reader = [], parse = [], gaps = [];
    let toast = '', cut = '';
    for (let r = 0; r < ROUNDS; r++) {
      // a fresh text each round, so no engine keeps a parsed copy
      const text = f.text.replace('"kernwell":1', `"kernwell":1,"round":${r}`);
      const t0 = performance.now();
      const out = await R.readProjectFile(text);
      reader.push(performance.now() - t0);
      cut = out.ok ? (out.cut.join(', ') || 'nothing') : 'refused: ' + out.reason;
      const t1 = performance.now();
      try { JSON.parse(text); } catch { /* too deep for this engine */ }
      parse.push(performance.now() - t1);
      // A file opens in a tab of its own: keep one tab open, so the three-tab limit is never met, and
      // start a new font in a tab of its own (a font loaded over the open one leaves its tab pointing at nothing).
      for (const t of window.PimTabs.list()) if (t.id !== K.state().pid) await window.PimTabs.close(t.id);
      await window.PimTabs.fresh();
      await settle();
      const blob = new Blob([text], { type: 'application/json' });
      const shown = toastShows(/^(Opened|That)/);
      const { gap } = await longestGap(async () => {
        await K.openFile(blob);
        toast = await shown;
      });
      gaps.push(gap);
    }
    rows.push({ what: f.what, bytes: f.text.length, reader: median(reader), parse: median(parse), gap: Math.max(...gaps), toast, cut });
  }
  // The last file opened (a dense font inside every limit) is kept in its tab: go to another
  // tab and bring it back, as a person switching fonts (or the studio starting) does.
  const dense = K.state().pid;
  // holds, or gives up after 20 s (a switch the studio refused)
  const until = (test) => new Promise((res) => { const end = performance.now() + 20000; const t = () => (test() ? res(true) : performance.now() > end ? res(false) : setTimeout(t, 20)); t(); });
  const back = [];
  for (let r = 0; r < 3; r++) {
    const other = [...document.querySelectorAll('[data-studio-tab]')].find((t) => t.dataset.studioTab !== dense)?.querySelector('.st-tab-go');
    if (!other) break;
    other.click();
    if (!(await until(() => K.state().pid !== dense))) throw new Error('the studio did not switch to another tab: ' + document.getElementById('toast').textContent);
    await settle();
    const { gap } = await longestGap(async () => {
      document.querySelector(`[data-studio-tab="${dense}"] .st-tab-go`).click();
      if (!(await until(() => K.state().pid === dense))) throw new Error('the studio did not bring the dense font back');
    });
    back.push(gap);
  }
  if (back.length) rows.push({ what: 'the dense font brought back in its tab', back: Math.max(...back) });
  return rows;
}

function report(engine, rows) {
  console.log(`${engine}:`);
  for (const r of rows) {
    if (r.back !== undefined) {
      console.log(`  ${r.what}: longest main-thread task ${r.back.toFixed(1)} ms; ratio to one 60 Hz frame: ${(r.back / FRAME).toFixed(2)}`);
      continue;
    }
    console.log(`  ${r.what} (${(r.bytes / 1e6).toFixed(1)} MB): cut ${r.cut}`);
    console.log(`    the bounded reader ${r.reader.toFixed(1)} ms; bare JSON.parse ${r.parse.toFixed(1)} ms (medians of ${ROUNDS}); ratio ${(r.reader / r.parse).toFixed(2)}`);
    console.log(`    opened in the studio: longest main-thread task ${r.gap.toFixed(1)} ms; ratio to one 60 Hz frame (${FRAME.toFixed(1)} ms): ${(r.gap / FRAME).toFixed(2)}`);
    console.log(`    the toast: ${r.toast}`);
  }
}

if (import.meta.url === new URL(process.argv[1], 'file://').href) {
  const bundle = await moduleBundle('studio/engine/project-reader.ts', 'ReaderBench');
  const args = { list: files(), ROUNDS };
  if (APP) report('WebKitGTK (the application)', await inApplication({ bundle, name: 'ReaderBench', measure, args }));
  if (CHROMIUM) report('Chromium', await inChromium({ port: PORT, bundle, measure, args }));
}
