// The animation editor's rules that need no page: opening a record (its font
// settled, its values repaired), the person's fonts as the font menu lists
// them, and the texts the editor shows.

import type { MotionRecord } from '../motion-store/types';
import type { LibraryRecord } from '../../shared/library/types';
import type { Presets } from '../../shared/motion/types';
import { fileSafe } from '../../shared/motion-files/names';

export const WORDS_MAX = 40;
export const NAME_MAX = 80;
export const DUR_MIN = 300;
export const DUR_MAX = 4000;
export const STAG_MIN = 0;
export const STAG_MAX = 300;

export const HOUSE: ReadonlyArray<{ key: string; name: string; note: string }> = [
  { key: 'display', name: 'Pim Display', note: 'Round pen' },
  { key: 'nib', name: 'Pim Nib', note: 'Broad nib' },
  { key: 'textura', name: 'Pim Textura', note: 'Blackletter' },
];
const HOUSE_NAME: Record<string, string> = { display: 'Pim Display', nib: 'Pim Nib', textura: 'Pim Textura' };

export const MINE = 'mine:';

/** One of the person's fonts as the editor lists it. */
export interface MineFont {
  key: string;
  id: string;
  /** As the menu shows it: the name, or "Untitled". */
  name: string;
  /** As its strokes file holds it: the name, or "My font". */
  fileName: string;
  note: string;
  data: Record<string, unknown>;
}

/** The strokes file of a font of the person's own: its name made file-safe and ".strokes.json". */
export const strokesFileOf = (f: MineFont): string => fileSafe(f.fileName) + '.strokes.json';

export const isMine = (font: unknown): font is string => typeof font === 'string' && font.startsWith(MINE);
export const isHouse = (font: unknown): boolean => typeof font === 'string' && Object.prototype.hasOwnProperty.call(HOUSE_NAME, font);

/** Every font in the library with a project and at least one character drawn. */
export function mineFonts(records: unknown): MineFont[] {
  if (!Array.isArray(records)) return [];
  const out: MineFont[] = [];
  for (const r of records as Array<Partial<LibraryRecord> | null>) {
    if (!r || typeof r !== 'object' || typeof r.id !== 'string' || !r.id) continue;
    if (!r.data || typeof r.data !== 'object') continue;
    const drawn = typeof r.drawn === 'number' && Number.isFinite(r.drawn) ? r.drawn : 0;
    if (drawn < 1) continue;
    const given = typeof r.name === 'string' ? r.name.trim() : '';
    out.push({ key: MINE + r.id, id: r.id, name: given || 'Untitled', fileName: given || 'My font', note: drawn === 1 ? '1 character' : drawn + ' characters', data: r.data as Record<string, unknown> });
  }
  return out;
}

/**
 * The font an animation opens in: a house key stays; "mine:" and an id stays when
 * that font is listed, else Pim Display; any other text is taken as a font's name
 * (the first listed font with exactly that name), else Pim Display.
 */
export function settleFont(font: unknown, fonts: MineFont[]): string {
  if (isHouse(font)) return font as string;
  if (typeof font !== 'string' || font === '') return 'display';
  if (isMine(font)) return fonts.some((f) => f.key === font) ? font : 'display';
  const named = fonts.find((f) => f.name === font);
  return named ? named.key : 'display';
}

const num = (v: unknown): number => (typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN);
const clamp = (v: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, v));

/** The record's values as the editor works with them; nothing here is kept until the next change. */
export function repaired(rec: MotionRecord, presets: Presets, eases: Record<string, string>): MotionRecord {
  const out = { ...rec };
  out.preset = typeof rec.preset === 'string' && Object.prototype.hasOwnProperty.call(presets, rec.preset) ? rec.preset : 'write';
  let d = num(rec.duration);
  if (!Number.isFinite(d) || d === 0) d = 1600;
  out.duration = clamp(d, DUR_MIN, DUR_MAX);
  let s = num(rec.stagger);
  if (!Number.isFinite(s)) s = 0;
  out.stagger = clamp(s, STAG_MIN, STAG_MAX);
  out.ease = typeof rec.ease === 'string' && Object.prototype.hasOwnProperty.call(eases, rec.ease) ? rec.ease : 'smooth';
  out.loop = rec.loop === true;
  out.words = typeof rec.words === 'string' ? cut(rec.words, WORDS_MAX) : '';
  out.name = typeof rec.name === 'string' ? cut(rec.name, NAME_MAX) : '';
  return out;
}

/** A text cut to at most n characters, never through a surrogate pair. */
export function cut(text: string, n: number): string {
  if (text.length <= n) return text;
  let s = text.slice(0, n);
  const last = s.charCodeAt(s.length - 1);
  if (last >= 0xd800 && last <= 0xdbff) s = s.slice(0, -1);
  return s;
}

/**
 * The words drawn: trimmed, or "move", as typed. A house font draws a capital
 * it lacks from its small letter, and one it has (Pim Textura's T) as itself,
 * exactly as kernwell.js draws the copied line.
 */
export function drawnWords(words: unknown, _font: string): string {
  return (typeof words === 'string' ? words.trim() : '') || 'move';
}

const INVISIBLE = /^\p{Cf}$/u;

/**
 * The characters a font lacks as a person sees them: whole characters (an
 * emoji with its joiners is one), each once, in the order first met. A mark
 * that shows nothing by itself, left over beside a drawn letter, is not listed.
 */
export function wholeMissing(text: string, missing: readonly string[]): string[] {
  if (!missing.length) return [];
  const lacks = new Set(missing);
  const Seg = (Intl as { Segmenter?: new (l?: string, o?: { granularity: 'grapheme' }) => { segment(t: string): Iterable<{ segment: string }> } }).Segmenter;
  const parts = Seg ? Array.from(new Seg(undefined, { granularity: 'grapheme' }).segment(text), (s) => s.segment) : Array.from(text);
  const out: string[] = [];
  for (const part of parts) {
    const cps = Array.from(part);
    const lacking = cps.filter((c) => lacks.has(c));
    if (!lacking.length) continue;
    if (lacking.length < cps.length && lacking.every((c) => INVISIBLE.test(c))) continue;
    if (!out.includes(part)) out.push(part);
  }
  return out;
}

/** The name the font button shows. */
export function fontLabel(font: string, fonts: MineFont[]): string {
  if (isMine(font)) return fonts.find((f) => f.key === font)?.name ?? 'Your font';
  return HOUSE_NAME[font] ?? 'Pim Display';
}

/** The note under the stage. */
export function noteFor(o: { mine: boolean; fontName: string; missing: string[]; preset: string; presets: Presets }): string {
  if (o.missing.length) {
    const lead = o.mine ? 'Not drawn yet, so left out: ' : o.fontName + " doesn't have these, so they're left out: ";
    return lead + o.missing.join(' ');
  }
  const p = o.presets[o.preset as keyof Presets];
  if (p && p.html) return 'Export takes it as an SVG, or as HTML and CSS for live text in any font.';
  return (p ? p.name : 'Write on') + ' moves the strokes themselves, so it goes out as an SVG or with kernwell.js.';
}

/** `data-pim-font` of the library line: none for Pim Display, the key of another house font, the strokes file of a font of the person's own. */
export function libraryFont(font: string, fonts: MineFont[]): string | null {
  if (isMine(font)) {
    const f = fonts.find((x) => x.key === font);
    return f ? strokesFileOf(f) : fileSafe('Your font') + '.strokes.json';
  }
  if (font === 'nib' || font === 'textura') return font;
  return null;
}

/** Duration readout: seconds with one decimal and " s". */
export const secondsText = (ms: number): string => (ms / 1000).toFixed(1) + ' s';
/** Delay readout: the number and " ms". */
export const msText = (ms: number): string => Math.round(ms) + ' ms';
