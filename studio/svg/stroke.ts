// A stroke's ink as the renderer paints it: its width, joins, caps and dashes, outlined in
// the stroke's own user space and carried into file coordinates by its matrix.
import { offsetLines, type OffsetPath } from '../glyphs/clip';
import type { Poly, Pt } from '../glyphs/types';
import { flattenWithin } from './flat';
import type { Matrix, StrokeSpec } from './types';

/** The largest factor by which a matrix stretches a length. */
export function stretchOf(m: Matrix): number {
  // the larger singular value of [a c; b d]
  const [a, b, c, d] = m;
  const s = a * a + b * b + c * c + d * d;
  const det = a * d - b * c;
  return Math.sqrt((s + Math.sqrt(Math.max(0, s * s - 4 * det * det))) / 2);
}

/** How far past its path a stroke's ink may reach, in its own user space. */
export function strokeReach(spec: StrokeSpec): number {
  const miter = spec.join === 'miter' ? Math.max(1, spec.miter) : 1;
  return (spec.width / 2) * Math.max(miter, spec.cap === 'square' ? Math.SQRT2 : 1);
}

interface Line { pts: Pt[]; closed: boolean }

/** A sub-path flattened so that its chords stay within tol of it. */
function flattenLine(sp: StrokeSpec['subs'][number], tol: number): Line {
  const pts = flattenWithin(sp, tol, true);
  // repeated points say nothing about direction
  const out: Pt[] = [pts[0]];
  for (let i = 1; i < pts.length; i++) {
    const l = out[out.length - 1];
    if (pts[i][0] !== l[0] || pts[i][1] !== l[1]) out.push(pts[i]);
  }
  if (sp.closed && out.length > 1) {
    const f = out[0], l = out[out.length - 1];
    if (f[0] === l[0] && f[1] === l[1]) out.pop();
  }
  return { pts: out, closed: sp.closed && out.length > 2 };
}

/** A line cut into dashes along its length, the pattern starting `offset` in. */
export function dashLine(line: Line, dashes: number[], offset: number): Pt[][] {
  const pts = line.closed ? [...line.pts, line.pts[0]] : line.pts;
  const period = dashes.reduce((a, b) => a + b, 0);
  if (!(period > 0) || pts.length < 2) return [pts];
  const cum: number[] = [0];
  for (let i = 1; i < pts.length; i++) cum.push(cum[i - 1] + Math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]));
  const total = cum[cum.length - 1];
  // The stretches that are on, along the length; touching ones (a gap of nothing) join.
  const on: [number, number][] = [];
  let pos = -(((offset % period) + period) % period);
  for (let k = 0; pos < total; k = (k + 1) % dashes.length) {
    const end = pos + dashes[k];
    if (k % 2 === 0 && end >= 0) {
      const s = Math.max(0, pos), e = Math.min(total, end);
      const last = on[on.length - 1];
      if (last && last[1] >= s) last[1] = e;
      else on.push([s, e]);
    }
    pos = end;
  }
  const at = (d: number, i: number): Pt => {
    const span = cum[i + 1] - cum[i];
    const t = span > 0 ? (d - cum[i]) / span : 0;
    return [pts[i][0] + (pts[i + 1][0] - pts[i][0]) * t, pts[i][1] + (pts[i + 1][1] - pts[i][1]) * t];
  };
  const out: Pt[][] = [];
  let i = 0;
  for (const [s, e] of on) {
    while (i < pts.length - 2 && cum[i + 1] < s) i++;
    const dash: Pt[] = [at(s, i)];
    let j = i;
    while (j < pts.length - 2 && cum[j + 1] < e) {
      dash.push(pts[j + 1]);
      j++;
    }
    dash.push(at(e, j));
    out.push(dash);
  }
  return out;
}

/**
 * The ink of a stroke in file coordinates, its curves flattened within `tol` file units.
 * Lines of no length draw a dot with round and square caps, as renderers do.
 */
export function outlineStroke(spec: StrokeSpec, tol: number): Poly[] {
  const stretch = stretchOf(spec.m);
  if (!(stretch > 0) || !Number.isFinite(stretch)) return [];
  const tolLocal = tol / stretch;
  const lines = spec.subs.map((sp) => flattenLine(sp, tolLocal));
  const paths: { pts: Pt[]; end: OffsetPath['end'] }[] = [];
  const openEnd = spec.cap;
  for (const l of lines) {
    if (spec.dashes.length) {
      for (const d of dashLine(l, spec.dashes, spec.offset)) {
        const single = d.length < 2 || d.every((q) => q[0] === d[0][0] && q[1] === d[0][1]);
        if (single && openEnd === 'butt') continue;
        paths.push({ pts: single ? [d[0]] : d, end: openEnd });
      }
    } else if (l.pts.length === 1) {
      if (openEnd !== 'butt') paths.push({ pts: l.pts, end: openEnd });
    } else paths.push({ pts: l.pts, end: l.closed ? 'closed' : openEnd });
  }
  if (!paths.length) return [];
  // Outline at a fine integer resolution of the stroke's own extent.
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const p of paths) for (const [x, y] of p.pts) {
    if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y;
  }
  const reach = strokeReach(spec);
  const size = Math.max(x1 - x0, y1 - y0) + 2 * reach;
  if (!(size > 0) || !Number.isFinite(size)) return [];
  const k = 1_000_000 / size;
  const scaled: OffsetPath[] = paths.map((p) => ({ pts: p.pts.map(([x, y]): Pt => [(x - x0) * k, (y - y0) * k]), end: p.end }));
  const polys = offsetLines(scaled, (spec.width / 2) * k, spec.join, spec.miter, Math.max(tolLocal * k, 0.05));
  const [a, b, c, d, e, f] = spec.m;
  return polys.map((p) => p.map(([u, v]): Pt => {
    const x = u / k + x0, y = v / k + y0;
    return [a * x + c * y + e, b * x + d * y + f];
  }));
}
