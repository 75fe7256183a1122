// The stroke-order lesson: on the drawing step, a panel beside the frame shows how the
// letter on the frame is written. Capitals A to Z come from the studio's own model
// capitals; every other character from the house font's strokes. Each stroke is drawn
// as the pen's faint path, a thin centre line, an arrowhead where it ends and a
// numbered circle where it starts. "Hide the lesson" keeps the panel away on this
// device ("kernwell:lesson-off").
import '../../shared/house/glyphs.js';
import { houseFont, lookup, strokePoints } from '../../shared/house/lookup';
import { type KeyStore, pageStorage, readText, writeText } from '../../shared/store-kit/storage';
import type { KernwellApi } from '../engine/types';
import { LESSON_CAP, LESSON_CAPITALS, LESSON_PEN } from './lesson-data';

export const LESSON_KEY = 'kernwell:lesson-off';
export const LESSON_HIDDEN_MSG = 'Lesson hidden. Ask Pim for it any time.';
export const DRAW_STEP = 4;

/** The drawing's fixed sizes, in font units. */
export const LESSON_SIZES = {
  /** the thin centre line drawn over each stroke's faint pen path */
  line: 12,
  /** each of the arrowhead's two strokes */
  arrow: 46,
  /** the arrowhead's strokes turn this far from the stroke's last direction, in radians */
  arrowAngle: 0.5,
  /** the numbered circle at each stroke's start */
  dot: 46,
  /** the pen path's opacity */
  faint: 0.16,
} as const;

type Pt = [number, number];

/** How one character is written: its strokes in order, the line it is drawn up to, the pen. */
export interface LessonModel {
  ch: string;
  /** each stroke's points in writing order; a one-point stroke is a dot */
  strokes: Pt[][];
  /** the cap height for capitals, figures and marks; the x-height for lower-case letters */
  line: number;
  /** the pen's width in font units */
  pen: number;
  /** "model" for the built-in capitals, "house" for the house font's strokes */
  from: 'model' | 'house';
}

const isLower = (ch: string): boolean => ch.toLowerCase() === ch && ch.toUpperCase() !== ch;

/** The lesson for one character, or null when neither the model capitals nor the house font has it. */
export function lessonFor(ch: string, scope: unknown = globalThis): LessonModel | null {
  if (typeof ch !== 'string' || [...ch].length !== 1) return null;
  const model = Object.prototype.hasOwnProperty.call(LESSON_CAPITALS, ch) ? LESSON_CAPITALS[ch] : null;
  if (model) {
    return { ch, strokes: model.map((s) => strokePoints(s as number[])), line: LESSON_CAP, pen: LESSON_PEN, from: 'model' };
  }
  const font = houseFont('display', scope);
  if (!font) return null;
  const g = lookup(font, ch);
  if (!g || !g.points.length) return null;
  const m = font.m ?? { asc: 760, cap: 710, x: 520, desc: -230 };
  return { ch, strokes: g.points.map((p) => p.map(([x, y]) => [x, y] as Pt)), line: isLower(ch) ? m.x : m.cap, pen: font.nib || LESSON_PEN, from: 'house' };
}

/** The arrowhead at a stroke's end: two strokes back from the end, turned ±angle; null for a dot. */
export function arrowHead(pts: Pt[], len: number = LESSON_SIZES.arrow, angle: number = LESSON_SIZES.arrowAngle): [Pt, Pt, Pt] | null {
  if (pts.length < 2) return null;
  const end = pts[pts.length - 1];
  let from: Pt | null = null;
  for (let i = pts.length - 2; i >= 0; i--) {
    if (pts[i][0] !== end[0] || pts[i][1] !== end[1]) {
      from = pts[i];
      break;
    }
  }
  if (!from) return null;
  const d = Math.hypot(end[0] - from[0], end[1] - from[1]);
  const ux = (end[0] - from[0]) / d, uy = (end[1] - from[1]) / d;
  const wing = (a: number): Pt => {
    const c = Math.cos(a), s = Math.sin(a);
    return [end[0] - len * (ux * c - uy * s), end[1] - len * (ux * s + uy * c)];
  };
  return [wing(angle), end, wing(-angle)];
}

/** The point at a given length along a polyline (its last point when the line is shorter). */
function along(pts: Pt[], dist: number): Pt {
  let left = dist;
  for (let i = 1; i < pts.length; i++) {
    const [ax, ay] = pts[i - 1], [bx, by] = pts[i];
    const seg = Math.hypot(bx - ax, by - ay);
    if (seg > 0 && left <= seg) return [ax + ((bx - ax) * left) / seg, ay + ((by - ay) * left) / seg];
    left -= seg;
  }
  return pts[pts.length - 1];
}

function lengthOf(pts: Pt[]): number {
  let n = 0;
  for (let i = 1; i < pts.length; i++) n += Math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]);
  return n;
}

/**
 * Where each stroke's numbered circle goes: at its start, unless that circle would lie
 * over an earlier stroke's number (strokes that start at one point, like A's two
 * diagonals); then a little way along its own stroke, where both numbers can be read.
 */
export function numberSpots(strokes: Pt[][], r: number = LESSON_SIZES.dot): Pt[] {
  const out: Pt[] = [];
  const clear = (p: Pt): boolean => out.every((q) => Math.hypot(p[0] - q[0], p[1] - q[1]) >= 2 * r + 8);
  for (const s of strokes) {
    let spot = s[0];
    if (!clear(spot)) {
      const len = lengthOf(s);
      for (let d = r; d <= len * 0.6; d += r / 4) {
        const p = along(s, d);
        if (clear(p)) {
          spot = p;
          break;
        }
      }
    }
    out.push(spot);
  }
  return out;
}

/** The drawing's view in font units (y up): the letter with room round it, its baseline and line inside. */
export function lessonView(model: LessonModel): { x: number; y: number; w: number; h: number } {
  const r = model.pen / 2;
  let minX = Infinity, maxX = -Infinity, minY = 0, maxY = model.line;
  for (const s of model.strokes) {
    for (const [x, y] of s) {
      minX = Math.min(minX, x - r);
      maxX = Math.max(maxX, x + r);
      minY = Math.min(minY, y - r);
      maxY = Math.max(maxY, y + r);
    }
  }
  if (!Number.isFinite(minX)) {
    minX = 0;
    maxX = 0;
  }
  const pad = 96;
  const h = maxY - minY + 2 * pad;
  // never narrower than half its height, so that an I or an l stands in the middle
  const w = Math.max(maxX - minX + 2 * pad, h / 2);
  const cx = (minX + maxX) / 2;
  return { x: Math.round(cx - w / 2), y: Math.round(minY - pad), w: Math.round(w), h: Math.round(h) };
}

const SVG_NS = 'http://www.w3.org/2000/svg';
const n = (v: number): string => String(Math.round(v * 10) / 10);
const pathOf = (pts: Pt[]): string => pts.map(([x, y], i) => (i ? 'L' : 'M') + n(x) + ' ' + n(-y)).join('');

/** The lesson's picture as an SVG element (y flipped for the screen), built node by node. */
export function lessonSvg(model: LessonModel, doc: Document = document): SVGSVGElement {
  const mk = <K extends keyof SVGElementTagNameMap>(tag: K, attrs: Record<string, string>): SVGElementTagNameMap[K] => {
    const e = doc.createElementNS(SVG_NS, tag);
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
    return e;
  };
  const v = lessonView(model);
  const root = mk('svg', { viewBox: `${v.x} ${-(v.y + v.h)} ${v.w} ${v.h}`, class: 'lesson-pic', role: 'img' });
  const count = model.strokes.length;
  root.setAttribute('aria-label', `${model.ch}, written in ${count} ${count === 1 ? 'stroke' : 'strokes'}`);

  const guides = mk('g', { class: 'lesson-guides' });
  for (const [y, cls] of [[0, 'lesson-base'], [model.line, 'lesson-top']] as const) {
    // the lines run past the view to the picture's edges, whatever its shape
    guides.append(mk('line', { x1: String(v.x - 4 * v.w), x2: String(v.x + 5 * v.w), y1: n(-y), y2: n(-y), class: 'lesson-guide ' + cls }));
  }
  root.append(guides);

  const paths = mk('g', { class: 'lesson-strokes' });
  const S = LESSON_SIZES;
  model.strokes.forEach((s, i) => {
    const g = mk('g', { class: 'lesson-stroke' });
    g.dataset.n = String(i + 1);
    const d = s.length > 1 ? pathOf(s) : `M${n(s[0][0])} ${n(-s[0][1])}l0 0`;
    g.append(mk('path', { d, class: 'lesson-pen', 'stroke-width': String(model.pen), 'stroke-opacity': String(S.faint) }));
    g.append(mk('path', { d, class: 'lesson-line', 'stroke-width': String(S.line) }));
    const head = arrowHead(s);
    if (head) g.append(mk('path', { d: pathOf(head), class: 'lesson-arrow', 'stroke-width': String(S.line) }));
    paths.append(g);
  });
  root.append(paths);

  const nums = mk('g', { class: 'lesson-nums' });
  numberSpots(model.strokes).forEach(([x, y], i) => {
    const g = mk('g', { class: 'lesson-num' });
    g.append(mk('circle', { cx: n(x), cy: n(-y), r: String(S.dot) }));
    const t = mk('text', { x: n(x), y: n(-y), 'text-anchor': 'middle', 'dominant-baseline': 'central' });
    t.textContent = String(i + 1);
    g.append(t);
    nums.append(g);
  });
  root.append(nums);
  return root;
}

export interface LessonOptions {
  storage?: KeyStore | null;
  /** the panel's container; the element with id "lesson" when not given */
  root?: HTMLElement | null;
  /** where the house font's data is read; the page's globals when not given */
  scope?: unknown;
}

export interface LessonPanel {
  /** redraws the panel for the letter on the frame, or hides it */
  refresh(): void;
  /** whether the lesson is switched off on this device */
  off(): boolean;
}

const charOf = (cp: number): string => {
  try {
    return String.fromCodePoint(cp);
  } catch {
    return '';
  }
};

/** Starts the lesson panel in its container and keeps it on the letter on the frame. */
export function startLesson(K: KernwellApi, opts: LessonOptions = {}): LessonPanel {
  const doc = document;
  const store = opts.storage === undefined ? pageStorage() : opts.storage;
  const box = opts.root === undefined ? doc.getElementById('lesson') : opts.root;
  const scope = opts.scope ?? globalThis;
  // Hidden in this page even when storage refuses the key, until the key changes elsewhere.
  let hiddenHere = false;
  const off = (): boolean => hiddenHere || readText(store, LESSON_KEY) === '1';

  const el = <K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, text?: string): HTMLElementTagNameMap[K] => {
    const e = doc.createElement(tag);
    e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  };

  let shown = '';
  function refresh(): void {
    if (!box) return;
    let step = -1, cp = -1;
    try {
      step = K.step();
      cp = K.drawingCp();
    } catch {
      step = -1;
    }
    const ch = charOf(cp);
    const model = step === DRAW_STEP && !off() && ch ? lessonFor(ch, scope) : null;
    if (!model) {
      box.hidden = true;
      shown = '';
      return;
    }
    const key = ch + '|' + model.from + '|' + model.strokes.length;
    box.hidden = false;
    if (key === shown) return;
    shown = key;
    const head = el('div', 'lesson-head');
    const titles = el('div', 'lesson-titles');
    titles.append(el('p', 'eyebrow lesson-k', 'Stroke order'), el('h3', 'lesson-t', 'How to write ' + ch));
    const letter = el('span', 'lesson-ch inFont', ch);
    letter.setAttribute('aria-hidden', 'true');
    head.append(titles, letter);
    const count = model.strokes.length;
    const note = el('p', 'lesson-note muted', (count === 1 ? 'One stroke' : `${count} strokes`) + '. Start at each number and follow the arrow.');
    const hide = el('button', 'btn sm ghost lesson-hide', 'Hide the lesson');
    hide.type = 'button';
    hide.addEventListener('click', () => {
      writeText(store, LESSON_KEY, '1');
      hiddenHere = true;
      box.hidden = true;
      shown = '';
      K.toast(LESSON_HIDDEN_MSG);
    });
    const text = el('div', 'lesson-text');
    text.append(head, note, hide);
    box.replaceChildren(lessonSvg(model, doc), text);
  }

  let queued = false;
  const soon = (): void => {
    if (queued) return;
    queued = true;
    setTimeout(() => {
      queued = false;
      refresh();
    }, 0);
  };
  // The letter on the frame changes with the step, a pick in the strip, the arrows, a
  // drawing kept (each queues a save), an opened file or another font in this tab.
  for (const name of ['kernwell:step', 'kernwell:saving', 'kernwell:saved', 'kernwell:change', 'kernwell:opened', 'kernwell:tab', 'kernwell:ready']) {
    doc.addEventListener(name, soon);
  }
  doc.addEventListener('click', soon);
  window.addEventListener('storage', (e) => {
    if (e.key !== null && e.key !== LESSON_KEY) return;
    if (e.key === LESSON_KEY && e.newValue !== '1') hiddenHere = false;
    soon();
  });
  refresh();
  return { refresh, off };
}

// On the studio page: starts once the engine has published `KERNWELL`.
if (typeof document !== 'undefined' && document.getElementById('lesson')) {
  const w = window as unknown as { KERNWELL?: KernwellApi };
  if (w.KERNWELL) startLesson(w.KERNWELL);
  else document.addEventListener('kernwell:ready', () => { if (w.KERNWELL) startLesson(w.KERNWELL); }, { once: true });
}
