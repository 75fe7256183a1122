// Placing a read drawing in font units: on the template, or fitted between two lines.
// The heavy work is done when the drawing is read; placing maps its ink and simplifies it.
import { COORD_MAX, fitsRange } from '../glyphs/contours';
import { linesOf, sideOf } from '../glyphs/engine';
import type { Contour, GlyphRec, LineName, Outline, ProjectLike, Seg } from '../glyphs/types';
import type { FitDefaults, InkPolys, SvgDrawing } from './types';

const c = (s: string): number => s.codePointAt(0) as number;

const FIT: [string | number[], FitDefaults][] = [
  ['.', { bottom: 'base', top: 'cap', size: 0.15, raise: 0 }],
  [',', { bottom: 'base', top: 'cap', size: 0.26, raise: -110 }],
  [':', { bottom: 'base', top: 'x', size: 1, raise: 0 }],
  [';', { bottom: 'base', top: 'x', size: 1.2, raise: -110 }],
  ['-', { bottom: 'base', top: 'cap', size: 0.09, raise: 230 }],
  ['_', { bottom: 'base', top: 'cap', size: 0.07, raise: -130 }],
  ['\'"', { bottom: 'base', top: 'cap', size: 0.3, raise: 470 }],
  ['`´ˆˇ˝', { bottom: 'x', top: 'asc', size: 0.55, raise: 60 }],
  ['¨˙', { bottom: 'x', top: 'asc', size: 0.3, raise: 80 }],
  ['¯', { bottom: 'x', top: 'asc', size: 0.12, raise: 110 }],
  ['˘', { bottom: 'x', top: 'asc', size: 0.45, raise: 70 }],
  ['˚', { bottom: 'x', top: 'asc', size: 0.6, raise: 60 }],
  ['˜', { bottom: 'x', top: 'asc', size: 0.3, raise: 90 }],
  ['¸˛', { bottom: 'desc', top: 'base', size: 1, raise: 0 }],
  ['*', { bottom: 'base', top: 'cap', size: 0.4, raise: 360 }],
  ['^', { bottom: 'base', top: 'cap', size: 0.4, raise: 330 }],
  ['~', { bottom: 'base', top: 'cap', size: 0.15, raise: 270 }],
  ['°', { bottom: 'base', top: 'cap', size: 0.32, raise: 420 }],
  ['+<>', { bottom: 'base', top: 'cap', size: 0.6, raise: 70 }],
  ['=', { bottom: 'base', top: 'cap', size: 0.35, raise: 170 }],
  ['()[]{}/\\|$§¶', { bottom: 'desc', top: 'asc', size: 1, raise: 0 }],
  ['bdfhkltðßi', { bottom: 'base', top: 'asc', size: 1, raise: 0 }],
  ['gpqyȷ', { bottom: 'desc', top: 'x', size: 1, raise: 0 }],
  ['jþ', { bottom: 'desc', top: 'asc', size: 1, raise: 0 }],
];
const FIT_MAP = new Map<number, FitDefaults>();
for (const [chars, d] of FIT) for (const ch of chars as string) if (!FIT_MAP.has(c(ch))) FIT_MAP.set(c(ch), d);

/** The lines, size and raise a drawing of this character is fitted to by default. */
export function fitDefaults(cp: number): FitDefaults {
  const hit = FIT_MAP.get(cp);
  if (hit) return { ...hit };
  const ch = String.fromCodePoint(cp);
  if (/^\p{Ll}$/u.test(ch)) return { bottom: 'base', top: 'x', size: 1, raise: 0 };
  return { bottom: 'base', top: 'cap', size: 1, raise: 0 };
}

const LINE_NAMES: LineName[] = ['desc', 'base', 'x', 'cap', 'asc'];

function lineHeight(p: ProjectLike, name: LineName): number {
  const l = linesOf(p);
  return name === 'base' ? 0 : l[name];
}

export const MSG_OUT_OF_RANGE = "This drawing reaches too far outside its frame to fit in a font. Draw it inside the frame, or fit it between the lines, then add it again.";

/** Far beyond the coordinate range, yet well inside what the polygon library computes exactly. */
const REACH = 1_000_000;

/** The outline of a read drawing for a character, or why it has none. */
export function placeDrawingChecked(parse: SvgDrawing, cp: number, g: GlyphRec, project: ProjectLike): { outline: Outline | null; error?: string } {
  let mode: 'template' | 'fit' = (g.place ?? project.place) === 'fit' ? 'fit' : 'template';
  if (mode === 'template' && !parse.viewBox) mode = 'fit';
  const side = sideOf(project);
  const lsb = typeof g.lsb === 'number' && Number.isFinite(g.lsb) ? g.lsb : side;
  const rsb = typeof g.rsb === 'number' && Number.isFinite(g.rsb) ? g.rsb : side;
  if (parse.far) return { outline: null, error: MSG_OUT_OF_RANGE };
  let f: (x: number, y: number) => [number, number];
  let s: number;
  if (mode === 'template' && parse.viewBox) {
    const vb = parse.viewBox;
    const l = linesOf(project);
    s = (l.asc - l.desc) / vb.h;
    f = (x, y) => [(x - vb.x) * s, l.asc - (y - vb.y) * s];
  } else {
    const d = fitDefaults(cp);
    const bottom = LINE_NAMES.includes(g.bottom as LineName) ? (g.bottom as LineName) : d.bottom;
    const top = LINE_NAMES.includes(g.top as LineName) ? (g.top as LineName) : d.top;
    const size = typeof g.size === 'number' && Number.isFinite(g.size) && g.size > 0 ? g.size : d.size;
    const raise = typeof g.raise === 'number' && Number.isFinite(g.raise) ? g.raise : d.raise;
    const b = lineHeight(project, bottom), t = lineHeight(project, top);
    const w = Math.max(0, parse.bounds.xMax - parse.bounds.xMin);
    const h = Math.max(1, parse.bounds.yMax - parse.bounds.yMin);
    s = (Math.max(10, t - b) * size) / h;
    // Fitting shrinks a drawing that would leave the font's coordinate range (a long thin line, say).
    const foot = b + raise;
    const room = [
      w > 0 ? (COORD_MAX - Math.max(0, lsb) - Math.max(0, rsb)) / w : Infinity,
      foot < COORD_MAX ? (COORD_MAX - foot) / h : 0,
    ];
    s = Math.min(s, ...room.map((r) => r * 0.999));
    const left = parse.bounds.xMin, low = parse.bounds.yMax;
    f = (x, y) => [(x - left) * s, foot + (low - y) * s];
  }
  if (!(s > 0) || !Number.isFinite(s)) return { outline: null, error: MSG_OUT_OF_RANGE };
  const bl = f(parse.bounds.xMin, parse.bounds.yMin), tr = f(parse.bounds.xMax, parse.bounds.yMax);
  if (![...bl, ...tr].every((v) => Math.abs(v) <= REACH)) return { outline: null, error: MSG_OUT_OF_RANGE };
  const o = placeInk(parse.ink, f, lsb, rsb, mode);
  if (!o) return { outline: null };
  return fitsRange(o) ? { outline: o } : { outline: null, error: MSG_OUT_OF_RANGE };
}

/** Rings smaller than this, in square font units, are slivers and left out. */
const SLIVER = 6;

/**
 * Ink (already simplified when it was read) placed as an outline in one walk over its
 * points: mapped through f, slivers left out, the left ink edge at the left room, rounded.
 */
function placeInk(ink: InkPolys, f: (x: number, y: number) => [number, number], lsb: number, rsb: number, mode: Outline['mode']): Outline | null {
  const pts = new Float64Array(ink.xy.length);
  const keep: [number, number][] = [];
  let xMin = Infinity, xMax = -Infinity, yMin = Infinity, yMax = -Infinity;
  let start = 0;
  for (let r = 0; r < ink.ends.length; r++) {
    const end = ink.ends[r];
    let a = 0;
    let rx0 = Infinity, rx1 = -Infinity, ry0 = Infinity, ry1 = -Infinity;
    for (let i = start; i < end; i++) {
      const [x, y] = f(ink.xy[i * 2], ink.xy[i * 2 + 1]);
      pts[i * 2] = x;
      pts[i * 2 + 1] = y;
      if (x < rx0) rx0 = x; if (x > rx1) rx1 = x; if (y < ry0) ry0 = y; if (y > ry1) ry1 = y;
    }
    for (let i = start, j = end - 1; i < end; j = i++) a += (pts[j * 2] - pts[i * 2]) * (pts[j * 2 + 1] + pts[i * 2 + 1]);
    if (end - start >= 3 && Math.abs(a / 2) >= SLIVER) {
      keep.push([start, end]);
      if (rx0 < xMin) xMin = rx0; if (rx1 > xMax) xMax = rx1; if (ry0 < yMin) yMin = ry0; if (ry1 > yMax) yMax = ry1;
    }
    start = end;
  }
  if (!keep.length) return null;
  const dx = lsb - xMin;
  const subs: Contour[] = keep.map(([s, e]) => {
    const segs: Seg[] = new Array(e - s - 1);
    for (let i = s + 1; i < e; i++) segs[i - s - 1] = { t: 'L', x: Math.round(pts[i * 2] + dx), y: Math.round(pts[i * 2 + 1]) };
    return { x: Math.round(pts[s * 2] + dx), y: Math.round(pts[s * 2 + 1]), segs };
  });
  const x0 = Math.round(xMin + dx), x1 = Math.round(xMax + dx);
  const adv = Math.max(0, Math.round(xMax - xMin + lsb + rsb));
  return { subs, adv, xMin: x0, xMax: x1, top: yMax, bottom: yMin, lsb: x0, rsb: adv - x1, kind: 'drawn', mode };
}

/** Places a read drawing for a character, or null when it shows nothing or leaves the font's range. */
export function placeDrawing(parse: SvgDrawing, cp: number, g: GlyphRec, project: ProjectLike): Outline | null {
  return placeDrawingChecked(parse, cp, g, project).outline;
}
