// The practice calendar: one square a day, a column a week, darker the longer
// the person practised, like a year of commits. Its days come from the shared
// days module (the practice calendar the studio keeps and the older list of
// days, which counts one minute a day). The arrow keys walk the days and the
// line under the calendar says what each square holds.
import { iso, longestRun, noonOf, noonOfTime, practiceDays, streakOf } from '../days/days';
import type { KeyStore } from '../store-kit/storage';
import type { CalendarOptions, PracticeStats } from './types';

export const SQ = 12;
export const GAP = 3;
export const PITCH = SQ + GAP;
export const LEFT = 30;
export const TOP = 18;
export const MIN_WEEKS = 13;
export const MAX_WEEKS = 53;
export const NO_WIDTH = 700;
const DAY_MS = 86400000;
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
export const HINT = 'Each square is a day. Darker, longer.';

/** Minutes as a number: finite and above 0, else none (text counts as none). */
const minutes = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0);

export function level(m: unknown): number {
  const n = minutes(m);
  if (!n) return 0;
  if (n < 5) return 1;
  if (n < 15) return 2;
  if (n < 40) return 3;
  return 4;
}

/** Days given as an object or a map, read as date → minutes (real dates with minutes only). */
export function readDays(days: Record<string, unknown> | Map<string, unknown> | null | undefined): Map<string, number> {
  const out = new Map<string, number>();
  if (!days || typeof days !== 'object') return out;
  const entries = days instanceof Map ? Array.from(days.entries()) : Object.entries(days);
  for (const [d, m] of entries) {
    const n = minutes(m);
    if (n && noonOf(d) !== null) out.set(d, n);
  }
  return out;
}

export function storedDays(store: KeyStore | null, now = Date.now()): Record<string, number> {
  return Object.fromEntries(practiceDays(store, now));
}

export function statsOf(days: Map<string, number>, now = Date.now()): PracticeStats {
  const today = noonOfTime(now);
  let year = 0;
  let total = 0;
  const kept: string[] = [];
  for (const [d, m] of days) {
    const t = noonOf(d);
    if (t === null || t > today) continue;
    kept.push(d);
    total += m;
    if (today - t < 365 * DAY_MS - DAY_MS / 2) year++;
  }
  return { days: kept.length, year, minutes: total, current: streakOf(kept, now), longest: longestRun(kept) };
}

/** The number of weeks that fit a width: whole pitches after the margin, 13 to 53; 700 pixels when there is no width. */
export function weeksFor(width: number): number {
  const w = Number.isFinite(width) && width > 0 ? width : NO_WIDTH;
  return Math.max(MIN_WEEKS, Math.min(MAX_WEEKS, Math.floor((w - LEFT) / PITCH)));
}

export interface Cell {
  date: string;
  /** column (week) and row (0 Sunday) */
  col: number;
  row: number;
  minutes: number;
  level: number;
  today: boolean;
}

/** The squares of n weeks ending today: the first column starts on the Sunday n − 1 weeks before this week's. */
export function cells(days: Map<string, number>, weeks: number, now = Date.now()): Cell[] {
  const today = new Date(noonOfTime(now));
  const sunday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - today.getDay() - 7 * (weeks - 1), 12);
  const todayIso = iso(today);
  const out: Cell[] = [];
  for (let i = 0; ; i++) {
    const d = new Date(sunday.getFullYear(), sunday.getMonth(), sunday.getDate() + i, 12);
    if (d.getTime() > today.getTime()) break;
    const date = iso(d);
    const m = days.get(date) ?? 0;
    out.push({ date, col: Math.floor(i / 7), row: i % 7, minutes: m, level: level(m), today: date === todayIso });
  }
  return out;
}

/** The month names above the columns: at the first column of each month, three columns after the last name, never on the last column. */
export function monthLabels(list: Cell[], weeks: number): Array<{ col: number; text: string }> {
  const out: Array<{ col: number; text: string }> = [];
  let lastCol = -Infinity;
  let lastMonth = -1;
  for (const c of list) {
    const month = Number(c.date.slice(5, 7)) - 1;
    if (month === lastMonth) continue;
    lastMonth = month;
    // The column where the month's first day falls (a month starting mid-week starts in that column).
    if (c.col - lastCol >= 3 && c.col < weeks - 1) {
      out.push({ col: c.col, text: MONTHS[month] });
      lastCol = c.col;
    }
  }
  return out;
}

export const dayLine = (c: Cell): string => {
  const when = new Date(noonOf(c.date)!).toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric', year: 'numeric' });
  const m = Math.round(c.minutes * 10) / 10;
  return (c.minutes > 0 ? `${m} ${m === 1 ? 'minute' : 'minutes'} of practice` : 'No practice') + ' · ' + when;
};

export const calendarLabel = (year: number): string => `${year} ${year === 1 ? 'day' : 'days'} of practice in the last year. Use the arrow keys to read each day.`;

const SVG = 'http://www.w3.org/2000/svg';

export function drawCalendar(el: HTMLElement, options: CalendarOptions, read: () => Map<string, number>, now: () => number = Date.now): { redraw(): void } {
  const doc = el.ownerDocument;
  const win = doc.defaultView!;
  let weeks = 0;
  let list: Cell[] = [];
  let chosen = -1;
  let svg: SVGSVGElement | null = null;
  let ring: SVGRectElement | null = null;
  let line: HTMLElement | null = null;

  const say = (i: number): void => {
    if (!svg || !ring || !line || i < 0 || i >= list.length) return;
    chosen = i;
    const c = list[i];
    ring.setAttribute('x', String(LEFT + c.col * PITCH - 1.5));
    ring.setAttribute('y', String(TOP + c.row * PITCH - 1.5));
    ring.removeAttribute('visibility');
    line.textContent = dayLine(c);
    svg.setAttribute('aria-activedescendant', 'pc-' + c.date);
    el.dataset.chosen = c.date;
  };

  const draw = (force: boolean): void => {
    const n = weeksFor(el.clientWidth);
    if (!force && n === weeks && svg) return;
    weeks = n;
    const days = read();
    list = cells(days, weeks, now());
    const stats = statsOf(days, now());
    chosen = -1;
    el.classList.add('pc');
    el.replaceChildren();
    el.dataset.weeks = String(weeks);
    delete el.dataset.chosen;
    const w = LEFT + weeks * PITCH;
    const h = TOP + 7 * PITCH;
    svg = doc.createElementNS(SVG, 'svg');
    svg.setAttribute('viewBox', `0 0 ${w} ${h}`);
    svg.setAttribute('width', String(w));
    svg.setAttribute('height', String(h));
    svg.setAttribute('class', 'pc-cal');
    svg.setAttribute('role', 'img');
    svg.setAttribute('tabindex', '0');
    svg.setAttribute('aria-label', calendarLabel(stats.year));
    const text = (x: number, y: number, t: string, cls: string): void => {
      const e = doc.createElementNS(SVG, 'text');
      e.setAttribute('x', String(x));
      e.setAttribute('y', String(y));
      e.setAttribute('class', cls);
      e.textContent = t;
      svg!.append(e);
    };
    for (const m of monthLabels(list, weeks)) text(LEFT + m.col * PITCH, TOP - 6, m.text, 'pc-month');
    [['Mon', 1], ['Wed', 3], ['Fri', 5]].forEach(([t, r]) => text(0, TOP + (r as number) * PITCH + SQ - 2, t as string, 'pc-day'));
    list.forEach((c, i) => {
      const r = doc.createElementNS(SVG, 'rect');
      r.setAttribute('x', String(LEFT + c.col * PITCH));
      r.setAttribute('y', String(TOP + c.row * PITCH));
      r.setAttribute('width', String(SQ));
      r.setAttribute('height', String(SQ));
      r.setAttribute('rx', '2.5');
      r.setAttribute('class', `pc-sq pc-l${c.level}${c.today ? ' pc-today' : ''}`);
      r.setAttribute('id', 'pc-' + c.date);
      r.dataset.i = String(i);
      r.dataset.date = c.date;
      svg!.append(r);
    });
    ring = doc.createElementNS(SVG, 'rect');
    ring.setAttribute('class', 'pc-ring');
    ring.setAttribute('width', String(SQ + 3));
    ring.setAttribute('height', String(SQ + 3));
    ring.setAttribute('rx', '3.5');
    ring.setAttribute('visibility', 'hidden');
    svg.append(ring);

    line = doc.createElement('p');
    line.className = 'pc-line';
    line.setAttribute('aria-live', 'polite');
    line.textContent = options.hint || HINT;

    const legend = doc.createElement('div');
    legend.className = 'pc-legend';
    legend.setAttribute('aria-hidden', 'true');
    const words = (t: string): HTMLSpanElement => {
      const s = doc.createElement('span');
      s.textContent = t;
      return s;
    };
    legend.append(words('Less'));
    for (let l = 0; l <= 4; l++) {
      const s = doc.createElement('i');
      s.className = `pc-key pc-l${l}`;
      legend.append(s);
    }
    legend.append(words('More'));
    const scroller = doc.createElement('div');
    scroller.className = 'pc-scroll';
    scroller.append(svg);
    el.append(scroller, line, legend);
  };

  el.addEventListener('pointerover', (e) => {
    const i = (e.target as Element).getAttribute?.('data-i');
    if (i !== null && i !== undefined) say(Number(i));
  });
  el.addEventListener('click', (e) => {
    const i = (e.target as Element).getAttribute?.('data-i');
    if (i !== null && i !== undefined) say(Number(i));
  });
  el.addEventListener('focusin', (e) => {
    if (e.target === svg && chosen < 0) say(list.length - 1);
  });
  el.addEventListener('keydown', (e) => {
    if (e.target !== svg) return;
    const step = { ArrowRight: 7, ArrowLeft: -7, ArrowDown: 1, ArrowUp: -1 }[e.key];
    if (!step) return;
    e.preventDefault();
    const from = chosen < 0 ? list.length - 1 : chosen;
    const to = chosen < 0 ? from : from + step;
    if (to >= 0 && to < list.length) say(to);
  });

  draw(true);
  const RO = (win as Window & { ResizeObserver?: typeof ResizeObserver }).ResizeObserver;
  if (typeof RO === 'function') new RO(() => draw(false)).observe(el);
  return { redraw: () => draw(true) };
}
