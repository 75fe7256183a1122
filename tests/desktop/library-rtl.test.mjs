// Right-to-left and joining scripts in the application's own engine: the
// engine's live text and kernwell.js with the element's own font set Hebrew,
// Arabic and mixed lines where WebKit sets the same characters in a plain
// paragraph.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, until, ORIGIN } from './harness.mjs';

const LINES = [
  ['a Hebrew word', 'שלום', 'ltr'],
  ['an Arabic word', 'مرحبا', 'ltr'],
  ['a mixed line', 'go שלום עולם (1-2) مرحبا!', 'ltr'],
  ['a mixed line set right to left', 'שלום, hello (world) 12', 'rtl'],
];

let app;
before(async () => {
  app = await launch();
});
after(async () => {
  await app?.quit();
});

test('Hebrew, Arabic and mixed lines read as WebKit sets them, as the engine\'s live text and with kernwell.js', async () => {
  await app.driver.get(`${ORIGIN}/styleguide.html`);
  await until(app.driver, 'return document.readyState === "complete"', 15000);
  await app.driver.executeAsyncScript(`
    const [lines, done] = [arguments[0], arguments[arguments.length - 1]];
    const matchMedia = window.matchMedia.bind(window);
    // The words rest on their last frame, as with reduced motion.
    window.matchMedia = (q) => (/reduced-motion/.test(q) ? { matches: true, media: q, addEventListener() {}, removeEventListener() {} } : matchMedia(q));
    let html = '<style>.cell{width:980px;height:80px;overflow:hidden;font:44px/1.6 serif;color:#000;background:#fff}.cell>*{margin:0}.cell *{animation:none!important}</style>';
    lines.forEach(([, text, dir], n) => {
      html += '<div class="cell" id="ref' + n + '" dir="' + dir + '"><p>' + text + '</p></div>';
      html += '<div class="cell" id="refauto' + n + '" dir="' + dir + '"><p dir="auto">' + text + '</p></div>';
      html += '<div class="cell" id="css' + n + '" dir="' + dir + '"></div>';
      html += '<div class="cell" id="self' + n + '" dir="' + dir + '"><p id="w-self' + n + '" data-pim="rise" data-pim-font="self" data-pim-play="load">' + text + '</p></div>';
      html += '<div class="cell" id="recipe' + n + '" dir="' + dir + '"><p id="w-recipe' + n + '" data-pim="drift-up" data-pim-font="self">' + text + '</p></div>';
    });
    document.body.innerHTML = html;
    document.body.style.margin = '0';
    const s = document.createElement('script');
    s.src = '/kernwell.js';
    s.onload = () => done();
    document.head.append(s);`, LINES);
  await until(app.driver, 'return !!window.kernwell', 10000);
  const drawn = await app.driver.executeAsyncScript(`
    const [count, done] = [arguments[0], arguments[arguments.length - 1]];
    const k = window.kernwell;
    (async () => {
      const out = [];
      for (let n = 0; n < count; n++) {
        document.getElementById('css' + n).innerHTML = k.motion.css(document.querySelector('#ref' + n + ' p').textContent, { preset: 'rise' });
        window.__letters = window.__letters || {};
        for (const w of ['self', 'recipe']) {
          const letters = (await k.ready(document.getElementById('w-' + w + n))) || [];
          window.__letters[w + n] = letters;
          out.push(letters.length);
        }
      }
      await document.fonts.ready;
      done(out);
    })();`, LINES.length);
  assert.ok(drawn.every((n) => n > 0), `every word is drawn (${drawn})`);

  // The application's driver takes no pictures, so each box is compared with where WebKit
  // sets the same characters in the plain paragraph: a reversed word lands elsewhere, an
  // unjoined one takes another width.
  const result = await app.driver.executeScript(`
    const count = arguments[0];
    const out = { seen: [], report: [] };
    const within = (el) => el.closest('.cell').getBoundingClientRect();
    for (let n = 0; n < count; n++) {
      for (const way of ['css', 'self', 'recipe']) {
        const ref = document.querySelector('#' + (way === 'css' ? 'refauto' : 'ref') + n + ' p');
        const text = ref.firstChild;
        const cell = document.getElementById(way + n);
        // The boxes in reading order: the engine's by their --i, the library's as kernwell.ready gave them.
        const boxes = [...cell.querySelectorAll('span[style*="--i"], .pim-live > span:not(.pim-base)')]
          .sort((a, b) => (parseInt(a.style.getPropertyValue('--i')) || 0) - (parseInt(b.style.getPropertyValue('--i')) || 0));
        const ordered = way === 'css' ? boxes : window.__letters[way + n];
        let at = 0, worst = 0;
        const base = within(ref), mine = within(cell);
        for (const box of ordered) {
          const t = box.textContent;
          const i = text.data.indexOf(t, at);
          if (i < 0) { worst = Infinity; break; }
          at = i + t.length;
          const range = document.createRange();
          range.setStart(text, i);
          range.setEnd(text, at);
          // The characters' own rectangles (WebKit adds an empty one where a run of another direction begins).
          const rs = [...range.getClientRects()].filter((q) => q.width > 0.5);
          const r = { left: Math.min(...rs.map((q) => q.left)), right: Math.max(...rs.map((q) => q.right)) };
          const b = box.getBoundingClientRect();
          const off = Math.max(Math.abs((r.left - base.left) - (b.left - mine.left)), Math.abs((r.right - base.left) - (b.right - mine.left)));
          worst = Math.max(worst, off);
        }
        out.seen.push(way + ' ' + n + ': ' + (Number.isFinite(worst) ? worst.toFixed(1) : 'missing') + ' px');
        if (!(worst <= 2)) out.report.push('line ' + n + ' by ' + way + ': a box is ' + worst + ' px from where WebKit sets its characters');
      }
    }
    return out;`, LINES.length);
  const seen = result.seen;
  const report = result.report;
  console.log(`each box against WebKit's own setting of its characters, the farthest edge: ${seen.join(', ')}`);
  assert.deepEqual(report, []);
});
