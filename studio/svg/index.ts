// The SVG drawing reader with its parse cache, for the studio, the builder and the import.
import type { GlyphRec, ProjectLike } from '../glyphs/types';
import { cpFromFileName, cpFromText } from './codepoints';
import { fitDefaults, placeDrawing, placeDrawingChecked } from './place';
import { MSG_NO_SHAPES, readSvg } from './read';
import { drawingTemplate } from './template';
import type { PlacedDrawing, SvgDomParser, SvgParse, SvgReaderApi } from './types';

export {
  readSvg, MSG_LEFT_OUT, MSG_NO_SHAPES, MSG_ONLY_LINES, MSG_ONLY_TEXT, MSG_UNREADABLE,
  MAX_ELEMENTS, MAX_PATH_DATA, MAX_POINTS, MSG_TOO_MANY_ELEMENTS, MSG_TOO_MUCH_PATH, MSG_TOO_MANY_POINTS,
} from './read';
export { parsePath, readPathData, arcToCubics } from './pathdata';
export { FLATTEN_TOLERANCE, MSG_OUT_OF_RANGE } from './place';
export { COORD_MIN, COORD_MAX } from '../glyphs/contours';
export { visiblePolys } from './ink';
export { cpFromFileName, cpFromText, drawingTemplate, fitDefaults, placeDrawing, placeDrawingChecked };
export type * from './types';

type Entry = { text: string; parse: SvgParse | null; error: string };

/**
 * A reader bound to a DOM parser. Parse results are kept per glyph key (the code point,
 * the style key and code point, or a ligature or alternate key) while the text is the same.
 */
export function createSvgReader(parser: SvgDomParser): SvgReaderApi {
  const cache = new Map<string, Entry>();

  function parsed(key: string, text: string): Entry {
    const hit = cache.get(key);
    if (hit && hit.text === text) return hit;
    let entry: Entry;
    try {
      entry = { text, parse: readSvg(text, parser), error: '' };
    } catch (e) {
      entry = { text, parse: null, error: e instanceof Error && e.message ? e.message : "This file isn't a readable SVG." };
    }
    cache.set(key, entry);
    return entry;
  }

  function drawingOutline(key: string, cp: number, g: GlyphRec, project: ProjectLike): PlacedDrawing {
    if (!g || typeof g.svg !== 'string') return { outline: null, error: 'No drawing.' };
    const e = parsed(key, g.svg);
    if (!e.parse) return { outline: null, error: e.error };
    const placed = placeDrawingChecked(e.parse, cp, g, project);
    return placed.outline
      ? { outline: placed.outline, warning: e.parse.warning, parse: e.parse }
      : { outline: null, error: placed.error ?? MSG_NO_SHAPES, parse: e.parse };
  }

  return {
    readSvg: (text) => readSvg(text, parser),
    drawingOutline,
    cpFromFileName,
    cpFromText,
    drawingTemplate,
    fitDefaults,
  };
}
