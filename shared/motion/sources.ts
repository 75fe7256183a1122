// Stroke sources: how the engine reads a house font, a strokes file or a
// person's own drawings from the studio. Characters are looked up by the house
// fonts' own look-up unit; every number that reaches a source is checked to be
// a finite number first, so nothing odd from a file ever reaches the markup
// the engine writes.

import { houseFont, houseKey, lookup, penOf, readStrokesFile } from '../house/lookup';
import { fillPasses, type FillShape } from './fill';
import type { HouseKey, Metrics, BroadNib, Point, StrokeFontData, StrokeGlyph, StrokeSource, StudioProject, StudioStroke } from './types';

/** Lines a project has when it stores none. */
export const PROJECT_LINES: Metrics = { asc: 800, cap: 700, x: 500, desc: -200 };

export function isNum(v: unknown): v is number {
  return typeof v === 'number' && Number.isFinite(v);
}

function num(v: unknown, fallback: number): number {
  return isNum(v) ? v : fallback;
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function own<T>(map: unknown, key: string): T | undefined {
  if (!isRecord(map) || !Object.prototype.hasOwnProperty.call(map, key)) return undefined;
  return map[key] as T;
}

export function readMetrics(m: unknown, fallback: Metrics): Metrics {
  const r = isRecord(m) ? m : {};
  return {
    asc: num(r.asc, fallback.asc),
    cap: num(r.cap, fallback.cap),
    x: num(r.x, fallback.x),
    desc: num(r.desc, fallback.desc),
  };
}

/** Point lists with anything but finite numbers left out, so nothing odd reaches the markup. */
function finiteStrokes(points: Array<Array<[number, number]>>): Point[][] {
  const out: Point[][] = [];
  for (const s of points) {
    if (!Array.isArray(s)) continue;
    const pts: Point[] = [];
    let ok = true;
    for (const p of s) {
      if (!Array.isArray(p) || !isNum(p[0]) || !isNum(p[1])) {
        ok = false;
        break;
      }
      pts.push([p[0], p[1]]);
    }
    if (ok && pts.length) out.push(pts);
  }
  return out;
}

/**
 * A stroke source over stroke font data: a house font (looked up with the
 * lower-case fallback) or a strokes file (exact keys only).
 */
export function fontSource(font: StrokeFontData, opts: { exact?: boolean; house?: HouseKey | null } = {}): StrokeSource {
  const pen = penOf(font, opts.exact ? undefined : (opts.house ?? undefined));
  const width = num(pen.width, 90);
  const nib: BroadNib | null = pen.kind === 'nib' ? { w: width, angle: num(pen.angle, 30) } : null;
  const cache = new Map<string, StrokeGlyph | null>();
  function glyph(ch: string): StrokeGlyph | null {
    if (typeof ch !== 'string' || ch === '') return null;
    const hit = cache.get(ch);
    if (hit !== undefined) return hit;
    let out: StrokeGlyph | null = null;
    const g = lookup(font, ch, !!opts.exact);
    if (g) {
      const strokes = finiteStrokes(g.points);
      if (strokes.length) {
        out = { strokes, lsb: num(g.lsb, 0), rsb: num(g.rsb, 0), w: width };
        if (isNum(g.adv)) {
          out.adv = g.adv;
          out.ox = num(g.ox, 0);
        }
      }
    }
    cache.set(ch, out);
    return out;
  }
  return { m: readMetrics(font.m, PROJECT_LINES), pen: width, word: num(font.word, 250), nib, glyph };
}

/** The house font of a key as its global holds it now, or null when it is not on the page. */
export function houseSourceFrom(scope: object, key?: unknown): StrokeSource | null {
  const k = houseKey(key);
  let font: StrokeFontData | null;
  try {
    font = houseFont(k, scope);
  } catch {
    return null;
  }
  if (!font || !isRecord(font.glyphs)) return null;
  return fontSource(font, { house: k });
}

/**
 * A stroke source over a strokes file (its JSON text or the parsed object):
 * exact keys, a nib only when its tool is "nib". Throws an Error with a short
 * message for people when it is not a strokes file.
 */
export function strokesFileSource(input: unknown): StrokeSource {
  return fontSource(readStrokesFile(input), { exact: true });
}

function isShape(s: StudioStroke): boolean {
  return s.tool === 'shape';
}

function readPoints(pts: unknown): Point[] {
  if (!Array.isArray(pts)) return [];
  const out: Point[] = [];
  for (const p of pts) {
    if (Array.isArray(p) && isNum(p[0]) && isNum(p[1])) out.push([p[0], p[1]]);
  }
  return out;
}

/** The stroke source of a person's font, from a studio project record; null without one. */
export function studioSourceOf(project: StudioProject | null | undefined): StrokeSource | null {
  if (!isRecord(project) || !isRecord(project.glyphs)) return null;
  const glyphs = project.glyphs;
  const side = num(project.side, 50);

  function build(ch: string): StrokeGlyph | null {
    const cp = ch.codePointAt(0);
    if (cp === undefined || String.fromCodePoint(cp) !== ch) return null;
    const rec = own<unknown>(glyphs, String(cp));
    if (!isRecord(rec) || !Array.isArray(rec.hand) || rec.hand.length === 0) return null;
    const hand = (rec.hand as unknown[]).filter(isRecord) as StudioStroke[];
    let w = 0;
    for (const s of hand) if (!isShape(s) && isNum(s.size) && s.size > w) w = s.size;
    if (!(w > 0)) w = 70;
    const strokes: Point[][] = [];
    for (const s of hand) {
      if (isShape(s)) continue;
      const pts = readPoints(s.pts);
      if (pts.length) strokes.push(pts);
    }
    const shapes: FillShape[] = [];
    for (const s of hand) {
      if (!isShape(s)) continue;
      const poly = readPoints(s.poly);
      if (poly.length <= 2) continue;
      shapes.push({ op: s.op === 'sub' ? 'sub' : s.op === 'int' ? 'int' : 'add', poly });
    }
    strokes.push(...fillPasses(shapes, w));
    if (!strokes.length) return null;
    return { strokes, lsb: num(rec.lsb, side), rsb: num(rec.rsb, side), w };
  }

  return {
    m: readMetrics(project.m, PROJECT_LINES),
    pen: isRecord(project.draw) && isNum(project.draw.size) && project.draw.size > 0 ? project.draw.size : 90,
    word: num(project.word, 250),
    nib: null,
    // Read afresh on every call: the project may change while a source is kept.
    glyph: (ch: string): StrokeGlyph | null => (typeof ch === 'string' ? build(ch) : null),
  };
}
