// Writing ink (`PimInk`): headings write themselves in once per visit, by a
// round mask that follows the nib's path over the real text, stroke by stroke;
// a paragraph can show the nib's path inside its letters; line drawings draw
// themselves on. Everything is drawn from Pim Display's strokes (PIM_GLYPHS).
import { houseFont, isDot, lookup, strokePoints } from '../house/lookup';
import { graphemes } from './preview-text';

const NS = 'http://www.w3.org/2000/svg';
export const STROKE_MS = 360;
export const EASE = 'cubic-bezier(.45,.05,.3,1)';
export const CHAR_GAP_MS = 75;
export const STROKE_GAP_MS = 120;
export const DROP_MS = 140;
export const DROP_AFTER_MS = 180;
export const INKED = 'kernwell:inked:';

type Pt = [number, number];
export interface LaidChar {
  ch: string;
  left: number;
  base: number;
  /** strokes in pixels from the host's top left, y down; a drop is one point */
  strokes: { pts: Pt[]; drop: boolean }[];
}
export interface Layout { chars: LaidChar[]; size: number; nib: number; drop: number }

const reduced = (): boolean => { try { return matchMedia('(prefers-reduced-motion: reduce)').matches; } catch { return false; } };

/** The strokes of one character in pixels, at a font size, from its box's left edge and baseline. */
export function charStrokes(ch: string, left: number, base: number, size: number): LaidChar['strokes'] | null {
  const font = houseFont('display');
  if (!font) return null;
  const g = lookup(font, ch, true);
  if (!g) return null;
  const k = size / 1000;
  const shift = font.shift?.[g.key] ?? 0;
  return g.strokes.map((s) => ({
    drop: isDot(s),
    pts: strokePoints(s).map(([x, y]) => [left + (x + shift) * k, base - y * k] as Pt),
  }));
}

const original = new WeakMap<HTMLElement, Node[]>();

/** Wraps the element's words and characters once; each character carries a zero-size marker at its baseline. */
function wrap(el: HTMLElement): void {
  if (original.has(el)) return;
  const text = el.textContent ?? '';
  original.set(el, [...el.childNodes].map((n) => n.cloneNode(true)));
  if (!el.hasAttribute('aria-label')) el.setAttribute('aria-label', text.trim());
  const out: Node[] = [];
  for (const word of text.split(/(\s+)/)) {
    if (!word) continue;
    if (/^\s+$/.test(word)) { out.push(document.createTextNode(word)); continue; }
    const w = document.createElement('span');
    w.className = 'ink-w';
    w.setAttribute('aria-hidden', 'true');
    for (const g of graphemes(word)) {
      const c = document.createElement('span');
      c.className = 'ink-c';
      c.textContent = g;
      const mark = document.createElement('i');
      mark.className = 'ink-m';
      c.append(mark);
      w.append(c);
    }
    out.push(w);
  }
  el.replaceChildren(...out);
}

/** Puts back the element's own text as it was. */
function unwrap(el: HTMLElement): void {
  const nodes = original.get(el);
  if (!nodes) return;
  el.replaceChildren(...nodes.map((n) => n.cloneNode(true)));
  original.delete(el);
}

/** Lays the element's text out over the house strokes. */
export function layout(el: HTMLElement): Layout {
  wrap(el);
  const font = houseFont('display');
  const size = parseFloat(getComputedStyle(el).fontSize) || 16;
  const host = el.getBoundingClientRect();
  const chars: LaidChar[] = [];
  for (const c of el.querySelectorAll<HTMLElement>('.ink-c')) {
    const ch = (c.firstChild?.textContent ?? '');
    const box = c.getBoundingClientRect();
    const mark = c.querySelector('.ink-m')!.getBoundingClientRect();
    const left = box.left - host.left;
    const base = mark.top - host.top;
    const strokes = charStrokes(ch, left, base, size);
    if (strokes) chars.push({ ch: ch.toLowerCase(), left, base, strokes });
  }
  return { chars, size, nib: font?.nib ?? 104, drop: font?.drop ?? font?.nib ?? 104 };
}

const line = (pts: Pt[]): string => pts.map((p, i) => (i ? 'L' : 'M') + p[0].toFixed(1) + ' ' + p[1].toFixed(1)).join('') + (pts.length === 1 ? 'l0.01 0' : '');
function svgEl<K extends keyof SVGElementTagNameMap>(name: K, attrs: Record<string, string | number>): SVGElementTagNameMap[K] {
  const e = document.createElementNS(NS, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
}
const keyOf = (el: HTMLElement): string => INKED + location.pathname + ':' + (el.id || (el.textContent ?? '').trim().slice(0, 24));
const seen = (el: HTMLElement): boolean => { try { return sessionStorage.getItem(keyOf(el)) === '1'; } catch { return false; } };
const markSeen = (el: HTMLElement): void => { try { sessionStorage.setItem(keyOf(el), '1'); } catch { /* storage off */ } };

const writing = new Map<HTMLElement, () => void>();

/** Writes a heading in, once per visit. Resolves when it is done (or at once when it is not written). */
export function drawIn(el: HTMLElement): Promise<void> {
  if (reduced() || seen(el) || writing.has(el) || !houseFont('display')) return Promise.resolve();
  markSeen(el);
  const lay = layout(el);
  const cs = getComputedStyle(el);
  const w = el.offsetWidth;
  const h = el.offsetHeight;
  const id = 'inkm' + Math.random().toString(36).slice(2, 9);
  const layer = svgEl('svg', { class: 'ink-layer', width: w, height: h, viewBox: `0 0 ${w} ${h}`, 'aria-hidden': 'true' });
  const mask = svgEl('mask', { id, maskUnits: 'userSpaceOnUse', x: 0, y: 0, width: w, height: h });
  const text = svgEl('g', { mask: `url(#${id})`, fill: cs.color, style: `font: ${cs.fontStyle} ${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}; letter-spacing: ${cs.letterSpacing}` });
  const k = lay.size / 1000;
  const anims: Animation[] = [];
  el.querySelectorAll<HTMLElement>('.ink-c').forEach((c) => {
    const ch = c.firstChild?.textContent ?? '';
    const host = el.getBoundingClientRect();
    const box = c.getBoundingClientRect();
    const base = c.querySelector('.ink-m')!.getBoundingClientRect().top - host.top;
    const t = svgEl('text', { x: box.left - host.left, y: base });
    t.textContent = ch;
    text.append(t);
  });
  lay.chars.forEach((g, gi) => {
    g.strokes.forEach((s, si) => {
      const at = CHAR_GAP_MS * gi + STROKE_GAP_MS * si;
      if (s.drop) {
        const dot = svgEl('circle', { cx: s.pts[0][0], cy: s.pts[0][1], r: (1.9 * lay.drop * k) / 2, fill: '#fff', opacity: 0 });
        mask.append(dot);
        anims.push(dot.animate([{ opacity: 0 }, { opacity: 1 }], { duration: DROP_MS, delay: at + DROP_AFTER_MS, fill: 'forwards' }));
        return;
      }
      const path = svgEl('path', { d: line(s.pts), fill: 'none', stroke: '#fff', 'stroke-width': 1.2 * lay.nib * k, 'stroke-linecap': 'round', 'stroke-linejoin': 'round', pathLength: 1, 'stroke-dasharray': '1 1', 'stroke-dashoffset': 1 });
      mask.append(path);
      anims.push(path.animate([{ strokeDashoffset: 1 }, { strokeDashoffset: 0 }], { duration: STROKE_MS, delay: at, easing: EASE, fill: 'forwards' }));
    });
  });
  layer.append(svgEl('defs', {}), text);
  layer.firstChild!.appendChild(mask);
  el.classList.add('inking');
  el.append(layer);
  return new Promise<void>((resolve) => {
    const finish = (): void => {
      if (!writing.has(el)) return;
      writing.delete(el);
      removeEventListener('resize', finish);
      for (const a of anims) { try { a.finish(); } catch { /* already gone */ } }
      layer.remove();
      el.classList.remove('inking');
      unwrap(el);
      el.dispatchEvent(new CustomEvent('ink:done', { bubbles: true }));
      resolve();
    };
    writing.set(el, finish);
    addEventListener('resize', finish);
    if (!anims.length) { finish(); return; }
    Promise.all(anims.map((a) => a.finished)).then(finish, finish);
  });
}

/** The nib's path inside the letters: "letters", "path" or "both". */
export function view(el: HTMLElement, mode: string): void {
  const m = mode === 'letters' || mode === 'path' ? mode : 'both';
  el.setAttribute('data-ink-view', m);
  el.querySelector(':scope > .ink-path')?.remove();
  document.querySelectorAll<HTMLElement>(`[data-ink-for="${CSS.escape(el.id)}"][data-ink-set]`).forEach((b) => b.setAttribute('aria-pressed', String(b.getAttribute('data-ink-set') === m)));
  if (m === 'letters') return;
  const lay = layout(el);
  const k = lay.size / 1000;
  const r = Math.max(2, 0.07 * lay.nib * k);
  const w = el.offsetWidth;
  const h = el.offsetHeight;
  const svg = svgEl('svg', { class: 'ink-path', width: w, height: h, viewBox: `0 0 ${w} ${h}`, 'aria-hidden': 'true' });
  for (const g of lay.chars) {
    for (const s of g.strokes) {
      if (s.drop) { svg.append(svgEl('circle', { cx: s.pts[0][0], cy: s.pts[0][1], r: r * 1.4, class: 'ink-mark' })); continue; }
      svg.append(svgEl('path', { d: line(s.pts), class: 'ink-line' }));
      const a = s.pts[0];
      const b = s.pts[s.pts.length - 1];
      svg.append(svgEl('circle', { cx: a[0], cy: a[1], r, class: 'ink-mark' }), svgEl('circle', { cx: b[0], cy: b[1], r, class: 'ink-mark' }));
    }
  }
  el.append(svg);
}

/** A line drawing draws itself on: paths outside the face group, then the face's filled parts. */
export function drawSvg(svg: SVGSVGElement): void {
  if (reduced()) return;
  const face = svg.querySelector('[data-face], .face');
  const paths = [...svg.querySelectorAll<SVGGeometryElement>('path, line, polyline, circle, ellipse')].filter((p) => !face?.contains(p));
  paths.forEach((p, i) => {
    p.setAttribute('pathLength', '1');
    p.animate([{ strokeDasharray: '1 1', strokeDashoffset: 1 }, { strokeDasharray: '1 1', strokeDashoffset: 0 }], { duration: 420, delay: 90 * i, easing: EASE, fill: 'backwards' });
  });
  const lastEnd = paths.length ? 90 * (paths.length - 1) + 420 : 0;
  const start = Math.max(0, lastEnd - 200);
  if (face) [...face.children].forEach((f, i) => (f as SVGElement).animate([{ opacity: 0 }, { opacity: 1 }], { duration: 160, delay: start + 80 * i, fill: 'backwards' }));
}

/** Starts the page's marked elements: headings when 40% seen after the fonts are ready, path views, switches and drawings. */
export function startInk(): void {
  const heads = [...document.querySelectorAll<HTMLElement>('[data-ink]:not([data-ink="path"])')];
  const ready = document.fonts?.ready ?? Promise.resolve();
  void ready.then(() => {
    const io = new IntersectionObserver((entries) => {
      for (const e of entries) if (e.isIntersecting) { io.unobserve(e.target); void drawIn(e.target as HTMLElement); }
    }, { threshold: 0.4 });
    heads.forEach((h) => io.observe(h));
    for (const p of document.querySelectorAll<HTMLElement>('[data-ink="path"]')) {
      view(p, p.getAttribute('data-ink-view') || 'both');
      let width = p.offsetWidth;
      new ResizeObserver(() => { if (p.offsetWidth !== width) { width = p.offsetWidth; view(p, p.getAttribute('data-ink-view') || 'both'); } }).observe(p);
    }
  });
  document.addEventListener('click', (e) => {
    const b = (e.target as Element | null)?.closest<HTMLElement>('[data-ink-set][data-ink-for]');
    const target = b ? document.getElementById(b.getAttribute('data-ink-for') ?? '') : null;
    if (b && target) view(target, b.getAttribute('data-ink-set') ?? 'both');
  });
  document.querySelectorAll<SVGSVGElement>('svg[data-ink-svg]').forEach(drawSvg);
}
