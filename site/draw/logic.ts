// The draw's rules that need no page: pulling, the stored state, the jar's
// marks, the streak and the texts that count.
import {
  COUNTER_CPS, COUNTER_PROMPTS, LETTER_DETAILS, LINES, MILESTONES, PIC_DETAIL, PIC_PROMPTS, PROMPTS, PULLABLE, SETS,
  WORDS, capitalise, glyphText, nameOf, setByKey, setOf,
} from './data';
import type { DrawState, Filter, JarRecord, Pen, Prompt, Pull, SetKey, Stroke, Tool } from './types';

export type Rng = () => number;

const FILTERS: readonly Filter[] = ['any', 'letters', 'upper', 'lower', 'digits', 'punct', 'pics'];
export const isFilter = (v: unknown): v is Filter => typeof v === 'string' && (FILTERS as readonly string[]).includes(v);

/** The chances of each set when the filter is "any". */
export const ANY_WEIGHTS: ReadonlyArray<readonly [SetKey, number]> = [['lower', 0.3], ['upper', 0.25], ['digits', 0.12], ['punct', 0.13], ['pics', 0.2]];
export const RARE_CHANCE = 0.01;
export const FRESH_CHANCE = 0.8;

const pick = <T>(list: readonly T[], rng: Rng): T => list[Math.min(list.length - 1, Math.floor(rng() * list.length))];

/** The characters a pull draws from. */
export function poolOf(filter: Filter, rng: Rng): readonly number[] {
  if (rng() < RARE_CHANCE) return setByKey('rare')!.cps;
  if (filter === 'letters') return [...setByKey('upper')!.cps, ...setByKey('lower')!.cps];
  if (filter !== 'any') return setByKey(filter)?.cps ?? PULLABLE;
  let r = rng();
  for (const [key, w] of ANY_WEIGHTS) {
    if (r < w) return setByKey(key)!.cps;
    r -= w;
  }
  return setByKey('pics')!.cps;
}

/** The prompt for a character; one random number decides the three chances. */
export function promptFor(cp: number, rng: Rng): Prompt {
  const u = rng();
  const own = PIC_PROMPTS.get(cp);
  if (own !== undefined) return u < 0.6 ? { t: own, d: PIC_DETAIL } : { ...pick(PROMPTS.slice(0, 12), rng) };
  if (COUNTER_CPS.has(cp) && u < 0.2) return { ...pick(COUNTER_PROMPTS, rng) };
  const p = { ...pick(PROMPTS, rng) };
  const detail = LETTER_DETAILS.get(cp);
  if (detail !== undefined && u < 0.5) p.d = detail;
  return p;
}

/** The next character: mostly one without takes, never the current one when there is another. */
export function chooseCp(filter: Filter, drawn: ReadonlySet<number>, current: number | null, rng: Rng): number {
  const pool = poolOf(filter, rng);
  const others = pool.filter((cp) => cp !== current);
  const fresh = others.filter((cp) => !drawn.has(cp));
  if (rng() < FRESH_CHANCE && fresh.length) return pick(fresh, rng);
  return pick(others.length ? others : pool, rng);
}

// ---- the stored state ----

export const STATE_KEY = 'kernwell:draw';
export const PEN_MIN = 30, PEN_MAX = 200;

export const freshState = (): DrawState => ({
  filter: 'any', pen: { tool: 'pen', size: 96, angle: 30 }, days: {}, run: 0, pulls: 0, pull: null, kept: 0, fontName: '',
});

const int = (v: unknown, lo: number, hi: number, dflt: number): number =>
  typeof v === 'number' && Number.isFinite(v) ? Math.max(lo, Math.min(hi, Math.round(v))) : dflt;
const isTool = (v: unknown): v is Tool => v === 'pen' || v === 'brush' || v === 'nib';
const validCp = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 0x20 && v <= 0x10ffff && !(v >= 0xd800 && v <= 0xdfff);

function readPrompt(v: unknown): Prompt | null {
  if (!v || typeof v !== 'object') return null;
  const o = v as Record<string, unknown>;
  if (typeof o.t !== 'string' || typeof o.d !== 'string') return null;
  const p: Prompt = { t: o.t.slice(0, 200), d: o.d.slice(0, 300) };
  if (o.tool === 'nib' || o.tool === 'brush') p.tool = o.tool;
  return p;
}

/** The stored state read field by field: anything unreadable reads as its default. */
export function readState(text: string | null): DrawState {
  const s = freshState();
  let o: Record<string, unknown> | null = null;
  try {
    const v: unknown = text ? JSON.parse(text) : null;
    if (v && typeof v === 'object' && !Array.isArray(v)) o = v as Record<string, unknown>;
  } catch { o = null; }
  if (!o) return s;
  if (isFilter(o.filter)) s.filter = o.filter;
  const pen = o.pen as Record<string, unknown> | undefined;
  if (pen && typeof pen === 'object') {
    s.pen = {
      tool: isTool(pen.tool) ? pen.tool : 'pen',
      size: int(pen.size, PEN_MIN, PEN_MAX, 96),
      angle: int(pen.angle, 0, 90, 30),
    };
  }
  if (o.days && typeof o.days === 'object' && !Array.isArray(o.days)) {
    for (const d of Object.keys(o.days as object).slice(-4000)) if (/^\d{4}-\d{2}-\d{2}$/.test(d)) s.days[d] = 1;
  }
  s.run = int(o.run, 0, 1e9, 0);
  s.pulls = int(o.pulls, 0, 1e12, 0);
  s.kept = int(o.kept, 0, 1e12, 0);
  s.fontName = typeof o.fontName === 'string' ? o.fontName.slice(0, 60) : '';
  const pull = o.pull as Record<string, unknown> | undefined;
  const prompt = pull && typeof pull === 'object' ? readPrompt(pull.prompt) : null;
  if (pull && prompt && validCp(pull.cp) && setOf(pull.cp)) s.pull = { cp: pull.cp, prompt, n: int(pull.n, 0, 1e12, 0) };
  return s;
}

// ---- takes ----

const MAX_STROKES = 400, MAX_POINTS = 5000;

/** A stroke as the jar keeps it, or null: points with finite numbers only, the factor only for the brush. */
export function cleanStroke(v: unknown): Stroke | null {
  if (!v || typeof v !== 'object') return null;
  const o = v as Record<string, unknown>;
  if (!Array.isArray(o.pts)) return null;
  const tool = isTool(o.tool) ? o.tool : 'pen';
  const size = typeof o.size === 'number' && Number.isFinite(o.size) && o.size > 0 ? Math.min(1000, o.size) : 96;
  const pts: number[][] = [];
  for (const p of o.pts.slice(0, MAX_POINTS)) {
    if (!Array.isArray(p) || !Number.isFinite(p[0]) || !Number.isFinite(p[1])) continue;
    const q = [Math.max(-5000, Math.min(5000, p[0] as number)), Math.max(-5000, Math.min(5000, p[1] as number))];
    if (tool === 'brush') q.push(Number.isFinite(p[2]) ? Math.max(0, Math.min(2, p[2] as number)) : 1);
    pts.push(q);
  }
  if (!pts.length) return null;
  const s: Stroke = { tool, size, pts };
  if (typeof o.angle === 'number' && Number.isFinite(o.angle)) s.angle = o.angle;
  return s;
}

/** A stored take as the page uses it, or null when it can't be drawn. */
export function readTake(v: unknown): JarRecord | null {
  if (!v || typeof v !== 'object') return null;
  const o = v as Record<string, unknown>;
  if (typeof o.id !== 'string' || !o.id || !validCp(o.cp) || !Array.isArray(o.hand)) return null;
  const hand = o.hand.slice(0, MAX_STROKES).map(cleanStroke).filter((s): s is Stroke => s !== null);
  if (!hand.length) return null;
  return {
    id: o.id,
    cp: o.cp,
    at: typeof o.at === 'number' && Number.isFinite(o.at) ? o.at : 0,
    hand,
    prompt: typeof o.prompt === 'string' ? o.prompt.slice(0, 200) : '',
    m: { ...LINES },
    use: o.use === true,
  };
}

/** The take of a character that goes into a font: the one marked, else the newest. */
export function takeInUse(takes: readonly JarRecord[], cp: number): JarRecord | null {
  let marked: JarRecord | null = null, newest: JarRecord | null = null;
  for (const t of takes) {
    if (t.cp !== cp) continue;
    if (t.use && !marked) marked = t;
    if (!newest || t.at > newest.at) newest = t;
  }
  return marked ?? newest;
}

export const takesOf = (takes: readonly JarRecord[], cp: number): JarRecord[] =>
  takes.filter((t) => t.cp === cp).sort((a, b) => b.at - a.at);

export const drawnSet = (takes: readonly JarRecord[]): Set<number> => new Set(takes.map((t) => t.cp));

/** Takes of a character that must lose the mark for a new one (answers the changed ones). */
export function unmark(takes: readonly JarRecord[], cp: number): JarRecord[] {
  const changed: JarRecord[] = [];
  for (const t of takes) if (t.cp === cp && t.use) { t.use = false; changed.push(t); }
  return changed;
}

/** After a delete: the newest remaining take gets the mark when none holds it; answers it. */
export function passMark(takes: readonly JarRecord[], cp: number): JarRecord | null {
  const left = takesOf(takes, cp);
  if (!left.length || left.some((t) => t.use)) return null;
  left[0].use = true;
  return left[0];
}

// ---- days ----

export const dayOf = (ms: number): string => {
  const d = new Date(ms);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};
const dayBefore = (day: string): string => {
  const [y, m, d] = day.split('-').map(Number);
  return dayOf(new Date(y, m - 1, d - 1, 12).getTime());
};

/** Days in a row with a keep, counting back from today (or yesterday when today has none yet). */
export function streak(days: Readonly<Record<string, unknown>>, now: number): number {
  let day = dayOf(now);
  if (!days[day]) day = dayBefore(day);
  let n = 0;
  while (days[day]) { n++; day = dayBefore(day); }
  return n;
}

// ---- texts ----

/** "12 of 102 drawn, plus 1 rare · day 3 in a row" */
export function countLine(takes: readonly JarRecord[], days: Readonly<Record<string, unknown>>, now: number): string {
  const drawn = drawnSet(takes);
  let n = 0, rare = 0;
  for (const cp of drawn) {
    const s = setOf(cp);
    if (!s) continue;
    if (s.key === 'rare') rare++;
    else n++;
  }
  let line = n + ' of ' + PULLABLE.length + ' drawn';
  if (rare) line += ', plus ' + rare + ' rare';
  const st = streak(days, now);
  if (st > 1) line += ' · day ' + st + ' in a row';
  return line;
}

/** The milestone a keep reaches, if any: its set is whole now and was not before. */
export function milestoneOf(cp: number, before: ReadonlySet<number>, after: ReadonlySet<number>): string | null {
  const s = setOf(cp);
  if (!s) return null;
  if (s.key === 'rare') return MILESTONES.rare;
  const text = MILESTONES[s.key];
  if (!text || before.has(cp)) return null;
  return s.cps.every((c) => after.has(c)) ? text : null;
}

/** The toast of a keep. */
export function keptToast(cp: number, takeNo: number, kept: number, streakDays: number, milestone: string | null): { title: string; body: string } {
  const title = milestone ?? 'Kept. ' + capitalise(nameOf(cp)) + ' is in your jar.';
  const body = takeNo > 1
    ? 'Take ' + takeNo + ". It's the one in your font now."
    : kept + ' kept' + (streakDays > 1 ? '. Day ' + streakDays + ' in a row.' : '.');
  return { title, body };
}

export const takesHeading = (n: number): string => (n === 1 ? 'one take.' : n === 2 ? 'two takes.' : n + ' takes.');

/** The sample line for a pulled glyph. */
export function sampleLine(cp: number): string {
  const s = setOf(cp);
  const ch = String.fromCodePoint(cp);
  if (!s) return ch;
  if (s.key === 'lower') {
    const words = WORDS.filter((w) => w.includes(ch)).slice(0, 3);
    while (words.length < 3) words.push(ch + ch);
    return words.join(' ');
  }
  if (s.key === 'upper') {
    const low = ch.toLowerCase();
    const words = WORDS.filter((w) => w.includes(low)).slice(0, 2).map((w) => w.toUpperCase());
    return [...words, ch + 'o'].join(' ');
  }
  if (s.key === 'digits') return '1' + ch + '0 ' + ch + '2' + ch;
  if (s.key === 'punct') return 'yes' + ch + ' no' + ch;
  return 'rain ' + glyphText(cp) + ' today';
}

/** Whether a pen size and angle are within the sliders' steps. */
export function clampPen(pen: Pen): Pen {
  return {
    tool: pen.tool,
    size: Math.max(PEN_MIN, Math.min(PEN_MAX, Math.round(pen.size / 2) * 2)),
    angle: Math.max(0, Math.min(90, Math.round(pen.angle / 5) * 5)),
  };
}

export const SET_KEYS: readonly SetKey[] = SETS.map((s) => s.key);
