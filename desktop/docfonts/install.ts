// Page entry: publishes `PimDocFonts` on this page's window, with the fallback face's sheet.
import './docfonts.css';
import { createDocFonts } from './fonts';
import type { PimDocFontsApi } from './types';

(window as unknown as { PimDocFonts?: PimDocFontsApi }).PimDocFonts = createDocFonts({ scope: window as never });
