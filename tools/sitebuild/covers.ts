// The previews' build-time parts: every preview line's `data-cover` (the
// characters its font draws: the house fonts' from their stroke data, an open
// family's the basic Latin set), and the open families' cards from the
// catalogue that ships with the product.
import '../../shared/house/glyphs.js';
import '../../shared/house/nib.js';
import '../../shared/house/textura.js';
import { houseFont } from '../../shared/house/lookup.ts';
import { OPEN_FONTS } from '../../shared/openfonts/catalogue.ts';
import { fontPageFile } from '../fontpages/slug.ts';

/** The printable basic Latin set, space included. */
export const BASIC_LATIN = Array.from({ length: 0x7f - 0x20 }, (_, i) => String.fromCharCode(0x20 + i)).join('');

const attr = (s: string): string => s.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/** The characters a house font draws (by key), space first. */
export function houseCover(key: string): string {
  const font = houseFont(key);
  if (!font) throw new Error(`the house font "${key}" has no stroke data on the build`);
  return ' ' + Object.keys(font.glyphs).join('');
}

/** The open families' preview cards. */
export function openCards(): string {
  return OPEN_FONTS.map((r) => `<article class="card pv-card" data-style="${attr(r.style)}" data-gf="${attr(r.family)}">`
    + `<h3><a href="${fontPageFile(r.family)}">${attr(r.family)}</a></h3><p class="pv-by muted">${attr(r.designer)} · ${attr(r.license)}</p>`
    + `<p class="pv-line" data-pv-line data-cover="${attr(BASIC_LATIN)}"></p>`
    + '<p class="pv-fail muted" data-gf-note hidden></p></article>').join('\n');
}

/** Fills a page's preview parts: `<div data-open-cards></div>` gets the cards, lines with `data-font` their cover. */
export function fillCovers(html: string): string {
  return html
    .replace(/<div data-open-cards><\/div>/g, () => openCards())
    .replace(/<([a-z0-9]+)([^>]*\sdata-pv-line\b[^>]*)>/gi, (tag, name: string, attrs: string) => {
      if (/\sdata-cover=/.test(attrs)) return tag;
      const key = /\sdata-font="([a-z]+)"/.exec(attrs)?.[1];
      if (!key) return tag;
      return `<${name}${attrs} data-cover="${attr(houseCover(key))}">`;
    });
}
