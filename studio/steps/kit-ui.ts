// Small page pieces shared by the drawings, check and Unicode screens.
import { simplifyRing } from '../glyphs/contours';
import type { Contour, Outline, Pt } from '../glyphs/types';

const SVG_NS = 'http://www.w3.org/2000/svg';

export function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}
export function svgEl<K extends keyof SVGElementTagNameMap>(tag: K, attrs: Record<string, string | number> = {}): SVGElementTagNameMap[K] {
  const e = document.createElementNS(SVG_NS, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
}
export function button(text: string, cls: string, onClick: () => void): HTMLButtonElement {
  const b = el('button', cls, text);
  b.type = 'button';
  b.addEventListener('click', onClick);
  return b;
}
export function chip(text: string, pressed: boolean, onClick: () => void): HTMLButtonElement {
  const b = button(text, 'chip', onClick);
  b.setAttribute('aria-pressed', String(pressed));
  return b;
}

/** "U+" and at least four upper-case hexadecimal digits. */
export const uPlus = (cp: number): string => 'U+' + cp.toString(16).toUpperCase().padStart(4, '0');
export const charOf = (cp: number): string => {
  try {
    return String.fromCodePoint(cp);
  } catch {
    return '?';
  }
};

export const ARM_MS = 4000;
/**
 * A button that acts only on a second tap within ARM_MS: the first tap arms it
 * and shows `armedText`.
 */
export function twoTapButton(text: string, armedText: string, cls: string, act: () => void): HTMLButtonElement {
  const b = el('button', 'btn danger ' + cls, text);
  b.type = 'button';
  let timer: ReturnType<typeof setTimeout> | null = null;
  const disarm = (): void => {
    if (timer) clearTimeout(timer);
    timer = null;
    b.classList.remove('armed');
    b.textContent = text;
  };
  b.addEventListener('click', () => {
    if (timer) {
      disarm();
      act();
      return;
    }
    b.classList.add('armed');
    b.textContent = armedText;
    timer = setTimeout(disarm, ARM_MS);
  });
  b.addEventListener('blur', () => setTimeout(() => { if (!b.isConnected) disarm(); }, 0));
  return b;
}

/** A slider with its label and value shown beside it; `set` runs as it moves. */
export function slider(label: string, min: number, max: number, step: number, value: number, set: (v: number) => void, unit = ''): HTMLElement {
  const box = el('div', 'field sk-slider');
  const id = 'sk' + Math.random().toString(36).slice(2, 9);
  const lab = el('label');
  lab.htmlFor = id;
  const out = el('output', 'sk-val', String(value) + unit);
  lab.append(label + ' ', out);
  const inp = el('input');
  inp.type = 'range';
  inp.id = id;
  inp.min = String(min);
  inp.max = String(max);
  inp.step = String(step);
  inp.value = String(value);
  inp.addEventListener('input', () => {
    const v = Number(inp.value);
    out.textContent = String(v) + unit;
    set(v);
  });
  box.append(lab, inp);
  return box;
}

/**
 * How much finer than its own height a picture keeps an outline: a picture up to 64 px
 * tall strays at most an eighth of a pixel from the outline (a quarter on a screen of
 * double density), which no one can see.
 */
const PICTURE_DETAIL = 512;

/** A small picture of an outline, from the ascender to the descender. */
export function outlinePicture(o: Readonly<Outline> | null, m: { asc: number; desc: number }): SVGSVGElement | null {
  if (!o || !o.subs.length) return null;
  const w = Math.max(o.adv, (m.asc - m.desc) / 2);
  const x0 = o.adv / 2 - w / 2;
  const pic = svgEl('svg', { viewBox: `${Math.round(x0)} ${-m.asc} ${Math.round(w)} ${m.asc - m.desc}`, 'aria-hidden': 'true' });
  pic.append(svgEl('path', { d: tilePath(o.subs, (m.asc - m.desc) / PICTURE_DETAIL) }));
  return pic;
}

/**
 * Path data of contours in whole font units (y flipped), small enough for a tile: runs of
 * straight lines keep only the points that stray more than `tol` font units, and a
 * contour smaller than that is left out.
 */
export function tilePath(subs: readonly Contour[], tol = 0): string {
  let d = '';
  for (const c of subs) {
    if (tol > 0 && c.segs.every((s) => s.t === 'L')) {
      const ring: Pt[] = [[c.x, c.y]];
      let x0 = c.x, x1 = c.x, y0 = c.y, y1 = c.y;
      for (const s of c.segs) {
        ring.push([s.x, s.y]);
        if (s.x < x0) x0 = s.x; if (s.x > x1) x1 = s.x; if (s.y < y0) y0 = s.y; if (s.y > y1) y1 = s.y;
      }
      if (x1 - x0 < tol && y1 - y0 < tol) continue;
      const kept = ring.length > 3 ? simplifyRing(ring, tol) : ring;
      d += 'M' + Math.round(kept[0][0]) + ' ' + Math.round(-kept[0][1]);
      for (let i = 1; i < kept.length; i++) d += 'L' + Math.round(kept[i][0]) + ' ' + Math.round(-kept[i][1]);
      d += 'Z';
      continue;
    }
    d += 'M' + Math.round(c.x) + ' ' + Math.round(-c.y);
    for (const s of c.segs) {
      if (s.t === 'Q') d += 'Q' + Math.round(s.cx) + ' ' + Math.round(-s.cy) + ' ' + Math.round(s.x) + ' ' + Math.round(-s.y);
      else if (s.t === 'C') d += 'C' + Math.round(s.c1x) + ' ' + Math.round(-s.c1y) + ' ' + Math.round(s.c2x) + ' ' + Math.round(-s.c2y) + ' ' + Math.round(s.x) + ' ' + Math.round(-s.y);
      else d += 'L' + Math.round(s.x) + ' ' + Math.round(-s.y);
    }
    d += 'Z';
  }
  return d;
}
