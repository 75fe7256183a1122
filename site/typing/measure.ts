// A typing round's measurements and what is worked out from them: words a
// minute, accuracy, steadiness, the rhythm chart, the keyboard's shades and the
// letter pairs. Nothing here touches the page.

export const SHORT: readonly string[] = [
  'The quick brown fox jumps over the lazy dog.',
  'Sphinx of black quartz, judge my vow.',
  'Pack my box with five dozen liquor jugs.',
  'How vexingly quick daft zebras jump.',
  'A wobbly line drawn every day becomes a straight one.',
  'Spacing is not empty. It is where the reading happens.',
];
export const LONG: readonly string[] = [
  'Type is speech made visible. Every letter you draw carries a little of your hand, and every word you type carries a little of your rhythm. Both are worth knowing.',
  'The first fonts were cut from metal by hand, one letter at a time. Today a font is a file of outlines, but it still begins the same way: someone draws a letter, then another, until a whole alphabet agrees.',
  'Practice is quiet work. Five minutes a day, the same letters, a little better each time. Nobody hurries a good hand, and nobody hurries a good font.',
];

export const TYPING_KEY = 'kernwell:typing';

export interface Entry {
  t: number;
  pos: number;
  ok: boolean;
  ch: string;
}

export interface Round {
  passage: string;
  t0: number | null;
  entries: Entry[];
  down: Map<string, number>;
  holds: number[];
  counts: Record<string, number>;
  misses: Record<string, number>;
  typed: string;
  done: boolean;
}

export function newRound(passage: string): Round {
  return { passage, t0: null, entries: [], down: new Map(), holds: [], counts: {}, misses: {}, typed: '', done: false };
}

/** A random passage; when the list has more than one and it equals the last, the next one (wrapping). */
export function pickPassage(list: readonly string[], last: string | null, rnd: () => number = Math.random): string {
  let i = Math.floor(rnd() * list.length);
  if (list.length > 1 && list[i] === last) i = (i + 1) % list.length;
  return list[i];
}

const isLetter = (c: string): boolean => /^[a-z]$/i.test(c);

/**
 * One input event: the box's value at time t. Answers what to do: "refused" when
 * the round is over (put the box back), "finished" when the round just ended.
 */
export function onInput(r: Round, value: string, t: number): 'refused' | 'typed' | 'finished' {
  if (r.done) return 'refused';
  const typed = Array.from(value).slice(0, Array.from(r.passage).length).join('');
  const chars = Array.from(typed);
  const want = Array.from(r.passage);
  const before = Array.from(r.typed).length;
  if (r.t0 === null && chars.length > 0) r.t0 = t;
  if (chars.length > before) {
    const pos = chars.length - 1;
    const ch = want[pos];
    const ok = chars[pos] === ch;
    r.entries.push({ t, pos, ok, ch });
    if (isLetter(ch)) {
      const k = ch.toLowerCase();
      r.counts[k] = (r.counts[k] ?? 0) + 1;
      if (!ok) r.misses[k] = (r.misses[k] ?? 0) + 1;
    }
  }
  r.typed = typed;
  if (chars.length >= want.length) {
    r.done = true;
    return 'finished';
  }
  return 'typed';
}

export function onKeyDown(r: Round, key: string, code: string, t: number): void {
  if (Array.from(key).length !== 1) return;
  r.down.set(code || key, t);
}

export function onKeyUp(r: Round, key: string, code: string, t: number): void {
  const k = code || key;
  const at = r.down.get(k);
  if (at === undefined) return;
  r.holds.push(t - at);
  r.down.delete(k);
}

/** Positions where the typed text equals the passage. */
export function rightChars(r: Round): number {
  const a = Array.from(r.typed);
  const b = Array.from(r.passage);
  let c = 0;
  for (let i = 0; i < a.length; i++) if (a[i] === b[i]) c++;
  return c;
}

export function wpm(c: number, ms: number): number {
  return ms > 0 ? Math.round(c / 5 / (ms / 60000)) : 0;
}

export function accuracy(entries: readonly Entry[]): number {
  if (!entries.length) return 100;
  return Math.round((entries.filter((e) => e.ok).length / entries.length) * 100);
}

export type Steadiness = 'Very even' | 'Even' | 'Uneven' | 'Bursty';

export interface Rhythm {
  gaps: number[];
  mean: number;
  cv: number;
  steady: Steadiness;
}

export function rhythm(entries: readonly Entry[]): Rhythm {
  const gaps: number[] = [];
  for (let i = 1; i < entries.length; i++) {
    const g = entries[i].t - entries[i - 1].t;
    if (g < 2000) gaps.push(g);
  }
  const mean = gaps.length ? gaps.reduce((a, b) => a + b, 0) / gaps.length : 0;
  const sd = gaps.length ? Math.sqrt(gaps.reduce((a, g) => a + (g - mean) ** 2, 0) / gaps.length) : 0;
  const cv = mean === 0 ? 1 : sd / mean;
  const steady: Steadiness = cv < 0.35 ? 'Very even' : cv < 0.55 ? 'Even' : cv < 0.8 ? 'Uneven' : 'Bursty';
  return { gaps, mean, cv, steady };
}

export interface Stored {
  best: number;
  rounds: number;
}

export function readStored(v: unknown): Stored {
  const o = typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
  const num = (x: unknown): number => (typeof x === 'number' && Number.isFinite(x) && x > 0 ? x : 0);
  return { best: num(o.best), rounds: Math.floor(num(o.rounds)) };
}

export interface Result {
  wpm: number;
  acc: number;
  rhythm: Rhythm;
  holdMean: number | null;
  newBest: boolean;
  /** the best so far: the stored best, or this round's speed when there was none */
  best: number;
  rounds: number;
  verdict: string;
  stored: Stored;
}

/** Finishes a round against the stored record (read just now); answers the result and the record to write. */
export function finish(r: Round, storedBefore: Stored, tEnd: number): Result {
  const ms = r.t0 === null ? 0 : tEnd - r.t0;
  const speed = wpm(rightChars(r), ms);
  const acc = accuracy(r.entries);
  const rh = rhythm(r.entries);
  const rounds = storedBefore.rounds + 1;
  const newBest = speed > storedBefore.best && acc >= 90;
  const best = newBest ? speed : storedBefore.best;
  const verdict = newBest ? 'a new best.' : acc < 90 ? 'slow is smooth, smooth is fast.' : speed >= 60 ? 'quick and clean.' : 'done. once more?';
  const holdMean = r.holds.length ? r.holds.reduce((a, b) => a + b, 0) / r.holds.length : null;
  return { wpm: speed, acc, rhythm: rh, holdMean, newBest, best: best || speed, rounds, verdict, stored: { best, rounds } };
}

/** The rhythm chart as SVG markup. */
export function chart(gaps: readonly number[], mean: number): string {
  const n = gaps.length;
  const bw = Math.min(10, Math.max(2, 640 / Math.max(1, n)));
  const width = n * (bw + 2) + 2;
  const top = Math.max(1, ...gaps);
  const one = (v: number): string => (Math.round(v * 10) / 10).toFixed(1);
  let bars = '';
  gaps.forEach((g, i) => {
    const h = Math.max(2, (g / top) * 92);
    bars += `<rect x="${one(2 + i * (bw + 2))}" y="${one(98 - h)}" width="${one(bw)}" height="${one(h)}" rx="1" fill="currentColor"/>`;
  });
  const vb = `0 0 ${Math.round(width * 10) / 10} 100`;
  return `<svg viewBox="${vb}" preserveAspectRatio="none" role="img" aria-label="Gaps between keys, average ${Math.round(mean)} milliseconds">${bars}</svg>`;
}

export function gapsLine(mean: number, holdMean: number | null): string {
  return 'average ' + Math.round(mean) + ' ms between keys' + (holdMean !== null ? ', held ' + Math.round(holdMean) + ' ms' : '');
}

export const ROWS = ['qwertyuiop', 'asdfghjkl', 'zxcvbnm'] as const;

export interface KeyShade {
  c: string;
  v: string;
  count: number;
  miss: number;
  title: string;
}

export function keyShades(counts: Record<string, number>, misses: Record<string, number>): KeyShade[][] {
  const top = Math.max(1, ...Object.values(counts));
  return ROWS.map((row) =>
    Array.from(row).map((c) => {
      const count = counts[c] ?? 0;
      const miss = misses[c] ?? 0;
      return { c, v: (count / top).toFixed(2), count, miss, title: c + ': ' + count + (miss ? ', missed ' + miss : '') };
    }));
}

export interface Pair {
  pair: string;
  ms: number;
  fast: boolean;
}

export function pairs(entries: readonly Entry[]): Pair[] {
  const sums = new Map<string, [number, number]>();
  for (let i = 1; i < entries.length; i++) {
    const a = entries[i - 1];
    const b = entries[i];
    const g = b.t - a.t;
    if (!isLetter(a.ch) || !isLetter(b.ch) || g > 1500) continue;
    const k = (a.ch + b.ch).toLowerCase();
    const s = sums.get(k) ?? [0, 0];
    s[0] += g;
    s[1]++;
    sums.set(k, s);
  }
  const all = [...sums].map(([pair, [sum, n]]) => ({ pair, ms: sum / n })).sort((x, y) => x.ms - y.ms);
  const shown = all.length > 8 ? [...all.slice(0, 4), ...all.slice(-4)] : all;
  const fastN = Math.min(4, Math.ceil(shown.length / 2));
  return shown.map((p, i) => ({ pair: p.pair, ms: p.ms, fast: i < fastN }));
}

export interface Flag {
  name: string;
  value?: number;
}

export function flags(res: Result, long: boolean): Flag[] {
  const out: Flag[] = [{ name: 'typedN', value: res.rounds }, { name: 'typed' }];
  if (res.wpm >= 60 && res.acc >= 90) out.push({ name: 'wpm60' });
  if (res.wpm >= 40 && res.acc >= 95) out.push({ name: 'homerow' });
  if (res.acc === 100) out.push({ name: 'sharp' });
  if (long) out.push({ name: 'longround' });
  return out;
}
