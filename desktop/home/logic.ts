// Home's rules that need no page: the places, the items' details, sorting and
// the edited column.

import type { SectionName } from './types';

export const SECTIONS: readonly SectionName[] = ['fonts', 'animations', 'documents'];

export function isSection(v: unknown): v is SectionName {
  return v === 'fonts' || v === 'animations' || v === 'documents';
}

// ---- the places ----

export type PlaceKey = 'practa' | 'arcade' | 'social' | 'market' | 'motion' | 'page';

export interface Place {
  key: PlaceKey;
  name: string;
  pages: readonly (readonly [string, string])[];
  pattern?: RegExp;
  restarts?: boolean;
}

export const PLACES: readonly Place[] = [
  {
    key: 'practa',
    name: 'Practa',
    pages: [
      ['daily.html', 'Daily practice'],
      ['draw.html', 'The draw'],
      ['tutorials.html', 'Tutorials'],
      ['pen.html', 'The pen'],
      ['ranks.html', 'Ranks and seals'],
      ['challenge.html', 'Challenges'],
    ],
  },
  { key: 'arcade', name: 'Arcade', pages: [['arcade.html', 'Games'], ['typing.html', 'Typing']], restarts: true },
  { key: 'social', name: 'Social', pages: [['feed.html', "Today's edition"], ['profile.html', 'Your profile']] },
  {
    key: 'market',
    name: 'Marketplace',
    pages: [['marketplace.html', 'Fonts'], ['pricing.html', 'Pricing'], ['licenses.html', 'Licenses']],
    pattern: /^font-[a-z0-9-]+\.html$/,
  },
  {
    key: 'motion',
    name: 'Animations',
    pages: [['library.html', 'kernwell.js'], ['docs.html', 'Docs'], ['interaction.html', 'Interaction'], ['make.html', 'Make a motion']],
  },
  { key: 'page', name: 'Page', pages: [] },
];

export function placeByKey(key: unknown): Place | null {
  return PLACES.find((p) => p.key === key) ?? null;
}

/** A page's path without leading slashes, query or fragment. */
export function pathOf(page: string): string {
  return page.replace(/^\/+/, '').replace(/[?#].*$/, '');
}

/** The place a page of the site goes to. */
export function placeOfPage(page: string): PlaceKey {
  const path = pathOf(page);
  for (const p of PLACES) {
    if (p.pages.some(([file]) => file === path) || (p.pattern && p.pattern.test(path))) return p.key;
  }
  return 'page';
}

/** A framed page's title without its tail: a separator and the product's name. */
export function titleLabel(title: string): string {
  return String(title ?? '')
    .replace(/\s*[·|\u2014\u2013-]\s*kernwell\s*$/i, '')
    .trim();
}

/** The stored place: {k, p}, or null when missing or unusable. */
export function readPlace(text: string | null): { k: PlaceKey; p: string } | null {
  if (!text) return null;
  try {
    const v = JSON.parse(text) as { k?: unknown; p?: unknown };
    const place = placeByKey(v && v.k);
    if (!place || typeof v.p !== 'string' || !v.p || /^[a-z]+:|^\/\//i.test(v.p)) return null;
    return { k: place.key, p: v.p.replace(/^\/+/, '') };
  } catch {
    return null;
  }
}

// ---- items ----

export interface Item {
  kind: 'font' | 'motion' | 'doc';
  id: string;
  name: string;
  edited: number;
  /** fonts: characters drawn; documents: pages */
  count: number;
  mode?: string;
  page?: string;
  thumb?: string | null;
  paper?: string | null;
  record?: unknown;
}

export const KIND_WORD: Record<Item['kind'], string> = { font: 'font', motion: 'animation', doc: 'document' };
export const KIND_NAME: Record<Item['kind'], string> = { font: 'Font', motion: 'Animation', doc: 'Document' };

/** A thumbnail address, only when it is a picture made on this computer. */
export function safeThumb(v: unknown): string | null {
  return typeof v === 'string' && /^(data:image\/|blob:)/i.test(v) ? v : null;
}

/** A paper colour, only "#" and six hexadecimal digits. */
export function safePaper(v: unknown): string | null {
  return typeof v === 'string' && /^#[0-9a-f]{6}$/i.test(v) ? v : null;
}

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const text = (v: unknown): string => (typeof v === 'string' ? v : '');

export function fontItem(r: { id?: unknown; name?: unknown; savedAt?: unknown; drawn?: unknown; data?: unknown }): Item | null {
  if (!r || typeof r.id !== 'string' || !r.id) return null;
  const data = r.data && typeof r.data === 'object' ? (r.data as { mode?: unknown }) : {};
  return {
    kind: 'font',
    id: r.id,
    name: text(r.name).trim() || 'Untitled',
    edited: num(r.savedAt),
    count: Math.max(0, Math.floor(num(r.drawn))),
    mode: text(data.mode),
    record: r,
  };
}

export function docItem(r: Record<string, unknown>): Item | null {
  if (!r || typeof r.id !== 'string' || !r.id) return null;
  const pages = num(r.pageCount);
  return {
    kind: 'doc',
    id: r.id,
    name: text(r.name).trim() || 'Untitled',
    edited: num(r.savedAt),
    count: pages >= 1 ? Math.floor(pages) : 1,
    page: text(r.page),
    thumb: safeThumb(r.thumb),
    paper: safePaper(r.paper),
  };
}

export function motionItem(r: Record<string, unknown>, titleOf: (r: Record<string, unknown>) => string): Item | null {
  if (!r || typeof r.id !== 'string' || !r.id) return null;
  const edited = typeof r.savedAt === 'number' ? r.savedAt : typeof r.at === 'number' ? r.at : 0;
  return { kind: 'motion', id: r.id, name: titleOf(r), edited: num(edited), count: 0, record: r };
}

/** A font's detail: letters of 26 in sketch mode, else characters drawn. */
export function fontDetail(item: Pick<Item, 'count' | 'mode'>): string {
  if (item.mode === 'sketch') return Math.min(26, item.count) + ' of 26 letters';
  return item.count === 1 ? '1 character drawn' : item.count + ' characters drawn';
}

/** The drawn share of a sketch font as a whole per cent, or null when it shows no bar. */
export function sketchShare(item: Pick<Item, 'count' | 'mode'>): number | null {
  if (item.mode !== 'sketch' || item.count >= 26) return null;
  return Math.round((item.count / 26) * 100);
}

export interface PageTable {
  PAGES: Readonly<Record<string, { name: string; w: number; h: number; kind?: string; note?: string }>>;
  ORDER: readonly string[];
}

/** A document's page kind, "Letter" (612 by 792) for one not in the table. */
export function pageKindOf(page: string | undefined, table: PageTable | null): { name: string; w: number; h: number } {
  const k = table && page && Object.prototype.hasOwnProperty.call(table.PAGES, page) ? table.PAGES[page] : null;
  return k ? { name: k.name, w: k.w, h: k.h } : { name: 'Letter', w: 612, h: 792 };
}

export function docDetail(item: Pick<Item, 'count' | 'page'>, table: PageTable | null): string {
  return pageKindOf(item.page, table).name + ', ' + (item.count === 1 ? '1 page' : item.count + ' pages');
}

const HOUSE_NAMES: Record<string, string> = { display: 'Pim Display', nib: 'Pim Nib', textura: 'Pim Textura' };

/** The name of an animation's font: one of the person's own, a house font, or Pim Display. */
export function motionFontName(font: unknown, fonts: readonly { id: string; name: string }[]): string {
  const f = text(font);
  if (f.startsWith('mine:')) {
    const mine = fonts.find((x) => x.id === f.slice(5));
    return mine ? mine.name : 'A font of yours';
  }
  if (HOUSE_NAMES[f]) return HOUSE_NAMES[f];
  const named = fonts.find((x) => x.name === f);
  return named ? named.name : 'Pim Display';
}

export function motionDetail(rec: { preset?: unknown; font?: unknown }, fonts: readonly { id: string; name: string }[], presets: Record<string, { name: string }> | null): string {
  const key = text(rec.preset);
  const preset = presets && Object.prototype.hasOwnProperty.call(presets, key) ? presets[key].name : 'Write on';
  return preset + ', ' + motionFontName(rec.font, fonts);
}

/** The words an animation's card shows. */
export function cardWords(words: unknown, house: boolean): string {
  const t = text(words).trim() || 'move';
  return house ? t.toLowerCase() : t;
}

// ---- the list ----

export type SortColumn = 'name' | 'details' | 'edited';

export interface SortState {
  col: SortColumn;
  dir: 1 | -1;
}

export const DEFAULT_SORT: SortState = { col: 'edited', dir: -1 };

/** The sort after a click on a column: the same column reverses; a new one starts ascending for the name, descending for the others. */
export function nextSort(cur: SortState, col: SortColumn): SortState {
  if (cur.col === col) return { col, dir: cur.dir === 1 ? -1 : 1 };
  return { col, dir: col === 'name' ? 1 : -1 };
}

const lower = (s: string) => s.toLocaleLowerCase();

/** Items whose name holds the search text (any case), in the list's order when sorted. */
export function filterItems(items: readonly Item[], find: string): Item[] {
  const q = lower(find.trim());
  return q ? items.filter((i) => lower(i.name).includes(q)) : items.slice();
}

export function sortItems(items: readonly Item[], sort: SortState): Item[] {
  const key = (i: Item): string | number => {
    if (sort.col === 'name') return lower(i.name);
    if (sort.col === 'edited') return i.edited;
    return i.kind === 'motion' ? lower(i.name) : i.count;
  };
  return items
    .map((item, at) => ({ item, at, k: key(item) }))
    .sort((a, b) => {
      const c = a.k < b.k ? -1 : a.k > b.k ? 1 : 0;
      return c * sort.dir || a.at - b.at;
    })
    .map((x) => x.item);
}

// ---- the edited column ----

/** "Just now", "Today", "Yesterday", a weekday, or the day and month (with the year when not this year). */
export function editedText(t: number, now: number, locale?: string): string {
  if (!t) return '';
  if (now - t < 90_000 && now - t > -90_000) return 'Just now';
  const day = new Date(now);
  day.setHours(0, 0, 0, 0);
  const midnight = day.getTime();
  if (t >= midnight) return 'Today';
  const y = new Date(midnight);
  y.setDate(y.getDate() - 1);
  if (t >= y.getTime()) return 'Yesterday';
  const week = new Date(midnight);
  week.setDate(week.getDate() - 6);
  const when = new Date(t);
  try {
    if (t >= week.getTime()) return when.toLocaleDateString(locale, { weekday: 'long' });
    const sameYear = when.getFullYear() === new Date(now).getFullYear();
    return when.toLocaleDateString(locale, sameYear ? { day: 'numeric', month: 'long' } : { day: 'numeric', month: 'long', year: 'numeric' });
  } catch {
    return when.toDateString();
  }
}

/** Thumbnail sizes 1 to 5: card width and name size in pixels. */
export const THUMB = [150, 190, 230, 280, 340];
export const THUMB_TYPE = [18, 23, 28, 34, 42];

export function sizeOf(v: unknown): number {
  const n = Number(v);
  return Number.isInteger(n) && n >= 1 && n <= 5 ? n : 3;
}
