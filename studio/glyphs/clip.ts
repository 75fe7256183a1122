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

function run(type: 'union' | 'diff' | 'int', subject: Poly[], clip: Poly[]): Poly[] {
  if (!lib) return type === 'union' ? subject : subject;
  const c = new lib.Clipper();
  c.AddPaths(toInt(subject), lib.PolyType.ptSubject, true);
  if (clip.length) c.AddPaths(toInt(clip), lib.PolyType.ptClip, true);
  const sol: { X: number; Y: number }[][] = [];
  const ct = type === 'union' ? lib.ClipType.ctUnion : type === 'diff' ? lib.ClipType.ctDifference : lib.ClipType.ctIntersection;
  c.Execute(ct, sol, lib.PolyFillType.pftNonZero, lib.PolyFillType.pftNonZero);
  return fromInt(sol);
}

/** The union of the polygons (non-zero fill). */
export function union(polys: Poly[]): Poly[] {
  if (!polys.length) return [];
  return run('union', polys, []);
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
