// The character sets a font can cover, the language presets and the weights.
import type { CharSet, Preset } from './types';

const range = (a: number, b: number, skip: number[] = []): number[] => {
  const out: number[] = [];
  for (let c = a; c <= b; c++) if (!skip.includes(c)) out.push(c);
  return out;
};
const chars = (s: string): number[] => Array.from(s, (ch) => ch.codePointAt(0) as number);

/** The sets in order: the set of a code point is the first one that holds it. */
export const CHAR_SETS: readonly CharSet[] = Object.freeze([
  { key: 'upper', title: 'Capitals', sample: 'A B C', group: 'Basic Latin', cps: range(0x41, 0x5a) },
  { key: 'lower', title: 'Lowercase', sample: 'a b c', group: 'Basic Latin', cps: range(0x61, 0x7a) },
  { key: 'digits', title: 'Numbers', sample: '0 1 2', group: 'Basic Latin', cps: range(0x30, 0x39) },
  { key: 'punct', title: 'Punctuation', sample: '. , : ; ! ? \' " - ( ) [ ] / _', group: 'Basic Latin', cps: chars('.,:;!?\'"-()[]{}/\\_') },
  { key: 'symbols', title: 'Symbols', sample: '@ & # * % $ + = < > ^ | ~', group: 'Basic Latin', cps: chars('@&#*%$+=<>^`|~') },
  {
    key: 'pim', title: 'Typographic punctuation', sample: 'Curly quotes, dashes, … • † ‰ ‹ › € ™', group: 'Basic Latin',
    cps: [0x2013, 0x2014, 0x2018, 0x2019, 0x201a, 0x201c, 0x201d, 0x201e, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203a, 0x2044, 0x20ac, 0x2122],
  },
  { key: 'l1letters', title: 'Accented letters', sample: 'À É Î Ö Ñ Ç Ø Æ ß ð þ', group: 'Western European (Latin-1)', cps: range(0xc0, 0xff, [0xd7, 0xf7]) },
  { key: 'l1symbols', title: 'Latin-1 punctuation and symbols', sample: '¡ ¿ « » © ® ° ± × ÷ ¢ £ ¥ § ¶ ½', group: 'Western European (Latin-1)', cps: [...range(0xa1, 0xbf, [0xad]), 0xd7, 0xf7] },
  { key: 'accents', title: 'Accents', sample: 'ˆ ˇ ˘ ˙ ˚ ˛ ˜ ˝ ı ȷ', group: 'Western European (Latin-1)', cps: [0x2c6, 0x2c7, 0x2d8, 0x2d9, 0x2da, 0x2db, 0x2dc, 0x2dd, 0x131, 0x237] },
  { key: 'exta', title: 'Central and Eastern European letters', sample: 'Ā Ą Č Ď Ę Ğ Ł Ń Ő Œ Ř Ś Š Ť Ů Ź Ž', group: 'Latin Extended-A', cps: range(0x100, 0x17f, [0x131]) },
  { key: 'math', title: 'Math', sample: '− ≠ ≤ ≥ ≈ ∞ √', group: 'More', cps: [0x2212, 0x2260, 0x2264, 0x2265, 0x2248, 0x221e, 0x221a] },
  { key: 'currency', title: 'More currency', sample: '₹ ₩ ₺ ₽ ₦ ₿', group: 'More', cps: [0x20b9, 0x20a9, 0x20ba, 0x20bd, 0x20a6, 0x20bf] },
].map((s) => Object.freeze({ ...s, cps: Object.freeze(s.cps) })));

const ENGLISH = ['upper', 'lower', 'digits', 'punct', 'symbols', 'pim'];
const WEST = [...ENGLISH, 'l1letters', 'l1symbols', 'accents'];

/** Language presets: each switches on exactly its sets. */
export const PRESETS: readonly Preset[] = Object.freeze([
  { key: 'en', title: 'English', sets: ENGLISH },
  { key: 'west', title: 'Western Europe', sets: WEST },
  { key: 'eu', title: 'All of Europe', sets: [...WEST, 'exta'] },
  { key: 'all', title: 'Everything here', sets: CHAR_SETS.map((s) => s.key) },
].map((p) => Object.freeze({ ...p, sets: Object.freeze(p.sets) })));

/** The sets map a preset switches to: its sets on, every other set off. */
export function presetSets(key: string): Record<string, boolean> | null {
  const p = PRESETS.find((x) => x.key === key);
  if (!p) return null;
  const out: Record<string, boolean> = {};
  for (const s of CHAR_SETS) out[s.key] = p.sets.includes(s.key);
  return out;
}

const SET_OF = new Map<number, string>();
for (const s of CHAR_SETS) for (const cp of s.cps) if (!SET_OF.has(cp)) SET_OF.set(cp, s.key);

/** The key of the first set holding the code point, or null. */
export function setOf(cp: number): string | null {
  return SET_OF.get(cp) ?? null;
}

export const WEIGHTS: readonly (readonly [number, string])[] = Object.freeze([
  [100, 'Thin'], [200, 'ExtraLight'], [300, 'Light'], [400, 'Regular'], [500, 'Medium'],
  [600, 'SemiBold'], [700, 'Bold'], [800, 'ExtraBold'], [900, 'Black'],
] as const);

/** A weight's name; an unknown weight is named by its number. */
export function weightName(w: number): string {
  const hit = WEIGHTS.find(([n]) => n === w);
  return hit ? hit[1] : String(w);
}
