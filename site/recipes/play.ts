// Plays a recipe on letter elements (SVG letter groups, 3D letter boxes or
// live-text spans, in reading order) with the page's Web Animations.
import { LIMIT, REST, isNum, isPlainObject } from './constants';
import { easeCss } from './ease';
import { is3d, rank } from './track';
import type { Channel, PlayOptions, Recipe, RecipeKey } from './types';

const DEFAULT_ID = 'pim-recipe';
const DEFAULT_EM = 16;

const round = (v: number, places: number): number => {
  const f = 10 ** places;
  return Math.round(v * f) / f || 0;
};

const channel = (key: RecipeKey, c: Channel): number => (isNum(key[c]) ? (key[c] as number) : REST[c]);

/** A key's pose as a CSS transform: move, in 3D depth and tilt, then turn and scale. */
export function pose(key: RecipeKey, em: number, perspective: number | null): string {
  const parts: string[] = [];
  if (perspective !== null) parts.push(`perspective(${perspective}px)`);
  parts.push(`translate(${round(channel(key, 'x') * em, 2)}px, ${round(channel(key, 'y') * em, 2)}px)`);
  if (perspective !== null) {
    parts.push(`translateZ(${round(channel(key, 'z') * em, 2)}px)`, `rotateX(${channel(key, 'rx')}deg)`, `rotateY(${channel(key, 'ry')}deg)`);
  }
  parts.push(`rotate(${channel(key, 'r')}deg)`, `scale(${channel(key, 's')})`);
  return parts.join(' ');
}

function reducedMotion(): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

function emOf(element: Element | null): number {
  try {
    const size = element ? parseFloat(getComputedStyle(element).fontSize) : NaN;
    return Number.isFinite(size) && size > 0 ? size : DEFAULT_EM;
  } catch {
    return DEFAULT_EM;
  }
}

const widthOf = (el: Element | null): number | null => {
  const w = el ? parseFloat(el.getAttribute('stroke-width') ?? '') : NaN;
  return Number.isFinite(w) && w > 0 ? w : null;
};

/**
 * Where a letter's stroke width lives when not on the letter itself: the
 * group marked data-pim-weight (a 3D box's face), else the first group inside
 * that carries a stroke width.
 */
function weightGroup(letter: Element): Element | null {
  return letter.querySelector('[data-pim-weight]') ?? letter.querySelector('[stroke-width]');
}

function cancel(el: Element, id: string): void {
  if (typeof el.getAnimations !== 'function') return;
  for (const a of el.getAnimations()) if (a.id === id) a.cancel();
}

const isSvg = (el: Element): boolean => typeof SVGElement !== 'undefined' && el instanceof SVGElement;

/** Starts a recipe on the letters; returns the animations started (none with reduced motion). */
export function play(
  element: Element | null,
  recipe: Recipe,
  letters: ArrayLike<Element> | Iterable<Element>,
  options: PlayOptions = {},
): Animation[] {
  if (reducedMotion() || !letters || !isPlainObject(recipe)) return [];
  const list = Array.from(letters as ArrayLike<Element>).filter((el) => el && typeof el.animate === 'function');
  const keys = Array.isArray(recipe.keys) ? recipe.keys.filter(isPlainObject) : [];
  if (!list.length || keys.length < 2) return [];

  const id = typeof options?.id === 'string' && options.id ? options.id : DEFAULT_ID;
  const em = emOf(element);
  const view = isNum(recipe.view) ? recipe.view : LIMIT.viewRest;
  const perspective = is3d(recipe) ? Math.round(view * em) : null;
  const duration = isNum(recipe.duration) && recipe.duration > 0 ? recipe.duration : LIMIT.duration[0];
  const stagger = isNum(recipe.stagger) ? recipe.stagger : 0;
  const extra = isNum(options?.delay) ? options.delay : 0;
  const count = isNum(options?.count) && options.count > 0 ? options.count : list.length;
  const easing = easeCss(recipe.ease);
  const weighted = keys.some((k) => channel(k, 'w') !== 1);
  const frames = keys.map((k) => ({ offset: k.t, easing, opacity: String(channel(k, 'o')), transform: pose(k, em, perspective), w: channel(k, 'w') }));
  const strokeFrames = (width: number): Keyframe[] =>
    frames.map((f) => ({ offset: f.offset, easing, strokeWidth: `${round(width * f.w, 1)}px` }));

  const started: Animation[] = [];
  list.forEach((letter, j) => {
    const index = options?.indexes && isNum(options.indexes[j]) ? options.indexes[j] : j;
    const timing: KeyframeAnimationOptions = {
      id,
      duration,
      delay: rank(typeof recipe.order === 'string' ? recipe.order : 'forward', index, count) * stagger + extra,
      iterations: recipe.on === 'loop' ? Infinity : 1,
      fill: 'backwards',
    };
    const own = widthOf(letter);
    const group = own === null ? weightGroup(letter) : null;
    cancel(letter, id);
    if (group) cancel(group, id);
    try {
      const keyframes: Keyframe[] = frames.map((f) => {
        const frame: Keyframe = { offset: f.offset, easing, opacity: f.opacity, transform: f.transform };
        if (own !== null) frame.strokeWidth = `${round(own * f.w, 1)}px`;
        return frame;
      });
      if (isSvg(letter)) {
        (letter as SVGElement).style.transformBox = 'fill-box';
        (letter as SVGElement).style.transformOrigin = '50% 100%';
      }
      started.push(letter.animate(keyframes, timing));
      const width = widthOf(group);
      if (group && weighted && width !== null) started.push(group.animate(strokeFrames(width), timing));
    } catch {
      // A letter that cannot animate stays as it is; the others still play.
    }
  });
  return started;
}
