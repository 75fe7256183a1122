// The arcade's tall share picture (1080 by 1920 at scale 2) in Chromium, on
// the built site: from the button to the PNG handed to the picture helper's
// `share`, against encoding a blank canvas of the same 2160 by 3840 pixels as
// a PNG (the floor). Each side runs in turn, several rounds, medians printed
// as a ratio. Needs the picture helper (`PimCard`) on the arcade page; without
// it, says so and measures nothing.
//   node bench/practice/share.mjs [port]
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const PORT = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) ?? 4459);
const BASE = `http://127.0.0.1:${PORT}`;
const ROUNDS = 5;
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[s.length >> 1] : NaN;
};

const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore', env: process.env });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  for (let i = 0; i < 50; i++) {
    try { await fetch(`${BASE}/arcade.html`); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
  }
  const tab = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  await tab.goto(`${BASE}/arcade.html#game-sprint`);
  await tab.waitForFunction(() => document.documentElement.dataset.ready === '1');
  if (!(await tab.evaluate(() => !!window.PimCard))) {
    console.log('Tall share picture: the picture helper (PimCard) is not on the arcade page yet; nothing measured.');
  } else {
    // A finished Sprint run: 40 words over 30 seconds.
    await tab.evaluate(() => {
      const events = Array.from({ length: 40 }, (_, i) => ({ type: 'word', t: 700 * i + 300, ok: i % 9 !== 4, len: 3 + (i % 4) }));
      window.PimGameStats.finish('sprint', 36, { start: 0, keys: 200, back: 3, h: 300, events }, { best: false, font: 'Pim Display' });
    });
    const tall = [], floor = [];
    for (let r = 0; r < ROUNDS; r++) {
      tall.push(await tab.evaluate(() => new Promise((ok) => {
        const card = window.PimCard;
        const share = card.share;
        const t = performance.now();
        card.share = (blob) => {
          card.share = share;
          ok(blob.size > 0 ? performance.now() - t : NaN);
          return Promise.resolve();
        };
        document.querySelector('[data-share="tall"]').click();
      })));
      floor.push(await tab.evaluate(() => new Promise((ok) => {
        const t = performance.now();
        const c = document.createElement('canvas');
        c.width = 2160;
        c.height = 3840;
        const g = c.getContext('2d');
        g.fillStyle = '#fff';
        g.fillRect(0, 0, c.width, c.height);
        c.toBlob((b) => ok(b && b.size > 0 ? performance.now() - t : NaN), 'image/png');
      })));
    }
    const a = median(tall), b = median(floor);
    console.log(`Tall share picture, 2160 by 3840 pixels, ${ROUNDS} rounds, medians:`);
    console.log(`  the picture from its button to its PNG ${a.toFixed(1)} ms, a blank canvas of that size to PNG ${b.toFixed(1)} ms   ratio ${(a / b).toFixed(2)}x`);
  }
} finally {
  await browser.close();
  server.kill();
}
