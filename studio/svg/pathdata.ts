// SVG path data: the full grammar, arcs turned into cubic curves.
import type { Seg } from '../glyphs/types';

export interface SubPath { x: number; y: number; segs: Seg[]; closed: boolean }

/** What reading path data found: the sub-paths up to the first error, and that error. */
export interface PathRead {
  subs: SubPath[];
  /** "bad number", "bad flag", "no command", "unknown command X", or "" when all was read. */
  error: string;
  /** Points read (segment ends and control points). */
  points: number;
  /** True when reading stopped because the point limit was reached. */
  over: boolean;
}

const NUM = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;
const ARGS: Record<string, number> = { M: 2, L: 2, H: 1, V: 1, C: 6, S: 4, Q: 4, T: 2, A: 7, Z: 0 };
const PTS: Record<string, number> = { M: 1, L: 1, H: 1, V: 1, C: 3, S: 3, Q: 2, T: 2, A: 3, Z: 0 };

/** Parses path data into sub-paths (in the path's own coordinates); throws on malformed data. */
export function parsePath(d: string): SubPath[] {
  const r = readPathData(d);
  if (r.error) throw new Error(r.error);
  return r.subs;
}

class PathError extends Error {}

/**
 * Reads path data as SVG draws it: everything up to the first error. Stops early (over)
 * once more than maxPoints points were read.
 */
export function readPathData(d: string, maxPoints = Infinity): PathRead {
  let i = 0;
  const n = d.length;
  const skipSep = (): void => {
    while (i < n && (d[i] === ' ' || d[i] === ',' || d[i] === '\t' || d[i] === '\n' || d[i] === '\r' || d[i] === '\f')) i++;
  };
  const skipWs = (): void => {
    while (i < n && (d[i] === ' ' || d[i] === '\t' || d[i] === '\n' || d[i] === '\r' || d[i] === '\f')) i++;
  };
  const number = (): number => {
    skipSep();
    const m = NUM.exec(d.slice(i, i + 64));
    if (!m) throw new PathError('bad number');
    i += m[0].length;
    return parseFloat(m[0]);
  };
  const flag = (): number => {
    skipSep();
    const ch = d[i];
    if (ch !== '0' && ch !== '1') throw new PathError('bad flag');
    i++;
    return ch === '1' ? 1 : 0;
  };
  const startsNumber = (): boolean => {
    skipSep();
    return i < n && /[0-9+\-.]/.test(d[i]);
  };

  const out: SubPath[] = [];
  let cur: SubPath | null = null;
  let cx = 0, cy = 0, sx = 0, sy = 0;
  let lastCtl: [number, number] | null = null;
  let lastFamily: '' | 'C' | 'Q' = '';

  const ensure = (): SubPath => {
    if (!cur) {
      cur = { x: cx, y: cy, segs: [], closed: false };
      out.push(cur);
    }
    return cur;
  };

  skipWs();
  let points = 0, error = '', over = false;
  try {
  if (i < n && !/[A-Za-z]/.test(d[i])) throw new PathError('no command');
  while (true) {
    skipWs();
    if (i >= n) break;
    const ch = d[i];
    if (!/[A-Za-z]/.test(ch)) throw new PathError('no command');
    const up = ch.toUpperCase();
    if (!(up in ARGS)) throw new PathError('unknown command ' + ch);
    i++;
    const rel = ch !== up;
    let cmd = up;
    let first = true;
    do {
      points += PTS[cmd];
      if (points > maxPoints) { over = true; throw new PathError(''); }
      if (cmd === 'Z') {
        if (cur) cur.closed = true;
        cx = sx; cy = sy;
        cur = null;
        lastFamily = '';
        break;
      }
      if (cmd === 'M') {
        let x = number(), y = number();
        if (rel) { x += cx; y += cy; }
        cur = { x, y, segs: [], closed: false };
        out.push(cur);
        cx = sx = x; cy = sy = y;
        lastFamily = '';
        cmd = 'L';
        first = false;
        continue;
      }
      const sp = ensure();
      if (cmd === 'L' || cmd === 'H' || cmd === 'V') {
        let x = cx, y = cy;
        if (cmd === 'L') { x = number(); y = number(); if (rel) { x += cx; y += cy; } }
        else if (cmd === 'H') { x = number(); if (rel) x += cx; }
        else { y = number(); if (rel) y += cy; }
        sp.segs.push({ t: 'L', x, y });
        cx = x; cy = y; lastFamily = '';
      } else if (cmd === 'C' || cmd === 'S') {
        let c1x: number, c1y: number;
        if (cmd === 'C') {
          c1x = number(); c1y = number();
          if (rel) { c1x += cx; c1y += cy; }
        } else if (lastFamily === 'C' && lastCtl) {
          c1x = 2 * cx - lastCtl[0]; c1y = 2 * cy - lastCtl[1];
        } else { c1x = cx; c1y = cy; }
        let c2x = number(), c2y = number(), x = number(), y = number();
        if (rel) { c2x += cx; c2y += cy; x += cx; y += cy; }
        sp.segs.push({ t: 'C', c1x, c1y, c2x, c2y, x, y });
        lastCtl = [c2x, c2y]; lastFamily = 'C'; cx = x; cy = y;
      } else if (cmd === 'Q' || cmd === 'T') {
        let qx: number, qy: number;
        if (cmd === 'Q') {
          qx = number(); qy = number();
          if (rel) { qx += cx; qy += cy; }
        } else if (lastFamily === 'Q' && lastCtl) {
          qx = 2 * cx - lastCtl[0]; qy = 2 * cy - lastCtl[1];
        } else { qx = cx; qy = cy; }
        let x = number(), y = number();
        if (rel) { x += cx; y += cy; }
        sp.segs.push({ t: 'Q', cx: qx, cy: qy, x, y });
        lastCtl = [qx, qy]; lastFamily = 'Q'; cx = x; cy = y;
      } else if (cmd === 'A') {
        const rx = number(), ry = number(), rot = number();
        const large = flag(), sweep = flag();
        let x = number(), y = number();
        if (rel) { x += cx; y += cy; }
        for (const s of arcToCubics(cx, cy, rx, ry, rot, large, sweep, x, y)) sp.segs.push(s);
        cx = x; cy = y; lastFamily = '';
      }
      first = false;
    } while (startsNumber() || first);
  }
  } catch (e) {
    if (!(e instanceof PathError)) throw e;
    error = e.message;
  }
  return { subs: out.filter((s) => s.segs.length > 0), error, points, over };
}

/** An elliptical arc as cubic curves (pieces of at most 90 degrees). */
export function arcToCubics(
  x1: number, y1: number, rxIn: number, ryIn: number, rotDeg: number, large: number, sweep: number, x2: number, y2: number,
): Seg[] {
  if (x1 === x2 && y1 === y2) return [];
  let rx = Math.abs(rxIn), ry = Math.abs(ryIn);
  if (rx === 0 || ry === 0) return [{ t: 'L', x: x2, y: y2 }];
  const phi = (rotDeg * Math.PI) / 180;
  const cos = Math.cos(phi), sin = Math.sin(phi);
  const dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  const x1p = cos * dx + sin * dy, y1p = -sin * dx + cos * dy;
  const lam = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lam > 1) { const s = Math.sqrt(lam); rx *= s; ry *= s; }
  const num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  let coef = den === 0 ? 0 : Math.sqrt(Math.max(0, num / den));
  if (large === sweep) coef = -coef;
  const cxp = (coef * rx * y1p) / ry, cyp = (-coef * ry * x1p) / rx;
  const cx = cos * cxp - sin * cyp + (x1 + x2) / 2;
  const cy = sin * cxp + cos * cyp + (y1 + y2) / 2;
  const ang = (ux: number, uy: number, vx: number, vy: number): number => {
    const a = Math.atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    return a;
  };
  const ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry, vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  const th1 = ang(1, 0, ux, uy);
  let dth = ang(ux, uy, vx, vy);
  if (!sweep && dth > 0) dth -= 2 * Math.PI;
  else if (sweep && dth < 0) dth += 2 * Math.PI;
  const pieces = Math.max(1, Math.ceil(Math.abs(dth) / (Math.PI / 2) - 1e-9));
  const step = dth / pieces;
  const k = (4 / 3) * Math.tan(step / 4);
  const out: Seg[] = [];
  const pt = (t: number): [number, number] => {
    const ex = rx * Math.cos(t), ey = ry * Math.sin(t);
    return [cx + cos * ex - sin * ey, cy + sin * ex + cos * ey];
  };
  const dpt = (t: number): [number, number] => {
    const ex = -rx * Math.sin(t), ey = ry * Math.cos(t);
    return [cos * ex - sin * ey, sin * ex + cos * ey];
  };
  let t = th1;
  for (let p = 0; p < pieces; p++) {
    const t2 = p === pieces - 1 ? th1 + dth : t + step;
    const a = pt(t), b = pt(t2), da = dpt(t), db = dpt(t2);
    const end = p === pieces - 1 ? [x2, y2] : b;
    out.push({ t: 'C', c1x: a[0] + k * da[0], c1y: a[1] + k * da[1], c2x: b[0] - k * db[0], c2y: b[1] - k * db[1], x: end[0], y: end[1] });
    t = t2;
  }
  return out;
}
