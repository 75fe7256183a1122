// The pen tutorial's rules that need no page: the drawing, its path, the six
// steps with their ghosts and checks, the undo states and what is stored.

export const W = 1000;
export const H = 680;
export const STORE_KEY = 'kernwell:pen';
export const UNDO_MAX = 80;

export interface Pt {
  x: number;
  y: number;
}
export interface PenPoint extends Pt {
  in: Pt | null;
  out: Pt | null;
}
export interface Drawing {
  points: PenPoint[];
  closed: boolean;
}

const num = (v: number, lo: number, hi: number): number => (Number.isNaN(v) ? lo : Math.min(hi, Math.max(lo, v)));

/** A position kept inside the drawing area. */
export function clampPt(p: Pt): Pt {
  return { x: num(p.x, 0, W), y: num(p.y, 0, H) };
}

export const emptyDrawing = (): Drawing => ({ points: [], closed: false });

export function copyDrawing(d: Drawing): Drawing {
  return {
    closed: d.closed,
    points: d.points.map((p) => ({ x: p.x, y: p.y, in: p.in && { ...p.in }, out: p.out && { ...p.out } })),
  };
}

const dist = (a: Pt, b: Pt): number => Math.hypot(a.x - b.x, a.y - b.y);
const len = (p: PenPoint, h: Pt | null): number => (h ? dist(p, h) : 0);

/** How far two handles of a point are from one straight line, in degrees (null without two real handles). */
export function bend(p: PenPoint): number | null {
  if (!p.in || !p.out || len(p, p.in) < 0.5 || len(p, p.out) < 0.5) return null;
  const a = Math.atan2(p.in.y - p.y, p.in.x - p.x);
  const b = Math.atan2(p.out.y - p.y, p.out.x - p.x);
  let d = Math.abs(a - b) * (180 / Math.PI);
  if (d > 180) d = 360 - d;
  return 180 - d;
}

/** A smooth point: both handles in one straight line, within 3 degrees. */
export function isSmooth(p: PenPoint): boolean {
  const b = bend(p);
  return b !== null && b <= 3;
}

const n1 = (v: number): string => (Math.round(v * 10) / 10).toFixed(1);
const xy = (p: Pt): string => `${n1(p.x)} ${n1(p.y)}`;

/** The path of a drawing: cubic where either handle exists, else straight. */
export function pathOf(d: Drawing): string {
  const ps = d.points;
  if (!ps.length) return '';
  const seg = (a: PenPoint, b: PenPoint): string =>
    a.out || b.in ? ` C${xy(a.out ?? a)} ${xy(b.in ?? b)} ${xy(b)}` : ` L${xy(b)}`;
  let s = `M${xy(ps[0])}`;
  for (let i = 1; i < ps.length; i++) s += seg(ps[i - 1], ps[i]);
  if (d.closed && ps.length > 2) s += seg(ps[ps.length - 1], ps[0]) + ' Z';
  return s;
}

function box(ps: readonly Pt[]): { x0: number; y0: number; x1: number; y1: number } {
  const xs = ps.map((p) => p.x);
  const ys = ps.map((p) => p.y);
  return { x0: Math.min(...xs), y0: Math.min(...ys), x1: Math.max(...xs), y1: Math.max(...ys) };
}

/** An out-handle lying within 12 degrees of flat or upright. */
function straightHandle(p: PenPoint): boolean {
  if (!p.out || len(p, p.out) < 0.5) return false;
  const a = Math.abs(Math.atan2(p.out.y - p.y, p.out.x - p.x) * (180 / Math.PI)) % 90;
  return a <= 12 || a >= 78;
}

export interface Step {
  title: string;
  ghost: string;
  how: string;
  pim: string;
  /** the first failing sentence, or null when the drawing passes */
  check: (d: Drawing) => string | null;
  /** the sticker flag raised the first time the step passes */
  flag?: string;
}

const K = 0.5523 * 190;

export const STEPS: readonly Step[] = [
  {
    title: 'click, click, click.',
    ghost: 'M300 520 L500 180 L700 520 Z',
    how: 'Click once on each corner of the triangle, then click the first point again to close it.',
    pim: 'A point is a promise. Make three, and keep them.',
    check: (d) => {
      if (d.points.length < 3) return 'Place three points.';
      if (!d.closed) return 'Now click the first point to close the triangle.';
      return null;
    },
  },
  {
    title: 'drag for a curve.',
    ghost: 'M220 470 C320 200 680 200 780 470',
    how: 'Click where the curve starts. Where it ends, press and drag upwards before you let go: the handle pulls the line into a curve.',
    pim: 'A handle is where the line wants to go. Pull, and it follows.',
    check: (d) => {
      if (d.points.length < 2) return 'Place two points. Drag on the second one.';
      if (!d.points.some((p) => len(p, p.out) > 30)) return 'Press and drag as you place a point, so a handle comes out of it.';
      return null;
    },
  },
  {
    title: 'a smooth point.',
    ghost: 'M180 440 C260 300 400 340 500 340 C600 340 740 380 820 240',
    how: 'Click at the start, press and drag sideways at the middle, then click at the end. The middle point gets two handles in one line.',
    pim: 'Smooth points keep a curve flowing. No bumps, no kinks.',
    check: (d) => {
      if (d.points.length < 3) return 'Three points: the middle one dragged.';
      const inner = d.points.slice(1, -1);
      const ok = inner.some((p) => len(p, p.in) > 20 && len(p, p.out) > 20 && (bend(p) ?? 180) < 8);
      if (!ok) return 'Drag on the middle point so it has two handles in a straight line.';
      return null;
    },
    flag: 'anchor',
  },
  {
    title: 'a corner point.',
    ghost: 'M220 460 C260 320 420 260 500 220 C580 260 740 320 780 460',
    how: 'Drag out a point at the top of the arch, then switch Corner on (or hold Alt) and drag one of its handles down the other side.',
    pim: 'A corner is a decision. The line stops and turns.',
    check: (d) => {
      const ok = d.points.some((p) => len(p, p.in) > 15 && len(p, p.out) > 15 && (bend(p) ?? 0) > 25);
      if (!ok) return 'Give a point two handles, then drag one of them with Corner on, so they no longer line up.';
      return null;
    },
  },
  {
    title: 'points at the extremes.',
    ghost: `M500 150 C${500 + K} 150 690 ${340 - K} 690 340 C690 ${340 + K} ${500 + K} 530 500 530 C${500 - K} 530 310 ${340 + K} 310 340 C310 ${340 - K} ${500 - K} 150 500 150 Z`,
    how: 'Put a point on the top, right, bottom and left of the circle, dragging each handle flat or straight up and down, then close it.',
    pim: 'Extremes first. Then a curve only has to get from one to the next.',
    check: (d) => {
      const ps = d.points;
      if (ps.length < 4) return 'Four points: top, right, bottom, left.';
      if (ps.length > 6) return 'Fewer points. Four is all an o needs; start over and try four.';
      if (!d.closed) return 'Close it: click the first point.';
      if (ps.filter(straightHandle).length < 4) return 'Straighten the handles: each one flat or straight up and down.';
      const b = box(ps);
      const cx = (b.x0 + b.x1) / 2;
      const cy = (b.y0 + b.y1) / 2;
      const w = b.x1 - b.x0;
      if (Math.abs(cx - 500) > 90 || Math.abs(cy - 340) > 90 || w < 220 || w > 520) {
        return 'Close. Now match the ghost: points on its top, right, bottom and left.';
      }
      return null;
    },
    flag: 'extremes',
  },
  {
    title: 'a letter.',
    ghost: 'M300 560 L300 200 L380 200 C440 170 700 160 700 360 L700 560 L620 560 L620 370 C620 270 460 270 380 400 L380 560 Z',
    how: 'Trace the n: straight clicks for the stems, drags for the shoulder and its inside, and close it where you began.',
    pim: 'Every letter is only points and handles. You know them all now.',
    check: (d) => {
      const ps = d.points;
      if (ps.length < 6) return 'An n needs a few more points: the stem, the shoulder, the right side.';
      if (overlap(box(ps), { x0: 300, y0: 190, x1: 700, y1: 560 }) < 0.5) return 'Draw over the ghost n, about its size.';
      if (!d.closed) return 'Close it: click the first point.';
      return null;
    },
    flag: 'pen',
  },
];

type Box = { x0: number; y0: number; x1: number; y1: number };
/** Intersection over union of two boxes. */
export function overlap(a: Box, b: Box): number {
  const iw = Math.max(0, Math.min(a.x1, b.x1) - Math.max(a.x0, b.x0));
  const ih = Math.max(0, Math.min(a.y1, b.y1) - Math.max(a.y0, b.y0));
  const inter = iw * ih;
  const union = (a.x1 - a.x0) * (a.y1 - a.y0) + (b.x1 - b.x0) * (b.y1 - b.y0) - inter;
  return union > 0 ? inter / union : 0;
}

export const PASSED = 'That is it.';

/** The sentence a step shows for a drawing, and whether it passes. */
export function judge(step: number, d: Drawing): { ok: boolean; say: string } {
  const s = STEPS[step]?.check(d) ?? null;
  return { ok: s === null, say: s ?? PASSED };
}

// ---- what is stored ----

export interface Progress {
  at: number;
  done: number[];
}

export function readProgress(raw: string | null): Progress {
  let v: unknown = null;
  try {
    v = raw ? JSON.parse(raw) : null;
  } catch {
    v = null;
  }
  const o = v && typeof v === 'object' ? (v as Record<string, unknown>) : {};
  const ok = (n: unknown): n is number => Number.isInteger(n) && (n as number) >= 0 && (n as number) < STEPS.length;
  const at = ok(o.at) ? o.at : 0;
  const done = Array.isArray(o.done) ? [...new Set(o.done.filter(ok))].sort((a, b) => a - b) : [];
  return { at, done };
}

// ---- undo ----

/** The drawing's earlier states, newest last, at most UNDO_MAX. */
export class Undo {
  private states: Drawing[] = [];
  keep(d: Drawing): void {
    this.states.push(copyDrawing(d));
    if (this.states.length > UNDO_MAX) this.states.shift();
  }
  take(): Drawing | null {
    return this.states.pop() ?? null;
  }
  clear(): void {
    this.states = [];
  }
  get size(): number {
    return this.states.length;
  }
}

// ---- editing ----

/** Delete: opens a closed shape, or else removes the last point. False when nothing changes. */
export function removeLast(d: Drawing): boolean {
  if (d.closed) {
    d.closed = false;
    return true;
  }
  if (!d.points.length) return false;
  d.points.pop();
  return true;
}

/** A new point's handles while dragging it out: the out-handle at the pointer, the in-handle mirrored (none with Corner). */
export function pullHandles(p: PenPoint, at: Pt, corner: boolean): void {
  const q = clampPt(at);
  p.out = q;
  p.in = corner ? null : clampPt({ x: 2 * p.x - q.x, y: 2 * p.y - q.y });
}

/** Moves a point with its handles. */
export function movePoint(p: PenPoint, at: Pt): void {
  const q = clampPt(at);
  const dx = q.x - p.x;
  const dy = q.y - p.y;
  p.x = q.x;
  p.y = q.y;
  if (p.in) p.in = clampPt({ x: p.in.x + dx, y: p.in.y + dy });
  if (p.out) p.out = clampPt({ x: p.out.x + dx, y: p.out.y + dy });
}

/** Moves one handle; unless Corner, the other turns to stay in line on the opposite side, at its own length. */
export function moveHandle(p: PenPoint, which: 'in' | 'out', at: Pt, corner: boolean): void {
  const q = clampPt(at);
  p[which] = q;
  const other = which === 'in' ? 'out' : 'in';
  const o = p[other];
  if (corner || !o) return;
  const keep = dist(p, o);
  const d = dist(p, q);
  if (d < 0.5) return;
  p[other] = clampPt({ x: p.x - ((q.x - p.x) / d) * keep, y: p.y - ((q.y - p.y) / d) * keep });
}
