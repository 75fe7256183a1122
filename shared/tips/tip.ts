// Floating tips, toasts, tours and field warnings (window.PimTip). One tip and
// one toast at a time. Titles and bodies are set as text or appended as nodes,
// never parsed as markup.
import type { Content, PimTipApi, TipCloseReason, TipOptions, ToastOptions } from './types';

const SEEN_KEY = 'kernwell:tips';
const TEST_KEY = 'kernwell:tips-test';

type Win = Window & {
  PimTip?: PimTipApi;
  PIM_STK_IMG?: Record<string, string>;
  PimStickers?: { flag?: (name: string) => unknown };
};
const w = window as unknown as Win;
const doc = document;

const reduced = (): boolean => { try { return matchMedia('(prefers-reduced-motion: reduce)').matches; } catch { return false; } };
const automated = (): boolean => {
  if (!navigator.webdriver) return false;
  try { return localStorage.getItem(TEST_KEY) === null; } catch { return true; }
};

const readSeen = (): Record<string, number> => {
  try {
    const v: unknown = JSON.parse(localStorage.getItem(SEEN_KEY) || '{}');
    return v && typeof v === 'object' && !Array.isArray(v) ? v as Record<string, number> : {};
  } catch { return {}; }
};
const seen = (id: string): boolean => Object.prototype.hasOwnProperty.call(readSeen(), id);
const mark = (id: string): void => {
  if (!id) return;
  const all = readSeen();
  if (Object.prototype.hasOwnProperty.call(all, id)) return;
  all[id] = Date.now();
  try { localStorage.setItem(SEEN_KEY, JSON.stringify(all)); } catch { /* forgotten, nothing else lost */ }
  if (Object.keys(all).length >= 10) flag('tipster');
};
const flag = (name: string): void => {
  const s = w.PimStickers;
  if (s && typeof s.flag === 'function') { try { s.flag(name); } catch { /* a reward, never a failure */ } }
};

const put = (parent: Element, tag: string, cls: string, content: Content | undefined): void => {
  if (content === undefined || content === null || content === '') return;
  const el = doc.createElement(tag);
  el.className = cls;
  if (typeof content === 'string') el.textContent = content;
  else el.append(content);
  parent.append(el);
};
const picture = (parent: Element, sticker: string | undefined): void => {
  if (!sticker) return;
  const src = w.PIM_STK_IMG && w.PIM_STK_IMG[sticker];
  if (typeof src !== 'string' || !src) return;
  const img = doc.createElement('img');
  img.className = 'tt-stk';
  img.src = src;
  img.alt = '';
  img.width = 64;
  img.height = 64;
  parent.append(img);
};
const resolve = (a: Element | string | null | undefined): Element | null => {
  if (!a) return null;
  if (typeof a === 'string') { try { return doc.querySelector(a); } catch { return null; } }
  return a instanceof Element ? a : null;
};
const clamp = (x: number, lo: number, hi: number): number => Math.max(lo, Math.min(hi, x));

interface Current {
  el: HTMLElement;
  id: string | undefined;
  anchor: Element | null;
  side: TipOptions['side'];
  veil: HTMLElement | null;
  ring: HTMLElement | null;
  onClose: TipOptions['onClose'];
  off: () => void;
  /** where the focus goes back to when the tip took it */
  returnTo: Element | null;
}
let current: Current | null = null;
let toastEl: HTMLElement | null = null;

/** Places the card by its anchor (or centred near the bottom), and the veil's hole. */
const place = (c: Current): void => {
  const el = c.el;
  const W = innerWidth;
  const H = innerHeight;
  const cw = el.offsetWidth;
  const ch = el.offsetHeight;
  const r = c.anchor ? c.anchor.getBoundingClientRect() : null;
  el.classList.remove('below', 'above', 'free');
  if (!r || r.width === 0) {
    el.classList.add('free');
    el.style.left = Math.round(clamp((W - cw) / 2, 12, W - 12 - cw)) + 'px';
    el.style.top = Math.round(H - 96 - ch) + 'px';
    return;
  }
  const below = c.side === 'below' || (c.side !== 'above' && r.top - 16 - ch < 70);
  el.classList.add(below ? 'below' : 'above');
  const cx = r.left + r.width / 2;
  const left = clamp(cx - cw / 2, 12, Math.max(12, W - 12 - cw));
  const top = clamp(below ? r.bottom + 14 : r.top - 14 - ch, 12, Math.max(12, H - 12 - ch));
  el.style.left = Math.round(left) + 'px';
  el.style.top = Math.round(top) + 'px';
  el.style.setProperty('--arrow-x', Math.round(clamp(cx - left, 18, Math.max(18, cw - 18))) + 'px');
  if (c.veil && c.ring) {
    const x = r.left - 8, y = r.top - 8, hw = r.width + 16, hh = r.height + 16;
    const k = Math.min(12, hw / 2, hh / 2);
    const hole = `M${x + k} ${y}H${x + hw - k}A${k} ${k} 0 0 1 ${x + hw} ${y + k}V${y + hh - k}A${k} ${k} 0 0 1 ${x + hw - k} ${y + hh}` +
      `H${x + k}A${k} ${k} 0 0 1 ${x} ${y + hh - k}V${y + k}A${k} ${k} 0 0 1 ${x + k} ${y}Z`;
    c.veil.style.clipPath = `path(evenodd, "M0 0H${W}V${H}H0Z ${hole}")`;
    Object.assign(c.ring.style, { left: x + 'px', top: y + 'px', width: hw + 'px', height: hh + 'px' });
  }
};

const hide = (reason: TipCloseReason = 'close'): void => {
  const c = current;
  if (!c) return;
  current = null;
  c.off();
  c.el.classList.remove('on');
  if (c.veil) c.veil.classList.remove('on');
  if (c.anchor) c.anchor.classList.remove('tt-lit');
  const gone = (): void => { c.el.remove(); c.veil?.remove(); c.ring?.remove(); };
  if (reduced()) gone(); else setTimeout(gone, 220);
  if (c.id) mark(c.id);
  if (reason !== 'replaced') {
    const a = doc.activeElement;
    const r = c.returnTo as HTMLElement | null;
    if (r && r.isConnected && typeof r.focus === 'function' && (!a || a === doc.body || c.el.contains(a))) r.focus({ preventScroll: true });
  }
  if (c.onClose) { try { c.onClose(reason); } catch (e) { setTimeout(() => { throw e; }); } }
};

const show = (o: TipOptions): boolean => {
  if (o.id && o.once !== false && (seen(o.id) || automated())) return false;
  // A tip that replaces another hands the focus back where the first one found it.
  const before = current;
  const active = doc.activeElement;
  const returnTo = before && before.el.contains(active) ? before.returnTo : active;
  hide('replaced');
  const actions = o.actions === undefined ? [['Got it', () => {}] as [string, () => void]] : o.actions;
  const el = doc.createElement('div');
  el.className = 'tt';
  el.setAttribute('role', actions.length ? 'dialog' : 'status');
  el.setAttribute('aria-live', 'polite');
  picture(el, o.sticker);
  put(el, 'p', 'tt-step', o.step);
  put(el, 'strong', 'tt-title', o.title);
  put(el, 'p', 'tt-body', o.body);
  if (typeof o.title === 'string' && actions.length) el.setAttribute('aria-label', o.title);
  const buttons: HTMLButtonElement[] = [];
  if (actions.length) {
    const row = doc.createElement('div');
    row.className = 'tt-actions';
    actions.forEach(([label, run], i) => {
      const b = doc.createElement('button');
      b.type = 'button';
      if (i === 0) b.className = 'ink';
      b.textContent = label;
      b.addEventListener('click', () => {
        if (current && current.el === el) hide('action');
        if (typeof run === 'function') run();
      });
      row.append(b);
      buttons.push(b);
    });
    el.append(row);
  }
  const arrow = doc.createElement('span');
  arrow.className = 'tt-arrow';
  arrow.setAttribute('aria-hidden', 'true');
  el.append(arrow);

  let anchor = resolve(o.anchor);
  if (anchor && anchor.getBoundingClientRect().width === 0) anchor = null;
  if (anchor) {
    // A tip points at something the person can see: bring an anchor out of view into it.
    const r = anchor.getBoundingClientRect();
    if (r.top < 0 || r.bottom > innerHeight) anchor.scrollIntoView({ block: 'center', inline: 'nearest', behavior: 'instant' as ScrollBehavior });
  }
  let veil: HTMLElement | null = null;
  let ring: HTMLElement | null = null;
  if (o.spot && anchor) {
    veil = doc.createElement('div');
    veil.className = 'tt-veil';
    veil.setAttribute('aria-hidden', 'true');
    ring = doc.createElement('div');
    ring.className = 'tt-ring';
    ring.setAttribute('aria-hidden', 'true');
    veil.addEventListener('click', () => { if (current && current.el === el) hide('veil'); });
    anchor.classList.add('tt-lit');
    doc.body.append(veil, ring);
  }
  doc.body.append(el);

  const onDown = (e: Event): void => {
    const t = e.target as Node | null;
    if (t && (el.contains(t) || (veil && veil.contains(t)) || (anchor && anchor.contains(t)))) return;
    hide('outside');
  };
  const onKey = (e: KeyboardEvent): void => { if (e.key === 'Escape') hide('escape'); };
  const onResize = (): void => { if (current) place(current); };
  const onScroll = (): void => {
    if (!current) return;
    if (current.anchor) {
      const r = current.anchor.getBoundingClientRect();
      if (r.bottom < 0 || r.top > innerHeight || r.right < 0 || r.left > innerWidth) { hide('scroll'); return; }
    }
    place(current);
  };
  let timer: ReturnType<typeof setTimeout> | undefined;
  doc.addEventListener('pointerdown', onDown, true);
  doc.addEventListener('keydown', onKey);
  addEventListener('resize', onResize);
  addEventListener('scroll', onScroll, { capture: true, passive: true });
  const off = (): void => {
    doc.removeEventListener('pointerdown', onDown, true);
    doc.removeEventListener('keydown', onKey);
    removeEventListener('resize', onResize);
    removeEventListener('scroll', onScroll, { capture: true });
    clearTimeout(timer);
  };
  const c: Current = { el, id: o.id, anchor, side: o.side, veil, ring, onClose: o.onClose, off, returnTo };
  current = c;
  place(c);
  requestAnimationFrame(() => {
    if (current !== c) return;
    el.classList.add('on');
    veil?.classList.add('on');
  });
  if (buttons.length) buttons[0].focus({ preventScroll: true });
  if (o.ms && o.ms > 0) timer = setTimeout(() => { if (current === c) hide('time'); }, o.ms);
  return true;
};

const toast = (opts: ToastOptions | string): HTMLElement => {
  const o: ToastOptions = typeof opts === 'string' ? { title: opts } : opts;
  if (toastEl) { toastEl.remove(); toastEl = null; }
  const el = doc.createElement('div');
  el.className = 'tt tt-toast';
  el.setAttribute('role', 'status');
  el.setAttribute('aria-live', 'polite');
  picture(el, o.sticker);
  put(el, 'strong', 'tt-title', o.title);
  put(el, 'p', 'tt-body', o.body);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const leave = (): void => {
    clearTimeout(timer);
    if (toastEl === el) toastEl = null;
    el.classList.remove('on');
    if (reduced()) el.remove(); else setTimeout(() => el.remove(), 260);
  };
  if (o.action && o.action.label) {
    const { label, run } = o.action;
    const row = doc.createElement('div');
    row.className = 'tt-actions';
    const yes = doc.createElement('button');
    yes.type = 'button';
    yes.className = 'ink';
    yes.textContent = label;
    yes.addEventListener('click', () => { leave(); if (typeof run === 'function') run(); });
    const no = doc.createElement('button');
    no.type = 'button';
    no.textContent = 'Not now';
    no.addEventListener('click', leave);
    row.append(yes, no);
    el.append(row);
    el.addEventListener('pointerenter', () => clearTimeout(timer));
    el.addEventListener('pointerleave', () => { clearTimeout(timer); timer = setTimeout(leave, 4000); });
  }
  // Inside an open modal dialog the rest of the page is inert: the toast joins
  // the dialog so its buttons answer, and the top layer sets it above.
  let host: Element = doc.body;
  try {
    const modals = doc.querySelectorAll('dialog:modal');
    if (modals.length) host = modals[modals.length - 1];
  } catch { /* an engine without :modal keeps the toast on the page */ }
  host.append(el);
  toastEl = el;
  // In the top layer, a toast stands above any open modal dialog, not under it.
  if (typeof el.showPopover === 'function') {
    el.popover = 'manual';
    try { el.showPopover(); } catch { /* shown in the page's own layers instead */ }
  }
  void el.offsetWidth;
  requestAnimationFrame(() => { if (el.isConnected) el.classList.add('on'); });
  timer = setTimeout(leave, o.ms && o.ms > 0 ? o.ms : 2600);
  return el;
};

const tour = (steps: TipOptions[], done?: (skipped: boolean) => void): void => {
  if (automated() || !Array.isArray(steps)) return;
  const n = steps.length;
  let finished = false;
  const finish = (skipped: boolean): void => {
    if (finished) return;
    finished = true;
    if (typeof done === 'function') done(skipped);
  };
  const at = (i: number): void => {
    for (; i < n; i++) {
      const s = steps[i];
      const last = i === n - 1;
      const shown = show({
        ...s,
        once: false,
        spot: true,
        step: (i + 1) + ' of ' + n,
        actions: [[last ? 'Done' : 'Next', () => (last ? finish(false) : at(i + 1))], ['Skip', () => finish(true)]],
        onClose: (reason) => {
          if (s.onClose) { try { s.onClose(reason); } catch { /* the tour goes on */ } }
          if (reason !== 'action' && reason !== 'replaced') finish(true);
        },
      });
      if (shown) return;
    }
    finish(false);
  };
  at(0);
};

const warn = (field: Element | string, title: Content, body?: Content): void => {
  const f = resolve(field);
  if (!f) return;
  f.setAttribute('aria-invalid', 'true');
  if (f instanceof HTMLElement) f.focus({ preventScroll: true });
  const labels = (f as HTMLInputElement).labels;
  const anchor = (labels && labels[0]) || f.closest('label') || f.closest('.field') || f;
  show({ anchor, title, body, side: 'above', actions: [], once: false, ms: 6000 });
  f.addEventListener('input', () => {
    f.removeAttribute('aria-invalid');
    if (current && current.anchor === anchor) hide('typed');
  }, { once: true });
};

const api: PimTipApi = { show, hide, toast, tour, warn, seen, mark };
// A plain assignment: the page bridge may keep PimTip behind a setter of its own.
w.PimTip = api;
