// What can be pulled: the sets, the glyphs' names and kinds, the prompts and
// the sample words.
import type { Metrics, Prompt, SetKey } from './types';

/** The lines every take is drawn on. */
export const LINES: Readonly<Metrics> = Object.freeze({ asc: 760, cap: 700, x: 500, desc: -220 });

const range = (a: number, b: number): number[] => Array.from({ length: b - a + 1 }, (_, i) => a + i);
const cps = (s: string): number[] => Array.from(s, (c) => c.codePointAt(0) as number);

const PUNCT_NAMES: Array<[string, string]> = [
  ['.', 'period'], [',', 'comma'], [':', 'colon'], [';', 'semicolon'], ['!', 'exclamation mark'], ['?', 'question mark'],
  ["'", 'apostrophe'], ['"', 'quotation mark'], ['-', 'hyphen'], ['(', 'left parenthesis'], [')', 'right parenthesis'],
  ['/', 'slash'], ['&', 'ampersand'], ['@', 'at sign'], ['#', 'number sign'], ['*', 'asterisk'],
];

export const PICS: ReadonlyArray<readonly [number, string]> = [
  [0x2600, 'sun'], [0x2601, 'cloud'], [0x2602, 'umbrella'], [0x2605, 'star'], [0x260e, 'telephone'], [0x2615, 'hot drink'],
  [0x263a, 'smile'], [0x263e, 'moon'], [0x2665, 'heart'], [0x266a, 'note'], [0x26a1, 'lightning'], [0x2702, 'scissors'],
  [0x2708, 'airplane'], [0x2709, 'envelope'], [0x270e, 'pencil'], [0x2713, 'check mark'], [0x2717, 'cross mark'], [0x273f, 'flower'],
  [0x2744, 'snowflake'], [0x2302, 'house'], [0x2190, 'left arrow'], [0x2192, 'right arrow'], [0x2191, 'up arrow'], [0x2193, 'down arrow'],
];

export const RARE: ReadonlyArray<readonly [number, string]> = [[0x203d, 'interrobang'], [0xb6, 'pilcrow'], [0xa7, 'section sign']];

export interface DrawSet {
  key: SetKey;
  name: string;
  kind: string;
  cps: readonly number[];
}

export const SETS: readonly DrawSet[] = [
  { key: 'upper', name: 'Capitals', kind: 'Capital', cps: range(0x41, 0x5a) },
  { key: 'lower', name: 'Lowercase', kind: 'Lowercase', cps: range(0x61, 0x7a) },
  { key: 'digits', name: 'Numbers', kind: 'Number', cps: range(0x30, 0x39) },
  { key: 'punct', name: 'Punctuation', kind: 'Punctuation', cps: PUNCT_NAMES.map(([c]) => c.codePointAt(0) as number) },
  { key: 'pics', name: 'Pictures', kind: 'Picture', cps: PICS.map(([c]) => c) },
  { key: 'rare', name: 'Rare', kind: 'Rare pull', cps: RARE.map(([c]) => c) },
];

const SET_OF = new Map<number, DrawSet>();
for (const s of SETS) for (const cp of s.cps) SET_OF.set(cp, s);
const NAME_OF = new Map<number, string>([
  ...PUNCT_NAMES.map(([c, n]) => [c.codePointAt(0) as number, n] as [number, string]),
  ...PICS, ...RARE,
]);

export const setOf = (cp: number): DrawSet | null => SET_OF.get(cp) ?? null;
export const setByKey = (key: string): DrawSet | null => SETS.find((s) => s.key === key) ?? null;
/** Every character that can be pulled outside the rare set. */
export const PULLABLE: readonly number[] = SETS.filter((s) => s.key !== 'rare').flatMap((s) => s.cps);

/** The glyph's spoken name: "capital A", "the number 4", "question mark", "sun". */
export function nameOf(cp: number): string {
  const s = setOf(cp);
  const ch = String.fromCodePoint(cp);
  if (s?.key === 'upper') return 'capital ' + ch;
  if (s?.key === 'lower') return 'lowercase ' + ch;
  if (s?.key === 'digits') return 'the number ' + ch;
  return NAME_OF.get(cp) ?? ch;
}

export const kindOf = (cp: number): string => setOf(cp)?.kind ?? '';

export const capitalise = (s: string): string => (s ? s[0].toUpperCase() + s.slice(1) : s);

/** The glyph as text; pictures and other glyphs above U+2000 ask for the text presentation. */
export const glyphText = (cp: number): string => String.fromCodePoint(cp) + (cp > 0x2000 ? '\uFE0E' : '');

export const PROMPTS: readonly Prompt[] = [
  { t: 'One stroke, no lifting.', d: 'Find a path through it and keep the pen down.' },
  { t: 'Only straight lines.', d: 'Curves become short, straight sides.' },
  { t: 'Draw it with your other hand.', d: 'Wobbles welcome. Keep the one that has character.' },
  { t: 'As wide as it is tall.', d: 'Stretch or squeeze it into a square.' },
  { t: 'Lean it forward.', d: "Like it's walking into the wind." },
  { t: 'Heavy.', d: 'Use a big pen, or go over every stroke twice.' },
  { t: 'Thin and tall.', d: 'A small pen and a narrow shape.' },
  { t: 'Round every corner.', d: 'No sharp points anywhere.' },
  { t: 'Like a street sign.', d: 'Plain, even and readable from across the road.' },
  { t: 'Like a note on the fridge.', d: 'Quick, a little messy, clearly you.' },
  { t: 'A flick at the end of each stroke.', d: 'Lift off quickly, so every stroke ends in a small tail.' },
  { t: 'Start from the bottom.', d: "Draw it upward, in an order you'd never use." },
  { t: 'In under ten seconds.', d: "Don't think. Draw it and keep it." },
  { t: 'Like calligraphy.', d: 'Pick the broad nib and let it make the thick and thin.', tool: 'nib' },
  { t: 'Like a brush.', d: 'Pick the brush; press harder for weight.', tool: 'brush' },
];

export const COUNTER_CPS: ReadonlySet<number> = new Set(cps('abdegopqABDOPQR04689@&'));
export const COUNTER_PROMPTS: readonly Prompt[] = [
  { t: 'Make the counter big.', d: 'The counter is the space inside. Open it up.' },
  { t: 'Make the counter small.', d: 'Squeeze the space inside, so the letter feels dense.' },
];

export const LETTER_DETAILS: ReadonlyMap<number, string> = new Map([
  ['g', 'Let the tail swing back under the bowl, like a hook.'],
  ['j', 'Give the tail a long, low curve.'],
  ['y', 'Let the tail reach well below the baseline.'],
  ['k', 'Make the arm and the leg meet the stem at one point.'],
  ['s', 'Keep the top a little smaller than the bottom, so it stands steady.'],
  ['R', 'Let the leg kick out past the bowl.'],
  ['Q', 'Make the tail the boldest part.'],
  ['&', 'Try the old form: an E and a t, joined.'],
  ['?', 'Keep the dot well clear of the hook.'],
].map(([c, d]) => [c.codePointAt(0) as number, d]));

export const PIC_DETAIL = 'Keep it between the baseline and the cap height, so it sits in a line.';
export const PIC_PROMPTS: ReadonlyMap<number, string> = new Map([
  [0x2600, 'Draw the sun the way you draw your o.'],
  [0x2665, 'A heart with no curves at all.'],
  [0x2709, 'The envelope in three strokes.'],
  [0x2605, 'A star you can trace without lifting.'],
  [0x2602, 'One curve for the top, one hook for the handle.'],
  [0x2601, 'Three bumps and a flat bottom.'],
  [0x2302, 'A house in one line.'],
  [0x263a, 'Two dots and a curve. Nothing more.'],
  [0x2744, 'Six arms, all the same.'],
  [0x2615, 'Draw the steam like your tilde.'],
]);

/** Short words for the sample line. */
export const WORDS: readonly string[] = (
  'and band cab dog each fig gap hat ink jam kit log map nap owl pen quiz rag sun tap urn van wax yes zip ' +
  'box fox jet joy key kid lay mix ox quay quit ski sky web wry yak zoo zen fuzz jazz very vow quartz judge ' +
  'black sphinx hop gum bud cove dew elk fry gown hymn ivy jolt lamp mud nib orb plum rib sly tofu unit wove'
).split(' ');

/** The draw's punctuation (for filling) and what a font built from the jar fills. */
export const ACCENTS: readonly number[] = [0x60, 0xb4, 0x5e, 0x7e, 0xa8, 0xaf, 0x2da, 0x2c7, 0x2d8, 0x2d9, 0xb8];
export const TO_FILL: readonly number[] = [
  ...range(0x41, 0x5a), ...range(0x61, 0x7a), ...range(0x30, 0x39), ...(setByKey('punct') as DrawSet).cps, ...ACCENTS,
];

/** The characters whose drawn tops give the x-height. */
export const X_LETTERS: ReadonlySet<number> = new Set(cps('acemnorsuvwxz'));

export const MILESTONES: Record<string, string> = {
  lower: 'Every lowercase letter is yours.',
  upper: 'Every capital is yours.',
  digits: 'All ten numbers are yours.',
  rare: 'Rare pull, kept.',
};
