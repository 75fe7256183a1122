// Hints: the alignment zones of a font and the stem hints of each glyph.
import { flattenContour } from '../glyphs/contours';
import type { Contour, Lines } from '../glyphs/types';
import type { GlyphHints, Stem, Zones } from './types';

/** The alignment zones from the lines and the bottom of the lowercase o (null when there is no o). */
export function alignmentZones(lines: Lines, oBottom: number | null): Zones {
  const overshoot = oBottom === null ? 12 : Math.max(4, Math.min(22, Math.round(-oBottom)));
  const blue = [-overshoot, 0];
  for (const line of [lines.x, lines.cap, lines.asc].sort((a, b) => a - b)) {
    if (line >= blue[blue.length - 1] + 4) blue.push(line, line + overshoot);
  }
  return { blue, other: [lines.desc - overshoot, lines.desc], overshoot };
}

interface Edge {
  pos: number;
  lo: number;
  hi: number;
  round: boolean;
  /** 1 low (ink above or right), -1 high, 0 neither */
  side?: number;
  used?: boolean;
}

type P = [number, number];

/** Non-zero winding: is the point inside any of the polygons together? */
function inside(polys: P[][], x: number, y: number): boolean {
  let w = 0;
  for (const poly of polys) {
    for (let i = 0, n = poly.length; i < n; i++) {
      const a = poly[i], b = poly[(i + 1) % n];
      if (a[1] <= y) {
        if (b[1] > y && (b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1]) > 0) w++;
      } else if (b[1] <= y && (b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1]) < 0) w--;
    }
  }
  return w !== 0;
}

/** Edges along one axis: axis 0 finds horizontal edges (position y, span x), axis 1 vertical ones. */
function findEdges(subs: Contour[], axis: 0 | 1): Edge[] {
  const pos = axis === 0 ? 1 : 0; // the coordinate an edge sits at
  const span = 1 - pos;
  const edges: Edge[] = [];
  for (const c of subs) {
    let prev: P = [c.x, c.y];
    const segs = c.segs.slice();
    const last = segs[segs.length - 1];
    if (!last || last.x !== c.x || last.y !== c.y) segs.push({ t: 'L', x: c.x, y: c.y });
    for (const s of segs) {
      const end: P = [s.x, s.y];
      if (s.t === 'L') {
        const dPos = Math.abs(end[pos] - prev[pos]);
        const dSpan = Math.abs(end[span] - prev[span]);
        if (dPos <= 1 && dSpan >= 14) {
          edges.push({ pos: (end[pos] + prev[pos]) / 2, lo: Math.min(end[span], prev[span]), hi: Math.max(end[span], prev[span]), round: false });
        }
      } else {
        const first: P = s.t === 'Q' ? [s.cx, s.cy] : [s.c1x, s.c1y];
        const second: P = s.t === 'Q' ? [s.cx, s.cy] : [s.c2x, s.c2y];
        for (const [pt, ctl] of [[prev, first], [end, second]] as [P, P][]) {
          if (Math.abs(ctl[pos] - pt[pos]) <= 1 && Math.abs(ctl[span] - pt[span]) > 2) {
            edges.push({ pos: pt[pos], lo: Math.min(pt[span], ctl[span]), hi: Math.max(pt[span], ctl[span]), round: true });
          }
        }
      }
      prev = end;
    }
  }
  // Merge edges at the same place whose spans meet.
  let merged = true;
  while (merged) {
    merged = false;
    outer: for (let i = 0; i < edges.length; i++) {
      for (let j = i + 1; j < edges.length; j++) {
        const a = edges[i], b = edges[j];
        if (Math.abs(a.pos - b.pos) <= 1 && a.lo <= b.hi + 2 && b.lo <= a.hi + 2) {
          edges[i] = { pos: (a.pos + b.pos) / 2, lo: Math.min(a.lo, b.lo), hi: Math.max(a.hi, b.hi), round: a.round && b.round };
          edges.splice(j, 1);
          merged = true;
          break outer;
        }
      }
    }
  }
  return edges;
}

function classify(edges: Edge[], polys: P[][], axis: 0 | 1): void {
  for (const e of edges) {
    const mid = (e.lo + e.hi) / 2;
    const at = (d: number): boolean => (axis === 0 ? inside(polys, mid, e.pos + d) : inside(polys, e.pos + d, mid));
    const plus = at(3), minus = at(-3);
    e.side = plus && !minus ? 1 : minus && !plus ? -1 : 0;
  }
}

const clearOf = (lo: number, hi: number, taken: Stem[]): boolean =>
  taken.every((s) => {
    const a = Math.min(s.pos, s.pos + s.width), b = Math.max(s.pos, s.pos + s.width);
    return hi + 1 <= a || lo >= b + 1;
  });

function stemsOn(edges: Edge[], polys: P[][], axis: 0 | 1, capHeight: number): Stem[] {
  const lows = edges.filter((e) => e.side === 1);
  const highs = edges.filter((e) => e.side === -1);
  const cands: { lo: Edge; hi: Edge; score: number; width: number }[] = [];
  for (const lo of lows) {
    for (const hi of highs) {
      const width = hi.pos - lo.pos;
      if (width <= 4 || width > 0.32 * capHeight) continue;
      const a = Math.max(lo.lo, hi.lo), b = Math.min(lo.hi, hi.hi);
      if (b - a < -2) continue;
      const m = (a + b) / 2, p = (lo.pos + hi.pos) / 2;
      if (!(axis === 0 ? inside(polys, m, p) : inside(polys, p, m))) continue;
      cands.push({ lo, hi, score: (lo.round ? 1 : 0) + (hi.round ? 1 : 0), width });
    }
  }
  cands.sort((x, y) => x.score - y.score || x.width - y.width);
  const taken: Stem[] = [];
  for (const c of cands) {
    if (c.lo.used || c.hi.used) continue;
    const pos = Math.round(c.lo.pos), width = Math.round(c.width);
    if (!clearOf(pos, pos + width, taken)) continue;
    c.lo.used = c.hi.used = true;
    taken.push({ pos, width });
  }
  return taken;
}

const within = (v: number, zones: number[]): boolean => {
  for (let i = 0; i + 1 < zones.length; i += 2) if (v >= zones[i] - 1 && v <= zones[i + 1] + 1) return true;
  return false;
};

/** The stem hints of one glyph. */
export function glyphHints(subs: Contour[], zones: Zones, capHeight: number, italic: boolean): GlyphHints {
  const polys = subs.map((c) => flattenContour(c, 8) as P[]);
  const hEdges = findEdges(subs, 0);
  classify(hEdges, polys, 0);
  const h = stemsOn(hEdges, polys, 0, capHeight);
  const top = zones.blue.slice(2);
  const bottom = zones.blue.slice(0, 2).concat(zones.other);
  for (const e of hEdges) {
    if (e.used) continue;
    const y = Math.round(e.pos);
    if (e.side === -1 && within(e.pos, top) && clearOf(y - 20, y, h)) { h.push({ pos: y, width: -20 }); e.used = true; }
    else if (e.side === 1 && within(e.pos, bottom) && clearOf(y, y + 21, h)) { h.push({ pos: y + 21, width: -21 }); e.used = true; }
  }
  h.sort((a, b) => a.pos - b.pos);
  let v: Stem[] = [];
  if (!italic) {
    const vEdges = findEdges(subs, 1);
    classify(vEdges, polys, 1);
    v = stemsOn(vEdges, polys, 1, capHeight).sort((a, b) => a.pos - b.pos);
  }
  return { h, v };
}

/** The standard stem widths: medians of the horizontal stems of positive width and of the vertical stems. */
export function standardStems(all: GlyphHints[]): { stdHW: number; stdVW: number } {
  const median = (vals: number[]): number => {
    if (!vals.length) return 0;
    const s = vals.slice().sort((a, b) => a - b);
    return Math.round(s[Math.floor(s.length / 2)]);
  };
  const hw: number[] = [], vw: number[] = [];
  for (const g of all) {
    for (const s of g.h) if (s.width > 0) hw.push(s.width);
    for (const s of g.v) vw.push(s.width);
  }
  return { stdHW: median(hw), stdVW: median(vw) };
}
