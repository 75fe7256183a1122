// A studio lesson's start (the five practice keys backed up and read back) and its
// restore at the next load, with a large working key, in Chromium, against the floor:
// a bare local-storage copy of the same five keys there and back. Prints the medians
// and the ratio; asserts nothing.
//
//   node bench/studio/lesson.bench.mjs [runs] [working key characters]
import { build } from 'vite';
import { chromium } from '@playwright/test';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const RUNS = Number(process.argv[2] ?? 15);
const CHARS = Number(process.argv[3] ?? 1_500_000);

const result = await build({
  configFile: false,
  logLevel: 'silent',
  build: { write: false, minify: true, target: 'es2022', rollupOptions: { input: join(ROOT, 'bench/studio/lesson-entry.ts'), output: { format: 'iife' } } },
});
const code = (Array.isArray(result) ? result[0] : result).output.find((o) => o.type === 'chunk' && o.isEntry).code;

const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage();
await page.route('http://bench.local/**', (r) => r.fulfill({ contentType: 'text/html', body: '<!doctype html><title>bench</title>' }));
await page.goto('http://bench.local/');
await page.addScriptTag({ content: code });

const out = await page.evaluate(({ runs, chars }) => {
  const { restoreAtLoad, writeBackup, PRACTICE_KEYS } = window.lessonBench;
  const s = localStorage;
  const big = JSON.stringify({ name: 'Bench', glyphs: { 65: { hand: [{ pts: 'x'.repeat(chars) }] } } });
  const seed = () => {
    s.clear();
    s.setItem('kernwell:v1', big);
    s.setItem('kernwell:tabs', '[{"id":"p1","name":"Bench"}]');
    s.setItem('kernwell:tab', 'p1');
    s.setItem('kernwell:step', '4');
  };
  const lesson = [], floor = [];
  let failed = 0;
  for (let i = 0; i < runs; i++) {
    seed();
    let t = performance.now();
    if (!writeBackup(s, 'first-letter', Date.now())) failed++;
    s.setItem('kernwell:v1', big.replace('Bench', 'Copy!'));
    restoreAtLoad(s, null);
    lesson.push(performance.now() - t);
    seed();
    t = performance.now();
    for (const k of PRACTICE_KEYS) {
      const v = s.getItem(k);
      if (v !== null) s.setItem('copy:' + k, v);
    }
    s.setItem('kernwell:v1', big.replace('Bench', 'Copy!'));
    for (const k of PRACTICE_KEYS) {
      const v = s.getItem('copy:' + k);
      if (v === null) s.removeItem(k);
      else s.setItem(k, v);
      s.removeItem('copy:' + k);
    }
    floor.push(performance.now() - t);
  }
  return { lesson, floor, failed, ok: s.getItem('kernwell:v1') === big };
}, { runs: RUNS, chars: CHARS });
await browser.close();

const median = (xs) => { const v = [...xs].sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
const l = median(out.lesson), f = median(out.floor);
console.log(`working key ${(CHARS / 1e6).toFixed(2)} M characters (${((CHARS * 2) / 1e6).toFixed(1)} MB as stored), ${RUNS} runs`);
console.log(`lesson start + restore  ${l.toFixed(2)} ms`);
console.log(`bare copy there and back ${f.toFixed(2)} ms (floor)`);
console.log(`ratio ${(l / f).toFixed(2)}  backups refused: ${out.failed}  restored whole: ${out.ok}`);
