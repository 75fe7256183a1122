// The sticker pictures: PIM_STK_IMG (key → the address of its WebP picture) on
// every page, and PIM_STK (key → the live SVG drawing), fetched once from
// PIM_STK_URL, one JSON file, when something first needs it. A failed fetch
// leaves PIM_STK unset: the pictures stay, and the drawings are asked for again
// on a later page.
import { LIST } from './list';

/** Where the pictures and the drawings are served. */
export const STK_DIR = '/stickers/';
export const PIM_STK_URL = STK_DIR + 'stk.json';
/** The longest wait for the drawings. */
export const STK_FETCH_MS = 15000;
/** The largest drawings file read. */
export const STK_MAX_BYTES = 8 * 1024 * 1024;

export type StkWindow = Window & { PIM_STK_IMG?: Record<string, string>; PIM_STK?: Record<string, string>; PIM_STK_URL?: string };

/** Key → the address of its picture, for every sticker of the list. */
export function pictureMap(): Record<string, string> {
  const out: Record<string, string> = {};
  for (const s of LIST) out[s.key] = STK_DIR + encodeURIComponent(s.key) + '.webp';
  return out;
}

/** Keeps only known keys whose value is SVG markup. */
export function readDrawings(v: unknown): Record<string, string> | null {
  if (!v || typeof v !== 'object' || Array.isArray(v)) return null;
  const out: Record<string, string> = {};
  for (const s of LIST) {
    const svg = (v as Record<string, unknown>)[s.key];
    if (typeof svg === 'string' && svg.startsWith('<svg')) out[s.key] = svg;
  }
  return Object.keys(out).length ? out : null;
}

export function installPictures(win: StkWindow): void {
  if (!win.PIM_STK_IMG) win.PIM_STK_IMG = pictureMap();
  if (!win.PIM_STK_URL) win.PIM_STK_URL = PIM_STK_URL;
}

let loading: Promise<Record<string, string> | null> | null = null;

/** The drawings, fetched once per page; null when they cannot be had (the pictures serve instead). */
export function loadDrawings(win: StkWindow = window as StkWindow): Promise<Record<string, string> | null> {
  if (win.PIM_STK) return Promise.resolve(win.PIM_STK);
  if (loading) return loading;
  const url = win.PIM_STK_URL || PIM_STK_URL;
  const ctl = typeof AbortController === 'function' ? new AbortController() : null;
  const timer = win.setTimeout(() => ctl?.abort(), STK_FETCH_MS);
  loading = (async () => {
    try {
      const res = await win.fetch(url, ctl ? { signal: ctl.signal } : undefined);
      if (!res.ok) return null;
      const len = Number(res.headers.get('content-length'));
      if (len > STK_MAX_BYTES) return null;
      const text = await res.text();
      if (text.length > STK_MAX_BYTES) return null;
      const map = readDrawings(JSON.parse(text));
      if (map) win.PIM_STK = map;
      return map;
    } catch {
      return null;
    } finally {
      win.clearTimeout(timer);
    }
  })();
  const mine = loading;
  void mine.then((m) => {
    // A failure may be asked again later; a success is kept on the window.
    if (!m && loading === mine) loading = null;
  });
  return loading;
}
