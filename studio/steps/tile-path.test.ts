import { describe, expect, it } from 'vitest';
import type { Contour } from '../glyphs/types';
import { tilePath } from './kit-ui';

/** A closed run of straight lines through the points. */
const ring = (pts: [number, number][]): Contour => ({ x: pts[0][0], y: pts[0][1], segs: pts.slice(1).map(([x, y]) => ({ t: 'L' as const, x, y })) });
const circle = (cx: number, cy: number, r: number, n: number): [number, number][] =>
  Array.from({ length: n }, (_, i) => [cx + r * Math.cos((i / n) * 2 * Math.PI), cy + r * Math.sin((i / n) * 2 * Math.PI)]);

/** The rings of path data as points (y back up), and its curve commands. */
function parse(d: string): { rings: [number, number][][]; curves: number } {
  const rings: [number, number][][] = [];
  for (const m of d.matchAll(/([MLZQC])([^MLZQC]*)/g)) {
    const v = m[2].trim().split(/\s+/).filter(Boolean).map(Number);
    if (m[1] === 'M') rings.push([[v[0], 0 - v[1]]]);
    else if (m[1] === 'L') rings[rings.length - 1].push([v[0], 0 - v[1]]);
  }
  return { rings, curves: (d.match(/[QC]/g) ?? []).length };
}

/** How far a point is from a closed ring's edges. */
function away(p: [number, number], r: [number, number][]): number {
  let best = Infinity;
  for (let i = 0; i < r.length; i++) {
    const a = r[i], b = r[(i + 1) % r.length];
    const dx = b[0] - a[0], dy = b[1] - a[1];
    const t = Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy || 1)));
    best = Math.min(best, Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy));
  }
  return best;
}

describe('pictures of outlines at tile size', () => {
  const tol = 2;
  // an outer ring of 4,000 points with a hole of 1,000, a square, a speck, and a curved contour
  const outer = circle(400, 350, 300, 4000), hole = circle(400, 350, 120, 1000).reverse();
  const square: [number, number][] = [[700, 0], [760, 0], [760, 60], [700, 60]];
  const curved: Contour = { x: 0, y: 0, segs: [{ t: 'Q', cx: 50, cy: 100, x: 100, y: 0 }, { t: 'L', x: 0, y: 0 }] };
  const subs = [ring(outer), ring(hole), ring(square), ring([[900, 900], [901, 900], [901, 901]]), curved];

  it('keeps only what shows: far fewer points, each original within the tolerance, specks left out, curves as they are', () => {
    const full = parse(tilePath(subs));
    const small = parse(tilePath(subs, tol));
    expect(full.rings.map((r) => r.length)).toEqual([4000, 1000, 4, 3, 2]);
    expect(small.rings.length).toBe(4);
    const [o, h, sq] = small.rings;
    expect(o.length).toBeLessThan(400);
    expect(h.length).toBeLessThan(200);
    expect(sq).toEqual(square);
    expect(small.curves).toBe(full.curves);
    // whole units: rounding adds at most half a unit each way
    for (const [pts, r] of [[outer, o], [hole, h]] as const) expect(Math.max(...pts.map((p) => away(p, r)))).toBeLessThanOrEqual(tol + Math.SQRT1_2);
  });
});
