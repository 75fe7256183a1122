// Placing a read drawing in font units: on the template, or fitted between two lines.
import { COORD_MAX, fitsRange, placeOutline, polysToContours } from '../glyphs/contours';
import { linesOf, sideOf } from '../glyphs/engine';
import type { Contour, GlyphRec, LineName, Outline, Poly, ProjectLike, Seg } from '../glyphs/types';
import { visiblePolys } from './ink';
import { flattenWith } from './read';
import type { FitDefaults, SvgParse } from './types';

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

/** How far a flattened curve may stray from the true curve, in font units. */
export const FLATTEN_TOLERANCE = 0.2;
/** At most this many points per curve, and about this many in a whole drawing. */
const MAX_PER_CURVE = 256;
const MAX_FLAT_POINTS = 400_000;

export const MSG_OUT_OF_RANGE = "This drawing reaches too far outside its frame to fit in a font. Draw it inside the frame, or fit it between the lines, then add it again.";

/**
 * Pieces for one curve so that the chords stay within tol of it: a cubic strays at most
 * 3/4 × L / n² from its chords (L the larger second difference of its control points),
 * a quadratic L / (4 n²).
 */
export function curvePieces(s: Seg, px: number, py: number, scale: number, tol: number): number {
  let l: number, k: number;
  if (s.t === 'C') {
    l = Math.max(Math.hypot(px - 2 * s.c1x + s.c2x, py - 2 * s.c1y + s.c2y), Math.hypot(s.c1x - 2 * s.c2x + s.x, s.c1y - 2 * s.c2y + s.y));
    k = 0.75;
  } else if (s.t === 'Q') {
    l = Math.hypot(px - 2 * s.cx + s.x, py - 2 * s.cy + s.y);
    k = 0.25;
  } else return 1;
  const n = Math.ceil(Math.sqrt((k * l * scale) / tol));
  return Math.max(1, Math.min(MAX_PER_CURVE, Number.isFinite(n) ? n : MAX_PER_CURVE));
}

/** A contour flattened so that every curve stays within tol font units (at this scale), closing point dropped. */
export function flattenTo(c: Contour, scale: number, tol: number): Poly {
  return flattenWith(c, (s, px, py) => curvePieces(s, px, py, scale, tol));
}

/** The tolerance for a whole drawing: FLATTEN_TOLERANCE, raised when it would make too many points. */
function drawingTolerance(parse: SvgParse, scale: number): number {
  let tol = FLATTEN_TOLERANCE;
  for (let round = 0; round < 8; round++) {
    let total = 0;
    for (const c of parse.contours) {
      let px = c.x, py = c.y;
      for (const s of c.segs) { total += curvePieces(s, px, py, scale, tol); px = s.x; py = s.y; }
    }
    if (total <= MAX_FLAT_POINTS) break;
    tol *= 4;
  }
  return tol;
}

/** Far beyond the coordinate range, yet well inside what the polygon library computes exactly. */
const REACH = 1_000_000;

/** Whether every point of the drawing, placed, stays within reach (clip paths and cut-outs included). */
function withinReach(parse: SvgParse, f: (x: number, y: number) => [number, number]): boolean {
  const ok = (x: number, y: number): boolean => {
    const [a, b] = f(x, y);
    return Math.abs(a) <= REACH && Math.abs(b) <= REACH;
  };
  for (const list of [parse.contours, ...parse.clips]) {
    for (const c of list) {
      if (!ok(c.x, c.y)) return false;
      for (const q of c.segs) {
        if (!ok(q.x, q.y)) return false;
        if (q.t === 'Q' && !ok(q.cx, q.cy)) return false;
        if (q.t === 'C' && (!ok(q.c1x, q.c1y) || !ok(q.c2x, q.c2y))) return false;
      }
    }
  }
  return true;
}

/** The outline of a read drawing for a character, or why it has none. */
export function placeDrawingChecked(parse: SvgParse, cp: number, g: GlyphRec, project: ProjectLike): { outline: Outline | null; error?: string } {
  let mode: 'template' | 'fit' = (g.place ?? project.place) === 'fit' ? 'fit' : 'template';
  if (mode === 'template' && !parse.viewBox) mode = 'fit';
  const side = sideOf(project);
  const lsb = typeof g.lsb === 'number' && Number.isFinite(g.lsb) ? g.lsb : side;
  const rsb = typeof g.rsb === 'number' && Number.isFinite(g.rsb) ? g.rsb : side;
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
  if (!(s > 0) || !Number.isFinite(s) || !withinReach(parse, f)) return { outline: null, error: MSG_OUT_OF_RANGE };
  const tol = drawingTolerance(parse, s);
  const polys = visiblePolys(parse, (cnt) => flattenTo(cnt, s, tol).map(([x, y]) => f(x, y)));
  const subs = polysToContours(polys, 0.3);
  if (!subs.length) return { outline: null };
  const o = placeOutline(subs, lsb, rsb, 'drawn', mode);
  if (!o) return { outline: null };
  return fitsRange(o) ? { outline: o } : { outline: null, error: MSG_OUT_OF_RANGE };
}

/** Places a read drawing for a character, or null when it shows nothing or leaves the font's range. */
export function placeDrawing(parse: SvgParse, cp: number, g: GlyphRec, project: ProjectLike): Outline | null {
  return placeDrawingChecked(parse, cp, g, project).outline;
}
