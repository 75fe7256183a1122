// The stickers' own keys, written by every open page at once (a place frame and
// the studio tab). Each write reads the stored value again in the same task and
// merges into it, so that two pages never undo each other: an earned sticker
// stays with its earliest time, a flag changes only its own key, a count adds
// to what is stored, and the unsaid queue is an ordered union.
import { type KeyStore, isRecord, readJson, writeJson } from '../store-kit/storage';
import { unsafeKey } from '../ranks/record';
import { KEYS, readObject } from './facts';
import { stickerOf } from './list';

const own = (o: object, k: string): boolean => Object.prototype.hasOwnProperty.call(o, k);
const time = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : null);

/** A flag or sticker name that may be stored: text of 1 to 64 characters that reaches no prototype. */
export const okName = (n: unknown): n is string => typeof n === 'string' && n.length > 0 && n.length <= 64 && !unsafeKey(n);

/** The earned stickers as stored: known keys with a time. */
export function readEarned(store: KeyStore | null): Record<string, number> {
  const raw = readObject(store, KEYS.stickers);
  const out: Record<string, number> = {};
  for (const k of Object.keys(raw)) {
    const t = time(raw[k]);
    if (t !== null && stickerOf(k)) out[k] = t;
  }
  return out;
}

/**
 * Adds stickers earned at `at` to the stored ones; a sticker already stored keeps
 * its earliest time. Answers the keys that were not stored before.
 */
export function earn(store: KeyStore | null, keys: string[], at: number): string[] {
  const raw = readObject(store, KEYS.stickers);
  const out: Record<string, unknown> = { ...raw };
  const fresh: string[] = [];
  for (const k of keys) {
    if (!okName(k)) continue;
    const t = own(raw, k) ? time(raw[k]) : null;
    if (t === null) fresh.push(k);
    out[k] = t === null ? at : Math.min(t, at);
  }
  if (fresh.length && !writeJson(store, KEYS.stickers, out)) return [];
  return fresh;
}

/** Sets one flag. Without a value, a time already stored is kept; answers whether the stored flag changed. */
export function setFlag(store: KeyStore | null, name: string, value: unknown, now: number): boolean {
  if (!okName(name)) return false;
  const flags = readObject(store, KEYS.flags);
  if (value === undefined) {
    if (own(flags, name) && flags[name] !== null && flags[name] !== undefined) return false;
    value = now;
  } else {
    let text: string | undefined;
    try {
      text = JSON.stringify(value);
    } catch {
      return false;
    }
    if (text === undefined) return false;
    if (own(flags, name) && JSON.stringify(flags[name]) === text) return false;
  }
  return writeJson(store, KEYS.flags, { ...flags, [name]: value });
}

/** Adds `by` to a counting flag as stored; answers the new count (the stored one when the write failed). */
export function bumpFlag(store: KeyStore | null, name: string, by: number): number {
  const flags = readObject(store, KEYS.flags);
  const stored = own(flags, name) ? flags[name] : undefined;
  const before = typeof stored === 'number' && Number.isFinite(stored) ? stored : 0;
  if (!okName(name)) return before;
  const after = before + by;
  return writeJson(store, KEYS.flags, { ...flags, [name]: after }) ? after : before;
}

/** Sets one key of a flag object to now unless it is set; true when it was new and stored. */
export function markFlag(store: KeyStore | null, group: string, key: string, now: number): boolean {
  if (!okName(group) || !okName(key)) return false;
  const flags = readObject(store, KEYS.flags);
  const g = own(flags, group) && isRecord(flags[group]) ? (flags[group] as Record<string, unknown>) : {};
  if (own(g, key) && g[key] !== null && g[key] !== undefined) return false;
  return writeJson(store, KEYS.flags, { ...flags, [group]: { ...g, [key]: now } });
}

/** The unsaid queue as stored: known sticker keys, each once, in order. */
export function readUnsaid(store: KeyStore | null): string[] {
  const v = readJson(store, KEYS.unsaid);
  if (!Array.isArray(v)) return [];
  const out: string[] = [];
  for (const k of v) if (typeof k === 'string' && stickerOf(k) && !out.includes(k)) out.push(k);
  return out;
}

/** Adds keys to the end of the unsaid queue, each once. */
export function queueUnsaid(store: KeyStore | null, keys: string[]): void {
  if (!keys.length) return;
  const q = readUnsaid(store);
  for (const k of keys) if (stickerOf(k) && !q.includes(k)) q.push(k);
  writeJson(store, KEYS.unsaid, q);
}

/** Takes keys out of the unsaid queue; keys queued meanwhile by another page stay. */
export function dropUnsaid(store: KeyStore | null, keys: string[]): void {
  if (!keys.length) return;
  const q = readUnsaid(store);
  writeJson(store, KEYS.unsaid, q.filter((k) => !keys.includes(k)));
}
