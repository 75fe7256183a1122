// Fill passes: a letter's filled shapes (added, cut and intersected in the
// order drawn) played back as writing, by back-and-forth passes of the pen,
// row by row from the bottom up.

import type { Point } from './types';

export type ShapeOp = 'add' | 'sub' | 'int';

export interface FillShape {
  op: ShapeOp;
  poly: Point[];
}

type Span = [number, number];

/** The x of every edge that crosses the line y; an end exactly on the line counts as below it. */
export function crossings(poly: Point[], y: number): number[] {
  const xs: number[] = [];
  const n = poly.length;
  for (let i = 0; i < n; i++) {
    const a = poly[i];
    const b = poly[(i + 1) % n];
    if (a[1] > y !== b[1] > y) xs.push(a[0] + ((y - a[1]) * (b[0] - a[0])) / (b[1] - a[1]));
  }
  xs.sort((p, q) => p - q);
  return xs;
}

/** A shape's spans on a row: crossings paired first with second, third with fourth, … */
export function shapeSpans(poly: Point[], y: number): Span[] {
  const xs = crossings(poly, y);
  const spans: Span[] = [];
  for (let i = 0; i + 1 < xs.length; i += 2) spans.push([xs[i], xs[i + 1]]);
  return spans;
}

function normalise(spans: Span[]): Span[] {
  const sorted = spans.filter((s) => s[1] >= s[0]).sort((p, q) => p[0] - q[0] || p[1] - q[1]);
  const out: Span[] = [];
  for (const s of sorted) {
    const last = out[out.length - 1];
    if (last && s[0] <= last[1]) last[1] = Math.max(last[1], s[1]);
    else out.push([s[0], s[1]]);
  }
  return out;
}

/** Spans so far united with more; spans that overlap or touch merge. */
export function unite(a: Span[], b: Span[]): Span[] {
  return normalise([...a, ...b]);
}

/** Every span of b removed from every span of a, splitting where needed. */
export function cut(a: Span[], b: Span[]): Span[] {
  let out = a.map((s): Span => [s[0], s[1]]);
  for (const [c0, c1] of b) {
    const next: Span[] = [];
    for (const [s0, s1] of out) {
      if (c1 <= s0 || c0 >= s1) {
        next.push([s0, s1]);
        continue;
      }
      if (c0 > s0) next.push([s0, c0]);
      if (c1 < s1) next.push([c1, s1]);
    }
    out = next;
  }
  return out;
}

/** Only the parts where a span of a overlaps a span of b. */
export function intersect(a: Span[], b: Span[]): Span[] {
  const out: Span[] = [];
  for (const [s0, s1] of a) {
    for (const [c0, c1] of b) {
      const lo = Math.max(s0, c0);
      const hi = Math.min(s1, c1);
      if (hi > lo) out.push([lo, hi]);
    }
  }
  return normalise(out);
}

/** The rows' heights: from y0 + w/2 upward in steps of 0.8 × w while y ≤ y1 − w/2 + 0.01. */
export function fillRows(y0: number, y1: number, w: number): number[] {
  const gap = 0.8 * w;
  const rows: number[] = [];
  const first = y0 + w / 2;
  if (!(gap > 0)) return first <= y1 ? [first] : [];
  for (let r = 0; ; r++) {
    const y = first + r * gap;
    if (y > y1 - w / 2 + 0.01) break;
    rows.push(y);
  }
  if (rows.length === 0 && first <= y1) rows.push(first);
  return rows;
}

/** The fill passes of a letter's shapes with pen width w, as strokes (font units, y up). */
export function fillPasses(shapes: FillShape[], w: number): Point[][] {
  if (shapes.length === 0) return [];
  let y0 = Infinity;
  let y1 = -Infinity;
  for (const s of shapes) {
    for (const p of s.poly) {
      if (p[1] < y0) y0 = p[1];
      if (p[1] > y1) y1 = p[1];
    }
  }
  if (!Number.isFinite(y0) || !Number.isFinite(y1)) return [];
  const half = w / 2;
  const strokes: Point[][] = [];
  let run: Point[] | null = null;
  let leftToRight = true;
  for (const y of fillRows(y0, y1, w)) {
    let spans: Span[] = [];
    for (const s of shapes) {
      const mine = shapeSpans(s.poly, y);
      if (s.op === 'sub') spans = cut(spans, mine);
      else if (s.op === 'int') spans = intersect(spans, mine);
      else spans = unite(spans, mine);
    }
    const narrowed = spans.map(([a, b]): Span => {
      const mid = (a + b) / 2;
      return [Math.min(mid, a + half), Math.max(mid, b - half)];
    });
    if (narrowed.length === 1) {
      const [a, b] = narrowed[0];
      if (!run) {
        run = [];
        strokes.push(run);
      }
      if (leftToRight) run.push([a, y], [b, y]);
      else run.push([b, y], [a, y]);
      leftToRight = !leftToRight;
    } else {
      run = null;
      for (const [a, b] of narrowed) strokes.push([[a, y], [b, y]]);
    }
  }
  return strokes;
}
