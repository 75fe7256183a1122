// The three house fonts as stroke data, built from their skeleton sources.

import { buildLetter } from './paths.mjs';
import * as display from './display.mjs';
import * as nib from './nib.mjs';
import * as textura from './textura.mjs';

export const SET_PEN = [...'abcdefghijklmnopqrstuvwxyz0123456789', '.', ',', "'", '’', '‘', '"', '“', '”', '-', '?', '!', ':', ';', '/', '(', ')', '$', '%'];
export const SET_TEXTURA = [...'abcdefghijklmnopqrstuvwxyz', 'T', '.', ',', '-', "'", '’', '!', '?'];

function letters(set, make) {
  const out = {};
  for (const ch of set) out[ch] = make(ch);
  return out;
}

function need(src, ch, what) {
  const e = src[ch];
  if (!e) throw new Error(`${what} has no skeleton for "${ch}"`);
  return e;
}

/** Pim Display: the skeleton as written, dots as two-number strokes. */
export function displayFont() {
  return {
    name: 'Pim Display', tool: 'pen', nib: 104, angle: 0, drop: 104, side: 30,
    sb: { ...display.SB }, word: 220,
    m: { asc: 760, cap: 710, x: 520, desc: -230 },
    glyphs: letters(SET_PEN, (ch) => buildLetter(ch, need(display.GLYPHS, ch, 'Pim Display'))),
  };
}

/** Pim Nib: the same skeleton fitted to the nib's reach, dots as drops. */
export function nibFont() {
  return {
    name: 'Pim Nib', nib: 122, angle: 30, drop: 118, side: 34,
    sb: { ...nib.SB }, word: 240,
    m: { asc: 760, cap: 710, x: 520, desc: -230 },
    glyphs: letters(SET_PEN, (ch) => {
      const o = nib.OVERRIDES[ch];
      if (o && !o.mapped) return o.strokes.map((s) => s.slice());
      const src = o || need(display.GLYPHS, ch, 'Pim Nib');
      return buildLetter(ch, src, { tf: nib.nibPoint, dropForm: true });
    }),
  };
}

/** Pim Textura: minims at fixed advances. */
export function texturaFont() {
  return {
    name: 'Pim Textura', tool: 'nib', nib: 135, angle: 40, word: 263,
    m: { asc: 780, cap: 710, x: 520, desc: -286 },
    adv: { ...textura.ADV }, ox: textura.OX,
    glyphs: letters(SET_TEXTURA, (ch) => buildLetter(ch, need(textura.GLYPHS, ch, 'Pim Textura'))),
  };
}

/**
 * The pen each built font is swept with. The round pen is the font's `nib` across.
 * The broad nib is an edge `nib` long at `angle`, with a thin rounded body
 * (a tenth of its width) so that strokes along the edge still leave a hairline.
 * Drops are discs `drop` across.
 */
export function penOf(font) {
  if (font.tool === 'pen') return { kind: 'round', d: font.nib, drop: font.drop ?? font.nib };
  return { kind: 'nib', len: font.nib, angle: font.angle ?? 30, thick: Math.round(font.nib / 10), drop: font.drop ?? font.nib };
}

export const HOUSE = [
  { key: 'display', global: 'PIM_GLYPHS', file: 'pim-display', make: displayFont },
  { key: 'nib', global: 'PIM_NIB', file: 'pim-nib', make: nibFont },
  { key: 'textura', global: 'PIM_TEXTURA', file: 'pim-textura', make: texturaFont },
];
