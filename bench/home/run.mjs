// Home's refresh to first paint with full stores (500 fonts, 500 documents,
// 200 animations) against an empty home, in Chromium, on the built site.
// Cards are drawn lazily: animation pictures when they come into view, cards
// off screen skipped by the engine. Run after `npx vite build`:
//   node bench/home/run.mjs [port]
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const PORT = Number(process.argv[2] ?? 4439);
const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore' });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function measure(page, section) {
  return page.evaluate(async (section) => {
    const home = window.PimHome;
    home.section(section);
    const times = [];
    for (let i = 0; i < 7; i++) {
      const t0 = performance.now();
      await home.refresh();
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return times[3];
  }, section);
}

async function openHome(context) {
  const page = await context.newPage();
  await page.setViewportSize({ width: 1360, height: 860 });
  await page.addInitScript(() => localStorage.setItem('kernwell:desktop:welcomed', '1'));
  for (let i = 0; i < 50; i++) {
    try {
      await page.goto(`http://127.0.0.1:${PORT}/app/index.html`);
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  await page.waitForFunction(() => 'PimHome' in window);
  return page;
}

try {
  const empty = await openHome(await browser.newContext());
  const base = {};
  for (const s of ['fonts', 'documents', 'animations']) base[s] = await measure(empty, s);

  const full = await openHome(await browser.newContext());
  await full.evaluate(async () => {
    const strokes = [{ tool: 'pen', size: 60, pts: [[0, 0], [120, 700], [240, 0]] }];
    for (let i = 0; i < 500; i++) {
      const glyphs = {};
      for (let c = 0; c < (i % 90) + 1; c++) glyphs[String(0x41 + c)] = { hand: strokes };
      await window.PimLibrary.put({ name: 'Font number ' + i, pid: 'pb' + i, glyphs, mode: i % 3 ? 'type' : 'sketch' });
    }
    for (let i = 0; i < 500; i++) await window.PimDocs.put({ id: 'db' + i, name: 'Document ' + i, page: i % 2 ? 'a4' : 'square', pageCount: (i % 5) + 1, savedAt: Date.now() - i * 1000 });
    for (let i = 0; i < 200; i++) window.PimMotions.create({ name: 'Animation ' + i, words: 'move ' + i, preset: 'write', font: ['display', 'nib', 'textura'][i % 3] });
  });
  const loaded = {};
  for (const s of ['fonts', 'documents', 'animations']) loaded[s] = await measure(full, s);

  console.log('home refresh to first paint (median of 7), 1360 x 860');
  for (const s of ['fonts', 'documents', 'animations']) {
    const n = { fonts: 500, documents: 500, animations: 200 }[s];
    console.log(`  ${s.padEnd(10)} ${String(n).padStart(3)} items: ${loaded[s].toFixed(1).padStart(7)} ms   empty: ${base[s].toFixed(1).padStart(6)} ms   ratio ${(loaded[s] / base[s]).toFixed(1)}x`);
  }
} finally {
  await browser.close();
  server.kill();
}
