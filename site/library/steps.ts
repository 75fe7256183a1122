// A long word drawn a part at a time, so the page keeps answering while a word
// of thousands of letters is drawn: the engine's SVG frame goes in at once,
// then its letters follow a frame's worth at a time.
//
// Its moves are the page's own animations with the engine's frames, on one
// clock, each made only just before its stretch of the cycle begins and let go
// as soon as it ends (its last frame is the letter's resting style). Until
// then a letter holds its first frame as a style of its own. A page restyles
// every running animation on every frame, so a word whose every letter had its
// animation for the whole cycle would cost the whole word on every frame.
import type { Layout, Move, MotionSettings, PimMotionApi } from '../../shared/motion/types';
import { reducedMotion, sizeSvg, svgNode } from '../interact/draw';

/** Words with more letters than this are drawn a part at a time. */
export const STEP_LETTERS = 160;
/** Letters made into one part; parts are added until a frame's budget is spent. */
const PART = 20;
/** Script time spent in one frame, in milliseconds (the rest of the frame is the page's). */
const BUDGET = 8;
/** How far ahead of its start a move's animation is made, in milliseconds. */
const AHEAD = 400;

type Frame = (fn: () => void) => void;

const nextFrame: Frame = (fn) => {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => fn());
  else setTimeout(fn, 16);
};

export interface Stepped {
  /** Resolves to every letter group once the last part is in, or null when the signal stopped it first. */
  done: Promise<Element[] | null>;
  /** Plays the word again from its start. */
  replay(): void;
}

interface Due {
  target: HTMLElement | SVGElement;
  m: Move;
  anim: Animation | null;
}

const now = (): number => {
  const t = document.timeline?.currentTime;
  return typeof t === 'number' ? t : performance.now();
};

/** Sets a keyframe's properties as the element's own style (or clears them). */
function hold(target: HTMLElement | SVGElement, frame: Keyframe, on: boolean): void {
  const style = target.style as unknown as Record<string, string>;
  for (const [p, v] of Object.entries(frame)) {
    if (p === 'offset' || p === 'easing' || p === 'composite') continue;
    style[p] = on ? String(v) : '';
  }
}

/**
 * Draws a layout's SVG into a wrapper in steps. The first part is placed with
 * the frame at once, the rest on later frames. With reduced motion nothing
 * moves: every letter shows finished.
 */
export function drawSteps(
  M: PimMotionApi,
  layout: Layout,
  settings: MotionSettings,
  wrap: HTMLElement,
  signal: AbortSignal,
  opts: { frame?: Frame; budget?: number } = {},
): Stepped {
  const steps = M.svgSteps(layout, settings);
  const svg = sizeSvg(svgNode(steps.frame));
  const ink = svg.querySelector('svg > g[fill]') ?? svg;
  wrap.replaceChildren(svg);
  const frame = opts.frame ?? nextFrame;
  const budget = opts.budget ?? BUDGET;
  const still = reducedMotion();
  const { T, loop } = steps.cycle;
  const letters: Element[] = [];
  /** Every move, in the order they start (the plan's order). */
  const dues: Due[] = [];
  let next = 0;
  let live = 0;
  /** The timeline time the cycle began. */
  let origin = now();
  let at = 0;
  let ticking = false;
  /**
   * Parts added in one frame. Styling and laying out the letters added comes
   * after the script's own time, so the count follows how long frames take.
   */
  let perFrame = 4;
  let lastTick = 0;

  const addPart = (): void => {
    const to = Math.min(steps.count, at + PART);
    const { groups, moves } = steps.letters(at, to);
    const part = svgNode('<svg>' + groups + '</svg>');
    const added = Array.from(part.children);
    ink.append(...added);
    letters.push(...added);
    const first = to - added.length;
    at = to;
    const t = still ? Infinity : now() - origin;
    for (const m of moves) {
      const g = added[m.i - first] as SVGElement | undefined;
      const target = (m.k === null ? g : g?.children[m.k]) as SVGElement | undefined;
      if (!target) continue;
      // Each moving part comes holding its first frame until it starts; a move already over lets it rest.
      const over = t >= m.delay + m.duration;
      if (over) hold(target, m.frames[0], false);
      if (!still && (!over || loop)) dues.push({ target, m, anim: null });
    }
  };

  const start = (d: Due): void => {
    const a = d.target.animate(d.m.frames, { delay: d.m.delay, duration: d.m.duration, easing: 'linear', fill: 'both' });
    a.startTime = origin;
    d.anim = a;
    live++;
    a.addEventListener('finish', () => {
      if (d.anim !== a) return;
      // Its last frame is the resting style: the animation goes, and with it the work it costs.
      hold(d.target, d.m.frames[0], false);
      a.cancel();
      d.anim = null;
      live--;
    });
  };

  /** Starts the cycle again: every letter back to its first frame, every move due again. */
  const again = (): void => {
    for (const d of dues) {
      if (d.anim) {
        d.anim.cancel();
        d.anim = null;
      }
      hold(d.target, d.m.frames[0], true);
    }
    live = 0;
    next = 0;
    origin = now();
  };

  const tick = (): void => {
    if (signal.aborted || !svg.isConnected) {
      ticking = false;
      return;
    }
    const t0 = performance.now();
    if (lastTick) {
      const gap = t0 - lastTick;
      perFrame = gap > 25 ? Math.max(1, Math.floor(perFrame * 0.7)) : gap < 20 ? perFrame + 1 : perFrame;
    }
    lastTick = t0;
    for (let n = 0; n < perFrame && at < steps.count && performance.now() - t0 < budget; n++) addPart();
    if (!still) {
      let t = now() - origin;
      if (loop && t >= T && at >= steps.count) {
        again();
        t = 0;
      }
      while (next < dues.length && dues[next].m.delay <= t + AHEAD && performance.now() - t0 < budget) {
        const d = dues[next++];
        if (t < d.m.delay + d.m.duration) start(d);
        else hold(d.target, d.m.frames[0], false);
      }
    }
    if (at < steps.count || (!still && (loop || next < dues.length || live > 0))) frame(tick);
    else ticking = false;
  };

  const run = (): void => {
    if (ticking) return;
    ticking = true;
    frame(tick);
  };

  addPart();
  const done = new Promise<Element[] | null>((resolve) => {
    const wait = (): void => {
      if (signal.aborted) resolve(null);
      else if (at >= steps.count) resolve(letters);
      else frame(wait);
    };
    wait();
  });
  run();
  return {
    done,
    replay() {
      if (still || signal.aborted) return;
      again();
      run();
    },
  };
}
