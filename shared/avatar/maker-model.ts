// What the face maker offers and remembers, without the page: the names of
// every choice, the ten ready faces, a random face, and the history of changes
// that undo and redo walk (80 steps).
import { HAIR_NAMES, COVERING } from './picture';
import { defaults, MAX_STICKERS, RANGES } from './record';
import type { Face, FaceSticker } from './types';

export const HISTORY = 80;

type Field = keyof typeof RANGES;

export const NAMES = {
  hair: HAIR_NAMES,
  hairc: ['Black', 'Dark brown', 'Brown', 'Light brown', 'Blond', 'Gray', 'White'],
  coverc: ['Black', 'Charcoal', 'Brown', 'Clay', 'Sand', 'Gray', 'White'],
  eyes: ['Round', 'Dots', 'Wide', 'Almond', 'Narrow', 'Hooded', 'Upturned', 'Downturned', 'Lashes', 'Sleepy'],
  brows: ['Straight', 'Arched', 'Thick', 'Thin', 'Bushy', 'None'],
  nose: ['Dot', 'Hook', 'Button', 'Long', 'Round'],
  mood: ['Calm', 'Happy', 'Grin', 'Wry', 'Surprised', 'Focused', 'Sleepy', 'Tongue out'],
  glass: ['None', 'Round', 'Square', 'Shades', 'Cat eye', 'Thin rim'],
  beard: ['None', 'Stubble', 'Mustache', 'Goatee', 'Full', 'Chin strap', 'Long'],
  hat: ['None', 'Cap', 'Beanie', 'Top hat', 'Kufi', 'Kippah'],
  face: ['Narrow', 'Medium', 'Wide', 'Widest'],
  shade: ['Lightest', 'Light', 'Light medium', 'Medium', 'Medium deep', 'Deep', 'Deepest'],
  gap: ['Close', 'Medium', 'Far'],
  tilt: ['Left', 'Straight', 'Right'],
  det: ['High', 'Low'],
} as const;

/** The 0-or-1 details, with their names. */
export const DETAILS: ReadonlyArray<readonly [Field, string]> = [
  ['ears', 'Ears'], ['freckles', 'Freckles'], ['lines', 'Smile lines'], ['earring', 'Earrings'],
  ['stud', 'Nose stud'], ['bindi', 'Bindi'], ['aids', 'Hearing aids'],
];

/** The names of a field's choices, lowest first (hair colour reads as cloth for coverings). */
export function choiceNames(field: Field, face: Face): readonly string[] {
  if (field === 'hairc') return face.hair >= COVERING ? NAMES.coverc : NAMES.hairc;
  const n = (NAMES as Record<string, readonly string[]>)[field];
  if (n) return n;
  const [lo, hi] = RANGES[field];
  return Array.from({ length: hi - lo + 1 }, (_, i) => String(lo + i));
}

/** The ready faces: a few fields each over the defaults. */
export const TEMPLATES: ReadonlyArray<{ name: string; look: Partial<Record<Field, number>> }> = [
  { name: 'Scholar', look: { hair: 3, hairc: 5, glass: 1, brows: 3, mood: 0, beard: 2, shade: 2 } },
  { name: 'Bright', look: { hair: 8, hairc: 0, eyes: 2, mood: 2, shade: 6, freckles: 1 } },
  { name: 'Poet', look: { hair: 18, hairc: 2, eyes: 9, brows: 1, mood: 3, shade: 3, earring: 1 } },
  { name: 'Calm', look: { hair: 22, hairc: 4, eyes: 3, mood: 0, shade: 4 } },
  { name: 'Captain', look: { hair: 1, hairc: 6, beard: 4, hat: 1, brows: 2, mood: 5, shade: 5, face: 2 } },
  { name: 'Sage', look: { hair: 20, hairc: 6, beard: 6, brows: 4, eyes: 5, lines: 1, shade: 4 } },
  { name: 'Cool', look: { hair: 19, hairc: 0, glass: 3, mood: 3, stud: 1, shade: 7 } },
  { name: 'Sunny', look: { hair: 7, hairc: 1, eyes: 8, mood: 1, shade: 6, bindi: 1 } },
  { name: 'Coach', look: { hair: 10, hairc: 0, hat: 2, mood: 2, brows: 2, shade: 7, aids: 1 } },
  { name: 'Racer', look: { hair: 15, hairc: 3, glass: 5, eyes: 6, mood: 2, shade: 1, tilt: 1 } },
];

/** What a face keeps across a ready face: its type and motions, stickers, touches and detail. */
const keep = (f: Face): Pick<Face, 'font' | 'wt' | 'pf' | 'ia' | 'stk' | 'det'> => ({
  font: f.font, wt: f.wt, pf: structuredClone(f.pf), ia: { ...f.ia }, stk: f.stk.map((s) => ({ ...s })), det: f.det,
});

/** A ready face over the defaults, keeping the face's type, stickers, touches and detail. */
export function applyTemplate(face: Face, i: number): Face {
  const t = TEMPLATES[i];
  if (!t) return face;
  return { ...defaults(), ...t.look, ...keep(face) } as Face;
}

/** A random face (rnd answers 0 to 1), keeping the face's type and motions, stickers, touches and detail. */
export function surprise(face: Face, rnd: () => number): Face {
  const pick = (f: Field): number => {
    const [lo, hi] = RANGES[f];
    return lo + Math.min(hi - lo, Math.floor(rnd() * (hi - lo + 1)));
  };
  const out = { ...defaults(), ...keep(face) } as Face & Record<string, number>;
  for (const f of Object.keys(RANGES) as Field[]) if (f !== 'det') out[f] = pick(f);
  // Extras come now and then, not all at once.
  for (const f of ['glass', 'beard', 'hat', 'freckles', 'lines', 'earring', 'stud', 'bindi', 'aids'] as Field[]) if (rnd() < 0.55) out[f] = 0;
  out.ears = 1;
  if (out.hat && out.hair >= COVERING) out.hat = 0;
  return out;
}

/** Places a sticker; answers the face unchanged when it already has three. */
export function addSticker(face: Face, n: string, x = 0.78, y = 0.22): Face {
  if (face.stk.length >= MAX_STICKERS) return face;
  const st: FaceSticker = { n, x: clamp01(x), y: clamp01(y), r: 0, z: 0.3 };
  return { ...face, stk: [...face.stk, st] };
}
const clamp01 = (x: number): number => Math.min(1, Math.max(0, Number.isFinite(x) ? x : 0.5));

/** Changes of a face, kept as whole faces: undo and redo walk them, at most 80 back. */
export class History {
  private past: string[] = [];
  private future: string[] = [];
  private cur: string;
  constructor(face: Face, private readonly limit = HISTORY) { this.cur = JSON.stringify(face); }
  get face(): Face { return JSON.parse(this.cur) as Face; }
  get canUndo(): boolean { return this.past.length > 0; }
  get canRedo(): boolean { return this.future.length > 0; }
  /** Records a change; nothing when the face is the same. Answers whether it changed. */
  push(face: Face): boolean {
    const s = JSON.stringify(face);
    if (s === this.cur) return false;
    this.past.push(this.cur);
    if (this.past.length > this.limit) this.past.shift();
    this.future = [];
    this.cur = s;
    return true;
  }
  /** Replaces the current face without a step (a drag in progress). */
  replace(face: Face): void { this.cur = JSON.stringify(face); }
  undo(): Face | null {
    const s = this.past.pop();
    if (s === undefined) return null;
    this.future.push(this.cur);
    this.cur = s;
    return this.face;
  }
  redo(): Face | null {
    const s = this.future.pop();
    if (s === undefined) return null;
    this.past.push(this.cur);
    this.cur = s;
    return this.face;
  }
  /** Whether the current face differs from this one. */
  differs(face: Face | null): boolean { return face === null || JSON.stringify(face) !== this.cur; }
}
