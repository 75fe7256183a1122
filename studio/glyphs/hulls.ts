// Stamping the tool's nib along a stroke, and the filled polygons of strokes.
import { difference, intersection, union } from './clip';
import type { Poly, Pt, Stroke } from './types';

/** A regular polygon on a circle of radius r, starting at angle 0. */
export function roundStamp(x: number, y: number, r: number): Pt[] {
  const n = Math.max(10, Math.min(28, Math.round(0.35 * r)));
  const out: Pt[] = [];
  for (let i = 0; i < n; i++) {
    const a = (i / n) * Math.PI * 2;
    out.push([x + Math.cos(a) * r, y + Math.sin(a) * r]);
  }
  return out;
}

/** A flat nib: a thin rectangle along the nib angle (degrees). */
export function nibStamp(x: number, y: number, size: number, angleDeg: number): Pt[] {
  const a = (angleDeg * Math.PI) / 180;
  const hx = Math.cos(a) * size / 2, hy = Math.sin(a) * size / 2;
  const t = Math.max(3, 0.07 * size);
  const nx = -Math.sin(a) * t / 2, ny = Math.cos(a) * t / 2;
  return [
    [x - hx - nx, y - hy - ny],
    [x + hx - nx, y + hy - ny],
    [x + hx + nx, y + hy + ny],
    [x - hx + nx, y - hy + ny],
  ];
}

/** Monotone-chain convex hull, counter-clockwise (y up), collinear points dropped. */
export function convexHull(points: Pt[]): Pt[] {
  const pts = points.slice().sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  if (pts.length < 3) return pts;
  const cross = (o: Pt, a: Pt, b: Pt): number => (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  const lower: Pt[] = [];
  for (const p of pts) {
    while (lower.length >= 2 && cross(lower[lower.length - 2], lower[lower.length - 1], p) <= 0) lower.pop();
    lower.push(p);
  }
  const upper: Pt[] = [];
  for (let i = pts.length - 1; i >= 0; i--) {
    const p = pts[i];
    while (upper.length >= 2 && cross(upper[upper.length - 2], upper[upper.length - 1], p) <= 0) upper.pop();
    upper.push(p);
  }
  lower.pop();
  upper.pop();
  return lower.concat(upper);
}

function num(v: unknown, d: number): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : d;
}

function stampAt(s: Stroke, p: number[]): Pt[] {
  const x = num(p[0], 0), y = num(p[1], 0);
  const size = num(s.size, 0);
  if (s.tool === 'nib') return nibStamp(x, y, size, num(s.angle, 0));
  const w = s.tool === 'brush' ? num(p[2], 1) : 1;
  return roundStamp(x, y, Math.max(1.5, (size / 2) * w));
}

function shapePoly(s: Stroke): Poly {
  const ring = Array.isArray(s.poly) && s.poly.length >= 3 ? s.poly : s.pts;
  return (ring || []).filter((p) => Array.isArray(p)).map((p) => [num(p[0], 0), num(p[1], 0)] as Pt);
}

/** The stamp hulls of one stroke. */
export function strokeHulls(s: Stroke): Poly[] {
  if (!s || typeof s !== 'object') return [];
  if (s.tool === 'shape') {
    if ((s.op ?? 'add') !== 'add') return [];
    const p = shapePoly(s);
    return p.length >= 3 ? [p] : [];
  }
  const pts = Array.isArray(s.pts) ? s.pts.filter((p) => Array.isArray(p) && p.length >= 2) : [];
  if (!pts.length) return [];
  if (pts.length === 1) return [convexHull(stampAt(s, pts[0]))];
  const out: Poly[] = [];
  let prev = stampAt(s, pts[0]);
  for (let i = 1; i < pts.length; i++) {
    const cur = stampAt(s, pts[i]);
    out.push(convexHull(prev.concat(cur)));
    prev = cur;
  }
  return out;
}

/** The filled polygons of a list of strokes, in drawing order, shapes cutting and intersecting. */
export function handPolysRaw(strokes: Stroke[]): Poly[] {
  let list: Poly[] = [];
  for (const s of strokes || []) {
    if (!s || typeof s !== 'object') continue;
    if (s.tool === 'shape' && (s.op === 'sub' || s.op === 'int')) {
      if (!list.length) continue;
      const u = union(list);
      if (!u.length) { list = []; continue; }
      const clip = shapePoly(s);
      list = s.op === 'sub' ? difference(u, clip.length >= 3 ? [clip] : []) : intersection(u, clip.length >= 3 ? [clip] : []);
      continue;
    }
    for (const h of strokeHulls(s)) list.push(h);
  }
  return union(list);
}
