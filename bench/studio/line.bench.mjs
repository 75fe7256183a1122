// A line set in the font: "Hamburgefonstiv 123" in six styles through the studio's
// line module (the family rows and the underline previews), against opentype.js
// getPath(...).toPathData() of the same text on the same style's built font.
// Prints each style's median per line and the ratio (ours / peer); asserts nothing.
//
//   node bench/studio/line.bench.mjs [rounds]
import { build } from 'vite';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const ROUNDS = Number(process.argv[2] ?? 15);
const PER = 200;
const TEXT = 'Hamburgefonstiv 123';

const out = await build({
  configFile: false,
  logLevel: 'silent',
  build: { write: false, ssr: join(ROOT, 'bench/studio/line-entry.ts'), target: 'node20', rollupOptions: { output: { format: 'es' } } },
  ssr: { noExternal: true },
});
const code = (Array.isArray(out) ? out[0] : out).output[0].code;
const dir = mkdtempSync(join(tmpdir(), 'kernwell-line-'));
const file = join(dir, 'entry.mjs');
writeFileSync(file, code);
const { setup } = await import(pathToFileURL(file).href);
rmSync(dir, { recursive: true, force: true });

const b = setup();
const median = (xs) => xs.slice().sort((x, y) => x - y)[Math.floor(xs.length / 2)];
function time(fn) {
  const runs = [];
  for (let r = 0; r < ROUNDS; r++) {
    const t0 = performance.now();
    for (let i = 0; i < PER; i++) fn();
    runs.push((performance.now() - t0) / PER);
  }
  return median(runs);
}

let sumOurs = 0;
let sumPeer = 0;
console.log(`"${TEXT}", ${PER} lines a round, median of ${ROUNDS} rounds (µs per line)`);
b.styles.forEach((key, i) => {
  b.ours(i, TEXT);
  b.peer(i, TEXT);
  // Interleaved so neither side gets a warmer machine.
  const ours = time(() => b.ours(i, TEXT));
  const peer = time(() => b.peer(i, TEXT));
  sumOurs += ours;
  sumPeer += peer;
  console.log(`${key.padEnd(5)} ours ${(ours * 1000).toFixed(1).padStart(7)}  opentype.js ${(peer * 1000).toFixed(1).padStart(7)}  ratio ${(ours / peer).toFixed(2)}`);
});
console.log(`six styles: ours / opentype.js = ${(sumOurs / sumPeer).toFixed(2)}`);
