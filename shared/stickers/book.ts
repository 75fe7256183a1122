// The sticker book: every sticker, ten to a page, in the order the person chose,
// earned ones with their day and an eye that hides them from the profile, the
// rest with how to earn them. Titles, sentences and dates are set as text.
// Writes to the book's keys read the stored value again and merge, so two pages
// never undo each other; keys that are not stickers are skipped when painting
// and kept when writing.
import { type KeyStore, isRecord, readJson, writeJson } from '../store-kit/storage';
import { LIST } from './list';
import { readEarned } from './store';
import type { BookSort, Sticker } from './types';

export const SORT_KEY = 'kernwell:sbook-sort';
export const SHOW_KEY = 'kernwell:stk-show';
export const HIDDEN_KEY = 'kernwell:stk-hidden';
export const COUNTS_KEY = 'kernwell:stk-counts';
export const PER_PAGE = 10;
/** Past this many pages the pager leaves gaps ("many"). */
export const PAGER_MAX = 7;
/** Counts from fewer people say nothing about rarity. */
export const COUNTS_PEOPLE = 20;
export const COUNTS_MS = 6 * 3600 * 1000;

const own = (o: object, k: string): boolean => Object.prototype.hasOwnProperty.call(o, k);

export function readSort(store: KeyStore | null): BookSort {
  const v = readJson(store, SORT_KEY);
  return v === 'rare' || v === 'az' ? v : 'new';
}

export function readShow(store: KeyStore | null): boolean {
  return readJson(store, SHOW_KEY) !== false;
}

/** The hidden stickers as stored (an object of keys; anything else reads as none). */
export function readHiddenRaw(store: KeyStore | null): Record<string, unknown> {
  const v = readJson(store, HIDDEN_KEY);
  return isRecord(v) ? v : {};
}

/** The stickers hidden from the profile: known keys only. */
export function readHidden(store: KeyStore | null): Set<string> {
  const raw = readHiddenRaw(store);
  return new Set(LIST.filter((s) => own(raw, s.key) && raw[s.key]).map((s) => s.key));
}

/** Hides or shows one sticker; the stored object is read again and only this key changes. */
export function setHidden(store: KeyStore | null, key: string, hidden: boolean): boolean {
  const raw = { ...readHiddenRaw(store) };
  if (hidden) raw[key] = 1;
  else delete raw[key];
  return writeJson(store, HIDDEN_KEY, raw);
}

/** Counts of holders, when they come from at least 20 people and are at most 6 hours old. */
export function readCounts(store: KeyStore | null, now: number): { m: Record<string, number>; people: number } | null {
  const v = readJson(store, COUNTS_KEY);
  if (!isRecord(v) || !isRecord(v.m)) return null;
  const people = Number(v.people);
  const at = Number(v.at);
  if (!Number.isFinite(people) || people < COUNTS_PEOPLE) return null;
  if (!Number.isFinite(at) || now - at > COUNTS_MS || at > now + 60000) return null;
  const m: Record<string, number> = {};
  for (const [k, n] of Object.entries(v.m)) if (typeof n === 'number' && Number.isFinite(n) && n >= 0) m[k] = n;
  return { m, people };
}

/** "12% have it": the share of people holding a sticker, rounded and at least 1. */
export function shareText(held: number, people: number): string {
  return `${Math.max(1, Math.round((held / people) * 100))}% have it`;
}

/** Earned times as the book shows them: a time in the future counts as now. */
export function earnedTimes(store: KeyStore | null, now: number): Record<string, number> {
  const e = readEarned(store);
  for (const k of Object.keys(e)) if (e[k] > now) e[k] = now;
  return e;
}

/** The stickers in the book's order. */
export function bookOrder(sort: BookSort, earned: Record<string, number>, counts: { m: Record<string, number> } | null, list: readonly Sticker[] = LIST): Sticker[] {
  const at = new Map(list.map((s, i) => [s.key, i]));
  const pos = (s: Sticker): number => at.get(s.key)!;
  const has = (s: Sticker): boolean => own(earned, s.key);
  const items = list.slice();
  if (sort === 'az') return items.sort((a, b) => a.title.localeCompare(b.title, 'en') || pos(a) - pos(b));
  if (sort === 'rare') {
    const held = (s: Sticker): number => (counts && typeof counts.m[s.key] === 'number' ? counts.m[s.key] : 0);
    return items.sort((a, b) => (counts ? held(a) - held(b) : b.rare - a.rare) || Number(has(b)) - Number(has(a)) || pos(a) - pos(b));
  }
  return items.sort((a, b) => {
    const ea = has(a);
    const eb = has(b);
    if (ea && eb) return earned[b.key] - earned[a.key] || pos(a) - pos(b);
    if (ea !== eb) return ea ? -1 : 1;
    return pos(a) - pos(b);
  });
}

/** The pager's buttons: page numbers (from 1) and "many" where pages are left out. */
export function pagerItems(page: number, pages: number): Array<number | 'many'> {
  if (pages <= PAGER_MAX) return Array.from({ length: pages }, (_, i) => i + 1);
  const keep = new Set([1, pages, page - 1, page, page + 1]);
  if (page <= 4) for (let i = 1; i <= 5; i++) keep.add(i);
  if (page >= pages - 3) for (let i = pages - 4; i <= pages; i++) keep.add(i);
  const out: Array<number | 'many'> = [];
  let last = 0;
  for (const n of Array.from(keep).filter((n) => n >= 1 && n <= pages).sort((a, b) => a - b)) {
    if (n - last > 1) out.push('many');
    out.push(n);
    last = n;
  }
  return out;
}

/** The note under the tools: the whole collection hidden, or how many stickers are. */
export function hiddenNote(show: boolean, hidden: number): string {
  if (!show) return 'Your stickers are hidden from your profile.';
  if (!hidden) return '';
  return `${hidden} ${hidden === 1 ? 'sticker is' : 'stickers are'} hidden from your profile.`;
}

export const countLine = (earned: number, total = LIST.length): string => `${earned} of ${total} earned`;

/** A day as the book writes it: short month, day and year, US English. */
export function dayText(t: number): string {
  return new Date(t).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
}

/** Whether the keys belong to a field: arrow keys there move the caret, not the pages. */
export function inField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.closest !== 'function') return false;
  return !!el.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"], [role="textbox"], [role="combobox"], [role="slider"]');
}

// ---- painting ----

export interface BookEnv {
  store: () => KeyStore | null;
  now: () => number;
  pictures: () => Record<string, string> | undefined;
  /** after the book painted stickers (the light looks for them) */
  painted?: (root: HTMLElement) => void;
  /** opens the viewer on a sticker, when the page has one */
  view?: (key: string) => void;
}

interface BookState {
  page: number;
  env: BookEnv;
}

const STATE = new WeakMap<HTMLElement, BookState>();

const el = <K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] => {
  const e = doc.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};

/** A sticker's picture inside its light. */
export function stickerPicture(doc: Document, key: string, src: string | undefined, size: number, index: number): HTMLElement {
  const box = el(doc, 'span', 'stk-pic stk-lit');
  box.dataset.stkIndex = String(index);
  box.style.width = box.style.height = `${size}px`;
  if (src) {
    box.style.setProperty('--stk-mask', `url("${src.replace(/["\\]/g, '')}")`);
    const img = el(doc, 'img');
    img.src = src;
    img.alt = '';
    img.width = size;
    img.height = size;
    img.loading = 'lazy';
    img.decoding = 'async';
    box.append(img);
  }
  box.dataset.key = key;
  return box;
}

const EYE_OPEN = 'M2 12C6 5 18 5 22 12C18 19 6 19 2 12ZM12 9A3 3 0 1 1 11.99 9Z';
const EYE_SHUT = 'M2 12C6 5 18 5 22 12C18 19 6 19 2 12ZM4 4L20 20';

function eyeIcon(doc: Document, hidden: boolean): SVGSVGElement {
  const svg = doc.createElementNS('http://www.w3.org/2000/svg', 'svg');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('width', '18');
  svg.setAttribute('height', '18');
  const p = doc.createElementNS('http://www.w3.org/2000/svg', 'path');
  p.setAttribute('d', hidden ? EYE_SHUT : EYE_OPEN);
  p.setAttribute('fill', 'none');
  p.setAttribute('stroke', 'currentColor');
  p.setAttribute('stroke-width', '1.8');
  p.setAttribute('stroke-linecap', 'round');
  svg.append(p);
  return svg;
}

export const eyeLabel = (title: string, hidden: boolean): string => (hidden ? `Show ${title} on your profile` : `Hide ${title} from your profile`);

/** Paints (or paints again) one book. */
export function paintBook(root: HTMLElement, env: BookEnv): void {
  const doc = root.ownerDocument;
  let state = STATE.get(root);
  if (!state) {
    state = { page: 1, env };
    STATE.set(root, state);
    bindBook(root, state);
  }
  state.env = env;
  const store = env.store();
  const now = env.now();
  const sort = readSort(store);
  const show = readShow(store);
  const hidden = readHidden(store);
  const earned = earnedTimes(store, now);
  const counts = readCounts(store, now);
  const order = bookOrder(sort, earned, counts);
  const pages = Math.max(1, Math.ceil(order.length / PER_PAGE));
  state.page = Math.max(1, Math.min(pages, state.page));
  const pics = env.pictures() ?? {};
  const hadFocus = doc.activeElement && root.contains(doc.activeElement) ? (doc.activeElement as HTMLElement).dataset.focusKey ?? null : null;

  root.classList.add('sbk');
  root.replaceChildren();
  root.dataset.sort = sort;
  root.dataset.page = String(state.page);

  // The tools.
  const tools = el(doc, 'div', 'sbk-tools');
  const sortLabel = el(doc, 'label', 'sbk-sort');
  sortLabel.append(el(doc, 'span', 'sbk-tool-name', 'Order'));
  const select = el(doc, 'select');
  select.dataset.focusKey = 'sort';
  for (const [v, name] of [['new', 'Newest first'], ['rare', 'Rarest first'], ['az', 'A to Z']] as const) {
    const o = el(doc, 'option', undefined, name);
    o.value = v;
    o.selected = v === sort;
    select.append(o);
  }
  sortLabel.append(select);
  const showLabel = el(doc, 'label', 'sbk-show');
  const box = el(doc, 'input');
  box.type = 'checkbox';
  box.checked = show;
  box.dataset.focusKey = 'show';
  showLabel.append(box, el(doc, 'span', undefined, 'Show stickers on my profile'));
  tools.append(sortLabel, showLabel);

  const count = el(doc, 'p', 'sbk-count', countLine(Object.keys(earned).length));
  const noteText = hiddenNote(show, hidden.size);
  const note = el(doc, 'p', 'sbk-note', noteText);
  note.setAttribute('role', 'status');
  note.hidden = !noteText;

  // The page's items.
  const grid = el(doc, 'ol', 'sbk-grid');
  const first = (state.page - 1) * PER_PAGE;
  order.slice(first, first + PER_PAGE).forEach((s, i) => {
    const has = own(earned, s.key);
    const li = el(doc, 'li', 'sbk-item');
    li.dataset.key = s.key;
    li.dataset.earned = has ? '1' : '0';
    if (has && (hidden.has(s.key) || !show)) li.classList.add('is-hidden');
    const pic = stickerPicture(doc, s.key, pics[s.key], 96, first + i);
    const open = el(doc, 'button', 'sbk-open');
    open.type = 'button';
    open.dataset.focusKey = 'open-' + s.key;
    open.setAttribute('aria-label', s.title);
    open.append(pic);
    li.append(open, el(doc, 'strong', 'sbk-title', s.title));
    li.append(el(doc, 'span', 'sbk-date', has ? dayText(earned[s.key]) : 'Not yet'));
    if (counts) li.append(el(doc, 'span', 'sbk-pct', shareText(counts.m[s.key] ?? 0, counts.people)));
    li.append(el(doc, 'span', 'sbk-how', s.how));
    if (has) {
      const isHidden = hidden.has(s.key);
      const eye = el(doc, 'button', 'sbk-eye');
      eye.type = 'button';
      eye.dataset.focusKey = 'eye-' + s.key;
      eye.setAttribute('aria-label', eyeLabel(s.title, isHidden));
      eye.setAttribute('aria-pressed', String(isHidden));
      eye.title = eyeLabel(s.title, isHidden);
      eye.append(eyeIcon(doc, isHidden));
      li.append(eye);
    }
    grid.append(li);
  });

  // The pager.
  const pager = el(doc, 'nav', 'sbk-pager');
  pager.setAttribute('aria-label', 'Sticker pages');
  const btn = (text: string, to: number, cls: string, label?: string): HTMLButtonElement => {
    const b = el(doc, 'button', cls, text);
    b.type = 'button';
    b.dataset.to = String(to);
    b.dataset.focusKey = cls === 'sbk-num' ? cls + to : cls;
    if (label) b.setAttribute('aria-label', label);
    return b;
  };
  const back = btn('Back', state.page - 1, 'sbk-back');
  back.disabled = state.page <= 1;
  pager.append(back);
  for (const item of pagerItems(state.page, pages)) {
    if (item === 'many') {
      const gap = el(doc, 'span', 'sbk-many', '…');
      gap.dataset.many = '';
      gap.setAttribute('aria-label', 'many');
      pager.append(gap);
      continue;
    }
    const b = btn(String(item), item, 'sbk-num', `Page ${item}`);
    if (item === state.page) b.setAttribute('aria-current', 'page');
    pager.append(b);
  }
  const next = btn('Next', state.page + 1, 'sbk-next');
  next.disabled = state.page >= pages;
  pager.append(next);

  root.append(tools, count, note, grid, pager);
  if (hadFocus) root.querySelector<HTMLElement>(`[data-focus-key="${CSS.escape(hadFocus)}"]`)?.focus({ preventScroll: true });
  env.painted?.(root);
}

function turn(root: HTMLElement, state: BookState, to: number): void {
  const pages = Math.ceil(LIST.length / PER_PAGE);
  const page = Math.max(1, Math.min(pages, to));
  if (page === state.page) return;
  state.page = page;
  paintBook(root, state.env);
}

function bindBook(root: HTMLElement, state: BookState): void {
  const doc = root.ownerDocument;
  root.addEventListener('click', (e) => {
    const t = e.target as HTMLElement;
    const to = t.closest<HTMLElement>('[data-to]');
    if (to && !(to as HTMLButtonElement).disabled) {
      turn(root, state, Number(to.dataset.to));
      return;
    }
    const eye = t.closest<HTMLElement>('.sbk-eye');
    if (eye) {
      const key = eye.closest<HTMLElement>('.sbk-item')?.dataset.key;
      if (!key) return;
      const store = state.env.store();
      setHidden(store, key, !readHidden(store).has(key));
      paintBook(root, state.env);
      return;
    }
    const open = t.closest<HTMLElement>('.sbk-open');
    if (open) {
      const key = open.closest<HTMLElement>('.sbk-item')?.dataset.key;
      if (key && state.env.view) state.env.view(key);
    }
  });
  root.addEventListener('change', (e) => {
    const t = e.target as HTMLInputElement | HTMLSelectElement;
    const store = state.env.store();
    if (t instanceof HTMLSelectElement) {
      writeJson(store, SORT_KEY, t.value === 'rare' || t.value === 'az' ? t.value : 'new');
      state.page = 1;
    } else if (t instanceof HTMLInputElement && t.type === 'checkbox') {
      writeJson(store, SHOW_KEY, t.checked);
    } else return;
    paintBook(root, state.env);
  });
  doc.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    if (e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || !root.isConnected) return;
    if (inField(e.target) || inField(doc.activeElement) || (e.target as Element | null)?.closest?.('dialog')) return;
    const before = state.page;
    turn(root, state, state.page + (e.key === 'ArrowRight' ? 1 : -1));
    if (state.page !== before) e.preventDefault();
  });
}

/** The books on a page: elements marked `data-sbook`, not inside someone else's profile. */
export function booksIn(doc: Document): HTMLElement[] {
  return Array.from(doc.querySelectorAll<HTMLElement>('[data-sbook]')).filter((b) => !b.closest('[data-profile-other]'));
}
