// The profile's picture: the name (or handle), the belt, the days of practice
// and the stickers earned, every word written in the house font's strokes by
// the share cards, ink on white, 1200 by 630.
import type { PimCardApi } from '../../shared/card/types';
import type { Profile } from './record';

export const CARD_W = 1200;
export const CARD_H = 630;
export const STICKER_COUNT = 213;

export interface CardFacts { name: string; handle: string; belt: string; days: number; stickers: number }

type Words = Pick<PimCardApi, 'word' | 'frame'>;

/** A word at most `maxW` wide: written at `h`, and again smaller when it came out wider. */
function fitted(C: Words, text: string, x: number, y: number, h: number, maxW: number): { svg: string; w: number } {
  const first = C.word(text, x, y, h);
  if (first.w <= maxW || !first.svg) return first;
  const h2 = Math.max(12, Math.floor((h * maxW) / first.w));
  return C.word(text, x, y + (h - h2), h2);
}

const plural = (n: number, one: string, many: string): string => `${n} ${n === 1 ? one : many}`;

/** The card's SVG. The house font is lowercase, so every word is set in lower case. */
export function profileCardSvg(C: Words, f: CardFacts): string {
  const L = 80;
  const maxW = CARD_W - 2 * L;
  const lower = (s: string): string => s.toLocaleLowerCase('en-US');
  // The name, else the handle, else a plain title: whichever the strokes can write.
  let who = { svg: '', w: 0 };
  for (const t of [f.name, f.handle ? '@' + f.handle : '', 'my profile']) {
    if (!t) continue;
    who = fitted(C, lower(t), L, 150, 120, maxW);
    if (who.svg) break;
  }
  const parts = [
    C.word('kernwell', L, 64, 40).svg,
    who.svg,
    f.belt ? fitted(C, lower(f.belt), L, 318, 64, maxW).svg : '',
    fitted(C, plural(Math.max(0, Math.floor(f.days)), 'day', 'days') + ' of practice', L, 414, 52, maxW).svg,
    fitted(C, `${Math.max(0, Math.floor(f.stickers))} of ${STICKER_COUNT} stickers`, L, 490, 52, maxW).svg,
    `<line x1="${L}" y1="580" x2="${CARD_W - L}" y2="580" stroke="#0a0a0a" stroke-width="2"/>`,
  ];
  return C.frame(CARD_W, CARD_H, parts.join(''));
}

/** The picture's file name: "kernwell-" and the handle or name, else "kernwell-profile". */
export function cardName(p: Profile): string {
  const who = (p.handle || p.name).replace(/\s+/g, '-');
  return 'kernwell-' + (who || 'profile') + '.png';
}
