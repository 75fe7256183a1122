// The motion engine: lays words out from their fonts' strokes and writes the
// self-contained SVG (or, for live text, the HTML and CSS) that plays them.
// All motion is CSS keyframes; nothing runs per frame in script. The engine
// keeps no state but the counter that keeps each page's SVGs apart, and texts
// it has written before and will write again the same (a letter's paths, the
// percentages), so that redrawing a word in other settings stays quick.

import { houseSourceFrom, isNum, studioSourceOf } from './sources';
import { boxLine } from '../bidi/boxes';
import type {
  EaseKey,
  Eases,
  Layout,
  LayoutLetter,
  Metrics,
  MotionSettings,
  PimMotionApi,
  PlanItem,
  Point,
  PresetKey,
  Presets,
  StrokeSource,
  SvgResult,
  SvgSteps,
  Move,
  TimingPlan,
} from './types';

export const PRESETS: Presets = Object.freeze({
  write: Object.freeze({ name: 'Write on', strokes: true, loopable: false, html: false }),
  ink: Object.freeze({ name: 'Ink', strokes: true, loopable: false, html: false }),
  weight: Object.freeze({ name: 'Weight', strokes: true, loopable: true, html: false }),
  wave: Object.freeze({ name: 'Wave', loopable: true, html: true }),
  bounce: Object.freeze({ name: 'Bounce', loopable: false, html: true }),
  rise: Object.freeze({ name: 'Rise', loopable: false, html: true }),
  type: Object.freeze({ name: 'Typewriter', loopable: false, html: true }),
});

export const EASE: Eases = Object.freeze({
  smooth: 'cubic-bezier(.2,.7,.2,1)',
  snappy: 'cubic-bezier(.6,0,.1,1)',
  springy: 'cubic-bezier(.3,1.55,.5,1)',
  linear: 'linear',
});

/** Pim Display's lines and pen, for a layout made when no font data is on the page. */
const DISPLAY_LINES: Metrics = { asc: 760, cap: 710, x: 520, desc: -230 };

/** Below any real difference between the engine's numbers, above binary rounding noise. */
const HALF_NUDGE = 1e-7;

/** Rest after a looping word that does not loop seamlessly, so the finished word holds. */
const LOOP_REST = 1100;
/** The caret's blink. */
const BLINK = '{0%,49%{opacity:1}50%,100%{opacity:0}}';

const has = (o: object, k: unknown): boolean => typeof k === 'string' && Object.prototype.hasOwnProperty.call(o, k);

export function isPreset(key: unknown): key is PresetKey {
  return has(PRESETS, key);
}

export function easeOf(key: unknown): string {
  return has(EASE, key) ? EASE[key as EaseKey] : EASE.smooth;
}

/** Characters that need an entity in markup. */
const MARKUP = /[&<>"]/;
const ENTITY = new Map([
  ['&', '&amp;'],
  ['<', '&lt;'],
  ['>', '&gt;'],
  ['"', '&quot;'],
]);

/** Text placed in attributes or markup: & < > and " as character entities. */
export function esc(s: string): string {
  const text = String(s);
  if (!MARKUP.test(text)) return text;
  return text.replace(/[&<>"]/g, (c) => ENTITY.get(c) as string);
}

/** A number rounded to one decimal (half up), printed without trailing zeros. */
export function fmt(v: number): string {
  if (Number.isInteger(v)) return v === 0 ? '0' : '' + v;
  // The tiny nudge keeps a value that is a half in decimal (15.25) from rounding
  // down because its binary form falls a hair short of it.
  const r = Math.round(v * 10 + HALF_NUDGE);
  if (!Number.isFinite(r) || r === 0) return '0';
  const a = r < 0 ? -r : r;
  const tenth = a % 10;
  const whole = (a - tenth) / 10;
  return (r < 0 ? '-' : '') + whole + (tenth ? '.' + tenth : '');
}

/** Path data of one placed stroke. */
export function pathData(stroke: Point[]): string {
  if (stroke.length === 1) return ['M', fmt(stroke[0][0]), ' ', fmt(stroke[0][1]), 'h0.1'].join('');
  const parts: string[] = [];
  for (let i = 0; i < stroke.length; i++) parts.push(i ? 'L' : 'M', fmt(stroke[i][0]), ' ', fmt(stroke[i][1]));
  return parts.join('');
}

/**
 * One whole string of the parts. V8 keeps `a + b` as a rope of its parts, and
 * every copy of a rope walks all of them again; texts that are kept, or copied
 * into every rule of a style sheet, are made whole once.
 */
function whole(...parts: Array<string | number>): string {
  return parts.join('');
}

/**
 * The texts of the 10001 percentages a keyframe can sit at (0.00% to 100.00%),
 * made as they are first needed: every SVG writes several per letter.
 */
const PCT_TEXT: string[] = new Array<string>(10001).fill('');

function pctText(h: number): string {
  let text = PCT_TEXT[h];
  if (!text) {
    const cents = h % 100;
    text = PCT_TEXT[h] = (h - cents) / 100 + (cents < 10 ? '.0' : '.') + cents + '%';
  }
  return text;
}

/** A time within the cycle as a percentage with exactly two decimals. */
export function pct(v: number, T: number): string {
  const h = Math.round((v / T) * 10000 + HALF_NUDGE);
  if (!(h > 0)) return '0.00%';
  return pctText(h > 10000 ? 10000 : h);
}

/** Lays a text out from a source's strokes (whole code points; a space advances by the word space). */
export function layoutText(text: string, source: StrokeSource | null): Layout {
  const chars = Array.from(String(text ?? ''));
  if (!source) {
    // No font data on the page at all: nothing can be drawn, and every character says so.
    const missing: string[] = [];
    for (const ch of chars) if (ch !== ' ' && !missing.includes(ch)) missing.push(ch);
    return { letters: [], width: 0, m: { ...DISPLAY_LINES }, pen: 104, nib: null, missing };
  }
  const letters: LayoutLetter[] = [];
  const missing: string[] = [];
  let x = 0;
  for (const ch of chars) {
    if (ch === ' ') {
      x += source.word;
      continue;
    }
    const g = source.glyph(ch);
    if (!g || !g.strokes.length) {
      if (!missing.includes(ch)) missing.push(ch);
      continue;
    }
    let dx: number;
    let adv: number;
    if (isNum(g.adv)) {
      dx = x + (isNum(g.ox) ? g.ox : 0);
      adv = g.adv;
    } else {
      let min = Infinity;
      let max = -Infinity;
      for (const s of g.strokes)
        for (const p of s) {
          if (p[0] < min) min = p[0];
          if (p[0] > max) max = p[0];
        }
      dx = x + g.lsb + g.w / 2 - min;
      adv = max - min + g.w + g.lsb + g.rsb;
    }
    const strokes = g.strokes.map((s) => s.map((p): Point => [p[0] + dx, -p[1]]));
    letters.push({ ch, x, adv, w: g.w, strokes });
    x += adv;
  }
  return { letters, width: x, m: { ...source.m }, pen: source.pen, nib: source.nib ? { ...source.nib } : null, missing };
}

interface Timing {
  preset: string;
  duration: number;
  stagger: number;
  ease: string;
  loop: boolean;
  dir: 'ltr' | 'rtl' | 'auto';
}

function nonNeg(v: unknown, fallback: number): number {
  const n = typeof v === 'string' && v.trim() !== '' ? Number(v) : v;
  return isNum(n) && n >= 0 ? n : fallback;
}

function readTiming(settings: MotionSettings | undefined, defaults: { preset: string; duration: number }): Timing {
  const s = settings && typeof settings === 'object' ? settings : {};
  return {
    preset: typeof s.preset === 'string' ? s.preset : defaults.preset,
    duration: nonNeg(s.duration, defaults.duration),
    stagger: nonNeg(s.stagger, 60),
    ease: easeOf(s.ease ?? 'smooth'),
    loop: s.loop === true,
    dir: s.dir === 'ltr' || s.dir === 'rtl' ? s.dir : 'auto',
  };
}

/** The typewriter's step between letters: the stagger, 90 when it is 0, never under 40. */
export function typeStep(stagger: number): number {
  return Math.max(40, stagger === 0 ? 90 : stagger);
}

/** When each letter (or, for write on, each stroke) moves, and the cycle they make. */
export function timingPlan(layout: Layout, t: Pick<Timing, 'preset' | 'duration' | 'stagger' | 'loop'>): TimingPlan {
  const items: PlanItem[] = [];
  const { preset, duration: D, stagger: St } = t;
  if (preset === 'write') {
    let n = 0;
    for (const l of layout.letters) n += l.strokes.length;
    const per = D / Math.max(1, n);
    let j = 0;
    layout.letters.forEach((l, i) => {
      l.strokes.forEach((_s, k) => {
        items.push({ i, k, s: j * per + i * St, d: 1.15 * per });
        j++;
      });
    });
  } else if (preset === 'type') {
    const step = typeStep(St);
    layout.letters.forEach((_l, i) => items.push({ i, s: i * step, d: 1 }));
  } else {
    layout.letters.forEach((_l, i) => items.push({ i, s: i * St, d: D }));
  }
  let end = 0;
  for (const it of items) end = Math.max(end, it.s + it.d);
  const loop = t.loop && preset !== 'type';
  const loopable = isPreset(preset) && PRESETS[preset].loopable;
  const T = end + (loop && !loopable ? LOOP_REST : 0);
  return { items, end, T, loop };
}

/**
 * The fixed texts of one item's keyframes, made once per style: the engine
 * writes the same frames for every letter and only the times between them differ.
 */
interface FramePieces {
  /** "{0%{from}", before the start time. */
  open: string;
  /** "{from;animation-timing-function:tf}", after it. */
  start: string;
  /** In-between styles: their share of the item's length and "{style}". */
  between: Array<[number, string]>;
  /** "{to}100%{to}}", after the end time. */
  close: string;
}

function framePieces(from: string, between: Array<[number, string]>, to: string, tf: string): FramePieces {
  return {
    open: whole('{0%{', from, '}'),
    start: whole('{', from, ';animation-timing-function:', tf, '}'),
    between: between.map(([f, style]): [number, string] => [f, whole('{', style, '}')]),
    close: whole('{', to, '}100%{', to, '}}'),
  };
}

/** One item's keyframes after its name: its times written between the fixed texts. */
function keyframeTimes(s: number, d: number, p: FramePieces, T: number): string {
  let k = p.open + pct(s, T) + p.start;
  for (const [f, style] of p.between) k += pct(s + f * d, T) + style;
  return k + pct(s + d, T) + p.close;
}

/** One item's keyframes: the easing shapes only the stretch up to the first in-between style. */
export function keyframes(
  name: string,
  s: number,
  d: number,
  from: string,
  between: Array<[number, string]>,
  to: string,
  tf: string,
  T: number,
): string {
  return '@keyframes ' + name + keyframeTimes(s, d, framePieces(from, between, to, tf), T);
}

interface Frames {
  from: string;
  between: Array<[number, string]>;
  to: string;
  tf: string;
}

/** How a broad nib's copies are dashed while they are written (see the style sheet). */
const NIB_DASH = 'stroke-dasharray:1 2;';

function presetFrames(preset: string, w: number, m: Metrics, ease: string, nib = false): Frames | null {
  const px = (n: number) => n + 'px';
  switch (preset) {
    case 'write':
      if (nib) return { from: NIB_DASH + 'stroke-dashoffset:1', between: [], to: NIB_DASH + 'stroke-dashoffset:0', tf: ease };
      return { from: 'stroke-dashoffset:1', between: [], to: 'stroke-dashoffset:0', tf: ease };
    case 'ink':
      return {
        from: 'stroke-width:0;opacity:0',
        between: [
          [0.12, 'opacity:1'],
          [0.6, 'stroke-width:' + px(Math.round(1.22 * w))],
        ],
        to: 'stroke-width:' + px(w) + ';opacity:1',
        tf: ease,
      };
    case 'weight':
      return {
        from: 'stroke-width:' + px(w),
        between: [[0.5, 'stroke-width:' + px(Math.round(1.5 * w))]],
        to: 'stroke-width:' + px(w),
        tf: ease,
      };
    case 'wave':
      return {
        from: 'transform:none',
        between: [[0.5, 'transform:translateY(' + px(-Math.round(0.42 * m.x)) + ')']],
        to: 'transform:none',
        tf: ease,
      };
    case 'bounce':
      return {
        from: 'transform:translateY(' + px(-Math.round(0.9 * m.asc)) + ');opacity:0',
        between: [
          [0.1, 'opacity:1'],
          [0.55, 'transform:translateY(0) scale(1.1,.86)'],
          [0.78, 'transform:scale(.97,1.05)'],
        ],
        to: 'transform:none;opacity:1',
        tf: ease,
      };
    case 'rise':
      return {
        from: 'transform:translateY(' + px(Math.round(0.5 * m.x)) + ');opacity:0',
        between: [],
        to: 'transform:none;opacity:1',
        tf: ease,
      };
    case 'type':
      return { from: 'opacity:0', between: [], to: 'opacity:1', tf: 'step-end' };
    default:
      return null;
  }
}

/** A broad nib's thin pens: their width, and how many stand side by side along its edge. */
export interface NibPens {
  width: number;
  copies: number;
}

/**
 * A broad nib is drawn as thin round pens side by side along its edge, all
 * writing together, close enough that their round ends merge into the nib's
 * straight edge (at most a sixth of a pen apart), and all in one path, so
 * that the band they make is filled as one shape, without seams.
 */
export function nibPens(nib: { w: number }): NibPens {
  const width = Math.max(4, Math.round((nib.w / 8) * 1.7));
  return { width, copies: Math.max(2, Math.ceil(nib.w / (width / 6)) + 1) };
}

/** A letter's stroke width: a nib font's thin pens overlap into a band; a round pen is its width. */
export function strokeWidthOf(layout: Layout, letter: LayoutLetter): number {
  if (layout.nib) return nibPens(layout.nib).width;
  return Math.round(letter.w);
}

/** The offsets of a broad nib's pens along its edge, from one end to the other. */
export function nibFan(nib: { w: number; angle: number }): Point[] {
  const a = (nib.angle * Math.PI) / 180;
  const n = nibPens(nib).copies;
  const out: Point[] = [];
  for (let c = 0; c < n; c++) {
    const t = (c / (n - 1) - 0.5) * nib.w;
    out.push([Math.cos(a) * t, -Math.sin(a) * t]);
  }
  return out;
}

/** A value in tenths of a unit, rounded half up as `fmt` rounds it. */
const tenths = (v: number): number => Math.round(v * 10 + HALF_NUDGE);

/**
 * Path data of a stroke written by every pen of a broad nib: one subpath per
 * pen. Each starts at its own place and goes on in relative steps taken from
 * the rounded stroke, so that every copy has exactly the same length (a dash
 * pattern restarts at each subpath: with a path length of one per copy, each
 * copy writes its own stroke in step with the others).
 */
export function nibPathData(stroke: Point[], fan: Point[]): string {
  let rest: string;
  if (stroke.length === 1) rest = 'h0.1';
  else {
    const parts: string[] = ['l'];
    let px = tenths(stroke[0][0]);
    let py = tenths(stroke[0][1]);
    for (let i = 1; i < stroke.length; i++) {
      const x = tenths(stroke[i][0]);
      const y = tenths(stroke[i][1]);
      parts.push(i > 1 ? ' ' : '', fmt((x - px) / 10), ' ', fmt((y - py) / 10));
      px = x;
      py = y;
    }
    rest = parts.join('');
  }
  const out: string[] = [];
  for (const [dx, dy] of fan) out.push('M', fmt(stroke[0][0] + dx), ' ', fmt(stroke[0][1] + dy), rest);
  return out.join('');
}

/**
 * The paths of a letter's strokes, kept with the letter while its strokes are
 * the same list and the pen the same, so that drawing one layout again in
 * other settings (as pickers and sliders do) does not format its points again.
 */
const PATHS = new WeakMap<LayoutLetter, KeptPaths>();

interface KeptPaths {
  strokes: Point[][];
  n: number;
  fan: string;
  /** Each stroke's path up to where an animation of its own goes, and after it. */
  heads: string[];
  tails: string[];
  /** The paths without animations, one whole string. */
  text: string;
  top: number;
  /** The letter's still group as last written: its place in the word, its stroke width, its text. */
  i: number;
  width: number;
  group: string;
}

/** How far a broad nib's edge reaches above the line it is drawn along. */
function nibSlant(layout: Layout): number {
  return layout.nib ? Math.abs(Math.sin((layout.nib.angle * Math.PI) / 180)) * (layout.nib.w / 2) : 0;
}

/** How far the ink reaches above the baseline, in font units. */
function inkTop(layout: Layout): number {
  let top = -Infinity;
  const slant = nibSlant(layout);
  for (const l of layout.letters) {
    const reach = slant + strokeWidthOf(layout, l) / 2;
    top = Math.max(top, highest(l) + reach);
  }
  return top;
}

/** The height of a placed letter's highest point above the baseline. */
function highest(l: LayoutLetter): number {
  const kept = PATHS.get(l);
  if (kept && kept.strokes === l.strokes && kept.n === l.strokes.length) return kept.top;
  return highestOf(l);
}

function highestOf(l: LayoutLetter): number {
  let top = -Infinity;
  for (const s of l.strokes) for (const p of s) if (-p[1] > top) top = -p[1];
  return top;
}

/**
 * The view box: a pen's margin either side, 160 units above the ascender (540
 * for bounce) and 80 below the descender, and taller where a letter reaches
 * higher than that margin leaves room for.
 */
export function viewBox(layout: Layout, preset: string): string {
  return viewBoxOver(layout, preset, inkTop(layout));
}

function viewBoxOver(layout: Layout, preset: string, ink: number): string {
  const { asc, desc } = layout.m;
  const pen = layout.pen;
  let top = preset === 'bounce' ? 540 : 160;
  const over = ink - (asc + 160);
  if (over > 0) top += Math.ceil(over) + 20;
  return [-pen, -(asc + top), layout.width + 2 * pen, asc - desc + top + 80].map((v) => String(Math.round(v) || 0)).join(' ');
}

const COLOR_SAFE = /^[#a-zA-Z0-9(),.%\s-]{1,64}$/;

function colorOf(c: unknown): string {
  if (typeof c !== 'string' || c === 'currentColor' || !COLOR_SAFE.test(c.trim())) return '#0a0a0a';
  return c.trim();
}

/** A short hash of a text, in base 36 (cyrb53). */
export function hash36(text: string): string {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36);
}

/** Characters XML cannot carry (controls and lone surrogates), left out of the label. */
const NOT_XML = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** The pens of the last broad nib drawn, and the key they are kept under. */
let lastFan: { w: number; angle: number; list: Point[]; key: string } | null = null;

function fanOf(nib: { w: number; angle: number }): { list: Point[]; key: string } {
  if (!lastFan || lastFan.w !== nib.w || lastFan.angle !== nib.angle) {
    const list = nibFan(nib);
    lastFan = { w: nib.w, angle: nib.angle, list, key: nib.w + ' ' + nib.angle };
  }
  return lastFan;
}

/** A letter's kept paths, made again when its strokes or the pen are no longer what they were. */
function keptPaths(l: LayoutLetter, fan: Point[] | null, fanKey: string): KeptPaths {
  const kept = PATHS.get(l);
  if (kept && kept.strokes === l.strokes && kept.n === l.strokes.length && kept.fan === fanKey) return kept;
  const heads: string[] = [];
  const tails: string[] = [];
  // A nib's stroke is one path of one copy per pen, each copy one unit of its length.
  const length = fan ? '" pathLength="' + fan.length + '"' : '" pathLength="1"';
  l.strokes.forEach((s, k) => {
    heads.push(whole('<path class="S" data-k="', k, length));
    tails.push(whole(' d="', fan ? nibPathData(s, fan) : pathData(s), '"/>'));
  });
  const made: KeptPaths = {
    strokes: l.strokes,
    n: l.strokes.length,
    fan: fanKey,
    heads,
    tails,
    // Joined into one whole string, so that writing it into each SVG is a plain copy.
    text: heads.map((h, k) => h + tails[k]).join(''),
    top: highestOf(l),
    i: -1,
    width: NaN,
    group: '',
  };
  if (typeof l === 'object' && l !== null) PATHS.set(l, made);
  return made;
}

/** A letter's still group: its place in the word, its stroke width and its paths. */
function letterGroup(kept: KeptPaths, i: number, width: number): string {
  if (kept.i !== i || kept.width !== width) {
    kept.group = whole('<g class="L" data-i="', i, '" stroke-width="', width, '">', kept.text, '</g>');
    kept.i = i;
    kept.width = width;
  }
  return kept.group;
}

const STILL_PLAN: TimingPlan = Object.freeze({ items: [], end: 0, T: 1, loop: false });

/** Marks where a standalone SVG's own id goes until its text is known. */
const ID_MARK = '\u0000';

/**
 * An SVG made in steps: its frame (the start tag, the style sheet every
 * letter shares, the caret), and its letters, from any one to any later one,
 * each with its own keyframes. Each plan item's animation is set on the
 * element it moves, so that styling a word costs the same for every letter
 * however long the word is (a rule per item, matched against every letter,
 * costs the square of the length).
 */
interface SvgMaker {
  result: { duration: number; end: number; loop: boolean };
  /** The start tag. */
  head: string;
  /** The style sheet's rules that come before the letters' keyframes, and those after. */
  sheet: string;
  after: string;
  /** The start tag of the group that inks the letters. */
  ink: string;
  /** After the ink group: the caret, if any, and the end tag. */
  tail: string;
  count: number;
  letters(from: number, to: number): { css: string; groups: string };
  moves(from: number, to: number): { groups: string; moves: Move[] };
  cycle: { T: number; loop: boolean };
}

/** "stroke-width:0;opacity:0" as a keyframe of the page's animations ({strokeWidth: "0", opacity: "0"}). */
function declarations(style: string, into: Keyframe): Keyframe {
  for (const part of style.split(';')) {
    const c = part.indexOf(':');
    if (c < 0) continue;
    const prop = part.slice(0, c).replace(/-([a-z])/g, (_m, ch: string) => ch.toUpperCase());
    into[prop] = part.slice(c + 1);
  }
  return into;
}

/** One item's frames as the page's animations take them, over the item's own length: the easing shapes the first stretch. */
function movingFrames(f: Frames): Keyframe[] {
  const out: Keyframe[] = [declarations(f.from, { offset: 0, easing: f.tf })];
  for (const [fr, style] of f.between) out.push(declarations(style, { offset: fr }));
  out.push(declarations(f.to, { offset: 1 }));
  return out;
}

function svgMaker(layout: Layout, settings: MotionSettings | undefined, id: string, still: boolean): SvgMaker {
  const t = still
    ? { preset: 'write', duration: 1, stagger: 0, ease: EASE.smooth, loop: false }
    : readTiming(settings, { preset: 'write', duration: 1600 });
  const standalone = !still && !!settings && settings.standalone === true;
  // A still has no motion to plan.
  const plan = still ? STILL_PLAN : timingPlan(layout, t);
  const T = Math.max(1, plan.T);
  const Tms = Math.round(T);
  const iter = plan.loop ? 'infinite' : '1';
  const nib = layout.nib;
  const fan = nib ? fanOf(nib) : null;
  const sel = '.' + id;
  const letters = layout.letters;
  const widths = letters.map((l) => strokeWidthOf(layout, l));

  let label = '';
  for (const l of letters) label += l.ch;
  let ink = -Infinity;
  const slant = nibSlant(layout);
  letters.forEach((l, i) => (ink = Math.max(ink, highest(l) + (slant + widths[i] / 2))));

  // Where each letter's items begin in the plan (items come in letter order).
  const firstItem = new Array<number>(letters.length + 1).fill(plan.items.length);
  for (let n = plan.items.length - 1; n >= 0; n--) firstItem[plan.items[n].i] = n;
  for (let i = letters.length - 1; i >= 0; i--) firstItem[i] = Math.min(firstItem[i], firstItem[i + 1]);

  const onStroke = t.preset === 'write';
  const framesByWidth = new Map<number, FramePieces | null>();
  const name = whole('@keyframes ', id, 'k');
  const play = whole(' style="animation:', id, 'k');
  const rest = whole(' ', Tms, 'ms linear ', iter, ' both"');

  function lettersOf(from: number, to: number): { css: string; groups: string } {
    let css = '';
    let groups = '';
    for (let i = from; i < to; i++) {
      const l = letters[i];
      const kept = keptPaths(l, fan && fan.list, fan ? fan.key : '');
      const w = widths[i];
      let frames = framesByWidth.get(w);
      if (frames === undefined && !still) {
        const f = presetFrames(t.preset, w, layout.m, t.ease, !!nib);
        framesByWidth.set(w, (frames = f && framePieces(f.from, f.between, f.to, f.tf)));
      }
      if (!frames) {
        groups += letterGroup(kept, i, w);
        continue;
      }
      const own: string[] = [];
      for (let n = firstItem[i]; n < firstItem[i + 1]; n++) {
        const it = plan.items[n];
        css += name + n + keyframeTimes(it.s, it.d, frames, T);
        if (onStroke && it.k !== undefined) own[it.k] = play + n + rest;
      }
      if (onStroke) {
        groups += '<g class="L" data-i="' + i + '" stroke-width="' + w + '">';
        for (let k = 0; k < kept.heads.length; k++) groups += kept.heads[k] + (own[k] ?? '') + kept.tails[k];
        groups += '</g>';
      } else {
        const n = firstItem[i];
        groups += '<g class="L" data-i="' + i + '" stroke-width="' + w + '"' + play + n + rest + '>' + kept.text + '</g>';
      }
    }
    return { css, groups };
  }

  /**
   * The letters' groups, each letter or stroke that moves holding its first
   * frame as a style of its own, and, for each plan item, the frames that move it.
   */
  function movesOf(from: number, to: number): { groups: string; moves: Move[] } {
    let groups = '';
    const moves: Move[] = [];
    for (let i = from; i < to; i++) {
      const kept = keptPaths(letters[i], fan && fan.list, fan ? fan.key : '');
      const w = widths[i];
      let f = rawByWidth.get(w);
      if (f === undefined) {
        const raw = presetFrames(t.preset, w, layout.m, t.ease, !!nib);
        rawByWidth.set(w, (f = raw && { frames: movingFrames(raw), hold: whole(' style="', raw.from, '"') }));
      }
      if (!f) {
        groups += letterGroup(kept, i, w);
        continue;
      }
      for (let n = firstItem[i]; n < firstItem[i + 1]; n++) {
        const it = plan.items[n];
        moves.push({ i, k: onStroke && it.k !== undefined ? it.k : null, frames: f.frames, delay: it.s, duration: it.d });
      }
      if (onStroke) {
        groups += '<g class="L" data-i="' + i + '" stroke-width="' + w + '">';
        for (let k = 0; k < kept.heads.length; k++) groups += kept.heads[k] + f.hold + kept.tails[k];
        groups += '</g>';
      } else groups += '<g class="L" data-i="' + i + '" stroke-width="' + w + '"' + f.hold + '>' + kept.text + '</g>';
    }
    return { groups, moves };
  }
  const rawByWidth = new Map<number, { frames: Keyframe[]; hold: string } | null>();

  // The style sheet every letter shares.
  let sheet = sel + ' .L{transform-box:fill-box;transform-origin:50% 100%}';
  let after = '';
  // A broad nib's strokes are dashed only while they are written, in their keyframes: at rest they are
  // whole, which renderers that do not play the keyframes draw far quicker than many dashed copies.
  // Each copy takes one unit of its path's length, give or take a rounding: a gap of two keeps the next
  // dash of the pattern, which starts again at each copy, from leaving a dot at a copy's end.
  if (!still) sheet = sel + '{overflow:visible}' + sheet + sel + (nib ? ' .S{stroke-dashoffset:0}' : ' .S{stroke-dasharray:1;stroke-dashoffset:0}');

  // The typewriter's caret.
  let caret = '';
  if (!still && t.preset === 'type') {
    const pen = layout.pen;
    const { asc, desc } = layout.m;
    const last = letters.length ? letters[letters.length - 1] : null;
    const end = last ? Math.round(last.x + last.adv) : 0;
    caret =
      '<g class="caret" transform="translate(' + end + ')"><rect x="' + Math.round(0.4 * pen) + '" y="' + fmt(-asc) +
      '" width="' + Math.round(0.6 * pen) + '" height="' + fmt(asc - 0.4 * desc) + '" rx="' + Math.round(0.3 * pen) +
      '" fill="currentColor" stroke="none"/></g>';
    let k = '@keyframes ' + id + 'c{0%{transform:translateX(0);animation-timing-function:step-end}';
    for (const it of plan.items) {
      const l = letters[it.i];
      k += pct(it.s, T) + '{transform:translateX(' + Math.round(l.x + l.adv) + 'px);animation-timing-function:step-end}';
    }
    k += '100%{transform:translateX(' + end + 'px)}}';
    after += k + sel + ' .caret{animation:' + id + 'c ' + Tms + 'ms linear ' + iter + ' both}';
    after += '@keyframes ' + id + 'b' + BLINK + sel + ' .caret rect{animation:' + id + 'b 900ms step-end infinite}';
  }
  if (!still) after += '@media (prefers-reduced-motion:reduce){' + sel + ' *{animation:none!important}}';

  const head =
    '<svg ' + (standalone ? 'xmlns="http://www.w3.org/2000/svg" ' : '') + 'viewBox="' + viewBoxOver(layout, t.preset, ink) +
    '" class="kwm ' + id + '" role="img" aria-label="' + esc(label.replace(NOT_XML, '')) + '"' +
    (standalone ? ' style="color:' + esc(colorOf(settings?.color)) + '"' : '') + '>';
  return {
    result: { duration: Tms, end: plan.end, loop: plan.loop },
    head,
    sheet,
    after,
    ink: '<g fill="none" stroke="currentColor" stroke-linecap="round" stroke-linejoin="round">',
    tail: '</g>' + caret + '</svg>',
    count: letters.length,
    letters: lettersOf,
    moves: movesOf,
    cycle: { T, loop: plan.loop },
  };
}

function buildSvg(layout: Layout, settings: MotionSettings | undefined, id: string, still: boolean): SvgResult {
  const m = svgMaker(layout, settings, id, still);
  const all = m.letters(0, m.count);
  let html = m.head + '<style>' + m.sheet + all.css + m.after + '</style>' + m.ink + all.groups + m.tail;
  if (id === ID_MARK) html = html.split(ID_MARK).join('kwm-' + hash36(html));
  return { html, ...m.result };
}

/**
 * The SVG of a layout in steps, for a long word drawn a part at a time: the
 * frame holds everything but the letters; the letters from one to another
 * come still, with the frames of each of their moves, for the page's own
 * animations (a style sheet added to a page restyles every element it has, so
 * a long word's parts cannot each bring keyframes of their own).
 */
function buildSteps(layout: Layout, settings: MotionSettings | undefined, id: string): SvgSteps {
  const m = svgMaker(layout, settings, id, false);
  return {
    ...m.result,
    frame: m.head + '<style>' + m.sheet + m.after + '</style>' + m.ink + m.tail,
    count: m.count,
    letters: m.moves,
    cycle: m.cycle,
  };
}

/** The live text's keyframes, one set per preset with an HTML form. */
const LIVE_KEYFRAMES: Record<string, string> = {
  wave: '@keyframes kw-wave{0%,100%{transform:none}50%{transform:translateY(-.22em)}}',
  bounce:
    '@keyframes kw-bounce{0%{transform:translateY(-.9em);opacity:0}10%{opacity:1}55%{transform:translateY(0) scale(1.1,.86)}78%{transform:scale(.97,1.05)}100%{transform:none;opacity:1}}',
  rise: '@keyframes kw-rise{from{transform:translateY(.5em);opacity:0}to{transform:none;opacity:1}}',
  type: '@keyframes kw-type{from{opacity:0}to{opacity:1}}',
};

/** The opening tags of the live text's first letters by their place, made as they are first needed. */
const SPAN_OPEN: string[] = [];
const SPAN_OPEN_KEPT = 1024;

function spanOpen(i: number): string {
  if (i >= SPAN_OPEN_KEPT) return '<span style="--i:' + i + '">';
  return (SPAN_OPEN[i] ??= whole('<span style="--i:', i, '">'));
}

/** Live text that moves, in any font, for the presets with an HTML form; null for the others. */
export function liveCss(text: string, settings?: MotionSettings): string | null {
  const t = readTiming(settings, { preset: 'rise', duration: 900 });
  if (!isPreset(t.preset) || !PRESETS[t.preset].html) return null;
  const key = t.preset;
  const isType = key === 'type';
  const duration = isType ? 1 : t.duration;
  const tf = isType ? 'step-end' : t.ease;
  const step = isType ? typeStep(t.stagger) : t.stagger;
  const iter = t.loop && PRESETS[key].loopable ? 'infinite' : '1';
  const str = String(text ?? '');
  let spans = '';
  let i = 0;
  const line = boxLine(str, t.dir);
  let dir = '';
  if (line.ordered) {
    // Boxes in the order the line shows them (the bidirectional algorithm), a
    // run of a joining script in one box; the line keeps that order.
    for (const b of line.boxes) {
      if (b.space) spans += ' ';
      else spans += '<span style="--i:' + b.index + '"' + (b.rtl ? ' dir="rtl"' : '') + '>' + esc(b.text) + '</span>';
    }
    spans = '<bdo dir="ltr">' + spans + '</bdo>';
    if (line.rtl) dir = ' dir="rtl"';
  } else {
    for (const ch of str) {
      if (ch === ' ') spans += ' ';
      else spans += spanOpen(i) + (ENTITY.get(ch) ?? ch) + '</span>';
      i++;
    }
  }
  const rule =
    '.kw-move span{display:inline-block;transform-origin:50% 100%;animation:kw-' + key + ' ' + duration + 'ms ' + tf +
    ' calc(var(--i) * ' + step + 'ms) ' + iter + ' both}\n@media (prefers-reduced-motion:reduce){.kw-move span{animation:none}}';
  return '<p class="kw-move"' + dir + ' aria-label="' + esc(str) + '">' + spans + '</p>\n<style>\n' + LIVE_KEYFRAMES[key] + '\n' + rule + '\n</style>';
}

type Animating = Element & { getAnimations?: (o?: { subtree?: boolean }) => Animation[] };

function animationsOf(el: Element | null | undefined): Animation[] | null {
  const e = el as Animating | null | undefined;
  if (!e || typeof e.getAnimations !== 'function') return null;
  try {
    return e.getAnimations({ subtree: true });
  } catch {
    return null;
  }
}

/**
 * Pauses every animation on the element and inside it at t milliseconds. At a
 * whole number of cycles of an endlessly repeating animation, the time is taken
 * as the last moment of that cycle, so a looping word scrubbed to its duration
 * shows finished rather than starting again.
 */
export function scrubAt(el: Element | null | undefined, t: number): void {
  const list = animationsOf(el);
  if (!list) return;
  const time = Number(t);
  if (!Number.isFinite(time)) return;
  for (const a of list) {
    try {
      a.pause();
      let at = time;
      const timing = a.effect?.getComputedTiming();
      const d = Number(timing?.duration);
      if (timing && timing.iterations === Infinity && d > 0 && at > 0) {
        const cycles = at / d;
        if (Math.abs(cycles - Math.round(cycles)) < 1e-9) at = Math.max(0, at - 0.01);
      }
      a.currentTime = at;
    } catch {
      // An animation that cannot be set stays as it is.
    }
  }
}

/** Cancels every animation on the element and inside it and plays it from its start. */
export function replayAll(el: Element | null | undefined): void {
  const list = animationsOf(el);
  if (!list) return;
  for (const a of list) {
    try {
      a.cancel();
      a.play();
    } catch {
      // An animation that cannot be replayed stays as it is.
    }
  }
}

/**
 * A motion engine. House fonts are read from the scope's globals at the time
 * of each call; the engine's only state is its SVG id counter.
 */
export function createMotion(scope: object = globalThis): PimMotionApi {
  let counter = 0;
  const nextId = () => 'kwm' + (++counter).toString(36);
  const houseSource = (key?: string) => houseSourceFrom(scope, key);
  return {
    still(layout: Layout): string {
      return buildSvg(layout, undefined, nextId(), true).html;
    },
    PRESETS,
    EASE,
    layout(text: string, source?: StrokeSource | null): Layout {
      return layoutText(text, source ?? houseSource('display'));
    },
    svg(layout: Layout, settings?: MotionSettings): SvgResult {
      const id = nextId();
      return buildSvg(layout, settings, settings && settings.standalone === true ? ID_MARK : id, false);
    },
    svgSteps(layout: Layout, settings?: MotionSettings): SvgSteps {
      return buildSteps(layout, settings, nextId());
    },
    css: liveCss,
    scrub: scrubAt,
    replay: replayAll,
    pimSource: () => houseSource('display'),
    houseSource,
    studioSource: studioSourceOf,
  };
}

/**
 * Publishes the engine on a window as `PimMotion`, once: a page that loads the
 * engine twice keeps the first, and with it its counter.
 */
export function installMotion(win: object = globalThis): PimMotionApi {
  const w = win as { PimMotion?: PimMotionApi };
  if (w.PimMotion && typeof w.PimMotion.svg === 'function') return w.PimMotion;
  const api = createMotion(win);
  w.PimMotion = api;
  return api;
}
