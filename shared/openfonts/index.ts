// What other units import: the catalogue and the loader.
export { OPEN_FONTS, OPEN_FONT_FILES, SERVED_BY, FONT_DIR, SUBSET_RANGES, STYLES, fileName, familyFiles } from './catalogue';
export { createOpenFonts, nearestWeight, familyCss, LOAD_LIMIT_MS } from './openfonts';
export type { OpenFontRecord, OpenFontFiles, OpenFontFile, OpenFontStyle, OpenFontSubset, PimOpenFontsApi } from './types';
