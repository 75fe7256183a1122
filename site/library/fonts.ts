// The fonts a word may be drawn in: a house font, a person's strokes file
// (fetched once per address), the element's own font as live text, or an
// open family as live text (from the site's own files on the product's pages,
// from the web font service elsewhere).
import type { PimMotionApi, StrokeSource } from '../../shared/motion/types';
import { strokesFileSource } from '../../shared/motion/sources';
import { HOUSE_KEYS, isSource } from '../interact/draw';
import type { PimOpenFontsApi } from '../../shared/openfonts/types';

export type FontPlan =
  | { live: false; source: StrokeSource; key: string }
  | { live: true; family: string | null };

/** An open family: letters, digits and "+" for spaces. */
const OPEN = /^open:([A-Za-z0-9+]{2,40})$/;
const FILE_MAX = 200;
/** A strokes file of a whole font is well under this. */
const FILE_BYTES = 4 * 1024 * 1024;
const CSS2 = 'https://fonts.googleapis.com/css2';

const files = new Map<string, Promise<StrokeSource>>();
/** Fetches a house font's strokes when the page does not have them yet. */
let fetchHouse: ((key: 'nib' | 'textura') => Promise<void>) | null = null;

/** How the library fetches the house fonts it does not carry. */
export function housePart(fn: (key: 'nib' | 'textura') => Promise<void>): void {
  fetchHouse = fn;
}
const families = new Set<string>();

/** The address of a strokes file, on this site or the http(s) web, or null. */
export function fileAddress(font: string, base: string): string | null {
  if (font.length > FILE_MAX || !/\.json$/i.test(font.split(/[?#]/)[0])) return null;
  if (/^[a-z][a-z0-9+.-]*:/i.test(font) && !/^https?:\/\//i.test(font)) return null;
  try {
    const url = new URL(font, base);
    return url.protocol === 'https:' || url.protocol === 'http:' ? url.href : null;
  } catch {
    return null;
  }
}

async function fetchSource(address: string): Promise<StrokeSource> {
  const res = await fetch(address, { credentials: 'same-origin' });
  if (!res.ok) throw new Error(`the strokes file answered ${res.status}`);
  const size = Number(res.headers.get('content-length'));
  if (size > FILE_BYTES) throw new Error('the strokes file is too large');
  const text = await res.text();
  if (text.length > FILE_BYTES) throw new Error('the strokes file is too large');
  return strokesFileSource(text);
}

/** A strokes file's source, fetched once per address; a failure is forgotten so the next try fetches again. */
export function strokesFile(address: string): Promise<StrokeSource> {
  let p = files.get(address);
  if (!p) {
    p = fetchSource(address);
    files.set(address, p);
    p.catch(() => files.delete(address));
  }
  return p;
}

/** The CSS family of an open family name ("DM+Serif+Display" reads "DM Serif Display"), with a serif behind it. */
export const openFamilyCss = (family: string): string => `"${family.replace(/\+/g, ' ')}", serif`;

/** Whether the page's scripts have all run (its DOMContentLoaded has come). */
function parsed(): boolean {
  if (document.readyState !== 'interactive') return document.readyState === 'complete';
  const nav = typeof performance.getEntriesByType === 'function' ? performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming | undefined : undefined;
  return !nav || nav.domContentLoadedEventStart > 0;
}

/** The product's own pages publish their shipped families; the page's module scripts may still be on their way. */
function shippedFonts(then: (fonts: PimOpenFontsApi | null) => void): void {
  const now = (): PimOpenFontsApi | null => {
    const f = (window as { PimOpenFonts?: PimOpenFontsApi }).PimOpenFonts;
    return f && typeof f.load === 'function' ? f : null;
  };
  if (now() || parsed()) then(now());
  else document.addEventListener('DOMContentLoaded', () => then(now()), { once: true });
}

/**
 * Loads an open family, once. On the product's own pages the families ship with the site
 * (`PimOpenFonts`): a family there is loaded from its files and no other server is ever asked;
 * elsewhere the web font service is asked for it.
 */
export function loadOpenFamily(family: string): void {
  if (families.has(family) || typeof document === 'undefined') return;
  families.add(family);
  shippedFonts((shipped) => {
    if (shipped) {
      void shipped.load(family.replace(/\+/g, ' '));
      return;
    }
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = `${CSS2}?family=${family.split('+').map(encodeURIComponent).join('+')}&display=swap`;
    (document.head ?? document.documentElement).append(link);
  });
}

/** The person's font in the maker, when the page has it. */
function mine(): StrokeSource | null {
  const m = (window as unknown as { PIM_MINE?: unknown }).PIM_MINE;
  return isSource(m) ? m : null;
}

/**
 * How to draw in a font named by an attribute. Throws with a short message
 * when it cannot be read: an open family that breaks the family rule, or a
 * strokes file that cannot be fetched or read.
 */
export async function fontPlan(M: PimMotionApi, name: unknown): Promise<FontPlan> {
  const font = typeof name === 'string' ? name.trim() : '';
  if (font === 'self') return { live: true, family: null };
  if (font.startsWith('open:')) {
    const m = OPEN.exec(font);
    if (!m) throw new Error('an open family is 2 to 40 letters, digits and "+"');
    loadOpenFamily(m[1]);
    return { live: true, family: m[1] };
  }
  if (font === 'mine') {
    const source = mine();
    if (source) return { live: false, source, key: 'mine' };
  }
  const address = HOUSE_KEYS.includes(font) ? null : fileAddress(font, document.baseURI);
  if (address) return { live: false, source: await strokesFile(address), key: address };
  const key = HOUSE_KEYS.includes(font) ? font : 'display';
  if ((key === 'nib' || key === 'textura') && fetchHouse) await fetchHouse(key);
  const source = M.houseSource(key);
  if (!source) throw new Error('the font data is not on this page');
  return { live: false, source, key };
}

/** A source that draws any letter it lacks in Pim Display. */
export function withDisplay(M: PimMotionApi, source: StrokeSource): StrokeSource {
  const display = M.houseSource('display');
  if (!display || display === source) return source;
  return { ...source, glyph: (ch: string) => source.glyph(ch) ?? display.glyph(ch) };
}
