// Curves flattened within a distance of the true curve.
import type { Contour, Seg } from '../glyphs/types';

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

/**
 * A contour (or a sub-path) flattened into points, `pieces` chords per curve; a last point
 * that returns to the first is dropped unless asked to keep it (an open line needs it).
 */
export function flattenWith(c: Pick<Contour, 'x' | 'y' | 'segs'>, pieces: (s: Seg, px: number, py: number) => number, keepLast = false): [number, number][] {
  const out: [number, number][] = [[c.x, c.y]];
  let px = c.x, py = c.y;
  for (const s of c.segs) {
    if (s.t === 'L') out.push([s.x, s.y]);
    else for (let i = 1, n = pieces(s, px, py); i <= n; i++) {
      const t = i / n, u = 1 - t;
      if (s.t === 'Q') out.push([u * u * px + 2 * u * t * s.cx + t * t * s.x, u * u * py + 2 * u * t * s.cy + t * t * s.y]);
      else out.push([
        u * u * u * px + 3 * u * u * t * s.c1x + 3 * u * t * t * s.c2x + t * t * t * s.x,
        u * u * u * py + 3 * u * u * t * s.c1y + 3 * u * t * t * s.c2y + t * t * t * s.y,
      ]);
    }
    px = s.x; py = s.y;
  }
  const f = out[0], l = out[out.length - 1];
  if (!keepLast && out.length > 1 && Math.abs(f[0] - l[0]) < 1e-9 && Math.abs(f[1] - l[1]) < 1e-9) out.pop();
  return out;
}

/** A contour flattened into points (n per curve), closing point dropped. */
export function flatten(c: Contour, n: number): [number, number][] {
  return flattenWith(c, () => n);
}

/** A contour flattened so that its chords stay within tol of it. */
export function flattenWithin(c: Pick<Contour, 'x' | 'y' | 'segs'>, tol: number, keepLast = false): [number, number][] {
  return flattenWith(c, (s, px, py) => curvePieces(s, px, py, 1, tol), keepLast);
}
