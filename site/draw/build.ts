// A font project made from the jar: the person's measures, the matched weight
// of an open font, the project's fields, and the two ways of filling the gaps.
import { ACCENTS, LINES, TO_FILL, X_LETTERS, setOf } from './data';
import { takeInUse } from './logic';
import type { Fill, FontProject, GlyphRecord, JarRecord, Pen, Stroke } from './types';
import type { StrokeFont } from '../../shared/house/types';
import { lookup, strokePoints } from '../../shared/house/lookup';

export const SAMPLE = 'Sphinx of black quartz, judge my vow.';
export const DEFAULT_FAMILY = 'EB Garamond';

const median = (list: number[]): number | null => {
  if (!list.length) return null;
  const s = [...list].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};

/** The takes in use, one per character. */
export function takesInUse(takes: readonly JarRecord[]): JarRecord[] {
  const out: JarRecord[] = [];
  for (const cp of new Set(takes.map((t) => t.cp))) {
    const t = takeInUse(takes, cp);
    if (t) out.push(t);
  }
  return out;
}

const topOf = (t: JarRecord): number | null => {
  let top = -Infinity;
  for (const s of t.hand) for (const p of s.pts as number[][]) if (p[1] > top) top = p[1];
  return Number.isFinite(top) ? top : null;
};

export interface Measures {
  /** the median pen size */
  pen: number;
  /** the median top of the x-height letters' centre lines */
  centre: number;
  /** the x-height: the centre plus half the pen */
  x: number;
}

export function measure(inUse: readonly JarRecord[]): Measures {
  const pen = median(inUse.flatMap((t) => t.hand.map((s) => s.size)).filter((v) => Number.isFinite(v) && v > 0)) ?? 96;
  const centre = median(inUse.filter((t) => X_LETTERS.has(t.cp)).map(topOf).filter((v): v is number => v !== null)) ?? 452;
  return { pen, centre, x: Math.round(centre + pen / 2) };
}

/** The weight an open font is matched to, snapped to the nearest weight the family has. */
export function matchedWeight(pen: number, x: number, weights: readonly number[]): number {
  const r = pen / Math.max(200, x);
  const want = r < 0.11 ? 300 : r < 0.15 ? 400 : r < 0.2 ? 500 : r < 0.24 ? 600 : r < 0.29 ? 700 : r < 0.34 ? 800 : 900;
  const list = weights.length ? weights : [400];
  return list.reduce((best, w) => (Math.abs(w - want) < Math.abs(best - want) ? w : best), list[0]);
}

export interface ProjectInput {
  name: string;
  designer: string;
  pen: Pen;
  measures: Measures;
  fill: Fill;
  inUse: readonly JarRecord[];
  now: number;
}

const copyHand = (hand: readonly Stroke[]): Stroke[] => JSON.parse(JSON.stringify(hand)) as Stroke[];

/** The project, with the person's glyphs and without any fill yet. */
export function makeProject(i: ProjectInput): FontProject {
  const on = i.fill !== 'none';
  const sets: Record<string, boolean> = {
    upper: on, lower: on, digits: on, punct: on, symbols: i.fill === 'open', pim: false,
    l1letters: on, l1symbols: false, accents: false, exta: false, math: false, currency: false,
  };
  const glyphs: Record<string, GlyphRecord> = {};
  for (const t of i.inUse) glyphs[String(t.cp)] = { hand: copyHand(t.hand) };
  return {
    v: 3,
    name: i.name,
    designer: i.designer,
    m: { ...LINES, x: i.measures.x },
    side: Math.round(0.55 * i.measures.pen),
    auto: true,
    sets,
    draw: { tool: i.pen.tool, size: Math.round(i.measures.pen), angle: i.pen.angle, smooth: 40, trace: true, skipBuilt: true, cp: 65 },
    step: 5,
    fromJar: { at: i.now, fill: i.fill, drawn: i.inUse.length },
    savedAt: i.now,
    glyphs,
  };
}

/** Characters a fill is asked for: those to fill that have no take. */
export const gapsOf = (project: FontProject): number[] => TO_FILL.filter((cp) => !project.glyphs?.[String(cp)]);

// ---- Pim Display, with the person's pen ----

const HOUSE_CENTRE = 468;

const pen = (size: number, pts: number[][]): Stroke => ({ tool: 'pen', size: Math.max(1, Math.round(size)), pts });
const circle = (cx: number, cy: number, rx: number, ry: number, steps: number, from: number, to: number): number[][] =>
  Array.from({ length: steps + 1 }, (_, i) => {
    const a = from + ((to - from) * i) / steps;
    return [Math.round(cx + rx * Math.cos(a)), Math.round(cy + ry * Math.sin(a))];
  });

/** The accents the house font lacks, as pen strokes in font units. */
export function accentStrokes(cp: number, size: number): Stroke[] | null {
  switch (cp) {
    case 0x60: return [pen(size, [[120, 720], [230, 600]])];
    case 0xb4: return [pen(size, [[230, 720], [120, 600]])];
    case 0x5e: return [pen(size, [[60, 600], [170, 720], [280, 600]])];
    case 0x7e: return [pen(size, [[40, 620], [100, 680], [180, 630], [260, 600], [320, 660]])];
    case 0xa8: return [pen(1.3 * size, [[100, 650]]), pen(1.3 * size, [[260, 650]])];
    case 0xaf: return [pen(size, [[60, 650], [300, 650]])];
    case 0x2da: return [pen(0.7 * size, circle(180, 660, 70, 70, 16, 0, 2 * Math.PI))];
    case 0x2c7: return [pen(size, [[60, 720], [170, 600], [280, 720]])];
    case 0x2d8: return [pen(size, circle(180, 700, 110, 90, 10, Math.PI, 2 * Math.PI))];
    case 0x2d9: return [pen(1.3 * size, [[180, 650]])];
    case 0xb8: return [pen(0.8 * size, [[180, 0], [180, -60], [250, -110], [170, -170]])];
    default: return null;
  }
}

/** The house skeleton of a character redrawn with the person's pen; null when the house font lacks it. */
export function houseStrokes(house: StrokeFont, cp: number, m: Measures, capHeight: number): Stroke[] | null {
  const ch = String.fromCodePoint(cp);
  const upper = setOf(cp)?.key === 'upper';
  const g = lookup(house, upper ? ch.toLowerCase() : ch, true);
  if (!g) return null;
  let sx = m.centre / HOUSE_CENTRE, sy = sx;
  if (upper) {
    let top = -Infinity;
    for (const s of g.points) for (const p of s) top = Math.max(top, p[1]);
    if (!(top > 0)) return null;
    sy = (capHeight - m.pen / 2) / top;
    sx = 0.88 * sy;
  }
  return g.strokes.map((s) => pen(m.pen, strokePoints(s).map(([x, y]) => [Math.round(x * sx), Math.round(y * sy)])));
}

/** Fills the gaps from the house font; answers how many were filled. */
export function fillFromHouse(project: FontProject, house: StrokeFont | null, m: Measures): number {
  const glyphs = (project.glyphs ??= {});
  const cap = project.m?.cap ?? LINES.cap;
  let n = 0;
  for (const cp of gapsOf(project)) {
    const hand = (house ? houseStrokes(house, cp, m, cap) : null) ?? (ACCENTS.includes(cp) ? accentStrokes(cp, m.pen) : null);
    if (!hand) continue;
    glyphs[String(cp)] = { hand, gen: true, from: 'Pim Display' };
    n++;
  }
  return n;
}

// ---- an open font ----

/** The part of a parsed opentype.js font the fill reads. */
export interface OtPath { commands: Array<{ type: string; x?: number; y?: number; x1?: number; y1?: number; x2?: number; y2?: number }> }
export interface OtGlyph { index: number; advanceWidth?: number; getPath(x: number, y: number, size: number, options?: object, font?: OtFont): OtPath; getBoundingBox(): { y2: number } }
export interface OtFont {
  unitsPerEm: number;
  /** a variable font's instance: the outlines are read where it is set */
  variation?: { set(coords: Record<string, number>): void };
  tables: { os2?: { sxHeight?: number } };
  names: Record<string, Record<string, string> | undefined> & { copyright?: Record<string, string> };
  charToGlyph(ch: string): OtGlyph;
}

export const OPEN_FONT_LIMIT = 8 * 1024 * 1024;

/** The font's x-height: the OS/2 x-height, else the top of its x, else half the em. */
export function xHeightOf(font: OtFont): number {
  const os2 = font.tables.os2?.sxHeight;
  if (typeof os2 === 'number' && os2 > 0) return os2;
  try {
    const x = font.charToGlyph('x');
    if (x && x.index > 0) {
      const top = x.getBoundingBox().y2;
      if (top > 0) return top;
    }
  } catch { /* half the em */ }
  return font.unitsPerEm / 2;
}

const d1 = (v: number): string => String(Math.round(v * 10) / 10);

/** One glyph of the font as a drawing on the template, or null when it has none. */
export function templateSvg(font: OtFont, cp: number, s: number, asc: number, desc: number): string | null {
  const g = font.charToGlyph(String.fromCodePoint(cp));
  if (!g || g.index === 0) return null;
  // At size = unitsPerEm the path is in font units, y down from the baseline; with the font
  // handed over, a variable font's outlines (and advance) are those of its set instance.
  const path = g.getPath(0, 0, font.unitsPerEm, undefined, font);
  const X = (v = 0): string => d1(v * s), Y = (v = 0): string => d1(asc + v * s);
  let d = '';
  for (const c of path.commands) {
    if (c.type === 'M') d += 'M' + X(c.x) + ' ' + Y(c.y);
    else if (c.type === 'L') d += 'L' + X(c.x) + ' ' + Y(c.y);
    else if (c.type === 'Q') d += 'Q' + X(c.x1) + ' ' + Y(c.y1) + ' ' + X(c.x) + ' ' + Y(c.y);
    else if (c.type === 'C') d += 'C' + X(c.x1) + ' ' + Y(c.y1) + ' ' + X(c.x2) + ' ' + Y(c.y2) + ' ' + X(c.x) + ' ' + Y(c.y);
    else if (c.type === 'Z') d += 'Z';
  }
  if (!d) return null;
  const w = Math.max(1, Math.round((g.advanceWidth ?? font.unitsPerEm / 2) * s));
  const h = asc - desc;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${w} ${h}" width="${w}" height="${h}"><path d="${d}"/></svg>`;
}

/** The source's copyright notice (name ID 0), as plain text. */
export function noticeOf(font: OtFont): string {
  const c = font.names.copyright ?? (font.names as { windows?: { copyright?: Record<string, string> } }).windows?.copyright;
  const text = c ? c.en ?? Object.values(c)[0] ?? '' : '';
  return String(text).replace(/[\u0000-\u001f\u007f]+/g, ' ').trim().slice(0, 1000);
}

export const openDescription = (family: string, designer?: string): string =>
  'Drawn by hand in the draw at kernwell. Gaps filled from ' + family + (designer ? ' by ' + designer : '') +
  ', under the SIL Open Font License 1.1, so this font is shared under it too.';

/** Fills the gaps from an open font; answers how many were filled. */
export function fillFromOpenFont(project: FontProject, font: OtFont, family: string, designer: string | undefined, m: Measures): number {
  const glyphs = (project.glyphs ??= {});
  const lines = project.m ?? { ...LINES };
  const s = m.x / xHeightOf(font);
  let n = 0;
  for (const cp of gapsOf(project)) {
    const svg = templateSvg(font, cp, s, lines.asc, lines.desc);
    if (!svg) continue;
    glyphs[String(cp)] = { svg, gen: true, from: family, place: 'template' };
    n++;
  }
  project.lic = 'ofl';
  project.description = openDescription(family, designer);
  const notice = noticeOf(font);
  if (notice) project.copyright = notice;
  return n;
}
