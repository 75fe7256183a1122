// A story told in steps beside a pinned stage: as each step comes to the
// middle of the window (or takes the focus), the stage shows it, drawn from
// Pim Display's strokes with the motion engine: a stroke, its outline, the
// letters' boxes, a kern, and a word written on. The story takes the class
// `live` while its stage is pinned, so the header stays out of its way. With
// reduced motion every stage is shown finished.
import '../../shared/house/glyphs.js';
import '../../shared/motion/index';
import { pathData } from '../../shared/motion/engine';
import type { Layout, PimMotionApi, StrokeSource } from '../../shared/motion/types';

const NS = 'http://www.w3.org/2000/svg';
export const STEPS = ['stroke', 'outline', 'spacing', 'kerning', 'word'] as const;
export type Step = (typeof STEPS)[number];
/** How far the kern moves the second letter of the pair, in font units. */
export const KERN = -40;
export const PAIR = 'wo';
export const LETTER = 'a';
export const SPACED = 'hand';
export const WORD = 'my font';

type Attrs = Record<string, string | number>;
function svgEl<K extends keyof SVGElementTagNameMap>(tag: K, attrs: Attrs = {}, cls?: string): SVGElementTagNameMap[K] {
  const e = document.createElementNS(NS, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  if (cls) e.setAttribute('class', cls);
  return e;
}

/** The view of a layout: its width and the font's lines, with room for the pen. */
export function viewOf(lay: Layout, extra = 0): string {
  const pad = lay.pen + 20;
  return `${-pad} ${-lay.m.asc - pad / 2} ${lay.width + 2 * pad + extra} ${lay.m.asc - lay.m.desc + pad}`;
}

function stage(lay: Layout, step: Step): SVGSVGElement {
  const svg = svgEl('svg', { viewBox: viewOf(lay), preserveAspectRatio: 'xMidYMid meet' }, 'st-g');
  svg.dataset.g = step;
  svg.style.setProperty('--pen', String(lay.pen));
  return svg;
}

/** The strokes of a layout as paths, one class for all, each with its index. */
function paths(lay: Layout, cls: string, at = 0): SVGGElement {
  const g = svgEl('g', {}, cls);
  let i = at;
  for (const l of lay.letters) for (const s of l.strokes) {
    const p = svgEl('path', { d: pathData(s), pathLength: 1 });
    p.style.setProperty('--i', String(i++));
    g.append(p);
  }
  return g;
}

function strokeStage(lay: Layout): SVGSVGElement {
  const svg = stage(lay, 'stroke');
  const guide = svgEl('line', { x1: -lay.pen, x2: lay.width + lay.pen, y1: 0, y2: 0 }, 'st-base');
  const dots = svgEl('g', {}, 'st-pts');
  let i = 0;
  for (const l of lay.letters) for (const s of l.strokes) {
    const c = svgEl('circle', { cx: s[0][0], cy: s[0][1], r: 14 });
    c.style.setProperty('--i', String(i++));
    dots.append(c);
  }
  svg.append(guide, paths(lay, 'st-sk'), dots);
  return svg;
}

function outlineStage(lay: Layout): SVGSVGElement {
  const svg = stage(lay, 'outline');
  svg.append(paths(lay, 'st-ink'), paths(lay, 'st-hole'), paths(lay, 'st-sk st-faint'));
  return svg;
}

function spacingStage(lay: Layout): SVGSVGElement {
  const svg = stage(lay, 'spacing');
  const boxes = svgEl('g', {}, 'st-boxes');
  lay.letters.forEach((l, i) => {
    const r = svgEl('rect', { x: l.x, y: -lay.m.asc, width: l.adv, height: lay.m.asc - lay.m.desc });
    r.style.setProperty('--i', String(i));
    boxes.append(r);
  });
  const base = svgEl('line', { x1: 0, x2: lay.width, y1: 0, y2: 0 }, 'st-base');
  svg.append(boxes, base, paths(lay, 'st-solid'));
  return svg;
}

function kerningStage(m: PimMotionApi, src: StrokeSource): SVGSVGElement | null {
  const first = m.layout(PAIR[0], src);
  const second = m.layout(PAIR[1], src);
  if (!first.letters.length || !second.letters.length) return null;
  const lay = m.layout(PAIR, src);
  const svg = stage(lay, 'kerning');
  const edge = first.width;
  const a = paths(first, 'st-solid');
  const b = paths(second, 'st-solid st-kern');
  b.style.setProperty('--k', String(KERN));
  b.setAttribute('transform-origin', '0 0');
  const moved = svgEl('g');
  moved.setAttribute('transform', `translate(${edge} 0)`);
  moved.append(b);
  const mark = svgEl('g', {}, 'st-kmark');
  mark.append(
    svgEl('line', { x1: edge, x2: edge, y1: -lay.m.asc, y2: -lay.m.desc }),
    Object.assign(svgEl('text', { x: edge + KERN / 2, y: -lay.m.asc - 10, 'text-anchor': 'middle' }), { textContent: `kern ${KERN}`.replace('-', '−') }),
  );
  svg.append(mark, a, moved);
  return svg;
}

function wordStage(m: PimMotionApi, src: StrokeSource): SVGSVGElement | null {
  const lay = m.layout(WORD, src);
  if (!lay.letters.length) return null;
  const out = m.svg(lay, { preset: 'write', duration: 2200, stagger: 60 });
  const svg = new DOMParser().parseFromString(out.html, 'text/html').body.querySelector('svg');
  if (!svg) return null;
  const el = document.importNode(svg, true) as SVGSVGElement;
  el.classList.add('st-g');
  el.dataset.g = 'word';
  return el;
}

/** Builds the stage's pictures; false when the page has no motion engine or no house strokes. */
export function buildStage(box: HTMLElement, m: PimMotionApi | undefined): boolean {
  const src = m?.houseSource('display') ?? null;
  if (!m || !src) return false;
  const one = m.layout(LETTER, src);
  const spaced = m.layout(SPACED, src);
  const parts = [strokeStage(one), outlineStage(one), spacingStage(spaced), kerningStage(m, src), wordStage(m, src)];
  box.replaceChildren(...parts.filter((p): p is SVGSVGElement => !!p));
  return true;
}

/** Shows a step on the stage, starting its motion again. */
export function show(box: HTMLElement, step: Step, m?: PimMotionApi): void {
  if (box.dataset.at === step && box.querySelector('.st-g.on')) return;
  box.dataset.at = step;
  for (const g of box.querySelectorAll<SVGElement>('.st-g')) g.classList.remove('on');
  const g = box.querySelector<SVGElement>(`.st-g[data-g="${step}"]`);
  if (!g) return;
  void g.getBoundingClientRect();
  g.classList.add('on');
  if (step === 'word') m?.replay(g);
}

export function startStory(story: HTMLElement): void {
  const box = story.querySelector<HTMLElement>('[data-stage]');
  if (!box) return;
  const m = (window as Window & { PimMotion?: PimMotionApi }).PimMotion;
  if (!buildStage(box, m)) { box.hidden = true; story.classList.add('story-plain'); return; }
  const steps = [...story.querySelectorAll<HTMLElement>('[data-step]')];
  const stepOf = (el: Element): Step => el.getAttribute('data-step') as Step;
  show(box, stepOf(steps[0]), m);

  const io = new IntersectionObserver((entries) => {
    for (const e of entries) if (e.isIntersecting) show(box, stepOf(e.target), m);
  }, { rootMargin: '-50% 0px -50% 0px' });
  steps.forEach((s) => {
    io.observe(s);
    s.addEventListener('focusin', () => show(box, stepOf(s), m));
  });

  // Pinned: the stage sits at its sticky top while the story runs past it
  let queued = false;
  const pin = (): void => {
    queued = false;
    const top = parseFloat(getComputedStyle(box).top) || 0;
    const r = story.getBoundingClientRect();
    const s = box.getBoundingClientRect();
    story.classList.toggle('live', r.top <= top + 0.5 && r.bottom >= s.height + top - 0.5);
  };
  const queue = (): void => { if (!queued) { queued = true; requestAnimationFrame(pin); } };
  addEventListener('scroll', queue, { passive: true });
  addEventListener('resize', queue);
  pin();
}

function start(): void {
  document.querySelectorAll<HTMLElement>('[data-story]').forEach(startStory);
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();
