// Pim's rig: the one drawing every picture of him comes from. A picture is an
// SVG of named line parts (stroked in currentColor, so PimInk.drawSvg can write
// them on) and a face group of filled parts (which fade in after the lines).
// Each pose places the same parts differently; a live picture blinks and
// glances now and then, never with reduced motion and never while he sleeps.
import './rig.css';

export type PimPose = 'idle' | 'answering' | 'resting' | 'peeking' | 'brand' | 'bow';
/** What a picture shows: the whole square (every pose on the same ground), the figure alone, or his head. */
export type PimFrame = 'full' | 'tight' | 'head';

/** The poses by name: the chat's four, then the brand page's two. */
export const POSES: readonly PimPose[] = ['idle', 'answering', 'resting', 'peeking', 'brand', 'bow'];

/** The class every picture of him carries; the root's "pim-off" hides it. */
export const PIC_CLASS = 'pim-pic';

const NS = 'http://www.w3.org/2000/svg';
const VIEW = 120;

/** The head's parts, drawn around (0, 0): lines first, then the face's filled parts. */
const HEAD = {
  skull: 'M-19 2C-21-12-11-21 0-21S21-12 19 2C17 13 9 19 0 19S-17 13-19 2Z',
  muzzle: 'M-9 8C-7 14 7 14 9 8',
  earLeft: 'M-15-15C-26-18-31-3-24 9',
  earRight: 'M15-15C26-18 31-3 24 9',
  /** the right ear pricked up, listening */
  earUp: 'M12-18C13-31 22-35 25-23',
};
const FACE = {
  eyeLeft: { cx: -7.5, cy: -4, rx: 2.6, ry: 3.3 },
  eyeRight: { cx: 7.5, cy: -4, rx: 2.6, ry: 3.3 },
  nose: 'M-4.5 3.5Q0 1.5 4.5 3.5Q2.5 9 0 9Q-2.5 9-4.5 3.5Z',
  tongue: 'M-3 12.5Q0 20 3 12.5Z',
  /** eyes shut: thin filled crescents */
  sleepLeft: 'M-11-3.5Q-7.5 0-4-3.5Q-7.5-1.6-11-3.5Z',
  sleepRight: 'M4-3.5Q7.5 0 11-3.5Q7.5-1.6 4-3.5Z',
};

interface PoseDef {
  /** where the head sits, and its tilt in degrees */
  head: [number, number, number];
  /** the figure's own box in the square: x, y, width, height */
  box: [number, number, number, number];
  ears: 'down' | 'up';
  eyes: 'open' | 'shut';
  tongue?: boolean;
  /** the pose's own line parts, by name */
  lines: Record<string, string>;
}

// A sitting body with its belt, shared by the upright poses.
const SIT = {
  back: 'M44 58C36 74 35 95 41 106',
  front: 'M76 58C84 74 85 95 79 106',
  ground: 'M34 106H86',
  legLeft: 'M52 82V106',
  legRight: 'M68 82V106',
  belt: 'M40 86C52 91 68 91 80 86',
  knot: 'M60 90L55 100M60 90L66 99',
  tail: 'M83 100C95 99 100 89 95 80',
};

const POSE: Record<PimPose, PoseDef> = {
  idle: { head: [60, 40, 0], box: [25, 15, 80, 94], ears: 'down', eyes: 'open', lines: { ...SIT } },
  answering: {
    head: [60, 40, -10], box: [24, 2, 80, 106], ears: 'up', eyes: 'open', tongue: true,
    lines: { ...SIT, legRight: 'M68 82C76 78 80 72 79 64' },
  },
  resting: {
    head: [36, 80, 8], box: [3, 55, 116, 49], ears: 'down', eyes: 'shut',
    lines: {
      back: 'M52 66C70 58 98 62 106 80C109 92 102 100 92 100',
      ground: 'M12 101H112',
      paws: 'M22 100H52',
      belly: 'M50 100H92',
      tail: 'M106 90C114 91 117 85 115 78',
    },
  },
  peeking: {
    head: [60, 80, 0], box: [3, 55, 114, 52], ears: 'down', eyes: 'open',
    lines: {
      edge: 'M6 104H114',
      pawLeft: 'M36 104C36 95 48 95 48 104',
      pawRight: 'M72 104C72 95 84 95 84 104',
    },
  },
  brand: {
    head: [60, 40, 0], box: [25, 2, 82, 106], ears: 'up', eyes: 'open',
    lines: { ...SIT, legRight: 'M68 82C78 80 86 74 90 66', brush: 'M88 70L100 30', tip: 'M100 30L103 20' },
  },
  bow: {
    head: [60, 52, 22], box: [24, 26, 80, 83], ears: 'down', eyes: 'shut',
    lines: { ...SIT, back: 'M44 66C37 78 35 95 41 106', front: 'M76 64C84 76 85 95 79 106' },
  },
};

function el<K extends keyof SVGElementTagNameMap>(doc: Document, tag: K, attrs: Record<string, string | number>): SVGElementTagNameMap[K] {
  const e = doc.createElementNS(NS, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
}

function isPose(p: unknown): p is PimPose {
  return typeof p === 'string' && (POSES as readonly string[]).includes(p);
}

/** The view box of a pose: the whole figure, or his head alone (for small buttons). */
export function viewOf(pose: PimPose, frame: PimFrame = 'full'): string {
  if (frame === 'full') return `0 0 ${VIEW} ${VIEW}`;
  if (frame === 'tight') return POSE[pose].box.join(' ');
  const [x, y] = POSE[pose].head;
  return `${x - 33} ${y - 36} 66 66`;
}

/** Fills an SVG with a pose's parts (any earlier parts go). */
function paint(svg: SVGSVGElement, pose: PimPose, frame: PimFrame): void {
  const doc = svg.ownerDocument;
  const def = POSE[pose];
  svg.replaceChildren();
  svg.setAttribute('viewBox', viewOf(pose, frame));
  svg.setAttribute('data-pose', pose);
  svg.setAttribute('data-frame', frame);
  const line = (name: string, d: string): SVGPathElement => el(doc, 'path', { d, 'data-part': name, class: 'pim-line', fill: 'none', stroke: 'currentColor', 'stroke-width': 3, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' });
  // the body's lines are drawn first, so the head is written on last
  for (const [name, d] of Object.entries(def.lines)) svg.append(line(name, d));
  const [hx, hy, tilt] = def.head;
  const head = el(doc, 'g', { 'data-part': 'head', transform: `translate(${hx} ${hy}) rotate(${tilt})` });
  head.append(
    line('skull', HEAD.skull),
    line('muzzle', HEAD.muzzle),
    line('earLeft', HEAD.earLeft),
    line('earRight', def.ears === 'up' ? HEAD.earUp : HEAD.earRight),
  );
  const face = el(doc, 'g', { 'data-face': '', 'data-part': 'face', fill: 'currentColor' });
  const eyes = el(doc, 'g', { 'data-part': 'eyes', class: 'pim-eyes' });
  if (def.eyes === 'open') {
    for (const [name, e] of [['eyeLeft', FACE.eyeLeft], ['eyeRight', FACE.eyeRight]] as const) eyes.append(el(doc, 'ellipse', { 'data-part': name, ...e }));
  } else {
    eyes.append(el(doc, 'path', { 'data-part': 'eyeLeft', d: FACE.sleepLeft }), el(doc, 'path', { 'data-part': 'eyeRight', d: FACE.sleepRight }));
  }
  face.append(eyes, el(doc, 'path', { 'data-part': 'nose', d: FACE.nose }));
  if (def.tongue) face.append(el(doc, 'path', { 'data-part': 'tongue', d: FACE.tongue }));
  head.append(face);
  svg.append(head);
}

/** A new picture of him in a pose, not yet in any page. */
export function picture(pose: PimPose, opts: { frame?: PimFrame; label?: string; doc?: Document } = {}): SVGSVGElement {
  const doc = opts.doc ?? document;
  const p = isPose(pose) ? pose : 'idle';
  const svg = el(doc, 'svg', { class: PIC_CLASS });
  if (opts.label) {
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-label', opts.label);
  } else svg.setAttribute('aria-hidden', 'true');
  paint(svg, p, opts.frame ?? 'full');
  return svg;
}

// ---- life: blinks and glances ----

type RigWindow = Window & { PimInk?: { drawSvg(svg: SVGSVGElement): void } };
const lives = new WeakMap<SVGSVGElement, () => void>();

function reduced(win: Window): boolean {
  try {
    return win.matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

/** Waits between moments of life, in milliseconds. */
export const BLINK_MS: readonly [number, number] = [2600, 6200];
export const GLANCE_MS: readonly [number, number] = [4000, 9000];

function live(svg: SVGSVGElement, win: Window): void {
  lives.get(svg)?.();
  if (reduced(win)) return;
  const doc = svg.ownerDocument;
  const root = doc.documentElement;
  const timers = new Set<number>();
  let sleeping = false;
  // Someone may see him: not while he is off or the page hidden. Otherwise no timer runs
  // at all until he is back, so a page with him off never wakes for him.
  const awake = (): boolean => !root.classList.contains('pim-off') && doc.visibilityState !== 'hidden';
  const watch = typeof MutationObserver === 'function' ? new MutationObserver(() => wake()) : null;
  const stop = (): void => {
    timers.forEach((t) => win.clearTimeout(t));
    timers.clear();
    watch?.disconnect();
    doc.removeEventListener('visibilitychange', wake);
    lives.delete(svg);
  };
  lives.set(svg, stop);
  const sleep = (): void => {
    sleeping = true;
    timers.forEach((t) => win.clearTimeout(t));
    timers.clear();
  };
  const wait = (range: readonly [number, number], f: () => void): void => {
    const id = win.setTimeout(() => {
      timers.delete(id);
      if (!svg.isConnected) return stop();
      if (!awake()) return sleep();
      f();
    }, range[0] + Math.random() * (range[1] - range[0]));
    timers.add(id);
  };
  // open eyes on a picture someone can see (motion is not reduced, or he would not live)
  const open = (): boolean => POSE[svg.getAttribute('data-pose') as PimPose]?.eyes === 'open' && !reduced(win) && awake();
  const blink = (): void => {
    const eyes = svg.querySelector<SVGGElement>('.pim-eyes');
    if (open() && eyes) eyes.animate([{ transform: 'scaleY(1)' }, { transform: 'scaleY(0.1)', offset: 0.45 }, { transform: 'scaleY(1)' }], { duration: 180, easing: 'ease-in-out' });
    wait(BLINK_MS, blink);
  };
  const glance = (): void => {
    const eyes = svg.querySelector<SVGGElement>('.pim-eyes');
    if (open() && eyes) {
      const dx = Math.random() < 0.5 ? -2 : 2;
      eyes.animate([{ translate: '0 0' }, { translate: `${dx}px 0`, offset: 0.2 }, { translate: `${dx}px 0`, offset: 0.8 }, { translate: '0 0' }], { duration: 1400, easing: 'ease-in-out' });
    }
    wait(GLANCE_MS, glance);
  };
  const start = (): void => {
    sleeping = false;
    wait(BLINK_MS, blink);
    wait(GLANCE_MS, glance);
  };
  function wake(): void {
    if (!sleeping || !awake()) return;
    if (!svg.isConnected) return stop();
    start();
  }
  watch?.observe(root, { attributes: true, attributeFilter: ['class'] });
  doc.addEventListener('visibilitychange', wake);
  if (awake()) start();
  else sleeping = true;
}

export interface DrawOptions {
  /** the whole square (default), the figure alone, or his head */
  frame?: PimFrame;
  /** a name for assistive technology; without one the picture is hidden from it */
  label?: string;
  /** write the lines on with PimInk.drawSvg when the page has it (not with reduced motion) */
  ink?: boolean;
  /** blink and glance now and then (default true) */
  live?: boolean;
}

/**
 * Draws him in a pose inside `host`: a picture already there changes its pose
 * in place, else a new one is added. Answers the picture.
 */
export function draw(host: Element, pose: PimPose, opts: DrawOptions = {}): SVGSVGElement {
  const doc = host.ownerDocument;
  const win = (doc.defaultView ?? window) as RigWindow;
  const p = isPose(pose) ? pose : 'idle';
  let svg = host.matches(`svg.${PIC_CLASS}`) ? (host as SVGSVGElement) : host.querySelector<SVGSVGElement>(`:scope > svg.${PIC_CLASS}`);
  if (svg) {
    const was = svg.getAttribute('data-frame');
    paint(svg, p, opts.frame ?? (was === 'head' || was === 'tight' ? was : 'full'));
    if (opts.label) {
      svg.removeAttribute('aria-hidden');
      svg.setAttribute('role', 'img');
      svg.setAttribute('aria-label', opts.label);
    }
  } else {
    svg = picture(p, { frame: opts.frame, label: opts.label, doc });
    host.append(svg);
  }
  if (opts.ink && !reduced(win)) {
    try {
      win.PimInk?.drawSvg(svg);
    } catch {
      /* he is drawn all at once */
    }
  }
  if (opts.live === false) lives.get(svg)?.();
  else if (!lives.has(svg)) live(svg, win);
  return svg;
}

/** Stops a picture's blinks and glances. */
export function still(svg: SVGSVGElement): void {
  lives.get(svg)?.();
}

/** The rig as one object, for pages that take it whole. */
export const PimRig = { draw, picture, still, poses: POSES, viewOf, PIC_CLASS };
