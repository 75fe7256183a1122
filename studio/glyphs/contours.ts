// Polygons to contours, ink bounds, placement, growing and slanting.
import { area, offset, union } from './clip';
import type { Contour, Outline, Poly, Pt, Seg } from './types';

/** The coordinate range every font format can hold (16-bit, with room for deltas). */
export const COORD_MIN = -16384;
export const COORD_MAX = 16383;
const inRange = (v: number): boolean => v >= COORD_MIN && v <= COORD_MAX;

/** Whether an outline's points and advance fit the coordinate range; one that does not is left out, never wrapped. */
export function fitsRange(o: Pick<Outline, 'subs' | 'adv'>): boolean {
  if (!inRange(o.adv) || o.adv < 0) return false;
  for (const c of o.subs) {
    if (!inRange(c.x) || !inRange(c.y)) return false;
    for (const s of c.segs) {
      if (!inRange(s.x) || !inRange(s.y)) return false;
      if (s.t === 'Q' && (!inRange(s.cx) || !inRange(s.cy))) return false;
      if (s.t === 'C' && (!inRange(s.c1x) || !inRange(s.c1y) || !inRange(s.c2x) || !inRange(s.c2y))) return false;
    }
  }
  return true;
}

/** Distance of p from the chord a-b. */
function chordDist(p: Pt, a: Pt, b: Pt): number {
  const dx = b[0] - a[0], dy = b[1] - a[1];
  const len = Math.hypot(dx, dy);
  if (len === 0) return Math.hypot(p[0] - a[0], p[1] - a[1]);
  return Math.abs(dx * (a[1] - p[1]) - dy * (a[0] - p[0])) / len;
}

/** Ramer-Douglas-Peucker on an open run; the ends are always kept. */
export function rdp(pts: Pt[], tol: number): Pt[] {
  if (pts.length <= 2) return pts.slice();
  const keep = new Uint8Array(pts.length);
  keep[0] = 1;
  keep[pts.length - 1] = 1;
  const stack: [number, number][] = [[0, pts.length - 1]];
  while (stack.length) {
    const [i, j] = stack.pop() as [number, number];
    let best = -1, bi = -1;
    for (let k = i + 1; k < j; k++) {
      const d = chordDist(pts[k], pts[i], pts[j]);
      if (d > best) { best = d; bi = k; }
    }
    if (bi > 0 && best > tol) {
      keep[bi] = 1;
      stack.push([i, bi], [bi, j]);
    }
  }
  return pts.filter((_, k) => keep[k]);
}

/** Simplifies one closed polygon into a ring (split at the vertex farthest from the first). */
export function simplifyRing(poly: Poly, tol: number): Pt[] {
  if (poly.length < 3) return poly.slice();
  let far = 0, fd = -1;
  for (let i = 1; i < poly.length; i++) {
    const d = Math.hypot(poly[i][0] - poly[0][0], poly[i][1] - poly[0][1]);
    if (d > fd) { fd = d; far = i; }
  }
  const a = rdp(poly.slice(0, far + 1), tol);
  const b = rdp(poly.slice(far).concat([poly[0]]), tol);
  return a.concat(b.slice(1, -1));
}

/** Polygons to contours of straight lines, dropping slivers. */
export function polysToContours(polys: Poly[], tol: number): Contour[] {
  const out: Contour[] = [];
  for (const p of polys) {
    const ring = simplifyRing(p, tol);
    if (ring.length < 3 || Math.abs(area(ring)) < 6) continue;
    out.push({ x: ring[0][0], y: ring[0][1], segs: ring.slice(1).map((q) => ({ t: 'L', x: q[0], y: q[1] }) as Seg) });
  }
  return out;
}

/** A contour flattened into a polygon (n points per curve), a repeated closing point dropped. */
export function flattenContour(c: Contour, n: number): Pt[] {
  const out: Pt[] = [[c.x, c.y]];
  let px = c.x, py = c.y;
  for (const s of c.segs) {
    if (s.t === 'Q') {
      for (let i = 1; i <= n; i++) {
        const t = i / n, u = 1 - t;
        out.push([u * u * px + 2 * u * t * s.cx + t * t * s.x, u * u * py + 2 * u * t * s.cy + t * t * s.y]);
      }
    } else if (s.t === 'C') {
      for (let i = 1; i <= n; i++) {
        const t = i / n, u = 1 - t;
        out.push([
          u * u * u * px + 3 * u * u * t * s.c1x + 3 * u * t * t * s.c2x + t * t * t * s.x,
          u * u * u * py + 3 * u * u * t * s.c1y + 3 * u * t * t * s.c2y + t * t * t * s.y,
        ]);
      }
    } else out.push([s.x, s.y]);
    px = s.x;
    py = s.y;
  }
  if (out.length > 1) {
    const f = out[0], l = out[out.length - 1];
    if (Math.abs(f[0] - l[0]) < 1e-9 && Math.abs(f[1] - l[1]) < 1e-9) out.pop();
  }
  return out;
}

export function contoursToPolys(subs: Contour[], n: number): Poly[] {
  return subs.map((c) => flattenContour(c, n));
}

export interface Bounds { xMin: number; xMax: number; yMin: number; yMax: number }

/** Ink bounds, curves flattened to 10 points each. */
export function inkBounds(subs: Contour[], n = 10): Bounds | null {
  let xMin = Infinity, xMax = -Infinity, yMin = Infinity, yMax = -Infinity;
  for (const c of subs) {
    for (const [x, y] of flattenContour(c, n)) {
      if (x < xMin) xMin = x;
      if (x > xMax) xMax = x;
      if (y < yMin) yMin = y;
      if (y > yMax) yMax = y;
    }
  }
  return xMin === Infinity ? null : { xMin, xMax, yMin, yMax };
}

/** Every point of the contours through f. */
export function mapContours(subs: Contour[], f: (x: number, y: number) => Pt): Contour[] {
  return subs.map((c) => {
    const [x, y] = f(c.x, c.y);
    return {
      x, y,
      segs: c.segs.map((s): Seg => {
        const [nx, ny] = f(s.x, s.y);
        if (s.t === 'Q') {
          const [cx, cy] = f(s.cx, s.cy);
          return { t: 'Q', cx, cy, x: nx, y: ny };
        }
        if (s.t === 'C') {
          const [c1x, c1y] = f(s.c1x, s.c1y);
          const [c2x, c2y] = f(s.c2x, s.c2y);
          return { t: 'C', c1x, c1y, c2x, c2y, x: nx, y: ny };
        }
        return { t: 'L', x: nx, y: ny };
      }),
    };
  });
}

/** Places contours: left ink edge at the left room, integers, advance from the rooms. */
export function placeOutline(subs: Contour[], lsb: number, rsb: number, kind: Outline['kind'], mode: Outline['mode']): Outline | null {
  const b = inkBounds(subs);
  if (!b) return null;
  const dx = lsb - b.xMin;
  const placed = mapContours(subs, (x, y) => [Math.round(x + dx), Math.round(y)]);
  const xMin = Math.round(b.xMin + dx), xMax = Math.round(b.xMax + dx);
  const adv = Math.max(0, Math.round(b.xMax - b.xMin + lsb + rsb));
  return { subs: placed, adv, xMin, xMax, top: b.yMax, bottom: b.yMin, lsb: xMin, rsb: adv - xMax, kind, mode };
}

/** Keeps a given advance: rounds the contours and measures the room again. */
export function keepAdvance(subs: Contour[], adv: number, kind: Outline['kind'], mode: Outline['mode']): Outline | null {
  const rounded = mapContours(subs, (x, y) => [Math.round(x), Math.round(y)]);
  const b = inkBounds(rounded);
  if (!b) return null;
  return {
    subs: rounded, adv, xMin: b.xMin, xMax: b.xMax, top: b.yMax, bottom: b.yMin,
    lsb: b.xMin, rsb: Math.round(adv - b.xMax), kind, mode,
  };
}

/** Every x moved by y × tan(g); the advance is kept and the room measured again. */
export function slantOutline(o: Outline, deg: number): Outline {
  if (!deg) return o;
  const k = Math.tan((deg * Math.PI) / 180);
  const out = keepAdvance(mapContours(o.subs, (x, y) => [x + y * k, y]), o.adv, o.kind, o.mode);
  return out ?? o;
}

/** Outer rings with their holes, from polygons in non-zero fill. */
function components(polys: Poly[]): Poly[][] {
  const outers: { p: Poly; a: number; holes: Poly[] }[] = [];
  const holes: Poly[] = [];
  for (const p of polys) {
    const a = area(p);
    if (a > 0) outers.push({ p, a, holes: [] });
    else holes.push(p);
  }
  for (const h of holes) {
    let best: (typeof outers)[number] | null = null;
    for (const o of outers) if (pointInPoly(h[0], o.p) && (!best || o.a < best.a)) best = o;
    if (best) best.holes.push(h);
  }
  return outers.map((o) => [o.p, ...o.holes]);
}

export function pointInPoly(pt: Pt, poly: Poly): boolean {
  let inside = false;
  const [x, y] = pt;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, yi] = poly[i], [xj, yj] = poly[j];
    if ((yi > y) !== (yj > y) && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

/** Width of what is left when a shrink leaves nothing of a part. */
export const HAIRLINE = 4;

function areaOf(polys: Poly[]): number {
  let a = 0;
  for (const p of polys) a += area(p);
  return a;
}

/** Shrinks one component; a part thinner than the shrink keeps a hairline instead of vanishing. */
function shrinkKeeping(comp: Poly[], d: number): Poly[] {
  const direct = offset(comp, d);
  if (areaOf(direct) > 1) return direct;
  let lo = 0, hi = -d;
  for (let i = 0; i < 12; i++) {
    const mid = (lo + hi) / 2;
    if (areaOf(offset(comp, -mid)) > 1) lo = mid;
    else hi = mid;
  }
  const s = Math.max(0, lo - HAIRLINE / 2);
  return s > 0 ? offset(comp, -s) : comp;
}

/**
 * Grows an outline by d font units: offset with round joins, then every y mapped so
 * that the baseline and the cap height stay put.
 */
export function growOutline(o: Outline, d: number, capHeight: number): Outline | null {
  if (!d) return o;
  const polys = union(contoursToPolys(o.subs, 12));
  let grown: Poly[];
  if (d > 0) grown = offset(polys, d);
  else {
    grown = offset(polys, d);
    const kept = grown.filter((p) => area(p) > 0);
    for (const comp of components(polys)) {
      if (area(comp[0]) < 6) continue;
      if (kept.some((p) => pointInPoly(p[0], comp[0]))) continue;
      for (const p of shrinkKeeping(comp, d)) grown.push(p);
    }
  }
  const H = capHeight;
  const a = H + 2 * d !== 0 ? H / (H + 2 * d) : 1;
  const b = a * d;
  const mapped = grown.map((p) => p.map(([x, y]) => [x, a * y + b] as Pt));
  const subs = polysToContours(mapped, 0.6);
  if (!subs.length) return null;
  return placeOutline(subs, o.lsb, o.rsb, o.kind, o.mode);
}
