// Builds the house fonts' files (OpenType with CFF outlines, and WOFF2) from their
// stroke data, and reads the `shift` tables back from the built files.

import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { penOf } from './fonts.mjs';
import { strokePoints, sweep, xRange } from './sweep.mjs';

const require = createRequire(import.meta.url);
const opentype = require('opentype.js');

/** Fixed build date: 2025-01-01 00:00 UTC, in seconds since 1970. Same bytes on every run. */
export const BUILT_AT = 1735689600;

/** The house fonts' licence, written into every built file's name table (IDs 0, 13 and 14). */
export const COPYRIGHT = 'Copyright 2025 The kernwell Authors';
export const LICENSE = 'This Font Software is licensed under the SIL Open Font License, Version 1.1. This license is available with a FAQ at: https://openfontlicense.org';
export const LICENSE_URL = 'https://openfontlicense.org';
/** The licence file shipped beside the built fonts. */
export const LICENSE_FILE = 'pim-fonts-OFL.txt';

const NAMES = {
  '.': 'period', ',': 'comma', "'": 'quotesingle', '’': 'quoteright', '‘': 'quoteleft', '"': 'quotedbl',
  '“': 'quotedblleft', '”': 'quotedblright', '-': 'hyphen', '?': 'question', '!': 'exclam', ':': 'colon',
  ';': 'semicolon', '/': 'slash', '(': 'parenleft', ')': 'parenright', $: 'dollar', '%': 'percent',
  0: 'zero', 1: 'one', 2: 'two', 3: 'three', 4: 'four', 5: 'five', 6: 'six', 7: 'seven', 8: 'eight', 9: 'nine',
};
export const glyphName = (ch) => NAMES[ch] ?? ch;

/** The stroke extent of a letter (dots included). */
export function strokeRange(strokes) {
  let lo = Infinity, hi = -Infinity;
  for (const s of strokes) for (const [x] of strokePoints(s).pts) { if (x < lo) lo = x; if (x > hi) hi = x; }
  return [lo, hi];
}

/** Where a letter's strokes sit in its box and how wide the box is, by the stroke layout. */
export function placement(font, ch) {
  const strokes = font.glyphs[ch];
  if (font.adv) return { dx: font.ox ?? 0, advance: font.adv[ch] };
  const [lo, hi] = strokeRange(strokes);
  const [l, r] = font.sb?.[ch] ?? [font.side ?? 0, font.side ?? 0];
  return { dx: l + font.nib / 2 - lo, advance: hi - lo + font.nib + l + r };
}

function pathOf(contours) {
  const p = new opentype.Path();
  for (const c of contours) {
    p.moveTo(c[0][0], c[0][1]);
    for (let i = 1; i < c.length; i++) p.lineTo(c[i][0], c[i][1]);
    p.close();
  }
  return p;
}

/** Sets head.modified to head.created and recomputes the checksums, so a build is reproducible. */
function fixDates(buf) {
  const dv = new DataView(buf.buffer, buf.byteOffset, buf.byteLength);
  const n = dv.getUint16(4);
  let head = null;
  for (let i = 0; i < n; i++) {
    const rec = 12 + i * 16;
    if (String.fromCharCode(buf[rec], buf[rec + 1], buf[rec + 2], buf[rec + 3]) === 'head') head = rec;
  }
  if (head === null) throw new Error('built font has no head table');
  const off = dv.getUint32(head + 8), len = dv.getUint32(head + 12);
  for (let k = 0; k < 8; k++) buf[off + 28 + k] = buf[off + 20 + k];
  dv.setUint32(off + 8, 0);
  const sum = (o, l) => { let s = 0; for (let k = 0; k < l; k += 4) { s = (s + ((buf[o + k] << 24) | ((buf[o + k + 1] ?? 0) << 16) | ((buf[o + k + 2] ?? 0) << 8) | (buf[o + k + 3] ?? 0))) >>> 0; } return s; };
  dv.setUint32(head + 4, sum(off, (len + 3) & ~3));
  dv.setUint32(off + 8, (0xb1b0afba - sum(0, buf.length)) >>> 0);
  return buf;
}

/** The OpenType file of a stroke font, as bytes. */
export function buildOtf(font) {
  const pen = penOf(font);
  const notdef = new opentype.Glyph({ name: '.notdef', advanceWidth: 500, path: pathOf([[[60, 0], [440, 0], [440, 700], [60, 700]], [[110, 50], [110, 650], [390, 650], [390, 50]]]) });
  const glyphs = [notdef];
  glyphs.push(new opentype.Glyph({ name: 'space', unicodes: [0x20, 0xa0], advanceWidth: font.word, path: new opentype.Path() }));
  for (const ch of Object.keys(font.glyphs)) {
    const { dx, advance } = placement(font, ch);
    const unicodes = [ch.codePointAt(0)];
    if (ch === '-') unicodes.push(0xad);
    glyphs.push(new opentype.Glyph({ name: glyphName(ch), unicodes, advanceWidth: advance, path: pathOf(sweep(font.glyphs[ch], pen, dx)) }));
  }
  const otf = new opentype.Font({
    familyName: font.name,
    styleName: 'Regular',
    unitsPerEm: 1000,
    ascender: font.m.asc,
    descender: font.m.desc,
    designer: 'kernwell',
    manufacturer: 'kernwell',
    version: '1.000',
    copyright: COPYRIGHT,
    license: LICENSE,
    licenseURL: LICENSE_URL,
    createdTimestamp: BUILT_AT,
    glyphs,
  });
  otf.tables.os2 = { ...(otf.tables.os2 || {}), sxHeight: font.m.x, sCapHeight: font.m.cap };
  return fixDates(new Uint8Array(otf.toArrayBuffer()));
}

/** The licence text shipped beside the fonts: the copyright line, then the licence itself. */
export function licenseText() {
  const body = readFileSync(new URL('./ofl-1.1.txt', import.meta.url), 'utf8');
  return `${COPYRIGHT}, for Pim Display, Pim Nib and Pim Textura.\n\n${LICENSE.replace('. ', '.\n')}\n\n${body}`;
}

/** The WOFF2 of an OpenType file, made with woff2_compress. */
export function buildWoff2(otfBytes) {
  const dir = mkdtempSync(join(tmpdir(), 'house-'));
  try {
    writeFileSync(join(dir, 'f.otf'), otfBytes);
    execFileSync('woff2_compress', [join(dir, 'f.otf')], { stdio: 'pipe' });
    return new Uint8Array(readFileSync(join(dir, 'f.woff2')));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * The `shift` table read back from a built file: for every character, the distance
 * from the left edge of its box to the stroke data's x = 0, found by matching the
 * built outline's left edge against the left edge of the swept strokes.
 */
export function shiftsFromFile(font, otfBytes) {
  const parsed = opentype.parse(otfBytes.buffer.slice(otfBytes.byteOffset, otfBytes.byteOffset + otfBytes.byteLength));
  const pen = penOf(font);
  const shift = {};
  for (const ch of Object.keys(font.glyphs)) {
    const g = parsed.charToGlyph(ch);
    const box = g.getBoundingBox();
    const [inkLo] = xRange(sweep(font.glyphs[ch], pen, 0));
    shift[ch] = Math.round(box.x1 - inkLo);
  }
  return shift;
}
