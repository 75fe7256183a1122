// The letters of a run and its pen strokes, in page units: where each letter
// sits as the font places it, and the strokes its font was drawn with, laid
// over the letter so that writing them on covers the very outlines the page
// shows.
import { num } from '../docexport/paths';
import type { Run } from '../docexport/types';
import type { StrokeSource } from '../../shared/motion/types';
import type { PenPath, RunLetter, RunStrokes } from './types';

/** Kerning and no other feature: one glyph a letter, no ligatures. */
const ONE_GLYPH_A_LETTER = Object.freeze({ kerning: true, features: Object.freeze({ liga: false, rlig: false }) });

/** The pens of a fan across a broad nib. */
export const FAN = 9;

export function lettersOf(run: Run): RunLetter[] {
  const text = run.font.cased(run.text);
  const xs: number[] = [];
  try {
    run.font.ot.forEachGlyph(text, run.x, run.y, run.size, ONE_GLYPH_A_LETTER, (_g, x) => {
      xs.push(x);
    });
  } catch {
    /* a font that cannot walk: every letter at the run's x */
  }
  return Array.from(text, (ch, i) => ({ ch, x: i < xs.length && Number.isFinite(xs[i]) ? xs[i] : run.x }));
}

/** Where a glyph's strokes start from the left of its box, in font units. */
export function strokeShift(g: { strokes: [number, number][][]; lsb: number; w: number; adv?: number; ox?: number }): number {
  if (typeof g.adv === 'number' && Number.isFinite(g.adv)) return Number(g.ox) || 0;
  let min = Infinity;
  for (const s of g.strokes) for (const p of s) if (p[0] < min) min = p[0];
  if (min === Infinity) min = 0;
  return (Number(g.lsb) || 0) + (Number(g.w) || 0) / 2 - min;
}

export function strokesOf(run: Run, src: StrokeSource | null | undefined, from: number): RunStrokes {
  const paths: PenPath[] = [];
  let j = Math.max(0, Math.floor(Number(from) || 0));
  if (!src || typeof src.glyph !== 'function') return { paths, next: j };
  const upm = Number(run.font.upm) || Number(run.font.ot?.unitsPerEm) || 1000;
  const sc = run.size / upm;
  const nib = src.nib && Number(src.nib.w) > 0 ? src.nib : null;
  // The pens along the nib's edge, in font units (y up), as the house outlines were swept.
  const pens: [number, number][] = [];
  if (nib) {
    const a = ((Number(nib.angle) || 0) * Math.PI) / 180;
    for (let c = 0; c < FAN; c++) {
      const t = (c / (FAN - 1) - 0.5) * nib.w;
      pens.push([Math.cos(a) * t, Math.sin(a) * t]);
    }
  } else pens.push([0, 0]);
  for (const { ch, x } of lettersOf(run)) {
    let g;
    try {
      g = src.glyph(ch);
    } catch {
      g = null;
    }
    if (!g || !Array.isArray(g.strokes) || !g.strokes.length) continue;
    const dx = strokeShift(g);
    const w = (nib ? Math.max(4, (nib.w / 8) * 1.7) : Number(g.w) || 0) * sc;
    for (const stroke of g.strokes) {
      if (!stroke.length) continue;
      for (const [ox, oy] of pens) {
        let d = '';
        for (let i = 0; i < stroke.length; i++) {
          const px = x + (stroke[i][0] + dx + ox) * sc;
          const py = run.y - (stroke[i][1] + oy) * sc;
          d += `${i ? 'L' : 'M'}${num(px)} ${num(py)}`;
        }
        if (stroke.length === 1) d += 'h0.1';
        paths.push({ j, w, d });
      }
      j++;
    }
  }
  return { paths, next: j };
}
