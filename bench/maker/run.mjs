// The motion maker's costs, each against its floor in the same run:
//  1. script time per slider input while posing a 24-letter word drawn as 3D
//     letter boxes (body 0.3) with a shadow, against the 16.7 ms frame (also
//     with the style and layout the browser then does before the next frame);
//  2. one Check run (the market's rules and the distance to every house
//     recipe, with no fingerprint cached) against the 140 ms the checks wait
//     after the last change.
// In Chromium on the built site (KERNWELL_SITE_OUT picks another build folder):
//   node bench/maker/run.mjs [port]
import { spawn } from 'node:child_process';
import { chromium } from '@playwright/test';
import { resolve } from 'node:path';

const ROOT = resolve(import.meta.dirname, '../..');
const PORT = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) ?? 4414);
const FRAME = 1000 / 60;
const DEBOUNCE = 140;
const WORD = 'twentyfourlettersindepth';

const draft = {
  key: 'm-bench1', word: WORD, font: 'display', saved: 0,
  recipe: {
    id: 'bench-deep', name: 'Bench deep', kind: 'motion', on: 'view', duration: 1200, stagger: 40, ease: 'smooth', order: 'forward', body: 0.3,
    shadow: { font: 'nib', moves: 'later', lag: 120 },
    keys: [{ t: 0, y: 0.4, rx: -30, o: 0.4 }, { t: 0.6, y: -0.04, ry: 12 }, { t: 1 }],
  },
};

const server = spawn('node', ['tests/pages/serve.mjs', String(PORT)], { cwd: ROOT, env: { ...process.env }, stdio: 'ignore' });
await new Promise((r) => setTimeout(r, 600));
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  await page.addInitScript((d) => localStorage.setItem('kernwell:motion-draft', JSON.stringify(d)), draft);
  await page.goto(`http://127.0.0.1:${PORT}/make.html`);
  await page.waitForFunction(() => !!window.PimMaker && document.querySelectorAll('#mkStage .pim-front .pim-box').length > 0);
  await page.waitForTimeout(500);

  const slider = await page.evaluate(async () => {
    const input = document.getElementById('mkCh-x');
    const letters = document.querySelectorAll('#mkStage .pim-front .pim-box').length;
    const copies = document.querySelectorAll('#mkStage .pim-front .pim-body').length;
    const shadow = document.querySelectorAll('#mkStage .pim-shadow .pim-box').length;
    const N = 120;
    let script = 0;
    let withLayout = 0;
    for (let i = 0; i < N; i++) {
      input.value = String(((i % 40) - 20) / 40);
      const t0 = performance.now();
      input.dispatchEvent(new Event('input', { bubbles: true }));
      const t1 = performance.now();
      document.getElementById('mkStage').getBoundingClientRect();
      const t2 = performance.now();
      script += t1 - t0;
      withLayout += t2 - t0;
      await new Promise((r) => requestAnimationFrame(r));
    }
    input.dispatchEvent(new Event('change', { bubbles: true }));
    return { letters, copies, shadow, script: script / N, withLayout: withLayout / N };
  });

  const check = await page.evaluate(() => {
    const R = window.PimRecipes;
    const book = window.kernwell.recipes();
    const base = window.PimMaker.draft().recipe;
    const runs = 12;
    const cold = [];
    const warm = [];
    for (let i = 0; i < runs; i++) {
      // A new duration and fresh copies of the book each run, so no fingerprint is cached.
      const r = { ...base, duration: 1200 + (i + 1) * 50 };
      const fresh = book.map((b) => ({ ...b, name: `${b.name} ${i}` }));
      let t0 = performance.now();
      R.check(r, fresh);
      cold.push(performance.now() - t0);
      t0 = performance.now();
      R.check({ ...r, stagger: r.stagger + 10 }, fresh);
      warm.push(performance.now() - t0);
    }
    const median = (a) => a.sort((x, y) => x - y)[Math.floor(a.length / 2)];
    return { book: book.length, cold: median(cold), warm: median(warm) };
  });

  const ratio = (a, b) => (a / b).toFixed(3);
  console.log(`slider input, ${slider.letters} letter boxes (${slider.copies} body copies) and ${slider.shadow} shadow boxes posed: ${slider.script.toFixed(2)} ms of script (${ratio(slider.script, FRAME)} of the 16.7 ms frame); ${slider.withLayout.toFixed(2)} ms with style and layout (${ratio(slider.withLayout, FRAME)})`);
  console.log(`one Check against ${check.book} house recipes: ${check.cold.toFixed(2)} ms with every fingerprint measured (${ratio(check.cold, DEBOUNCE)} of the 140 ms wait); ${check.warm.toFixed(2)} ms with the book's cached (${ratio(check.warm, DEBOUNCE)})`);
} finally {
  await browser.close();
  server.kill();
}
