// Lists 200 font projects of 370 glyphs and 500 documents through the stores'
// all() in real Chromium, against a bare IndexedDB getAll of the same stores
// (the floor), and prints the ratios. Run: node bench/stores/run.mjs
import { chromium } from 'playwright-core';
import { build } from 'vite';
import { fileURLToPath } from 'node:url';

const ORIGIN = 'http://bench.kernwell.local';
const ROUNDS = Number(process.env.ROUNDS ?? 9);

const entry = fileURLToPath(new URL('../../tests/pages/fixtures/stores/entry.ts', import.meta.url));
const out = await build({ configFile: false, logLevel: 'silent', build: { write: false, minify: true, lib: { entry, formats: ['iife'], name: 'KernwellStoresBench' } } });
const script = (Array.isArray(out) ? out[0] : out).output.find((o) => o.type === 'chunk').code;

const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage();
  await page.route(`${ORIGIN}/**`, (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>bench</title>' }));
  await page.goto(`${ORIGIN}/`);
  await page.addScriptTag({ content: script });

  const result = await page.evaluate(async ({ rounds }) => {
    const lib = window.PimLibrary;
    const docs = window.PimDocs;
    const stroke = (i) => ({ tool: 'pen', size: 90, angle: 30, pts: Array.from({ length: 24 }, (_, k) => [k * 10 + i, (k * 37 + i) % 700, 0.5]) });
    const project = (n) => {
      const glyphs = {};
      for (let g = 0; g < 370; g++) glyphs[String(32 + g)] = { hand: [stroke(g), stroke(g + 1)], lsb: 40, rsb: 40 };
      return { v: 3, name: `Font ${n}`, pid: `p${n}`, savedAt: 1_700_000_000_000 + n, glyphs, kern: [], sets: { upper: true } };
    };
    const doc = (n) => ({
      v: 2, id: `d${n}`, name: `Document ${n}`, named: true, createdAt: n, savedAt: 1_700_000_000_000 + n, page: 'letter', paper: '#ffffff', colors: [],
      styles: {}, flow: Array.from({ length: 12 }, (_, k) => ({ s: 'body', a: 'left', t: `Paragraph ${k} of document ${n}, with a sentence or two of writing in it.` })),
      layers: [{ id: 'flow', kind: 'flow' }, { id: 'b1', kind: 'text', p: 0, x: 54, y: 54, w: 300, font: 'house:display', size: 24, lead: 1.1, a: 'left', t: 'Title', color: null, opacity: 1, hidden: false, motion: null }],
      pageCount: 2, thumb: 'data:image/png;base64,' + 'A'.repeat(6000),
    });

    const fdb = await lib.db();
    await new Promise((res, rej) => {
      const t = fdb.transaction('projects', 'readwrite');
      for (let n = 0; n < 200; n++) {
        const p = project(n);
        t.objectStore('projects').put({ id: p.pid, name: p.name, savedAt: p.savedAt, drawn: lib.drawn(p), data: p });
      }
      t.oncomplete = res;
      t.onerror = () => rej(t.error);
    });
    for (let n = 0; n < 500; n++) await docs.put(doc(n));
    // The studio's working project is one of them, a little newer: all() merges it.
    localStorage.setItem('kernwell:v1', JSON.stringify({ ...project(7), savedAt: 1_800_000_000_000 }));

    const bare = await new Promise((res) => {
      const r = indexedDB.open('kernwell');
      r.onsuccess = () => res(r.result);
    });
    const bareDocs = await new Promise((res) => {
      const r = indexedDB.open('kernwell-docs');
      r.onsuccess = () => res(r.result);
    });
    const getAll = (db, store) =>
      new Promise((res, rej) => {
        const t = db.transaction(store, 'readonly');
        const q = t.objectStore(store).getAll();
        t.oncomplete = () => res(q.result);
        t.onerror = () => rej(t.error);
      });
    const time = async (fn) => {
      const t0 = performance.now();
      const rows = await fn();
      if (!rows.length) throw new Error('nothing listed');
      return performance.now() - t0;
    };
    const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const runs = { lib: [], libFloor: [], docs: [], docsFloor: [] };
    // Alternate which side goes first, so neither always pays for the other's garbage.
    for (let i = 0; i < rounds; i++) {
      const pairs = [
        [() => getAll(bare, 'projects'), runs.libFloor],
        [() => lib.all(), runs.lib],
        [() => getAll(bareDocs, 'docs'), runs.docsFloor],
        [() => docs.all(), runs.docs],
      ];
      const order = i % 2 ? [1, 0, 3, 2] : [0, 1, 2, 3];
      for (const k of order) pairs[k][1].push(await time(pairs[k][0]));
    }
    return Object.fromEntries(Object.entries(runs).map(([k, v]) => [k, median(v)]));
  }, { rounds: ROUNDS });

  const line = (label, ours, floor) => `${label.padEnd(34)} ${ours.toFixed(1).padStart(8)} ms   floor ${floor.toFixed(1).padStart(8)} ms   ratio ${(ours / floor).toFixed(2)}`;
  console.log(`stores benchmark (Chromium, median of ${ROUNDS})`);
  console.log(line('PimLibrary.all() 200 × 370 glyphs', result.lib, result.libFloor));
  console.log(line('PimDocs.all() 500 documents', result.docs, result.docsFloor));
} finally {
  await browser.close();
}
