// Step 3, Lines: the four line sliders, the diagram, and the drawing template.
import { drawingTemplate } from '../svg/template';
import type { ProjectLike } from '../glyphs/types';
import { linesOf } from '../glyphs/engine';
import { registerScreen } from './screens';
import type { ScreenKit } from './types';
import { button, card, el, slider } from './ui';

const NS = 'http://www.w3.org/2000/svg';
const svg = <K extends keyof SVGElementTagNameMap>(tag: K, attrs: Record<string, string | number>): SVGElementTagNameMap[K] => {
  const e = document.createElementNS(NS, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
};

export const LINE_SLIDERS: readonly [key: 'asc' | 'cap' | 'x' | 'desc', label: string, min: number, max: number][] = [
  ['asc', 'Ascender', 500, 1000], ['cap', 'Cap height', 400, 950], ['x', 'x-height', 250, 800], ['desc', 'Descender', -450, -50],
];

/** The diagram: the five lines with name and value, over an H, an x, an l and a p drawn to them. */
export function linesDiagram(m: { asc: number; cap: number; x: number; desc: number }): SVGSVGElement {
  const top = Math.max(m.asc, m.cap) + 60, bottom = m.desc - 60;
  const root = svg('svg', { viewBox: `0 ${-top} 1500 ${top - bottom}`, class: 'linesDia', role: 'img', 'aria-label': 'The lines' });
  const rows: [string, number][] = [['Ascender', m.asc], ['Cap height', m.cap], ['x-height', m.x], ['Baseline', 0], ['Descender', m.desc]];
  for (const [name, y] of rows) {
    root.append(svg('line', { x1: 0, x2: 1500, y1: -y, y2: -y, class: 'linesDia-l' + (y === 0 ? ' base' : '') }));
    const t = svg('text', { x: 1490, y: -y - 10, class: 'linesDia-t', 'text-anchor': 'end' });
    t.textContent = name + ' ' + y;
    root.append(t);
  }
  const c = m.cap, x = m.x, a = m.asc, d = m.desc;
  const letters = [
    `M60 0V${-c}M360 0V${-c}M60 ${-c / 2}H360`,
    `M470 0L730 ${-x}M470 ${-x}L730 0`,
    `M850 0V${-a}`,
    `M970 ${-d}V${-x}M970 ${-x * 0.85}C1040 ${-x * 1.05} 1230 ${-x * 1.05} 1230 ${-x / 2}C1230 ${x * 0.05} 1040 ${x * 0.05} 970 ${-x * 0.15}`,
  ];
  root.append(svg('path', { d: letters.join(''), class: 'linesDia-ink' }));
  return root;
}

export function drawLines(section: HTMLElement, kit: ScreenKit): void {
  const S = kit.project();
  const dia = el('div', 'linesBox');
  const paint = (): void => { dia.replaceChildren(linesDiagram(linesOf(S as ProjectLike))); };
  const sliders = LINE_SLIDERS.map(([k, label, min, max]) => slider('line-' + k, label, min, max, 10, linesOf(S as ProjectLike)[k], (v) => {
    S.m = { ...linesOf(S as ProjectLike), [k]: v };
    kit.change();
    paint();
  }));
  paint();
  const tpl = button('btn', 'Download the drawing template', () => {
    void kit.api.save(kit.api.fileSafe(kit.api.familyName()) + '-template.svg', drawingTemplate(S as ProjectLike));
  });
  tpl.id = 'templateBtn';
  const box = el('div', 'sSliders');
  box.append(...sliders);
  section.replaceChildren(card(null, box, dia), card(null, tpl));
}

registerScreen(3, drawLines);
