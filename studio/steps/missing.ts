// Characters a preview cannot show in the font: listed under it, as every preview
// does, so no letter drops out or turns into another font without a word.
import type { ScreenKit } from './types';
import { el } from './ui';

export const MISSING_MAX = 80;
export const MISSING_LEAD = 'Not in the font yet, so shown in a standard font: ';
export const LEFT_OUT_LEAD = 'Not drawn yet, so left out: ';

/** The characters of a text without an outline (spaces and no-break spaces aside), at most 80, each once. */
export function missingChars(text: string, hasOutline: (cp: number) => boolean): string[] {
  const out: string[] = [];
  const seen = new Set<number>();
  for (const ch of String(text ?? '')) {
    const cp = ch.codePointAt(0) as number;
    if (cp <= 0x20 || cp === 0xa0 || (cp >= 0x7f && cp <= 0x9f) || seen.has(cp)) continue;
    seen.add(cp);
    if (hasOutline(cp)) continue;
    out.push(ch);
    if (out.length >= MISSING_MAX) break;
  }
  return out;
}

/**
 * The note under a preview naming what it cannot show in `style`: `lead` says
 * whether those characters are left out (a line set from outlines) or shown in a
 * standard font (text in the preview font). Hidden when nothing is missing.
 */
export function missingNote(kit: ScreenKit, text: string, style: string, lead: string): HTMLElement {
  const list = missingChars(text, (cp) => !!kit.glyphs.peekIn(cp, style));
  const p = el('p', 'muted missingNote', list.length ? lead + list.join(' ') : '');
  p.hidden = !list.length;
  return p;
}
