// Stroke-order playback in the "Make it move" sheet: the letter in the Letter
// field drawn as its strokes were made (numbered, fainter first), and played back
// as writing at the font's own speed and humanness, kept in the project.
import type { KernwellApi } from '../engine/types';
import type { PimMotionApi, Layout, StudioProject } from '../../shared/motion/types';
import { screenKit } from '../steps/screens';
import { engineDuration, humanText, readPlayback, speedText, writeTiming } from './timing';
import type { PlaybackSettings } from './types';

const SVG = 'http://www.w3.org/2000/svg';

function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}
function svgEl(tag: string, attrs: Record<string, string | number>): SVGElement {
  const e = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
}

/** The strokes as drawn: each a line fainter the earlier it came, its number in a circle at its start. */
export function strokesView(layout: Layout): SVGSVGElement {
  const letter = layout.letters[0];
  const pen = layout.pen;
  const strokes = letter.strokes;
  let x0 = Infinity, x1 = -Infinity;
  for (const s of strokes) for (const [x] of s) {
    x0 = Math.min(x0, x);
    x1 = Math.max(x1, x);
  }
  const top = -(layout.m.asc + pen / 2);
  const bottom = -layout.m.desc;
  const svg = svgEl('svg', {
    viewBox: [x0 - pen, top, x1 - x0 + 2 * pen, bottom - top].map((n) => Math.round(n)).join(' '),
    class: 'pb-drawn',
    role: 'img',
    'aria-label': 'The strokes of ' + letter.ch + ' in the order drawn',
  }) as SVGSVGElement;
  const n = strokes.length;
  const lines = svgEl('g', { fill: 'none', stroke: 'currentColor', 'stroke-linecap': 'round', 'stroke-linejoin': 'round', 'stroke-width': Math.round(0.5 * pen) });
  const marks = svgEl('g', { class: 'pb-marks' });
  strokes.forEach((s, i) => {
    const op = +(0.35 + 0.65 * ((i + 1) / n)).toFixed(3);
    const d = s.length === 1 ? `M${s[0][0]} ${s[0][1]}h0.01` : 'M' + s.map(([x, y]) => `${Math.round(x)} ${Math.round(y)}`).join('L');
    lines.append(svgEl('path', { d, opacity: op }));
    const [cx, cy] = s[0];
    const g = svgEl('g', { class: 'pb-mark' });
    g.append(svgEl('circle', { cx: Math.round(cx), cy: Math.round(cy), r: Math.round(0.42 * pen), 'stroke-width': Math.round(0.08 * pen) }));
    const t = svgEl('text', { x: Math.round(cx), y: Math.round(cy), 'font-size': Math.round(0.48 * pen), 'text-anchor': 'middle', 'dominant-baseline': 'central' });
    t.textContent = String(i + 1);
    g.append(t);
    marks.append(g);
  });
  svg.append(lines, marks);
  return svg;
}

const reduced = (win: Window): boolean => {
  try {
    return win.matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
};

export function startPlayback(K: KernwellApi, win: Window = window): HTMLElement | null {
  const doc = win.document;
  const sheet = doc.getElementById('motionSheet');
  const player = doc.getElementById('motionPlayer');
  if (!sheet || !player || !player.parentElement) return null;

  const box = el('section', 'pb');
  box.setAttribute('aria-labelledby', 'pbTitle');
  const head = el('div', 'pb-head');
  const title = el('h3', '', 'Stroke order');
  title.id = 'pbTitle';
  const onLabel = el('label', 'pb-on');
  const on = el('input', '');
  on.type = 'checkbox';
  on.id = 'pbOn';
  onLabel.append(on, ' Play my strokes back');
  head.append(title, onLabel);

  const letterField = el('div', 'field pb-letter');
  const letterLabel = el('label', '', 'Letter');
  letterLabel.htmlFor = 'pbLetter';
  const letter = el('input', 'inFont');
  letter.id = 'pbLetter';
  letter.type = 'text';
  letter.maxLength = 2;
  letter.placeholder = 'a';
  letter.autocomplete = 'off';
  letter.spellcheck = false;
  letterField.append(letterLabel, letter);

  const slider = (id: string, name: string, min: number, max: number): { wrap: HTMLElement; input: HTMLInputElement; out: HTMLOutputElement } => {
    const wrap = el('div', 'field pb-slider');
    const lab = el('label', '', name);
    lab.htmlFor = id;
    const input = el('input', '');
    input.type = 'range';
    input.id = id;
    input.min = String(min);
    input.max = String(max);
    input.step = '0.05';
    const out = el('output', 'pb-out');
    out.htmlFor.add(id);
    wrap.append(lab, input, out);
    return { wrap, input, out };
  };
  const speed = slider('pbSpeed', 'Speed', 0.25, 3);
  const human = slider('pbHuman', 'Humanness', 0, 1);

  const views = el('div', 'pb-views');
  const drawn = el('figure', 'pb-fig');
  const play = el('figure', 'pb-fig pb-play');
  play.id = 'pbPlay';
  views.append(drawn, play);
  const msg = el('p', 'pb-msg muted');
  msg.setAttribute('role', 'status');
  const replay = el('button', 'btn sm', 'Replay');
  replay.type = 'button';
  replay.id = 'pbReplay';
  const controls = el('div', 'pb-controls');
  controls.append(letterField, speed.wrap, human.wrap, replay);
  box.append(head, controls, msg, views);
  player.insertAdjacentElement('afterend', box);

  const settings = (): PlaybackSettings => readPlayback(K.state().playback);
  const motion = (): PimMotionApi | undefined => win.PimMotion;

  function showSettings(p: PlaybackSettings): void {
    on.checked = p.on;
    speed.input.value = String(p.speed);
    human.input.value = String(p.human);
    speed.out.textContent = speedText(p.speed);
    human.out.textContent = humanText(p.human);
    box.classList.toggle('off', !p.on);
  }

  function render(playIt: boolean): void {
    const p = settings();
    showSettings(p);
    const M = motion();
    const ch = Array.from(letter.value.trim())[0] ?? 'a';
    drawn.replaceChildren();
    play.replaceChildren();
    const source = M?.studioSource(K.state() as unknown as StudioProject) ?? null;
    const layout = M && source ? M.layout(ch, source) : null;
    if (!M || !layout || !layout.letters.length || !layout.letters[0].strokes.length) {
      msg.textContent = 'Draw ' + ch + ' first. Its strokes show here.';
      msg.hidden = false;
      replay.hidden = true;
      views.hidden = true;
      return;
    }
    msg.hidden = true;
    views.hidden = false;
    drawn.append(strokesView(layout));
    const n = layout.letters[0].strokes.length;
    const t = writeTiming(p, n);
    const res = M.svg(layout, { preset: 'write', duration: engineDuration(t.length, n), stagger: t.stagger, ease: t.ease, loop: false });
    play.dataset.duration = String(res.duration);
    play.innerHTML = res.html; // the motion engine's own SVG text, made from numbers and an escaped label
    const still = reduced(win) || !p.on;
    replay.hidden = reduced(win) || !p.on;
    if (still || !playIt) M.scrub(play, res.duration);
  }

  function store(patch: Partial<PlaybackSettings>): void {
    const next = { ...settings(), ...patch };
    const kit = screenKit();
    K.state().playback = next;
    // kept like any change, without building the preview font again
    if (kit) kit.change([], { preview: false });
    else K.apply({ playback: next });
    render(true);
  }

  on.addEventListener('change', () => store({ on: on.checked }));
  speed.input.addEventListener('input', () => store({ speed: Number(speed.input.value) }));
  human.input.addEventListener('input', () => store({ human: Number(human.input.value) }));
  letter.addEventListener('input', () => render(true));
  replay.addEventListener('click', () => {
    const M = motion();
    if (M && play.firstElementChild) M.replay(play);
  });

  // opening the sheet, and a font switched under it
  new MutationObserver(() => {
    if (sheet.hasAttribute('open')) render(true);
  }).observe(sheet, { attributes: true, attributeFilter: ['open'] });
  doc.addEventListener('kernwell:tab', () => {
    if (sheet.hasAttribute('open')) render(false);
  });
  return box;
}
