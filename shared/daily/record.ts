// The daily practice's records in local storage, shared by the daily page,
// the challenge runner and zen (any page may write the same day).
//
// Contract:
// - "kernwell:daily": local date (YYYY-MM-DD) → day record. `readDays` and
//   `readDay` tolerate anything stored: junk reads as nothing, a day of the
//   wrong shape keeps only its well-formed parts.
// - `saveDay(date, change)` reads the stored day again right before writing
//   and merges `change` into it, so a write never loses what another frame
//   wrote meanwhile: the larger `zen`, the longer `quiz`, per slot the
//   challenge record with more tries (the incoming one on a tie, the seal
//   kept), `qok` and `skipStudy` kept once set. At most 400 dates are kept
//   (the oldest dropped). When the merged day holds a master's record it is
//   merged into "kernwell:master-week" for that date's week too. It answers
//   the merged day.
// - `addPracticeMinutes(minutes, opts)` adds whole minutes (at least 1) to a
//   date of the practice calendar "kernwell:practice", keeping the studio's
//   `m` and `last`, and sets `daily` to 1 unless `opts.daily` is false.
// - "kernwell:study", "kernwell:tier" and "kernwell:goal" are read and merged
//   here as well.
// Every read and write is guarded: storage that fails reads as empty and a
// write that fails is ignored.
import { isRecord, type KeyStore, pageStorage, readJson, readText, writeJson, writeText } from '../store-kit/storage';
import { iso, noonOf } from '../days/days';

export const DAILY_KEY = 'kernwell:daily';
export const MASTER_WEEK_KEY = 'kernwell:master-week';
export const PRACTICE_KEY = 'kernwell:practice';
export const STUDY_KEY = 'kernwell:study';
export const TIER_KEY = 'kernwell:tier';
export const GOAL_KEY = 'kernwell:goal';

/** The most dates "kernwell:daily" and the practice calendar keep. */
export const MAX_DAYS = 400;
/** The most dates "kernwell:study" keeps. */
export const MAX_STUDY_DAYS = 120;
/** The tries a challenge record keeps in its history. */
export const MAX_HIST = 12;

export const SLOTS = ['quick', 'steady', 'long', 'personal', 'master'] as const;
export type Slot = (typeof SLOTS)[number];
export const TIERS = ['initiate', 'practitioner', 'master'] as const;
export type TierKey = (typeof TIERS)[number];
export const GOALS = ['hand', 'blackletter', 'brand', 'motion', 'sell'] as const;
export type GoalId = (typeof GOALS)[number];

export interface TryEntry {
  /** the score, 0 to 100 */
  s: number;
  /** the tier played at */
  t: TierKey;
}

export interface ChallengeRecord {
  tries: number;
  best: number;
  /** passed at any tier */
  pass: boolean;
  /** the highest tier passed at */
  passTier: TierKey | null;
  /** the last 12 tries */
  hist: TryEntry[];
  /** the rounded average of `hist` */
  avg: number;
  /** the master's seal was given for it */
  sealed: boolean;
}

export interface QuizMark {
  /** the category's name ("Typography", "Motion", "History") */
  c: string;
  ok: boolean;
}

export interface DayRecord {
  /** the indexes of the choices picked, in question order */
  quiz: number[];
  ch: Partial<Record<Slot, ChallengeRecord>>;
  /** seconds of zen */
  zen: number;
  /** one entry per question once the quiz is done */
  qok?: QuizMark[];
  /** the person went to the quiz without studying */
  skipStudy?: boolean;
}

export interface MasterWeek {
  /** this week's Monday, YYYY-MM-DD */
  week: string;
  rec: ChallengeRecord;
}

export interface StudyRecord {
  /** term id → the time it was marked known */
  known: Record<string, number>;
  /** date → 1 for every day the set was studied */
  days: Record<string, 1>;
}

const store0 = (s?: KeyStore | null): KeyStore | null => (s === undefined ? pageStorage() : s);
const num = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const isTier = (v: unknown): v is TierKey => typeof v === 'string' && (TIERS as readonly string[]).includes(v);
const isSlot = (v: string): v is Slot => (SLOTS as readonly string[]).includes(v);
const isDate = (d: string): boolean => noonOf(d) !== null;

export function emptyDay(): DayRecord {
  return { quiz: [], ch: {}, zen: 0 };
}

export function emptyChallenge(): ChallengeRecord {
  return { tries: 0, best: 0, pass: false, passTier: null, hist: [], avg: 0, sealed: false };
}

/** A challenge record from anything stored; null when it is not one. */
export function cleanChallenge(v: unknown): ChallengeRecord | null {
  if (!isRecord(v)) return null;
  const tries = num(v.tries);
  if (tries === null || tries < 0) return null;
  const hist: TryEntry[] = Array.isArray(v.hist)
    ? v.hist
        .filter((h): h is { s: number; t: TierKey } => isRecord(h) && num(h.s) !== null && isTier(h.t))
        .map((h) => ({ s: Math.max(0, Math.min(100, h.s)), t: h.t }))
        .slice(-MAX_HIST)
    : [];
  const best = Math.max(0, Math.min(100, num(v.best) ?? 0));
  const avg = num(v.avg) ?? (hist.length ? Math.round(hist.reduce((a, h) => a + h.s, 0) / hist.length) : 0);
  return {
    tries: Math.floor(tries),
    best,
    pass: v.pass === true,
    passTier: isTier(v.passTier) ? v.passTier : null,
    hist,
    avg: Math.max(0, Math.min(100, avg)),
    sealed: v.sealed === true,
  };
}

/** A day record from anything stored: the well-formed parts kept, the rest as for a new day. */
export function cleanDay(v: unknown): DayRecord {
  const d = emptyDay();
  if (!isRecord(v)) return d;
  if (Array.isArray(v.quiz)) {
    const q = v.quiz.slice(0, 5);
    if (q.every((i) => Number.isInteger(i) && (i as number) >= 0 && (i as number) < 4)) d.quiz = q as number[];
  }
  if (isRecord(v.ch)) {
    for (const k of Object.keys(v.ch)) {
      const rec = isSlot(k) ? cleanChallenge(v.ch[k]) : null;
      if (rec) d.ch[k as Slot] = rec;
    }
  }
  const zen = num(v.zen);
  if (zen !== null && zen > 0) d.zen = zen;
  if (Array.isArray(v.qok)) {
    const q = v.qok.filter((e): e is QuizMark => isRecord(e) && typeof e.c === 'string' && typeof e.ok === 'boolean');
    if (q.length === v.qok.length && q.length > 0) d.qok = q.map((e) => ({ c: e.c, ok: e.ok }));
  }
  if (v.skipStudy === true) d.skipStudy = true;
  return d;
}

/** Every stored day, cleaned; junk dates and a store that is not an object read as none. */
export function readDays(store?: KeyStore | null): Record<string, DayRecord> {
  const raw = readJson(store0(store), DAILY_KEY);
  const out: Record<string, DayRecord> = {};
  if (!isRecord(raw)) return out;
  for (const k of Object.keys(raw)) if (isDate(k)) out[k] = cleanDay(raw[k]);
  return out;
}

/** One date's day record; a new, empty one when none is stored. */
export function readDay(date: string, store?: KeyStore | null): DayRecord {
  const raw = readJson(store0(store), DAILY_KEY);
  return isRecord(raw) && isDate(date) ? cleanDay(raw[date]) : emptyDay();
}

/** The better of two records of one challenge: more tries wins, `b` on a tie; the seal is kept. */
export function mergeChallenge(a: ChallengeRecord | undefined, b: ChallengeRecord | undefined): ChallengeRecord | undefined {
  if (!a) return b;
  if (!b) return a;
  const win = b.tries >= a.tries ? b : a;
  return { ...win, hist: win.hist.slice(), sealed: a.sealed || b.sealed };
}

/** Two versions of one day merged so that nothing either holds is lost (`b` is the newer). */
export function mergeDay(a: DayRecord, b: DayRecord): DayRecord {
  const ch: Partial<Record<Slot, ChallengeRecord>> = {};
  for (const s of SLOTS) {
    const r = mergeChallenge(a.ch[s], b.ch[s]);
    if (r) ch[s] = r;
  }
  const d: DayRecord = {
    quiz: (b.quiz.length >= a.quiz.length ? b.quiz : a.quiz).slice(),
    ch,
    zen: Math.max(a.zen, b.zen),
  };
  const qok = b.qok ?? a.qok;
  if (qok) d.qok = qok.map((e) => ({ ...e }));
  if (a.skipStudy || b.skipStudy) d.skipStudy = true;
  return d;
}

/** Keeps the newest `max` date keys of a map, dropping the oldest. */
function trim<T>(map: Record<string, T>, max: number): void {
  const keys = Object.keys(map).sort();
  for (let i = 0; i < keys.length - max; i++) delete map[keys[i]];
}

/** The Monday (YYYY-MM-DD) of the week, Monday to Sunday, that holds a date. */
export function mondayOf(date: string): string {
  const t = noonOf(date);
  if (t === null) return date;
  const d = new Date(t);
  d.setDate(d.getDate() - ((d.getDay() + 6) % 7));
  return iso(d);
}

/**
 * Merges `change` into the stored day of `date` (read again first) and writes
 * it, keeping at most 400 dates; a master's record also goes to the week's
 * record. Answers the merged day (also when storage fails).
 */
export function saveDay(date: string, change: Partial<DayRecord>, store?: KeyStore | null): DayRecord {
  const s = store0(store);
  const raw = readJson(s, DAILY_KEY);
  const map: Record<string, unknown> = {};
  if (isRecord(raw)) for (const k of Object.keys(raw)) if (isDate(k)) map[k] = raw[k];
  const incoming = cleanDay({ ...emptyDay(), ...change });
  const merged = mergeDay(cleanDay(map[date]), incoming);
  if (!isDate(date)) return merged;
  map[date] = merged;
  trim(map, MAX_DAYS);
  writeJson(s, DAILY_KEY, map);
  if (merged.ch.master) saveMasterWeek(mondayOf(date), merged.ch.master, s);
  return merged;
}

/** The stored master's week; null when absent or of the wrong shape. */
export function readMasterWeek(store?: KeyStore | null): MasterWeek | null {
  const raw = readJson(store0(store), MASTER_WEEK_KEY);
  if (!isRecord(raw) || typeof raw.week !== 'string' || !isDate(raw.week)) return null;
  const rec = cleanChallenge(raw.rec);
  return rec ? { week: raw.week, rec } : null;
}

/** Writes the master's record for a week, merged with a stored record of the same week. */
export function saveMasterWeek(week: string, rec: ChallengeRecord, store?: KeyStore | null): MasterWeek {
  const s = store0(store);
  const old = readMasterWeek(s);
  const merged = old && old.week === week ? (mergeChallenge(old.rec, rec) as ChallengeRecord) : rec;
  const out = { week, rec: merged };
  writeJson(s, MASTER_WEEK_KEY, out);
  return out;
}

export interface MinutesOptions {
  /** the date to add to; today (local) without it */
  date?: string;
  /** set `daily` to 1 on the date (default true) */
  daily?: boolean;
  store?: KeyStore | null;
}

/**
 * Adds minutes (rounded, at least 1) to a date of the practice calendar,
 * read again first; keeps the entry's `last` (the studio's minute number) and
 * at most 400 dates. Answers the date's minutes after adding.
 */
export function addPracticeMinutes(minutes: number, opts: MinutesOptions = {}): number {
  const s = store0(opts.store);
  const date = opts.date ?? iso(Date.now());
  const add = Math.max(1, Math.round(Number.isFinite(minutes) ? minutes : 1));
  const raw = readJson(s, PRACTICE_KEY);
  const map: Record<string, unknown> = isRecord(raw) ? { ...raw } : {};
  const e = isRecord(map[date]) ? (map[date] as Record<string, unknown>) : {};
  const m = (num(e.m) ?? 0) > 0 ? (e.m as number) : 0;
  const entry: Record<string, unknown> = { ...e, m: m + add, last: num(e.last) ?? -1 };
  if (opts.daily !== false) entry.daily = 1;
  map[date] = entry;
  trim(map, MAX_DAYS);
  writeJson(s, PRACTICE_KEY, map);
  return m + add;
}

/** The minutes of a date on the practice calendar (0 when none). */
export function practiceMinutes(date: string, store?: KeyStore | null): number {
  const raw = readJson(store0(store), PRACTICE_KEY);
  if (!isRecord(raw) || !isRecord(raw[date])) return 0;
  const m = num(raw[date].m);
  return m !== null && m > 0 ? m : 0;
}

/** The stored study record; parts of the wrong shape read as empty. */
export function readStudy(store?: KeyStore | null): StudyRecord {
  const raw = readJson(store0(store), STUDY_KEY);
  const out: StudyRecord = { known: {}, days: {} };
  if (!isRecord(raw)) return out;
  if (isRecord(raw.known)) for (const [k, v] of Object.entries(raw.known)) if (num(v) !== null) out.known[k] = v as number;
  if (isRecord(raw.days)) for (const k of Object.keys(raw.days)) if (isDate(k) && raw.days[k]) out.days[k] = 1;
  return out;
}

/** Merges known terms and studied days into the stored study record (read again first); at most 120 days. */
export function saveStudy(change: Partial<StudyRecord>, store?: KeyStore | null): StudyRecord {
  const s = store0(store);
  const cur = readStudy(s);
  for (const [k, v] of Object.entries(change.known ?? {})) if (!(k in cur.known)) cur.known[k] = v;
  for (const k of Object.keys(change.days ?? {})) if (isDate(k)) cur.days[k] = 1;
  trim(cur.days, MAX_STUDY_DAYS);
  writeJson(s, STUDY_KEY, cur);
  return cur;
}

/** The chosen tier; "initiate" when missing or unknown. */
export function readTier(store?: KeyStore | null): TierKey {
  const raw = readJson(store0(store), TIER_KEY);
  return isTier(raw) ? raw : 'initiate';
}

export function saveTier(tier: TierKey, store?: KeyStore | null): void {
  writeJson(store0(store), TIER_KEY, tier);
}

/** The chosen goal; null when missing or unknown. */
export function readGoal(store?: KeyStore | null): GoalId | null {
  const s = store0(store);
  let raw: unknown = readJson(s, GOAL_KEY);
  if (raw === undefined) raw = readText(s, GOAL_KEY);
  return typeof raw === 'string' && (GOALS as readonly string[]).includes(raw) ? (raw as GoalId) : null;
}

export function saveGoal(goal: GoalId | null, store?: KeyStore | null): void {
  const s = store0(store);
  if (goal === null) writeText(s, GOAL_KEY, 'null');
  else writeJson(s, GOAL_KEY, goal);
}

/**
 * Adds one try to a challenge record (a new one when absent): best, pass, the
 * pass tier raised only upward, the history's last 12 and its average.
 */
export function addTry(rec: ChallengeRecord | undefined, score: number, tier: TierKey, passed: boolean): ChallengeRecord {
  const r = rec ? { ...rec, hist: rec.hist.slice() } : emptyChallenge();
  const s = Math.max(0, Math.min(100, Math.round(score)));
  r.tries += 1;
  r.best = Math.max(r.best, s);
  r.hist = [...r.hist, { s, t: tier }].slice(-MAX_HIST);
  r.avg = Math.round(r.hist.reduce((a, h) => a + h.s, 0) / r.hist.length);
  if (passed) {
    r.pass = true;
    if (r.passTier === null || TIERS.indexOf(tier) > TIERS.indexOf(r.passTier)) r.passTier = tier;
  }
  return r;
}
