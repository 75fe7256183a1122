// The brand page: the mark drawn from the tab icon's strokes (and offered as an
// SVG file), the colours read from the design system in each light, the house
// fonts drawn from their strokes, and Pim from his rig when the site has it.
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../../shared/house/textura.js';
import '../../shared/motion/index';
import { T_STROKES } from '../../shared/behave/icon';
import type { PimMotionApi } from '../../shared/motion/types';

const NS = 'http://www.w3.org/2000/svg';
/** The colours the page shows, by their names in the design system. */
export const SWATCHES: readonly [string, string][] = [
  ['--paper', 'Paper'], ['--paper-2', 'Paper, raised'], ['--card', 'Card'], ['--ink', 'Ink'], ['--ink-2', 'Ink, second'],
  ['--ink-3', 'Ink, muted'], ['--line', 'Line'], ['--accent', 'Vermilion'], ['--accent-soft', 'Vermilion, soft'],
  ['--blue', 'Blue ink'], ['--good', 'Good'], ['--warn', 'Warning'], ['--bad', 'Bad'],
];
export const MARK_WIDTH = 12;

/** The mark's path data, one subpath per stroke, in its 100-unit box. */
export function markPaths(): string[] {
  return T_STROKES.map((s) => s.pts.map(([x, y], i) => `${i ? 'L' : 'M'}${x} ${y}`).join(' '));
}

/** The mark as a file of its own, in one colour. */
export function markSvg(ink = '#1d1b18'): string {
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="512" height="512">`
    + `<title>kernwell</title><g fill="none" stroke="${ink}" stroke-width="${MARK_WIDTH}" stroke-linecap="round" stroke-linejoin="round">`
    + markPaths().map((d) => `<path d="${d}"/>`).join('') + '</g></svg>\n';
}

function drawMark(fig: HTMLElement): void {
  const svg = document.createElementNS(NS, 'svg');
  svg.setAttribute('viewBox', '0 0 100 100');
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', 'The kernwell mark, a T in three strokes');
  svg.classList.add('br-t');
  markPaths().forEach((d, i) => {
    const p = document.createElementNS(NS, 'path');
    p.setAttribute('d', d);
    p.setAttribute('pathLength', '1');
    p.style.setProperty('--i', String(i));
    svg.append(p);
  });
  fig.prepend(svg);
}

function paintLights(box: HTMLElement): void {
  for (const panel of box.querySelectorAll<HTMLElement>('[data-theme]')) {
    const list = panel.querySelector('ul');
    if (!list) continue;
    const css = getComputedStyle(panel);
    list.replaceChildren(...SWATCHES.map(([name, label]) => {
      const li = document.createElement('li');
      const chip = document.createElement('span');
      chip.className = 'br-chip';
      chip.style.background = `var(${name})`;
      chip.setAttribute('aria-hidden', 'true');
      const t = document.createElement('span');
      t.className = 'br-sw-name';
      t.textContent = label;
      const v = document.createElement('code');
      v.textContent = css.getPropertyValue(name).trim() || '—';
      li.append(chip, t, v);
      return li;
    }));
  }
}

function drawFonts(box: HTMLElement): void {
  const m = (window as Window & { PimMotion?: PimMotionApi }).PimMotion;
  if (!m) return;
  for (const card of box.querySelectorAll<HTMLElement>('[data-house]')) {
    const src = m.houseSource(card.dataset.house);
    const host = card.querySelector('.br-word');
    if (!src || !host) continue;
    const svg = new DOMParser().parseFromString(m.still(m.layout('kernwell', src)), 'text/html').body.querySelector('svg');
    if (svg) host.replaceChildren(document.importNode(svg, true));
  }
}

type RigDraw = (host: Element, pose: 'brand', opts?: { label?: string; ink?: boolean }) => unknown;
/** Pim's rig, when the site carries it: an empty table without it, so the page builds either way. */
const RIG = import.meta.glob<{ draw?: RigDraw }>('../../shared/rig/rig.ts');

/** The mascot's drawing, for a site without the rig. */
function drawArt(fig: HTMLElement): void {
  fetch('/app/art/hello.svg').then((r) => (r.ok ? r.text() : Promise.reject(new Error('missing')))).then((text) => {
    const svg = new DOMParser().parseFromString(text, 'image/svg+xml').documentElement;
    if (svg.namespaceURI !== NS || svg.querySelector('parsererror')) return;
    svg.querySelectorAll('script, foreignObject').forEach((b) => b.remove());
    svg.setAttribute('aria-hidden', 'true');
    svg.classList.add('pim-pic');
    fig.replaceChildren(document.importNode(svg, true));
  }).catch(() => { /* the space stays empty */ });
}

/** Pim in his brand pose from his rig, else the mascot's drawing. */
function drawPim(fig: HTMLElement): void {
  const load = Object.values(RIG)[0];
  if (!load) { drawArt(fig); return; }
  load().then((rig) => {
    if (typeof rig.draw !== 'function') throw new Error('no rig');
    rig.draw(fig, 'brand', { label: 'Pim, brush in paw', ink: true });
  }).catch(() => drawArt(fig));
}

function start(): void {
  const mark = document.querySelector<HTMLElement>('[data-br-mark]');
  if (mark) drawMark(mark);
  const dl = document.querySelector<HTMLAnchorElement>('[data-br-download]');
  if (dl) dl.href = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(markSvg());
  const lights = document.querySelector<HTMLElement>('[data-br-lights]');
  if (lights) paintLights(lights);
  const fonts = document.querySelector<HTMLElement>('[data-br-fonts]');
  if (fonts) drawFonts(fonts);
  const pim = document.querySelector<HTMLElement>('[data-br-pim]');
  if (pim) drawPim(pim);
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();
