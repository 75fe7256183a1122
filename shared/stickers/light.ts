// Stickers catch the light. Every element with the class "stk-lit" on the page
// carries its light as the custom properties --lx and --ly (0 to 1 across its
// box), which the style sheet turns into a shine. While the pointer moved in the
// last 2500 ms, each sticker on screen eases towards the pointer, a fifth of the
// way a frame; otherwise the light drifts on its own, a sixteenth of the way a
// frame at most every 32 ms, and rests once the pointer has been still for 20
// seconds. Stickers more than 240 pixels off screen are left alone;
// with reduced motion the light holds still.

export const LIGHT_FRAME_MS = 32;
export const POINTER_MS = 2500;
export const REST_MS = 20000;
export const NEAR_PX = 240;
export const LIGHT_REST = { x: 0.5, y: 0.42 } as const;

/** The drift's aim for a sticker at a time. */
export function driftAt(t: number, index: number): { x: number; y: number } {
  const k = t / 3400 + 1.3 * index;
  return { x: 0.5 + 0.42 * Math.sin(k), y: 0.42 + 0.22 * Math.sin(2 * k) };
}

/** One step of the light towards an aim: a fraction of the way. */
export function easeTo(from: number, to: number, part: number): number {
  return from + (to - from) * part;
}

interface Lit {
  el: HTMLElement;
  index: number;
  x: number;
  y: number;
}

export interface Light {
  /** Looks for stickers again (after a page painted some). */
  refresh(root?: ParentNode): void;
  /** Stops listening and leaves the lights as they are. */
  stop(): void;
  /** Runs one frame at a time (for the bench): the script's work of one frame. */
  frame(now: number): void;
}

export function createLight(win: Window = window): Light {
  const doc = win.document;
  const lits = new Map<HTMLElement, Lit>();
  const near = new Set<HTMLElement>();
  let pointer: { x: number; y: number; at: number } | null = null;
  let lastPointer = -Infinity;
  let started = win.performance.now();
  let raf = 0;
  let lastFrame = -Infinity;
  const reduced = (): boolean => {
    try {
      return win.matchMedia('(prefers-reduced-motion: reduce)').matches;
    } catch {
      return false;
    }
  };
  const IO = (win as Window & { IntersectionObserver?: typeof IntersectionObserver }).IntersectionObserver;
  const io =
    typeof IO === 'function'
      ? new IO(
          (entries: IntersectionObserverEntry[]) => {
            for (const e of entries) {
              const el = e.target as HTMLElement;
              if (e.isIntersecting) near.add(el);
              else near.delete(el);
            }
            wake();
          },
          { rootMargin: `${NEAR_PX}px` },
        )
      : null;

  const last = new Map<string, { x: number; y: number }>();
  const paint = (l: Lit): void => {
    if (l.el.dataset.key) last.set(l.el.dataset.key, { x: l.x, y: l.y });
    l.el.style.setProperty('--lx', l.x.toFixed(3));
    l.el.style.setProperty('--ly', l.y.toFixed(3));
  };

  const frame = (now: number): void => {
    const moving = pointer !== null && now - lastPointer < POINTER_MS;
    // Every box is read before any light is written, so one frame lays the page out once.
    const boxes = moving ? Array.from(near, (el) => [el, el.getBoundingClientRect()] as const) : null;
    if (boxes) {
      for (const [el, r] of boxes) {
        const l = lits.get(el);
        if (!l || !r.width || !r.height) continue;
        const tx = (pointer!.x - r.left) / r.width;
        const ty = (pointer!.y - r.top) / r.height;
        l.x = easeTo(l.x, Math.max(-0.5, Math.min(1.5, tx)), 1 / 5);
        l.y = easeTo(l.y, Math.max(-0.5, Math.min(1.5, ty)), 1 / 5);
        paint(l);
      }
      return;
    }
    for (const el of near) {
      const l = lits.get(el);
      if (!l) continue;
      const aim = driftAt(now, l.index);
      l.x = easeTo(l.x, aim.x, 1 / 16);
      l.y = easeTo(l.y, aim.y, 1 / 16);
      paint(l);
    }
  };

  const tick = (): void => {
    // The page's own clock (the frame's time stamp may run on another base in some engines).
    const now = win.performance.now();
    raf = 0;
    if (reduced() || !near.size) return;
    // The drift rests 20 seconds after the pointer last moved (or after the page started, without one).
    if (now - Math.max(lastPointer, started) > REST_MS) {
      doc.documentElement.removeAttribute('data-stk-light');
      return;
    }
    // Following the pointer, every frame; drifting, at most every 32 ms.
    const following = pointer !== null && now - lastPointer < POINTER_MS;
    if (following || now - lastFrame >= LIGHT_FRAME_MS) {
      lastFrame = now;
      frame(now);
    }
    raf = win.requestAnimationFrame(tick);
  };

  function wake(): void {
    if (raf || reduced() || !near.size) return;
    doc.documentElement.setAttribute('data-stk-light', 'on');
    raf = win.requestAnimationFrame(tick);
  }

  const onMove = (e: PointerEvent): void => {
    pointer = { x: e.clientX, y: e.clientY, at: e.timeStamp };
    lastPointer = win.performance.now();
    wake();
  };
  win.addEventListener('pointermove', onMove, { passive: true });

  const api: Light = {
    refresh(root: ParentNode = doc) {
      const seen = new Set<HTMLElement>();
      root.querySelectorAll<HTMLElement>('.stk-lit').forEach((el, i) => {
        seen.add(el);
        if (lits.has(el)) return;
        const index = Number(el.dataset.stkIndex ?? i) || 0;
        // A sticker painted again keeps the light it had.
        const had = el.dataset.key ? last.get(el.dataset.key) : undefined;
        const l: Lit = { el, index, x: had ? had.x : LIGHT_REST.x, y: had ? had.y : LIGHT_REST.y };
        lits.set(el, l);
        paint(l);
        if (io) io.observe(el);
        else near.add(el);
      });
      // Stickers taken off the page are let go.
      for (const el of Array.from(lits.keys())) {
        if (!el.isConnected) {
          lits.delete(el);
          near.delete(el);
          io?.unobserve(el);
        }
      }
      if (seen.size) started = win.performance.now();
      wake();
    },
    stop() {
      win.removeEventListener('pointermove', onMove);
      io?.disconnect();
      if (raf) win.cancelAnimationFrame(raf);
      raf = 0;
    },
    frame,
  };
  return api;
}
