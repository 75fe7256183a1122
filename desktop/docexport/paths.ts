// Numbers as files write them, shape outlines, words' outlines and SVG path data.
import type { OtCommand, OtGlyph } from '../docfonts/types';
import type { PathCommand, Run, ShapeGeometry } from './types';

/** Two decimals at most, no trailing zeros, never an exponent; minus zero is "0". */
export function num(v: number): string {
  const r = Math.round(v * 100) / 100;
  if (r === 0 || !Number.isFinite(r)) return '0';
  // A number rounded to hundredths prints as plain decimals below 1e21.
  if (Math.abs(r) < 1e21) return String(r);
  return r.toFixed(0);
}

/** A quarter circle as one cubic curve. */
export const K = 0.5523;

export function shapePath(d: ShapeGeometry): PathCommand[] {
  let x = Number(d.x) || 0;
  let y = Number(d.y) || 0;
  let w = Math.max(0, Number(d.w) || 0);
  let h = Math.max(0, Number(d.h) || 0);
  const M = (px: number, py: number): PathCommand => ({ type: 'M', x: px, y: py });
  const L = (px: number, py: number): PathCommand => ({ type: 'L', x: px, y: py });
  const C = (x1: number, y1: number, x2: number, y2: number, px: number, py: number): PathCommand => ({ type: 'C', x1, y1, x2, y2, x: px, y: py });
  const Z: PathCommand = { type: 'Z' };
  if (d.shape === 'line') {
    return w >= h ? [M(x, y + h / 2), L(x + w, y + h / 2)] : [M(x + w / 2, y), L(x + w / 2, y + h)];
  }
  if (d.stroke) {
    const s = Math.max(0, Number(d.sw) || 0);
    const iw = Math.max(0, w - s);
    const ih = Math.max(0, h - s);
    // Never below 0: a box thinner than its outline collapses onto its middle.
    x += (w - iw) / 2;
    y += (h - ih) / 2;
    w = iw;
    h = ih;
  }
  switch (d.shape) {
    case 'ellipse': {
      const rx = w / 2;
      const ry = h / 2;
      const cx = x + rx;
      const cy = y + ry;
      return [
        M(cx + rx, cy),
        C(cx + rx, cy + K * ry, cx + K * rx, cy + ry, cx, cy + ry),
        C(cx - K * rx, cy + ry, cx - rx, cy + K * ry, cx - rx, cy),
        C(cx - rx, cy - K * ry, cx - K * rx, cy - ry, cx, cy - ry),
        C(cx + K * rx, cy - ry, cx + rx, cy - K * ry, cx + rx, cy),
        Z,
      ];
    }
    case 'triangle':
      return [M(x + w / 2, y), L(x + w, y + h), L(x, y + h), Z];
    case 'star': {
      const out: PathCommand[] = [];
      for (let i = 0; i < 10; i++) {
        const a = ((-90 + 36 * i) * Math.PI) / 180;
        const f = i % 2 === 0 ? 1 : 0.42;
        const px = x + w / 2 + Math.cos(a) * f * (w / 2);
        const py = y + h / 2 + Math.sin(a) * f * (h / 2);
        out.push(i === 0 ? M(px, py) : L(px, py));
      }
      out.push(Z);
      return out;
    }
    default: {
      const r = Math.max(0, Math.min(Number(d.radius) || 0, w / 2, h / 2));
      if (!r) return [M(x, y), L(x + w, y), L(x + w, y + h), L(x, y + h), Z];
      const k = K * r;
      return [
        M(x + r, y),
        L(x + w - r, y),
        C(x + w - r + k, y, x + w, y + r - k, x + w, y + r),
        L(x + w, y + h - r),
        C(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h),
        L(x + r, y + h),
        C(x + r - k, y + h, x, y + h - r + k, x, y + h - r),
        L(x, y + r),
        C(x, y + r - k, x + r - k, y, x + r, y),
        Z,
      ];
    }
  }
}

export function svgD(cmds: readonly PathCommand[]): string {
  let d = '';
  for (const c of cmds) {
    if (c.type === 'M' || c.type === 'L') d += `${c.type}${num(c.x)} ${num(c.y)}`;
    else if (c.type === 'C') d += `C${num(c.x1)} ${num(c.y1)} ${num(c.x2)} ${num(c.y2)} ${num(c.x)} ${num(c.y)}`;
    else if (c.type === 'Z') d += 'Z';
  }
  return d;
}

/** PDF path operators of a path (in the page's flipped units). */
export function pdfOps(cmds: readonly PathCommand[]): string[] {
  const out: string[] = [];
  for (const c of cmds) {
    if (c.type === 'M') out.push(`${num(c.x)} ${num(c.y)} m`);
    else if (c.type === 'L') out.push(`${num(c.x)} ${num(c.y)} l`);
    else if (c.type === 'C') out.push(`${num(c.x1)} ${num(c.y1)} ${num(c.x2)} ${num(c.y2)} ${num(c.x)} ${num(c.y)} c`);
    else if (c.type === 'Z') out.push('h');
  }
  return out;
}

/** A font outline as paths take them: quadratic curves become cubic ones. */
export function fromFont(commands: readonly OtCommand[]): PathCommand[] {
  const out: PathCommand[] = [];
  let cx = 0;
  let cy = 0;
  let sx = 0;
  let sy = 0;
  for (const c of commands) {
    switch (c.type) {
      case 'M':
        out.push({ type: 'M', x: c.x, y: c.y });
        cx = sx = c.x;
        cy = sy = c.y;
        break;
      case 'L':
        out.push({ type: 'L', x: c.x, y: c.y });
        cx = c.x;
        cy = c.y;
        break;
      case 'C':
        out.push({ type: 'C', x1: c.x1, y1: c.y1, x2: c.x2, y2: c.y2, x: c.x, y: c.y });
        cx = c.x;
        cy = c.y;
        break;
      case 'Q':
        out.push({
          type: 'C',
          x1: cx + (2 / 3) * (c.x1 - cx), y1: cy + (2 / 3) * (c.y1 - cy),
          x2: c.x + (2 / 3) * (c.x1 - c.x), y2: c.y + (2 / 3) * (c.y1 - c.y),
          x: c.x, y: c.y,
        });
        cx = c.x;
        cy = c.y;
        break;
      case 'Z':
        out.push({ type: 'Z' });
        cx = sx;
        cy = sy;
        break;
    }
  }
  return out;
}

/**
 * Kerning and the common ligatures, as the page sets words. (opentype.js reads
 * `features` as a map of the Latin tags to apply: without it, any options given
 * turn the ligatures off.)
 */
export const SHAPING = Object.freeze({ kerning: true, features: Object.freeze({ liga: true, rlig: true }) });

/** A glyph's outline in font units (y up), quadratic curves made cubic: command letters and their numbers. */
interface GlyphOutline {
  types: string;
  nums: number[];
}

const outlines = new WeakMap<object, Map<number, GlyphOutline>>();

function glyphOutline(ot: object, glyph: OtGlyph & { path?: { commands?: OtCommand[] } }): GlyphOutline {
  let byIndex = outlines.get(ot);
  if (!byIndex) outlines.set(ot, (byIndex = new Map()));
  const known = byIndex.get(glyph.index);
  if (known) return known;
  let types = '';
  const nums: number[] = [];
  for (const c of fromFont(glyph.path?.commands ?? [])) {
    types += c.type;
    if (c.type === 'M' || c.type === 'L') nums.push(c.x, c.y);
    else if (c.type === 'C') nums.push(c.x1, c.y1, c.x2, c.y2, c.x, c.y);
  }
  const made = { types, nums };
  byIndex.set(glyph.index, made);
  return made;
}

/**
 * Walks a run's outline: its cased text in its font at its place and size,
 * shaped as `getPath` shapes it, each glyph's outline read once per font.
 * `emit` gets each command's letter and its numbers in page units (y down).
 */
function walkRun(run: Run, emit: (type: string, n: number[]) => void): void {
  const ot = run.font.ot;
  const upm = Number(ot.unitsPerEm) || 1000;
  const scale = run.size / upm;
  const xy: number[] = [];
  ot.forEachGlyph(run.font.cased(run.text), run.x, run.y, run.size, SHAPING, (glyph, gx, gy) => {
    const g = glyphOutline(ot, glyph);
    let k = 0;
    for (let i = 0; i < g.types.length; i++) {
      const t = g.types[i];
      const count = t === 'C' ? 6 : t === 'Z' ? 0 : 2;
      xy.length = count;
      for (let j = 0; j < count; j += 2) {
        xy[j] = gx + g.nums[k + j] * scale;
        xy[j + 1] = gy - g.nums[k + j + 1] * scale;
      }
      k += count;
      emit(t, xy);
    }
  });
}

/** A run's outline as a path. */
export function runPath(run: Run): PathCommand[] {
  const out: PathCommand[] = [];
  try {
    walkRun(run, (t, n) => {
      if (t === 'M' || t === 'L') out.push({ type: t, x: n[0], y: n[1] });
      else if (t === 'C') out.push({ type: 'C', x1: n[0], y1: n[1], x2: n[2], y2: n[3], x: n[4], y: n[5] });
      else out.push({ type: 'Z' });
    });
  } catch {
    return [];
  }
  return out;
}

/** A run's outline as SVG path data, as `svgD` writes it. */
export function runD(run: Run): string {
  let d = '';
  try {
    walkRun(run, (t, n) => {
      if (t === 'Z') d += 'Z';
      else if (t === 'C') d += `C${num(n[0])} ${num(n[1])} ${num(n[2])} ${num(n[3])} ${num(n[4])} ${num(n[5])}`;
      else d += `${t}${num(n[0])} ${num(n[1])}`;
    });
  } catch {
    return '';
  }
  return d;
}

/** A run's outline as PDF path operators, as `pdfOps` writes them, added to a list; false when it has none. */
export function runOps(run: Run, into: string[]): boolean {
  const start = into.length;
  try {
    walkRun(run, (t, n) => {
      if (t === 'Z') into.push('h');
      else if (t === 'C') into.push(`${num(n[0])} ${num(n[1])} ${num(n[2])} ${num(n[3])} ${num(n[4])} ${num(n[5])} c`);
      else into.push(`${num(n[0])} ${num(n[1])} ${t === 'M' ? 'm' : 'l'}`);
    });
  } catch {
    into.length = start;
  }
  return into.length > start;
}

/** A colour's three components from 0 to 1; what cannot be read is black. */
export function rgbOf(color: string | null | undefined): [number, number, number] {
  const m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(String(color ?? '').trim());
  if (!m) return [0, 0, 0];
  let hex = m[1];
  if (hex.length === 3) hex = hex.replace(/./g, (c) => c + c);
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255) as [number, number, number];
}

/** The colour as a lower-case hex colour; what cannot be read is black. */
export function hexOf(color: string | null | undefined): string {
  return '#' + rgbOf(color).map((c) => Math.round(c * 255).toString(16).padStart(2, '0')).join('');
}
