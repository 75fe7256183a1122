// Drawing to react: a forgiving recognizer of four shapes (strokes resampled,
// normalised and compared with each shape in either direction) and a judge
// that adds what makes each shape that shape. Strokes are in pad units
// (0 to 100, y down).

export type Shape = 'heart' | 'check' | 'underline' | 'circle';
export const SHAPES: readonly Shape[] = ['heart', 'check', 'underline', 'circle'];
export const NAMES: Record<Shape, string> = { heart: 'a heart', check: 'a check', underline: 'an underline', circle: 'a circle' };

export interface P {
  x: number;
  y: number;
}
export type Strokes = readonly (readonly P[])[];

const N = 48;
/** the most strokes and points per stroke looked at: more is a scribble, and its rest says nothing new */
const MAX_STROKES = 40;
const MAX_POINTS = 20000;

const d = (a: P, b: P): number => Math.hypot(a.x - b.x, a.y - b.y);
const clamp = (v: number): number => Math.min(100, Math.max(0, v));

/** Strokes with only real points, held to the pad. */
export function clean(strokes: unknown): P[][] {
  if (!Array.isArray(strokes)) return [];
  const out: P[][] = [];
  for (const s of strokes.slice(0, MAX_STROKES)) {
    if (!Array.isArray(s)) continue;
    const pts: P[] = [];
    for (const p of s.slice(0, MAX_POINTS)) {
      const x = p && typeof p === 'object' ? Number((p as P).x) : NaN;
      const y = p && typeof p === 'object' ? Number((p as P).y) : NaN;
      if (Number.isFinite(x) && Number.isFinite(y)) pts.push({ x: clamp(x), y: clamp(y) });
    }
    if (pts.length) out.push(pts);
  }
  return out;
}

function pathLength(pts: readonly P[]): number {
  let l = 0;
  for (let i = 1; i < pts.length; i++) l += d(pts[i - 1], pts[i]);
  return l;
}

/** N points evenly along the path; nothing for a path of length 0. */
export function resample(pts: readonly P[], n = N): P[] {
  const total = pathLength(pts);
  if (!(total > 0)) return [];
  const step = total / (n - 1);
  const out: P[] = [{ ...pts[0] }];
  let acc = 0;
  let prev = pts[0];
  for (let i = 1; i < pts.length && out.length < n; i++) {
    const cur = pts[i];
    let seg = d(prev, cur);
    while (acc + seg >= step && seg > 0 && out.length < n) {
      const t = (step - acc) / seg;
      const q = { x: prev.x + t * (cur.x - prev.x), y: prev.y + t * (cur.y - prev.y) };
      out.push(q);
      prev = q;
      seg = d(prev, cur);
      acc = 0;
    }
    acc += seg;
    prev = cur;
  }
  while (out.length < n) out.push({ ...pts[pts.length - 1] });
  return out;
}

interface Box {
  x0: number;
  y0: number;
  w: number;
  h: number;
}
function boxOf(pts: readonly P[]): Box {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const p of pts) {
    if (p.x < x0) x0 = p.x;
    if (p.y < y0) y0 = p.y;
    if (p.x > x1) x1 = p.x;
    if (p.y > y1) y1 = p.y;
  }
  return { x0, y0, w: x1 - x0, h: y1 - y0 };
}

/** Centroid at the origin, the larger side of the box 1. */
export function normalise(pts: readonly P[]): P[] {
  if (!pts.length) return [];
  const cx = pts.reduce((s, p) => s + p.x, 0) / pts.length;
  const cy = pts.reduce((s, p) => s + p.y, 0) / pts.length;
  const b = boxOf(pts);
  const k = Math.max(b.w, b.h) || 1;
  return pts.map((p) => ({ x: (p.x - cx) / k, y: (p.y - cy) / k }));
}

const arc = (cx: number, cy: number, r: number, a0: number, a1: number, n: number): P[] =>
  Array.from({ length: n }, (_, i) => {
    const a = a0 + ((a1 - a0) * i) / (n - 1);
    return { x: cx + r * Math.cos(a), y: cy + r * Math.sin(a) };
  });

const TEMPLATES: Record<Shape, P[]> = (() => {
  const raw: Record<Shape, P[]> = {
    circle: arc(50, 50, 40, -Math.PI / 2, (3 * Math.PI) / 2, 41),
    underline: [{ x: 5, y: 50 }, { x: 95, y: 52 }],
    check: [{ x: 10, y: 50 }, { x: 38, y: 80 }, { x: 92, y: 12 }],
    heart: [{ x: 50, y: 88 }, ...arc(30, 34, 20, 0.8 * Math.PI, 2 * Math.PI, 19), ...arc(70, 34, 20, Math.PI, 2.2 * Math.PI, 19), { x: 50, y: 88 }],
  };
  const out = {} as Record<Shape, P[]>;
  for (const s of SHAPES) out[s] = normalise(resample(raw[s]));
  return out;
})();

function distance(a: readonly P[], b: readonly P[]): number {
  let s = 0;
  for (let i = 0; i < N; i++) s += d(a[i], b[i]);
  return s / N;
}

/** coefficient of variation of a list of numbers */
function cv(v: readonly number[]): number {
  const m = v.reduce((s, x) => s + x, 0) / v.length;
  if (!(m > 0)) return Infinity;
  const sd = Math.sqrt(v.reduce((s, x) => s + (x - m) ** 2, 0) / v.length);
  return sd / m;
}

const rev = (s: readonly P[]): P[] => s.slice().reverse();

export interface Recognized {
  best: Shape;
  scores: Record<Shape, number>;
}

export function recognize(input: unknown): Recognized | null {
  const strokes = clean(input);
  const all = strokes.flat();
  if (all.length < 2) return null;
  const box = boxOf(all);
  const size = Math.max(box.w, box.h);
  if (size < 9) return null;
  const joinings: P[][] = [all];
  if (strokes.length === 2) {
    const [a, b] = strokes;
    for (const [x, y] of [[a, b], [b, a]]) for (const rx of [false, true]) for (const ry of [false, true]) joinings.push([...(rx ? rev(x) : x), ...(ry ? rev(y) : y)]);
  }
  const candidates: P[][] = [];
  for (const j of joinings) {
    const c = normalise(resample(j));
    if (c.length === N) candidates.push(c, rev(c));
  }
  if (!candidates.length) return null;
  const scores = {} as Record<Shape, number>;
  for (const s of SHAPES) scores[s] = Math.min(...candidates.map((c) => distance(c, TEMPLATES[s])));
  if (strokes.length === 1) {
    const one = strokes[0];
    const ends = d(one[0], one[one.length - 1]);
    const even = resample(one);
    const cx = even.reduce((s, p) => s + p.x, 0) / even.length;
    const cy = even.reduce((s, p) => s + p.y, 0) / even.length;
    const spread = cv(even.map((p) => Math.hypot((p.x - cx) / (box.w || 1), (p.y - cy) / (box.h || 1))));
    if (ends < 0.42 * size && spread < 0.24 && Math.min(box.w, box.h) > 0.45 * size) scores.circle = Math.min(scores.circle, 0.06);
    if (box.h < 0.22 * box.w) scores.underline = Math.min(scores.underline, 0.05);
  }
  let best: Shape = SHAPES[0];
  for (const s of SHAPES) if (scores[s] < scores[best]) best = s;
  return { best, scores };
}

// ---- the judge ----

export interface Measures {
  size: number;
  length: number;
  closed: number;
  round: boolean;
  pointLow: boolean;
  turn: boolean;
  rise: boolean;
  flat: boolean;
  wide: boolean;
}

export function measure(strokes: P[][]): Measures {
  const all = strokes.flat();
  const box = boxOf(all);
  const size = Math.max(box.w, box.h) || 1;
  const ink = strokes.reduce((s, st) => s + pathLength(st), 0);
  const first = strokes[0];
  const last = strokes[strokes.length - 1];
  const closed =
    strokes.length === 1
      ? d(first[0], first[first.length - 1]) / size
      : Math.min(d(first[0], last[0]) + d(first[first.length - 1], last[last.length - 1]), d(first[0], last[last.length - 1]) + d(first[first.length - 1], last[0])) / 2 / size;
  const mx = box.x0 + box.w / 2;
  const my = box.y0 + box.h / 2;
  const round = cv(all.map((p) => Math.hypot(p.x - mx, p.y - my))) < 0.26 && Math.min(box.w, box.h) > 0.55 * size;
  // the lowest point, and how far along the ink it lies
  let low = all[0];
  let lowAt = 0;
  let run = 0;
  for (const st of strokes) {
    for (let i = 0; i < st.length; i++) {
      if (i) run += d(st[i - 1], st[i]);
      if (st[i].y > low.y) {
        low = st[i];
        lowAt = run;
      }
    }
  }
  const start = all[0];
  const end = all[all.length - 1];
  const along = ink > 0 ? lowAt / ink : 0;
  return {
    size,
    length: ink / size,
    closed,
    round,
    pointLow: low.x >= box.x0 + box.w / 4 && low.x <= box.x0 + (3 * box.w) / 4,
    turn: along >= 0.1 && along <= 0.75 && low.y - start.y > box.h / 4,
    rise: end.y - start.y <= 0.15 * box.h && end.x - low.x >= 0.9 * (low.x - start.x),
    flat: box.h < 0.3 * box.w,
    wide: box.w > 34,
  };
}

type Need = [met: (m: Measures) => boolean, tip: string];
const NEEDS: Record<Shape, { hard: number; needs: Need[]; guide: string }> = {
  heart: {
    hard: 1,
    needs: [
      [(m) => m.closed < 0.38, 'Nearly a heart. Bring the end back to where you started, so it closes.'],
      [(m) => m.length > 2.2, 'Draw both sides of the heart: up and around, then down to the point.'],
      [(m) => m.pointLow, 'Hearts end in a point at the bottom. Meet there.'],
    ],
    guide: 'Try it like this: start at the bottom point, up and around one side, then the other, back to the point.',
  },
  circle: {
    hard: 1,
    needs: [
      [(m) => m.closed < 0.3, 'Close the circle: finish where you began.'],
      [(m) => m.round, 'A little rounder. Keep the same distance from the middle all the way around.'],
      [(m) => m.length > 2.4, 'Go all the way around once.'],
    ],
    guide: 'One loop, all the way around, ending where you began.',
  },
  check: {
    hard: 2,
    needs: [
      [(m) => m.closed > 0.35, 'A check stays open: short stroke down, long stroke up.'],
      [(m) => m.turn, 'Turn at the bottom: down a little, then up and to the right.'],
      [(m) => m.rise, 'Make the second stroke longer, rising past the start.'],
    ],
    guide: 'A short stroke down to the right, then a long one up.',
  },
  underline: {
    hard: 1,
    needs: [
      [(m) => m.flat, 'Keep it flat, like a line under a word.'],
      [(m) => m.wide, 'Draw it wider, left to right.'],
    ],
    guide: 'One flat line, left to right.',
  },
};

export interface Judged {
  ok: boolean;
  score: number;
  tip: string;
}

export function judge(input: unknown, wanted: Shape, ms: number): Judged {
  const shape: Shape = SHAPES.includes(wanted) ? wanted : 'heart';
  const rec = recognize(input);
  if (!rec) return { ok: false, score: 0, tip: `Draw ${NAMES[shape]}, a little bigger.` };
  const m = measure(clean(input));
  if (m.size < 22) return { ok: false, score: 0, tip: 'A little bigger. Use most of the box.' };
  if (!(ms >= 180)) return { ok: false, score: 0, tip: 'Slow down a touch. The pen does not hurry.' };
  const { hard, needs, guide } = NEEDS[shape];
  const met = needs.map(([f]) => f(m));
  const closeness = Math.max(0, 1 - rec.scores[shape] / 0.42);
  const score = 0.5 * closeness + 0.5 * (met.filter(Boolean).length / needs.length);
  if (met.slice(0, hard).every(Boolean) && score >= 0.6) return { ok: true, score, tip: '' };
  if (score < 0.35) return { ok: false, score, tip: guide };
  const missing = met.indexOf(false);
  if (missing >= 0) return { ok: false, score, tip: needs[missing][1] };
  if (rec.best !== shape) return { ok: false, score, tip: `That looked more like ${NAMES[rec.best]}. Try ${NAMES[shape]}.` };
  return { ok: false, score, tip: 'So close. Once more, a little more carefully.' };
}
