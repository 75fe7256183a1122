// The tutorials page's rules that need no page: every lesson's card, the
// search, the counts, the ledger's marks and the type families.
import { LESSONS } from '../../shared/tour/lessons';
import type { LedgerEntry } from '../../shared/tour/types';

export type Kind = 'studio' | 'practice' | 'motion' | 'licenses';
export const KINDS: readonly (readonly [Kind | 'all', string])[] = [
  ['all', 'All'], ['studio', 'Studio'], ['practice', 'Practice'], ['motion', 'Motion'], ['licenses', 'Licenses'],
];
export type Level = 'Beginner' | 'Intermediate' | 'Advanced';

export interface Card {
  id: string;
  name: string;
  kind: Kind;
  summary: string;
  level: Level;
  steps: number;
  /** every word a search looks in, lower case */
  words: string;
}

const ABOUT: Record<string, [Kind, Level, string]> = {
  'points-curves': ['studio', 'Beginner', 'Place points, pull handles and close a shape with the pen.'],
  'first-letter': ['studio', 'Beginner', 'Draw one letter on a practice copy, stroke by stroke.'],
  'stroke-order': ['studio', 'Beginner', 'Draw in order and watch your strokes play back.'],
  'pick-style': ['studio', 'Beginner', 'Choose the style your font starts from.'],
  'choose-characters': ['studio', 'Beginner', 'Decide which letters, figures and signs your font holds.'],
  'where-lines': ['studio', 'Intermediate', 'Set the baseline, x-height and caps, and let round letters overshoot.'],
  'draw-by-hand': ['studio', 'Beginner', 'Draw every letter by hand on the frame.'],
  'import-svg': ['studio', 'Intermediate', 'Bring drawings made elsewhere in as SVG files.'],
  'check-letters': ['studio', 'Intermediate', 'Look over every letter before you space them.'],
  unicode: ['studio', 'Intermediate', 'What each letter is called inside a font, and why it matters.'],
  spacing: ['studio', 'Intermediate', 'Set the room beside every letter, starting with n and o.'],
  kerning: ['studio', 'Advanced', 'Fix the pairs that still trouble you, like AV and To.'],
  features: ['studio', 'Advanced', 'Ligatures, alternates and figures the font can switch on.'],
  family: ['studio', 'Advanced', 'Weights and an italic from one set of drawings.'],
  details: ['studio', 'Advanced', 'Names, version and the small facts a font carries.'],
  'try-download': ['studio', 'Beginner', 'Type your own words in your font, then download it.'],
  'reading-sizes': ['studio', 'Intermediate', 'Draw letters that stay open at small sizes.'],
  'typing-rhythm': ['practice', 'Beginner', 'Steady beats fast: find the rhythm you type in.'],
  'keystroke-dynamics': ['practice', 'Advanced', 'How long you hold each key and the gaps between them.'],
  'arcade-games': ['practice', 'Beginner', 'Eleven short games, each training one thing.'],
  'daily-practice': ['practice', 'Beginner', 'A few minutes a day, a square on the calendar.'],
  'ranks-seals': ['practice', 'Beginner', 'How belts and seals are earned, and only earned.'],
  'words-move': ['motion', 'Beginner', 'Words that write themselves along their strokes.'],
  'words-answer': ['motion', 'Intermediate', 'Words that answer a pointer, a scroll or a tap.'],
  licenses: ['licenses', 'Beginner', 'What each licence lets people do with your font.'],
  'kernwell-js': ['motion', 'Intermediate', 'Move words on any page with one script tag.'],
  'type-families': ['studio', 'Beginner', 'Nine families of type, oldest first, and what each is for.'],
};

export const CARDS: readonly Card[] = LESSONS.map((l) => {
  const [kind, level, summary] = ABOUT[l.id] ?? (['studio', 'Beginner', ''] as const);
  return { id: l.id, name: l.title, kind, level, summary, steps: l.steps.length, words: [l.title, kind, summary, level].join(' ').toLowerCase() };
});

/** The words typed: lower case, split at white space. */
export const searchWords = (q: string): string[] => q.toLowerCase().split(/\s+/).filter(Boolean);

/** Whether a card shows for the chosen kind and every word typed. */
export function shows(card: Pick<Card, 'kind' | 'words'>, kind: string, q: string): boolean {
  if (kind !== 'all' && card.kind !== kind) return false;
  return searchWords(q).every((w) => card.words.includes(w));
}

export const countText = (n: number): string => n + (n === 1 ? ' lesson' : ' lessons');

/** "Done " and the date, short month and day. */
export const doneText = (at: number): string =>
  'Done ' + new Date(Number.isFinite(at) ? at : 0).toLocaleDateString('en-US', { month: 'short', day: 'numeric' });

/** The ledger line; lessons the page does not know are not counted. */
export function ledgerLine(ledger: Record<string, LedgerEntry>, cards: readonly Pick<Card, 'id'>[] = CARDS): string {
  const done = cards.filter((c) => Object.prototype.hasOwnProperty.call(ledger, c.id)).length;
  return done + ' of ' + cards.length + ' lessons in your ledger';
}

// ---- the type families ----

export interface Family {
  id: string;
  name: string;
  era: string;
  story: string;
  use: string;
  /** an open family that ships with the site */
  font: string;
  /** stroke contrast, 0 to 100 */
  contrast: number;
}

export const FAMILIES: readonly Family[] = [
  { id: 'blackletter', name: 'Blackletter', era: 'Around 1450', font: 'UnifrakturMaguntia', contrast: 70,
    story: 'The first printed books copied the scribes\u2019 broad pen: tall, narrow, dark letters packed close, like a woven page.',
    use: 'Mastheads, certificates and labels that want to feel old.' },
  { id: 'old-style', name: 'Old style', era: 'Around 1530', font: 'EB Garamond', contrast: 40,
    story: 'Punchcutters in Venice and Paris softened the pen into roman letters. The stress leans back and the curves stay calm.',
    use: 'Books and long reading.' },
  { id: 'transitional', name: 'Transitional', era: 'Around 1757', font: 'Libre Baskerville', contrast: 60,
    story: 'Sharper tools and smoother paper let strokes thin out and stand upright. A printer in Birmingham made the page look crisp.',
    use: 'Text that should feel formal and clear.' },
  { id: 'didone', name: 'Didone', era: 'Around 1790', font: 'Playfair Display', contrast: 95,
    story: 'Hairlines as fine as the press allowed beside heavy stems, with a straight up and down stress. Brilliant, and fragile when small.',
    use: 'Headlines and fashion, at large sizes.' },
  { id: 'slab', name: 'Slab serif', era: 'Around 1815', font: 'Roboto Slab', contrast: 10,
    story: 'Posters needed letters that shouted across a street. The serifs became blocks as thick as the stems.',
    use: 'Posters, signs and sturdy text.' },
  { id: 'grotesque', name: 'Grotesque', era: 'Around 1880', font: 'Work Sans', contrast: 15,
    story: 'Sans serifs were called grotesque when they appeared. The first ones kept some odd widths and a little contrast.',
    use: 'Headlines with character, and plain text.' },
  { id: 'humanist', name: 'Humanist sans', era: 'Around 1916', font: 'Fira Sans', contrast: 20,
    story: 'A sans drawn from the proportions of the roman letter and the pen, for the signs of a city\u2019s underground.',
    use: 'Signs, screens and small sizes.' },
  { id: 'geometric', name: 'Geometric sans', era: 'Around 1927', font: 'Jost', contrast: 5,
    story: 'Circles, triangles and straight lines: letters built like a modern building rather than written.',
    use: 'Logos, headings and short lines.' },
  { id: 'neo-grotesque', name: 'Neo-grotesque', era: 'Around 1957', font: 'Inter', contrast: 10,
    story: 'The grotesque tidied up: even widths, closed curves and a quiet, neutral voice.',
    use: 'Interfaces, forms and everything in between.' },
];

/** The family after stepping by d, wrapping at either end. */
export const wrapIndex = (i: number, d: number, n: number = FAMILIES.length): number => (((i + d) % n) + n) % n;

export const FAM_SEEN_KEY = 'kernwell:fam-seen';

/** The families seen, as stored, plus one; unknown or malformed entries are dropped. */
export function addSeen(stored: string | null, id: string): string[] {
  let list: unknown = [];
  try {
    list = JSON.parse(stored ?? '[]');
  } catch {
    list = [];
  }
  const known = new Set(FAMILIES.map((f) => f.id));
  const out = Array.isArray(list) ? list.filter((x): x is string => typeof x === 'string' && known.has(x)) : [];
  if (known.has(id) && !out.includes(id)) out.push(id);
  return out;
}
