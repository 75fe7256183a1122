// The pad: the frame with its five lines, and a press turned into a stroke of
// whole font units. The live stroke is painted once per animation frame.
import { LINES } from './data';
import { paintStroke } from './render';
import type { Pen, Stroke } from './types';

/** The frame in font units: from x -140, 1080 wide, 70 above the ascender to 50 below the descender. */
export const FRAME = { x: -140, w: 1080, top: LINES.asc + 70, bottom: LINES.desc - 50 } as const;
export const FRAME_H = FRAME.top - FRAME.bottom;
export const MIN_STEP = 5;

const GUIDES: ReadonlyArray<readonly [string, number]> = [
  ['ascender', LINES.asc], ['cap height', LINES.cap], ['x-height', LINES.x], ['baseline', 0], ['descender', LINES.desc],
];

export interface PadOptions {
  pen(): Pen;
  /** after a stroke is added or taken back */
  changed(strokes: readonly Stroke[]): void;
  /** a press began (the page hides hints) */
  began?(): void;
}

export interface Pad {
  strokes(): Stroke[];
  set(strokes: Stroke[]): void;
  undo(): boolean;
  clear(): void;
  repaint(): void;
  /** the time of the last live paint (for measuring) */
  painted(): number;
  drawing(): boolean;
}

const colour = (el: Element, name: string, dflt: string): string =>
  getComputedStyle(el).getPropertyValue(name).trim() || dflt;

export function createPad(host: HTMLElement, opts: PadOptions): Pad {
  const doc = host.ownerDocument;
  const win = doc.defaultView as Window;
  const base = doc.createElement('canvas');
  const live = doc.createElement('canvas');
  base.className = 'pad-base';
  live.className = 'pad-live';
  host.append(base, live);
  const labels = doc.createElement('div');
  labels.className = 'pad-labels';
  labels.setAttribute('aria-hidden', 'true');
  for (const [name, y] of GUIDES) {
    const l = doc.createElement('span');
    l.textContent = name;
    l.style.top = ((FRAME.top - y) / FRAME_H) * 100 + '%';
    labels.append(l);
  }
  host.append(labels);

  let strokes: Stroke[] = [];
  let current: Stroke | null = null;
  let pointer: number | null = null;
  let frame = 0;
  let lastPaint = 0;
  let scale = 1;

  const size = (): void => {
    const r = host.getBoundingClientRect();
    const dpr = win.devicePixelRatio || 1;
    scale = (r.width / FRAME.w) * dpr;
    for (const c of [base, live]) {
      c.width = Math.max(1, Math.round(r.width * dpr));
      c.height = Math.max(1, Math.round((r.width * FRAME_H / FRAME.w) * dpr));
    }
  };
  const prepare = (ctx: CanvasRenderingContext2D): void => {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
    ctx.setTransform(scale, 0, 0, -scale, -FRAME.x * scale, FRAME.top * scale);
  };

  function paintBase(): void {
    const ctx = base.getContext('2d');
    if (!ctx) return;
    prepare(ctx);
    ctx.lineWidth = 2 / scale * (win.devicePixelRatio || 1);
    ctx.strokeStyle = colour(host, '--line-2', '#cfc5b2');
    for (const [name, y] of GUIDES) {
      ctx.beginPath();
      ctx.setLineDash(name === 'baseline' ? [] : [12, 10]);
      ctx.moveTo(FRAME.x, y);
      ctx.lineTo(FRAME.x + FRAME.w, y);
      ctx.stroke();
    }
    ctx.setLineDash([]);
    const ink = colour(host, '--ink', '#1d1b18');
    ctx.fillStyle = ctx.strokeStyle = ink;
    for (const s of strokes) paintStroke(ctx, s);
  }

  function paintLive(): void {
    frame = 0;
    const ctx = live.getContext('2d');
    if (!ctx) return;
    prepare(ctx);
    if (current) {
      ctx.fillStyle = ctx.strokeStyle = colour(host, '--ink', '#1d1b18');
      paintStroke(ctx, current);
    }
    lastPaint = win.performance.now();
  }
  const schedule = (): void => {
    if (!frame) frame = win.requestAnimationFrame(paintLive);
  };

  const toUnits = (e: { clientX: number; clientY: number }): [number, number] => {
    const r = live.getBoundingClientRect();
    return [
      Math.round(FRAME.x + ((e.clientX - r.left) / r.width) * FRAME.w),
      Math.round(FRAME.top - ((e.clientY - r.top) / r.height) * FRAME_H),
    ];
  };
  const factor = (e: PointerEvent): number =>
    e.pointerType !== 'mouse' && e.pressure > 0 ? Math.round((0.3 + e.pressure) * 100) / 100 : 1;

  function add(e: PointerEvent): void {
    if (!current) return;
    const [x, y] = toUnits(e);
    const pts = current.pts as number[][];
    const last = pts[pts.length - 1];
    if (last && Math.hypot(x - last[0], y - last[1]) < MIN_STEP) return;
    pts.push(current.tool === 'brush' ? [x, y, factor(e)] : [x, y]);
  }

  live.addEventListener('pointerdown', (e) => {
    if (pointer !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
    e.preventDefault();
    pointer = e.pointerId;
    try { live.setPointerCapture(e.pointerId); } catch { /* the stroke still follows */ }
    const pen = opts.pen();
    current = { tool: pen.tool, size: pen.size, pts: [] };
    if (pen.tool === 'nib') current.angle = pen.angle;
    opts.began?.();
    add(e);
    schedule();
  });
  live.addEventListener('pointermove', (e) => {
    if (e.pointerId !== pointer || !current) return;
    const list = typeof e.getCoalescedEvents === 'function' ? e.getCoalescedEvents() : [];
    for (const c of list.length ? list : [e]) add(c);
    schedule();
  });
  const end = (e: PointerEvent): void => {
    if (e.pointerId !== pointer) return;
    pointer = null;
    const s = current;
    current = null;
    if (s && (s.pts as unknown[]).length) {
      strokes.push(s);
      paintBase();
      opts.changed(strokes);
    }
    schedule();
  };
  live.addEventListener('pointerup', end);
  live.addEventListener('pointercancel', end);

  const ro = typeof ResizeObserver === 'function' ? new ResizeObserver(() => { size(); paintBase(); paintLive(); }) : null;
  ro?.observe(host);
  size();
  paintBase();

  return {
    strokes: () => strokes,
    set(next) {
      strokes = next;
      paintBase();
      opts.changed(strokes);
    },
    undo() {
      if (!strokes.length) return false;
      strokes.pop();
      paintBase();
      opts.changed(strokes);
      return true;
    },
    clear() {
      strokes = [];
      current = null;
      pointer = null;
      paintBase();
      paintLive();
      opts.changed(strokes);
    },
    repaint() { size(); paintBase(); paintLive(); },
    painted: () => lastPaint,
    drawing: () => current !== null,
  };
}
