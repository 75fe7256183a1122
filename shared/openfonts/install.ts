// Page entry: publishes the catalogue `PIM_OPEN_FONTS` and `PimOpenFonts` on
// this page's window. The site's build adds it to every site page.
import { OPEN_FONTS } from './catalogue';
import { createOpenFonts } from './openfonts';
import type { PimOpenFontsApi } from './types';

export function installOpenFonts(win: Window = window): PimOpenFontsApi {
  const w = win as Window & { PimOpenFonts?: PimOpenFontsApi };
  if (!w.PimOpenFonts) {
    w.PimOpenFonts = createOpenFonts({ doc: win.document, FontFace: (win as Window & typeof globalThis).FontFace, setTimeout: (fn, ms) => win.setTimeout(fn, ms) });
  }
  (win as Window & { PIM_OPEN_FONTS?: unknown }).PIM_OPEN_FONTS = OPEN_FONTS;
  return w.PimOpenFonts;
}

installOpenFonts();
