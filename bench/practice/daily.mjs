// Opening the daily practice page in Chromium, on the built site: from the
// start of the navigation to the day's ring drawn (the page's "daily-ring"
// mark, after the quiz, the cards, the ring and the share card are painted),
// with a year of day records stored, against opening the challenges page to
// its load event (the floor: a site page with the same header and scripts).
// Each side runs in turn, several rounds, in fresh tabs; medians printed as a
// ratio.
//   node bench/practice/daily.mjs [port]
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const PORT = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) ?? 4461);
const BASE = `http://127.0.0.1:${PORT}`;
const ROUNDS = 7;
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[s.length >> 1] : NaN;
};

/** A year of days: the quiz, a challenge or two, zen now and then, and the calendar's minutes. */
function year() {
  const daily = {}, practice = {};
  const t0 = Date.now() - 365 * 86400000;
  for (let i = 0; i < 365; i++) {
    const d = new Date(t0 + i * 86400000);
    const key = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    const rec = { tries: 1 + (i % 3), best: 70 + (i % 30), pass: i % 2 === 0, passTier: i % 2 ? null : 'initiate', hist: [{ s: 70, t: 'initiate' }], avg: 70, sealed: false };
    daily[key] = { quiz: [0, 1, 0, 0, 2], ch: { quick: rec, long: rec }, zen: i % 4 ? 0 : 300, qok: ['Typography', 'Typography', 'Typography', 'Motion', 'History'].map((c, k) => ({ c, ok: k !== 1 })) };
    practice[key] = { m: i % 17, last: 1 };
  }
  return { 'kernwell:daily': daily, 'kernwell:practice': practice };
}

const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore', env: process.env });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  for (let i = 0; i < 50; i++) {
    try { await fetch(`${BASE}/daily.html`); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
  }
  const context = await browser.newContext({ viewport: { width: 1200, height: 900 } });
  await context.addInitScript((items) => {
    for (const [k, v] of Object.entries(items)) localStorage.setItem(k, JSON.stringify(v));
  }, year());
  const open = async (path, ready, measure) => {
    const tab = await context.newPage();
    await tab.goto(`${BASE}${path}`);
    await tab.waitForFunction(ready);
    const ms = await tab.evaluate(measure);
    await tab.close();
    return ms;
  };
  // One warm-up each, so both read from the same warm caches.
  await open('/daily.html', () => document.documentElement.dataset.daily === 'ready', () => 0);
  await open('/challenge.html', () => document.readyState === 'complete', () => 0);
  const daily = [], floor = [];
  for (let r = 0; r < ROUNDS; r++) {
    daily.push(await open('/daily.html', () => document.documentElement.dataset.daily === 'ready', () => performance.getEntriesByName('daily-ring')[0]?.startTime ?? NaN));
    floor.push(await open('/challenge.html', () => document.readyState === 'complete' && performance.getEntriesByType('navigation')[0].loadEventEnd > 0, () => performance.getEntriesByType('navigation')[0].loadEventEnd));
  }
  const a = median(daily), b = median(floor);
  console.log(`Opening the daily page with a year of days stored, ${ROUNDS} rounds, medians:`);
  console.log(`  daily.html to the drawn ring ${a.toFixed(1)} ms, challenge.html to its load event ${b.toFixed(1)} ms   ratio ${(a / b).toFixed(2)}x`);
} finally {
  await browser.close();
  server.kill();
}
