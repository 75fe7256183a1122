// Computer players in Node (no page): planning five computers over a race's
// 90 words, against drawing the same count of mulberry32 numbers (the floor);
// and 250 lookups of where a computer is, against indexing an array. Each side
// runs in turn, several rounds, so the machine's load falls on both.
//   node bench/practice/cpu.mjs
import { build } from 'vite';
import { fileURLToPath } from 'node:url';

const ROUNDS = Number(process.env.ROUNDS ?? 7);
const entry = fileURLToPath(new URL('../../site/arcade/cpu.ts', import.meta.url));
const out = await build({ configFile: false, logLevel: 'silent', build: { write: false, minify: true, lib: { entry, formats: ['es'], fileName: 'cpu' } } });
const code = (Array.isArray(out) ? out[0] : out).output.find((o) => o.type === 'chunk').code;
const { plan } = await import('data:text/javascript;base64,' + Buffer.from(code).toString('base64'));

function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const LIST = 'ink pen nib stem bowl kern serif glyph quartz sphinx baseline crossbar the and for with have about there water'.split(' ');
const words = Array.from({ length: 90 }, (_, i) => LIST[(i * 7) % LIST.length]);
const belts = ['green', 'black', 'white', 'green', 'black'];
const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
let sink = 0;

// 1. Five plans against the same count of generator draws.
const REPS = 200;
const draws = belts.reduce((s, b, k) => s + plan({ belt: b, seed: 1000 + k, words }).draws, 0);
const planT = [];
const floorT = [];
for (let r = 0; r < ROUNDS; r++) {
  let t = performance.now();
  for (let i = 0; i < REPS; i++) for (let k = 0; k < 5; k++) sink += plan({ belt: belts[k], seed: 1000 + 977 * k + i, words }).react;
  planT.push(performance.now() - t);
  t = performance.now();
  for (let i = 0; i < REPS; i++) {
    const g = mulberry32(1000 + i);
    for (let d = 0; d < draws; d++) sink += g();
  }
  floorT.push(performance.now() - t);
}

// 2. 250 lookups against indexing an array of the same length.
const p = plan({ belt: 'green', seed: 4242, words });
const arr = Array.from(p.keys, (_, i) => i + 1);
const last = p.keys[p.keys.length - 1];
const times = Array.from({ length: 250 }, (_, i) => (i / 250) * (last + 400));
const idx = times.map((_, i) => (i * 13) % arr.length);
const LREPS = 4000;
const atT = [];
const arrT = [];
for (let r = 0; r < ROUNDS; r++) {
  let t = performance.now();
  for (let i = 0; i < LREPS; i++) for (let j = 0; j < 250; j++) sink += p.at(times[j]);
  atT.push(performance.now() - t);
  t = performance.now();
  for (let i = 0; i < LREPS; i++) for (let j = 0; j < 250; j++) sink += arr[idx[j]];
  arrT.push(performance.now() - t);
}

const per = (ms, n) => ((ms / n) * 1000).toFixed(2);
console.log(`plan, five computers over 90 words (${draws} draws): ${per(median(planT), REPS)} µs; the same draws from mulberry32: ${per(median(floorT), REPS)} µs; ratio ${(median(planT) / median(floorT)).toFixed(2)}`);
console.log(`250 at lookups: ${per(median(atT), LREPS)} µs; 250 array reads: ${per(median(arrT), LREPS)} µs; ratio ${(median(atT) / median(arrT)).toFixed(2)}`);
if (!Number.isFinite(sink)) console.log('');
