// Small page helpers the toolbar, the shapes tool and the frame helpers share:
// elements, icons, the frame's mapping between the screen and font units, and
// the checks every key handler of the drawing step makes.

const SVG_NS = 'http://www.w3.org/2000/svg';

export function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

export function svgEl<K extends keyof SVGElementTagNameMap>(tag: K, attrs: Record<string, string | number> = {}): SVGElementTagNameMap[K] {
  const e = document.createElementNS(SVG_NS, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
}

export function button(cls: string, label: string, text?: string): HTMLButtonElement {
  const b = el('button', cls, text);
  b.type = 'button';
  if (text === undefined) b.setAttribute('aria-label', label);
  b.title = label;
  return b;
}

/** A segmented choice: one pressed button per value; a click presses it and calls `pick`. */
export function segGroup(cls: string, label: string, list: [string, string][], cur: string, pick: (value: string) => void): HTMLElement {
  const g = el('div', cls ? cls + ' seg' : 'seg');
  g.setAttribute('role', 'group');
  g.setAttribute('aria-label', label);
  for (const [value, name] of list) {
    const b = button('', name, name);
    b.dataset.value = value;
    b.setAttribute('aria-pressed', String(value === cur));
    b.addEventListener('click', () => {
      g.querySelectorAll('button').forEach((x) => x.setAttribute('aria-pressed', String(x === b)));
      pick(value);
    });
    g.append(b);
  }
  return g;
}

/** Icons, drawn on a 24 × 24 grid with round strokes. */
const ICONS: Record<string, string> = {
  prev: 'M15 5l-7 7 7 7',
  next: 'M9 5l7 7-7 7',
  pen: 'M4 20l4-1 11-11-3-3L5 16l-1 4zM14 6l3 3',
  brush: 'M14 4l6 6-7 7-6-6 7-7zM7 11c-2 1-3 3-3 5 0 2-1 3-2 4 3 0 7-1 8-4',
  nib: 'M12 3l5 8-5 10-5-10 5-8zM12 11v4',
  shape: 'M4 4h9v9H4zM15 13a5 5 0 1 1-2 9',
  eraser: 'M4 16l9-9 6 6-7 7H8l-4-4zM9 11l6 6M12 20h8',
  undo: 'M9 14L4 9l5-5M4 9h11a5 5 0 0 1 0 10h-3',
  redo: 'M15 14l5-5-5-5M20 9H9a5 5 0 0 0 0 10h3',
  clear: 'M5 7h14M9 7V4h6v3M7 7l1 13h8l1-13',
  more: 'M5 12h.01M12 12h.01M19 12h.01',
  close: 'M6 6l12 12M18 6L6 18',
  view: 'M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12zM12 9a3 3 0 1 0 0 6 3 3 0 0 0 0-6z',
};

export function icon(name: string): SVGSVGElement {
  const s = svgEl('svg', { viewBox: '0 0 24 24', width: 20, height: 20, 'aria-hidden': 'true', class: 'tb-ic' });
  s.append(svgEl('path', { d: ICONS[name] ?? '', fill: 'none', stroke: 'currentColor', 'stroke-width': 2, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' }));
  return s;
}

/** The frame's SVG and its mapping: font units (y up) to the screen and back. */
export interface FrameMap {
  svg: SVGSVGElement;
  /** screen pixels per font unit */
  scale: number;
  toFont(clientX: number, clientY: number): [number, number];
  toClient(x: number, y: number): [number, number];
}

export function frameMap(): FrameMap | null {
  const svg = document.querySelector<SVGSVGElement>('#canvasBox svg.dFrame');
  if (!svg) return null;
  const r = svg.getBoundingClientRect();
  const vb = svg.viewBox.baseVal;
  if (!vb || !vb.width || !vb.height || !r.width || !r.height) return null;
  const scale = Math.min(r.width / vb.width, r.height / vb.height);
  const ox = r.left + (r.width - vb.width * scale) / 2, oy = r.top + (r.height - vb.height * scale) / 2;
  return {
    svg,
    scale,
    toFont: (cx, cy) => [vb.x + (cx - ox) / scale, -(vb.y + (cy - oy) / scale)],
    toClient: (x, y) => [ox + (x - vb.x) * scale, oy + (-y - vb.y) * scale],
  };
}

/** Whether a key event comes from a field where typing means typing. */
export function typing(t: EventTarget | null): boolean {
  const e = t as HTMLElement | null;
  if (!e || typeof e.tagName !== 'string') return false;
  if (e.isContentEditable) return true;
  if (e instanceof HTMLInputElement) return !['range', 'checkbox', 'radio', 'button'].includes(e.type);
  return /^(TEXTAREA|SELECT)$/.test(e.tagName);
}

/** A coarse pointer (a touch screen) gets larger handles. */
export function coarse(): boolean {
  try {
    return window.matchMedia('(pointer: coarse)').matches;
  } catch {
    return false;
  }
}

/** Something the toolbar shows over the frame is open: a tray, the letters or the borrowing panel. */
export function overlayOpen(): boolean {
  const p = document.getElementById('dPill');
  if (p?.dataset.tray) return true;
  const l = document.getElementById('dLetters');
  if (l && !l.hidden) return true;
  const b = document.getElementById('dBorrow');
  return !!b && !b.hidden;
}
