// The geometry of the shapes tool, in font units (y up): outlines of the five
// kinds, their handles, resizing with the opposite side fixed, turning, the path
// pen's curves, and the stroke a kept shape becomes. No page access here.
import type { Stroke } from '../glyphs/types';
import type { EditShape, PathPoint, ShapeKind, ShapeOp, XY } from './types';

export const ELLIPSE_POINTS = 72;
export const CAP_SEGMENT = 17;
export const PATH_SAMPLES = 24;
export const MIN_SIDE = 8;
export const CLICK_LIMIT = 6;
export const CLICK_FACTOR = 0.42;

const TAU = Math.PI * 2;

/** A local point (relative to the centre, before turning) in font units. */
export function toWorld(s: EditShape, lx: number, ly: number): XY {
  const c = Math.cos(s.rot), n = Math.sin(s.rot);
  return [s.cx + lx * c - ly * n, s.cy + lx * n + ly * c];
}

/** A font-unit point in the shape's own frame (relative to the centre, unturned). */
export function toLocal(s: EditShape, x: number, y: number): XY {
  const c = Math.cos(s.rot), n = Math.sin(s.rot);
  const dx = x - s.cx, dy = y - s.cy;
  return [dx * c + dy * n, -dx * n + dy * c];
}

/** A capsule around the segment a–b: two half circles of 17 points each. */
export function capsule(a: XY, b: XY, width: number): XY[] {
  const r = Math.max(2, width / 2);
  const ang = Math.atan2(b[1] - a[1], b[0] - a[0]);
  const out: XY[] = [];
  // around b from the right side to the left side, then around a back again
  for (let i = 0; i < CAP_SEGMENT; i++) {
    const t = ang - Math.PI / 2 + (Math.PI * i) / (CAP_SEGMENT - 1);
    out.push([b[0] + r * Math.cos(t), b[1] + r * Math.sin(t)]);
  }
  for (let i = 0; i < CAP_SEGMENT; i++) {
    const t = ang + Math.PI / 2 + (Math.PI * i) / (CAP_SEGMENT - 1);
    out.push([a[0] + r * Math.cos(t), a[1] + r * Math.sin(t)]);
  }
  return out;
}

/** The outline of a shape being edited, counter-clockwise, in font units. */
export function outline(s: EditShape): XY[] {
  if (s.kind === 'line') return capsule(s.a, s.b, s.lw);
  const hw = s.w / 2, hh = s.h / 2;
  const local: XY[] = [];
  if (s.kind === 'rect') local.push([-hw, -hh], [hw, -hh], [hw, hh], [-hw, hh]);
  else if (s.kind === 'ellipse') {
    for (let i = 0; i < ELLIPSE_POINTS; i++) {
      const t = (TAU * i) / ELLIPSE_POINTS;
      local.push([hw * Math.cos(t), hh * Math.sin(t)]);
    }
  } else if (s.kind === 'poly') {
    const n = clampSides(s.sides);
    for (let i = 0; i < n; i++) {
      const t = Math.PI / 2 + (TAU * i) / n;
      local.push([hw * Math.cos(t), hh * Math.sin(t)]);
    }
  } else for (const [u, v] of s.rel) local.push([u * s.w, v * s.h]);
  return local.map(([x, y]) => toWorld(s, x, y));
}

export const clampSides = (n: unknown): number => (Number.isFinite(n) ? Math.max(3, Math.min(12, Math.round(n as number))) : 6);

/** The stroke a kept shape becomes: its outline rounded, the ring closed in `pts`. */
export function shapeStroke(s: EditShape): Stroke | null {
  const ring: number[][] = [];
  for (const [x, y] of outline(s)) {
    const p = [Math.round(x), Math.round(y)];
    const last = ring[ring.length - 1];
    if (!last || last[0] !== p[0] || last[1] !== p[1]) ring.push(p);
  }
  if (ring.length > 1 && ring[0][0] === ring[ring.length - 1][0] && ring[0][1] === ring[ring.length - 1][1]) ring.pop();
  if (ring.length < 3) return null;
  return { tool: 'shape', op: s.op, kind: s.kind, poly: ring, pts: ring.concat([ring[0].slice()]), size: 0 };
}

/** A box shape dragged from `p0` to `p` (Shift: even sides; Alt: from the centre). */
export function dragBox(kind: ShapeKind, op: ShapeOp, sides: number, p0: XY, p: XY, even: boolean, fromCentre: boolean): EditShape {
  let dx = p[0] - p0[0], dy = p[1] - p0[1];
  if (even) {
    const m = Math.max(Math.abs(dx), Math.abs(dy));
    dx = (dx < 0 ? -1 : 1) * m;
    dy = (dy < 0 ? -1 : 1) * m;
  }
  const base = { kind, op, sides, rot: 0, a: p0, b: p0, lw: 0, rel: [] as XY[] };
  if (fromCentre) return { ...base, cx: p0[0], cy: p0[1], w: Math.abs(dx) * 2, h: Math.abs(dy) * 2 };
  return { ...base, cx: p0[0] + dx / 2, cy: p0[1] + dy / 2, w: Math.abs(dx), h: Math.abs(dy) };
}

/** A line dragged from `a` to `p` (Shift: angles in steps of 45°). */
export function dragLine(op: ShapeOp, sides: number, a: XY, p: XY, width: number, straight: boolean): EditShape {
  let b: XY = p;
  if (straight) {
    const len = Math.hypot(p[0] - a[0], p[1] - a[1]);
    const ang = Math.round(Math.atan2(p[1] - a[1], p[0] - a[0]) / (Math.PI / 4)) * (Math.PI / 4);
    b = [a[0] + len * Math.cos(ang), a[1] + len * Math.sin(ang)];
  }
  return lineShape(op, sides, a, b, width);
}

export function lineShape(op: ShapeOp, sides: number, a: XY, b: XY, width: number): EditShape {
  const s: EditShape = { kind: 'line', op, sides, cx: 0, cy: 0, w: 0, h: 0, rot: 0, a, b, lw: Math.max(8, width), rel: [] };
  return syncLine(s);
}

/** A line's box follows its ends. */
export function syncLine(s: EditShape): EditShape {
  s.cx = (s.a[0] + s.b[0]) / 2;
  s.cy = (s.a[1] + s.b[1]) / 2;
  s.w = Math.hypot(s.b[0] - s.a[0], s.b[1] - s.a[1]);
  s.h = s.lw;
  s.rot = Math.atan2(s.b[1] - s.a[1], s.b[0] - s.a[0]);
  return s;
}

/** Whether a finished drag is too small to be meant: then a shape at letter size replaces it. */
export function tooSmall(s: EditShape): boolean {
  if (s.kind === 'line') return Math.hypot(s.b[0] - s.a[0], s.b[1] - s.a[1]) < CLICK_LIMIT;
  return s.w < CLICK_LIMIT && s.h < CLICK_LIMIT;
}

/** The shape a click makes: 0.42 × the cap height, centred on the press (a line that long, level). */
export function clickShape(kind: ShapeKind, op: ShapeOp, sides: number, at: XY, cap: number, width: number): EditShape {
  const size = CLICK_FACTOR * (cap > 0 ? cap : 700);
  if (kind === 'line') return lineShape(op, sides, [at[0] - size / 2, at[1]], [at[0] + size / 2, at[1]], width);
  return { kind, op, sides, cx: at[0], cy: at[1], w: size, h: size, rot: 0, a: at, b: at, lw: 0, rel: [] };
}

/** Size handles as their local signs: corners and edge middles. */
export const HANDLES: XY[] = [[-1, -1], [0, -1], [1, -1], [1, 0], [1, 1], [0, 1], [-1, 1], [-1, 0]];

export function handlePoint(s: EditShape, h: XY): XY {
  return toWorld(s, (h[0] * s.w) / 2, (h[1] * s.h) / 2);
}

/** The turning handle: `lift` font units above the top edge. */
export function turnPoint(s: EditShape, lift: number): XY {
  return toWorld(s, 0, s.h / 2 + lift);
}

/**
 * Resizes with the side (or corner) opposite the handle fixed, each side at least 8.
 * Shift on a corner keeps the proportions. Returns a new shape.
 */
export function resize(s0: EditShape, h: XY, p: XY, keepRatio: boolean): EditShape {
  const s = { ...s0 };
  const [lx, ly] = toLocal(s0, p[0], p[1]);
  const ax = (-h[0] * s0.w) / 2, ay = (-h[1] * s0.h) / 2;
  let w = h[0] ? Math.max(MIN_SIDE, h[0] * (lx - ax)) : s0.w;
  let hh = h[1] ? Math.max(MIN_SIDE, h[1] * (ly - ay)) : s0.h;
  if (keepRatio && h[0] && h[1] && s0.w > 0 && s0.h > 0) {
    const k = Math.max(w / s0.w, hh / s0.h, MIN_SIDE / s0.w, MIN_SIDE / s0.h);
    w = s0.w * k;
    hh = s0.h * k;
  }
  // the new centre in local terms: the fixed anchor plus half the new size towards the handle
  const ncx = h[0] ? ax + (h[0] * w) / 2 : 0;
  const ncy = h[1] ? ay + (h[1] * hh) / 2 : 0;
  const [cx, cy] = toWorld(s0, ncx, ncy);
  s.cx = cx;
  s.cy = cy;
  s.w = w;
  s.h = hh;
  return s;
}

/** Turns the shape so its top points at `p` (Shift: steps of 15°). */
export function turnTo(s0: EditShape, p: XY, steps: boolean): EditShape {
  let rot = Math.atan2(p[1] - s0.cy, p[0] - s0.cx) - Math.PI / 2;
  if (steps) rot = Math.round(rot / (Math.PI / 12)) * (Math.PI / 12);
  rot = Math.atan2(Math.sin(rot), Math.cos(rot));
  return { ...s0, rot };
}

export function moveBy(s0: EditShape, dx: number, dy: number): EditShape {
  const s = { ...s0, cx: s0.cx + dx, cy: s0.cy + dy };
  if (s0.kind === 'line') {
    s.a = [s0.a[0] + dx, s0.a[1] + dy];
    s.b = [s0.b[0] + dx, s0.b[1] + dy];
  }
  return s;
}

/** Whether a point is inside a closed polygon (even-odd). */
export function inside(poly: XY[], x: number, y: number): boolean {
  let hit = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, yi] = poly[i], [xj, yj] = poly[j];
    if ((yi > y) !== (yj > y) && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) hit = !hit;
  }
  return hit;
}

/** The path pen's outline: straight between plain points, 24 samples a curved segment. */
export function samplePath(pts: PathPoint[], closed: boolean): XY[] {
  const out: XY[] = [];
  const n = pts.length;
  if (!n) return out;
  out.push([pts[0].x, pts[0].y]);
  const last = closed ? n : n - 1;
  for (let i = 0; i < last; i++) {
    const p = pts[i], q = pts[(i + 1) % n];
    if (p.hout || q.hin) {
      const c1 = p.hout ?? [p.x, p.y], c2 = q.hin ?? [q.x, q.y];
      for (let k = 1; k <= PATH_SAMPLES; k++) {
        const t = k / PATH_SAMPLES, u = 1 - t;
        out.push([
          u * u * u * p.x + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t * t * t * q.x,
          u * u * u * p.y + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t * t * t * q.y,
        ]);
      }
    } else out.push([q.x, q.y]);
  }
  // a closed outline ends where it starts: drop the repeated first point
  if (closed && out.length > 1) {
    const a = out[0], b = out[out.length - 1];
    if (Math.abs(a[0] - b[0]) < 1e-9 && Math.abs(a[1] - b[1]) < 1e-9) out.pop();
  }
  return out;
}

/** A closed path as an editable shape: its outline relative to the centre and size of its box. */
export function pathShape(op: ShapeOp, sides: number, ring: XY[]): EditShape {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const [x, y] of ring) {
    x0 = Math.min(x0, x);
    y0 = Math.min(y0, y);
    x1 = Math.max(x1, x);
    y1 = Math.max(y1, y);
  }
  const w = Math.max(1, x1 - x0), h = Math.max(1, y1 - y0);
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  return { kind: 'path', op, sides, cx, cy, w, h, rot: 0, a: [cx, cy], b: [cx, cy], lw: 0, rel: ring.map(([x, y]) => [(x - cx) / w, (y - cy) / h] as XY) };
}

/** Another kind for the same box (rectangles, ellipses and polygons). */
export function reshape(s: EditShape, kind: ShapeKind): EditShape {
  return { ...s, kind };
}
