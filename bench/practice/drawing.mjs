// Measured drawing in Chromium: the challenges' ink agreement on the largest
// trace part ("type" in Pim Nib, one part), and zen's closeness on a Textura
// word ("minim"), each against the peer: the same strokes drawn into a canvas
// of the same grid (round caps and joins, the same radius) and read back,
// then compared cell by cell. Each side runs in turn, several rounds, so the
// machine's load falls on both; the ratio is ours over the peer's (below 1:
// faster than drawing and reading back).
//   node bench/practice/drawing.mjs
import { resolve } from 'node:path';
import { readFileSync } from 'node:fs';
import { build } from 'vite';
import { chromium } from '@playwright/test';

const ROOT = resolve(import.meta.dirname, '../..');
const ROUNDS = 5;
const REPS = 40;

const entry = resolve(import.meta.dirname, 'drawing-entry.ts');
const out0 = await build({ configFile: false, logLevel: 'silent', build: { write: false, minify: true, lib: { entry, formats: ['iife'], name: 'KernwellDrawingBench' } } });
const code = (Array.isArray(out0) ? out0[0] : out0).output.find((o) => o.type === 'chunk').code;

const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage();
await page.setContent('<!doctype html><body></body>');
for (const f of ['glyphs.js', 'nib.js', 'textura.js']) await page.addScriptTag({ content: readFileSync(resolve(ROOT, 'shared/house', f), 'utf8') });
await page.addScriptTag({ content: code });

const out = await page.evaluate(({ ROUNDS, REPS }) => {
  const { M, S, stageBox, layoutStrokes } = window.B;
  // a person's ink: the template moved a little and wobbling
  const wobble = (strokes, k) => strokes.map((s) => s.map(([x, y], i) => [x + 45 * Math.sin(i * 0.7 + k), y + 35 * Math.cos(i * 0.5 + k)]));

  /** The peer: strokes drawn into a canvas of cols × rows at a radius, read back as marked cells. */
  const ctxOf = (cols, rows) => {
    const c = document.createElement('canvas');
    c.width = cols;
    c.height = rows;
    return c.getContext('2d', { willReadFrequently: true });
  };
  const paint = (ctx, strokes, radius, box, cell) => {
    ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
    ctx.save();
    ctx.scale(1 / cell, 1 / cell);
    ctx.translate(-box.x, -box.y);
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    ctx.lineWidth = 2 * radius;
    ctx.beginPath();
    for (const s of strokes) {
      ctx.moveTo(s[0][0], s[0][1]);
      if (s.length === 1) ctx.lineTo(s[0][0] + 0.1, s[0][1]);
      for (const p of s.slice(1)) ctx.lineTo(p[0], p[1]);
    }
    ctx.stroke();
    ctx.restore();
    const d = ctx.getImageData(0, 0, ctx.canvas.width, ctx.canvas.height).data;
    const on = new Uint8Array(d.length / 4);
    for (let i = 0; i < on.length; i++) on[i] = d[i * 4 + 3] >= 128 ? 1 : 0;
    return on;
  };
  const share = (a, b) => {
    let n = 0, hit = 0;
    for (let i = 0; i < a.length; i++) if (a[i]) { n++; if (b[i]) hit++; }
    return n ? hit / n : 0;
  };

  // 1. ink agreement on "type" in Pim Nib
  const L = M.layout('type', M.houseSource('nib'));
  const box = stageBox(L);
  const tpl = layoutStrokes(L);
  const r = S.inkRadius(L), tol = 0.35 * r, cell = Math.max(8, r / 4);
  const cols = Math.ceil(box.w / cell), rows = Math.ceil(box.h / cell);
  const ctx = ctxOf(cols, rows);
  const peerInk = (ink) => {
    const mine = paint(ctx, ink, r, box, cell), theirs = paint(ctx, tpl, r, box, cell);
    const mw = paint(ctx, ink, r + tol, box, cell), tw = paint(ctx, tpl, r + tol, box, cell);
    const p = share(mine, tw), rc = share(theirs, mw);
    const f = p + rc > 0 ? (2 * p * rc) / (p + rc) : 0;
    return Math.round(100 * Math.pow(f, 1.6));
  };

  // 2. zen's closeness on "minim" in Pim Textura
  const Z = M.layout('minim', M.houseSource('textura'));
  const ztpl = layoutStrokes(Z);
  const ztol = 1.1 * Z.pen;
  const zbox = stageBox(Z);
  const zcell = ztol / 2;
  const zctx = ctxOf(Math.ceil(zbox.w / zcell), Math.ceil(zbox.h / zcell));
  const at = (on, x, y) => {
    const i = Math.floor((x - zbox.x) / zcell), j = Math.floor((y - zbox.y) / zcell);
    return i >= 0 && j >= 0 && i < zctx.canvas.width && j < zctx.canvas.height && on[j * zctx.canvas.width + i] === 1;
  };
  const peerClose = (ink) => {
    const near = paint(zctx, ink, ztol, zbox, zcell), nearT = paint(zctx, ztpl, ztol, zbox, zcell);
    let th = 0, tn = 0, ih = 0, inn = 0;
    for (const s of ztpl) for (const p of s) { tn++; if (at(near, p[0], p[1])) th++; }
    for (const s of ink) for (const p of s) { inn++; if (at(nearT, p[0], p[1])) ih++; }
    const rc = tn ? th / tn : 0, pr = inn ? ih / inn : 0;
    return rc + pr > 0 ? (2 * rc * pr) / (rc + pr) : 0;
  };

  const time = (f) => {
    const t0 = performance.now();
    for (let k = 0; k < REPS; k++) f(k);
    return (performance.now() - t0) / REPS;
  };
  const res = { ink: [], peerInk: [], close: [], peerClose: [], check: {} };
  for (let round = 0; round < ROUNDS; round++) {
    res.ink.push(time((k) => S.inkAgreement(wobble(tpl, k), tpl, L, box)));
    res.peerInk.push(time((k) => peerInk(wobble(tpl, k))));
    res.close.push(time((k) => S.closeness(ztpl, wobble(ztpl, k), ztol)));
    res.peerClose.push(time((k) => peerClose(wobble(ztpl, k))));
  }
  res.check = { ours: S.inkAgreement(wobble(tpl, 1), tpl, L, box), peer: peerInk(wobble(tpl, 1)), close: S.closeness(ztpl, wobble(ztpl, 1), ztol), peerClose: peerClose(wobble(ztpl, 1)) };
  return res;
}, { ROUNDS, REPS });
await browser.close();

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const row = (name, ours, peer) => console.log(`${name}: ours ${median(ours).toFixed(3)} ms, peer (canvas and read back) ${median(peer).toFixed(3)} ms, ratio ${(median(ours) / median(peer)).toFixed(2)}`);
row('ink agreement, "type" in Pim Nib', out.ink, out.peerInk);
row('zen closeness, "minim" in Pim Textura', out.close, out.peerClose);
console.log(`scores alike: ink ${out.check.ours} (peer ${out.check.peer}); closeness ${out.check.close.toFixed(3)} (peer ${out.check.peerClose.toFixed(3)})`);
