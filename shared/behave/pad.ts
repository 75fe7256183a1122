// The drawing pad (an element with data-pad): one letter drawn on the house
// font's lines with a finger, a stylus (pressure sets the weight) or a mouse,
// set at four text sizes below. A square layer of 1000 by 1000 pad units.
import { houseFont, strokePoints } from '../house/lookup';
import { keys } from '../ui/keys';

const NS = 'http://www.w3.org/2000/svg';
export const PAD_SIZES = [20, 32, 56, 96] as const;
export const MIN_STEP = 4;

type Pt = [number, number];
export interface PadStroke { w: number; pts: Pt[] }

/** Pad y of a font line given in font units. */
export const lineY = (v: number): number => 720 - 0.8 * v;

/** The width a press draws with: a stylus by its pressure, a finger 88, a mouse 80. */
export function pressWidth(pointerType: string, pressure: number): number {
  if (pointerType === 'pen' && pressure > 0 && pressure <= 1) return Math.round(36 + 64 * pressure);
  if (pointerType === 'touch') return 88;
  return 80;
}

/** A stroke's path: through the midpoints of its points with quadratic curves, ending in a line to the last. */
export function strokePath(pts: readonly Pt[]): string {
  const f = (n: number): string => String(Math.round(n * 10) / 10);
  if (pts.length === 0) return '';
  const [x0, y0] = pts[0];
  if (pts.length === 1) return `M${f(x0)} ${f(y0)}l0.1 0`;
  let d = `M${f(x0)} ${f(y0)}`;
  for (let i = 1; i < pts.length - 1; i++) {
    const [x, y] = pts[i];
    const [nx, ny] = pts[i + 1];
    d += `Q${f(x)} ${f(y)} ${f((x + nx) / 2)} ${f((y + ny) / 2)}`;
  }
  const [lx, ly] = pts[pts.length - 1];
  return d + `L${f(lx)} ${f(ly)}`;
}

/** The cut shown at text sizes: ascender to descender, 50 units either side of the ink (300 to 700 without ink). */
export function inkBox(strokes: readonly PadStroke[], asc: number, desc: number): { x: number; y: number; w: number; h: number } {
  let lo = Infinity;
  let hi = -Infinity;
  for (const s of strokes) for (const [x] of s.pts) { lo = Math.min(lo, x - s.w / 2); hi = Math.max(hi, x + s.w / 2); }
  if (!Number.isFinite(lo)) { lo = 350; hi = 650; }
  const y = lineY(asc);
  return { x: lo - 50, y, w: hi - lo + 100, h: lineY(desc) - y };
}

function el<K extends keyof SVGElementTagNameMap>(name: K, attrs: Record<string, string | number>): SVGElementTagNameMap[K] {
  const e = document.createElementNS(NS, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
}

export function startPad(box: HTMLElement): void {
  const font = houseFont('display');
  const m = font?.m ?? { asc: 760, cap: 710, x: 520, desc: -230 };
  const nib = font?.nib ?? 104;
  const strokes: PadStroke[] = [];

  const svg = el('svg', { viewBox: '0 0 1000 1000', class: 'pad-svg', role: 'img', 'aria-label': 'Drawing pad' });
  const lines = el('g', { class: 'pad-lines' });
  for (const [name, v] of [['Ascender', m.asc], ['x-height', m.x], ['Baseline', 0], ['Descender', m.desc]] as const) {
    const y = lineY(v);
    lines.append(el('line', { x1: 0, x2: 1000, y1: y, y2: y, class: name === 'Baseline' ? 'pad-base' : '' }));
    const t = el('text', { x: 16, y: y - 12, class: 'pad-label' });
    t.textContent = `${name} ${String(v).replace('-', '\u2212')}`;
    lines.append(t);
  }
  const ink = el('g', { class: 'pad-ink', fill: 'none', 'stroke-linecap': 'round', 'stroke-linejoin': 'round' });
  const hint = el('text', { x: 500, y: 980, 'text-anchor': 'middle', class: 'pad-hint' });
  hint.textContent = 'Draw here. Clear to start over.';
  svg.append(lines, ink, hint);

  // The opening "a", centred at x 500 at 0.8 scale
  const a = font?.glyphs?.a;
  if (a) {
    const pts = a.flatMap((s) => strokePoints(s));
    const xs = pts.map((p) => p[0]);
    const cx = (Math.min(...xs) + Math.max(...xs)) / 2;
    for (const s of a) {
      const p = strokePoints(s).map(([x, y]) => [500 + 0.8 * (x - cx), lineY(y)] as Pt);
      strokes.push({ w: Math.round(0.62 * nib * 10) / 10, pts: p });
    }
  }

  const bar = document.createElement('div');
  bar.className = 'pad-bar';
  const what = document.createElement('span');
  what.className = 'pad-what muted';
  what.textContent = 'Round pen, 1,000 units to the em';
  const undo = document.createElement('button');
  undo.type = 'button';
  undo.className = 'btn';
  undo.textContent = 'Undo';
  undo.title = keys('Mod Z');
  const clear = document.createElement('button');
  clear.type = 'button';
  clear.className = 'btn';
  clear.textContent = 'Clear';
  bar.append(what, undo, clear);

  const sizes = document.createElement('div');
  sizes.className = 'pad-sizes';
  const samples = PAD_SIZES.map((px) => {
    const fig = document.createElement('figure');
    const s = el('svg', { height: px, 'aria-hidden': 'true' });
    const cap = document.createElement('figcaption');
    cap.textContent = `${px} px`;
    fig.append(s, cap);
    sizes.append(fig);
    return { px, s };
  });

  box.replaceChildren(svg, bar, sizes);

  const draw = (): void => {
    ink.replaceChildren(...strokes.map((s) => el('path', { d: strokePath(s.pts), 'stroke-width': s.w, stroke: 'currentColor' })));
    const b = inkBox(strokes, m.asc, m.desc);
    for (const { px, s } of samples) {
      s.setAttribute('viewBox', `${b.x} ${b.y} ${b.w} ${b.h}`);
      s.setAttribute('width', String(Math.max(1, Math.round(px * b.w / b.h))));
      s.replaceChildren(ink.cloneNode(true));
    }
    undo.disabled = strokes.length === 0;
    clear.disabled = strokes.length === 0;
    hint.style.display = strokes.length ? 'none' : '';
  };

  const toPad = (e: PointerEvent): Pt | null => {
    const ctm = svg.getScreenCTM();
    if (!ctm) return null;
    const p = new DOMPoint(e.clientX, e.clientY).matrixTransform(ctm.inverse());
    return [p.x, p.y];
  };
  let live: PadStroke | null = null;
  let livePath: SVGPathElement | null = null;
  svg.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 && e.pointerType === 'mouse') return;
    const p = toPad(e);
    if (!p) return;
    e.preventDefault();
    try { svg.setPointerCapture(e.pointerId); } catch { /* a pointer the page cannot hold: moves still arrive over the pad */ }
    live = { w: pressWidth(e.pointerType, e.pressure), pts: [p] };
    strokes.push(live);
    livePath = el('path', { d: strokePath(live.pts), 'stroke-width': live.w, stroke: 'currentColor' });
    ink.append(livePath);
    hint.style.display = 'none';
  });
  svg.addEventListener('pointermove', (e) => {
    if (!live || !livePath) return;
    const list = typeof e.getCoalescedEvents === 'function' ? e.getCoalescedEvents() : [];
    for (const c of list.length ? list : [e]) {
      const p = toPad(c);
      if (!p) continue;
      const last = live.pts[live.pts.length - 1];
      if (Math.hypot(p[0] - last[0], p[1] - last[1]) > MIN_STEP) live.pts.push(p);
    }
    livePath.setAttribute('d', strokePath(live.pts));
  });
  const end = (): void => {
    if (!live) return;
    live = null;
    livePath = null;
    draw();
    box.dispatchEvent(new CustomEvent('pad:stroke', { bubbles: true }));
  };
  svg.addEventListener('pointerup', end);
  svg.addEventListener('pointercancel', end);
  undo.addEventListener('click', () => { strokes.pop(); draw(); });
  clear.addEventListener('click', () => { strokes.length = 0; draw(); });
  document.addEventListener('keydown', (e) => {
    if (!(e.ctrlKey || e.metaKey) || e.shiftKey || e.altKey || e.key.toLowerCase() !== 'z') return;
    const t = e.target as HTMLElement | null;
    if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName))) return;
    if (!strokes.length) return;
    e.preventDefault();
    strokes.pop();
    draw();
  });
  draw();
}
