// Page entry: publishes `PimTypeFonts` on the page's window, with the library,
// the motion engine and the house strokes it draws the person's fonts with.
import '../../shared/library/install';
import '../../shared/motion/index';
import { pageStorage } from '../../shared/store-kit/storage';
import { createTypeFonts } from './fonts';
import { createPicker } from './picker';
import type { PimTypeFontsApi } from './types';

export function installTypeFonts(win: Window = window): PimTypeFontsApi {
  const w = win as Window & { PimTypeFonts?: PimTypeFontsApi };
  if (!w.PimTypeFonts) {
    w.PimTypeFonts = createTypeFonts({ win, store: pageStorage(), search: win.location.search, picker: createPicker(win.document) });
  }
  return w.PimTypeFonts;
}

installTypeFonts();
