// The frame helpers: the line labels on or off, and a layout grid of squares in
// font units from the baseline, drawn once per change into the frame's lowest
// layer. Their controls sit at the top of the toolbar's "See it at its size"
// tray. Publishes `PimGuides`.
import { type KeyStore, isRecord, pageStorage, readJson, writeJson } from '../../shared/store-kit/storage';
import { button, el, svgEl } from '../toolbar/dom';
import type { GuideSettings, PimGuidesApi } from './types';

export const GUIDES_KEY = 'kernwell:guides';
export const GRID_CHIPS = [25, 50, 100, 200];
export const DEFAULTS: GuideSettings = { lines: true, grid: false, step: 50 };

export const clampStep = (v: unknown): number => {
  const n = Number(v);
  if (!Number.isFinite(n)) return DEFAULTS.step;
  return Math.max(10, Math.min(500, Math.round(n)));
};

/** The kept settings, each unreadable or out-of-range value back at its default. */
export function readGuides(store: KeyStore | null): GuideSettings {
  const v = readJson(store, GUIDES_KEY);
  const r = isRecord(v) ? v : {};
  return {
    lines: typeof r.lines === 'boolean' ? r.lines : DEFAULTS.lines,
    grid: typeof r.grid === 'boolean' ? r.grid : DEFAULTS.grid,
    step: typeof r.step === 'number' && Number.isFinite(r.step) && r.step >= 10 && r.step <= 500 ? r.step : DEFAULTS.step,
  };
}

/** Grid positions: every multiple of the step from `lo` to `hi`. */
export function gridStops(lo: number, hi: number, step: number): number[] {
  const s = clampStep(step);
  const out: number[] = [];
  for (let v = Math.ceil(lo / s) * s; v <= hi; v += s) out.push(v + 0); // never -0
  return out;
}

export function startGuides(opts: { storage?: KeyStore | null } = {}): PimGuidesApi {
  const doc = document;
  const store = opts.storage === undefined ? pageStorage() : opts.storage;
  const cfg = readGuides(store);
  let drawn = '';

  function paint(): void {
    const box = doc.getElementById('canvasBox');
    if (box) box.classList.toggle('no-lines', !cfg.lines);
    const g = doc.getElementById('dGrid') as SVGGElement | null;
    const svg = g?.ownerSVGElement;
    if (!g || !svg) return;
    const vb = svg.viewBox.baseVal;
    const sig = cfg.grid ? [cfg.step, vb.x, vb.y, vb.width, vb.height].join('|') : 'off';
    // drawn once per change: the same frame and settings leave the layer as it is
    if (sig === drawn && (cfg.grid ? g.childNodes.length > 0 : g.childNodes.length === 0)) return;
    drawn = sig;
    if (!cfg.grid) {
      g.replaceChildren();
      return;
    }
    // screen y is the negated font y: the rows are multiples of the step above and below the baseline
    const parts: SVGElement[] = [];
    for (const x of gridStops(vb.x, vb.x + vb.width, cfg.step)) parts.push(svgEl('line', { x1: x, x2: x, y1: vb.y, y2: vb.y + vb.height, class: 'gridLine' + (x === 0 ? ' zero' : '') }));
    for (const y of gridStops(vb.y, vb.y + vb.height, cfg.step)) parts.push(svgEl('line', { x1: vb.x, x2: vb.x + vb.width, y1: y, y2: y, class: 'gridLine' + (y === 0 ? ' zero' : '') }));
    g.replaceChildren(...parts);
  }

  function save(): void {
    writeJson(store, GUIDES_KEY, { ...cfg });
  }

  function set<K extends keyof GuideSettings>(name: K, value: GuideSettings[K]): void {
    if (name === 'lines' || name === 'grid') cfg[name] = !!value as GuideSettings[K];
    else if (name === 'step') cfg.step = clampStep(value);
    else return;
    save();
    paint();
    syncControls();
  }

  // ---- the controls in the "See it at its size" tray ----

  let controls: HTMLElement | null = null;
  function build(): HTMLElement {
    const wrap = el('div', 'gd-helpers');
    const sw = (id: string, label: string, hint: string, key: 'lines' | 'grid'): HTMLElement => {
      const l = el('label', 'check dSwitch');
      const i = el('input');
      i.type = 'checkbox';
      i.id = id;
      i.setAttribute('role', 'switch');
      i.addEventListener('change', () => set(key, i.checked));
      const t = el('span', 'dSwitch-t');
      t.append(el('span', '', label));
      if (hint) t.append(el('small', 'muted', hint));
      l.append(i, t);
      return l;
    };
    const chips = el('div', 'gd-steps');
    chips.setAttribute('role', 'group');
    chips.setAttribute('aria-label', 'Grid spacing');
    for (const n of GRID_CHIPS) {
      const c = button('chip', n + ' units', String(n));
      c.dataset.step = String(n);
      c.addEventListener('click', () => set('step', n));
      chips.append(c);
    }
    const field = el('input');
    field.type = 'number';
    field.id = 'dGridStep';
    field.min = '10';
    field.max = '500';
    field.step = '5';
    field.setAttribute('aria-label', 'Grid spacing in font units');
    field.addEventListener('change', () => {
      set('step', clampStep(field.value));
      field.value = String(cfg.step);
    });
    chips.append(field);
    wrap.append(sw('dLinesSw', 'Line labels', '', 'lines'), sw('dGridSw', 'Layout grid', 'Squares in font units, from the baseline', 'grid'), chips);
    return wrap;
  }
  function syncControls(): void {
    if (!controls) return;
    const q = <T extends HTMLElement>(s: string): T | null => controls!.querySelector<T>(s);
    const l = q<HTMLInputElement>('#dLinesSw'), g = q<HTMLInputElement>('#dGridSw'), f = q<HTMLInputElement>('#dGridStep');
    if (l) l.checked = cfg.lines;
    if (g) g.checked = cfg.grid;
    if (f && doc.activeElement !== f) f.value = String(cfg.step);
    controls.querySelectorAll<HTMLButtonElement>('[data-step]').forEach((c) => c.setAttribute('aria-pressed', String(Number(c.dataset.step) === cfg.step)));
    const steps = q('.gd-steps');
    if (steps) steps.hidden = !cfg.grid;
  }
  function place(): void {
    const slot = doc.getElementById('dViewHelpers');
    if (slot) {
      if (!controls) controls = build();
      if (controls.parentElement !== slot) slot.replaceChildren(controls);
      syncControls();
    }
    paint();
  }

  doc.addEventListener('kernwell:pill', place);
  doc.addEventListener('kernwell:step', paint);
  doc.addEventListener('kernwell:change', paint);
  place();
  return { set, get: () => ({ ...cfg }) };
}
