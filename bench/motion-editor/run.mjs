// The animation editor's two costs in Chromium, on the built site, each
// against its floor in the same page:
//  1. the redraw after a duration change on a 40-character Pim Nib word (the
//     editor's own timer callback: layout, SVG, placing it, the controls, the
//     title and the next keep scheduled), against setting innerHTML to the
//     same SVG text; both with the style and layout they cause.
//  2. a keep (Control S) with 2,000 animations in the store, against a bare
//     JSON.stringify of the list and setItem.
// Run after `npx vite build` (KERNWELL_SITE_OUT picks another build folder):
//   node bench/motion-editor/run.mjs [port]
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const PORT = Number(process.argv[2] ?? 4448);
const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore', env: process.env });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

const WORD = 'the quick brown fox jumps over lazy dogs';
const RECORDS = 2000;

async function openEditor(page, list) {
  for (let i = 0; i < 50; i++) {
    try {
      await page.goto(`http://127.0.0.1:${PORT}/index.html`);
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  await page.evaluate((l) => localStorage.setItem('kernwell:motions', JSON.stringify(l)), list);
  // The editor's timers are held, so each redraw is run and timed by hand.
  await page.addInitScript(() => {
    const held = new Map();
    let next = 1;
    window.__held = held;
    window.setTimeout = (fn, ms) => { const id = next++; held.set(id, { fn, ms }); return id; };
    window.clearTimeout = (id) => held.delete(id);
  });
  await page.goto(`http://127.0.0.1:${PORT}/app/motion.html?id=a0`);
  await page.waitForFunction(() => document.getElementById('cover').hidden);
}

const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];

try {
  const page = await browser.newPage({ viewport: { width: 1360, height: 860 } });
  const list = Array.from({ length: RECORDS }, (_, i) => ({
    id: 'a' + i, name: 'Animation ' + i, words: i ? 'move ' + i : WORD, preset: 'write', duration: 1600, stagger: 60, ease: 'smooth', loop: false,
    font: i ? ['display', 'nib', 'textura'][i % 3] : 'nib', at: 1e12 + i, savedAt: 1e12 + i,
  }));
  await openEditor(page, list);

  const redraw = await page.evaluate(() => {
    const held = window.__held;
    const dur = document.getElementById('mDur');
    const stage = document.getElementById('stage');
    const editor = [];
    const floor = [];
    for (let i = 0; i < 41; i++) {
      dur.value = String(600 + (i % 30) * 100);
      dur.dispatchEvent(new Event('input', { bubbles: true }));
      const timer = [...held].find(([, t]) => t.ms === 120);
      held.clear();
      let t0 = performance.now();
      timer[1].fn();
      stage.getBoundingClientRect();
      editor.push(performance.now() - t0);
      held.clear();
      const text = stage.innerHTML;
      stage.replaceChildren();
      stage.getBoundingClientRect();
      t0 = performance.now();
      stage.innerHTML = text;
      stage.getBoundingClientRect();
      floor.push(performance.now() - t0);
    }
    return { editor, floor, size: stage.innerHTML.length, paths: stage.querySelectorAll('path').length };
  });

  const keep = await page.evaluate((key) => {
    const edit = [];
    const floor = [];
    for (let i = 0; i < 21; i++) {
      let t0 = performance.now();
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true }));
      edit.push(performance.now() - t0);
      const listNow = JSON.parse(localStorage.getItem(key));
      t0 = performance.now();
      localStorage.setItem(key, JSON.stringify(listNow));
      floor.push(performance.now() - t0);
    }
    return { edit, floor, saved: document.getElementById('savedState').textContent, bytes: localStorage.getItem(key).length };
  }, 'kernwell:motions');

  const r1 = [median(redraw.editor), median(redraw.floor)];
  const r2 = [median(keep.edit), median(keep.floor)];
  console.log(`Redraw after a duration change, 40-character Pim Nib word (${redraw.paths} paths, ${(redraw.size / 1024).toFixed(0)} KiB of SVG), median of 41:`);
  console.log(`  editor ${r1[0].toFixed(2)} ms   innerHTML of the same SVG ${r1[1].toFixed(2)} ms   ratio ${(r1[0] / r1[1]).toFixed(2)}x`);
  console.log(`Keep with ${RECORDS} animations (${(keep.bytes / 1024).toFixed(0)} KiB stored, "${keep.saved}"), median of 21:`);
  console.log(`  keep ${r2[0].toFixed(2)} ms   JSON.stringify and setItem ${r2[1].toFixed(2)} ms   ratio ${(r2[0] / r2[1]).toFixed(2)}x`);
} finally {
  await browser.close();
  server.kill();
}
