// The day's rules, without a page: the daily number, the seeded picks and the
// choice orders, the week's master, what counts as a day, the streak, the
// ring, the share text and the hand-inked marks of the share card.
import { iso, noonOf, streakOf } from '../../shared/days/days';
import { type DayRecord, type Slot, type TierKey, TIERS } from '../../shared/daily/record';
import type { DailyBank, DailyChallenge, DailyQuestion } from '../../shared/daily/types';
import { mulberry32, shuffle } from '../practice/helpers';

export const DAY_MS = 86400000;
export const WEEK_MS = 604800000;
export const SITE = 'kernwell.app';
export const SHARE_ADDRESS = `https://${SITE}/daily`;

export type Category = 'type' | 'motion' | 'history';
export const CATEGORY_NAME: Record<Category, string> = { type: 'Typography', motion: 'Motion', history: 'History' };

/** A non-negative remainder. */
export const mod = (a: number, n: number): number => ((a % n) + n) % n;

/** Noon of a date; a date that cannot be read counts as the epoch's noon. */
const noon = (date: string): number => noonOf(date) ?? (noonOf('2026-01-01') as number);

/** The daily number of a local date: 1 on the epoch. */
export function dailyNumber(date: string, epoch: string): number {
  return Math.round((noon(date) - noon(epoch)) / DAY_MS) + 1;
}

/** Positions 0 … len−1 shuffled with a seed (the same every day). */
export function shuffledOrder(len: number, seed: number): number[] {
  return shuffle(Array.from({ length: len }, (_v, i) => i), mulberry32(seed));
}

/**
 * The indexes of a pick of n from a list of `len`: the list shuffled with the
 * seed, read from (daily number × step) on, wrapping; never negative.
 */
export function pick(len: number, seed: number, step: number, n: number, no: number): number[] {
  if (len <= 0) return [];
  const order = shuffledOrder(len, seed);
  return Array.from({ length: n }, (_v, k) => order[mod(no * step + k, len)]);
}

export interface DayQuestion {
  /** "q-type-08" */
  id: string;
  cat: Category;
  /** index in its list */
  index: number;
  q: DailyQuestion;
  /** order[k] is the choice shown at position k; the right answer is where 0 lands */
  order: number[];
  /** the shown position of the right answer */
  right: number;
}

export const questionId = (cat: Category, index: number): string => `q-${cat}-${String(index + 1).padStart(2, '0')}`;

/** The day's five questions with their choice orders. */
export function dayQuestions(bank: DailyBank, no: number): DayQuestion[] {
  const picks: Array<[Category, number]> = [
    ...pick(bank.quiz.type.length, 11, 3, 3, no).map((i): [Category, number] => ['type', i]),
    ...pick(bank.quiz.motion.length, 23, 1, 1, no).map((i): [Category, number] => ['motion', i]),
    ...pick(bank.quiz.history.length, 37, 1, 1, no).map((i): [Category, number] => ['history', i]),
  ];
  return picks.map(([cat, index], i) => {
    const order = shuffledOrder(4, no * 7 + i);
    return { id: questionId(cat, index), cat, index, q: bank.quiz[cat][index], order, right: order.indexOf(0) };
  });
}

/** Weekday 0 (Sunday) … 6 of a date. */
const weekday = (date: string): number => new Date(noon(date)).getDay();

/** This week's Monday for a date. */
export function mondayDate(date: string): string {
  const d = new Date(noon(date));
  d.setDate(d.getDate() - ((d.getDay() + 6) % 7));
  return iso(d);
}

/** The days left this week, today included (Sunday: 1). */
export const daysLeft = (date: string): number => 7 - ((weekday(date) + 6) % 7);

export function daysLeftLine(date: string): string {
  const n = daysLeft(date);
  return n === 1 ? 'Last day this week. A new one opens Monday.' : `${n} days left this week. A new one opens Monday.`;
}

export interface DaySet {
  quick: DailyChallenge;
  steady: DailyChallenge;
  long: DailyChallenge;
  master: DailyChallenge;
  /** the indexes picked, for checking */
  idx: { quick: number; steady: number; long: number; master: number };
}

/** The day's three challenges and the week's master. */
export function dayChallenges(bank: DailyBank, no: number, date: string): DaySet {
  const c = bank.challenges;
  const quick = pick(c.quick.length, 5, 1, 1, no)[0];
  const steady = pick(c.steady.length, 7, 1, 1, no)[0];
  const long = pick(c.long.length, 13, 1, 1, no)[0];
  const week = Math.round((noon(mondayDate(date)) - noon(bank.epoch)) / WEEK_MS);
  const master = shuffledOrder(c.master.length, 17)[mod(week, c.master.length)];
  return { quick: c.quick[quick], steady: c.steady[steady], long: c.long[long], master: c.master[master], idx: { quick, steady, long, master } };
}

export const QUIZ_LEN = 5;

export function anyTry(d: DayRecord): boolean {
  return Object.values(d.ch).some((r) => !!r && r.tries > 0);
}

/** Whether a day counts: the quiz and a challenge, or 5 minutes of zen, or 10 minutes on the calendar. */
export function counts(d: DayRecord | undefined, minutes: number, zenSec = 300): boolean {
  if (minutes >= 10) return true;
  if (!d) return false;
  return (d.quiz.length >= QUIZ_LEN && anyTry(d)) || d.zen >= zenSec;
}

/** The streak over a set of counted dates, from today or yesterday. */
export function streakOver(counted: Iterable<string>, now: number): number {
  return streakOf(counted, now);
}

export interface Ring {
  quiz: number;
  challenge: number;
  time: number;
  done: boolean;
}

export function ring(d: DayRecord, minutes: number, zenSec = 300): Ring {
  return {
    quiz: Math.min(1, d.quiz.length / QUIZ_LEN),
    challenge: anyTry(d) ? 1 : 0,
    time: Math.max(Math.min(1, d.zen / zenSec), Math.min(1, minutes / 10)),
    done: counts(d, minutes, zenSec),
  };
}

export function statusLine(d: DayRecord, minutes: number, zenSec = 300): string {
  if (counts(d, minutes, zenSec)) return 'Today counts. Come back tomorrow.';
  const quizDone = d.quiz.length >= QUIZ_LEN;
  const tried = anyTry(d);
  if (quizDone && !tried) return 'The quiz is done. One challenge and today counts.';
  if (tried && !quizDone) return 'A challenge is done. Finish the quiz and today counts.';
  return 'Not yet today.';
}

export const VERDICTS = ['Nothing right. Tomorrow is another set.', 'One right.', 'Two right.', 'Three right.', 'Four right.', 'All five.'];

/** The slots shown, in order: the personal one only with a goal. */
export function slotsShown(hasGoal: boolean): Slot[] {
  return hasGoal ? ['quick', 'steady', 'long', 'personal', 'master'] : ['quick', 'steady', 'long', 'master'];
}

const SHAPES: Record<TierKey, [string, string]> = { initiate: ['●', '○'], practitioner: ['■', '□'], master: ['◆', '◇'] };

export type Mark = { kind: 'none' } | { kind: 'stamp'; tier: TierKey; filled: boolean };

/** A slot's share mark: untried none; else the tier's shape, filled when passed at that tier. */
export function slotMark(d: DayRecord, slot: Slot, tier: TierKey): Mark {
  const r = d.ch[slot];
  if (!r || r.tries <= 0) return { kind: 'none' };
  const t: TierKey = slot === 'master' ? 'master' : tier;
  const passedHere = r.pass && r.passTier !== null && TIERS.indexOf(r.passTier) >= TIERS.indexOf(t);
  return { kind: 'stamp', tier: t, filled: passedHere };
}

/** Quiz marks: true right, false wrong, null unanswered (a stored answer is the choice's index in the bank, 0 being right). */
export function quizMarks(d: DayRecord): Array<boolean | null> {
  return Array.from({ length: QUIZ_LEN }, (_v, i) => (i < d.quiz.length ? d.quiz[i] === 0 : null));
}

export function shareText(no: number, marks: Array<boolean | null>, slots: Mark[], streak: number): string {
  const quiz = marks.map((m) => (m === null ? '·' : m ? '●' : '○')).join(' ');
  const ch = slots.map((m) => (m.kind === 'none' ? '·' : SHAPES[m.tier][m.filled ? 0 : 1])).join(' ');
  const lines = [`kernwell daily ${no}`, quiz, ch];
  if (streak > 0) lines.push(`${streak} ${streak === 1 ? 'day' : 'days'} in a row`);
  lines.push(SHARE_ADDRESS);
  return lines.join('\n');
}

const f2 = (n: number): string => String(Math.round(n * 100) / 100);

/** A hand-inked dot: 41 points around a circle, wobbling by the seed; a closed path. */
export function inkDot(cx: number, cy: number, r: number, seed: number): string {
  const rnd = mulberry32(seed);
  const pts: string[] = [];
  for (let i = 0; i < 41; i++) {
    const a = (i / 41) * Math.PI * 2;
    const rr = r * (0.95 + 0.03 * Math.sin(3 * a + seed) + 0.03 * rnd());
    pts.push(`${f2(cx + Math.cos(a) * rr)} ${f2(cy + Math.sin(a) * rr)}`);
  }
  return `M${pts.join('L')}Z`;
}

/** A tier's stamp of a size centred on (cx, cy), as a path. */
export function stampPath(tier: TierKey, cx: number, cy: number, size: number, seed: number): string {
  if (tier === 'initiate') return inkDot(cx, cy, size / 2, seed);
  const rnd = mulberry32(seed);
  const h = size / 2;
  const corners: Array<[number, number]> = tier === 'practitioner' ? [[-h, -h], [h, -h], [h, h], [-h, h]] : [[0, -1.15 * h], [1.15 * h, 0], [0, 1.15 * h], [-1.15 * h, 0]];
  const pts = corners.map(([x, y]) => `${f2(cx + x + (rnd() - 0.5) * 0.12 * size)} ${f2(cy + y + (rnd() - 0.5) * 0.12 * size)}`);
  return `M${pts.join('L')}Z`;
}

export interface CardMarks {
  quiz: Array<boolean | null>;
  slots: Mark[];
}

/** The marks of one row of the share card or picture as SVG markup. */
export function marksSvg(m: CardMarks, no: number, g: { qx: number; qy: number; cx: number; cy: number; dx: number; r: number; stamp: number; empty: number; emptyOpacity: number; ring: number }): string {
  const out: string[] = [];
  m.quiz.forEach((ok, i) => {
    const x = g.qx + g.dx * i;
    if (ok === null) out.push(`<circle cx="${x}" cy="${g.qy}" r="${g.empty}" opacity="${g.emptyOpacity}"/>`);
    else if (ok) out.push(`<path d="${inkDot(x, g.qy, g.r, no * 10 + i)}"/>`);
    else out.push(`<path d="${inkDot(x, g.qy, g.r, no * 10 + i)}" fill="none" stroke="currentColor" stroke-width="${g.ring}"/>`);
  });
  m.slots.forEach((s, i) => {
    const x = g.cx + g.dx * i;
    if (s.kind === 'none') out.push(`<circle cx="${x}" cy="${g.cy}" r="${g.empty}" opacity="${g.emptyOpacity}"/>`);
    else {
      const d = stampPath(s.tier, x, g.cy, g.stamp, no * 20 + i);
      out.push(s.filled ? `<path d="${d}"/>` : `<path d="${d}" fill="none" stroke="currentColor" stroke-width="${g.ring}"/>`);
    }
  });
  return out.join('');
}

const escXml = (s: string): string => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

/** The 420 by 240 share card. */
export function shareCard(no: number, m: CardMarks, streak: number, text: string): string {
  const label = `Today's result: ${text.split('\n').join(', ')}`;
  const face = `font-family="'Pim Display', 'Recursive', sans-serif"`;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="420" height="240" viewBox="0 0 420 240" role="img" aria-label="${escXml(label)}" fill="currentColor" color="currentColor">` +
    `<title>${escXml(label)}</title>` +
    `<text x="40" y="58" font-size="30" ${face}>daily ${no}</text>` +
    `<text x="380" y="58" font-size="30" text-anchor="end" ${face}>${streak}</text>` +
    `<text x="380" y="78" font-size="11" text-anchor="end" ${face}>${streak === 1 ? 'day in a row' : 'days in a row'}</text>` +
    `<text x="40" y="127" font-size="14" ${face}>quiz</text>` +
    `<text x="40" y="183" font-size="14" ${face}>challenges</text>` +
    marksSvg(m, no, { qx: 172, qy: 122, cx: 172, cy: 178, dx: 46, r: 13, stamp: 26, empty: 3, emptyOpacity: 0.35, ring: 2.5 }) +
    `</svg>`
  );
}

/** "m:ss" of a number of seconds, the seconds rounded up. */
export function clock(sec: number): string {
  const s = Math.ceil(sec);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

/** The date as the weekday, month and day ("Thursday, January 1"). */
export function longDate(date: string): string {
  return new Date(noon(date)).toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric' });
}
