// Names the animation editor and the motion playground give what they write:
// file names, and the one line that puts an animation on any web page with the
// public motion library.

/** The product's web site, where the public motion library is served. Never the page's own origin: in the application that is the application's scheme. */
export const SITE = 'https://kernwell.app';

/** The public motion library's address on the product's site. */
export const LIBRARY_SRC = SITE + '/kernwell.js';

const RUNS = /[^A-Za-z0-9]+/g;
const EDGES = /^-+|-+$/g;
/** Longest file-name stem written: far under every system's limit. */
const STEM_MAX = 60;

/**
 * A title made file-safe: every run of characters other than a to z (either case)
 * and the digits becomes "-", leading and trailing "-" are dropped, the rest is
 * lower-cased and cut to 60 characters; nothing left reads "kernwell".
 */
export function fileSafe(text: unknown): string {
  const s = String(text ?? '').replace(RUNS, '-').replace(EDGES, '').toLowerCase().slice(0, STEM_MAX);
  return s || 'kernwell';
}

/** The playground's SVG file: the words with runs of other characters made "-" (case kept), "-", the preset's key, ".svg". */
export function svgFileName(words: unknown, preset: string): string {
  const s = String(words ?? '').replace(RUNS, '-').replace(EDGES, '').slice(0, STEM_MAX);
  return (s || 'kernwell') + '-' + preset + '.svg';
}

/** The playground's strokes file: the font's name (or "My font") with runs of other characters made "-", lower-cased, ".strokes.json". */
export function strokesFileName(name: unknown): string {
  const n = String(name ?? '').trim() || 'My font';
  return n.replace(RUNS, '-').toLowerCase().slice(0, STEM_MAX) + '.strokes.json';
}

const ENTITIES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Text for markup and attribute values: & < > and both quotes as character entities. */
export function escapeHtml(text: unknown): string {
  return String(text ?? '').replace(/[&<>"']/g, (c) => ENTITIES[c]);
}

export interface LibraryLineOptions {
  preset: string;
  /** The value of `data-pim-font`, or null to leave it out (Pim Display). */
  font: string | null;
  duration: number;
  stagger: number;
  ease: string;
  loop: boolean;
  words: string;
}

/**
 * The line for the public motion library: a deferred script element loading it
 * from the product's site, a line break, and an h1 holding the words that the
 * library makes move.
 */
export function libraryLine(o: LibraryLineOptions): string {
  let h1 = '<h1 data-pim="' + escapeHtml(o.preset) + '"';
  if (o.font) h1 += ' data-pim-font="' + escapeHtml(o.font) + '"';
  h1 += ' data-pim-duration="' + escapeHtml(Number(o.duration)) + '"';
  h1 += ' data-pim-stagger="' + escapeHtml(Number(o.stagger)) + '"';
  if (o.ease !== 'smooth') h1 += ' data-pim-ease="' + escapeHtml(o.ease) + '"';
  if (o.loop) h1 += ' data-pim-loop';
  return '<script src="' + LIBRARY_SRC + '" defer></script>\n' + h1 + '>' + escapeHtml(o.words) + '</h1>';
}
