// The rank record on this computer, "kernwell:rank". Pages that are open at the
// same time write it too (the studio marks the alphabet, the daily practice adds
// seals), so every write reads the stored record again in the same task and
// changes only its own key: nothing held in memory is written back whole.
import { type KeyStore, isRecord, readJson, writeJson } from '../store-kit/storage';
import { RANKS, SEALS } from './tables';
import type { Rank, RankRecord, Seal } from './types';

export const RANK_KEY = 'kernwell:rank';

/** Keys that would reach an object's prototype are never taken from outside. */
export const unsafeKey = (k: string): boolean => k === '__proto__' || k === 'constructor' || k === 'prototype';

const own = (o: object, k: string): boolean => Object.prototype.hasOwnProperty.call(o, k);

/** The stored record; an empty one when absent or unreadable. */
export function readRecord(store: KeyStore | null): RankRecord {
  const v = readJson(store, RANK_KEY);
  return isRecord(v) ? (v as RankRecord) : {};
}

/** A time a rank or mark was recorded at: a finite number above 0. */
export const hasTime = (rec: RankRecord | null | undefined, id: string): boolean => {
  if (!rec || !isRecord(rec) || !own(rec, id)) return false;
  const t = rec[id];
  return typeof t === 'number' && Number.isFinite(t) && t > 0;
};

/** The seal counts of a record: only whole counts above 0 of known seals. */
export function sealCounts(rec: RankRecord | null | undefined): Record<string, number> {
  const out: Record<string, number> = {};
  const s = rec && isRecord(rec) ? rec.seals : undefined;
  if (!isRecord(s)) return out;
  for (const seal of SEALS) {
    if (!own(s, seal.id)) continue;
    const n = s[seal.id];
    if (typeof n === 'number' && Number.isFinite(n) && n > 0) out[seal.id] = Math.floor(n);
  }
  return out;
}

/** The highest rank, in table order, that the record has a time for; Initiate when none. */
export function currentRank(rec: RankRecord | null | undefined): Rank {
  for (let i = RANKS.length - 1; i > 0; i--) if (hasTime(rec, RANKS[i].id)) return RANKS[i];
  return RANKS[0];
}

/** The rank after the current one; null after the fifth degree. */
export function nextRank(rec: RankRecord | null | undefined): Rank | null {
  const i = RANKS.indexOf(currentRank(rec));
  return RANKS[i + 1] ?? null;
}

/** The number of a seal's tiers whose count has been met. */
export function tierReached(seal: Seal, count: number): number {
  return seal.tiers.filter((t) => count >= t).length;
}

/**
 * Stores `now` under the id when the stored record has no time for it, with the
 * extra fields laid over the stored record; true when it stored.
 */
export function markRank(store: KeyStore | null, id: string, extra: Record<string, unknown> | undefined, now: number): boolean {
  if (typeof id !== 'string' || !id || unsafeKey(id) || id === 'seals') return false;
  const rec = readRecord(store);
  if (hasTime(rec, id)) return false;
  const out: RankRecord = { ...rec };
  if (isRecord(extra)) {
    for (const k of Object.keys(extra)) {
      // The extras add marks of their own; they never replace a time or the seals.
      if (unsafeKey(k) || k === 'seals' || hasTime(rec, k)) continue;
      out[k] = extra[k];
    }
  }
  out[id] = now;
  return writeJson(store, RANK_KEY, out);
}

/** Adds n to a known seal's stored count; answers the new count (the old one when the write failed). */
export function addSeal(store: KeyStore | null, id: string, n: number | undefined): number {
  const seal = SEALS.find((s) => s.id === id);
  const rec = readRecord(store);
  const counts = sealCounts(rec);
  const before = counts[id] ?? 0;
  if (!seal) return 0;
  const by = typeof n === 'number' && Number.isFinite(n) ? Math.floor(n) : 1;
  const after = Math.max(0, before + by);
  // Keep whatever else the stored seals hold; only this seal's count changes.
  const seals: Record<string, unknown> = isRecord(rec.seals) ? { ...rec.seals } : {};
  seals[id] = after;
  return writeJson(store, RANK_KEY, { ...rec, seals }) ? after : before;
}
