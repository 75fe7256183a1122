// The stroke form: turning the raw points of a press into a kept stroke, the
// eraser, and the undo stacks. Font units, y up.
import type { Stroke } from '../glyphs/types';

/** A raw point as the pointer gave it: x, y, pen pressure (or null), time in ms. */
export type RawPoint = [number, number, number | null, number];

export interface DrawSettings {
  tool: string;
  size: number;
  angle: number;
  /** 0 to 100 */
  smooth: number;
}

type P = { x: number; y: number; p: number | null; t: number };

const dist = (a: { x: number; y: number }, b: { x: number; y: number }): number => Math.hypot(b.x - a.x, b.y - a.y);
const r2 = (v: number): number => Math.round(v * 100) / 100;

/** The even spacing of a tool's samples. */
export function spacingOf(tool: string, size: number): number {
  return tool === 'nib' ? Math.max(3, size * 0.08) : Math.max(3, size * 0.15);
}

/** The raw points of a press turned into a stroke of the stroke form. */
export function processStroke(raw: readonly RawPoint[], s: DrawSettings): Stroke {
  // 1. Keep a point only when it is at least 2 units from the last kept one.
  const kept: P[] = [];
  for (const r of raw) {
    if (!Array.isArray(r) || !Number.isFinite(r[0]) || !Number.isFinite(r[1])) continue;
    const q: P = { x: r[0], y: r[1], p: typeof r[2] === 'number' && Number.isFinite(r[2]) ? r[2] : null, t: Number.isFinite(r[3]) ? r[3] : 0 };
    if (!kept.length || dist(kept[kept.length - 1], q) >= 2) kept.push(q);
  }
  const stroke: Stroke = { tool: s.tool, size: s.size, angle: s.angle, pts: [] };
  if (!kept.length) return stroke;

  // 2. Smoothing: (previous + 2 × itself + next) / 4, first and last held.
  const passes = Math.round((Math.max(0, Math.min(100, s.smooth)) / 100) * 6);
  let pts = kept;
  for (let k = 0; k < passes && pts.length > 2; k++) {
    const next = pts.map((q) => ({ ...q }));
    for (let i = 1; i < pts.length - 1; i++) {
      next[i].x = (pts[i - 1].x + 2 * pts[i].x + pts[i + 1].x) / 4;
      next[i].y = (pts[i - 1].y + 2 * pts[i].y + pts[i + 1].y) / 4;
    }
    pts = next;
  }

  // 3. Resampling at an even spacing, interpolating every value.
  const sp = spacingOf(s.tool, s.size);
  const out: P[] = [{ ...pts[0] }];
  let since = 0;
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1], b = pts[i];
    const len = dist(a, b);
    if (len === 0) continue;
    let t0 = 0;
    while (since + len * (1 - t0) >= sp) {
      const t = t0 + (sp - since) / len;
      out.push({
        x: a.x + (b.x - a.x) * t,
        y: a.y + (b.y - a.y) * t,
        p: a.p !== null && b.p !== null ? a.p + (b.p - a.p) * t : a.p ?? b.p,
        t: a.t + (b.t - a.t) * t,
      });
      t0 = t;
      since = 0;
    }
    since += len * (1 - t0);
  }
  const last = pts[pts.length - 1];
  if (pts.length > 1 && dist(out[out.length - 1], last) > 0.5) out.push({ ...last });

  // 4. The brush's width factors.
  let w: number[] | null = null;
  if (s.tool === 'brush') {
    const n = out.length;
    if (out.some((q) => q.p !== null)) {
      w = out.map((q) => (q.p !== null ? 0.25 + 0.75 * Math.max(0, Math.min(1, q.p)) : 0.5));
    } else {
      w = out.map((q, i) => {
        if (i === 0) return 1;
        const v = dist(out[i - 1], q) / Math.max(1, q.t - out[i - 1].t);
        return Math.max(0.3, Math.min(1, 1.15 - 0.35 * v));
      });
    }
    for (let k = 0; k < 3 && n > 2; k++) {
      const prev: number[] = w;
      const f = prev.slice();
      for (let i = 1; i < n - 1; i++) f[i] = (prev[i - 1] + 2 * prev[i] + prev[i + 1]) / 4;
      w = f;
    }
    const tp = Math.max(2, Math.round(0.12 * n));
    w = (w as number[]).map((f, i) => f * (0.3 + 0.7 * Math.min(1, (i + 1) / tp, (n - i) / tp)));
  }

  // 5. Integers, and two decimals for the brush's factor.
  stroke.pts = out.map((q, i) => (w ? [Math.round(q.x), Math.round(q.y), r2(w[i])] : [Math.round(q.x), Math.round(q.y)]));
  return stroke;
}

// ---- the eraser ----

export const eraserRadius = (size: number): number => Math.max(8, size / 2);

/** How far from the eraser's centre a stroke's point is reached. */
export const reachOf = (radius: number, stroke: Stroke): number =>
  radius + 0.4 * (typeof stroke.size === 'number' && Number.isFinite(stroke.size) ? stroke.size : 0);

function insidePoly(x: number, y: number, poly: number[][]): boolean {
  let inside = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, yi] = poly[i], [xj, yj] = poly[j];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

/** Every coordinate of a stroke's points, densified to at most `step` units apart. */
function densify(pts: number[][], step: number): number[][] {
  if (pts.length < 2) return pts.map((p) => p.slice());
  const out: number[][] = [pts[0].slice()];
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1], b = pts[i];
    const n = Math.max(1, Math.ceil(Math.hypot(b[0] - a[0], b[1] - a[1]) / step));
    for (let k = 1; k <= n; k++) {
      const t = k / n;
      out.push(b.map((v, c) => (typeof a[c] === 'number' ? a[c] + (v - a[c]) * t : v)));
    }
  }
  return out;
}

/**
 * The eraser at one position. A stroke is touched only when one of its points
 * (densified) lies within the reach: the same circle decides both whether it is
 * touched and which points go, so an untouched stroke is never changed.
 */
export function eraseAt(strokes: readonly Stroke[], x: number, y: number, radius: number): { strokes: Stroke[]; cut: boolean } {
  const out: Stroke[] = [];
  let cut = false;
  for (const s of strokes) {
    const pts = Array.isArray(s.pts) ? s.pts.filter((p) => Array.isArray(p) && Number.isFinite(p[0]) && Number.isFinite(p[1])) : [];
    if (s.tool === 'shape') {
      const ring = Array.isArray(s.poly) && s.poly.length >= 3 ? s.poly : pts;
      const hit = (ring.length >= 3 && insidePoly(x, y, ring)) || ring.some((p) => Math.hypot(p[0] - x, p[1] - y) <= radius);
      if (hit) cut = true;
      else out.push(s);
      continue;
    }
    const reach = reachOf(radius, s);
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (const p of pts) {
      if (p[0] < x0) x0 = p[0];
      if (p[0] > x1) x1 = p[0];
      if (p[1] < y0) y0 = p[1];
      if (p[1] > y1) y1 = p[1];
    }
    if (!pts.length || x < x0 - reach || x > x1 + reach || y < y0 - reach || y > y1 + reach) {
      out.push(s);
      continue;
    }
    const dense = densify(pts, Math.max(3, radius / 4));
    const within = dense.map((p) => Math.hypot(p[0] - x, p[1] - y) <= reach);
    if (!within.some(Boolean)) {
      out.push(s);
      continue;
    }
    cut = true;
    let run: number[][] = [];
    const flush = (): void => {
      if (run.length >= 2) {
        const piece: Stroke = { tool: s.tool, size: s.size, pts: run.map((p) => p.map((v, c) => (c < 2 ? Math.round(v) : r2(v)))) };
        if (s.angle !== undefined) piece.angle = s.angle;
        out.push(piece);
      }
      run = [];
    };
    dense.forEach((p, i) => {
      if (within[i]) flush();
      else run.push(p);
    });
    flush();
  }
  return { strokes: out, cut };
}

// ---- undo ----

export const UNDO_LIMIT = 60;

interface Stack { undo: Stroke[][]; redo: Stroke[][] }

const copyHand = (hand: readonly Stroke[]): Stroke[] => JSON.parse(JSON.stringify(hand)) as Stroke[];

/** Undo and redo lists per style and character ("400:65"), in memory only. */
export class UndoStacks {
  private stacks = new Map<string, Stack>();

  private of(key: string): Stack {
    let s = this.stacks.get(key);
    if (!s) this.stacks.set(key, (s = { undo: [], redo: [] }));
    return s;
  }

  /** Notes the strokes as they were before a change; a new change clears redo. */
  push(key: string, before: readonly Stroke[]): void {
    const s = this.of(key);
    s.undo.push(copyHand(before));
    if (s.undo.length > UNDO_LIMIT) s.undo.splice(0, s.undo.length - UNDO_LIMIT);
    s.redo.length = 0;
  }

  /** The strokes to go back to, or null; the current ones go onto redo. */
  undo(key: string, current: readonly Stroke[]): Stroke[] | null {
    const s = this.of(key);
    const back = s.undo.pop();
    if (!back) return null;
    s.redo.push(copyHand(current));
    return back;
  }

  redo(key: string, current: readonly Stroke[]): Stroke[] | null {
    const s = this.of(key);
    const fwd = s.redo.pop();
    if (!fwd) return null;
    s.undo.push(copyHand(current));
    if (s.undo.length > UNDO_LIMIT) s.undo.splice(0, s.undo.length - UNDO_LIMIT);
    return fwd;
  }

  sizes(key: string): { undo: number; redo: number } {
    const s = this.stacks.get(key);
    return { undo: s?.undo.length ?? 0, redo: s?.redo.length ?? 0 };
  }

  clear(): void {
    this.stacks.clear();
  }
}

// ---- outlines as path text ----

/** Polygons as SVG path data: one closed sub-path of straight lines each, coordinates rounded. */
export function polysPath(polys: readonly (readonly (readonly number[])[])[]): string {
  let d = '';
  for (const poly of polys) {
    if (poly.length < 2) continue;
    d += 'M' + Math.round(poly[0][0]) + ' ' + Math.round(poly[0][1]);
    for (let i = 1; i < poly.length; i++) d += 'L' + Math.round(poly[i][0]) + ' ' + Math.round(poly[i][1]);
    d += 'Z';
  }
  return d;
}
