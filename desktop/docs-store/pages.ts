// The page table: the sizes a document can have.

import type { PageKind, StyleEntry, StyleKind } from './types';

export const PAGES: Readonly<Record<string, PageKind>> = Object.freeze({
  letter: { name: 'Letter', note: '8.5 × 11 in', w: 612, h: 792, m: 54, unit: 'pt', scale: 1, kind: 'print', design: false },
  a4: { name: 'A4', note: '210 × 297 mm', w: 595, h: 842, m: 54, unit: 'pt', scale: 1, kind: 'print', design: false },
  card: { name: 'Card', note: '5 × 7 in', w: 360, h: 504, m: 30, unit: 'pt', scale: 0.9, kind: 'print', design: true },
  poster: { name: 'Poster', note: '18 × 24 in', w: 1296, h: 1728, m: 96, unit: 'pt', scale: 3.4, kind: 'print', design: true },
  square: { name: 'Square', note: '1080 × 1080 px', w: 1080, h: 1080, m: 90, unit: 'px', scale: 2.8, kind: 'screen', design: true },
  story: { name: 'Story', note: '1080 × 1920 px', w: 1080, h: 1920, m: 96, unit: 'px', scale: 2.8, kind: 'screen', design: true },
  slide: { name: 'Slide', note: '1920 × 1080 px', w: 1920, h: 1080, m: 120, unit: 'px', scale: 3.2, kind: 'screen', design: true },
} satisfies Record<string, PageKind>);

export const ORDER: readonly string[] = Object.freeze(['letter', 'a4', 'card', 'poster', 'square', 'story', 'slide']);

export const isPageKey = (key: unknown): key is string => typeof key === 'string' && Object.prototype.hasOwnProperty.call(PAGES, key);

/** The starting styles of a page kind, in the given font. */
export function styleDefaults(page: string, font: string): Record<StyleKind, StyleEntry> {
  const scale = (isPageKey(page) ? PAGES[page] : PAGES.letter).scale;
  return {
    title: { font, size: Math.round(36 * scale), lead: 1.1, after: 0.45, color: null },
    heading: { font, size: Math.round(20 * scale), lead: 1.2, after: 0.4, color: null },
    body: { font, size: Math.round(12 * scale), lead: 1.45, after: 0.6, color: null },
  };
}
