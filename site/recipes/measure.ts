// How alike two recipes move: a fingerprint of each (the recipe played on an
// eight-letter word, sampled over the whole word's time), the distance between
// them (so that a retimed, rescaled, mirrored or reordered copy is caught), and
// the market's check of a submission against a library.
import { CHANNELS, REST, SCALE, THRESHOLDS, has, isNum, isPlainObject, quote } from './constants';
import { makeTrack, rank, sampleAt } from './track';
import { validate, validateData } from './validate';
import type { CheckResult, FingerprintOptions, Nearest, Problem, Recipe, RecipeLibrary, Verdict } from './types';

const MOMENTS = 48;
const LETTERS = 8;
const NCH = CHANNELS.length;
export const FINGERPRINT_LENGTH = MOMENTS * LETTERS * NCH;
/** Sums are taken over six channels' worth of samples, so 2D distances stay what they were before 3D. */
const NORM = MOMENTS * LETTERS * 6;
const FACTOR = 1.5;
/** The smallest size that counts as a motion at all. */
const STILL = 0.02;
const NEAREST = 5;
/** Fingerprints kept for recipes that come and go (a draft changes on every slider step). */
const CACHE_SIZE = 64;

const MIRRORED = new Set(['x', 'r', 'ry']);
const SIGN = Float64Array.from(CHANNELS, (c) => (MIRRORED.has(c) ? -1 : 1));
const RESTS = Float64Array.from(CHANNELS, (c) => REST[c]);
const SCALES = Float64Array.from(CHANNELS, (c) => SCALE[c]);

/** The plain fingerprint: moment by moment, letter by letter, channel by channel. */
function compute(data: unknown): Float64Array {
  const r = isPlainObject(data) ? data : {};
  const duration = isNum(r.duration) && r.duration > 0 ? r.duration : 1;
  const stagger = isNum(r.stagger) && r.stagger > 0 ? r.stagger : 0;
  const order = typeof r.order === 'string' ? r.order : 'forward';
  const loop = r.on === 'loop';
  const track = makeTrack(r);
  const ranks = Array.from({ length: LETTERS }, (_, i) => rank(order, i, LETTERS));
  const whole = duration + (LETTERS - 1) * stagger;
  const values = new Float64Array(NCH);
  const out = new Float64Array(FINGERPRINT_LENGTH);
  for (let k = 0; k < MOMENTS; k++) {
    const time = ((k + 0.5) / MOMENTS) * whole;
    for (let l = 0; l < LETTERS; l++) {
      let u = (time - ranks[l] * stagger) / duration;
      if (loop) u = u < 0 ? 0 : u - Math.floor(u);
      sampleAt(track, u, values);
      const base = (k * LETTERS + l) * NCH;
      for (let c = 0; c < NCH; c++) out[base + c] = (values[c] - RESTS[c]) * SCALES[c];
    }
  }
  return out;
}

const sizeOf = (fp: Float64Array): number => {
  let sum = 0;
  for (let i = 0; i < fp.length; i++) sum += Math.abs(fp[i]);
  return (sum / NORM) * FACTOR;
};

interface Measured {
  fp: Float64Array;
  size: number;
}

interface Entry {
  json: string;
  data: Record<string, unknown>;
  measured?: Measured;
  problems?: Problem[];
}

/** Recipes seen lately, by JSON, least recently used first. */
const byJson = new Map<string, Entry>();
/** Recipes the caller keeps (a library's entries), for as long as it keeps them and their JSON is unchanged. */
const byObject = new WeakMap<object, Entry>();

function entryOf(recipe: unknown): Entry | null {
  if (!isPlainObject(recipe)) return null;
  let json: string;
  try {
    json = JSON.stringify(recipe);
  } catch {
    return null;
  }
  if (typeof json !== 'string') return null;
  const held = byObject.get(recipe);
  if (held && held.json === json) return held;
  let entry = byJson.get(json);
  if (entry) byJson.delete(json);
  else {
    const data: unknown = JSON.parse(json);
    if (!isPlainObject(data)) return null;
    entry = { json, data };
  }
  byJson.set(json, entry);
  if (byJson.size > CACHE_SIZE) byJson.delete(byJson.keys().next().value as string);
  byObject.set(recipe, entry);
  return entry;
}

function measure(recipe: unknown): Measured {
  const entry = entryOf(recipe);
  if (!entry) {
    const fp = compute(recipe);
    return { fp, size: sizeOf(fp) };
  }
  if (!entry.measured) {
    const fp = compute(entry.data);
    entry.measured = { fp, size: sizeOf(fp) };
  }
  return entry.measured;
}

/** The fingerprint: 48 moments × 8 letters × 9 channels, each channel's difference from rest times its scale. */
export function fingerprint(recipe: Recipe, options: FingerprintOptions = {}): Float64Array {
  const plain = measure(recipe).fp;
  const mirror = !!options?.mirror;
  const reverse = !!options?.reverse;
  return mirror || reverse ? variant(plain, mirror, reverse) : plain.slice();
}

/**
 * The four ways a fingerprint is compared: plain, mirrored, reversed, both.
 * Each is a permutation with signs, so turning one side gives the same sums as
 * turning the other: a check turns the submission once and compares it with
 * every library recipe in flat loops.
 */
function turns(a: Measured): Float64Array[] {
  return [a.fp, variant(a.fp, true, false), variant(a.fp, false, true), variant(a.fp, true, true)];
}

function variant(plain: Float64Array, mirror: boolean, reverse: boolean): Float64Array {
  const out = new Float64Array(FINGERPRINT_LENGTH);
  for (let k = 0; k < MOMENTS; k++) {
    for (let l = 0; l < LETTERS; l++) {
      const from = (k * LETTERS + (reverse ? LETTERS - 1 - l : l)) * NCH;
      const to = (k * LETTERS + l) * NCH;
      for (let c = 0; c < NCH; c++) out[to + c] = mirror ? plain[from + c] * SIGN[c] : plain[from + c];
    }
  }
  return out;
}

function distanceOf(a: Measured, aTurns: Float64Array[], b: Measured): number {
  const larger = Math.max(a.size, b.size, STILL);
  const sized = a.size > STILL && b.size > STILL;
  const ratio = sized ? 0.25 * Math.abs(Math.log(a.size / b.size)) : 0;
  const ia = a.size > 0 ? 1 / a.size : 0;
  const ib = b.size > 0 ? 1 / b.size : 0;
  const fb = b.fp;
  let best = Infinity;
  for (const fa of aTurns) {
    let plain = 0;
    let shape = 0;
    for (let i = 0; i < FINGERPRINT_LENGTH; i++) {
      plain += Math.abs(fa[i] - fb[i]);
      shape += Math.abs(fa[i] * ia - fb[i] * ib);
    }
    let d = ((plain / NORM) * FACTOR) / larger;
    if (sized) d = Math.min(d, Math.max((shape / NORM) * FACTOR, ratio));
    best = Math.min(best, d);
  }
  return Math.round(best * 1000) / 1000;
}

/** How differently two recipes move: 0 is the same motion. */
export function distance(a: Recipe, b: Recipe): number {
  const ma = measure(a);
  return distanceOf(ma, turns(ma), measure(b));
}

export function verdict(d: number): Verdict {
  if (d < THRESHOLDS.same) return 'same';
  if (d < THRESHOLDS.close) return 'too close';
  if (d < THRESHOLDS.near) return 'near';
  return 'new';
}

/** The recipe a library item is or holds. */
function recipeIn(item: unknown): Record<string, unknown> | null {
  if (!isPlainObject(item)) return null;
  if (has(item, 'keys')) return item;
  if (isPlainObject(item.recipe)) return item.recipe;
  if (isPlainObject(item.r)) return item.r;
  return null;
}

function itemsOf(library: RecipeLibrary | undefined): readonly unknown[] {
  if (Array.isArray(library)) return library;
  return isPlainObject(library) ? Object.values(library) : [];
}

const isRemote = (shadow: unknown): boolean =>
  isPlainObject(shadow) && typeof shadow.font === 'string' && shadow.font.startsWith('https://');

/** The market's decision on a submission: its rules, then how near it comes to every recipe in the library. */
export function check(recipe: unknown, library?: RecipeLibrary): CheckResult {
  const problems = validate(recipe);
  const mine = problems.length ? null : entryOf(recipe);
  if (mine && isRemote(mine.data.shadow)) {
    problems.push({ code: 'shadow', msg: "A shared recipe's shadow can't load a file from another site." });
  }
  if (!mine || problems.length) return { ok: false, problems, nearest: [] };

  const own = measure(recipe);
  const ownTurns = turns(own);
  const measured: Nearest[] = [];
  let taken = false;
  for (const item of itemsOf(library)) {
    const other = recipeIn(item);
    if (!other || other === recipe || item === recipe) continue;
    const entry = entryOf(other);
    if (!entry) continue;
    if (entry.data.id === mine.data.id) {
      if (!taken) problems.push({ code: 'id', msg: `${quote(mine.data.id, 32)} is taken.` });
      taken = true;
      continue;
    }
    entry.problems ??= validateData(entry.json, entry.data);
    if (entry.problems.length) continue;
    const d = distanceOf(own, ownTurns, measure(other));
    measured.push({ id: entry.data.id as string, name: entry.data.name as string, distance: d, verdict: verdict(d), recipe: other as unknown as Recipe });
  }
  const nearest = measured.sort((a, b) => a.distance - b.distance).slice(0, NEAREST);
  const first = nearest[0];
  if (first?.verdict === 'same') {
    problems.push({ code: 'similar', msg: `This moves the same way as ${quote(first.name, 32)}.` });
  } else if (first?.verdict === 'too close') {
    problems.push({
      code: 'similar',
      msg: `This is too close to ${quote(first.name, 32)}. Change how the letters move, not only the timing or size.`,
    });
  }
  return { ok: problems.length === 0, problems, nearest };
}

/** 32-bit FNV-1a over a text's UTF-16 code units, in hexadecimal. */
export function fnv1a(text: string): string {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193);
  }
  return (h >>> 0).toString(16);
}

/** A hash of how a recipe moves (not its name or author), for spotting exact copies quickly. */
export function signature(recipe: Recipe): string {
  try {
    const r = recipe as unknown as Record<string, unknown>;
    const keys = Array.isArray(r.keys)
      ? r.keys.map((k: unknown) => {
          if (!isPlainObject(k)) return k;
          const key: Record<string, unknown> = { t: k.t };
          for (const c of CHANNELS) if (has(k, c) && k[c] !== REST[c]) key[c] = k[c];
          return key;
        })
      : r.keys;
    const sig: Record<string, unknown> = { kind: r.kind, on: r.on, duration: r.duration, stagger: r.stagger, ease: r.ease, order: r.order, keys };
    if (r.body !== undefined && r.body !== 0) sig.body = r.body;
    if (r.view !== undefined) sig.view = r.view;
    if (isPlainObject(r.shadow)) sig.shadow = r.shadow;
    return fnv1a(JSON.stringify(sig));
  } catch {
    return '';
  }
}
