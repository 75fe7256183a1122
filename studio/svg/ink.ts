// What a read drawing shows, found in one pass: every painted shape clipped by its regions,
// then the ink of each run of shapes cut by the near-white shapes painted after it, all
// cut-outs of a run in one polygon operation and only those that reach it. Shapes nobody
// can see (clipped away, out of the frame while the rest is in it) are left out first.
import { area, difference, intersection, union } from '../glyphs/clip';
import { simplifyRing } from '../glyphs/contours';
import type { Contour, Poly, Pt } from '../glyphs/types';
import { curvePieces, flattenWithin, FLATTEN_TOLERANCE, SIMPLIFY_TOLERANCE, USUAL_HEIGHT } from './flat';
import { outlineStroke, stretchOf, strokeReach } from './stroke';
import type { InkPolys, RegionPart, SvgBounds, SvgParse, SvgRegion, SvgShape } from './types';

/** A box: x0, y0, x1, y1 (empty when x0 > x1). */
export type Box = [number, number, number, number];
const EMPTY: Box = [Infinity, Infinity, -Infinity, -Infinity];

/** The box of contours' points and control points (which hold the curves). */
export function shapeBox(cs: Contour[]): Box {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  const add = (x: number, y: number): void => {
    if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y;
  };
  for (const c of cs) {
    add(c.x, c.y);
    for (const s of c.segs) {
      add(s.x, s.y);
      if (s.t === 'Q') add(s.cx, s.cy);
      else if (s.t === 'C') { add(s.c1x, s.c1y); add(s.c2x, s.c2y); }
    }
  }
  return [x0, y0, x1, y1];
}

const finite = (b: Box): boolean => b.every(Number.isFinite);
const isEmpty = (b: Box): boolean => !(b[0] <= b[2] && b[1] <= b[3]);
const meet = (a: Box, b: Box): Box => [Math.max(a[0], b[0]), Math.max(a[1], b[1]), Math.min(a[2], b[2]), Math.min(a[3], b[3])];
const join = (a: Box, b: Box): Box => [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
const overlaps = (a: Box, b: Box): boolean => a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
const inside = (a: Box, b: Box): boolean => a[0] >= b[0] && a[1] >= b[1] && a[2] <= b[2] && a[3] <= b[3];

function polyBox(polys: Poly[]): Box {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const p of polys) for (const [x, y] of p) {
    if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y;
  }
  return [x0, y0, x1, y1];
}

/** Unions at most this many polygons at once, so that many coincident copies stay cheap. */
const UNION_CHUNK = 400;

export function unionAll(polys: Poly[]): Poly[] {
  if (polys.length <= UNION_CHUNK) return union(polys);
  const parts: Poly[] = [];
  for (let i = 0; i < polys.length; i += UNION_CHUNK) for (const p of union(polys.slice(i, i + UNION_CHUNK))) parts.push(p);
  return parts.length < polys.length ? unionAll(parts) : union(parts);
}

function positive(p: Poly): Poly {
  return area(p) < 0 ? p.slice().reverse() : p;
}

/** Whether a polygon is convex (then turning it positive is all its union would do). */
function convex(p: Poly): boolean {
  let sign = 0;
  const n = p.length;
  for (let i = 0; i < n; i++) {
    const a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    const cr = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
    if (cr === 0) continue;
    const s = cr > 0 ? 1 : -1;
    if (sign && s !== sign) return false;
    sign = s;
  }
  // a convex polygon turns once: its angle changes add up to one full turn
  let turn = 0;
  for (let i = 0; i < n; i++) {
    const a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    const a1 = Math.atan2(b[1] - a[1], b[0] - a[0]), a2 = Math.atan2(c[1] - b[1], c[0] - b[0]);
    let d = a2 - a1;
    while (d > Math.PI) d -= 2 * Math.PI;
    while (d < -Math.PI) d += 2 * Math.PI;
    turn += d;
  }
  return Math.abs(Math.abs(turn) - 2 * Math.PI) < 1e-6;
}

/** A shape's own polygons as one clean region by its fill rule (outer rings positive, holes inside them). */
function ownRegion(polys: Poly[], rule: 'nonzero' | 'evenodd'): Poly[] {
  if (polys.length === 1 && polys[0].length >= 3 && convex(polys[0])) return [positive(polys[0])];
  return union(polys, rule);
}

/** Clips a polygon to a box (Sutherland-Hodgman): exact for what lies inside the box, whatever the polygon. */
function clipToBox(p: Poly, b: Box): Poly {
  let out = p;
  const edges: [number, number, boolean][] = [[0, b[0], true], [0, b[2], false], [1, b[1], true], [1, b[3], false]];
  for (const [axis, v, low] of edges) {
    if (!out.length) break;
    const src = out;
    out = [];
    const keep = (q: Pt): boolean => (low ? q[axis] >= v : q[axis] <= v);
    for (let i = 0; i < src.length; i++) {
      const cur = src[i], prev = src[(i + src.length - 1) % src.length];
      const ci = keep(cur), pi = keep(prev);
      if (ci !== pi) {
        const t = (v - prev[axis]) / (cur[axis] - prev[axis]);
        out.push(axis === 0 ? [v, prev[1] + (cur[1] - prev[1]) * t] : [prev[0] + (cur[0] - prev[0]) * t, v]);
      }
      if (ci) out.push(cur);
    }
  }
  return out;
}

interface Painted { cut: boolean; polys: Poly[]; box: Box }

/**
 * Groups of shapes that may touch one another: shapes in different groups lie apart (their
 * boxes do not meet), so what one group paints never changes another's ink.
 */
function groupsApart(items: Painted[]): number[][] {
  const order = items.map((_, i) => i).sort((a, b) => items[a].box[0] - items[b].box[0]);
  const parent = items.map((_, i) => i);
  const find = (i: number): number => {
    while (parent[i] !== i) i = parent[i] = parent[parent[i]];
    return i;
  };
  // A sweep from left to right over the groups still open, each with the box around its shapes.
  let open: { root: number; box: Box }[] = [];
  for (const i of order) {
    const b = items[i].box;
    let box = b;
    const keep: typeof open = [];
    for (const g of open) {
      if (g.box[2] < b[0]) continue; // closed: nothing further right can meet it
      if (overlaps(g.box, b)) {
        parent[find(g.root)] = i;
        box = join(box, g.box);
      } else keep.push(g);
    }
    keep.push({ root: i, box });
    open = keep;
  }
  const groups = new Map<number, number[]>();
  items.forEach((_, i) => {
    const r = find(i);
    const g = groups.get(r);
    if (g) g.push(i);
    else groups.set(r, [i]);
  });
  return [...groups.values()];
}

/**
 * The ink of shapes painted in order: the union over each run of ink shapes of the run
 * minus every cut-out painted after it that reaches it. Groups of shapes that lie apart go
 * side by side, so the whole drawing needs one difference per run of its busiest group.
 */
export function paintOrderInk(items: Painted[]): Poly[] {
  // Each group's runs, latest first, with the cut-outs after each that reach it.
  const steps: { subject: Poly[]; clip: Poly[] }[] = [];
  for (const group of groupsApart(items)) {
    group.sort((a, b) => a - b);
    const cutsAfter: Painted[] = [];
    let step = 0;
    let i = group.length - 1;
    while (i >= 0) {
      const it = items[group[i]];
      if (it.cut) {
        cutsAfter.push(it);
        i--;
        continue;
      }
      let j = i;
      let box = it.box;
      while (j - 1 >= 0 && !items[group[j - 1]].cut) {
        j--;
        box = join(box, items[group[j]].box);
      }
      const task = (steps[step] ??= { subject: [], clip: [] });
      step++;
      for (let k = j; k <= i; k++) for (const p of items[group[k]].polys) task.subject.push(p);
      // Only cut-outs that reach one of the run's shapes, and only their part within the run's box.
      for (const c of cutsAfter) {
        if (!overlaps(c.box, box)) continue;
        let reaches = false;
        for (let k = j; k <= i && !reaches; k++) reaches = overlaps(c.box, items[group[k]].box);
        if (!reaches) continue;
        const whole = inside(c.box, box);
        for (const p of c.polys) {
          const q = whole ? p : clipToBox(p, box);
          if (q.length >= 3) task.clip.push(q);
        }
      }
      i = j - 1;
    }
  }
  // a single difference already gives one clean region
  if (steps.length === 1 && steps[0].clip.length) return difference(steps[0].subject, steps[0].clip);
  const pieces: Poly[] = [];
  for (const t of steps) {
    const left = t.clip.length ? difference(t.subject, t.clip) : t.subject;
    for (const p of left) pieces.push(p);
  }
  return unionAll(pieces);
}

/** Every closed contour flattened within a tolerance. */
const flattenAll = (cs: Contour[], tol: number): Poly[] => cs.map((c) => flattenWithin(c, tol));

function countPieces(cs: Contour[], tol: number): number {
  let n = 0;
  for (const c of cs) {
    let px = c.x, py = c.y;
    for (const s of c.segs) { n += curvePieces(s, px, py, 1, tol); px = s.x; py = s.y; }
  }
  return n;
}

/** Far beyond any frame: a drawing's ink this many frames away cannot be in a font. */
export const REACH_FRAMES = 1000;
/** About this many points a whole drawing is flattened into, at most. */
const MAX_FLAT_POINTS = 400_000;
/** Polygon work runs with the drawing's ink this many units across. */
const NORM = 1_000_000;

export interface InkResult { ink: InkPolys; bounds: SvgBounds | null; far: boolean }

/** What a read drawing shows: its ink in file coordinates, the bounds of it, and whether some lies out of reach. */
export function computeInk(parse: Pick<SvgParse, 'contours' | 'shapeOf' | 'shapes' | 'clips' | 'viewBox'>): InkResult {
  const none: InkResult = { ink: { xy: new Float64Array(0), ends: new Uint32Array(0) }, bounds: null, far: false };
  const byShape: Contour[][] = parse.shapes.map(() => []);
  parse.contours.forEach((c, i) => byShape[parse.shapeOf[i] ?? 0]?.push(c));

  // Boxes, from points and control points: of shapes, of regions, and what can show of each shape.
  const strokeBox = (s: SvgShape): Box => {
    const spec = s.stroke!;
    const pad = strokeReach(spec) * stretchOf(spec.m);
    const b = shapeBox(spec.subs.map((sp) => ({ x: sp.x, y: sp.y, segs: sp.segs })));
    const [a, bb, c, d, e, f] = spec.m;
    const corners: Pt[] = [[b[0], b[1]], [b[2], b[1]], [b[0], b[3]], [b[2], b[3]]].map(([x, y]) => [a * x + c * y + e, bb * x + d * y + f]);
    const t = polyBox([corners]);
    return [t[0] - pad, t[1] - pad, t[2] + pad, t[3] + pad];
  };
  const regionBoxes = new Map<number, Box>();
  const regionBox = (ri: number): Box => {
    let b = regionBoxes.get(ri);
    if (b) return b;
    const r: SvgRegion | undefined = parse.clips[ri];
    b = EMPTY;
    for (const p of r?.parts ?? []) if (!p.cut) b = join(b, shapeBox(p.contours));
    if (r?.within) b = meet(b, shapeBox([r.within]));
    regionBoxes.set(ri, b);
    return b;
  };
  let far = false;
  const shown: (Box | null)[] = parse.shapes.map((s, k) => {
    let b = s.stroke ? strokeBox(s) : shapeBox(byShape[k]);
    if (!finite(b)) {
      if (!s.cut && !isEmpty(b)) far = true;
      return null;
    }
    for (const ci of s.clips) b = meet(b, regionBox(ci));
    return isEmpty(b) ? null : b;
  });

  // Ink wholly outside the frame, while other ink is in it, is a leftover nobody sees.
  const vb = parse.viewBox;
  const inkIdx = parse.shapes.map((s, k) => k).filter((k) => !parse.shapes[k].cut && shown[k]);
  if (vb) {
    const frame: Box = [vb.x, vb.y, vb.x + vb.w, vb.y + vb.h];
    if (inkIdx.some((k) => overlaps(shown[k] as Box, frame))) {
      for (const k of inkIdx) if (!overlaps(shown[k] as Box, frame)) shown[k] = null;
    }
    const r = REACH_FRAMES * Math.max(vb.w, vb.h);
    const reach: Box = [vb.x - r, vb.y - r, vb.x + vb.w + r, vb.y + vb.h + r];
    for (const k of inkIdx) {
      if (shown[k] && !inside(shown[k] as Box, reach)) {
        far = true;
        shown[k] = null;
      }
    }
  }
  let frame = EMPTY;
  for (const k of inkIdx) if (shown[k]) frame = join(frame, shown[k] as Box);
  if (isEmpty(frame)) return { ...none, far };
  const fw = frame[2] - frame[0], fh = frame[3] - frame[1];
  const size = Math.max(fw, fh);
  if (!(size > 0)) return { ...none, far };

  // Curves are flattened as finely as the tolerance asks of a drawing placed at its usual
  // height: the ink's (or the frame's, when smaller), which fitting and the template scale to.
  const part = FLATTEN_TOLERANCE / USUAL_HEIGHT;
  let tol = (fh > 0 ? fh : fw) * part;
  if (vb) tol = Math.min(tol, vb.h * part);
  const allFills = parse.contours.concat(...parse.clips.flatMap((r) => r.parts.map((p) => p.contours)));
  for (let round = 0; round < 8 && countPieces(allFills, tol) > MAX_FLAT_POINTS; round++) tol *= 4;

  // Polygon work happens in a space NORM units across the ink; whatever lies far past the
  // ink (cut-outs, clipping regions, a stroke's far side) is trimmed to a box just around it.
  const k = NORM / size;
  const margin = size * 0.01 + tol;
  const keepBox: Box = [frame[0] - margin, frame[1] - margin, frame[2] + margin, frame[3] + margin];
  const toNorm = (polys: Poly[]): Poly[] => {
    const out: Poly[] = [];
    for (const p of polys) {
      const q = inside(polyBox([p]), keepBox) ? p : clipToBox(p, keepBox);
      if (q.length >= 3) out.push(q.map(([x, y]): Pt => [(x - frame[0]) * k, (y - frame[1]) * k]));
    }
    return out;
  };

  const partPolys = (p: RegionPart): Painted => {
    const polys = ownRegion(toNorm(flattenAll(p.contours, tol)), p.rule);
    return { cut: p.cut, polys, box: polyBox(polys) };
  };
  const regionPolys = new Map<number, Poly[]>();
  const regionOf = (ri: number): Poly[] => {
    let hit = regionPolys.get(ri);
    if (hit) return hit;
    const r = parse.clips[ri];
    hit = r ? paintOrderInk(r.parts.map(partPolys)) : [];
    if (r?.within && hit.length) hit = intersection(hit, toNorm(flattenAll([r.within], tol)));
    regionPolys.set(ri, hit);
    return hit;
  };

  // Cut-outs painted before any ink cut nothing, and those away from the ink nothing either.
  const items: Painted[] = [];
  let seenInk = false;
  parse.shapes.forEach((s, idx) => {
    if (!shown[idx]) return;
    if (s.cut && (!seenInk || !overlaps(shown[idx] as Box, keepBox))) return;
    let polys = s.stroke ? toNorm(outlineStroke(s.stroke, tol)) : ownRegion(toNorm(flattenAll(byShape[idx], tol)), s.rule);
    for (const ci of s.clips) {
      if (!polys.length) break;
      polys = intersection(polys, regionOf(ci));
    }
    if (polys.length) {
      items.push({ cut: s.cut, polys, box: polyBox(polys) });
      if (!s.cut) seenInk = true;
    }
  });
  // Simplified here (off the page's thread), so that placing it later only maps its points.
  const simplify = (SIMPLIFY_TOLERANCE / FLATTEN_TOLERANCE) * tol * k;
  const ink = paintOrderInk(items).map((p) => simplifyRing(p, simplify)).filter((p) => p.length >= 3);

  let total = 0;
  for (const p of ink) total += p.length;
  const xy = new Float64Array(total * 2);
  const ends = new Uint32Array(ink.length);
  let at = 0;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  ink.forEach((p, i) => {
    for (const [u, v] of p) {
      const x = u / k + frame[0], y = v / k + frame[1];
      xy[at * 2] = x;
      xy[at * 2 + 1] = y;
      at++;
      if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y;
    }
    ends[i] = at;
  });
  if (!ink.length) return { ...none, far };
  // Edges that lie on the frame (lines and points of the drawing, not curves between them) keep their exact place.
  const eps = size * 1e-6;
  const snap = (v: number, edge: number): number => (Math.abs(v - edge) <= eps ? edge : v);
  return { ink: { xy, ends }, bounds: { xMin: snap(x0, frame[0]), yMin: snap(y0, frame[1]), xMax: snap(x1, frame[2]), yMax: snap(y1, frame[3]) }, far };
}

/** Ink polygons as point lists, each point through f. */
export function inkPolys(ink: InkPolys, f: (x: number, y: number) => Pt = (x, y) => [x, y]): Poly[] {
  const out: Poly[] = [];
  let start = 0;
  for (let i = 0; i < ink.ends.length; i++) {
    const end = ink.ends[i];
    const p: Pt[] = new Array(end - start);
    for (let j = start; j < end; j++) p[j - start] = f(ink.xy[j * 2], ink.xy[j * 2 + 1]);
    out.push(p);
    start = end;
  }
  return out;
}
