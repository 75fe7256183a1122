// Fitting 50 visible preview cards in one forced layout (write every size,
// read every width, write the corrections) against a naive loop that measures
// and sets each card in turn, in Chromium. Prints the ratio of their times.
//   node bench/site/fit.mjs
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { transformWithOxc } from 'vite';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const strip = async (file) => {
  const ts = await transformWithOxc(readFileSync(resolve(ROOT, file), 'utf8'), file, { lang: 'ts' });
  return ts.code.replace(/^\s*import\s[^;]*;\s*$/gm, '').replace(/^export\s+/gm, '');
};
const code = (await strip('shared/behave/preview-text.ts')) + '\n' + (await strip('shared/behave/fit.ts'));

const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage({ viewport: { width: 1400, height: 4000 } });
const cards = Array.from({ length: 50 }, (_, i) => `<div class="c"><p class="l">${i % 5 ? 'quick brown' : 'unbreakablewordsthatoverflow'} ${i}</p></div>`).join('');
await page.setContent(`<style>body{margin:0;display:grid;grid-template-columns:repeat(5,260px);gap:8px;font-family:sans-serif}.c{overflow:hidden}.l{margin:0;word-break:keep-all;overflow-wrap:normal}</style>${cards}`);
await page.addScriptTag({ content: code + '\nwindow.fitLines = fitLines; window.fitSize = fitSize;' });

const result = await page.evaluate(() => {
  const lines = [...document.querySelectorAll('.l')];
  const naive = (want) => {
    for (const el of lines) {
      el.style.fontSize = want + 'px';
      el.classList.remove('fitted');
      const f = window.fitSize(want, el.scrollWidth, el.clientWidth);
      if (f.fitted) { el.style.fontSize = f.size + 'px'; el.classList.add('fitted'); }
    }
  };
  const time = (fn) => {
    const runs = [];
    for (let r = 0; r < 15; r++) {
      const t0 = performance.now();
      for (let i = 0; i < 10; i++) { fn(40 + ((r + i) % 2) * 20); document.body.offsetHeight; }
      runs.push(performance.now() - t0);
    }
    runs.sort((a, b) => a - b);
    return runs[7];
  };
  naive(60); window.fitLines(lines, 60);
  const same = lines.map((l) => l.style.fontSize).join();
  naive(60);
  const check = same === lines.map((l) => l.style.fontSize).join();
  return { batched: time((w) => window.fitLines(lines, w)), naive: time(naive), same: check };
});
await browser.close();
console.log(`fit 50 cards, 10 fits: batched ${result.batched.toFixed(1)} ms, naive ${result.naive.toFixed(1)} ms; naive / batched = ${(result.naive / result.batched).toFixed(1)}x; same sizes: ${result.same}`);
