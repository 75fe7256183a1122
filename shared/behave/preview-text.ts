// The font previews' rules that need no page: which characters a font draws,
// lower case for fonts with too few capitals, missing characters by whole
// characters, the note, and the size a too-wide line steps down to.

export interface PreviewPart {
  text: string;
  /** not drawn by the font: shown faint, in the text face */
  faint: boolean;
}

export interface PreviewLine {
  parts: PreviewPart[];
  /** capitals were set in lower case */
  lowered: boolean;
  /** the characters not drawn, each once, in order */
  missing: string[];
}

/** The text's characters as a person sees them (grapheme clusters), so accents and emoji stay whole. */
export function graphemes(text: string): string[] {
  const Seg = (Intl as { Segmenter?: typeof Intl.Segmenter }).Segmenter;
  if (typeof Seg === 'function') return [...new Seg(undefined, { granularity: 'grapheme' }).segment(text)].map((s) => s.segment);
  return Array.from(text);
}

/** How many capitals a coverage holds. */
export function capitals(cover: ReadonlySet<string>): number {
  let n = 0;
  for (const ch of cover) if (ch !== ch.toLowerCase() && ch === ch.toUpperCase()) n++;
  return n;
}

/** The characters a font draws, from its `data-cover` text. */
export function readCover(text: string | null | undefined): Set<string> {
  return new Set(graphemes(String(text ?? '')));
}

/** The text shown: the field's value trimmed, or the default. */
export function previewText(value: string | null | undefined, fallback: string): string {
  const t = String(value ?? '').trim();
  return t || fallback;
}

/** One line of a preview in a font with the given coverage. */
export function previewLine(text: string, cover: ReadonlySet<string>): PreviewLine {
  const lowerOnly = capitals(cover) < 26;
  const parts: PreviewPart[] = [];
  const missing: string[] = [];
  let lowered = false;
  const push = (t: string, faint: boolean): void => {
    const last = parts[parts.length - 1];
    if (last && last.faint === faint) last.text += t;
    else parts.push({ text: t, faint });
  };
  for (let g of graphemes(text)) {
    if (lowerOnly && !cover.has(g)) {
      const low = g.toLowerCase();
      if (low !== g && cover.has(low)) { g = low; lowered = true; }
    }
    const faint = !/^\s+$/u.test(g) && !cover.has(g);
    if (faint && !missing.includes(g)) missing.push(g);
    push(g, faint);
  }
  return { parts, lowered, missing };
}

export const NOTE_LOWERED = 'The house fonts are lowercase for now, so capitals are set in lowercase.';
export const NOTE_MISSING = 'Not drawn yet, so shown faint: ';

/** The note under a preview; "" when there is nothing to say. */
export function previewNote(lowered: boolean, missing: readonly (readonly [string, readonly string[]])[]): string {
  const out: string[] = [];
  if (lowered) out.push(NOTE_LOWERED);
  const fonts = missing.filter(([, chars]) => chars.length > 0);
  if (fonts.length) out.push(NOTE_MISSING + fonts.map(([name, chars]) => `${name}: ${chars.join(', ')}`).join('; ') + '.');
  return out.join(' ');
}

export const FIT_SHRINK = 0.97;
export const FIT_MIN = 14;

/**
 * The size a line gets: the wanted size, unless its text is wider than its card
 * by more than a pixel; then the size that fits, times 0.97, rounded down, at least 14.
 * A card with no width (not laid out) keeps the wanted size.
 */
export function fitSize(want: number, textWidth: number, cardWidth: number): { size: number; fitted: boolean } {
  if (!(cardWidth > 0) || !(textWidth > cardWidth + 1)) return { size: want, fitted: false };
  return { size: Math.max(FIT_MIN, Math.floor(want * (cardWidth / textWidth) * FIT_SHRINK)), fitted: true };
}
