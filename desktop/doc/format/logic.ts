// The format bar's arithmetic: numbers as the bar shows them, the size steps,
// the recent colours, what a new page size does to a design, and the
// characters a document's fonts have no drawing for.
import type { DocRecord, Layer, PageKind, ShapeLayer, StyleKind, TextLayer, MediaLayer } from '../../docs-store/types';
import { isBreak, textOf } from '../model';

/** The colours offered first, in order. */
export const PALETTE: readonly string[] = [
  '#0a0a0a', '#4a4a48', '#9b9a95', '#d9d8d4', '#ffffff', '#f3efe4', '#ad7f58', '#5c3d2e',
  '#e5484d', '#f76b15', '#ffc53d', '#30a46c', '#12a594', '#0090ff', '#3e63dd', '#8e4ec6',
];

export const PAPERS: readonly { name: string; color: string }[] = [
  { name: 'White', color: '#ffffff' },
  { name: 'Cream', color: '#f3efe4' },
  { name: 'Black', color: '#0b0b0b' },
];

/** The sizes the smaller and larger buttons step through. */
export const SIZE_STEPS: readonly number[] = [
  6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 56, 64, 72, 80, 96, 112, 128, 144, 160, 192, 224, 256,
  320, 400, 480,
];

export const RECENT_KEEP = 8;
export const SIZE_MIN = 4;
export const SIZE_MAX = 800;

const STYLE_NAMES: Record<StyleKind, string> = { title: 'Title', heading: 'Heading', body: 'Body' };
export const styleName = (s: StyleKind): string => STYLE_NAMES[s];

const SHAPE_NAMES: Record<string, string> = { rect: 'Rectangle', ellipse: 'Ellipse', line: 'Line', triangle: 'Triangle', star: 'Star' };

/** The name the kind chip shows for a layer. */
export function kindName(layer: Layer): string {
  if (layer.kind === 'text') return 'Text';
  if (layer.kind === 'image') return 'Image';
  if (layer.kind === 'video') return 'Video';
  if (layer.kind === 'shape') return SHAPE_NAMES[(layer as ShapeLayer).shape] ?? 'Rectangle';
  return '';
}

const round1 = (n: number): number => Math.round(n * 10) / 10;
const clamp = (n: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, n));

/** A number as the bar shows it: one decimal at most, no trailing ".0". */
export function showNumber(n: number): string {
  const r = round1(n);
  return String(Object.is(r, -0) ? 0 : r);
}

/** A size typed in the field: not a number counts as 0; one decimal, 4 to 800. */
export function sizeOf(entry: string): number {
  const text = String(entry ?? '').trim();
  const n = text === '' ? NaN : Number(text);
  return clamp(round1(Number.isFinite(n) ? n : 0), SIZE_MIN, SIZE_MAX);
}

/** The next size step above (up) or below the shown size; null past the ends. 12 stands for a field without a number. */
export function stepSize(shown: string, up: boolean): number | null {
  const text = String(shown ?? '').trim();
  const n = text === '' ? NaN : Number(text);
  const from = Number.isFinite(n) ? n : 12;
  if (up) return SIZE_STEPS.find((s) => s > from + 0.01) ?? null;
  for (let i = SIZE_STEPS.length - 1; i >= 0; i--) if (SIZE_STEPS[i] < from - 0.01) return SIZE_STEPS[i];
  return null;
}

const HEX = /^#[0-9a-f]{6}$/i;

/** The recent colours after one is set for good: off the palette, to the front, eight kept. */
export function withRecent(colors: readonly string[], c: string | null): string[] {
  if (!c || !HEX.test(c)) return colors.slice();
  const low = c.toLowerCase();
  if (PALETTE.includes(low)) return colors.slice();
  return [low, ...colors.filter((x) => x !== low)].slice(0, RECENT_KEEP);
}

/**
 * What a new page size does to a design: styles and type scale with the page's
 * type scale, layers' places and widths with its sides, pictures keep their
 * proportions. Every field stays inside the range the record allows.
 */
export function rescale(
  doc: Pick<DocRecord, 'styles' | 'layers'>,
  from: Pick<PageKind, 'w' | 'h' | 'scale'>,
  to: Pick<PageKind, 'w' | 'h' | 'scale'>,
): Pick<DocRecord, 'styles' | 'layers'> {
  const fx = to.w / from.w;
  const fy = to.h / from.h;
  const fs = to.scale / from.scale;
  const size = (n: number) => clamp(round1(n * fs), SIZE_MIN, SIZE_MAX);
  const styles = { ...doc.styles };
  for (const k of Object.keys(styles) as StyleKind[]) styles[k] = { ...styles[k], size: size(styles[k].size) };
  const layers = doc.layers.map((l): Layer => {
    if (l.kind === 'flow') return l;
    const x = Math.round(l.x * fx);
    const y = Math.round(l.y * fy);
    const w = Math.round((l as TextLayer).w * fx);
    if (l.kind === 'text') return { ...l, x, y, w: Math.max(24, w), size: size(l.size) };
    if (l.kind === 'shape') {
      const s = l as ShapeLayer;
      return {
        ...s, x, y, w: Math.max(2, w), h: Math.max(2, Math.round(s.h * fy)),
        sw: clamp(round1(s.sw * fs), 0, 400), radius: clamp(round1(s.radius * fs), 0, 4000),
      };
    }
    const m = l as MediaLayer;
    const ratio = m.ratio > 0 ? m.ratio : m.w / m.h;
    const mw = Math.max(2, w);
    return { ...m, x, y, w: mw, h: Math.max(2, Math.round(mw / ratio)) };
  });
  return { styles, layers };
}

/** What the missing-character check needs of a font. */
export interface HasFont {
  name: string;
  has(ch: string): boolean;
  cased(s: string): string;
}

/** Per font name, the characters (cased, in the order first met) it has no drawing for. */
export type Missing = Map<string, string[]>;

/** What a paragraph was found missing, kept while its text and font stay the same. */
export type MissingKept = WeakMap<object, { font: HasFont; text: string; chars: string[] }>;

/**
 * Goes through every paragraph that is not a break (in its style's font) and
 * every visible text layer (in its own font) by code points. With `kept`,
 * a paragraph whose text and font are as last time is not read again.
 */
export function findMissing(doc: Pick<DocRecord, 'styles' | 'flow' | 'layers'>, fontOf: (id: string) => HasFont | null, kept?: MissingKept): Missing {
  const out: Missing = new Map();
  const seen = new Map<HasFont, Map<string, boolean>>();
  const found = new Map<string, Set<string>>();
  /** The characters of `text` the font has no drawing for, each once, in the order first met. */
  const lacking = (text: string, f: HasFont): string[] => {
    let known = seen.get(f);
    if (!known) seen.set(f, (known = new Map()));
    const chars: string[] = [];
    const here = new Set<string>();
    for (const ch of text) {
      let ok = known.get(ch);
      if (ok === undefined) known.set(ch, (ok = f.has(ch)));
      if (!ok && !here.has(ch)) {
        here.add(ch);
        chars.push(ch);
      }
    }
    return chars;
  };
  const scan = (text: string, fontId: string, key?: object) => {
    if (!text) return;
    const f = fontOf(fontId);
    if (!f) return;
    let chars: string[];
    const was = key && kept?.get(key);
    if (was && was.font === f && was.text === text) chars = was.chars;
    else {
      chars = lacking(text, f);
      if (key && kept) kept.set(key, { font: f, text, chars });
    }
    for (const ch of chars) {
      const cased = f.cased(ch);
      let set = found.get(f.name);
      if (!set) {
        found.set(f.name, (set = new Set()));
        out.set(f.name, []);
      }
      if (!set.has(cased)) {
        set.add(cased);
        out.get(f.name)!.push(cased);
      }
    }
  };
  for (const p of doc.flow) if (!isBreak(p)) scan(textOf(p), doc.styles[p.s as StyleKind].font, p);
  for (const l of doc.layers) if (l.kind === 'text' && !l.hidden) scan((l as TextLayer).t, (l as TextLayer).font);
  return out;
}

/** The missing button's words, or '' when every character has a drawing. */
export function missingLabel(missing: Missing): string {
  let n = 0;
  for (const list of missing.values()) n += list.length;
  if (!n) return '';
  return n === 1 ? '1 character has no drawing' : `${n} characters have no drawing`;
}

export const MISSING_END = 'They show in stand-in letters, here and in exports; exports leave out any no stand-in has. Draw them in the studio, or choose another font.';
