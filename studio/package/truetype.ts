// TrueType from a built style: quadratic outlines in glyf and loca, and the
// tables that go with them.
import type { Contour } from '../glyphs/types';
import type { FontProject } from '../../shared/library/types';
import { assemble, Bytes, FLAVOUR_TRUETYPE, setI16, setU16 } from '../builder/sfnt';
import { hheaExtents } from '../builder/patch';
import { MAC_GLYPH_NAMES } from '../builder/standard-names';
import type { Box, StyleBuild } from '../builder/types';

type Pt = [number, number];

/** One TrueType point: x, y and whether it lies on the curve. */
export interface TtPoint { x: number; y: number; on: boolean }

const cubicAt = (p0: number, p1: number, p2: number, p3: number, t: number): number => {
  const u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
};
const cubicD = (p0: number, p1: number, p2: number, p3: number, t: number): number => {
  const u = 1 - t;
  return 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
};

/**
 * Splits a cubic into quadratics within a tolerance: the fewest equal parameter
 * intervals (1 to 12) whose quadratics stay within it. Returns [control, end] pairs.
 */
export function cubicToQuads(p0: Pt, p1: Pt, p2: Pt, p3: Pt, tol = 1): [Pt, Pt][] {
  const X = [p0[0], p1[0], p2[0], p3[0]] as const, Y = [p0[1], p1[1], p2[1], p3[1]] as const;
  const at = (t: number): Pt => [cubicAt(X[0], X[1], X[2], X[3], t), cubicAt(Y[0], Y[1], Y[2], Y[3], t)];
  const d = (t: number): Pt => [cubicD(X[0], X[1], X[2], X[3], t), cubicD(Y[0], Y[1], Y[2], Y[3], t)];
  let best: [Pt, Pt][] = [];
  for (let n = 1; n <= 12; n++) {
    const out: [Pt, Pt][] = [];
    let ok = true;
    for (let k = 0; k < n; k++) {
      const a = k / n, b = (k + 1) / n;
      const A = at(a), B = at(b), dA = d(a), dB = d(b);
      const h = (b - a) / 3;
      const q1: Pt = [A[0] + h * dA[0], A[1] + h * dA[1]];
      const q2: Pt = [B[0] - h * dB[0], B[1] - h * dB[1]];
      const c: Pt = [(3 * (q1[0] + q2[0]) - A[0] - B[0]) / 4, (3 * (q1[1] + q2[1]) - A[1] - B[1]) / 4];
      for (const s of [0.25, 0.5, 0.75]) {
        const cu = at(a + s * (b - a));
        const u = 1 - s;
        const qx = u * u * A[0] + 2 * u * s * c[0] + s * s * B[0];
        const qy = u * u * A[1] + 2 * u * s * c[1] + s * s * B[1];
        if (Math.hypot(cu[0] - qx, cu[1] - qy) > tol) { ok = false; break; }
      }
      out.push([c, B]);
      if (!ok) break;
    }
    best = out;
    if (ok) return out;
  }
  // None passed: twelve intervals.
  return best.length === 12 ? best : cubicToQuadsN(at, d, 12);
}

function cubicToQuadsN(at: (t: number) => Pt, d: (t: number) => Pt, n: number): [Pt, Pt][] {
  const out: [Pt, Pt][] = [];
  for (let k = 0; k < n; k++) {
    const a = k / n, b = (k + 1) / n;
    const A = at(a), B = at(b), dA = d(a), dB = d(b), h = (b - a) / 3;
    out.push([[(3 * (A[0] + h * dA[0] + B[0] - h * dB[0]) - A[0] - B[0]) / 4, (3 * (A[1] + h * dA[1] + B[1] - h * dB[1]) - A[1] - B[1]) / 4], B]);
  }
  return out;
}

/**
 * The TrueType points of contours, drawn in TrueType's direction (outer contours
 * clockwise: the reverse of the PostScript direction the builder keeps).
 */
export function ttContours(subs: Contour[]): TtPoint[][] {
  const out: TtPoint[][] = [];
  for (const c of subs) {
    const raw: TtPoint[] = [{ x: c.x, y: c.y, on: true }];
    let px = c.x, py = c.y;
    for (const s of c.segs) {
      if (s.t === 'Q') raw.push({ x: s.cx, y: s.cy, on: false });
      else if (s.t === 'C') {
        const qs = cubicToQuads([px, py], [s.c1x, s.c1y], [s.c2x, s.c2y], [s.x, s.y], 1);
        for (let i = 0; i < qs.length - 1; i++) {
          raw.push({ x: qs[i][0][0], y: qs[i][0][1], on: false });
          raw.push({ x: qs[i][1][0], y: qs[i][1][1], on: true });
        }
        raw.push({ x: qs[qs.length - 1][0][0], y: qs[qs.length - 1][0][1], on: false });
      }
      raw.push({ x: s.x, y: s.y, on: true });
      px = s.x;
      py = s.y;
    }
    const pts: TtPoint[] = [];
    for (const q of raw) {
      const r = { x: Math.round(q.x), y: Math.round(q.y), on: q.on };
      const prev = pts[pts.length - 1];
      if (prev && prev.x === r.x && prev.y === r.y && prev.on === r.on) continue;
      pts.push(r);
    }
    const last = pts[pts.length - 1];
    if (pts.length > 1 && last.on && last.x === pts[0].x && last.y === pts[0].y) pts.pop();
    if (pts.length < 3) continue;
    // Reverse, keeping the start point first.
    out.push([pts[0], ...pts.slice(1).reverse()]);
  }
  return out;
}

/** The glyf data of one glyph (padded to 4 bytes), with its box; empty for no contours. */
export function glyphData(contours: TtPoint[][]): { data: Uint8Array; box: Box | null; points: number } {
  if (!contours.length) return { data: new Uint8Array(0), box: null, points: 0 };
  let xMin = Infinity, yMin = Infinity, xMax = -Infinity, yMax = -Infinity, points = 0;
  for (const c of contours) {
    for (const p of c) {
      if (p.x < xMin) xMin = p.x;
      if (p.x > xMax) xMax = p.x;
      if (p.y < yMin) yMin = p.y;
      if (p.y > yMax) yMax = p.y;
    }
    points += c.length;
  }
  const b = new Bytes(12 + contours.length * 2 + points * 5);
  b.i16(contours.length).i16(xMin).i16(yMin).i16(xMax).i16(yMax);
  let end = -1;
  for (const c of contours) { end += c.length; b.u16(end); }
  b.u16(0);
  const flags: number[] = [], xs = new Bytes(points * 2), ys = new Bytes(points * 2);
  let px = 0, py = 0;
  for (const c of contours) {
    for (const p of c) {
      let f = p.on ? 1 : 0;
      const dx = p.x - px, dy = p.y - py;
      if (dx === 0) f |= 16;
      else if (Math.abs(dx) < 256) { f |= 2; if (dx > 0) f |= 16; xs.u8(Math.abs(dx)); }
      else xs.i16(dx);
      if (dy === 0) f |= 32;
      else if (Math.abs(dy) < 256) { f |= 4; if (dy > 0) f |= 32; ys.u8(Math.abs(dy)); }
      else ys.i16(dy);
      flags.push(f);
      px = p.x;
      py = p.y;
    }
  }
  b.bytes(flags).bytes(xs.done()).bytes(ys.done()).pad(4);
  return { data: b.done(), box: { xMin, yMin, xMax, yMax }, points };
}

/** The post table, format 2.0, with the glyph names. */
export function postTable(names: string[], italicAngle: number, ulPos: number, ulThick: number, fixed: boolean): Uint8Array {
  const b = new Bytes(34 + names.length * 12);
  b.u32(0x00020000).u32(Math.round(-italicAngle * 65536) >>> 0).i16(ulPos).i16(ulThick).u32(fixed ? 1 : 0);
  b.u32(0).u32(0).u32(0).u32(0);
  b.u16(names.length);
  const mac = new Map<string, number>();
  MAC_GLYPH_NAMES.forEach((n, i) => mac.set(n, i));
  const extra: string[] = [];
  const extraAt = new Map<string, number>();
  for (const raw of names) {
    const n = raw.replace(/[^\x21-\x7e]/g, '_').slice(0, 63);
    const m = mac.get(n);
    if (m !== undefined) { b.u16(m); continue; }
    let k = extraAt.get(n);
    if (k === undefined) { k = extra.length; extra.push(n); extraAt.set(n, k); }
    b.u16(258 + k);
  }
  for (const n of extra) {
    b.u8(n.length);
    for (const ch of n) b.u8(ch.charCodeAt(0));
  }
  return b.done();
}

const clamp16 = (v: number): number => Math.max(-32768, Math.min(32767, Math.round(v)));
const num = (v: unknown, d: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : d);

/** Converts a built style (its patched tables and glyphs) to a TrueType font. */
export function toTrueType(build: Pick<StyleBuild, 'tables' | 'glyphs' | 'st'>, opts: { hint: boolean; project: FontProject }): Uint8Array {
  const p = opts.project;
  const tables = new Map<string, Uint8Array>();
  for (const [tag, data] of build.tables) if (tag !== 'CFF ') tables.set(tag, data.slice());
  const glyf = new Bytes(4096);
  const loca = new Bytes((build.glyphs.length + 1) * 4);
  const boxes: (Box | null)[] = [];
  let maxPoints = 0, maxContours = 0;
  let font: Box | null = null;
  for (const g of build.glyphs) {
    loca.u32(glyf.len);
    const contours = ttContours(g.subs);
    const gd = glyphData(contours);
    glyf.bytes(gd.data);
    boxes.push(gd.box);
    if (gd.box) {
      font = font ? { xMin: Math.min(font.xMin, gd.box.xMin), yMin: Math.min(font.yMin, gd.box.yMin), xMax: Math.max(font.xMax, gd.box.xMax), yMax: Math.max(font.yMax, gd.box.yMax) } : { ...gd.box };
      maxPoints = Math.max(maxPoints, gd.points);
      maxContours = Math.max(maxContours, contours.length);
    }
  }
  loca.u32(glyf.len);
  tables.set('glyf', glyf.done());
  tables.set('loca', loca.done());

  const head = tables.get('head');
  if (head) {
    const b = font ?? { xMin: 0, yMin: 0, xMax: 0, yMax: 0 };
    setI16(head, 36, b.xMin); setI16(head, 38, b.yMin); setI16(head, 40, b.xMax); setI16(head, 42, b.yMax);
    setI16(head, 50, 1);
    setI16(head, 52, 0);
  }
  const advances = build.glyphs.map((g) => Math.max(0, Math.min(0xffff, Math.round(g.adv))));
  const hmtx = new Bytes(advances.length * 4);
  advances.forEach((a, i) => hmtx.u16(a).i16(boxes[i] ? (boxes[i] as Box).xMin : 0));
  tables.set('hmtx', hmtx.done());
  const hhea = tables.get('hhea');
  if (hhea) {
    const ext = hheaExtents(advances, boxes);
    setU16(hhea, 10, ext.advMax);
    setI16(hhea, 12, clamp16(ext.minLsb));
    setI16(hhea, 14, clamp16(ext.minRsb));
    setI16(hhea, 16, clamp16(ext.maxExtent));
    setU16(hhea, 34, advances.length);
  }
  const maxp = new Bytes(32);
  maxp.u32(0x00010000).u16(advances.length).u16(maxPoints).u16(maxContours).u16(0).u16(0).u16(2)
    .u16(0).u16(0).u16(0).u16(0).u16(opts.hint ? 8 : 0).u16(opts.hint ? 7 : 0).u16(0).u16(0);
  tables.set('maxp', maxp.done());
  tables.set('post', postTable(build.glyphs.map((g) => g.name), build.st.slant, clamp16(num(p.ulPos, -100)), clamp16(num(p.ulThick, 50)), !!p.mono));
  if (opts.hint) {
    // Version 1: the symmetric smoothing bits (4 and 8) belong to it.
    tables.set('gasp', new Uint8Array([0, 1, 0, 1, 0xff, 0xff, 0, 0x0f]));
    tables.set('prep', new Uint8Array([0xb8, 0x01, 0xff, 0x85, 0xb0, 0x04, 0x8d]));
  }
  return assemble(tables, FLAVOUR_TRUETYPE);
}
