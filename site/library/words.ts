// Drawing a word for recipes: the engine's still drawing (2D), one box per
// letter with copies of its face behind for a body (3D), or one span per
// character (live text); and the shadow, the same word behind in another font,
// lined up on the word's baseline.
import type { Layout, PimMotionApi } from '../../shared/motion/types';
import { sizeSvg, svgNode, viewBoxOf } from '../interact/draw';
import type { Shadow } from '../recipes/types';
import { openFamilyCss, type FontPlan } from './fonts';
import { boxLine } from '../../shared/bidi/boxes';

const SVG_NS = 'http://www.w3.org/2000/svg';

export interface DrawnWord {
  node: HTMLElement;
  letters: Element[];
  /** The baseline's distance from the node's top, in pixels, as laid out now. */
  baseline(): number;
}

/** Styles a word's parts need whatever the page says. */
function fix(el: HTMLElement | SVGElement, styles: Record<string, string>): void {
  for (const [p, v] of Object.entries(styles)) el.style.setProperty(p, v, 'important');
}

const em = (units: number): string => `${Math.round(units * 1000) / 1e6}em`;

/** How many copies of the face a body has: round(body / 0.03), kept within 2 to 6; none without a body. */
export function bodyCopies(body: number): number {
  if (!(body > 0)) return 0;
  return Math.min(6, Math.max(2, Math.round(body / 0.03)));
}

function svgBaseline(svg: SVGSVGElement, top: number): number {
  const [, y, , h] = viewBoxOf(svg);
  const r = svg.getBoundingClientRect();
  return r.top - top + (h > 0 ? (-y / h) * r.height : 0);
}

/** The engine's still drawing; its letters are its letter groups. */
export function flatWord(M: PimMotionApi, layout: Layout): DrawnWord {
  const node = document.createElement('span');
  node.className = 'pim-move';
  const svg = sizeSvg(svgNode(M.still(layout)));
  svg.style.overflow = 'visible';
  node.append(svg);
  return {
    node,
    letters: Array.from(svg.querySelectorAll('g.L')),
    baseline: () => svgBaseline(svg, node.getBoundingClientRect().top),
  };
}

/**
 * One box per letter: the letter's group copied into an SVG of its own, cut
 * from the word's drawing (the letter's box widened by the pen on each side,
 * the word's full height), with a body of copies stacked behind its face.
 */
export function boxWord(M: PimMotionApi, layout: Layout, body: number): DrawnWord {
  const still = svgNode(M.still(layout));
  const [, vy, , vh] = viewBoxOf(still);
  const ink = still.querySelector('g:not(.L)');
  const groups = Array.from(still.querySelectorAll<SVGGElement>('g.L'));
  const pen = layout.pen;
  const n = bodyCopies(body);
  const foot = vh > 0 ? Math.round((-vy / vh) * 10000) / 100 : 100;
  const node = document.createElement('span');
  node.className = 'pim-move pim-boxes';
  const letters: Element[] = [];
  const first: SVGSVGElement[] = [];

  const letterSvg = (l: Layout['letters'][number], group: SVGGElement, face: boolean): SVGSVGElement => {
    const svg = document.createElementNS(SVG_NS, 'svg');
    svg.setAttribute('viewBox', `${l.x - pen} ${vy} ${l.adv + 2 * pen} ${vh}`);
    svg.setAttribute('aria-hidden', 'true');
    svg.setAttribute('focusable', 'false');
    const g = document.createElementNS(SVG_NS, 'g');
    for (const a of ['fill', 'stroke', 'stroke-linecap', 'stroke-linejoin']) {
      const v = ink?.getAttribute(a);
      if (v) g.setAttribute(a, v);
    }
    const copy = group.cloneNode(true) as SVGGElement;
    if (face) copy.setAttribute('data-pim-weight', '');
    g.append(copy);
    svg.append(g);
    fix(svg, {
      position: 'absolute', left: em(-pen), top: '0', width: em(l.adv + 2 * pen), height: em(vh),
      overflow: 'visible', margin: '0', padding: '0', 'max-width': 'none',
    });
    return svg;
  };

  layout.letters.forEach((l, i) => {
    const group = groups[i];
    if (!group) return;
    const prev = layout.letters[i - 1];
    const gap = prev ? l.x - (prev.x + prev.adv) : 0;
    if (gap > 0.5) {
      const space = document.createElement('span');
      fix(space, { display: 'inline-block', width: em(gap), height: '1px' });
      node.append(space);
    }
    const box = document.createElement('span');
    box.className = 'pim-box';
    box.dataset.i = String(i);
    fix(box, {
      display: 'inline-block', position: 'relative', width: em(l.adv), height: em(vh), 'vertical-align': 'middle',
      'transform-style': 'preserve-3d', 'transform-origin': `50% ${foot}%`, margin: '0', padding: '0',
    });
    for (let k = n; k >= 1; k--) {
      const copy = letterSvg(l, group, false);
      const o = String(Math.round((0.22 + 0.18 * (1 - k / n)) * 1000) / 1000);
      fix(copy, { transform: `translateZ(${em(-body * 1000 * k / n)})` });
      // Not fixed: a fading recipe carries its opacity down to the copies.
      copy.style.opacity = o;
      copy.dataset.o = o;
      copy.classList.add('pim-body');
      box.append(copy);
    }
    const face = letterSvg(l, group, true);
    face.classList.add('pim-face');
    box.append(face);
    if (!first.length) first.push(face);
    node.append(box);
    letters.push(box);
  });
  return {
    node,
    letters,
    baseline: () => {
      const box = letters[0] as HTMLElement | undefined;
      const top = node.getBoundingClientRect().top;
      if (!box) return 0;
      const r = box.getBoundingClientRect();
      return r.top - top + (foot / 100) * r.height;
    },
  };
}

/**
 * A box that fades loses its depth: an element whose opacity is animated is
 * drawn flat. So a letter box's opacity is moved from the box to its face and
 * the copies behind it (each at its own opacity times the recipe's), and the
 * box keeps only its movement.
 */
export function keepDepth(anims: Animation[]): Animation[] {
  const out: Animation[] = [];
  for (const a of anims) {
    out.push(a);
    const effect = a.effect as KeyframeEffect | null;
    const box = effect?.target as HTMLElement | null;
    if (!effect || !box || !box.classList.contains('pim-box')) continue;
    const frames = effect.getKeyframes();
    effect.setKeyframes(frames.map(({ opacity: _o, computedOffset: _c, composite: _m, ...f }) => f));
    if (!frames.some((f) => f.opacity !== undefined && Number(f.opacity) !== 1)) continue;
    const timing = effect.getTiming();
    for (const part of Array.from(box.children) as HTMLElement[]) {
      for (const old of part.getAnimations()) if (old.id === a.id) old.cancel();
      const base = Number(part.dataset.o ?? 1);
      const fade = frames.map((f) => ({ offset: f.offset, easing: f.easing, opacity: String(Math.round(Number(f.opacity ?? 1) * base * 1000) / 1000) }));
      const anim = part.animate(fade, timing);
      anim.id = a.id;
      out.push(anim);
    }
  }
  return out;
}

/**
 * Live text: a zero-size baseline marker, then a span per character, or per
 * run of a joining script (spaces stay plain), placed in the order the line
 * shows them by the bidirectional algorithm; the letters are in reading order.
 */
export function liveWord(text: string, family: string | null, dir: 'ltr' | 'rtl' = 'ltr'): DrawnWord {
  const node = document.createElement('span');
  node.className = 'pim-live';
  node.setAttribute('aria-hidden', 'true');
  const marker = document.createElement('span');
  marker.className = 'pim-base';
  fix(marker, { display: 'inline-block', width: '0', height: '0', 'vertical-align': 'baseline', overflow: 'hidden' });
  node.append(marker);
  const line = boxLine(text, dir);
  // The line keeps the order worked out here.
  if (line.ordered) fix(node, { direction: 'ltr', 'unicode-bidi': 'isolate-override' });
  const byIndex: Element[] = [];
  for (const box of line.boxes) {
    if (box.space) {
      node.append(' ');
      continue;
    }
    const span = document.createElement('span');
    span.textContent = box.text;
    if (box.rtl) span.dir = 'rtl';
    fix(span, { display: 'inline-block', 'transform-origin': '50% 100%' });
    if (family) span.style.fontFamily = openFamilyCss(family);
    node.append(span);
    byIndex[box.index] = span;
  }
  const letters = byIndex.filter(Boolean);
  return { node, letters, baseline: () => marker.getBoundingClientRect().top - node.getBoundingClientRect().top };
}

/** A word in a font as the mode asks: live text, letter boxes, or the still drawing. Null when no letter can be drawn. */
export function drawWord(M: PimMotionApi, text: string, plan: FontPlan, body: number | null, dir: 'ltr' | 'rtl' = 'ltr'): DrawnWord | null {
  if (plan.live) return liveWord(text, plan.family, dir);
  const layout = M.layout(text, plan.source);
  if (!layout.letters.length) return null;
  return body === null ? flatWord(M, layout) : boxWord(M, layout, body);
}

/**
 * The word and its shadow in one stack: the shadow behind, absolutely placed,
 * not catching the pointer, at its shade's opacity and moved by its offsets;
 * the word in front. Returns the stack and a function that lines the shadow's
 * baseline up with the word's again.
 */
export function stackUp(word: DrawnWord, shadow: DrawnWord, style: Shadow, opacity: number): { stack: HTMLElement; align: () => void } {
  const stack = document.createElement('span');
  stack.className = 'pim-stack';
  fix(stack, { display: 'inline-block', position: 'relative', 'max-width': '100%' });
  const back = document.createElement('span');
  back.className = 'pim-shadow';
  back.setAttribute('aria-hidden', 'true');
  const depth = style.z ? `perspective(8em) translateZ(${style.z}em) ` : '';
  const transform = `${depth}translate(${style.x}em, ${style.y}em)`;
  fix(back, { position: 'absolute', left: '0', top: '0', 'pointer-events': 'none', opacity: String(opacity), 'white-space': 'nowrap', transform });
  back.append(shadow.node);
  const front = document.createElement('span');
  front.className = 'pim-front';
  fix(front, { position: 'relative', display: 'inline-block' });
  front.append(word.node);
  stack.append(back, front);
  const align = () => {
    if (!stack.isConnected) return;
    back.style.setProperty('transform', 'none', 'important');
    back.style.setProperty('top', '0', 'important');
    const top = stack.getBoundingClientRect().top;
    const wordBase = front.getBoundingClientRect().top - top + word.baseline();
    const shadowBase = back.getBoundingClientRect().top - top + shadow.baseline();
    back.style.setProperty('top', `${Math.round((wordBase - shadowBase) * 100) / 100}px`, 'important');
    back.style.setProperty('transform', transform, 'important');
  };
  return { stack, align };
}
