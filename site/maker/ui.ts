// Small DOM builders for the maker: text always goes in as text.
type Attrs = Record<string, string | number | boolean | null | undefined | ((e: Event) => void)>;
type Child = Node | string | null | undefined | false;

export function h<K extends keyof HTMLElementTagNameMap>(tag: K, attrs: Attrs = {}, ...children: Child[]): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (v === null || v === undefined || v === false) continue;
    if (typeof v === 'function') el.addEventListener(k.replace(/^on/, ''), v as EventListener);
    else if (k === 'class') el.className = String(v);
    else if (k === 'text') el.textContent = String(v);
    else el.setAttribute(k, v === true ? '' : String(v));
  }
  for (const c of children) if (c !== null && c !== undefined && c !== false) el.append(c);
  return el;
}

/** A row of choices, one pressed. */
export function seg<T extends string>(label: string, options: ReadonlyArray<readonly [T, string]>, current: T | null, pick: (v: T) => void): HTMLElement {
  const group = h('div', { class: 'seg', role: 'group', 'aria-label': label });
  for (const [value, text] of options) {
    group.append(h('button', { type: 'button', 'aria-pressed': String(value === current), 'data-value': value, text, onclick: () => pick(value) }));
  }
  return h('div', { class: 'mk-row' }, h('span', { class: 'label', text: label }), group);
}

export interface SliderSpec {
  id: string;
  label: string;
  min: number;
  max: number;
  step: number;
  value: number;
  show: (v: number) => string;
  disabled?: boolean;
  /** Each input of a run (a drag of the thumb, or a key). */
  input: (v: number) => void;
  /** The run ends. */
  end: () => void;
}

export function slider(s: SliderSpec): HTMLElement {
  const out = h('output', { class: 'mk-out', for: s.id, text: s.show(s.value) });
  const input = h('input', { type: 'range', id: s.id, min: s.min, max: s.max, step: s.step, value: s.value, disabled: !!s.disabled });
  input.addEventListener('input', () => {
    const v = Number(input.value);
    out.textContent = s.show(v);
    s.input(v);
  });
  input.addEventListener('change', () => s.end());
  return h('div', { class: 'mk-slider' }, h('label', { for: s.id, text: s.label }), input, out);
}
