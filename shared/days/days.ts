// The days practised on this computer, read one way for every page: the
// practice calendar ("kernwell:practice", date → {m minutes, last}) merged with
// the older list of practice days ("kernwell:days", which counts one minute for
// each of its days). Dates are local and taken at noon, so a change of clock
// (summer time) never makes two days one or one day two.
import { type KeyStore, isRecord, readJson } from '../store-kit/storage';

export const DAYS_KEY = 'kernwell:days';
export const PRACTICE_KEY = 'kernwell:practice';

const DAY_MS = 86400000;
const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

/** A local date as YYYY-MM-DD. */
export function iso(t: number | Date): string {
  const d = t instanceof Date ? t : new Date(t);
  return `${String(d.getFullYear()).padStart(4, '0')}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

/** Noon of a local date written as YYYY-MM-DD; null for anything that is not a real date. */
export function noonOf(date: unknown): number | null {
  if (typeof date !== 'string') return null;
  const m = DATE.exec(date);
  if (!m) return null;
  const y = Number(m[1]);
  const mo = Number(m[2]);
  const d = Number(m[3]);
  if (mo < 1 || mo > 12 || d < 1 || d > 31) return null;
  const t = new Date(y, mo - 1, d, 12);
  // 2026-02-30 rolls over into March: not a real date.
  if (t.getFullYear() !== y || t.getMonth() !== mo - 1 || t.getDate() !== d) return null;
  return t.getTime();
}

/** Noon of the local day that holds `t`. */
export function noonOfTime(t: number): number {
  const d = new Date(t);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate(), 12).getTime();
}

const minutesOf = (v: unknown): number => {
  if (!isRecord(v)) return 0;
  const m = v.m;
  return typeof m === 'number' && Number.isFinite(m) && m > 0 ? m : 0;
};

/**
 * Date → minutes of practice, for every real date up to today: the larger of
 * the calendar's minutes and, for a day in the older list, 1. Days without
 * minutes are left out; entries of the wrong shape count as nothing.
 */
export function practiceDays(store: KeyStore | null, now: number = Date.now()): Map<string, number> {
  const today = noonOfTime(now);
  const out = new Map<string, number>();
  const ok = (date: string): boolean => {
    const t = noonOf(date);
    return t !== null && t <= today;
  };
  const cal = readJson(store, PRACTICE_KEY);
  if (isRecord(cal)) {
    for (const date of Object.keys(cal)) {
      const m = minutesOf(cal[date]);
      if (m > 0 && ok(date)) out.set(date, m);
    }
  }
  const list = readJson(store, DAYS_KEY);
  if (Array.isArray(list)) {
    for (const date of list) {
      if (typeof date === 'string' && ok(date)) out.set(date, Math.max(out.get(date) ?? 0, 1));
    }
  }
  return out;
}

/** The most minutes on one day of the practice calendar itself (the older list adds none). */
export function longestDay(store: KeyStore | null, now: number = Date.now()): number {
  const today = noonOfTime(now);
  const cal = readJson(store, PRACTICE_KEY);
  let best = 0;
  if (!isRecord(cal)) return 0;
  for (const date of Object.keys(cal)) {
    const t = noonOf(date);
    if (t === null || t > today) continue;
    best = Math.max(best, minutesOf(cal[date]));
  }
  return best;
}

/** Two noons are consecutive days when they are less than a day and a half apart. */
const nextTo = (later: number, earlier: number): boolean => later - earlier < 1.5 * DAY_MS;

/**
 * The run of consecutive practised days ending today, or ending yesterday when
 * today is not practised yet; 0 when neither is.
 */
export function streakOf(days: Iterable<string>, now: number = Date.now()): number {
  const noons = Array.from(days, noonOf).filter((t): t is number => t !== null).sort((a, b) => b - a);
  const today = noonOfTime(now);
  const list = Array.from(new Set(noons)).filter((t) => t <= today);
  if (!list.length) return 0;
  // The run must reach today, or yesterday when today has nothing yet.
  if (!nextTo(today, list[0])) return 0;
  let n = 1;
  for (let i = 1; i < list.length && nextTo(list[i - 1], list[i]); i++) n++;
  return n;
}

/** The longest run of consecutive practised days. */
export function longestRun(days: Iterable<string>): number {
  const list = Array.from(new Set(Array.from(days, noonOf).filter((t): t is number => t !== null))).sort((a, b) => a - b);
  let best = 0;
  let run = 0;
  for (let i = 0; i < list.length; i++) {
    run = i > 0 && nextTo(list[i], list[i - 1]) ? run + 1 : 1;
    best = Math.max(best, run);
  }
  return best;
}

export interface DaySummary {
  /** date → minutes */
  days: Map<string, number>;
  /** the number of days practised */
  count: number;
  streak: number;
  /** the most minutes on one day of the calendar */
  longDay: number;
}

/** Everything the stickers and the ranks page read about practice, in one pass. */
export function summary(store: KeyStore | null, now: number = Date.now()): DaySummary {
  const days = practiceDays(store, now);
  return { days, count: days.size, streak: streakOf(days.keys(), now), longDay: longestDay(store, now) };
}
