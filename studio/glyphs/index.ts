// Characters and outlines: the character data and the geometry of a font's glyphs.
export * from './charsets';
export * from './names';
export * from './recipes';
export * from './styles';
export { union, difference, intersection, offset, area, totalArea, setClipper, CLIP_SCALE } from './clip';
export { roundStamp, nibStamp, convexHull, strokeHulls, handPolysRaw } from './hulls';
export {
  rdp, simplifyRing, polysToContours, flattenContour, contoursToPolys, inkBounds, mapContours,
  placeOutline, keepAdvance, slantOutline, growOutline, HAIRLINE,
} from './contours';
export { buildComposite } from './composite';
export { contourPath, outlineSheet, type SheetOptions } from './sheet';
export { createGlyphEngine, dependentsOf, copyOutline, linesOf, sideOf, MAX_COMPOSITION_DEPTH } from './engine';
export { AGLFN, DECOMPOSITIONS, UNICODE_VERSION } from './unicode-tables';
export type * from './types';
