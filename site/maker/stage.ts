// The maker's stage: the word mounted by the public library, frozen in one
// moment's pose (its shadow too), and played whole on demand.
import { pose as poseOf } from '../recipes/play';
import type { PimRecipesApi, Recipe, RecipeKey } from '../recipes/types';
import { keepDepth } from '../library/words';
import type { KernwellLibraryApi } from '../library/types';
import type { Draft } from './types';

const PLAY_ID = 'maker-play';
const SVG_NS = 'http://www.w3.org/2000/svg';

export function reducedMotion(): boolean {
  try {
    return matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

const chan = (key: RecipeKey, c: keyof RecipeKey, rest: number): number => (typeof key[c] === 'number' && Number.isFinite(key[c]) ? (key[c] as number) : rest);

/** What the word is drawn from: when this changes the word is drawn again, otherwise only posed. */
export function drawnFrom(d: Draft, R: PimRecipesApi): string {
  const r = d.recipe;
  return JSON.stringify([d.word, d.font, R.is3d(r), typeof r.body === 'number' ? r.body : 0, r.shadow ?? null]);
}

/** A recipe that passes the rules and draws the word as the draft would (flat or in boxes, with its body). */
function stageRecipe(r: Recipe, R: PimRecipesApi): Recipe {
  const deep = R.is3d(r);
  const body = typeof r.body === 'number' && r.body > 0 ? Math.min(0.3, r.body) : 0;
  const proxy: Recipe = {
    id: 'maker-stage', name: 'Stage', kind: 'motion', on: 'load', duration: 150, stagger: 0, ease: 'linear', order: 'forward',
    keys: deep && !body ? [{ t: 0, rx: 1 }, { t: 1 }] : [{ t: 0 }, { t: 1 }],
  };
  if (deep && body) proxy.body = body;
  return proxy;
}

export class Stage {
  el: HTMLElement | null = null;
  letters: Element[] = [];
  shadowLetters: Element[] = [];
  private drawn = '';
  /** The word's em in pixels, read once per drawing. */
  private em = 16;
  private token = 0;
  private timer = 0;
  private posable: Posable = posable([]);
  playing = false;

  constructor(private K: KernwellLibraryApi, private R: PimRecipesApi, readonly host: HTMLElement) {}

  /** Draws the word again when what it is drawn from changed, then poses it at the key. */
  async show(d: Draft, key: number): Promise<void> {
    const from = drawnFrom(d, this.R);
    if (from !== this.drawn || !this.el) {
      this.drawn = from;
      const token = ++this.token;
      const shadow = d.recipe.shadow ?? null;
      const el = this.K.mount(this.host, { text: d.word, font: d.font, recipe: stageRecipe(d.recipe, this.R), shadow });
      this.el = el;
      const letters = await this.K.ready(el);
      if (token !== this.token) return;
      this.stopAnimations();
      this.em = parseFloat(getComputedStyle(el).fontSize) || 16;
      this.letters = letters ?? [];
      const back = el.querySelector('.pim-shadow');
      this.shadowLetters = back ? Array.from(back.querySelectorAll('.pim-box')) : [];
      if (back && !this.shadowLetters.length) this.shadowLetters = Array.from(back.querySelectorAll('g.L'));
      if (back && !this.shadowLetters.length) this.shadowLetters = Array.from(back.querySelectorAll('.pim-live > span:not(.pim-base)'));
      // What a pose writes is found once per drawing; a pose then writes only the values that change.
      const still = this.R.shadow(d.recipe.shadow ?? {});
      const posed = 'moves' in still && still.moves !== 'still' ? [...this.letters, ...this.shadowLetters] : this.letters;
      this.posable = posable(posed as Array<HTMLElement | SVGElement>);
    }
    if (!this.playing) this.pose(d, key);
  }

  private stopAnimations(): void {
    if (!this.el || typeof this.el.getAnimations !== 'function') return;
    for (const a of this.el.getAnimations({ subtree: true })) a.cancel();
  }

  /** Every letter (and the shadow's, unless it stays still) as the recipe has it at this key. */
  pose(d: Draft, index: number): void {
    const r = d.recipe;
    const key = r.keys[Math.max(0, Math.min(r.keys.length - 1, index))];
    if (!this.el || !key) return;
    const em = this.em;
    const perspective = this.R.is3d(r) ? Math.round((typeof r.view === 'number' ? r.view : 8) * em) : null;
    const transform = poseOf(key, em, perspective);
    setPose(this.posable, transform, chan(key, 'o', 1), chan(key, 'w', 1));
  }

  /** Plays the whole recipe; calls done after the word's time plus 350 ms (not when stopped). */
  play(d: Draft, done: () => void): void {
    this.stop();
    if (!this.el) return;
    this.playing = true;
    setPose(this.posable, '', 1, 1);
    const r = d.recipe;
    keepDepth(this.R.play(this.el, r, this.letters, { id: PLAY_ID }));
    const s = this.R.shadow(r.shadow ?? {});
    const lag = 'moves' in s && s.moves === 'later' ? s.lag : 0;
    if (r.shadow && 'moves' in s && s.moves !== 'still' && this.shadowLetters.length) {
      keepDepth(this.R.play(this.el, r, this.shadowLetters, { id: `${PLAY_ID}-shadow`, delay: lag }));
    }
    const n = Math.max(1, this.letters.length);
    const total = r.duration + r.stagger * (n - 1) + lag + 350;
    this.timer = window.setTimeout(() => {
      this.playing = false;
      done();
    }, total);
  }

  stop(): void {
    clearTimeout(this.timer);
    this.playing = false;
    this.stopAnimations();
  }

  /** Removes the word and its listeners. */
  clear(): void {
    this.stop();
    this.K.mount(this.host, { text: ' ', still: true });
    this.host.replaceChildren();
    this.el = null;
    this.drawn = '';
  }
}

function widthOf(el: Element | null): number | null {
  const v = el ? parseFloat(el.getAttribute('stroke-width') ?? '') : NaN;
  return Number.isFinite(v) && v > 0 ? v : null;
}

/** The letters a pose moves, the parts it fades (with their own opacity) and the groups it weighs (with their own width), and what it last wrote. */
export interface Posable {
  letters: Array<HTMLElement | SVGElement>;
  fades: Array<{ el: HTMLElement | SVGElement; base: number }>;
  strokes: Array<{ el: SVGElement; width: number }>;
  last: { transform: string | null; o: number | null; w: number | null };
}

/** Finds once what posing these letters writes: a box fades on its face and copies, a letter weighs on its stroke group. */
export function posable(letters: Array<HTMLElement | SVGElement>): Posable {
  const out: Posable = { letters, fades: [], strokes: [], last: { transform: null, o: null, w: null } };
  for (const letter of letters) {
    if (letter.namespaceURI === SVG_NS) {
      letter.style.transformBox = 'fill-box';
      letter.style.transformOrigin = '50% 100%';
    }
    if (letter.classList.contains('pim-box')) {
      for (const part of Array.from(letter.children) as HTMLElement[]) out.fades.push({ el: part, base: Number(part.dataset.o ?? 1) });
    } else out.fades.push({ el: letter, base: 1 });
    const own = widthOf(letter);
    const group = own === null ? letter.querySelector('[data-pim-weight]') ?? letter.querySelector('[stroke-width]') : letter;
    const width = widthOf(group);
    if (group && width !== null) out.strokes.push({ el: group as SVGElement, width });
  }
  return out;
}

/** Poses the letters: movement, fade and weight, each written only when it changed since the last pose. */
export function setPose(p: Posable, transform: string, o: number, w: number): void {
  if (p.last.transform !== transform) {
    for (const l of p.letters) l.style.transform = transform;
    p.last.transform = transform;
  }
  if (p.last.o !== o) {
    for (const f of p.fades) f.el.style.opacity = f.base === 1 && o === 1 ? '' : String(Math.round(f.base * o * 1000) / 1000);
    p.last.o = o;
  }
  if (p.last.w !== w) {
    for (const s of p.strokes) s.el.style.strokeWidth = w === 1 ? '' : `${Math.round(s.width * w * 10) / 10}px`;
    p.last.w = w;
  }
}
