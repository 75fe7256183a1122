// The shadow: the same word behind, in another font. Read from its attribute
// text ("nib 0.1em 0.08em depth -0.3 light lag 280 still") or from an object,
// and checked; missing fields take their defaults.
import { LIMIT, MOVES, SHADE, STYLE, has, isPlainObject, quote, within } from './constants';
import type { Moves, Range, Shade, Shadow } from './types';

const SHADOW_FIELDS = ['font', 'x', 'y', 'z', 'shade', 'moves', 'lag'] as const;
const HOUSE_FONTS = ['display', 'nib', 'textura', 'self'];
const OPEN_FAMILY = /^open:[A-Za-z0-9+]{2,40}$/;
const FONT_FILE_MAX = 200;

/**
 * A strokes file's address: on the https web, or a path on this site. A path
 * must not start with "//" or "/\", which browsers read as another site.
 */
export function isFontFile(font: string): boolean {
  if (font.length > FONT_FILE_MAX || !font.endsWith('.json')) return false;
  return font.startsWith('https://') || /^\/[^/\\]/.test(font);
}

export function isShadowFont(font: unknown): font is string {
  if (typeof font !== 'string') return false;
  return HOUSE_FONTS.includes(font) || OPEN_FAMILY.test(font) || isFontFile(font);
}

const FONT_PROBLEM = 'The shadow font is display, nib, textura, self, open:Family+Name or a strokes file.';
const rangeProblem = (field: string, [lo, hi]: Range): string => `The shadow's ${field} is from ${lo} to ${hi}.`;

/** Checks a shadow object and fills in its defaults. */
function fromObject(input: unknown): Shadow | { problems: string[] } {
  if (!isPlainObject(input)) return { problems: ['A shadow is one object.'] };
  const problems: string[] = [];
  for (const field of Object.keys(input)) {
    if (!(SHADOW_FIELDS as readonly string[]).includes(field)) problems.push(`The shadow has an unknown field ${quote(field, 12)}.`);
  }
  const given = (field: string): unknown => (has(input, field) ? input[field] : undefined);
  const font = given('font') ?? STYLE.font;
  if (!isShadowFont(font)) problems.push(FONT_PROBLEM);
  const numbers = { x: STYLE.x, y: STYLE.y, z: STYLE.z, lag: STYLE.lag };
  for (const field of ['x', 'y', 'z', 'lag'] as const) {
    const v = given(field);
    if (v === undefined) continue;
    if (within(v, LIMIT.shadow[field])) numbers[field] = v;
    else problems.push(rangeProblem(field, LIMIT.shadow[field]));
  }
  const shade = given('shade') ?? STYLE.shade;
  if (!has(SHADE, shade)) problems.push('The shade is light, mid or dark.');
  const moves = given('moves') ?? STYLE.moves;
  if (!(MOVES as readonly unknown[]).includes(moves)) problems.push('The shadow moves with the word, later or still.');
  if (problems.length) return { problems };
  return {
    font: font as string,
    x: numbers.x,
    y: numbers.y,
    z: numbers.z,
    shade: shade as Shade,
    moves: moves as Moves,
    lag: moves === 'later' ? numbers.lag : 0,
  };
}

// Numbers as a page writes them, an exponent included ("2.5e2", "1e9").
const NUM = '[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:e[+-]?\\d+)?';
const NUMBER = new RegExp(`^${NUM}$`, 'i');
const LENGTH = new RegExp(`^(${NUM})(?:em)?$`, 'i');
const WORDS = new Set<string>([...Object.keys(SHADE), ...MOVES, 'depth', 'lag']);

/** Reads the attribute form into a shadow object, then checks it. */
function fromText(text: string): Shadow | { problems: string[] } {
  const words = text.trim().split(/\s+/).filter(Boolean);
  const out: Record<string, unknown> = {};
  const problems: string[] = [];
  const lengths: number[] = [];
  const unreadable = (word: string): void => {
    problems.push(`The shadow can't read ${quote(word, 20)}.`);
  };
  for (let i = 0; i < words.length; i++) {
    const word = words[i];
    const low = word.toLowerCase();
    const length = LENGTH.exec(word);
    if (length) {
      if (lengths.length < 2) lengths.push(Number(length[1]));
      else unreadable(word);
    } else if (i === 0 && !WORDS.has(low)) {
      out.font = word;
    } else if (low === 'depth' || low === 'lag') {
      const next = words[i + 1];
      if (next !== undefined && NUMBER.test(next)) {
        i++;
        if (low === 'depth') out.z = Number(next);
        else {
          out.lag = Number(next);
          out.moves = 'later';
        }
      } else if (next !== undefined && !WORDS.has(next.toLowerCase()) && !LENGTH.test(next)) {
        i++;
        problems.push(`The shadow's ${low} needs a number after it, not ${quote(next, 20)}.`);
      } else unreadable(word);
    } else if (has(SHADE, low)) out.shade = low;
    else if ((MOVES as readonly string[]).includes(low)) out.moves = low;
    else unreadable(word);
  }
  if (lengths.length) {
    out.x = lengths[0];
    out.y = lengths.length > 1 ? lengths[1] : lengths[0];
  }
  const checked = fromObject(out);
  if (!problems.length) return checked;
  return { problems: 'problems' in checked ? [...problems, ...checked.problems] : problems };
}

const guarded = (read: (input: never) => Shadow | { problems: string[] }, input: unknown): Shadow | { problems: string[] } => {
  try {
    return read(input as never);
  } catch {
    return { problems: ['A shadow is one object.'] };
  }
};

/** A shadow from its text form or an object: the shadow with its defaults, or its problems. */
export function shadow(input: unknown): Shadow | { problems: string[] } {
  return typeof input === 'string' ? guarded(fromText, input) : guarded(fromObject, input);
}

/** A recipe's shadow, which is always an object. */
export function shadowObject(input: unknown): Shadow | { problems: string[] } {
  return guarded(fromObject, input);
}
