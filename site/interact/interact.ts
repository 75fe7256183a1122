// Word interactions: a word drawn from a font's strokes that answers one kind
// of event (hover, click, double click, context menu, drag, press, hold,
// scroll, focus, typing), each with a keyboard way in. Continuous replies are
// redrawn at most once a frame; with reduced motion every reply is a change
// of state, not a movement.
import type { Layout, PimMotionApi } from '../../shared/motion/types';
import { cubicBezier } from '../recipes/ease';
import { collapse, focusable, reducedMotion, sizeSvg, sourceOf, stillNode, svgNode } from './draw';
import type { AttachOptions, InteractHandle, InteractKind, InteractLetter, PimInteractApi } from './types';

export const KINDS: readonly InteractKind[] = Object.freeze([
  'hover', 'click', 'dblclick', 'context', 'drag', 'press', 'hold', 'scroll', 'focus', 'type',
] as InteractKind[]);

const SPRING = 'cubic-bezier(.3, 1.5, .5, 1)';
const SMOOTH = 'cubic-bezier(.2, .7, .2, 1)';
const INK_CURVE = cubicBezier(0.1, 0.6, 0.3, 1);
const SVG_NS = 'http://www.w3.org/2000/svg';

const clamp01 = (v: number) => (v < 0 ? 0 : v > 1 ? 1 : v);
const r2 = (v: number) => Math.round(v * 100) / 100 || 0;

/** Handles of the words attached, so attaching again lets the old one go. */
const ATTACHED = new WeakMap<Element, InteractHandle>();

interface Word {
  el: HTMLElement;
  kind: InteractKind;
  text: string;
  layout: Layout;
  svg: SVGSVGElement;
  letters: InteractLetter[];
  xh: number;
  signal: AbortSignal;
}

function wordOf(el: Element, options: AttachOptions): string {
  const given = collapse(options.word);
  if (given) return given;
  const label = collapse(el.getAttribute('aria-label'));
  if (label) return label;
  return collapse(el.textContent) || 'pim';
}

function readLetters(svg: SVGSVGElement, layout: Layout): InteractLetter[] {
  const groups = Array.from(svg.querySelectorAll<SVGGElement>('g.L'));
  return groups.map((g, i) => {
    const l = layout.letters[i];
    const width = Number(g.getAttribute('stroke-width')) || (l ? l.w : 0);
    return { el: g, i, width, cx: l ? l.x + l.adv / 2 : 0, lift: 0, ox: 0, oy: 0 };
  });
}

/** A pointer's place in the word's own units. */
function toWord(svg: SVGSVGElement, clientX: number, clientY: number): { x: number; y: number } {
  const ctm = svg.getScreenCTM();
  if (!ctm) return { x: 0, y: 0 };
  const p = new DOMPoint(clientX, clientY).matrixTransform(ctm.inverse());
  return { x: p.x, y: p.y };
}

/** One frame at a time: a step asks for another frame by returning true. */
function frames(signal: AbortSignal, step: () => boolean): () => void {
  let pending = 0;
  const run = () => {
    pending = 0;
    if (signal.aborted) return;
    if (step()) pending = requestAnimationFrame(run);
  };
  signal.addEventListener('abort', () => pending && cancelAnimationFrame(pending), { once: true });
  return () => {
    if (!pending && !signal.aborted) pending = requestAnimationFrame(run);
  };
}

function place(l: InteractLetter, dy = 0): void {
  const x = r2(l.ox);
  const y = r2(l.oy + dy);
  l.el.style.transform = x || y ? `translate(${x}px, ${y}px)` : '';
}

function weigh(l: InteractLetter, factor: number): void {
  l.el.setAttribute('stroke-width', String(Math.round(l.width * factor)));
}

const on = <K extends keyof HTMLElementEventMap>(
  target: HTMLElement, type: K, fn: (e: HTMLElementEventMap[K]) => void, w: Word, passive = false,
) => target.addEventListener(type, fn as EventListener, { signal: w.signal, passive });

function later(w: Word, ms: number, fn: () => void): number {
  const id = window.setTimeout(() => !w.signal.aborted && fn(), ms);
  w.signal.addEventListener('abort', () => clearTimeout(id), { once: true });
  return id;
}

// ---- the ten replies ----

function hover(w: Word): void {
  let point: number | null = null;
  let key = -1;
  const still = reducedMotion();
  const redraw = frames(w.signal, () => {
    let moving = false;
    for (const l of w.letters) {
      const target = point === null ? 0 : Math.max(0, 1 - Math.abs(l.cx - point) / 520) ** 2;
      l.lift = still ? target : l.lift + (target - l.lift) * 0.22;
      if (Math.abs(target - l.lift) < 0.002) l.lift = target;
      else moving = true;
      if (!still) place(l, -l.lift * w.xh * 0.32);
      weigh(l, 1 + 0.55 * l.lift);
    }
    return moving;
  });
  on(w.el, 'pointermove', (e) => {
    if (e.pointerType === 'touch') return;
    point = toWord(w.svg, e.clientX, e.clientY).x;
    redraw();
  }, w, true);
  on(w.el, 'pointerleave', (e) => {
    if (e.pointerType === 'touch') return;
    point = null;
    redraw();
  }, w);
  on(w.el, 'keydown', (e) => {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    e.preventDefault();
    const n = w.letters.length;
    if (!n) return;
    key = key < 0 ? (e.key === 'ArrowRight' ? 0 : n - 1) : Math.max(0, Math.min(n - 1, key + (e.key === 'ArrowRight' ? 1 : -1)));
    point = w.letters[key].cx;
    redraw();
  }, w);
  on(w.el, 'blur', () => {
    key = -1;
    point = null;
    redraw();
  }, w);
}

function click(w: Word): void {
  const bounce = () => {
    if (reducedMotion()) return;
    const up = -0.7 * w.xh;
    w.letters.forEach((l, i) => {
      l.el.animate(
        [
          { transform: 'none' },
          { offset: 0.35, transform: `translate(0px, ${r2(up)}px) scale(.94, 1.06)` },
          { offset: 0.7, transform: 'translate(0px, 0px) scale(1.08, .9)' },
          { transform: 'none' },
        ],
        { duration: 640, easing: 'ease-out', delay: i * 45 },
      );
    });
  };
  on(w.el, 'click', (e) => {
    if (e.detail !== 0) bounce();
  }, w);
  on(w.el, 'keydown', (e) => {
    if (e.repeat || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    bounce();
  }, w);
}

function dblclick(w: Word, M: PimMotionApi): void {
  const write = () => {
    const out = M.svg(w.layout, { preset: 'write', duration: 1400, stagger: 40 });
    const svg = sizeSvg(svgNode(out.html));
    w.svg.replaceWith(svg);
    w.svg = svg;
    w.letters = readLetters(svg, w.layout);
    if (reducedMotion()) M.scrub(svg, out.duration);
  };
  on(w.el, 'dblclick', write, w);
  on(w.el, 'keydown', (e) => {
    if (e.repeat || e.key !== 'Enter') return;
    e.preventDefault();
    write();
  }, w);
}

function context(w: Word): void {
  let keyed = 0;
  const scatter = () => {
    if (reducedMotion()) return;
    for (const l of w.letters) {
      const dx = r2((Math.random() * 2 - 1) * 450);
      const dy = r2((Math.random() * 2 - 1) * 350);
      const turn = r2((Math.random() * 2 - 1) * 35);
      l.el.animate(
        [{ transform: 'none' }, { offset: 0.3, transform: `translate(${dx}px, ${dy}px) rotate(${turn}deg)` }, { transform: 'none' }],
        { duration: 1300, easing: SPRING },
      );
    }
  };
  on(w.el, 'contextmenu', (e) => {
    e.preventDefault();
    // The context-menu key sends its own event after the key itself.
    if (performance.now() - keyed < 250) return;
    scatter();
  }, w);
  on(w.el, 'keydown', (e) => {
    if (e.repeat) return;
    if (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey) || e.key === 'Enter') {
      e.preventDefault();
      keyed = performance.now();
      scatter();
    }
  }, w);
}

function drag(w: Word): void {
  let held = false;
  let start = { x: 0, y: 0 };
  let pull = { x: 0, y: 0 };
  let letGo = 0;
  const redraw = frames(w.signal, () => {
    const k = reducedMotion() ? 1 : held ? 0.35 : 0.14;
    let moving = false;
    let lead = held ? pull : { x: 0, y: 0 };
    for (const l of w.letters) {
      const tx = lead.x;
      const ty = lead.y;
      l.ox += (tx - l.ox) * k;
      l.oy += (ty - l.oy) * k;
      if (Math.abs(tx - l.ox) < 0.5 && Math.abs(ty - l.oy) < 0.5) {
        if (!held || tx === l.ox) {
          l.ox = tx;
          l.oy = ty;
        }
      } else moving = true;
      place(l);
      lead = { x: l.ox, y: l.oy };
    }
    return moving || held;
  });
  on(w.el, 'pointerdown', (e) => {
    if (!e.isPrimary || e.button !== 0) return;
    held = true;
    start = toWord(w.svg, e.clientX, e.clientY);
    pull = { x: 0, y: 0 };
    try {
      w.el.setPointerCapture(e.pointerId);
    } catch {
      /* a pointer that cannot be captured still drags while over the word */
    }
    e.preventDefault();
    redraw();
  }, w);
  on(w.el, 'pointermove', (e) => {
    if (!held) return;
    const p = toWord(w.svg, e.clientX, e.clientY);
    pull = { x: p.x - start.x, y: p.y - start.y };
    redraw();
  }, w, true);
  const release = () => {
    held = false;
    redraw();
  };
  on(w.el, 'pointerup', release, w);
  on(w.el, 'pointercancel', release, w);
  on(w.el, 'keydown', (e) => {
    const step = { ArrowLeft: [-120, 0], ArrowRight: [120, 0], ArrowUp: [0, -120], ArrowDown: [0, 120] }[e.key];
    if (!step) return;
    e.preventDefault();
    if (!held) pull = { x: 0, y: 0 };
    held = true;
    pull = { x: pull.x + step[0], y: pull.y + step[1] };
    clearTimeout(letGo);
    letGo = later(w, 700, release);
    redraw();
  }, w);
}

function press(w: Word): void {
  const rings: Array<{ c: SVGCircleElement; t0: number; still: boolean }> = [];
  const redraw = frames(w.signal, () => {
    const now = performance.now();
    for (let i = rings.length - 1; i >= 0; i--) {
      const ring = rings[i];
      const u = (now - ring.t0) / (ring.still ? 300 : 1100);
      if (u >= 1) {
        ring.c.remove();
        rings.splice(i, 1);
      } else if (!ring.still) {
        const e = INK_CURVE(clamp01(u));
        ring.c.setAttribute('r', String(r2(10 + 890 * e)));
        ring.c.setAttribute('opacity', String(r2(1 - e)));
      }
    }
    return rings.length > 0;
  });
  const drop = (x: number, y: number) => {
    const still = reducedMotion();
    const c = document.createElementNS(SVG_NS, 'circle');
    c.setAttribute('cx', String(r2(x)));
    c.setAttribute('cy', String(r2(y)));
    c.setAttribute('r', '10');
    c.setAttribute('fill', 'none');
    c.setAttribute('stroke', 'currentColor');
    c.setAttribute('stroke-width', '14');
    c.setAttribute('class', 'pim-drop');
    w.svg.append(c);
    rings.push({ c, t0: performance.now(), still });
    redraw();
    if (still) return;
    for (const l of w.letters) {
      const d = Math.hypot(l.cx - x, -w.xh / 2 - y);
      if (d >= 700) continue;
      const closeness = 1 - d / 700;
      l.el.animate(
        [{ transform: 'none' }, { offset: 0.3, transform: `translate(0px, ${r2(closeness * w.xh * 0.18)}px)` }, { transform: 'none' }],
        { duration: 700, easing: SMOOTH, delay: Math.round((1 - closeness) * 160) },
      );
    }
  };
  on(w.el, 'pointerdown', (e) => {
    if (!e.isPrimary || e.button !== 0) return;
    const p = toWord(w.svg, e.clientX, e.clientY);
    drop(p.x, p.y);
  }, w);
  on(w.el, 'keydown', (e) => {
    if (e.repeat || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    drop(w.layout.width / 2, -w.xh / 2);
  }, w);
}

function hold(w: Word): void {
  let since: number | null = null;
  let weight = 0;
  const redraw = frames(w.signal, () => {
    const held = since !== null;
    const target = held ? clamp01((performance.now() - (since as number)) / 1400) : 0;
    weight = reducedMotion() ? target : weight + (target - weight) * (held ? 0.5 : 0.12);
    if (!held && weight < 0.002) weight = 0;
    for (const l of w.letters) weigh(l, 1 + 0.9 * weight);
    return held || weight > 0;
  });
  const down = () => {
    if (since === null) since = performance.now();
    redraw();
  };
  const up = () => {
    since = null;
    redraw();
  };
  on(w.el, 'pointerdown', (e) => {
    if (!e.isPrimary || e.button !== 0) return;
    try {
      w.el.setPointerCapture(e.pointerId);
    } catch {
      /* released over the word as well */
    }
    down();
  }, w);
  on(w.el, 'pointerup', up, w);
  on(w.el, 'pointercancel', up, w);
  on(w.el, 'keydown', (e) => {
    if (e.key !== ' ' && e.key !== 'Enter') return;
    e.preventDefault();
    if (!e.repeat) down();
  }, w);
  on(w.el, 'keyup', (e) => {
    if (e.key === ' ' || e.key === 'Enter') up();
  }, w);
  on(w.el, 'blur', up, w);
}

function scroll(w: Word): void {
  const redraw = frames(w.signal, () => {
    const still = reducedMotion();
    const vh = window.innerHeight || 1;
    const p = clamp01((vh - w.el.getBoundingClientRect().top) / (0.6 * vh));
    for (const l of w.letters) {
      const share = still ? 1 : clamp01(1.6 * p - 0.08 * l.i);
      l.el.setAttribute('opacity', String(r2(0.15 + 0.85 * share)));
      l.oy = (1 - share) * 0.9 * w.xh;
      place(l);
    }
    return false;
  });
  window.addEventListener('scroll', redraw, { passive: true, signal: w.signal });
  window.addEventListener('resize', redraw, { passive: true, signal: w.signal });
  redraw();
}

function focus(w: Word): void {
  const m = w.layout.m;
  const y = r2(-m.desc * 0.35);
  const line = document.createElementNS(SVG_NS, 'path');
  const right = Math.max(41, w.layout.width - 40);
  line.setAttribute('d', `M40 ${y}Q${r2((40 + right) / 2)} ${r2(y + 130)} ${r2(right)} ${y}`);
  line.setAttribute('fill', 'none');
  line.setAttribute('stroke', 'currentColor');
  line.setAttribute('stroke-width', '46');
  line.setAttribute('stroke-linecap', 'round');
  line.setAttribute('pathLength', '1');
  line.setAttribute('stroke-dasharray', '1');
  line.setAttribute('stroke-dashoffset', '1');
  line.setAttribute('class', 'pim-underline');
  w.svg.append(line);
  const draw = (to: number) => {
    const from = Number(line.getAttribute('stroke-dashoffset')) || 0;
    line.getAnimations().forEach((a) => a.cancel());
    line.setAttribute('stroke-dashoffset', String(to));
    if (!reducedMotion() && from !== to) line.animate([{ strokeDashoffset: from }, { strokeDashoffset: to }], { duration: 700, easing: SMOOTH });
  };
  on(w.el, 'focus', () => draw(0), w);
  on(w.el, 'blur', () => draw(1), w);
  on(w.el, 'keydown', (e) => {
    if (e.repeat || e.ctrlKey || e.metaKey || e.altKey || [...e.key].length !== 1) return;
    const ch = e.key.toLowerCase();
    if (reducedMotion()) return;
    w.layout.letters.forEach((l, i) => {
      if (l.ch.toLowerCase() !== ch || !w.letters[i]) return;
      w.letters[i].el.animate(
        [{ transform: 'none' }, { offset: 0.5, transform: `translate(0px, ${r2(-0.6 * w.xh)}px)` }, { transform: 'none' }],
        { duration: 560, easing: SPRING },
      );
    });
  }, w);
}

function typeKind(w: Word, M: PimMotionApi, font: AttachOptions['font'], input: HTMLInputElement | HTMLTextAreaElement | null): void {
  let last = w.text;
  const redraw = frames(w.signal, () => {
    const text = (input ? input.value.toLowerCase() : '') || 'type';
    if (text === last) return false;
    const grew = text.length > last.length && text.startsWith(last) && last !== 'type';
    last = text;
    w.text = text;
    w.layout = M.layout(text, sourceOf(M, font));
    const svg = stillNode(M, w.layout);
    w.svg.replaceWith(svg);
    w.svg = svg;
    w.letters = readLetters(svg, w.layout);
    const end = w.letters[w.letters.length - 1];
    if (grew && end && w.layout.letters[w.layout.letters.length - 1]?.ch === [...text].pop() && !reducedMotion()) {
      end.el.animate([{ transform: `translate(0px, ${r2(-w.xh / 2)}px)`, opacity: 0 }, { transform: 'none', opacity: 1 }], { duration: 380, easing: SPRING });
    }
    return false;
  });
  if (input) input.addEventListener('input', redraw, { signal: w.signal });
}

function fieldOf(input: AttachOptions['input'], el: Element): HTMLInputElement | HTMLTextAreaElement | null {
  let found: Element | null = null;
  if (typeof input === 'string') {
    try {
      found = el.ownerDocument.querySelector(input);
    } catch {
      found = null;
    }
  } else if (input instanceof Element) found = input;
  return found instanceof HTMLInputElement || found instanceof HTMLTextAreaElement ? found : null;
}

/** Draws the word into the element and wires the kind; an unknown kind does nothing. */
export function attach(element: Element | null, kind: string, options: AttachOptions = {}): InteractHandle | null {
  const M = window.PimMotion;
  if (!M || !(element instanceof HTMLElement) || !(KINDS as readonly string[]).includes(kind)) return null;
  const opts = options && typeof options === 'object' ? options : {};
  ATTACHED.get(element)?.detach();
  const controller = new AbortController();
  if (opts.signal) {
    if (opts.signal.aborted) return null;
    opts.signal.addEventListener('abort', () => controller.abort(), { once: true, signal: controller.signal });
  }
  const k = kind as InteractKind;
  const field = k === 'type' ? fieldOf(opts.input, element) : null;
  let text = wordOf(element, opts);
  if (k === 'type') text = (field ? field.value.toLowerCase() : '') || 'type';
  const layout = M.layout(text, sourceOf(M, opts.font));
  const svg = stillNode(M, layout);
  if (!element.hasAttribute('aria-label')) element.setAttribute('aria-label', k === 'type' ? 'type' : text);
  element.replaceChildren(svg);
  element.classList.add('pim-interact');
  element.dataset.pimKind = k;
  const w: Word = { el: element, kind: k, text, layout, svg, letters: readLetters(svg, layout), xh: layout.m.x, signal: controller.signal };
  if (k !== 'type' && k !== 'scroll') focusable(element);
  if (k === 'context' || k === 'drag' || k === 'hold' || k === 'press') element.style.touchAction = 'none';
  switch (k) {
    case 'hover': hover(w); break;
    case 'click': click(w); break;
    case 'dblclick': dblclick(w, M); break;
    case 'context': context(w); break;
    case 'drag': drag(w); break;
    case 'press': press(w); break;
    case 'hold': hold(w); break;
    case 'scroll': scroll(w); break;
    case 'focus': focus(w); break;
    case 'type': typeKind(w, M, opts.font, field); break;
  }
  const handle: InteractHandle = {
    kind: k,
    letters: () => w.letters,
    detach() {
      controller.abort();
      if (ATTACHED.get(element) === handle) ATTACHED.delete(element);
    },
  };
  ATTACHED.set(element, handle);
  return handle;
}

export const PimInteract: PimInteractApi = Object.freeze({ attach, kinds: KINDS });
