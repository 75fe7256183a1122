// Looking characters up in stroke fonts: the house fonts (by key, from the globals
// their data scripts assign) and a person's strokes file (read by stricter rules).

import type { HouseGlobals, HouseKey, Stroke, StrokeFont, StrokeGlyph, StrokePen } from './types';

const GLOBAL_OF: Record<HouseKey, keyof HouseGlobals> = { display: 'PIM_GLYPHS', nib: 'PIM_NIB', textura: 'PIM_TEXTURA' };

/** "display", "nib" or "textura"; any other key reads as "display". */
export function houseKey(key: unknown): HouseKey {
  return key === 'nib' || key === 'textura' ? key : 'display';
}

/** The house font of a key, read from the page's globals at the time of the call; null when its data is not on the page. */
export function houseFont(key: unknown, scope: unknown = globalThis): StrokeFont | null {
  const g = scope as HouseGlobals | null | undefined;
  const font = g ? g[GLOBAL_OF[houseKey(key)]] : undefined;
  return font && typeof font === 'object' ? font : null;
}

/** Whether a stroke is a dot (two numbers) or a drop ("d", x, y). */
export function isDot(s: Stroke): boolean {
  return s.length === 2 || (s.length === 3 && s[0] === 'd');
}

/** A stroke as a list of points; a dot or a drop is one point. */
export function strokePoints(s: Stroke): [number, number][] {
  if (s.length === 3 && s[0] === 'd') return [[s[1] as number, s[2] as number]];
  const out: [number, number][] = [];
  for (let i = 0; i + 1 < s.length; i += 2) out.push([s[i] as number, s[i + 1] as number]);
  return out;
}

/**
 * The pen a font is drawn with. A broad nib when its `tool` is "nib", or when it is
 * the house font "nib" (pass `houseKeyOf` for a house font); its angle is 30 when absent.
 */
export function penOf(font: StrokeFont, houseKeyOf?: string): StrokePen {
  if (font.tool === 'nib' || houseKeyOf === 'nib') {
    return { kind: 'nib', width: font.nib, angle: typeof font.angle === 'number' ? font.angle : 30 };
  }
  return { kind: 'pen', width: font.nib };
}

function own(o: object | undefined, k: string): boolean {
  return !!o && Object.prototype.hasOwnProperty.call(o, k);
}

/**
 * Looks a character up. Its strokes are `glyphs[ch]`, else (unless `exact`) those of
 * its lower-case form; side bearings and a fixed advance come from the same key.
 * Null when the character is missing. A space is never a glyph.
 */
export function lookup(font: StrokeFont, ch: string, exact = false): StrokeGlyph | null {
  if (!font || !font.glyphs || typeof ch !== 'string' || ch === ' ' || ch === '') return null;
  let key: string | null = null;
  if (own(font.glyphs, ch)) key = ch;
  else if (!exact) {
    const low = ch.toLowerCase();
    if (low !== ch && own(font.glyphs, low)) key = low;
  }
  if (key === null) return null;
  const strokes = font.glyphs[key];
  if (!Array.isArray(strokes)) return null;
  const side = typeof font.side === 'number' ? font.side : 0;
  const sb = own(font.sb, key) ? font.sb![key] : null;
  const g: StrokeGlyph = {
    key,
    strokes,
    points: strokes.map(strokePoints),
    lsb: sb ? sb[0] : side,
    rsb: sb ? sb[1] : side,
    w: font.nib,
  };
  if (font.adv) {
    if (own(font.adv, key)) g.adv = font.adv[key];
    g.ox = typeof font.ox === 'number' ? font.ox : 0;
  }
  return g;
}

/** Looks a character up in a house font by its key; null when the font is not on the page or lacks it. */
export function houseGlyph(key: unknown, ch: string, scope: unknown = globalThis): StrokeGlyph | null {
  const font = houseFont(key, scope);
  return font ? lookup(font, ch) : null;
}

// ---- strokes files ----------------------------------------------------------------

const FILE_FIELDS = new Set(['name', 'nib', 'word', 'side', 'm', 'glyphs', 'sb', 'tool']);

function fail(why: string): never {
  throw new Error(`This strokes file can't be read: ${why}.`);
}

function isInt(v: unknown): v is number {
  return typeof v === 'number' && Number.isInteger(v);
}

function oneCodePoint(k: string): boolean {
  return k.length > 0 && [...k].length === 1;
}

function readStroke(s: unknown, ch: string): Stroke {
  if (!Array.isArray(s)) fail(`a stroke of "${ch}" is not a list`);
  if (s.length === 3 && s[0] === 'd') {
    if (!isInt(s[1]) || !isInt(s[2])) fail(`a dot of "${ch}" has a position that is not whole numbers`);
    return ['d', s[1], s[2]];
  }
  if (s.length < 2 || s.length % 2 !== 0) fail(`a stroke of "${ch}" does not hold pairs of numbers`);
  for (const v of s) if (!isInt(v)) fail(`a stroke of "${ch}" holds something other than whole numbers`);
  return (s as number[]).slice();
}

/**
 * Reads a strokes file (its JSON text, or the parsed object). Throws an Error with a
 * short message when it is not one. The result is looked up with `lookup(font, ch, true)`:
 * by exact key only; it is a nib font only when its `tool` is "nib".
 */
export function readStrokesFile(input: unknown): StrokeFont {
  let o: unknown = input;
  if (typeof input === 'string') {
    try {
      o = JSON.parse(input);
    } catch {
      fail('it is not JSON');
    }
  }
  if (!o || typeof o !== 'object' || Array.isArray(o)) fail('it is not one object');
  const r = o as Record<string, unknown>;
  for (const k of Object.keys(r)) if (!FILE_FIELDS.has(k)) fail(`it has a field "${k}" that strokes files don't have`);
  if (typeof r.name !== 'string' || !r.name.trim()) fail('it has no name');
  if (typeof r.nib !== 'number' || !(r.nib > 0) || !Number.isFinite(r.nib)) fail('its pen width is not a positive number');
  if (typeof r.word !== 'number' || !Number.isFinite(r.word) || r.word < 0) fail('its word space is not a number');
  if (r.side !== undefined && (typeof r.side !== 'number' || !Number.isFinite(r.side))) fail('its side bearing is not a number');
  if (r.tool !== undefined && r.tool !== 'nib' && r.tool !== 'pen') fail('its tool is neither "pen" nor "nib"');
  const m = r.m as Record<string, unknown> | undefined;
  if (!m || typeof m !== 'object' || Array.isArray(m)) fail('it has no lines');
  const lines = { asc: 0, cap: 0, x: 0, desc: 0 };
  for (const k of ['asc', 'cap', 'x', 'desc'] as const) {
    if (typeof m[k] !== 'number' || !Number.isFinite(m[k] as number)) fail(`its line "${k}" is not a number`);
    lines[k] = m[k] as number;
  }
  const g = r.glyphs as Record<string, unknown> | undefined;
  if (!g || typeof g !== 'object' || Array.isArray(g)) fail('it has no glyphs');
  const glyphs: Record<string, Stroke[]> = Object.create(null);
  for (const [ch, list] of Object.entries(g)) {
    if (!oneCodePoint(ch)) fail(`"${ch}" is not one character`);
    if (!Array.isArray(list)) fail(`the strokes of "${ch}" are not a list`);
    glyphs[ch] = list.map((s) => readStroke(s, ch));
  }
  const font: StrokeFont = { name: r.name, nib: r.nib, word: r.word, m: lines, glyphs };
  if (typeof r.side === 'number') font.side = r.side;
  if (r.tool === 'nib' || r.tool === 'pen') font.tool = r.tool;
  if (r.sb !== undefined) {
    const sb = r.sb as Record<string, unknown>;
    if (!sb || typeof sb !== 'object' || Array.isArray(sb)) fail('its side bearings are not a table');
    font.sb = Object.create(null) as Record<string, [number, number]>;
    for (const [ch, v] of Object.entries(sb)) {
      if (!oneCodePoint(ch)) fail(`"${ch}" is not one character`);
      if (!Array.isArray(v) || v.length !== 2 || typeof v[0] !== 'number' || typeof v[1] !== 'number' || !Number.isFinite(v[0]) || !Number.isFinite(v[1])) {
        fail(`the side bearings of "${ch}" are not two numbers`);
      }
      font.sb[ch] = [v[0], v[1]];
    }
  }
  return font;
}
