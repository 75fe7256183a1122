// Helpers every practice page shares: seeded random numbers, shuffles, a normal
// draw, a text hash, the local date, guarded storage that re-reads before it
// writes, and one guarded call for the site's optional helpers.
import { iso } from '../../shared/days/days';
import { type KeyStore, isRecord, pageStorage, readJson, writeJson } from '../../shared/store-kit/storage';

export { pageStorage, readJson, writeJson, isRecord, type KeyStore };

/** The mulberry32 generator: the same seed gives the same numbers in [0, 1) on every screen. */
export function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Shuffles a list in place, Fisher–Yates from the last index down; answers the list. */
export function shuffle<T>(list: T[], rnd: () => number = Math.random): T[] {
  for (let i = list.length - 1; i > 0; i--) {
    const j = Math.floor(rnd() * (i + 1));
    const t = list[i];
    list[i] = list[j];
    list[j] = t;
  }
  return list;
}

/** One draw from the normal distribution with a mean and a spread (Box–Muller). */
export function gauss(rnd: () => number = Math.random, mean = 0, sd = 1): number {
  let u = 0;
  while (u === 0) u = rnd();
  const v = rnd();
  return mean + sd * Math.sqrt(-2 * Math.log(u)) * Math.cos(2 * Math.PI * v);
}

/** 32-bit FNV-1a over a text's UTF-16 code units, as an unsigned number. */
export function fnv1a(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193);
  }
  return h >>> 0;
}

/** The local date of a time as YYYY-MM-DD. */
export function dayKey(t: number | Date = Date.now()): string {
  return iso(t);
}

/**
 * Reads the JSON object under a key again, lets `change` alter a copy, and
 * writes it back at once, so that what other frames wrote meanwhile is kept.
 * Answers the object written (or that would have been, when storage fails).
 */
export function mergeObject(key: string, change: (o: Record<string, unknown>) => void, store: KeyStore | null = pageStorage()): Record<string, unknown> {
  const stored = readJson(store, key);
  const o: Record<string, unknown> = isRecord(stored) ? { ...stored } : {};
  change(o);
  writeJson(store, key, o);
  return o;
}

/**
 * Calls an optional helper published on the window: looks `name` up when
 * called, and does nothing (answering undefined) when it or its method is
 * missing or throws.
 */
export function optional<R = unknown>(name: string, method: string, ...args: unknown[]): R | undefined {
  try {
    const obj = (globalThis as Record<string, unknown>)[name] as Record<string, unknown> | undefined;
    const fn = obj && obj[method];
    if (typeof fn !== 'function') return undefined;
    return (fn as (...a: unknown[]) => R).apply(obj, args);
  } catch {
    return undefined;
  }
}

/** Escapes text for markup. */
export function esc(s: string): string {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

/** Whether the person asks for less motion. */
export function stillQuery(): MediaQueryList | null {
  try {
    return matchMedia('(prefers-reduced-motion: reduce)');
  } catch {
    return null;
  }
}
