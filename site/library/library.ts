// The public motion library: arms every element that carries its attributes,
// draws the word from a font's strokes (or as live text) and plays a preset,
// a recipe from the book or the page's own, with its shadow and its answers.
import type { MotionSettings, PimMotionApi } from '../../shared/motion/types';
import { collapse, reducedMotion, sizeSvg, svgNode } from '../interact/draw';
import type { PimInteractApi } from '../interact/types';
import type { PimRecipesApi, Recipe, Rule, Shadow } from '../recipes/types';
import { answer, onItsEvent, player, type Player } from './answers';
import { fontPlan, openFamilyCss, withDisplay, type FontPlan } from './fonts';
import type { Drawn, KernwellLibraryApi, MountOptions } from './types';
import { drawSteps, STEP_LETTERS } from './steps';
import { drawWord, stackUp } from './words';

const PREFIX = 'kernwell.js: ';
const SELECTOR = '[data-pim],[data-pim-on],[data-pim-recipe],[data-pim-shadow]';
const PRESET_DURATION: Record<string, number> = { write: 1600, ink: 1400, weight: 2400, wave: 1400, bounce: 900, rise: 700, type: 60 };
/** The most characters a word may have to be drawn; a longer one stays plain text. */
export const LONGEST = 10000;
/** The bottom 10% of the viewport does not count as in view. */
const VIEW_MARGIN = '0px 0px -10% 0px';

export const warn = (msg: string): void => console.warn(PREFIX + msg);

/** Presets that move the strokes themselves, so live text cannot play them. */
const STROKE_PRESETS = ['write', 'ink', 'weight'];

interface Word {
  controller: AbortController;
  drawn: Drawn | null;
  ready: Promise<Element[] | null>;
  settle: (letters: Element[] | null) => void;
  armed: boolean;
  recipe: Recipe | null;
  player: Player | null;
  /** Plays a word drawn in steps again from its start. */
  again: (() => void) | null;
}

export interface LibraryDeps {
  win: Window;
  M: PimMotionApi;
  R: PimRecipesApi | null;
  /** The word interactions, fetched on first use. */
  I: () => Promise<PimInteractApi | null>;
  house: readonly Recipe[];
  version: number;
}

/** The direction the element's line is set in. */
const dirOf = (el: Element): 'ltr' | 'rtl' => {
  try {
    return getComputedStyle(el).direction === 'rtl' ? 'rtl' : 'ltr';
  } catch {
    return 'ltr';
  }
};

const isObj = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const isNonNeg = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v >= 0;

/** A number attribute, or undefined when it is not one. */
function numAttr(el: Element, name: string): number | undefined {
  const raw = el.getAttribute(name);
  if (raw === null || raw.trim() === '') return undefined;
  const v = Number(raw);
  return isNonNeg(v) ? v : undefined;
}

const MOTION_EXAMPLE = `{"preset":"wave","duration":1200,"loop":true}`;

/** The preset's settings from the motion object and the attributes, numbers checked; problems go to say. */
export function presetSettings(el: Element, M: PimMotionApi, say: (msg: string) => void = () => undefined): MotionSettings & { preset: string; font: string; play: string } {
  let motion: Record<string, unknown> = {};
  const raw = el.getAttribute('data-pim-motion');
  if (raw !== null && raw.trim() !== '') {
    let parsed: unknown;
    try {
      parsed = JSON.parse(raw);
    } catch {
      say(`data-pim-motion isn't valid JSON, so the preset plays with its own settings. Write one object, as ${MOTION_EXAMPLE}.`);
    }
    if (isObj(parsed)) motion = parsed;
    else if (parsed !== undefined) say(`data-pim-motion is one JSON object, as ${MOTION_EXAMPLE}.`);
  }
  const named = typeof motion.preset === 'string' ? motion.preset : el.getAttribute('data-pim');
  const preset = named && Object.prototype.hasOwnProperty.call(M.PRESETS, named) ? named : 'write';
  if (named && preset !== named) say(`there's no preset or recipe called "${named.slice(0, 32)}" in kernwell.js, so the word writes on. The presets are ${Object.keys(M.PRESETS).join(', ')}; kernwell.recipes() lists the recipes.`);
  const duration = isNonNeg(motion.duration) ? motion.duration : numAttr(el, 'data-pim-duration') ?? PRESET_DURATION[preset];
  const stagger = isNonNeg(motion.stagger) ? motion.stagger : numAttr(el, 'data-pim-stagger') ?? (preset === 'type' ? 90 : 60);
  const ease = typeof motion.ease === 'string' ? motion.ease : el.getAttribute('data-pim-ease') ?? 'smooth';
  const loop = typeof motion.loop === 'boolean' ? motion.loop : el.hasAttribute('data-pim-loop');
  const font = typeof motion.font === 'string' ? motion.font : el.getAttribute('data-pim-font') ?? 'display';
  const play = el.getAttribute('data-pim-play');
  return { preset, duration, stagger, ease, loop, font, play: play === 'load' || play === 'hover' ? play : 'view' };
}

export function createLibrary(deps: LibraryDeps): KernwellLibraryApi {
  const { win, M, R } = deps;
  const words = new WeakMap<Element, Word>();
  const mounted = new WeakMap<Element, HTMLElement>();
  // A mistake in the page's markup is said once, however many words repeat it.
  const said = new Set<string>();
  const warnOnce = (msg: string): void => {
    if (said.has(msg)) return;
    said.add(msg);
    warn(msg);
  };

  // The book: every house recipe that passes the rules, by id, checked when it is first used
  // (a page of presets never pays for the check).
  let checkedBook: Map<string, Recipe> | null = null;
  const theBook = (): Map<string, Recipe> => {
    if (checkedBook) return checkedBook;
    checkedBook = new Map<string, Recipe>();
    if (R) for (const r of deps.house) if (isObj(r) && R.validate(r).length === 0) checkedBook.set(r.id, r);
    return checkedBook;
  };
  const book = {
    get: (id: string) => theBook().get(id),
    has: (id: string) => theBook().has(id),
  };
  const bookList = () => Array.from(theBook().values());
  const nameOf = (id: string) => book.get(id)?.name;
  /** A preset's name is never a recipe's id (recipes may not take it). */
  const isPreset = (name: string | null): boolean => !!name && Object.prototype.hasOwnProperty.call(M.PRESETS, name);

  const wordOf = (el: Element): Word => {
    let w = words.get(el);
    if (!w) {
      let settle: (l: Element[] | null) => void = () => undefined;
      const ready = new Promise<Element[] | null>((res) => (settle = res));
      w = { controller: new AbortController(), drawn: null, ready, settle, armed: false, recipe: null, player: null, again: null };
      words.set(el, w);
    }
    return w;
  };

  /** After a failure the element may be armed and drawn again. */
  const release = (el: Element, w: Word) => {
    w.controller.abort();
    w.settle(null);
    words.delete(el);
  };

  const seen = (el: Element, signal: AbortSignal, fn: (visible: boolean) => void, once: boolean) => {
    const IO = (win as Window & { IntersectionObserver?: typeof IntersectionObserver }).IntersectionObserver;
    if (typeof IO !== 'function') {
      fn(true);
      return;
    }
    let was = false;
    const io = new IO((entries) => {
      const v = entries.some((e) => e.isIntersecting);
      if (v !== was) {
        was = v;
        fn(v);
        if (v && once) io.disconnect();
      }
    }, { rootMargin: VIEW_MARGIN });
    io.observe(el);
    signal.addEventListener('abort', () => io.disconnect(), { once: true });
  };

  /** Whether the element is in view now, the bottom 10% of the viewport not counting. */
  const inViewNow = (el: Element): boolean => {
    const r = el.getBoundingClientRect();
    const h = win.innerHeight || document.documentElement.clientHeight;
    const w = win.innerWidth || document.documentElement.clientWidth;
    return r.width > 0 && r.height > 0 && r.bottom > 0 && r.top < h * 0.9 && r.right > 0 && r.left < w;
  };

  const textOf = (el: Element): string => {
    const text = collapse(el.getAttribute('aria-label')) || collapse(el.textContent);
    if (text) el.setAttribute('aria-label', text);
    return text;
  };

  /** A word too long to draw stays as it is, plain text, and says so once. */
  const tooLong = (text: string): boolean => {
    if (text.length <= LONGEST || Array.from(text).length <= LONGEST) return false;
    warn(`this text is longer than ${LONGEST} characters, so it stays plain text. Split it into shorter words or lines.`);
    return true;
  };

  // ---- presets ----

  async function drawPreset(el: HTMLElement, w: Word): Promise<void> {
    const s = presetSettings(el, M, warnOnce);
    const text = textOf(el);
    if (!text || tooLong(text)) {
      w.settle(null);
      return;
    }
    const plan = await fontPlan(M, s.font);
    if (w.controller.signal.aborted) return;
    if (plan.live) {
      const preset = M.PRESETS[s.preset as keyof typeof M.PRESETS]?.html ? s.preset : 'rise';
      if (preset !== s.preset && STROKE_PRESETS.includes(s.preset)) {
        warnOnce(`${s.preset} moves the strokes themselves, so live text in font "${s.font}" plays rise instead. Draw it in a stroke font (data-pim-font="display", "nib", "textura" or a strokes file), or pick wave, bounce, rise or type.`);
      }
      const html = M.css(text, { ...s, preset, dir: dirOf(el) });
      if (!html) return;
      const t = document.createElement('template');
      t.innerHTML = html.replace(/^<p /, '<span ').replace(/<\/p>/, '</span>');
      const span = t.content.querySelector<HTMLElement>('.kw-move');
      if (span && plan.family) span.style.fontFamily = openFamilyCss(plan.family);
      el.replaceChildren(t.content);
      // The letters in reading order (a right-to-left line shows them the other way round).
      const boxes = span ? Array.from(span.querySelectorAll<HTMLElement>('span[style*="--i"]')) : [];
      const order = (b: HTMLElement) => parseInt(b.style.getPropertyValue('--i'), 10) || 0;
      w.drawn = { letters: boxes.sort((a, b) => order(a) - order(b)), shadow: null, stack: null };
    } else {
      const layout = M.layout(text, plan.source);
      if (!layout.letters.length) {
        w.settle(null);
        return;
      }
      const wrap = document.createElement('span');
      wrap.className = 'pim-move';
      if (layout.letters.length > STEP_LETTERS && typeof M.svgSteps === 'function') {
        // A long word goes in a part at a time, so the page keeps answering.
        el.replaceChildren(wrap);
        const stepped = drawSteps(M, layout, s, wrap, w.controller.signal);
        w.again = stepped.replay;
        const letters = await stepped.done;
        if (!letters) return;
        w.drawn = { letters, shadow: null, stack: null };
      } else {
        const out = M.svg(layout, s);
        const svg = sizeSvg(svgNode(out.html));
        wrap.append(svg);
        el.replaceChildren(wrap);
        if (reducedMotion()) M.scrub(svg, out.duration);
        w.drawn = { letters: Array.from(svg.querySelectorAll('g.L')), shadow: null, stack: null };
      }
    }
    w.settle(w.drawn.letters);
  }

  async function armPreset(el: HTMLElement, w: Word): Promise<void> {
    const s = presetSettings(el, M, warnOnce);
    const signal = w.controller.signal;
    const now = () => drawPreset(el, w).catch((err) => fail(el, w, err));
    if (s.play === 'hover') {
      await now();
      const again = () => (w.again ? w.again() : M.replay(el));
      el.addEventListener('pointerenter', again, { signal });
      el.addEventListener('focus', again, { signal });
    } else if (s.play === 'load' || typeof (win as Window & { IntersectionObserver?: unknown }).IntersectionObserver !== 'function') {
      await now();
    } else if (inViewNow(el)) {
      // Already in view: drawn at once rather than a frame later.
      await now();
    } else {
      seen(el, signal, (v) => v && void now(), true);
    }
  }

  // ---- recipes, shadows and answers ----

  /** The element's own recipe, checked; broken says whether one was given and refused. */
  function ownRecipe(raw: string | null): { recipe: Recipe | null; broken: boolean } {
    if (raw === null) return { recipe: null, broken: false };
    let parsed: unknown;
    try {
      parsed = JSON.parse(raw);
    } catch {
      warn("data-pim-recipe isn't valid JSON.");
      return { recipe: null, broken: true };
    }
    return checked(parsed);
  }

  function checked(recipe: unknown): { recipe: Recipe | null; broken: boolean } {
    if (!R) return { recipe: null, broken: true };
    const problems = R.validate(recipe);
    if (problems.length) {
      warn(`this recipe doesn't follow the rules: ${problems[0].msg}`);
      return { recipe: null, broken: true };
    }
    return { recipe: recipe as Recipe, broken: false };
  }

  function readShadow(input: unknown): Shadow | null {
    if (!R || input === null || input === undefined || input === '') return null;
    const s = R.shadow(input);
    if ('problems' in s) {
      for (const p of s.problems) warn(p);
      return null;
    }
    return s;
  }

  interface Scene {
    text: string;
    font: string;
    recipe: Recipe | null;
    shadow: Shadow | null;
    rules: Rule[];
    still: boolean;
    own: Map<string, Recipe>;
  }

  async function drawScene(el: HTMLElement, w: Word, scene: Scene): Promise<void> {
    if (!R) return;
    const signal = w.controller.signal;
    const recipeOf = (id: string) => scene.own.get(id) ?? book.get(id) ?? null;
    const used = [scene.recipe, ...scene.rules.map((r) => recipeOf(r.play))].filter((r): r is Recipe => !!r);
    // With reduced motion the word is drawn flat as well as still.
    const deep = !scene.still && !reducedMotion() && used.some((r) => R.is3d(r));
    const body = deep ? Math.max(0, ...used.map((r) => (typeof r.body === 'number' ? r.body : 0))) : null;
    const plan = await fontPlan(M, scene.font);
    let shadowPlan: FontPlan | null = null;
    if (scene.shadow) shadowPlan = await fontPlan(M, scene.shadow.font);
    if (signal.aborted) return;
    const word = drawWord(M, scene.text, plan, body, dirOf(el));
    if (!word) {
      w.settle(null);
      return;
    }
    let shadowWord = null;
    if (scene.shadow && shadowPlan) {
      const p: FontPlan = shadowPlan.live ? shadowPlan : { ...shadowPlan, source: withDisplay(M, shadowPlan.source) };
      shadowWord = drawWord(M, scene.text, p, body, dirOf(el));
    }
    let stack: HTMLElement | null = null;
    if (shadowWord && scene.shadow) {
      const built = stackUp(word, shadowWord, scene.shadow, R.SHADE[scene.shadow.shade] ?? R.SHADE.mid);
      stack = built.stack;
      el.replaceChildren(stack);
      built.align();
      const fonts = (document as Document & { fonts?: FontFaceSet }).fonts;
      if (fonts) {
        fonts.ready.then(() => !signal.aborted && built.align(), () => undefined);
        fonts.addEventListener('loadingdone', built.align, { signal });
      }
    } else el.replaceChildren(word.node);
    w.drawn = { letters: word.letters, shadow: shadowWord ? shadowWord.letters : null, stack };
    w.recipe = scene.recipe;
    w.player = player(R, el, word.letters, w.drawn.shadow, scene.shadow);
    signal.addEventListener('abort', () => w.player?.stop(), { once: true });
    w.settle(w.drawn.letters);
    if (scene.still) return;

    const p = w.player;
    const recipe = scene.recipe;
    if (scene.rules.length) {
      answer({
        el, letters: word.letters, rules: scene.rules, recipeOf, player: p, signal,
        inView: (fn) => seen(el, signal, fn, false),
      });
      if (recipe && recipe.kind === 'motion') startMotion(el, recipe, p, signal);
    } else if (recipe) {
      if (recipe.kind === 'motion') startMotion(el, recipe, p, signal);
      else onItsEvent(el, recipe, () => p.play(recipe), signal);
    }
  }

  function startMotion(el: HTMLElement, recipe: Recipe, p: Player, signal: AbortSignal): void {
    if (recipe.on === 'view') seen(el, signal, (v) => v && void p.play(recipe), true);
    else p.play(recipe);
  }

  function fail(el: Element, w: Word, err: unknown): void {
    const msg = err instanceof Error ? err.message : String(err);
    warn(`couldn't draw this word (${msg})`);
    release(el, w);
  }

  async function arm(el: HTMLElement): Promise<void> {
    const w = wordOf(el);
    if (w.armed) return;
    w.armed = true;
    try {
      if (tooLong(textOf(el))) {
        w.settle(null);
        return;
      }
      const own = R ? ownRecipe(el.getAttribute('data-pim-recipe')) : { recipe: null, broken: false };
      const named = el.getAttribute('data-pim');
      const recipe = own.recipe ?? (named && !isPreset(named) ? book.get(named) ?? null : null);
      const font = el.getAttribute('data-pim-font') ?? 'display';
      const shadowText = el.getAttribute('data-pim-shadow');
      const shadow = readShadow(shadowText ?? recipe?.shadow);
      const ownBook = new Map<string, Recipe>();
      if (own.recipe) ownBook.set(own.recipe.id, own.recipe);
      const rulesText = el.getAttribute('data-pim-on');
      let rules: Rule[] = [];
      if (rulesText !== null && R) {
        const parsed = R.rules.parse(rulesText, (id: string) => book.has(id) || ownBook.has(id));
        for (const p of parsed.problems) warn(p);
        if (parsed.legacy) {
          await interact(el, w, parsed.legacy, font);
          return;
        }
        rules = parsed.rules;
      }
      const scene: Scene = { text: textOf(el), font, recipe, shadow, rules, still: false, own: ownBook };
      if (!scene.text) {
        w.settle(null);
        return;
      }
      if (R && (rules.length || recipe)) await drawScene(el, w, scene);
      else if (R && (shadow || own.broken)) await drawScene(el, w, { ...scene, recipe: null, still: true });
      else await armPreset(el, w);
    } catch (err) {
      fail(el, w, err);
    }
  }

  /** An older interaction kind goes to the word interactions with the word, the font and the followed field. */
  async function interact(el: HTMLElement, w: Word, kind: string, font: string): Promise<void> {
    const [I, plan] = await Promise.all([deps.I(), fontPlan(M, font)]);
    if (!I || w.controller.signal.aborted) return;
    const input = el.getAttribute('data-pim-input');
    let field: Element | null = null;
    if (input) {
      try {
        field = document.querySelector(input);
      } catch {
        warn(`data-pim-input isn't a selector this page can read: ${input.slice(0, 40)}`);
      }
    }
    const handle = I.attach(el, kind, {
      word: textOf(el) || undefined,
      font: plan.live ? 'display' : plan.key === 'display' || plan.key === 'nib' || plan.key === 'textura' ? plan.key : plan.source,
      input: field,
      signal: w.controller.signal,
    });
    const letters = handle ? handle.letters().map((l) => l.el) : null;
    w.drawn = letters ? { letters, shadow: null, stack: null } : null;
    w.settle(letters);
  }

  function scan(root: ParentNode = document): void {
    const found: HTMLElement[] = [];
    if (root instanceof HTMLElement && root.matches(SELECTOR)) found.push(root);
    root.querySelectorAll<HTMLElement>(SELECTOR).forEach((el) => found.push(el));
    for (const el of found) if (!words.get(el)?.armed) void arm(el);
    // Settings alone arm nothing: say what is missing.
    const loose = '[data-pim-motion]:not([data-pim]),[data-pim-font]:not(' + SELECTOR + '),[data-pim-duration]:not(' + SELECTOR + ')';
    const alone = (root instanceof Element && root.matches(loose)) || !!root.querySelector(loose);
    if (alone) warnOnce('data-pim-motion, data-pim-font and data-pim-duration only set up a word that also has data-pim: add data-pim="write" (or another preset or recipe id) to the same element.');
  }

  function mount(host: Element, options: MountOptions = {}): HTMLElement {
    if (!host || typeof (host as Partial<Element>).replaceChildren !== 'function') {
      throw new TypeError(`${PREFIX}mount needs the element to put the word in, as kernwell.mount(document.getElementById('hero'), {text: 'hello'}); it was given ${host === null ? 'null' : typeof host}.`);
    }
    const old = mounted.get(host);
    if (old) {
      const w = words.get(old);
      if (w) release(old, w);
    }
    const o = isObj(options) ? options : {};
    const el = document.createElement('div');
    el.className = 'pim-mounted';
    const text = collapse(typeof o.text === 'string' ? o.text : '') || 'kernwell';
    el.textContent = text;
    host.replaceChildren(el);
    mounted.set(host, el);
    const w = wordOf(el);
    w.armed = true;
    const own = new Map<string, Recipe>();
    let recipe: Recipe | null = null;
    let still = o.still === true;
    let preset: string | null = null;
    if (typeof o.recipe === 'string') {
      recipe = book.get(o.recipe) ?? null;
      if (!recipe && Object.prototype.hasOwnProperty.call(M.PRESETS, o.recipe)) preset = o.recipe;
      else if (!recipe) {
        warn(`there's no recipe called "${o.recipe.slice(0, 32)}" in kernwell.js, so the word is drawn still. The presets are ${Object.keys(M.PRESETS).join(', ')}; kernwell.recipes() lists the recipes.`);
        still = true;
      }
    } else if (o.recipe) {
      const c = checked(o.recipe);
      recipe = c.recipe;
      if (c.broken) still = true;
      if (recipe) own.set(recipe.id, recipe);
    }
    let rules: Rule[] = [];
    if (typeof o.rules === 'string' && R) {
      const parsed = R.rules.parse(o.rules, (id: string) => book.has(id) || own.has(id));
      for (const p of parsed.problems) warn(p);
      rules = parsed.rules;
    } else if (Array.isArray(o.rules) && R) {
      const parsed = R.rules.parse(rulesAsText(o.rules), (id: string) => book.has(id) || own.has(id));
      for (const p of parsed.problems) warn(p);
      rules = parsed.rules;
    }
    const shadow = readShadow(o.shadow ?? recipe?.shadow ?? null);
    const scene: Scene = { text, font: typeof o.font === 'string' ? o.font : 'display', recipe, shadow, rules, still, own };
    textOf(el);
    if (tooLong(text)) {
      w.settle(null);
      return el;
    }
    if (preset && !rules.length && !shadow) {
      // A preset plays as it does on a page, at once.
      el.setAttribute('data-pim', preset);
      el.setAttribute('data-pim-font', scene.font);
      if (still) {
        drawScene(el, w, { ...scene, still: true }).catch((err) => fail(el, w, err));
        return el;
      }
      drawPreset(el, w).catch((err) => fail(el, w, err));
      return el;
    }
    if (preset) warn(`the preset "${preset}" plays on its own; with rules or a shadow, give a recipe id, as "drift-up". The word is drawn still.`);
    drawScene(el, w, preset ? { ...scene, still: true } : scene).then(() => {
      if (!w.drawn) w.settle(null);
    }, (err) => fail(el, w, err));
    return el;
  }

  /**
   * Rules given as objects, read as their text so that they meet the same
   * checks; who plays is all and how often is always unless given.
   */
  function rulesAsText(list: readonly unknown[]): string {
    const words: string[] = [];
    for (const r of list) {
      const f = isObj(r) ? [r.when, r.play, r.who ?? 'all', r.often ?? 'always'] : [];
      if (f.length && f.every((v) => typeof v === 'string' && /^[\w-]+$/.test(v))) words.push(f.join(':'));
      else warn(`a rule is an object of words, as {when: 'press', play: 'jump', who: 'near', often: 'always'} (who and often may be left out).`);
    }
    return words.join(' ');
  }

  const api: KernwellLibraryApi = {
    scan,
    async draw(element) {
      if (!(element instanceof HTMLElement)) return;
      const w = wordOf(element);
      w.armed = true;
      await drawPreset(element, w).catch((err) => fail(element, w, err));
    },
    replay(element) {
      const w = element ? words.get(element) : undefined;
      if (w?.recipe && w.player) w.player.play(w.recipe);
      else if (w?.again) w.again();
      else if (element) M.replay(element);
    },
    motion: M,
    version: deps.version,
    recipes: () => bookList(),
    recipe: (id) => (typeof id === 'string' ? book.get(id) ?? null : null),
    check: (recipe) => (R ? R.check(recipe, bookList()) : { ok: false, problems: [], nearest: [] }),
    rules: {
      parse: (text) => (R ? R.rules.parse(text, (id: string) => book.has(id)) : { rules: [], problems: [] }),
      text: (rules) => (R ? R.rules.text(rules) : ''),
      say: (rule) => (R ? R.rules.say(rule, nameOf) : ''),
    },
    shadow: (input) => (R ? R.shadow(input) : { problems: [] }),
    ready: (element) => (element && words.has(element) ? words.get(element)!.ready : element?.matches?.(SELECTOR) ? wordOf(element).ready : Promise.resolve(null)),
    mount,
  };
  return api;
}
