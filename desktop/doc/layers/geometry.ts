// The layers' arithmetic: names, placing new layers, snapping while moving,
// resizing from a handle, and restacking a page. Pure: no page, no document.
import type { Layer, ShapeLayer, TextLayer } from '../../docs-store/types';

export type Handle = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w';
export const HANDLES_BOX: readonly Handle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];
export const HANDLES_TEXT: readonly Handle[] = ['w', 'e'];
export type ShiftWay = 'up' | 'down' | 'front' | 'back';

/** A page's size and margin, in page units. */
export interface PageBox {
  w: number;
  h: number;
  m: number;
}

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** A point on a page. */
export interface PagePoint {
  p: number;
  x: number;
  y: number;
}

export const SNAP_PX = 7;
export const MOVE_PX = 4;
export const NUDGE = { step: 1, big: 10 } as const;
export const OFFSET = 24;

const SHAPE_NAMES: Record<string, string> = { rect: 'Rectangle', ellipse: 'Ellipse', line: 'Line', triangle: 'Triangle', star: 'Star' };

/** A layer's kind name, as the chip, the toasts and the panel say it. */
export function kindName(l: Layer): string {
  if (l.kind === 'text') return 'Text';
  if (l.kind === 'shape') return SHAPE_NAMES[(l as ShapeLayer).shape] ?? 'Rectangle';
  if (l.kind === 'image') return 'Image';
  if (l.kind === 'video') return 'Video';
  return 'Writing';
}

/** A layer's label in the panel. */
export function labelOf(l: Layer): string {
  if (l.kind === 'text') {
    const t = String((l as TextLayer).t ?? '').replace(/\s+/g, ' ').trim().slice(0, 40);
    return t || 'Text';
  }
  if (l.kind === 'image' || l.kind === 'video') return String(l.name ?? '') || kindName(l);
  return kindName(l);
}

export const round1 = (n: number): number => Math.round(n * 10) / 10;
const clamp = (n: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, n));

/** Where a box of w × h goes: centred on the page, or centred on a point and kept on the page. */
export function placeBox(page: PageBox, w: number, h: number, at?: { x: number; y: number } | null): { x: number; y: number } {
  if (!at) return { x: Math.round((page.w - w) / 2), y: Math.round((page.h - h) / 2) };
  return {
    x: Math.round(clamp(at.x - w / 2, -w / 2, page.w - w / 2)),
    y: Math.round(clamp(at.y - h / 2, 0, Math.max(0, page.h - h))),
  };
}

/** A new text layer's box for a title size, centred or at a point. */
export function textBox(page: PageBox, size: number, at?: { x: number; y: number } | null): { x: number; y: number; w: number } {
  const w = Math.round(Math.min(page.w - 2 * page.m, page.w * 0.72));
  if (!at) return { x: Math.round((page.w - w) / 2), y: Math.round(page.h * 0.42 - size * 0.55), w };
  return {
    x: Math.round(clamp(at.x - w / 2, -w / 2, page.w - w / 2)),
    y: Math.round(clamp(at.y - size * 0.6, 0, page.h - size)),
    w,
  };
}

/** A new shape's fields (all but id, page and place). */
export function shapeFields(page: PageBox & { scale: number }, shape: ShapeLayer['shape'], ink: string) {
  if (shape === 'line') {
    return { w: Math.round(page.w * 0.5), h: Math.max(12, Math.round(page.scale * 16)), fill: null, stroke: ink, sw: Math.max(1, Math.round(page.scale * 3)) };
  }
  const s = Math.round(Math.min(page.w, page.h) * 0.3);
  return { w: s, h: s, fill: ink, stroke: null, sw: 0 };
}

/** A placed picture's size on a page from its ratio (1 when unknown). */
export function mediaSize(page: PageBox, ratio: number): { w: number; h: number; ratio: number } {
  const r = Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
  const w = Math.round(Math.min(page.w * 0.6, page.h * 0.6 * r));
  return { w, h: Math.round(w / r), ratio: r };
}

/** The ratio of a kept picture: w / h, 1 when either is 0. */
export const ratioOf = (w: number, h: number): number => (w > 0 && h > 0 ? w / h : 1);

export interface Snapped {
  x: number;
  y: number;
  /** where guides show: a vertical one at x, a horizontal one at y (page units) */
  gx: number | null;
  gy: number | null;
}

/** One axis of a move: the middle first, then the near margin, then the far one; the guide drawn, or null. */
function snapAxis(at: number, size: number, side: number, m: number, t: number): [number, number | null] {
  const targets: [number, number][] = [
    [side / 2 - size / 2, side / 2],
    [m, m],
    [side - m - size, side - m],
  ];
  for (const [to, guide] of targets) if (Math.abs(at - to) < t) return [to, guide];
  return [at, null];
}

/** Snaps a moving box to the page's middle, then its margins, within t page units. */
export function snapMove(page: PageBox, x: number, y: number, w: number, h: number, t: number): Snapped {
  const [sx, gx] = snapAxis(x, w, page.w, page.m, t);
  const [sy, gy] = snapAxis(y, h, page.h, page.m, t);
  return { x: sx, y: sy, gx, gy };
}

export interface ResizeOpts {
  text: boolean;
  /** a corner keeps its proportions (an image or video without Shift, anything else with Shift) */
  keep: boolean;
  page: PageBox;
  /** the snapping tolerance in page units */
  t: number;
}

/** The box after dragging handle h by dx, dy page units from the box at the press. */
export function resize(start: Box, h: Handle, dx: number, dy: number, o: ResizeOpts): Box {
  const min = o.text ? 24 : 4;
  let { x, y, w, h: hh } = start;
  const east = h.includes('e');
  const west = h.includes('w');
  const south = !o.text && h.includes('s');
  const north = !o.text && h.includes('n');
  if (east) w += dx;
  if (west) {
    w -= dx;
    x += dx;
  }
  if (south) hh += dy;
  if (north) {
    hh -= dy;
    y += dy;
  }
  const corner = (east || west) && (south || north);
  if (corner && o.keep && start.w > 0 && start.h > 0) {
    if (w / start.w > hh / start.h) hh = (w * start.h) / start.w;
    else w = (hh * start.w) / start.h;
    if (w < min || hh < min) {
      const k = Math.max(min / start.w, min / start.h);
      w = start.w * k;
      hh = start.h * k;
    }
  }
  w = Math.max(min, w);
  if (!o.text) hh = Math.max(min, hh);
  // The opposite edge stays where it was.
  if (west) x = start.x + start.w - w;
  if (north) y = start.y + start.h - hh;
  if (!corner) {
    const { page, t } = o;
    if (east && Math.abs(x + w - (page.w - page.m)) < t) w = Math.max(min, page.w - page.m - x);
    if (west && Math.abs(x - page.m) < t) {
      const right = start.x + start.w;
      x = page.m;
      w = Math.max(min, right - x);
      x = right - w;
    }
    if (south && Math.abs(y + hh - (page.h - page.m)) < t) hh = Math.max(min, page.h - page.m - y);
    if (north && Math.abs(y - page.m) < t) {
      const bottom = start.y + start.h;
      y = page.m;
      hh = Math.max(min, bottom - y);
      y = bottom - hh;
    }
  }
  return { x: round1(x), y: round1(y), w: round1(w), h: o.text ? start.h : round1(hh) };
}

/** A page's stack, front first: the writing ("flow") and the layers on page k. */
export function stackOf(layers: readonly Layer[], k: number): string[] {
  const out: string[] = [];
  for (const l of layers) if (l.kind === 'flow' || (l as TextLayer).p === k) out.push(l.id);
  return out.reverse();
}

/** The list after page k is put in a new front-first order (holding the writing). */
export function restack(layers: readonly Layer[], k: number, frontFirst: readonly string[]): Layer[] {
  const byId = new Map(layers.map((l) => [l.id, l]));
  const order = frontFirst.filter((id) => byId.has(id));
  const fi = order.indexOf('flow');
  const front = (fi < 0 ? [] : order.slice(0, fi)).reverse();
  const back = (fi < 0 ? order : order.slice(fi + 1)).reverse();
  const mine = new Set(order);
  const flowAt = layers.findIndex((l) => l.kind === 'flow');
  const otherBack: Layer[] = [];
  const otherFront: Layer[] = [];
  layers.forEach((l, i) => {
    if (l.kind === 'flow' || mine.has(l.id)) return;
    if ((l as TextLayer).p === k) return;
    (i < flowAt ? otherBack : otherFront).push(l);
  });
  // Layers of page k left out of the order keep their place at the back of their side.
  const missed = layers.filter((l) => l.kind !== 'flow' && (l as TextLayer).p === k && !mine.has(l.id));
  const flow = byId.get('flow') ?? layers[flowAt];
  const pick = (ids: string[]) => ids.filter((id) => id !== 'flow').map((id) => byId.get(id)!);
  return [...otherBack, ...missed.filter((l) => layers.indexOf(l) < flowAt), ...pick(back), flow, ...otherFront, ...missed.filter((l) => layers.indexOf(l) > flowAt), ...pick(front)];
}

/** The list after a layer is shifted in its page's stack. */
export function shiftLayer(layers: readonly Layer[], id: string, way: ShiftWay): Layer[] {
  const l = layers.find((x) => x.id === id);
  if (!l || l.kind === 'flow') return layers.slice();
  const k = (l as TextLayer).p;
  const stack = stackOf(layers, k);
  const i = stack.indexOf(id);
  stack.splice(i, 1);
  const to = way === 'front' ? 0 : way === 'back' ? stack.length : way === 'up' ? Math.max(0, i - 1) : Math.min(stack.length, i + 1);
  stack.splice(to, 0, id);
  return restack(layers, k, stack);
}

/** Reads a number field's entry: not a number counts as 0; clamped to lo..hi. */
export function entry(text: string, lo: number, hi: number): number {
  const n = parseFloat(String(text).replace(',', '.'));
  return clamp(Number.isFinite(n) ? n : 0, lo, hi);
}

/** The page a left edge across the spread puts a box of width w on: the page under its centre. */
export function pageUnder(left: number, w: number, step: number, pages: number): number {
  return clamp(Math.floor((left + w / 2) / step), 0, Math.max(0, pages - 1));
}
