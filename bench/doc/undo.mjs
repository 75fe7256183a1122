// The memory of 300 undo snapshots of a 500-page document (each entry one
// typed character apart, as typing commits them), against one whole copy.
//   node --expose-gc bench/doc/undo.mjs
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { execFileSync } from 'node:child_process';
import { build } from 'vite';

const ROOT = resolve(import.meta.dirname, '../..');
const out = process.env.KERNWELL_UNDO_MODULE ? null : await build({
  configFile: false, root: ROOT, logLevel: 'silent',
  build: { write: false, minify: false, lib: { entry: join(ROOT, 'desktop/doc/undo.ts'), formats: ['es'], fileName: 'undo' } },
});
const file = process.env.KERNWELL_UNDO_MODULE ?? join(mkdtempSync(join(tmpdir(), 'kernwell-undo-')), 'undo.mjs');
if (out) writeFileSync(file, (Array.isArray(out) ? out[0] : out).output.find((o) => o.type === 'chunk').code);

// Measured in a fresh process, away from the bundler's garbage.
if (!process.env.KERNWELL_UNDO_MODULE) {
  execFileSync(process.execPath, ['--expose-gc', fileURLToPath(import.meta.url)], { stdio: 'inherit', env: { ...process.env, KERNWELL_UNDO_MODULE: file } });
  process.exit(0);
}
const { History, snapshot } = await import(pathToFileURL(file).href);

const gc = globalThis.gc ?? (() => {});
const heap = () => { gc(); gc(); const m = process.memoryUsage(); return m.heapUsed + m.external; };
const WORDS = 'the pages run on by themselves while a person writes and every line finds its place again'.split(' ');
let flow = Array.from({ length: 2500 }, (_, i) => {
  let t = '';
  for (let k = 0; t.length < 560; k++) t += WORDS[(i * 7 + k) % WORDS.length] + ' ';
  return { s: 'body', a: 'left', t };
});
const doc = { page: 'letter', paper: '#ffffff', colors: [], styles: {}, layers: [{ id: 'flow', kind: 'flow' }], flow };

for (let i = 0; i < 5; i++) {
  heap();
  await new Promise((r) => setTimeout(r, 200));
}
// Each cost is what the heap gives back when the snapshots are let go with
// the paragraphs they were taken from, less what those paragraphs alone take.
const copy = () => ({ ...doc, flow: flow.map((p) => ({ ...p, t: (' ' + p.t).slice(1) })) });
let alone = copy();
let withDoc = heap();
alone = null;
const docCost = withDoc - heap();
let h = new History();
for (let i = 0; i < 300; i++) {
  // A typed character replaces one paragraph entry; the others stay as they were.
  const at = (i * 37) % flow.length;
  flow = flow.slice();
  flow[at] = { ...flow[at], t: flow[at].t + 'x' };
  doc.flow = flow;
  h.commit(snapshot(doc), null);
}
const entries = h.entries.length;
const paras = flow.length;
const textMiB = JSON.stringify(flow).length * 2;
const withAll = heap();
h = null;
flow = null;
doc.flow = null;
const all = withAll - heap() - docCost;
const MiB = (n) => (n / 1048576).toFixed(1) + ' MiB';
console.log(`Undo history of a 500-page document (${paras} paragraphs, ${MiB(textMiB)} of text as UTF-16):`);
// One snapshot shares its paragraphs with the document it was taken from, so
// its own cost is too small to weigh alone: a whole copy of the paragraphs is
// what one snapshot would cost without the sharing.
console.log(`  one whole copy ${MiB(docCost)}   ${entries} snapshots ${MiB(all)}   ratio ${(all / docCost).toFixed(1)}x one copy (whole copies would be ${entries}x)`);
