// The face record: its fields and ranges, the fonts and weights a face may
// use, and normalising, which turns anything read from anywhere (storage, a
// race peer, an old device) into a face that draws safely. Normalising builds
// a new record from the known fields only, so "__proto__", "constructor" or
// unknown parts in the input never reach the drawing.
import { OPEN_FONTS } from '../openfonts/catalogue';
import { stickerOf } from '../stickers/list';
import type { Face, FaceRules, Part, PartType, Touch, FaceSticker } from './types';

export const STORE_KEY = 'kernwell:avatar';
export const PENDING_KEY = 'kernwell:avatar-pending';
export const DEFAULT_FONT = 'Pim Display';
export const HOUSE_FONTS: readonly string[] = ['Pim Display', 'Pim Nib', 'Pim Textura'];

export const PARTS: readonly Part[] = ['face', 'hair', 'eyes', 'brows', 'nose', 'mouth', 'beard', 'glass', 'hat'];
export const MOTIONS: Readonly<Record<Part, readonly string[]>> = {
  face: ['Still', 'Breathe', 'Bob', 'Tilt'],
  hair: ['Still', 'Sway', 'Bounce', 'Breeze'],
  eyes: ['Still', 'Blink', 'Look around', 'Sparkle'],
  brows: ['Still', 'Wiggle', 'Raise'],
  nose: ['Still', 'Sniff'],
  mouth: ['Still', 'Chatter', 'Whistle', 'Smile now and then'],
  beard: ['Still', 'Ruffle'],
  glass: ['Still', 'Glint', 'Hop'],
  hat: ['Still', 'Tip', 'Wobble'],
};
export const TOUCHES: Readonly<Record<Touch, string>> = {
  follow: 'Eyes follow the pointer',
  wide: 'Press and hold: eyes go wide',
  bounce: 'Tap the hair: it bounces',
  grin: 'Tap the face: a grin',
  boop: 'Boop the nose',
};

type NumField = Exclude<keyof Face, 'font' | 'wt' | 'pf' | 'ia' | 'stk' | 'v'>;
/** field → [lowest, highest, default] */
export const RANGES: Readonly<Record<NumField, readonly [number, number, number]>> = {
  hair: [0, 23, 2], hairc: [0, 6, 1], eyes: [0, 9, 0], brows: [0, 5, 0], nose: [0, 4, 0], mood: [0, 7, 1],
  glass: [0, 5, 0], beard: [0, 6, 0], hat: [0, 5, 0], face: [0, 3, 1], shade: [1, 7, 3], det: [0, 1, 0],
  ears: [0, 1, 1], freckles: [0, 1, 0], lines: [0, 1, 0], earring: [0, 1, 0], stud: [0, 1, 0], bindi: [0, 1, 0], aids: [0, 1, 0],
  gap: [0, 2, 1], tilt: [-1, 1, 0],
};
export const MAX_STICKERS = 3;

const own = (o: object, k: string): boolean => Object.prototype.hasOwnProperty.call(o, k);
const isObj = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const clamp = (x: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, x));
/** A finite number from a number or numeric text; NaN otherwise. */
const num = (x: unknown): number => {
  if (typeof x === 'number') return x;
  if (typeof x === 'string' && x.trim() !== '') return Number(x);
  return NaN;
};
/** Rounded and clamped; the default when not a finite number. */
const int = (x: unknown, lo: number, hi: number, def: number): number => {
  const n = num(x);
  return Number.isFinite(n) ? clamp(Math.round(n), lo, hi) : def;
};
const real = (x: unknown, lo: number, hi: number, def: number): number => {
  const n = num(x);
  return Number.isFinite(n) ? clamp(n, lo, hi) : def;
};

const OPEN = new Map(OPEN_FONTS.map((r) => [r.family, r.weights.map((w) => w * 100)]));

/** Whether a face may use the family: a house font or an open family the site offers. */
export const knownFont = (family: unknown): family is string =>
  typeof family === 'string' && (HOUSE_FONTS.includes(family) || OPEN.has(family));
export const isOpenFont = (family: unknown): boolean => typeof family === 'string' && OPEN.has(family);

/** The weights offered for a family: those it has nearest 300, 400, 700 and 900, without repeats; [400] when unknown. */
export function weights(family: unknown): number[] {
  const has = typeof family === 'string' ? OPEN.get(family) : undefined;
  if (!has) return [400];
  const out: number[] = [];
  for (const want of [300, 400, 700, 900]) {
    const w = nearest(has, want);
    if (!out.includes(w)) out.push(w);
  }
  return out.sort((a, b) => a - b);
}
/** A weight's name in the maker. */
export const weightName = (w: number): string => (w <= 300 ? 'Light' : w <= 500 ? 'Regular' : w <= 700 ? 'Bold' : 'Black');
/** The member of the list nearest x (the lighter on a tie). */
function nearest(list: readonly number[], x: number): number {
  let best = list[0];
  for (const w of list) if (Math.abs(w - x) < Math.abs(best - x)) best = w;
  return best;
}
/** The weight a font offers nearest the one asked for (400 when it is not a number). */
export const snapWeight = (family: string, w: unknown): number => {
  const n = num(w);
  return nearest(weights(family), Number.isFinite(n) ? n : 400);
};

/** The default face. */
export function defaults(): Face {
  const f = { v: 4 } as Face;
  for (const [k, [, , d]] of Object.entries(RANGES)) (f as unknown as Record<string, number>)[k] = d;
  f.font = DEFAULT_FONT;
  f.wt = 400;
  f.pf = {};
  f.ia = {};
  f.stk = [];
  return f;
}

const versionOf = (f: Record<string, unknown>): number => {
  if (f.v === undefined || f.v === null) return 1;
  const n = num(f.v);
  return Number.isFinite(n) ? n : 1;
};

/**
 * Any value as a face of version 4 with every field in range, or null when it
 * is not an object. Older faces pass through the device upgrades' rules first.
 */
export function normFace(x: unknown, rules: FaceRules | null): Face | null {
  if (!isObj(x)) return null;
  // Only own, known fields are read into a plain copy, so inherited or odd keys play no part.
  let src: Record<string, unknown> = {};
  for (const k of ['v', ...Object.keys(RANGES), 'font', 'wt', 'pf', 'ia', 'stk']) if (own(x, k)) src[k] = x[k];
  const v = versionOf(src);
  if (rules && v < 4) {
    if (v < 2) src = rules.faceV2(src);
    src = rules.faceV4(src);
  }
  const f = defaults();
  const out = f as unknown as Record<string, number>;
  for (const [k, [lo, hi, d]] of Object.entries(RANGES)) out[k] = int(src[k], lo, hi, d);
  const font = knownFont(src.font) ? src.font : DEFAULT_FONT;
  f.font = font;
  f.wt = snapWeight(font, src.wt);
  if (isObj(src.pf)) {
    for (const p of PARTS) {
      if (!own(src.pf, p) || !isObj(src.pf[p])) continue;
      const e = src.pf[p] as Record<string, unknown>;
      const t: PartType = {};
      if (own(e, 'f') && knownFont(e.f)) t.f = e.f;
      if (own(e, 'w') && Number.isFinite(num(e.w))) t.w = snapWeight(t.f ?? font, e.w);
      if (own(e, 'm')) {
        const m = num(e.m);
        if (Number.isInteger(m) && m >= 0 && m < MOTIONS[p].length) t.m = m;
      }
      if (Object.keys(t).length) f.pf[p] = t;
    }
  }
  if (isObj(src.ia)) for (const k of Object.keys(TOUCHES) as Touch[]) if (own(src.ia, k) && src.ia[k]) f.ia[k] = 1;
  if (Array.isArray(src.stk)) {
    for (const s of src.stk) {
      if (f.stk.length >= MAX_STICKERS) break;
      if (!isObj(s) || typeof s.n !== 'string' || !own(s, 'n') || !stickerOf(s.n)) continue;
      const st: FaceSticker = { n: s.n, x: real(s.x, 0, 1, 0.5), y: real(s.y, 0, 1, 0.5), r: real(s.r, -45, 45, 0), z: real(s.z, 0.1, 0.6, 0.3) };
      f.stk.push(st);
    }
  }
  return f;
}

/** The font and weight a part is drawn in. */
export const partType = (f: Face, p: Part): { font: string; wt: number } => {
  const t = f.pf[p];
  const font = t?.f ?? f.font;
  return { font, wt: t?.w !== undefined ? snapWeight(font, t.w) : t?.f ? snapWeight(font, f.wt) : f.wt };
};
/** The motion index of a part (0, still, when none). */
export const partMotion = (f: Face, p: Part): number => f.pf[p]?.m ?? 0;

/** The stored face, normalised, or null when there is none or it cannot be read. */
export function readMine(store: Pick<Storage, 'getItem'> | null, rules: FaceRules | null): Face | null {
  if (!store) return null;
  try {
    const raw = store.getItem(STORE_KEY);
    return raw === null ? null : normFace(JSON.parse(raw), rules);
  } catch {
    return null;
  }
}
