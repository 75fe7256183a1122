// The studio screens' fixed data: the style guides, the samples and the common kerning pairs.
import { TRY_TEXT } from '../../shared/library/project';

export type GuideKey = 'sans' | 'serif' | 'slab' | 'mono' | 'black' | 'script' | 'hand' | 'display';

export interface Guide {
  key: GuideKey;
  title: string;
  font: string;
  weight: number;
  /** the font stack: the reference font, a face that ships with kernwell, then a common fallback */
  stack: string;
  /** the axes of the shipped face that give it this guide's look (Recursive's casual, mono and slant) */
  vars: string;
  lines: { asc: number; cap: number; x: number; desc: number };
  side: number;
  monoW: number | null;
  pen: { tool: 'pen' | 'nib' | 'brush'; size: number; angle?: number };
  desc: string;
  goodFor: string;
  tip: string;
}

/**
 * Offline, and until open families ship with the application, each guide is shown
 * in a face that does ship: the house fonts, or Recursive set to a look of its own.
 */
const SHIPPED: Record<GuideKey, { face: string; vars: string }> = {
  sans: { face: "'Recursive Variable'", vars: "'CASL' 0, 'MONO' 0" },
  serif: { face: "'Pim Nib', 'Recursive Variable'", vars: "'CASL' 0, 'MONO' 0" },
  slab: { face: "'Recursive Variable'", vars: "'CASL' 0, 'MONO' 1" },
  mono: { face: "'Recursive Variable'", vars: "'CASL' 0, 'MONO' 1" },
  black: { face: "'Pim Textura', 'Recursive Variable'", vars: "'CASL' 0, 'MONO' 0" },
  script: { face: "'Recursive Variable'", vars: "'CASL' 1, 'MONO' 0, 'slnt' -15, 'CRSV' 1" },
  hand: { face: "'Recursive Variable'", vars: "'CASL' 1, 'MONO' 0" },
  display: { face: "'Pim Display', 'Recursive Variable'", vars: "'CASL' 1, 'MONO' 0" },
};

const g = (
  key: GuideKey, title: string, font: string, weight: number, fallback: string,
  l: [number, number, number, number], side: number, monoW: number | null, pen: Guide['pen'], desc: string, goodFor: string, tip: string,
): Guide => ({
  key, title, font, weight, stack: `"${font}", ${SHIPPED[key].face}, ${fallback}`, vars: SHIPPED[key].vars,
  lines: { asc: l[0], cap: l[1], x: l[2], desc: l[3] }, side, monoW, pen, desc, goodFor, tip,
});

export const GUIDES: readonly Guide[] = Object.freeze([
  g('sans', 'Sans serif', 'Work Sans', 500, 'Arial, sans-serif', [760, 700, 520, -200], 55, null, { tool: 'pen', size: 90 },
    'Clean strokes with no feet at the ends. Even, open and modern.', 'Screens, signs, interfaces and everyday text.',
    'Keep every stroke the same width. Let round letters like o and c dip a little below the baseline and above the x-height, so they look the same size as flat ones.'),
  g('serif', 'Serif', 'EB Garamond', 400, 'Georgia, serif', [760, 660, 430, -230], 45, null, { tool: 'nib', size: 110, angle: 30 },
    'Small feet called serifs finish each stroke, which swells from thick to thin like a pen held at an angle.', 'Books, long reading and formal print.',
    'Hold the nib at about 30 degrees and let it make the thick and thin strokes for you. Finish the tops and bottoms of stems with a short flick or a small flat foot.'),
  g('slab', 'Slab serif', 'Roboto Slab', 500, 'Georgia, serif', [760, 700, 500, -200], 50, null, { tool: 'pen', size: 100 },
    'Square, heavy serifs about as thick as the strokes. Sturdy and friendly.', 'Posters, packaging and bold headlines.',
    'Draw the letter first, then add flat rectangular feet across the ends of each stem, as thick as the stem itself.'),
  g('mono', 'Monospaced', 'Courier Prime', 400, '"Courier New", monospace', [760, 660, 480, -220], 40, 600, { tool: 'pen', size: 80 },
    'Every character takes exactly the same width, like a typewriter or a code editor.', 'Code, tables and a typewriter feel.',
    'Stretch narrow letters like i, l and j with wide serifs or tails, and squeeze wide ones like m and w, so every letter fills the same box.'),
  g('black', 'Blackletter', 'UnifrakturMaguntia', 400, 'Georgia, serif', [760, 680, 560, -180], 25, null, { tool: 'nib', size: 120, angle: 40 },
    'Tall, narrow and angular, drawn with a broad nib at a steep angle. Curves become straight, broken strokes.', 'Mastheads, labels and certificates.',
    'Set the nib to about 40 degrees. Build each letter from short straight strokes with diamond-shaped ends instead of smooth curves. Keep letters narrow and close together.'),
  g('script', 'Script', 'Great Vibes', 400, 'Georgia, cursive', [800, 720, 360, -300], 5, null, { tool: 'brush', size: 70 },
    'Flowing, slanted letters that join into one another.', 'Invitations, greetings and logos.',
    'Start and end each lowercase letter at the same height, about halfway up, so the strokes meet their neighbors. Keep a steady slant from letter to letter.'),
  g('hand', 'Handwritten', 'Caveat', 500, 'Arial, cursive', [780, 680, 470, -230], 40, null, { tool: 'pen', size: 60 },
    'Casual, unjoined letters with the rhythm of a real hand.', "Notes, children's books and friendly brands.",
    'Draw quickly and naturally. A little wobble is part of the charm; redraw only the letters that look out of place next to the others.'),
  g('display', 'Display', 'Abril Fatface', 400, 'Georgia, serif', [760, 720, 520, -180], 30, null, { tool: 'pen', size: 160 },
    'Made for big sizes: bold, tight and full of character.', 'Headlines, posters and logos.',
    'Push the contrast: very thick strokes next to very thin ones, or one strong idea repeated in every letter. Tight spacing looks best at large sizes.'),
].map((x) => Object.freeze(x)));

export const guideOf = (key: unknown): Guide | null => GUIDES.find((x) => x.key === key) ?? null;

export const GUIDE_CREDIT = 'Examples use open-source fonts that ship with Kernwell, for reference only.';

/** What applying a guide lays over the project. */
export function guidePatch(gd: Guide, draw: Record<string, unknown>): Record<string, unknown> {
  const d = { ...draw, tool: gd.pen.tool, size: gd.pen.size } as Record<string, unknown>;
  if (gd.pen.tool === 'nib' && typeof gd.pen.angle === 'number') d.angle = gd.pen.angle;
  const patch: Record<string, unknown> = { m: { ...gd.lines }, side: gd.side, mono: gd.monoW !== null, draw: d };
  if (gd.monoW !== null) patch.monoW = gd.monoW;
  return patch;
}

/** The detail panel's sentence after "It sets up". */
export function guideSentence(gd: Guide): string {
  let s = ' an x-height of ' + gd.lines.x + ' and a cap height of ' + gd.lines.cap + ', ' + gd.side + ' units of space beside each letter';
  if (gd.monoW !== null) s += ', every character ' + gd.monoW + ' wide';
  const pen = gd.pen.tool === 'nib' ? 'a flat nib at ' + gd.pen.angle + ' degrees' : gd.pen.tool === 'brush' ? 'a brush' : 'a round pen';
  return s + ', and ' + pen + '.';
}

export const SPACING_SAMPLES: readonly [string, string][] = [
  ['Letters', 'Hamburgefonstiv HOHOHOH nonono'],
  ['Capitals', 'HAMBURGEFONSTIV ADHESION'],
  ['Numbers', '0123456789 1,024.50'],
  ['Accents', 'Déjà vu, façade, naïve, Łódź, Škoda'],
];

export const COMMON_PAIRS: readonly string[] = (
  'AV AW AY AT Av Aw Ay FA Fa Fo LT LV LW LY PA Pa Po TA Ta Te To Tr Tu Ty VA Va Ve Vo WA Wa We Wo YA Ya Ye Yo P. T. V. Y. T, V, r. r, y. v. ff'
).split(' ');

export const KERN_PREVIEW = 'AVATAR Today Yoyo';

/** The try-out samples; null text means every character in the font, in list order. */
export const TRY_SAMPLES: readonly [string, string | null][] = [
  ['Pangrams', TRY_TEXT],
  ['Accents', 'Déjà vu at the café: naïve façades, Ærøskøbing, Łódź, Škoda, Dvořák, Győr, İstanbul, Ñandú.'],
  ['Numbers', '0123456789 ½ ¾ ² ³ $1,024.50 €99 £12 ±3° 100%'],
  ['Every character', null],
];

export const STYLE_LINE = 'Hamburgefonstiv 123';
