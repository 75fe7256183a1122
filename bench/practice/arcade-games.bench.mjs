// The arcade's drawing and slicing games in Chromium, with the games' own code
// bundled for the page:
// 1. Me vs Me's accuracy of a drawn letter (the chamfer transform, the grown
//    shapes and the counts) against its floor, the strokes drawn into the 96 by
//    96 canvas and read back, which every letter needs anyway.
// 2. A Word Ninja frame with six words in flight (the game's step, then style
//    and layout) against an empty frame.
// Both sides run in turn, several rounds, so the machine's load falls on both.
//   node bench/practice/arcade-games.bench.mjs [rounds]
import { build } from 'vite';
import { chromium } from '@playwright/test';
import { join, resolve } from 'node:path';

const ROOT = resolve(import.meta.dirname, '../..');
const ROUNDS = Number(process.argv[2] ?? 5);

async function bundle(entry) {
  const result = await build({
    configFile: false,
    logLevel: 'silent',
    build: { write: false, minify: true, target: 'es2022', rollupOptions: { input: join(ROOT, entry), output: { format: 'iife' } } },
  });
  const out = (Array.isArray(result) ? result[0] : result).output;
  return out.find((o) => o.type === 'chunk' && o.isEntry).code;
}
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const code = await bundle('bench/practice/arcade-games-entry.ts');
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage();
await page.setContent('<!doctype html><body></body>');
await page.addScriptTag({ content: code });
const acc = [], floor = [], six = [], empty = [];
for (let r = 0; r < ROUNDS; r++) {
  const [a, f] = await page.evaluate(() => window.BENCH.meVsMe(20));
  acc.push(a);
  floor.push(f);
  empty.push(await page.evaluate(() => window.BENCH.ninjaFrame(0, 40)));
  six.push(await page.evaluate(() => window.BENCH.ninjaFrame(6, 40)));
}
await browser.close();
const f2 = (v) => v.toFixed(3);
console.log(`Me vs Me accuracy: ${f2(median(acc))} ms, floor (strokes drawn into 96 x 96 and read back) ${f2(median(floor))} ms; ratio ${(median(acc) / median(floor)).toFixed(2)}`);
console.log(`Word Ninja frame: six words ${f2(median(six))} ms, empty ${f2(median(empty))} ms; ratio ${(median(six) / median(empty)).toFixed(2)}`);
