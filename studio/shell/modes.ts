// The studio's modes: what each sets on a project, the punctuation Sketch
// makes, the time estimate and the pace it learns.
import type { FontProject } from '../../shared/library/types';
import type { Stroke } from '../glyphs/types';

export type ModeKey = 'sketch' | 'draft' | 'studio' | 'foundry';

export interface Mode {
  key: ModeKey;
  name: string;
  scope: string;
  time: string;
  pace: number;
  steps: number[];
  kicker: string;
  desc: string;
  /** seconds per step; none for a project mode */
  secs: Record<number, number> | null;
}

const ALL = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13];

export const MODES: readonly Mode[] = [
  {
    key: 'sketch', name: 'Sketch', scope: 'Twenty-six letters', time: 'Under 5 minutes', pace: 9, steps: [4, 13],
    kicker: 'Sketch. Draw, then download.',
    desc: 'Draw A to Z once. Lowercase types as your capitals and punctuation is made for you. You leave with a real font.',
    secs: { 0: 20, 13: 40 },
  },
  {
    key: 'draft', name: 'Draft', scope: 'A whole alphabet', time: '20 to 45 minutes', pace: 18, steps: [1, 4, 6, 8, 11, 13],
    kicker: 'Draft. Six steps.',
    desc: 'Capitals, lowercase, numbers, punctuation, one spacing check and a bold. Practice starts here.',
    secs: { 0: 30, 1: 45, 6: 150, 8: 120, 11: 90, 13: 60 },
  },
  {
    key: 'studio', name: 'Studio', scope: 'Thirteen lessons', time: '1 to 5 hours', pace: 40, steps: ALL,
    kicker: 'Studio. Thirteen lessons.',
    desc: 'Accents, Unicode, spacing, kerning, ligatures and a full family with italics. Where a font gets good.',
    secs: { 0: 30, 1: 60, 2: 60, 3: 120, 5: 600, 6: 600, 7: 300, 8: 600, 9: 1200, 10: 600, 11: 600, 12: 300, 13: 180 },
  },
  {
    key: 'foundry', name: 'Foundry', scope: 'A type project', time: 'A project over days', pace: 60, steps: ALL,
    kicker: 'Foundry. A type project.',
    desc: 'Saved versions, proof sheets, Central and Eastern European letters, UFO and hinting. Patience required.',
    secs: null,
  },
];

export const modeOf = (key: unknown): Mode | null => MODES.find((m) => m.key === key) ?? null;

/** Where the last mode chosen for a font is kept, so the next new font offers it first. */
export const LAST_MODE_KEY = 'kernwell:studio:last-mode';

/** The modes in the picker's order: the last one chosen first, the others as they come. */
export function modesInOrder(last: unknown): Mode[] {
  const first = modeOf(last);
  return first ? [first, ...MODES.filter((m) => m !== first)] : MODES.slice();
}

export const PHASES: readonly { name: string; from: number; to: number }[] = [
  { name: 'Set up', from: 0, to: 3 },
  { name: 'Draw', from: 4, to: 6 },
  { name: 'Refine', from: 7, to: 10 },
  { name: 'Release', from: 11, to: 13 },
];

export const SHORT_NAMES: Record<number, string> = {
  1: 'Style', 2: 'Characters', 3: 'Lines', 4: 'Draw', 5: 'Drawings', 6: 'Check', 7: 'Unicode',
  8: 'Spacing', 9: 'Kerning', 10: 'Features', 11: 'Family', 12: 'Details', 13: 'Download',
};

/** The nine characters Sketch adds as extra characters. */
export const SKETCH_EXTRA = '.,-\'!?:;"';
const A = 0x41, Z = 0x5a;

const STUDIO_SETS = ['upper', 'lower', 'digits', 'punct', 'symbols', 'pim', 'l1letters', 'l1symbols', 'accents'];
const KEPT_IN_STUDIO = ['exta', 'math', 'currency'];

function setsOnly(on: string[], keep: Record<string, boolean> = {}): Record<string, boolean> {
  const all = ['upper', 'lower', 'digits', 'punct', 'symbols', 'pim', 'l1letters', 'l1symbols', 'accents', 'exta', 'math', 'currency'];
  const out: Record<string, boolean> = {};
  for (const k of all) out[k] = on.includes(k) || !!keep[k];
  return out;
}

/** The project's own extra mappings, less the capital-to-lowercase ones Sketch adds. */
function alsoWithoutSketch(also: FontProject['also']): Record<string, number[]> {
  const out: Record<string, number[]> = {};
  for (const [k, list] of Object.entries(also ?? {})) {
    if (!Array.isArray(list)) continue;
    const cp = Number(k);
    const left = cp >= A && cp <= Z ? list.filter((c) => c !== cp + 32) : list.slice();
    if (left.length) out[k] = left;
  }
  return out;
}

/** What choosing a mode lays over the project (through `apply`). */
export function modePatch(key: ModeKey, p: FontProject): Partial<FontProject> {
  const fam = p.fam ?? { base: 400, weights: [400, 700], italic: true, slant: 12, delta: {} };
  const fmt = p.fmt ?? { ttf: true, web: true, ufo: false, hint: true };
  const extraWithout = Array.from(typeof p.extra === 'string' ? p.extra : '').filter((ch) => !SKETCH_EXTRA.includes(ch)).join('');
  const patch: Partial<FontProject> = { mode: key, auto: true };
  if (key === 'sketch') {
    const also = alsoWithoutSketch(p.also);
    for (let c = A; c <= Z; c++) {
      const list = also[String(c)] ?? [];
      if (!list.includes(c + 32)) list.push(c + 32);
      also[String(c)] = list;
    }
    const extra = Array.from(new Set(Array.from(extraWithout + SKETCH_EXTRA))).join('');
    return {
      ...patch, sets: setsOnly(['upper']), extra, also,
      fam: { ...fam, base: 400, weights: [400], italic: false }, edit: '400',
      fmt: { ...fmt, ttf: true, web: true, ufo: false },
    };
  }
  const base = { ...patch, extra: extraWithout, also: alsoWithoutSketch(p.also) };
  const weights = Array.isArray(fam.weights) ? fam.weights : [];
  if (key === 'draft') {
    return {
      ...base, sets: setsOnly(['upper', 'lower', 'digits', 'punct']),
      fam: { ...fam, base: [400, 700].includes(fam.base) ? fam.base : 400, weights: [400, 700], italic: false },
      fmt: { ...fmt, ufo: false },
    };
  }
  const was = p.sets ?? {};
  const keep: Record<string, boolean> = {};
  for (const k of KEPT_IN_STUDIO) keep[k] = !!was[k];
  if (key === 'studio') {
    const ws = weights.length > 1 ? weights.slice() : [400, 700];
    return { ...base, sets: setsOnly(STUDIO_SETS, keep), fam: { ...fam, base: ws.includes(fam.base) ? fam.base : 400, weights: ws, italic: true } };
  }
  const ws = weights.length > 2 ? weights.slice() : [300, 400, 700];
  return {
    ...base, sets: setsOnly([...STUDIO_SETS, 'exta'], keep), fam: { ...fam, base: ws.includes(fam.base) ? fam.base : 400, weights: ws, italic: true },
    fmt: { ...fmt, ufo: true, hint: true },
  };
}

/** Sketch's generated punctuation, in font units, drawn with the project's own pen. */
export function sketchPunctuation(p: FontProject): Record<string, Stroke[]> {
  const d = p.draw ?? { tool: 'pen', size: 90, angle: 30 };
  const tool = ['pen', 'brush', 'nib'].includes(d.tool) ? d.tool : 'pen';
  const size = typeof d.size === 'number' && d.size > 0 ? d.size : 90;
  const angle = typeof d.angle === 'number' ? d.angle : 30;
  const m = p.m ?? { asc: 800, cap: 700, x: 500, desc: -200 };
  const r = size / 2, cap = m.cap, x = m.x, q = 0.2 * cap;
  const pt = (a: number, b: number): number[] => (tool === 'brush' ? [Math.round(a), Math.round(b), 1] : [Math.round(a), Math.round(b)]);
  const stroke = (pts: number[][]): Stroke => ({ tool, size, angle, pts });
  const line = (ax: number, ay: number, bx: number, by: number, n = 12): Stroke => {
    const pts: number[][] = [];
    for (let i = 0; i <= n; i++) pts.push(pt(ax + ((bx - ax) * i) / n, ay + ((by - ay) * i) / n));
    return stroke(pts);
  };
  const dot = (a: number, b: number): Stroke => stroke([pt(a, b)]);
  const tail = line(0, r, -0.9 * r, -2.2 * r, 8);
  const arc: number[][] = [];
  const cx = 0.18 * cap, cy = 0.72 * cap, R = 0.2 * cap;
  for (let i = 0; i <= 16; i++) {
    const a = 0.95 * Math.PI + ((-0.45 * Math.PI - 0.95 * Math.PI) * i) / 16;
    arc.push([cx + R * Math.cos(a), cy + R * Math.sin(a)]);
  }
  const end = arc[arc.length - 1];
  return {
    46: [dot(0, r)],
    44: [dot(0, r), tail],
    45: [line(0, x / 2, 0.45 * x, x / 2)],
    39: [line(0, cap, 0, cap - q)],
    34: [line(0, cap, 0, cap - q), line(2.6 * r, cap, 2.6 * r, cap - q)],
    33: [line(0, cap, 0, 3.4 * r), dot(0, r)],
    58: [dot(0, r), dot(0, x - r)],
    59: [dot(0, r), line(0, r, -0.9 * r, -2.2 * r, 8), dot(0, x - r)],
    63: [stroke(arc.map((a) => pt(a[0], a[1]))), line(end[0], end[1], 0.14 * cap, 3.4 * r, 8), dot(0, r)],
  };
}

/** Time words: "under a minute", "about 12 min", "about 2 h 15 min". */
export function timeWords(sec: number): string {
  const s = Math.max(0, sec);
  if (s < 60) return 'under a minute';
  if (s < 3600) return 'about ' + Math.round(s / 60) + ' min';
  let h = Math.floor(s / 3600);
  let m = Math.round((s - h * 3600) / 60 / 5) * 5;
  if (m >= 60) {
    h += 1;
    m = 0;
  }
  return 'about ' + h + ' h' + (m ? ' ' + m + ' min' : '');
}

/** The time estimate for a mode from the current step, with the characters still to draw. */
export function estimate(mode: Mode, step: number, todo: number, pace: number, shownSec?: number): string {
  if (!mode.secs) return todo > 0 ? todo + ' characters to go' : 'Every character drawn';
  const sec = estimateSecs(mode, step, todo, pace);
  if (sec === null) return 'Ready to download';
  return timeWords(shownSec ?? sec) + ' to download';
}

/** The seconds left to the download, or null in a mode without times and on the last step. */
export function estimateSecs(mode: Mode, step: number, todo: number, pace: number): number | null {
  if (!mode.secs) return null;
  const steps = mode.steps;
  if (step >= steps[steps.length - 1]) return null;
  let sec = 0;
  for (const s of steps) {
    if (s < step || s === 4) continue;
    const v = mode.secs[s] ?? 0;
    sec += s === step ? v / 2 : v;
  }
  if (step <= 6 || todo > 0) sec += todo * pace;
  return sec;
}

export interface ShownEstimate { sec: number; todo: number; step: number }

/**
 * The estimate a person sees, held steady: while they stay on a step and the
 * characters left do not grow, it never goes up (a slow letter does not push
 * the end away and back); moving on or adding characters shows the new one.
 */
export function steadyEstimate(prev: ShownEstimate | null, sec: number, todo: number, step: number): ShownEstimate {
  if (prev && prev.step === step && todo <= prev.todo && sec > prev.sec) return { sec: prev.sec, todo, step };
  return { sec, todo, step };
}

/**
 * Where a mode change lands: the step the person was on when the new mode has
 * it; otherwise the nearest earlier step of the new mode they have been to;
 * otherwise the new mode's first step.
 */
export function landingStep(steps: readonly number[], cur: number, visited: readonly number[]): number {
  if (steps.includes(cur)) return cur;
  const back = steps.filter((s) => s < cur && visited.includes(s));
  return back.length ? back[back.length - 1] : steps[0];
}

/** The steps kept as visited: known step numbers, each once, in order. */
export function visitedSteps(raw: unknown): number[] {
  if (!Array.isArray(raw)) return [];
  return [...new Set(raw.filter((n): n is number => Number.isInteger(n) && n >= 0 && n < 64))].sort((a, b) => a - b);
}

export interface PaceNote { drawn: number; at: number }

/**
 * The pace after the drawn count changes: it learns only when the count rose by
 * exactly one and the time since the last change is between 2 and 300 seconds.
 */
export function learnPace(pace: number, last: PaceNote | null, drawn: number, at: number): number {
  if (!last || drawn !== last.drawn + 1) return pace;
  const sec = (at - last.at) / 1000;
  if (sec < 2 || sec > 300) return pace;
  return 0.6 * pace + 0.4 * sec;
}

/** "just now", "a minute ago", "5 minutes ago", "3 hours ago", "2 days ago". */
export function agoWords(ms: number): string {
  const s = Math.max(0, ms) / 1000;
  if (s < 20) return 'just now';
  if (s < 90) return 'a minute ago';
  if (s < 3600) return Math.round(s / 60) + ' minutes ago';
  if (s < 86400) return Math.floor(s / 3600) + ' hours ago';
  return Math.floor(s / 86400) + ' days ago';
}

const NUMBER_WORDS = ['no', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'ten', 'eleven', 'twelve'];

/** "Building one style. Patience.", "Building six styles. Patience." */
export function buildingWords(n: number): string {
  const w = n >= 0 && n <= 12 ? NUMBER_WORDS[n] : String(n);
  return 'Building ' + w + (n === 1 ? ' style' : ' styles') + '. Patience.';
}

/** The characters of a complete alphabet. */
export const ALPHABET: readonly number[] = [
  ...Array.from({ length: 26 }, (_, i) => 0x41 + i),
  ...Array.from({ length: 26 }, (_, i) => 0x61 + i),
  ...Array.from({ length: 10 }, (_, i) => 0x30 + i),
  ...Array.from('.,\'!?-:;"', (c) => c.codePointAt(0) as number),
];

/** Whether every character of the alphabet is drawn by hand (none generated). */
export function hasAlphabet(p: FontProject): boolean {
  return ALPHABET.every((cp) => {
    const g = p.glyphs?.[String(cp)];
    return !!g && g.gen !== true && ((Array.isArray(g.hand) && g.hand.length > 0) || typeof g.svg === 'string');
  });
}

/** The local day, YYYY-MM-DD. */
export function dayOf(t: number): string {
  const d = new Date(t);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}
