// What a read drawing shows: its filled shapes in paint order, each clipped by its
// clipping regions, white shapes cutting the ink beneath them.
import { area, difference, intersection, union } from '../glyphs/clip';
import type { Contour, Poly, Pt } from '../glyphs/types';
import { flatten } from './read';
import type { SvgBounds, SvgParse } from './types';

/** Unions at most this many polygons at once, so that many coincident copies stay cheap. */
const UNION_CHUNK = 400;

function unionAll(polys: Poly[]): Poly[] {
  if (polys.length <= UNION_CHUNK) return union(polys);
  const parts: Poly[] = [];
  for (let i = 0; i < polys.length; i += UNION_CHUNK) for (const p of union(polys.slice(i, i + UNION_CHUNK))) parts.push(p);
  return parts.length < polys.length ? unionAll(parts) : union(parts);
}

/**
 * The filled polygons a drawing shows, through `toPoly` (which flattens a contour and maps
 * it into the target space). A shape of one contour is turned to a positive winding rather
 * than united with itself; shapes of several contours are united on their own first, so
 * opposite windings of separate shapes never cancel.
 */
export function visiblePolys(parse: SvgParse, toPoly: (c: Contour) => Poly): Poly[] {
  const byShape: Poly[][] = parse.shapes.map(() => []);
  parse.contours.forEach((c, i) => {
    const k = parse.shapeOf[i] ?? 0;
    (byShape[k] ??= []).push(toPoly(c));
  });
  const clipCache = new Map<number, Poly[]>();
  const clipPolys = (ci: number): Poly[] => {
    let hit = clipCache.get(ci);
    if (!hit) clipCache.set(ci, (hit = unionAll((parse.clips[ci] ?? []).map(toPoly).map(positive))));
    return hit;
  };
  let ink: Poly[] = [];
  let batch: Poly[] = [];
  parse.shapes.forEach((shape, k) => {
    let polys = byShape[k] ?? [];
    if (!polys.length) return;
    polys = polys.length === 1 ? [positive(polys[0])] : union(polys);
    for (const ci of shape.clips ?? []) {
      if (!polys.length) break;
      polys = intersection(polys, clipPolys(ci));
    }
    if (!polys.length) return;
    if (shape.cut) {
      if (!ink.length && !batch.length) return;
      ink = difference(unionAll([...ink, ...batch]), polys);
      batch = [];
    } else for (const p of polys) batch.push(p);
  });
  return batch.length ? unionAll([...ink, ...batch]) : ink;
}

function positive(p: Poly): Poly {
  return area(p) < 0 ? p.slice().reverse() : p;
}

/** The bounds of what a drawing shows (clips and cut-outs applied), curves flattened to 12 points. */
export function visibleBounds(parse: SvgParse, raw: SvgBounds): SvgBounds | null {
  const w = raw.xMax - raw.xMin, h = raw.yMax - raw.yMin;
  const size = Math.max(w, h);
  if (!(size > 0) || !Number.isFinite(size)) return null;
  // Work at a resolution of 1/100000 of the drawing, well inside the polygon library's fast range.
  const k = 100000 / size;
  const polys = visiblePolys(parse, (c) => flatten(c, 12).map(([x, y]): Pt => [(x - raw.xMin) * k, (y - raw.yMin) * k]));
  let xMin = Infinity, yMin = Infinity, xMax = -Infinity, yMax = -Infinity;
  for (const p of polys) for (const [x, y] of p) {
    if (x < xMin) xMin = x; if (x > xMax) xMax = x;
    if (y < yMin) yMin = y; if (y > yMax) yMax = y;
  }
  if (xMin === Infinity) return null;
  return { xMin: raw.xMin + xMin / k, yMin: raw.yMin + yMin / k, xMax: raw.xMin + xMax / k, yMax: raw.yMin + yMax / k };
}
