// Stickers benchmark: node bench/stickers/run.mjs [rounds]   (needs the built site in build/site)
//
// In Chromium, on a real site page with its real local storage, with a working
// project of 370 drawn letters and a few megabytes of strokes in "kernwell:v1":
// 1. `check()` after a save (the project's text changed, so it is read again)
//    against a bare `JSON.parse` of the same text (the peer: reading it at all),
//    and against `JSON.parse(localStorage.getItem(…))` right after the same save;
// 2. `check()` again with the text unchanged (the facts kept against the raw
//    text), against the same bare `JSON.parse`.
// Each figure is the best of several rounds, ours and the peer taking turns; the
// ratio is ours over the peer's.
import { spawn } from 'node:child_process';
import net from 'node:net';
import { resolve } from 'node:path';
import { chromium } from 'playwright-core';

const ROOT = resolve(import.meta.dirname, '../..');
const ROUNDS = Number(process.argv[2] ?? 15);

const port = await new Promise((ok) => {
  const s = net.createServer().listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => ok(p)); });
});
const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(port)], { stdio: 'ignore' });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage();
  for (let i = 0; i < 50; i++) {
    try { await page.goto(`http://127.0.0.1:${port}/challenge.html`); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
  }
  await page.waitForFunction(() => 'PimStickers' in window);
  const r = await page.evaluate((rounds) => {
    const S = window.PimStickers;
    // 370 drawn letters from the space on, each of three strokes of 300 points.
    const pts = Array.from({ length: 300 }, (_, i) => [100 + i, 200 + ((i * 37) % 500)]);
    const glyphs = {};
    for (let c = 32; c < 32 + 370; c++) glyphs[c] = { hand: [0, 1, 2].map(() => ({ tool: 'pen', size: 90, pts })), lsb: 40 };
    const project = { v: 3, name: 'Bench', designer: 'Me', glyphs, kern: [], ligs: [], fam: { base: 400, weights: [400, 700], italic: true } };
    // Two saves of the same size that differ in their time, so every save is new text.
    const texts = [1, 2].map((n) => JSON.stringify({ ...project, savedAt: 1700000000000 + n }));
    const time = (fn) => { const t0 = performance.now(); fn(); return performance.now() - t0; };
    localStorage.setItem('kernwell:v1', texts[0]);
    S.check(true);
    const best = { saved: Infinity, parse: Infinity, same: Infinity, parse2: Infinity, read: Infinity };
    for (let i = 0; i < rounds; i++) {
      const text = texts[(i + 1) % 2];
      localStorage.setItem('kernwell:v1', text);
      best.saved = Math.min(best.saved, time(() => S.check(true)));
      best.parse = Math.min(best.parse, time(() => JSON.parse(text)));
      // The same save again, read back out of local storage and parsed, as any reader must.
      localStorage.setItem('kernwell:v1', texts[i % 2]);
      best.read = Math.min(best.read, time(() => JSON.parse(localStorage.getItem('kernwell:v1'))));
    }
    const text = localStorage.getItem('kernwell:v1');
    for (let i = 0; i < rounds; i++) {
      best.same = Math.min(best.same, time(() => S.check(true)));
      best.parse2 = Math.min(best.parse2, time(() => JSON.parse(text)));
    }
    return { mb: texts[0].length / 1e6, drawn: S.facts().drawn, ...best };
  }, ROUNDS);
  const f = (ms) => ms.toFixed(2).padStart(8) + ' ms';
  console.log(`stickers: "kernwell:v1" of ${r.mb.toFixed(2)} MB, ${r.drawn} letters drawn, best of ${ROUNDS} rounds (Chromium)`);
  console.log(`check() after a save     ${f(r.saved)}   bare JSON.parse ${f(r.parse)}   ratio ${(r.saved / r.parse).toFixed(2)}`);
  console.log(`  against reading the saved text back and parsing it  ${f(r.read)}   ratio ${(r.saved / r.read).toFixed(2)}`);
  console.log(`check() text unchanged   ${f(r.same)}   bare JSON.parse ${f(r.parse2)}   ratio ${(r.same / r.parse2).toFixed(3)}`);
} finally {
  await browser.close();
  server.kill();
}
