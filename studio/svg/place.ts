// Placing a read drawing in font units: on the template, or fitted between two lines.
import { union } from '../glyphs/clip';
import { placeOutline, polysToContours } from '../glyphs/contours';
import { linesOf, sideOf } from '../glyphs/engine';
import type { Contour, GlyphRec, LineName, Outline, Poly, ProjectLike } from '../glyphs/types';
import { flatten } from './read';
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

/** Flattening fine enough for font units: about one point every 4 units, 4 to 64 per curve. */
function flattenFine(cnt: Contour): Poly {
  let px = cnt.x, py = cnt.y, len = 0;
  for (const s of cnt.segs) { len = Math.max(len, Math.hypot(s.x - px, s.y - py)); px = s.x; py = s.y; }
  const n = Math.max(4, Math.min(64, Math.ceil(len / 4)));
  return flatten(cnt, n);
}

/** Places a read drawing for a character; each filled shape is united with itself first. */
export function placeDrawing(parse: SvgParse, cp: number, g: GlyphRec, project: ProjectLike): Outline | null {
  let mode: 'template' | 'fit' = (g.place ?? project.place) === 'fit' ? 'fit' : 'template';
  if (mode === 'template' && !parse.viewBox) mode = 'fit';
  let f: (x: number, y: number) => [number, number];
  if (mode === 'template' && parse.viewBox) {
    const vb = parse.viewBox;
    const l = linesOf(project);
    const s = (l.asc - l.desc) / vb.h;
    f = (x, y) => [(x - vb.x) * s, l.asc - (y - vb.y) * s];
  } else {
    const d = fitDefaults(cp);
    const bottom = LINE_NAMES.includes(g.bottom as LineName) ? (g.bottom as LineName) : d.bottom;
    const top = LINE_NAMES.includes(g.top as LineName) ? (g.top as LineName) : d.top;
    const size = typeof g.size === 'number' && Number.isFinite(g.size) && g.size > 0 ? g.size : d.size;
    const raise = typeof g.raise === 'number' && Number.isFinite(g.raise) ? g.raise : d.raise;
    const b = lineHeight(project, bottom), t = lineHeight(project, top);
    const h = Math.max(1, parse.bounds.yMax - parse.bounds.yMin);
    const s = (Math.max(10, t - b) * size) / h;
    const left = parse.bounds.xMin, low = parse.bounds.yMax;
    f = (x, y) => [(x - left) * s, b + raise + (low - y) * s];
  }
  const byShape = new Map<number, Poly[]>();
  parse.contours.forEach((cnt, i) => {
    const poly = flattenFine(cnt).map(([x, y]) => f(x, y));
    const k = parse.shapeOf[i] ?? 0;
    const l = byShape.get(k);
    if (l) l.push(poly); else byShape.set(k, [poly]);
  });
  const all: Poly[] = [];
  for (const polys of byShape.values()) for (const p of union(polys)) all.push(p);
  const subs = polysToContours(union(all), 0.3);
  if (!subs.length) return null;
  const side = sideOf(project);
  const lsb = typeof g.lsb === 'number' && Number.isFinite(g.lsb) ? g.lsb : side;
  const rsb = typeof g.rsb === 'number' && Number.isFinite(g.rsb) ? g.rsb : side;
  return placeOutline(subs, lsb, rsb, 'drawn', mode);
}
