// The font builder: one style of a project to an OpenType (CFF) font.
export { buildStyle, styleGlyphs, kerningPairs, glyphNameForFont, GLYPH_NAME_MAX, type BuildContext } from './build';
export { styleNames, licenceText, familyName, OFL_TEXT, OFL_URL, POSTSCRIPT_MAX } from './names';
export { cffTable, charstring, cffIndex, cffString, ARG_STACK } from './cff';
export { gposTable, gsubTable } from './layout';
export { alignmentZones, glyphHints, standardStems } from './hints';
export { assemble, readTables, checksum, FLAVOUR_CFF, FLAVOUR_TRUETYPE } from './sfnt';
export { MSG_NO_ENGINE } from './types';
export type * from './types';
