// Glyph outlines as the font files write them: integer points in absolute
// coordinates, curves as cubics, outer contours counter-clockwise.
import type { Contour, Seg } from '../glyphs/types';
import type { Box } from './types';

/** A drawn path of one contour: start point, then lines and cubics, every point an integer. */
export interface PathContour {
  x: number;
  y: number;
  /** [x, y] for a line, [c1x, c1y, c2x, c2y, x, y] for a cubic. */
  segs: number[][];
}

const r = Math.round;

/** The signed area of a glyph's contours (control polygons), positive when counter-clockwise. */
export function signedArea(subs: Contour[]): number {
  let a = 0;
  for (const c of subs) {
    let px = c.x, py = c.y;
    const step = (x: number, y: number): void => {
      a += px * y - x * py;
      px = x;
      py = y;
    };
    for (const s of c.segs) {
      if (s.t === 'Q') step(s.cx, s.cy);
      else if (s.t === 'C') { step(s.c1x, s.c1y); step(s.c2x, s.c2y); }
      step(s.x, s.y);
    }
    step(c.x, c.y);
  }
  return a / 2;
}

/** A contour drawn the other way round, from the same start point. */
export function reverseContour(c: Contour): Contour {
  const pts: [number, number][] = [[c.x, c.y]];
  for (const s of c.segs) pts.push([s.x, s.y]);
  const segs: Seg[] = [];
  const n = c.segs.length;
  const last = pts[n];
  if (last[0] !== c.x || last[1] !== c.y) segs.push({ t: 'L', x: last[0], y: last[1] });
  for (let i = n - 1; i >= 0; i--) {
    const s = c.segs[i];
    const [x, y] = pts[i];
    if (s.t === 'L') segs.push({ t: 'L', x, y });
    else if (s.t === 'Q') segs.push({ t: 'Q', cx: s.cx, cy: s.cy, x, y });
    else segs.push({ t: 'C', c1x: s.c2x, c1y: s.c2y, c2x: s.c1x, c2y: s.c1y, x, y });
  }
  return { x: c.x, y: c.y, segs };
}

/** The contours with outer contours counter-clockwise (the PostScript direction). */
export function postscriptDirection(subs: Contour[]): Contour[] {
  return signedArea(subs) < 0 ? subs.map(reverseContour) : subs;
}

/**
 * Integer cubic paths from contours. Every point is rounded in absolute coordinates
 * (a quadratic's cubic controls too), so relative moves never drift.
 */
export function toPaths(subs: Contour[]): PathContour[] {
  const out: PathContour[] = [];
  for (const c of subs) {
    let px = c.x, py = c.y;
    const segs: number[][] = [];
    for (const s of c.segs) {
      if (s.t === 'L') segs.push([r(s.x), r(s.y)]);
      else if (s.t === 'Q') {
        segs.push([
          r(px + (2 / 3) * (s.cx - px)), r(py + (2 / 3) * (s.cy - py)),
          r(s.x + (2 / 3) * (s.cx - s.x)), r(s.y + (2 / 3) * (s.cy - s.y)),
          r(s.x), r(s.y),
        ]);
      } else segs.push([r(s.c1x), r(s.c1y), r(s.c2x), r(s.c2y), r(s.x), r(s.y)]);
      px = s.x;
      py = s.y;
    }
    out.push({ x: r(c.x), y: r(c.y), segs });
  }
  return out;
}

/** Extremes of a cubic along one axis, folded into [lo, hi]. */
function cubicRange(p0: number, p1: number, p2: number, p3: number, lohi: [number, number]): void {
  const fold = (v: number): void => {
    if (v < lohi[0]) lohi[0] = v;
    if (v > lohi[1]) lohi[1] = v;
  };
  fold(p3);
  if (Math.min(p1, p2) >= Math.min(p0, p3) && Math.max(p1, p2) <= Math.max(p0, p3)) return;
  const a = -p0 + 3 * p1 - 3 * p2 + p3;
  const b = 2 * (p0 - 2 * p1 + p2);
  const c = p1 - p0;
  const at = (t: number): number => {
    const u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
  };
  if (Math.abs(a) < 1e-12) {
    if (Math.abs(b) > 1e-12) {
      const t = -c / b;
      if (t > 0 && t < 1) fold(at(t));
    }
    return;
  }
  const d = b * b - 4 * a * c;
  if (d < 0) return;
  const sq = Math.sqrt(d);
  for (const t of [(-b + sq) / (2 * a), (-b - sq) / (2 * a)]) if (t > 0 && t < 1) fold(at(t));
}

/** The exact bounds of integer paths, or null when there are none. */
export function pathBounds(paths: PathContour[]): Box | null {
  if (!paths.length) return null;
  const xs: [number, number] = [Infinity, -Infinity];
  const ys: [number, number] = [Infinity, -Infinity];
  for (const c of paths) {
    let px = c.x, py = c.y;
    xs[0] = Math.min(xs[0], px); xs[1] = Math.max(xs[1], px);
    ys[0] = Math.min(ys[0], py); ys[1] = Math.max(ys[1], py);
    for (const s of c.segs) {
      if (s.length === 2) {
        px = s[0]; py = s[1];
        xs[0] = Math.min(xs[0], px); xs[1] = Math.max(xs[1], px);
        ys[0] = Math.min(ys[0], py); ys[1] = Math.max(ys[1], py);
      } else {
        cubicRange(px, s[0], s[2], s[4], xs);
        cubicRange(py, s[1], s[3], s[5], ys);
        px = s[4]; py = s[5];
      }
    }
  }
  return { xMin: xs[0], yMin: ys[0], xMax: xs[1], yMax: ys[1] };
}

export function unionBox(a: Box | null, b: Box | null): Box | null {
  if (!a) return b;
  if (!b) return a;
  return { xMin: Math.min(a.xMin, b.xMin), yMin: Math.min(a.yMin, b.yMin), xMax: Math.max(a.xMax, b.xMax), yMax: Math.max(a.yMax, b.yMax) };
}
