// A recipe's values over time: each channel goes from key to key with the
// recipe's easing applied to each segment on its own (as CSS keyframes do),
// holding the first key's value before it and the last key's after it.
import { CHANNELS, CHANNELS_3D, REST, isNum, isPlainObject } from './constants';
import { easing, type Easing } from './ease';
import type { Channel, Recipe } from './types';

const NCH = CHANNELS.length;
const REST_VALUES = Float64Array.from(CHANNELS, (c) => REST[c]);
const DEG = Math.PI / 180;
const RX = CHANNELS.indexOf('rx');
const RY = CHANNELS.indexOf('ry');

/** A recipe's keys read once into flat arrays, for sampling many moments. */
export interface Track {
  n: number;
  t: Float64Array;
  /** n × 9 values, channel order. */
  v: Float64Array;
  ease: Easing;
}

const keyList = (recipe: unknown): unknown[] => {
  const keys = isPlainObject(recipe) ? recipe.keys : undefined;
  return Array.isArray(keys) ? keys : [];
};

export function makeTrack(recipe: unknown): Track {
  const keys = keyList(recipe);
  const n = keys.length;
  const t = new Float64Array(n);
  const v = new Float64Array(n * NCH);
  for (let i = 0; i < n; i++) {
    const k = isPlainObject(keys[i]) ? (keys[i] as Record<string, unknown>) : {};
    t[i] = isNum(k.t) ? k.t : 0;
    for (let c = 0; c < NCH; c++) {
      const val = k[CHANNELS[c]];
      v[i * NCH + c] = isNum(val) ? val : REST_VALUES[c];
    }
  }
  return { n, t, v, ease: easing(isPlainObject(recipe) ? recipe.ease : undefined) };
}

/** Every channel's value at u (a time within one letter's animation) into out. */
export function sampleAt(track: Track, u: number, out: Float64Array): Float64Array {
  const { n, t, v } = track;
  if (n === 0) {
    out.set(REST_VALUES);
    return out;
  }
  if (!(u > t[0]) || n === 1) {
    for (let c = 0; c < NCH; c++) out[c] = v[c];
    return out;
  }
  if (u >= t[n - 1]) {
    const base = (n - 1) * NCH;
    for (let c = 0; c < NCH; c++) out[c] = v[base + c];
    return out;
  }
  let i = 0;
  while (i < n - 2 && u >= t[i + 1]) i++;
  const span = t[i + 1] - t[i];
  const e = span > 0 ? track.ease((u - t[i]) / span) : 1;
  const a = i * NCH;
  const b = a + NCH;
  for (let c = 0; c < NCH; c++) out[c] = v[a + c] + (v[b + c] - v[a + c]) * e;
  return out;
}

/** How much a letter with these values faces the reader: cos(rx) × cos(ry). */
export const facingOf = (values: Float64Array): number => Math.cos(values[RX] * DEG) * Math.cos(values[RY] * DEG);

// Called for every sample of every channel: plain property reads, nothing allocated.
const timeOf = (k: unknown): number => {
  const t = k !== null && typeof k === 'object' ? (k as { t?: unknown }).t : undefined;
  return typeof t === 'number' && Number.isFinite(t) ? t : 0;
};

const channelOf = (k: unknown, channel: Channel, rest: number): number => {
  const v = k !== null && typeof k === 'object' ? (k as Record<string, unknown>)[channel] : undefined;
  return typeof v === 'number' && Number.isFinite(v) ? v : rest;
};

/** One channel's value at u. Reads the keys directly, so it stays quick however often it is called. */
export function value(recipe: Recipe, u: number, channel: Channel): number {
  const rest: unknown = REST[channel];
  if (typeof rest !== 'number') return 0;
  const keys: unknown = recipe !== null && typeof recipe === 'object' ? recipe.keys : undefined;
  if (!Array.isArray(keys) || keys.length === 0) return rest;
  const n = keys.length;
  if (!(u > timeOf(keys[0])) || n === 1) return channelOf(keys[0], channel, rest);
  if (u >= timeOf(keys[n - 1])) return channelOf(keys[n - 1], channel, rest);
  let i = 0;
  while (i < n - 2 && u >= timeOf(keys[i + 1])) i++;
  const t0 = timeOf(keys[i]);
  const span = timeOf(keys[i + 1]) - t0;
  const a = channelOf(keys[i], channel, rest);
  const e = span > 0 ? easing(recipe.ease)((u - t0) / span) : 1;
  return a + (channelOf(keys[i + 1], channel, rest) - a) * e;
}

/** How much a letter faces the reader at u: 1 facing, 0 edge on, below 0 turned away. */
export function facing(recipe: Recipe, u: number): number {
  return Math.cos(value(recipe, u, 'rx') * DEG) * Math.cos(value(recipe, u, 'ry') * DEG);
}

/**
 * The rank (from 0) at which letter i of n starts: forward by index, reverse
 * from the end, center from the middle out (ties to the lower index), edges
 * from the outside in.
 */
export function rank(order: string, i: number, n: number): number {
  if (order === 'reverse') return n - 1 - i;
  if (order === 'center' || order === 'edges') {
    // Sorted by distance from the middle, each distance holds the letter below the middle first.
    const mid = (n - 1) / 2;
    const d = Math.abs(i - mid);
    const centre = i < mid ? 2 * d - 1 : 2 * d;
    return order === 'center' ? centre : n - 1 - centre;
  }
  return i;
}

/** A recipe is 3D when it has a body or any key leaves the flat plane. */
export function is3d(recipe: Recipe): boolean {
  if (!isPlainObject(recipe)) return false;
  if (isNum(recipe.body) && recipe.body > 0) return true;
  return keyList(recipe).some((k) => isPlainObject(k) && CHANNELS_3D.some((c) => isNum(k[c]) && k[c] !== 0));
}
