// The animation editor's two costs, each against its floor in the same page:
//  1. the redraw after a duration change on a 40-character Pim Nib word (the
//     editor's own timer callback: layout, SVG, placing it, the controls, the
//     title and the next keep scheduled), against setting innerHTML to the
//     same SVG text; both with the style and layout they cause.
//  2. a keep (Control S) with 2,000 animations in the store (the store reads
//     the list again, then writes it), against a bare JSON.stringify of the
//     list and setItem.
// In Chromium on the built site (KERNWELL_SITE_OUT picks another build folder);
// with --app also in the application's own engine (KERNWELL_BINARY, under Xvfb):
//   node bench/motion-editor/run.mjs [--app] [port]
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const args = process.argv.slice(2);
const APP = args.includes('--app');
const PORT = Number(args.find((a) => /^\d+$/.test(a)) ?? 4448);
const WORD = 'the quick brown fox jumps over lazy dogs';
const RECORDS = 2000;

const LIST = Array.from({ length: RECORDS }, (_, i) => ({
  id: 'a' + i, name: 'Animation ' + i, words: i ? 'move ' + i : WORD, preset: 'write', duration: 1600, stagger: 60, ease: 'smooth', loop: false,
  font: i ? ['display', 'nib', 'textura'][i % 3] : 'nib', at: 1e12 + i, savedAt: 1e12 + i,
}));

// Runs in the editor page: its timers are held from here on, so each redraw is run and timed by hand.
const MEASURE = `
  const key = 'kernwell:motions';
  const held = new Map();
  let next = 1;
  window.setTimeout = (fn, ms) => { const id = next++; held.set(id, { fn, ms }); return id; };
  window.clearTimeout = (id) => held.delete(id);
  const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const dur = document.getElementById('mDur');
  const stage = document.getElementById('stage');
  const redraw = [], floor = [];
  for (let i = 0; i < 41; i++) {
    dur.value = String(600 + (i % 30) * 100);
    dur.dispatchEvent(new Event('input', { bubbles: true }));
    const timer = [...held.values()].find((t) => t.ms === 120);
    held.clear();
    let t0 = performance.now();
    timer.fn();
    stage.getBoundingClientRect();
    redraw.push(performance.now() - t0);
    held.clear();
    const text = stage.innerHTML;
    stage.replaceChildren();
    stage.getBoundingClientRect();
    t0 = performance.now();
    stage.innerHTML = text;
    stage.getBoundingClientRect();
    floor.push(performance.now() - t0);
  }
  // Keeps are timed as runs of 40 (the application's engine counts whole milliseconds).
  const KEEPS = 40;
  const save = new KeyboardEvent('keydown', { key: 's', ctrlKey: true, metaKey: /Mac/.test(navigator.platform), bubbles: true });
  let t0 = performance.now();
  for (let i = 0; i < KEEPS; i++) document.dispatchEvent(save);
  const keep = (performance.now() - t0) / KEEPS;
  const list = JSON.parse(localStorage.getItem(key));
  t0 = performance.now();
  for (let i = 0; i < KEEPS; i++) localStorage.setItem(key, JSON.stringify(list));
  const bare = (performance.now() - t0) / KEEPS;
  return {
    redraw: median(redraw), floor: median(floor), keep, bare,
    paths: stage.querySelectorAll('path').length, svgKiB: stage.innerHTML.length / 1024,
    saved: document.getElementById('savedState').textContent, storedKiB: localStorage.getItem(key).length / 1024,
  };`;

function report(engine, r) {
  console.log(`${engine}:`);
  console.log(`  redraw after a duration change, 40-character Pim Nib word (${r.paths} paths, ${r.svgKiB.toFixed(0)} KiB of SVG), median of 41:`);
  console.log(`    editor ${r.redraw.toFixed(2)} ms   innerHTML of the same SVG ${r.floor.toFixed(2)} ms   ratio ${(r.redraw / r.floor).toFixed(2)}x`);
  console.log(`  keep with ${RECORDS} animations (${r.storedKiB.toFixed(0)} KiB stored, "${r.saved}"), mean of 40:`);
  console.log(`    keep ${r.keep.toFixed(2)} ms   JSON.stringify and setItem ${r.bare.toFixed(2)} ms   ratio ${(r.keep / r.bare).toFixed(2)}x`);
}

async function inChromium() {
  const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore', env: process.env });
  const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1360, height: 860 } });
    for (let i = 0; i < 50; i++) {
      try {
        await page.goto(`http://127.0.0.1:${PORT}/index.html`);
        break;
      } catch {
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    await page.evaluate((l) => localStorage.setItem('kernwell:motions', JSON.stringify(l)), LIST);
    await page.goto(`http://127.0.0.1:${PORT}/app/motion.html?id=a0`);
    await page.waitForFunction(() => document.getElementById('cover').hidden);
    report('Chromium', await page.evaluate(`(() => {${MEASURE}})()`));
  } finally {
    await browser.close();
    server.kill();
  }
}

async function inApplication() {
  const { launch, until, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const app = await launch();
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/index.html`);
    await until(driver, 'return document.readyState === "complete"');
    await driver.executeScript('localStorage.setItem("kernwell:motions", JSON.stringify(arguments[0]))', LIST);
    await driver.get(`${ORIGIN}/app/motion.html?id=a0`);
    await until(driver, 'return document.getElementById("cover") && document.getElementById("cover").hidden');
    report('The application (WebKitGTK)', await driver.executeScript(MEASURE));
  } finally {
    await app.quit();
  }
}

await inChromium();
if (APP) await inApplication();
