// Polygon union, difference, intersection and offsetting through Clipper, on
// integers at eight times font-unit resolution.
import ClipperLib from 'clipper-lib';
import type { Poly } from './types';

export const CLIP_SCALE = 8;

type Lib = typeof ClipperLib;
let lib: Lib | null = ClipperLib ?? null;

/** Lets tests (and pages without the library) run the fallbacks. */
export function setClipper(next: Lib | null): void {
  lib = next;
}

function toInt(polys: Poly[]): { X: number; Y: number }[][] {
  const out: { X: number; Y: number }[][] = [];
  for (const p of polys) {
    if (p.length < 3) continue;
    const path = new Array(p.length);
    for (let i = 0; i < p.length; i++) path[i] = { X: Math.round(p[i][0] * CLIP_SCALE), Y: Math.round(p[i][1] * CLIP_SCALE) };
    out.push(path);
  }
  return out;
}

function fromInt(paths: { X: number; Y: number }[][]): Poly[] {
  const out: Poly[] = [];
  for (const path of paths) {
    if (path.length < 3) continue;
    out.push(path.map((q) => [q.X / CLIP_SCALE, q.Y / CLIP_SCALE]));
  }
  return out;
}

export type FillRule = 'nonzero' | 'evenodd';

function run(type: 'union' | 'diff' | 'int', subject: Poly[], clip: Poly[], rule: FillRule = 'nonzero'): Poly[] {
  if (!lib) return subject;
  const c = new lib.Clipper();
  c.AddPaths(toInt(subject), lib.PolyType.ptSubject, true);
  if (clip.length) c.AddPaths(toInt(clip), lib.PolyType.ptClip, true);
  const sol: { X: number; Y: number }[][] = [];
  const ct = type === 'union' ? lib.ClipType.ctUnion : type === 'diff' ? lib.ClipType.ctDifference : lib.ClipType.ctIntersection;
  const subjectFill = rule === 'evenodd' ? lib.PolyFillType.pftEvenOdd : lib.PolyFillType.pftNonZero;
  c.Execute(ct, sol, subjectFill, lib.PolyFillType.pftNonZero);
  return fromInt(sol);
}

/** The union of the polygons (non-zero fill, or even-odd when asked). */
export function union(polys: Poly[], rule: FillRule = 'nonzero'): Poly[] {
  if (!polys.length) return [];
  return run('union', polys, [], rule);
}

/** The subject with the clip cut away. */
export function difference(subject: Poly[], clip: Poly[]): Poly[] {
  return run('diff', subject, clip);
}

/** Where the subject and the clip overlap. */
export function intersection(subject: Poly[], clip: Poly[]): Poly[] {
  return run('int', subject, clip);
}

/** Grows (d > 0) or shrinks (d < 0) closed polygons by d font units, round joins. */
export function offset(polys: Poly[], d: number): Poly[] {
  if (!lib || !polys.length) return polys;
  const o = new lib.ClipperOffset(2, 0.3 * CLIP_SCALE);
  o.AddPaths(toInt(polys), lib.JoinType.jtRound, lib.EndType.etClosedPolygon);
  const sol: { X: number; Y: number }[][] = [];
  o.Execute(sol, d * CLIP_SCALE);
  return fromInt(sol);
}

export interface OffsetPath {
  pts: Poly;
  /** A closed line (stroked on both sides), or an open one with its ends. */
  end: 'closed' | 'butt' | 'square' | 'round';
}

/**
 * The region within d of lines (a stroke's ink): joins "miter" (up to `miter` times d from
 * the corner, squared beyond), "round" or "bevel" (squared at d); `arc` is the largest
 * distance a round join or end may stray from the true arc. Without Clipper, nothing.
 */
export function offsetLines(paths: OffsetPath[], d: number, join: 'miter' | 'round' | 'bevel', miter: number, arc: number): Poly[] {
  if (!lib || !paths.length || !(d > 0)) return [];
  const o = new lib.ClipperOffset(Math.max(2, miter), Math.max(0.25, arc * CLIP_SCALE));
  const jt = join === 'round' ? lib.JoinType.jtRound : join === 'bevel' ? lib.JoinType.jtSquare : lib.JoinType.jtMiter;
  const ends = { closed: lib.EndType.etClosedLine, butt: lib.EndType.etOpenButt, square: lib.EndType.etOpenSquare, round: lib.EndType.etOpenRound };
  for (const end of ['closed', 'butt', 'square', 'round'] as const) {
    const group = paths.filter((p) => p.end === end && p.pts.length).map((p) => p.pts.map((q) => ({ X: Math.round(q[0] * CLIP_SCALE), Y: Math.round(q[1] * CLIP_SCALE) })));
    if (group.length) o.AddPaths(group, jt, ends[end]);
  }
  const sol: { X: number; Y: number }[][] = [];
  o.Execute(sol, d * CLIP_SCALE);
  return fromInt(sol);
}

/** Signed area (positive when counter-clockwise with y up). */
export function area(p: Poly): number {
  let a = 0;
  for (let i = 0, j = p.length - 1; i < p.length; j = i++) a += (p[j][0] - p[i][0]) * (p[j][1] + p[i][1]);
  return a / 2;
}

/** Total filled area of polygons in non-zero fill (holes counted negative by their winding). */
export function totalArea(polys: Poly[]): number {
  let a = 0;
  for (const p of polys) a += area(p);
  return Math.abs(a);
}
