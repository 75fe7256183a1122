// The practice pages in Chromium, on the built site (KERNWELL_SITE_OUT picks
// another build folder):
// 1. The typing room after a key, with Long passage 2 on the page: the key's
//    input handler with the style and layout it causes, and the time to the
//    task after the next frame (painted), in a person's stroke font against
//    the same passage in Pim Display; the stroke font's key also as a share of
//    a 16.7 ms frame. The whole passage painted afresh (a change of font) is
//    printed beside it.
// 2. A Beat key's handler delay, from the key's own time stamp to the end of
//    the game's handler, while Rain runs in a frame of the same page (one main
//    thread), against the same keys in a bare text box with Rain beside it too
//    (and, for scale, with nothing beside it).
// Each side runs in turn, several rounds, so the machine's load falls on both.
//   node bench/practice/run.mjs [port]
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const PORT = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) ?? 4458);
const BASE = `http://127.0.0.1:${PORT}`;
const ROUNDS = 3;
const KEYS = 60;
const LONG2 = 'The first fonts were cut from metal by hand, one letter at a time. Today a font is a file of outlines, but it still begins the same way: someone draws a letter, then another, until a whole alphabet agrees.';

/** A project with every letter and the passage's marks drawn in a few strokes each, as a person's font might be. */
function project() {
  const glyphs = {};
  const chars = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.,:';
  for (const [i, ch] of [...chars].entries()) {
    const hand = [];
    for (let s = 0; s < 3; s++) {
      const pts = [];
      for (let k = 0; k < 24; k++) pts.push([Math.round(40 + k * 12 + 30 * Math.sin(i + s + k / 3)), Math.round(20 + ((k * 29 + s * 150 + i * 7) % 640))]);
      hand.push({ tool: 'pen', size: 70, pts });
    }
    glyphs[ch.codePointAt(0)] = { hand };
  }
  return { name: 'Bench Hand', pid: 'pbench', m: { asc: 760, cap: 700, x: 480, desc: -220 }, glyphs };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[s.length >> 1] : NaN;
};

/** Keys typed into the room: [handler with style and layout, to the task after the next frame] per key, and a whole repaint. */
const ROOM = `
  const [n] = arguments;
  const box = document.getElementById('tyBox');
  const passage = document.getElementById('tyPassage');
  const text = ${JSON.stringify(LONG2)};
  const sync = [], painted = [];
  const next = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  for (let i = 0; i < n; i++) {
    await next();
    const t = performance.now();
    box.value = text.slice(0, i + 1);
    box.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: text[i], bubbles: true }));
    passage.getBoundingClientRect();
    void document.body.offsetHeight;
    sync.push(performance.now() - t);
    await next();
    painted.push(performance.now() - t);
  }
  await next();
  const t = performance.now();
  await window.PimTypeFonts.set(window.PimTypeFonts.current.id);
  void document.body.offsetHeight;
  const whole = performance.now() - t;
  return { sync, painted, whole };`;

async function room(browser, font) {
  const tab = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  await tab.addInitScript((p) => {
    localStorage.setItem('kernwell:v1', JSON.stringify(p));
    localStorage.setItem('kernwell:desktop:welcomed', '1');
  }, project());
  await tab.goto(`${BASE}/typing.html?font=${encodeURIComponent(font)}`);
  await tab.waitForFunction(() => document.documentElement.dataset.ready === '1' && window.PimTypeFonts);
  await tab.evaluate(async (t) => {
    await window.PimTypeFonts.ready;
    const r = Math.random;
    Math.random = () => 0.5;
    try { document.querySelector('[data-length="long"]').click(); } finally { Math.random = r; }
    if (document.querySelectorAll('#tyPassage > span').length !== [...t].length) throw new Error('not Long passage 2');
    await document.fonts.ready;
  }, LONG2);
  const out = await tab.evaluate(`(async () => {${ROOM}})(${KEYS})`.replace('arguments', `[${KEYS}]`));
  const kind = await tab.evaluate(() => [document.querySelectorAll('#tyPassage .tf-g').length, document.getElementById('tyPassage').className]);
  await tab.close();
  return { ...out, kind };
}

/** Rain running in a frame of the page's own origin (same main thread in Chromium). */
async function rainBeside(tab) {
  await tab.evaluate(() => new Promise((ok) => {
    const f = document.createElement('iframe');
    f.src = '/arcade.html#game-rain';
    f.style.cssText = 'width:1000px;height:700px;border:0;display:block';
    f.id = 'rainFrame';
    document.body.append(f);
    const wait = () => {
      const w = f.contentWindow;
      if (w && w.PimArcade && w.document.querySelector('.ar-title')?.textContent === 'Rain') {
        w.PimArcade.api.start();
        ok();
      } else setTimeout(wait, 50);
    };
    wait();
  }));
  await tab.waitForTimeout(2500);
}

/** Keys into Beat (or a bare text box), with or without Rain's frames beside; each key's delay from its time stamp to after the handler. */
async function beat(browser, which) {
  const tab = await browser.newPage({ viewport: { width: 1200, height: 1400 } });
  if (which === 'beat') {
    await tab.goto(`${BASE}/arcade.html#game-beat`);
    await tab.waitForFunction(() => document.documentElement.dataset.ready === '1' && document.querySelector('.ar-title')?.textContent === 'Beat');
  } else {
    await tab.route('**/bare-box.html', (r) => r.fulfill({ contentType: 'text/html', body: '<!doctype html><meta charset="utf-8"><input id="b" autocomplete="off">' }));
    await tab.goto(`${BASE}/bare-box.html`);
  }
  if (which !== 'bare') await rainBeside(tab);
  await tab.evaluate((w) => {
    window.__d = [];
    const box = w === 'beat' ? (window.PimArcade.api.start(), window.PimArcade.api.box) : document.getElementById('b');
    // After the game's own handler (added first), or after emptying the bare box.
    box.addEventListener('input', (e) => {
      if (w !== 'beat') box.value = '';
      window.__d.push(performance.now() - e.timeStamp);
    });
    box.focus();
  }, which);
  for (let i = 0; i < KEYS / 4; i++) {
    await tab.keyboard.type('a', { delay: 0 });
    await tab.waitForTimeout(110);
  }
  const d = await tab.evaluate(() => window.__d);
  const drops = which === 'bare' ? 0 : await tab.evaluate(() => document.getElementById('rainFrame').contentDocument.querySelectorAll('.ar-drop').length);
  await tab.close();
  return { d, drops };
}

const server = spawn(process.execPath, [resolve(ROOT, 'tests/pages/serve.mjs'), String(PORT)], { stdio: 'ignore', env: process.env });
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  for (let i = 0; i < 50; i++) {
    try { await fetch(`${BASE}/typing.html`); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
  }
  const runs = { stroke: [], css: [], beat: [], bareRain: [], bare: [] };
  for (let r = 0; r < ROUNDS; r++) {
    runs.stroke.push(await room(browser, 'yours:pbench'));
    runs.css.push(await room(browser, 'house:Pim Display'));
    runs.beat.push(await beat(browser, 'beat'));
    runs.bareRain.push(await beat(browser, 'bareRain'));
    runs.bare.push(await beat(browser, 'bare'));
  }
  const pick = (k, f) => runs[k].flatMap((x) => x[f]);
  const s = { stroke: median(pick('stroke', 'sync')), css: median(pick('css', 'sync')) };
  const p = { stroke: median(pick('stroke', 'painted')), css: median(pick('css', 'painted')) };
  const w = { stroke: median(runs.stroke.map((x) => x.whole)), css: median(runs.css.map((x) => x.whole)) };
  console.log(`Typing room, Long passage 2 (${LONG2.length} characters; ${runs.stroke[0].kind[0]} stroke pictures), ${ROUNDS} rounds of ${KEYS} keys, medians:`);
  console.log(`  a key, handler with style and layout: stroke font ${s.stroke.toFixed(2)} ms, Pim Display ${s.css.toFixed(2)} ms   ratio ${(s.stroke / s.css).toFixed(2)}x; stroke font ${(100 * s.stroke / 16.7).toFixed(1)}% of a 16.7 ms frame`);
  console.log(`  a key to the task after its frame: stroke font ${p.stroke.toFixed(2)} ms, Pim Display ${p.css.toFixed(2)} ms   ratio ${(p.stroke / p.css).toFixed(2)}x`);
  console.log(`  the whole passage painted afresh: stroke font ${w.stroke.toFixed(2)} ms, Pim Display ${w.css.toFixed(2)} ms   ratio ${(w.stroke / w.css).toFixed(2)}x; ${(100 * w.stroke / 16.7).toFixed(1)}% of a frame`);
  const b = median(pick('beat', 'd'));
  const br = median(pick('bareRain', 'd'));
  const bb = median(pick('bare', 'd'));
  console.log(`A key's delay from its time stamp to after its handler, with Rain's frames running in a frame of the page (${runs.beat.map((x) => x.drops).join('/')} words falling at the end), ${pick('beat', 'd').length} keys each:`);
  console.log(`  Beat ${b.toFixed(2)} ms, bare text box ${br.toFixed(2)} ms   ratio ${(b / br).toFixed(2)}x`);
  console.log(`  (a bare text box with nothing running beside it: ${bb.toFixed(2)} ms; Beat against it ${(b / bb).toFixed(2)}x)`);
} finally {
  await browser.close();
  server.kill();
}
