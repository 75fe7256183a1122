// The living element: a face's canvas with its stickers on top, its parts'
// motions and the touches it answers. It redraws at most every 31 ms, only
// while something moves and it is in view, and rests when nothing moves.
// With reduced motion nothing moves by itself; touches still answer.
import { partMotion, TOUCHES } from './record';
import type { AvatarCore } from './api';
import type { AvatarEl, ElOptions, Expression, Face, Layout, Part, Touch } from './types';

export const FRAME_MS = 31;
export const STICKERS_AT = 96;
export const TOUCH_AT = 80;
const PARTS = new Set<string>(['face', 'hair', 'eyes', 'brows', 'nose', 'mouth', 'beard', 'glass', 'hat']);

/** Blinks come every 2.5 to 7 seconds and last 130 ms; a seeded sequence keeps them steady per element. */
function blinker(seed: number): (t: number) => boolean {
  let s = seed >>> 0 || 1;
  const rnd = (): number => { s = (s * 1664525 + 1013904223) >>> 0; return s / 2 ** 32; };
  let next = 2.5 + rnd() * 4.5;
  return (t) => {
    while (t > next + 0.13) next += 2.5 + rnd() * 4.5;
    return t >= next && t < next + 0.13;
  };
}
/** Whether t falls in the first `len` seconds of every `every` seconds. */
const every = (t: number, period: number, len: number, offset = 0): boolean => ((t + offset) % period + period) % period < len;

/** The expression of the parts' motions at time t (seconds); `moving` says whether any moves. */
export function motionAt(f: Face, t: number, blinkAt: (t: number) => boolean): { ex: Expression; moving: boolean; transform: string } {
  const ex: Expression = {};
  let moving = false;
  const m = (p: Part): number => { const i = partMotion(f, p); if (i) moving = true; return i; };
  switch (m('eyes')) {
    case 1: if (blinkAt(t)) ex.blink = true; break;
    case 2: ex.look = [Math.sin(0.7 * t), 0.4 * Math.sin(1.1 * t)]; break;
    case 3: if (every(t, 3.2, 0.32)) ex.eyeChar = '*'; break;
  }
  switch (m('mouth')) {
    case 1: if (every(t, 4, 1.2)) ex.mood = Math.floor(t * 6) % 2 ? 4 : 0; break;
    case 2: if (every(t, 5, 1.5, 1)) ex.mood = 4; break;
    case 3: if (every(t, 6, 1.2, 2)) ex.mood = 2; break;
  }
  switch (m('hair')) {
    case 1: ex.hairShift = 0.9 * Math.sin(1.3 * t); break;
    case 2: ex.hairLift = 1.4 * Math.abs(Math.sin(2.2 * t)); break;
    case 3: ex.hairShift = 0.6 * Math.sin(2.7 * t) + 0.3 * Math.sin(5.1 * t); break;
  }
  switch (m('brows')) {
    case 1: if (every(t, 5, 0.8)) ex.brow = 0.9 * Math.sin(12 * t); break;
    case 2: if (every(t, 6, 1, 3)) ex.brow = 1.6; break;
  }
  if (m('nose') === 1 && every(t, 4, 0.3, 0.5)) ex.boop = true;
  if (m('beard') === 1) ex.beardShift = 0.5 * Math.sin(3 * t);
  switch (m('glass')) {
    case 1: if (every(t, 4, 0.6)) ex.glint = (((t % 4) + 4) % 4) / 0.6; break;
    case 2: if (every(t, 3, 0.5)) ex.lift = 1.2 * Math.sin((((t % 3) + 3) % 3) / 0.5 * Math.PI); break;
  }
  switch (m('hat')) {
    case 1: if (every(t, 6, 0.8)) ex.hatLift = 1.6 * Math.sin((((t % 6) + 6) % 6) / 0.8 * Math.PI); break;
    case 2: ex.hatShift = 0.7 * Math.sin(3.3 * t); break;
  }
  let transform = '';
  switch (m('face')) {
    case 1: transform = `scale(${1 + 0.02 * Math.sin(1.7 * t)})`; break;
    case 2: transform = `translateY(${(2.5 * Math.sin(2.1 * t)).toFixed(3)}%)`; break;
    case 3: transform = `rotate(${(0.06 * Math.sin(0.9 * t)).toFixed(4)}rad)`; break;
  }
  return { ex, moving, transform };
}

/** The living element's tag: it learns when it joins and leaves a document, to hold page listeners only while in one. */
export const FACE_TAG = 'pim-face';
interface Hooks { on(): void; off(): void }
type HookedEl = AvatarEl & { pavHooks?: Hooks };

/** Defines the element once per window; false where the page has no custom elements. */
function defineFace(win: Window & typeof globalThis): boolean {
  const reg = win.customElements;
  if (!reg) return false;
  if (!reg.get(FACE_TAG)) {
    reg.define(FACE_TAG, class extends win.HTMLElement {
      pavHooks?: Hooks;
      connectedCallback(): void { this.pavHooks?.on(); }
      disconnectedCallback(): void { this.pavHooks?.off(); }
    });
  }
  return true;
}

export function createLiving(win: Window & typeof globalThis, core: AvatarCore) {
  const doc = win.document;
  let seed = 7;
  const own = defineFace(win);
  return (x: unknown, size: number, o: ElOptions = {}): AvatarEl => {
    const face = core.norm(x) ?? core.norm({ v: 4 })!;
    const s = Number.isFinite(size) && size > 0 ? Math.min(size, 2048) : 0;
    const el = doc.createElement(own ? FACE_TAG : 'span') as HookedEl;
    el.className = 'pav';
    el.setAttribute('role', 'img');
    el.setAttribute('aria-label', o.label ?? 'A face drawn in type');
    el.style.cssText = `display:inline-block;position:relative;width:${s}px;height:${s}px;line-height:0;vertical-align:middle;touch-action:manipulation`;
    const cv = doc.createElement('canvas');
    cv.style.display = 'block';
    el.append(cv);
    if (s >= STICKERS_AT && o.stickers !== false && face.stk.length) {
      for (const st of face.stk) {
        const src = win.PIM_STK_IMG?.[st.n];
        if (!src) continue;
        const img = doc.createElement('img');
        img.src = src;
        img.alt = '';
        img.draggable = false;
        const w = st.z * s;
        img.style.cssText = `position:absolute;pointer-events:none;width:${w}px;height:${w}px;left:${st.x * s - w / 2}px;top:${st.y * s - w / 2}px;transform:rotate(${st.r}deg)`;
        el.append(img);
      }
    }
    const reduced = o.still || (win.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false);
    const blinkAt = blinker(seed++ * 2654435761);
    let moodOverride: number | null = null;
    let focusPart: Part | null = null;
    let forcedBlink = 0;
    let lookUntil = 0, look: [number, number] = [0, 0];
    let wideOn = false, grinUntil = 0, boopUntil = 0, bounceAt = -1;
    let layout: Layout | null = null;
    let visible = true, raf = 0, last = -Infinity;
    const t0 = win.performance.now();
    const now = (): number => (win.performance.now() - t0) / 1000;

    const frame = (): boolean => {
      const t = now();
      const mo = reduced ? { ex: {} as Expression, moving: false, transform: '' } : motionAt(face, t, blinkAt);
      const ex = mo.ex;
      let active = mo.moving;
      if (t < forcedBlink) { ex.blink = true; active = true; }
      if (t < lookUntil) { ex.look = look; active = true; }
      if (wideOn) ex.eyeChar = 'O';
      if (t < grinUntil) { ex.mood = 2; active = true; }
      if (t < boopUntil) { ex.boop = true; ex.eyeChar = '><'; active = true; }
      if (bounceAt >= 0) {
        const k = t - bounceAt;
        if (k < 1.2) { ex.hairLift = 2.2 * Math.exp(-3 * k) * Math.abs(Math.cos(9 * k)); active = true; } else bounceAt = -1;
      }
      if (moodOverride !== null && ex.mood === undefined) ex.mood = moodOverride;
      layout = core.draw(cv, face, s, { expr: ex, focus: focusPart });
      cv.style.transform = mo.transform;
      return active;
    };
    const tick = (): void => {
      raf = 0;
      if (!el.isConnected && last > -Infinity) return;
      const t = win.performance.now();
      if (t - last < FRAME_MS) { raf = win.requestAnimationFrame(tick); return; }
      last = t;
      const more = frame();
      el.dispatchEvent(new CustomEvent('pav:frame', { detail: { moving: more } }));
      if (more && visible && doc.visibilityState !== 'hidden') raf = win.requestAnimationFrame(tick);
    };
    const wake = (): void => { if (!raf && s) raf = win.requestAnimationFrame(tick); };
    frame();
    const io = typeof win.IntersectionObserver === 'function'
      ? new win.IntersectionObserver((es) => { visible = es.some((e) => e.isIntersecting); if (visible) wake(); })
      : null;
    const onVisible = (): void => { if (doc.visibilityState === 'visible') wake(); };
    // Listeners on the document are held only while the element is in it.
    const listens: Array<[string, (e: Event) => void]> = [['visibilitychange', onVisible]];
    let joined = false;
    const on = (): void => {
      if (joined) return;
      joined = true;
      for (const [t, f] of listens) doc.addEventListener(t, f);
      io?.observe(el);
      if (!reduced) wake();
    };
    const off = (): void => {
      if (!joined) return;
      joined = false;
      for (const [t, f] of listens) doc.removeEventListener(t, f);
      io?.disconnect();
      if (raf) { win.cancelAnimationFrame(raf); raf = 0; }
    };
    el.pavHooks = { on, off };
    core.fonts(face).then(() => { last = -Infinity; frame(); wake(); }, () => undefined);

    // Touches.
    const partAt = (e: PointerEvent): Part | '' => {
      if (!layout) return '';
      const r = el.getBoundingClientRect();
      const c = Math.floor((e.clientX - r.left) / layout.cell.w), row = Math.floor((e.clientY - r.top - layout.y0) / layout.cell.h);
      return layout.cells[row]?.[c]?.part ?? '';
    };
    const has = (k: Touch): boolean => !!face.ia[k];
    if (has('follow')) {
      listens.push(['pointermove', (ev) => {
        const e = ev as PointerEvent;
        const r = el.getBoundingClientRect();
        const dx = e.clientX - (r.left + r.width / 2), dy = e.clientY - (r.top + r.height * 0.5);
        const d = Math.max(1, Math.hypot(dx, dy));
        look = [dx / Math.max(d, r.width), dy / Math.max(d, r.height)];
        lookUntil = now() + 6;
        wake();
      }]);
    }
    const touches = (Object.keys(TOUCHES) as Touch[]).some((k) => k !== 'follow' && has(k));
    if (s >= TOUCH_AT && touches) {
      el.style.cursor = 'pointer';
      let hold = 0;
      el.addEventListener('pointerdown', (e) => {
        if (has('wide')) hold = win.setTimeout(() => { wideOn = true; last = -Infinity; wake(); }, 260);
        const p = partAt(e);
        const t = now();
        if (p === 'nose' && has('boop')) boopUntil = t + 0.6;
        else if ((p === 'hair' || p === 'hat') && has('bounce')) bounceAt = t;
        else if (p && has('grin')) grinUntil = t + 1.4;
        wake();
      });
      const up = (): void => { win.clearTimeout(hold); if (wideOn) { wideOn = false; last = -Infinity; frame(); } };
      el.addEventListener('pointerup', up);
      el.addEventListener('pointerleave', up);
      el.addEventListener('pointercancel', up);
    }

    // Without custom elements the listeners go when they next find the element gone.
    if (!own) {
      let seen = false;
      for (const pair of listens) {
        const f = pair[1];
        pair[1] = (e) => { if (el.isConnected) { seen = true; f(e); } else if (seen) off(); };
      }
      on();
    }

    const ownFocus = HTMLElement.prototype.focus;
    el.mood = (m) => { moodOverride = typeof m === 'number' && m >= 0 && m <= 7 ? Math.round(m) : null; last = -Infinity; frame(); };
    el.blink = () => { forcedBlink = now() + 0.13; last = -Infinity; frame(); wake(); };
    el.focus = (p?: Part | null | FocusOptions) => {
      if (p === null || (typeof p === 'string' && PARTS.has(p))) { focusPart = p as Part | null; last = -Infinity; frame(); return; }
      ownFocus.call(el, p as FocusOptions | undefined);
    };
    return el;
  };
}
