// The facts the stickers' rules read, worked out from what the site keeps. The
// working project's facts are kept against the raw text of "kernwell:v1": while
// the text is unchanged, nothing of it is parsed again.
import { summary } from '../days/days';
import { type KeyStore, isRecord, readJson, readText } from '../store-kit/storage';
import type { Facts, Rule } from './types';

export const KEYS = {
  stickers: 'kernwell:stickers',
  flags: 'kernwell:flags',
  unsaid: 'kernwell:stickers-unsaid',
  project: 'kernwell:v1',
  daily: 'kernwell:daily',
  masterWeek: 'kernwell:master-week',
  rank: 'kernwell:rank',
  motions: 'kernwell:motions',
} as const;

/** A working project larger than this is not read (local storage holds far less). */
export const PROJECT_LIMIT = 32 * 1024 * 1024;
const ZEN_SECONDS = 300;

export type ProjectFacts = Pick<Facts, 'drawn' | 'alphabet' | 'capitals' | 'lower' | 'figures' | 'punct' | 'beyond' | 'kerns' | 'ligs' |
  'styles' | 'italic' | 'spaced' | 'nameDrawn' | 'named' | 'designer'>;

const NONE: ProjectFacts = Object.freeze({
  drawn: 0, alphabet: false, capitals: false, lower: false, figures: false, punct: false, beyond: false,
  kerns: 0, ligs: 0, styles: 0, italic: false, spaced: 0, nameDrawn: false, named: false, designer: false,
});

const own = (o: object, k: string): boolean => Object.prototype.hasOwnProperty.call(o, k);
const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** A code point written in decimal, as the keys of `glyphs` are; null for any other key. */
export function codePointOf(key: string): number | null {
  if (!/^\d{1,7}$/.test(key)) return null;
  const n = Number(key);
  return n <= 0x10ffff ? n : null;
}

/** A glyph drawn by the person: not generated, with strokes or an imported drawing. */
export function isDrawn(g: unknown): boolean {
  if (!isRecord(g) || g.gen === true) return false;
  return (Array.isArray(g.hand) && g.hand.length > 0) || (typeof g.svg === 'string' && g.svg.length > 0);
}

/** The code points of a project drawn by hand. */
export function drawnSet(project: unknown): Set<number> {
  const out = new Set<number>();
  const glyphs = isRecord(project) ? project.glyphs : null;
  if (!isRecord(glyphs)) return out;
  for (const key of Object.keys(glyphs)) {
    const cp = codePointOf(key);
    if (cp !== null && isDrawn(glyphs[key])) out.add(cp);
  }
  return out;
}

const range = (a: number, b: number): number[] => Array.from({ length: b - a + 1 }, (_, i) => a + i);
const CAPS = range(65, 90);
const LOWER = range(97, 122);
const DIGITS = range(48, 57);
const PUNCT = [33, 44, 46, 63];

/** Every fact of the working project. */
export function projectFacts(project: unknown): ProjectFacts {
  if (!isRecord(project)) return NONE;
  const drawn = drawnSet(project);
  const has = (cps: number[]): boolean => cps.every((c) => drawn.has(c));
  let beyond = false;
  for (const c of drawn) if (c >= 160) { beyond = true; break; }
  const fam = isRecord(project.fam) ? project.fam : {};
  const weights = Array.isArray(fam.weights) ? new Set(fam.weights.filter(finite)).size : 0;
  const italics = fam.italic === true;
  let spaced = 0;
  const glyphs = isRecord(project.glyphs) ? project.glyphs : {};
  for (const key of Object.keys(glyphs)) {
    const g = glyphs[key];
    if (codePointOf(key) !== null && isRecord(g) && (finite(g.lsb) || finite(g.rsb))) spaced++;
  }
  const text = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');
  const bare = typeof project.name === 'string' ? Array.from(project.name.replace(/\s+/g, '')) : [];
  return {
    drawn: drawn.size,
    capitals: has(CAPS),
    lower: has(LOWER),
    alphabet: has(CAPS) && has(LOWER),
    figures: has(DIGITS),
    punct: has(PUNCT),
    beyond,
    kerns: Array.isArray(project.kern) ? project.kern.filter(isRecord).length : 0,
    ligs: Array.isArray(project.ligs) ? project.ligs.filter(isRecord).length : 0,
    styles: weights * (italics ? 2 : 1),
    italic: italics && drawn.size > 0,
    spaced,
    nameDrawn: bare.length >= 3 && bare.every((ch) => drawn.has(ch.codePointAt(0) as number)),
    named: text(project.name) !== '',
    designer: text(project.designer) !== '',
  };
}

/** The project's facts, kept against the raw text they were worked out from. */
export function projectCache(): (raw: string | null) => ProjectFacts {
  let lastRaw: string | null = null;
  let last: ProjectFacts = NONE;
  return (raw) => {
    if (raw === null || raw.length > PROJECT_LIMIT) return NONE;
    if (raw === lastRaw) return last;
    let project: unknown = null;
    try {
      project = JSON.parse(raw);
    } catch {
      project = null;
    }
    last = projectFacts(project);
    lastRaw = raw;
    return last;
  };
}

/** An object read from storage: a plain object, else an empty one. */
export function readObject(store: KeyStore | null, key: string): Record<string, unknown> {
  const v = readJson(store, key);
  return isRecord(v) ? v : {};
}

function dailyFacts(store: KeyStore | null): Pick<Facts, 'zen' | 'zens' | 'master'> {
  const daily = readObject(store, KEYS.daily);
  let zens = 0;
  let master = false;
  for (const date of Object.keys(daily)) {
    const day = daily[date];
    if (!isRecord(day)) continue;
    if (finite(day.zen) && day.zen >= ZEN_SECONDS) zens++;
    const ch = isRecord(day.ch) ? day.ch : null;
    if (ch && isRecord(ch.master) && ch.master.pass === true) master = true;
  }
  const week = readObject(store, KEYS.masterWeek);
  if (isRecord(week.rec) && week.rec.pass === true) master = true;
  return { zen: zens > 0, zens, master };
}

export interface FactsDeps {
  store: KeyStore | null;
  now: number;
  /** the working project's facts; `read` gives its stored text, read only when asked */
  project: (read: () => string | null) => ProjectFacts;
  /** the current rank's id from the site's ranks, when they are on the page */
  rankOf?: (record: Record<string, unknown>) => string | null;
  /** the earned object as stored */
  earned: Record<string, unknown>;
  /** the number of seals in a record */
  seals: (record: Record<string, unknown>) => number;
}

/** Every fact, worked out now. */
export function workOut(d: FactsDeps): Facts {
  const days = summary(d.store, d.now);
  const rank = readObject(d.store, KEYS.rank);
  let rankId: string | null = null;
  try {
    rankId = d.rankOf ? d.rankOf(rank) : null;
  } catch {
    rankId = null;
  }
  if (typeof rankId !== 'string' || !rankId) rankId = own(rank, 'white') ? 'white' : 'initiate';
  const motions = readJson(d.store, KEYS.motions);
  return {
    f: readObject(d.store, KEYS.flags),
    days: days.count,
    streak: days.streak,
    longDay: days.longDay,
    ...dailyFacts(d.store),
    seals: d.seals(rank),
    rank: rankId,
    ...d.project(() => readText(d.store, KEYS.project)),
    motions: Array.isArray(motions) ? motions.filter(isRecord).length : 0,
    earned: Object.keys(d.earned).length,
  };
}

/** Whether a flag counts as set: any value but nothing, false, 0 and empty text. */
export const flagOn = (v: unknown): boolean => v !== undefined && v !== null && v !== false && v !== 0 && v !== '' && !(typeof v === 'number' && Number.isNaN(v));

const ownValue = (o: Record<string, unknown>, k: string): unknown => (own(o, k) ? o[k] : undefined);

/** Whether a rule holds over the facts. */
export function holds(rule: Rule, f: Facts): boolean {
  if ('any' in rule) return rule.any.some((r) => holds(r, f));
  if ('flag' in rule) return rule.flag.some((n) => flagOn(ownValue(f.f, n)));
  if ('count' in rule) {
    const v = ownValue(f.f, rule.count);
    return finite(v) && v >= rule.at;
  }
  if ('fact' in rule) return f[rule.fact] >= rule.at;
  if ('is' in rule) return f[rule.is] === true;
  if ('group' in rule) {
    const g = ownValue(f.f, rule.group);
    return isRecord(g) && rule.keys.every((k) => flagOn(ownValue(g, k)));
  }
  if ('groupSize' in rule) {
    const g = ownValue(f.f, rule.groupSize);
    return isRecord(g) && Object.keys(g).filter((k) => flagOn(g[k])).length >= rule.at;
  }
  if (rule.rank === 'belt') return f.rank !== 'initiate';
  return f.rank.startsWith('black');
}
