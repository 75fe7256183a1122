// Renders the specimen of the house fonts to docs/house-fonts.png: every character of
// each font set in its built file, with its strokes drawn over it, and a pangram at
// several sizes, strokes laid over the set text by the `shift` tables (or `ox`).
// Run: node tools/house/specimen.mjs [out.png]   (needs rsvg-convert)

import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { strokePoints } from './sweep.mjs';

const require = createRequire(import.meta.url);
const opentype = require('opentype.js');
const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

export function loadData(root = ROOT) {
  const ctx = { globalThis: {} };
  ctx.globalThis = ctx;
  vm.createContext(ctx);
  vm.runInContext(readFileSync(resolve(root, 'shared/house/glyphs.js'), 'utf8'), ctx);
  vm.runInContext(readFileSync(resolve(root, 'shared/house/nib.js'), 'utf8'), ctx);
  vm.runInContext(readFileSync(resolve(root, 'shared/house/textura.js'), 'utf8'), ctx);
  return { display: ctx.PIM_GLYPHS, nib: ctx.PIM_NIB, textura: ctx.PIM_TEXTURA };
}

const FILES = { display: 'pim-display', nib: 'pim-nib', textura: 'pim-textura' };
const n1 = (v) => Math.round(v * 10) / 10;

function strokeSvg(font, ch, x, y, size, colour, width) {
  const k = size / 1000;
  const sh = font.adv ? font.ox : font.shift[ch];
  let out = '';
  for (const s of font.glyphs[ch] ?? []) {
    const { dot, pts } = strokePoints(s);
    const P = pts.map(([px, py]) => [n1(x + (sh + px) * k), n1(y - py * k)]);
    if (dot) out += `<circle cx="${P[0][0]}" cy="${P[0][1]}" r="${n1(width * 1.3)}" fill="${colour}"/>`;
    else out += `<path d="M${P.map((p) => p.join(' ')).join('L')}" fill="none" stroke="${colour}" stroke-width="${width}" stroke-linecap="round" stroke-linejoin="round"/>`;
  }
  return out;
}

/** A line of text set in the built font, with its strokes over it. */
function setLine(otf, font, text, x, y, size, ink, strokes) {
  const k = size / 1000;
  let d = '';
  let pen = x;
  let over = '';
  for (const ch of text) {
    const g = otf.charToGlyph(ch);
    for (const c of g.path.commands) {
      if (c.type === 'Z') d += 'Z';
      else if (c.type === 'M' || c.type === 'L') d += `${c.type}${n1(pen + c.x * k)} ${n1(y - c.y * k)}`;
      else if (c.type === 'C') d += `C${n1(pen + c.x1 * k)} ${n1(y - c.y1 * k)} ${n1(pen + c.x2 * k)} ${n1(y - c.y2 * k)} ${n1(pen + c.x * k)} ${n1(y - c.y * k)}`;
      else if (c.type === 'Q') d += `Q${n1(pen + c.x1 * k)} ${n1(y - c.y1 * k)} ${n1(pen + c.x * k)} ${n1(y - c.y * k)}`;
    }
    if (strokes && font.glyphs[ch]) over += strokeSvg(font, ch, pen, y, size, strokes, Math.max(0.8, size / 140));
    pen += g.advanceWidth * k;
  }
  return `<path d="${d}" fill="${ink}"/>` + over;
}

export function specimenSvg(root = ROOT) {
  const data = loadData(root);
  const W = 1600;
  let y = 40;
  let body = '';
  const sections = [
    { key: 'display', title: 'Pim Display — one round pen', lines: ['sphinx of black quartz, judge my vow!', 'pack my box with five dozen liquor jugs.', '“a quick (12%) check: $40/day?” ‘yes’ - it\'s 3:15; go.'] },
    { key: 'nib', title: 'Pim Nib — a broad nib at 30°', lines: ['sphinx of black quartz, judge my vow!', 'pack my box with five dozen liquor jugs.', '“how vexingly quick daft zebras jump” (7/8 of 96%); $25.'] },
    { key: 'textura', title: 'Pim Textura — blackletter, by hand', lines: ['The quick brown fox jumps over the lazy dog.', 'waltz, nymph, for quick jigs vex bud!', 'The five boxing wizards jump quickly?'] },
  ];
  for (const sec of sections) {
    const font = data[sec.key];
    const bytes = readFileSync(resolve(root, `public/app/${FILES[sec.key]}.otf`));
    const otf = opentype.parse(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
    body += `<text x="40" y="${y + 26}" font-family="sans-serif" font-size="22" fill="#555">${sec.title}</text>`;
    y += 50;
    // every character, large, strokes over the set letter
    const size = 96;
    let x = 40;
    const chars = Object.keys(font.glyphs);
    const lineH = sec.key === 'textura' ? 150 : 128;
    y += sec.key === 'textura' ? 150 : 90;
    for (const ch of chars) {
      const adv = (otf.charToGlyph(ch).advanceWidth * size) / 1000;
      if (x + adv > W - 40) { x = 40; y += lineH; }
      body += `<line x1="${n1(x)}" y1="${y}" x2="${n1(x + adv)}" y2="${y}" stroke="#e3ddd2" stroke-width="1"/>`;
      body += setLine(otf, font, ch, x, y, size, '#1d1b19', '#e4572e');
      x += adv + 14;
    }
    y += 70;
    const sizes = [64, 36, 20];
    sec.lines.forEach((text, i) => {
      const s = sizes[i];
      y += s * 1.25;
      body += setLine(otf, font, text, 40, y, s, '#1d1b19', i === 0 ? '#e4572e' : null);
    });
    y += 50;
  }
  const H = y;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}"><rect width="${W}" height="${H}" fill="#fbf8f2"/>${body}</svg>`;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const out = resolve(process.argv[2] ?? resolve(ROOT, 'docs/house-fonts.png'));
  mkdirSync(dirname(out), { recursive: true });
  const svgPath = out.replace(/\.png$/, '') + '.tmp.svg';
  writeFileSync(svgPath, specimenSvg());
  execFileSync('rsvg-convert', ['-o', out, svgPath]);
  execFileSync('rm', ['-f', svgPath]);
  console.log(`wrote ${out}`);
}
