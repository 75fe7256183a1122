// Benchmark: the two head scripts block the first paint, so their cost matters.
// Runs them as built (inline in a page's head) in Chromium on an empty device and
// on a device holding about 5 MB of kernwell data, and prints the cost of each.
//   node shared/theme/head.bench.mjs [base URL of a served build, default http://127.0.0.1:4317]
import { chromium } from 'playwright-core';

const base = process.argv[2] ?? 'http://127.0.0.1:4317';
const RUNS = 40;
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage();
await page.goto(base + '/styleguide.html');
const scripts = await page.evaluate(() => [...document.querySelectorAll('script[data-head]')].map((s) => s.textContent ?? ''));
if (scripts.length !== 2) throw new Error('the page has no head scripts: build it with the head plugin');

async function measure(label, fill) {
  await page.goto(base + '/version.json');
  const stored = await page.evaluate(fill);
  const times = await page.evaluate(({ scripts, runs }) => {
    const fns = scripts.map((s) => new Function(s));
    const out = [];
    for (let i = 0; i < runs; i++) {
      sessionStorage.clear(); // every run does the once-per-visit reading checks too
      const t0 = performance.now();
      for (const f of fns) f();
      out.push(performance.now() - t0);
    }
    return out.sort((a, b) => a - b);
  }, { scripts, runs: RUNS });
  const median = times[Math.floor(times.length / 2)];
  console.log(`${label.padEnd(16)} stored ${(stored / 1e6).toFixed(2)} MB   median ${median.toFixed(3)} ms   p90 ${times[Math.floor(times.length * 0.9)].toFixed(3)} ms`);
  return median;
}

const empty = await measure('empty device', () => { localStorage.clear(); return 0; });
const full = await measure('5 MB device', () => {
  localStorage.clear();
  const chunk = JSON.stringify({ d: 'x'.repeat(99_970) });
  let bytes = 0;
  for (let i = 0; bytes < 4_900_000; i++) {
    const key = 'kernwell:bench-' + i;
    try { localStorage.setItem(key, chunk); } catch { break; }
    bytes += 2 * (key.length + chunk.length);
  }
  localStorage.setItem('kernwell:profile', '{}');
  localStorage.setItem('kernwell:upgraded', '{}');
  return bytes;
});
console.log(`ratio 5 MB / empty: ${(full / Math.max(empty, 0.001)).toFixed(1)}x  (both block the first paint; the aim is a few milliseconds)`);
await browser.close();
