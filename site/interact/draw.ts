// What drawing a word takes, for the word interactions and the public motion
// library alike: the page's motion engine, a font read as a stroke source,
// reduced motion, and an engine SVG sized in em and placed as a node.
import type { Layout, PimMotionApi, StrokeSource } from '../../shared/motion/types';

export const HOUSE_KEYS: readonly string[] = Object.freeze(['display', 'nib', 'textura']);

export function reducedMotion(): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

export const isSource = (v: unknown): v is StrokeSource =>
  typeof v === 'object' && v !== null && typeof (v as StrokeSource).glyph === 'function' && typeof (v as StrokeSource).m === 'object';

/** A house key or a stroke source; anything else reads as Pim Display. */
export function sourceOf(M: PimMotionApi, font: unknown): StrokeSource | null {
  if (isSource(font)) return font;
  return M.houseSource(typeof font === 'string' && HOUSE_KEYS.includes(font) ? font : 'display');
}

/** The text of an element as a word: white space collapsed and trimmed. */
export const collapse = (text: string | null | undefined): string => String(text ?? '').replace(/\s+/g, ' ').trim();

/** The view box's numbers: x, y, width, height. */
export function viewBoxOf(svg: Element): [number, number, number, number] {
  const v = (svg.getAttribute('viewBox') ?? '').trim().split(/[\s,]+/).map(Number);
  return v.length === 4 && v.every(Number.isFinite) ? (v as [number, number, number, number]) : [0, 0, 1000, 1000];
}

/** An engine SVG as a node; its text comes from the engine, which writes every value it takes escaped. */
export function svgNode(html: string): SVGSVGElement {
  const t = document.createElement('template');
  t.innerHTML = html;
  const svg = t.content.querySelector('svg');
  if (!svg) throw new Error('the engine wrote no drawing');
  return svg;
}

/**
 * Sizes a word's SVG in em (its view box width / 1000 em wide, its aspect
 * ratio, at most the width it is given), vertically centred and hidden from
 * assistive technology: the element holding it carries the words.
 */
export function sizeSvg(svg: SVGSVGElement, important = false): SVGSVGElement {
  const [, , w, h] = viewBoxOf(svg);
  const set = (p: string, v: string) => svg.style.setProperty(p, v, important ? 'important' : '');
  set('width', `${w / 1000}em`);
  set('height', 'auto');
  set('aspect-ratio', `${w} / ${h}`);
  set('max-width', '100%');
  set('vertical-align', 'middle');
  svg.setAttribute('aria-hidden', 'true');
  svg.removeAttribute('role');
  return svg;
}

/** The finished word of a layout as a sized node. */
export function stillNode(M: PimMotionApi, layout: Layout): SVGSVGElement {
  return sizeSvg(svgNode(M.still(layout)));
}

/** Makes an element reachable with Tab, unless it already is. */
export function focusable(el: Element): void {
  if (el.hasAttribute('tabindex') || el.matches('a[href],button,input,select,textarea,summary,[contenteditable=""],[contenteditable="true"]')) return;
  el.setAttribute('tabindex', '0');
}

/** Whether the keyboard is typing into a field or editable text. */
export function typingIn(target: EventTarget | null): boolean {
  const el = target as Element | null;
  if (!el || typeof el.closest !== 'function') return false;
  return !!el.closest('input,textarea,select,[contenteditable=""],[contenteditable="true"],[contenteditable="plaintext-only"]');
}

export const isActivator = (el: Element): boolean => el.matches('a[href],button,input[type=button],input[type=submit],summary');
