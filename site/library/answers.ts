// Playing recipes on a drawn word without the plays fighting, and answering
// events by rules ("when this happens, play that"), each with a keyboard way.
import { focusable, isActivator, reducedMotion, typingIn } from '../interact/draw';
import type { PimRecipesApi, Recipe, Rule, Shadow } from '../recipes/types';
import type { FireDetail } from './types';
import { keepDepth } from './words';

/** What one letter is playing, and the token of the play waiting behind it. */
interface Slot {
  anims: Animation[];
  /** When the play starts moving (after its delay), in page time. */
  start: number;
  loop: boolean;
  waiting: object | null;
}

export interface Player {
  /** Plays a recipe on chosen letters (all when none are given); returns the letters that play. */
  play(recipe: Recipe, chosen?: number[] | null): number[];
  stop(): void;
}

const running = (a: Animation) => a.playState === 'running' || a.pending;

/**
 * Plays on a word's letters so that, for each chosen letter, a play still
 * waiting to start is cancelled, a running play is let finish and the new one
 * waits for it: at most one play waits behind a letter.
 */
export function player(R: PimRecipesApi, host: Element, letters: Element[], shadow: Element[] | null, style: Shadow | null): Player {
  const slots = letters.map((): Slot => ({ anims: [], start: 0, loop: false, waiting: null }));
  let stopped = false;
  const start = (recipe: Recipe, i: number, rank: number, count: number) => {
    const slot = slots[i];
    slot.waiting = null;
    const id = recipe.id || 'pim-recipe';
    slot.anims = keepDepth(R.play(host, recipe, [letters[i]], { indexes: [rank], count, id }));
    slot.start = performance.now() + R.rank(recipe.order, rank, count) * (recipe.stagger || 0);
    slot.loop = recipe.on === 'loop';
    const twin = shadow?.[i];
    if (twin && style && style.moves !== 'still') {
      keepDepth(R.play(host, recipe, [twin], { indexes: [rank], count, id: `${id}-shadow`, delay: style.moves === 'later' ? style.lag : 0 }));
    }
  };
  return {
    play(recipe, chosen) {
      if (stopped || reducedMotion() || !letters.length) return [];
      const list = chosen && chosen.length ? chosen.filter((i) => i >= 0 && i < letters.length) : letters.map((_l, i) => i);
      const count = list.length;
      const now = performance.now();
      list.forEach((i, rank) => {
        const slot = slots[i];
        slot.waiting = null;
        const live = slot.anims.filter(running);
        // A play still in its delay, or a loop, gives way at once.
        if (live.length && (now < slot.start || slot.loop)) {
          for (const a of slot.anims) a.cancel();
          slot.anims = [];
        }
        const busy = slot.anims.filter(running);
        if (!busy.length) {
          start(recipe, i, rank, count);
          return;
        }
        const token = {};
        slot.waiting = token;
        const go = () => {
          if (slot.waiting === token && !stopped) start(recipe, i, rank, count);
        };
        Promise.all(busy.map((a) => a.finished)).then(go, go);
      });
      return list;
    },
    stop() {
      stopped = true;
      for (const s of slots) s.waiting = null;
    },
  };
}

const KEY_EVENT = /^key-([a-z0-9]|enter|space)$/;
const EVERY_EVENT = /^every-(\d+)s$/;
const HOLD_MS = 500;
const DBL_MS = 400;
const DRAG_PX = 6;

export interface AnswerContext {
  el: HTMLElement;
  letters: Element[];
  rules: Rule[];
  recipeOf(id: string): Recipe | null;
  player: Player;
  signal: AbortSignal;
  /** Calls back each time the element comes into view, until the signal ends. */
  inView(fn: (visible: boolean) => void): void;
}

type Via = FireDetail['via'];

const viaOf = (e: Event): Via => {
  const t = (e as PointerEvent).pointerType;
  return t === 'touch' || t === 'pen' || t === 'mouse' ? t : 'mouse';
};

/** Words that answer keys of their own, so that their Return and Space stay their own. */
const keyWords = new WeakSet<Element>();

const answersKeys = (el: Element, signal: AbortSignal): void => {
  keyWords.add(el);
  signal.addEventListener('abort', () => keyWords.delete(el), { once: true });
};

/**
 * Whether Return and Space pressed on the target belong to it: a control
 * (a button, a link) or another word that answers them.
 */
function takesKeys(target: EventTarget | null, el: Element): boolean {
  const t = target as Element | null;
  if (!t || typeof t.matches !== 'function' || t === el) return false;
  return isActivator(t) || keyWords.has(t);
}

/** Wires the rules to the element's events; every answer dispatches "pim:fire". */
export function answer(ctx: AnswerContext): void {
  const { el, letters, rules, signal } = ctx;
  const opts = { signal };
  focusable(el);
  answersKeys(el, signal);
  const n = letters.length;
  let keyLetter = Math.floor((n - 1) / 2);
  const fired = new Set<number>();
  const hasRule = (when: string) => rules.some((r) => r.when === when);

  const centres = () => letters.map((l) => {
    const r = l.getBoundingClientRect();
    return r.left + r.width / 2;
  });

  const choose = (rule: Rule, x: number | null): number[] | null => {
    if (rule.who === 'all' || n < 2) return null;
    const cs = centres();
    const at = x ?? cs[keyLetter] ?? cs[Math.floor((n - 1) / 2)];
    let nearest = 0;
    cs.forEach((c, i) => {
      if (Math.abs(c - at) < Math.abs(cs[nearest] - at)) nearest = i;
    });
    if (rule.who === 'one') return [nearest];
    const spacing = (Math.abs(cs[n - 1] - cs[0]) / (n - 1)) * 1.5;
    const near = cs.map((c, i) => (Math.abs(c - at) <= spacing ? i : -1)).filter((i) => i >= 0);
    return near.length ? near : [nearest];
  };

  const fire = (when: string, via: Via, x: number | null = null) => {
    const index = rules.findIndex((r) => r.when === when);
    if (index < 0) return;
    const rule = rules[index];
    if (rule.often === 'once') {
      if (fired.has(index)) return;
      fired.add(index);
    }
    const recipe = ctx.recipeOf(rule.play);
    const chosen = choose(rule, x);
    const played = recipe ? ctx.player.play(recipe, chosen) : [];
    const detail: FireDetail = { index, when: rule.when, play: rule.play, who: rule.who, via, letters: played };
    el.dispatchEvent(new CustomEvent('pim:fire', { bubbles: true, detail }));
  };

  // Pointer: hover, press, hold and drag.
  let down: { x: number; y: number; dragged: boolean } | null = null;
  let holdTimer = 0;
  const clearHold = () => {
    clearTimeout(holdTimer);
    holdTimer = 0;
  };
  signal.addEventListener('abort', clearHold, { once: true });
  el.addEventListener('pointerenter', (e) => {
    if (e.pointerType !== 'touch') fire('hover', viaOf(e), e.clientX);
  }, opts);
  el.addEventListener('pointerdown', (e) => {
    if (!e.isPrimary || e.button !== 0) return;
    down = { x: e.clientX, y: e.clientY, dragged: false };
    fire('press', viaOf(e), e.clientX);
    if (hasRule('hold')) {
      clearHold();
      const via = viaOf(e);
      const x = e.clientX;
      holdTimer = window.setTimeout(() => {
        holdTimer = 0;
        fire('hold', via, x);
      }, HOLD_MS);
    }
  }, opts);
  el.addEventListener('pointermove', (e) => {
    if (!down || down.dragged || Math.hypot(e.clientX - down.x, e.clientY - down.y) <= DRAG_PX) return;
    down.dragged = true;
    fire('drag', viaOf(e), e.clientX);
  }, { signal, passive: true });
  const up = () => {
    down = null;
    clearHold();
  };
  el.addEventListener('pointerup', up, opts);
  el.addEventListener('pointercancel', up, opts);
  el.addEventListener('pointerleave', () => {
    if (holdTimer && down) clearHold();
  }, opts);
  el.addEventListener('click', (e) => fire('click', e.detail === 0 ? 'keyboard' : viaOf(e), e.detail === 0 ? null : e.clientX), opts);
  el.addEventListener('dblclick', (e) => fire('dbl', viaOf(e), e.clientX), opts);
  el.addEventListener('focus', () => {
    fire('focus', 'keyboard');
    let visible = false;
    try {
      visible = el.matches(':focus-visible');
    } catch {
      visible = false;
    }
    if (visible) fire('hover', 'keyboard');
  }, opts);

  // Keyboard ways on the element.
  let lastEnter = -Infinity;
  let spaceHold = 0;
  el.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      if (n > 1) keyLetter = Math.max(0, Math.min(n - 1, keyLetter + (e.key === 'ArrowRight' ? 1 : -1)));
      if (hasRule('drag')) fire('drag', 'keyboard');
      if (rules.length) e.preventDefault();
      return;
    }
    if (e.key !== 'Enter' && e.key !== ' ') return;
    if (e.key === ' ') e.preventDefault();
    if (e.repeat) return;
    fire('press', 'keyboard');
    if (e.key === 'Enter') {
      if (!isActivator(el)) fire('click', 'keyboard');
      const now = performance.now();
      if (now - lastEnter < DBL_MS) {
        lastEnter = -Infinity;
        fire('dbl', 'keyboard');
      } else lastEnter = now;
    } else if (hasRule('hold')) {
      clearTimeout(spaceHold);
      spaceHold = window.setTimeout(() => {
        spaceHold = 0;
        fire('hold', 'keyboard');
      }, HOLD_MS);
    }
  }, opts);
  el.addEventListener('keyup', (e) => {
    if (e.key === ' ' && spaceHold) {
      clearTimeout(spaceHold);
      spaceHold = 0;
    }
  }, opts);
  signal.addEventListener('abort', () => clearTimeout(spaceHold), { once: true });

  // Keys anywhere on the page, but not while typing in a field.
  const keyRules = rules.filter((r) => KEY_EVENT.test(r.when));
  if (keyRules.length) {
    document.addEventListener('keydown', (e) => {
      if (e.repeat || e.ctrlKey || e.metaKey || e.altKey || e.shiftKey || typingIn(e.target)) return;
      const key = e.key === 'Enter' ? 'enter' : e.key === ' ' ? 'space' : e.key.toLowerCase();
      if ((key === 'enter' || key === 'space') && takesKeys(e.target, el)) return;
      if (keyRules.some((r) => r.when === `key-${key}`)) fire(`key-${key}`, 'keyboard');
    }, opts);
  }

  // Time and view.
  let visible = false;
  const every = rules.map((r) => EVERY_EVENT.exec(r.when)).filter((m): m is RegExpExecArray => !!m);
  if (hasRule('view') || every.length) {
    ctx.inView((v) => {
      visible = v;
      if (v) fire('view', 'auto');
    });
  }
  for (const m of every) {
    const when = m[0];
    const id = window.setInterval(() => {
      if (!el.isConnected) {
        clearInterval(id);
        return;
      }
      if (visible && document.visibilityState === 'visible') fire(when, 'auto');
    }, Number(m[1]) * 1000);
    signal.addEventListener('abort', () => clearInterval(id), { once: true });
  }
  if (hasRule('open')) {
    const id = window.setTimeout(() => fire('open', 'auto'), 60);
    signal.addEventListener('abort', () => clearTimeout(id), { once: true });
  }
}

/** Plays an interaction recipe on its own event, with its keyboard way. */
export function onItsEvent(el: HTMLElement, recipe: Recipe, play: () => void, signal: AbortSignal): void {
  focusable(el);
  if (recipe.on === 'press' || recipe.on === 'click') answersKeys(el, signal);
  const opts = { signal };
  switch (recipe.on) {
    case 'hover':
      el.addEventListener('pointerenter', (e) => e.pointerType !== 'touch' && play(), opts);
      el.addEventListener('focus', play, opts);
      break;
    case 'focus':
      el.addEventListener('focus', play, opts);
      break;
    case 'press':
      el.addEventListener('pointerdown', (e) => e.isPrimary && e.button === 0 && play(), opts);
      el.addEventListener('keydown', (e) => {
        if (e.key !== 'Enter' && e.key !== ' ') return;
        if (e.key === ' ') e.preventDefault();
        if (!e.repeat) play();
      }, opts);
      break;
    case 'click':
      el.addEventListener('click', play, opts);
      if (!isActivator(el)) {
        el.addEventListener('keydown', (e) => {
          if (e.key === 'Enter' && !e.repeat) play();
        }, opts);
      }
      break;
  }
}
