// Curves flattened within a distance of the true curve.
import type { Seg } from '../glyphs/types';

/** How far a flattened curve may stray from the true curve, in font units, at a drawing's usual size. */
export const FLATTEN_TOLERANCE = 0.2;
/** How far a simplified outline may stray from the ink, in font units, at a drawing's usual size. */
export const SIMPLIFY_TOLERANCE = 0.3;
/** The usual height of a placed drawing in font units (a frame from descender to ascender, with room). */
export const USUAL_HEIGHT = 2000;

/** At most this many chords per curve. */
export const MAX_PER_CURVE = 256;

/**
 * Chords for one curve so that they stay within tol of it (at this scale): a cubic strays
 * at most 3/4 × L / n² from its chords (L the larger second difference of its control
 * points), a quadratic L / (4 n²).
 */
export function curvePieces(s: Seg, px: number, py: number, scale: number, tol: number): number {
  let l: number, k: number;
  if (s.t === 'C') {
    l = Math.max(Math.hypot(px - 2 * s.c1x + s.c2x, py - 2 * s.c1y + s.c2y), Math.hypot(s.c1x - 2 * s.c2x + s.x, s.c1y - 2 * s.c2y + s.y));
    k = 0.75;
  } else if (s.t === 'Q') {
    l = Math.hypot(px - 2 * s.cx + s.x, py - 2 * s.cy + s.y);
    k = 0.25;
  } else return 1;
  const n = Math.ceil(Math.sqrt((k * l * scale) / tol));
  return Math.max(1, Math.min(MAX_PER_CURVE, Number.isFinite(n) ? n : MAX_PER_CURVE));
}
