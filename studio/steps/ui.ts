// Small builders the step screens share: elements, sliders, switches, chips, text
// fields cut to a number of characters, buttons that ask for a second tap, and
// the preview font on elements made after it was built.
import type { FontProject } from '../engine/types';
import './screen-look.css';

export const el = <K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};

export const button = (cls: string, text: string, run: () => void): HTMLButtonElement => {
  const b = el('button', cls, text);
  b.type = 'button';
  b.addEventListener('click', run);
  return b;
};

/** The first `max` characters of a text, counted by code point. */
export function cutChars(text: string, max: number): string {
  const chars = Array.from(String(text ?? ''));
  return chars.length > max ? chars.slice(0, max).join('') : String(text ?? '');
}

/** A text without control characters (tabs and line ends become spaces). */
export const plainLine = (text: string): string => String(text ?? '').replace(/[\t\n\r]/g, ' ').replace(/[\u0000-\u001f\u007f-\u009f]/g, '');

export const charOf = (cp: number): string => {
  try {
    return String.fromCodePoint(cp);
  } catch {
    return '?';
  }
};

/** A labelled slider showing its value; `set` runs as it moves. */
export function slider(id: string, label: string, min: number, max: number, step: number, value: number, set: (v: number) => void, unit = ''): HTMLElement {
  const wrap = el('label', 'sSlider');
  const top = el('span', 'sSlider-top');
  const out = el('output', 'sSlider-v', String(value) + unit);
  top.append(el('span', 'label', label), out);
  const input = el('input');
  input.type = 'range';
  input.id = id;
  input.min = String(min);
  input.max = String(max);
  input.step = String(step);
  input.value = String(Math.max(min, Math.min(max, value)));
  input.addEventListener('input', () => {
    const v = Number(input.value);
    out.textContent = String(v) + unit;
    set(v);
  });
  wrap.append(top, input);
  return wrap;
}

/** A switch with its label and a line under it. */
export function toggle(id: string, label: string, hint: string, on: boolean, set: (v: boolean) => void): HTMLElement {
  const wrap = el('label', 'check sSwitch');
  const input = el('input');
  input.type = 'checkbox';
  input.id = id;
  input.checked = on;
  input.setAttribute('role', 'switch');
  input.addEventListener('change', () => set(input.checked));
  const txt = el('span', 'sSwitch-t');
  txt.append(el('span', 'sSwitch-l', label));
  if (hint) txt.append(el('small', 'muted', hint));
  wrap.append(input, txt);
  return wrap;
}

/** A pressed-or-not chip. */
export function chip(text: string, pressed: boolean, run: () => void, data?: Record<string, string>): HTMLButtonElement {
  const b = button('chip', text, run);
  b.setAttribute('aria-pressed', String(pressed));
  for (const [k, v] of Object.entries(data ?? {})) b.dataset[k] = v;
  return b;
}

/** A text field that keeps at most `max` characters (by code point), without control characters. */
export function textField(id: string, label: string, value: string, max: number, set: (v: string) => void, opts: { placeholder?: string; area?: boolean; hint?: string } = {}): HTMLElement {
  const wrap = el('div', 'field');
  const lab = el('label', '', label);
  lab.htmlFor = id;
  const input = opts.area ? el('textarea') : el('input');
  if (input instanceof HTMLInputElement) input.type = 'text';
  else input.rows = 3;
  input.id = id;
  input.value = value;
  input.autocomplete = 'off';
  if (opts.placeholder) input.placeholder = opts.placeholder;
  input.addEventListener('input', () => {
    const clean = cutChars(opts.area ? String(input.value).replace(/[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/g, '') : plainLine(input.value), max);
    if (clean !== input.value) input.value = clean;
    set(clean);
  });
  wrap.append(lab, input);
  if (opts.hint) wrap.append(el('span', 'hint', opts.hint));
  return wrap;
}

/** A button that acts only on a second tap within `ms`; it reads `armed` meanwhile. */
export function twoTap(b: HTMLButtonElement, armed: string, ms: number, run: () => void): void {
  const label = b.textContent ?? '';
  let timer: ReturnType<typeof setTimeout> | null = null;
  b.addEventListener('click', () => {
    if (timer) {
      clearTimeout(timer);
      timer = null;
      b.textContent = label;
      b.classList.remove('armed');
      run();
      return;
    }
    b.textContent = armed;
    b.classList.add('armed');
    timer = setTimeout(() => {
      timer = null;
      b.textContent = label;
      b.classList.remove('armed');
    }, ms);
  });
}

/** A heading and the things under it, as one card. */
export function card(title: string | null, ...parts: (HTMLElement | string)[]): HTMLElement {
  const c = el('div', 'card st-card sCard');
  if (title) c.append(el('h2', 'sCard-h', title));
  c.append(...parts);
  return c;
}

// ---- the preview font on elements made after it was built ----

let family: string | null = null;
if (typeof document !== 'undefined') {
  document.addEventListener('kernwell:preview', (e) => {
    const f = (e as CustomEvent).detail?.family;
    family = typeof f === 'string' && f ? f : null;
  });
}

/** Marks an element as set in the preview font, and gives it the current one. */
export function inFont<T extends HTMLElement>(e: T, p: FontProject, feats?: { liga: boolean; ss01: boolean }): T {
  e.classList.add('inFont');
  if (family) {
    e.style.fontFamily = `"${family}", "Google Sans", Arial, sans-serif`;
    const f = feats ?? { liga: p.liga !== false, ss01: !!p.ss01 };
    e.style.fontFeatureSettings = `"liga" ${f.liga ? 1 : 0}, "ss01" ${f.ss01 ? 1 : 0}`;
  }
  return e;
}

export const hasPreview = (): boolean => family !== null;
