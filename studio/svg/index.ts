// The SVG drawing reader with its cache of read drawings, for the studio, the builder and the import.
import type { GlyphRec, ProjectLike } from '../glyphs/types';
import { cpFromFileName, cpFromText } from './codepoints';
import { fitDefaults, placeDrawing, placeDrawingChecked } from './place';
import { MSG_NO_SHAPES, MSG_UNREADABLE, readSvg } from './read';
import { drawingTemplate } from './template';
import type { PlacedDrawing, SvgDrawing, SvgParse, SvgReaderApi } from './types';

export {
  readSvg, MSG_LEFT_OUT, MSG_NO_SHAPES, MSG_ONLY_LINES, MSG_ONLY_TEXT, MSG_UNREADABLE, MSG_ONLY_FAINT, faintWarning, pathDataMessage,
  MAX_ELEMENTS, MAX_PATH_DATA, MAX_POINTS, MSG_TOO_MANY_ELEMENTS, MSG_TOO_MUCH_PATH, MSG_TOO_MANY_POINTS, MSG_STROKES_LEFT_OUT,
} from './read';
export { parsePath, readPathData, arcToCubics } from './pathdata';
export { MSG_OUT_OF_RANGE } from './place';
export { FLATTEN_TOLERANCE } from './flat';
export { COORD_MIN, COORD_MAX } from '../glyphs/contours';
export { inkPolys } from './ink';
export { cpFromFileName, cpFromText, drawingTemplate, fitDefaults, placeDrawing, placeDrawingChecked };
export type * from './types';

/** A read drawing, or why it cannot be read. */
export interface DrawingEntry { drawing: SvgDrawing | null; error: string }

/** What placing needs of a parse (the shapes and clipping regions stay behind). */
export function slimDrawing(p: SvgDrawing): SvgDrawing {
  return { viewBox: p.viewBox, bounds: p.bounds, ink: p.ink, far: p.far, open: p.open, segments: p.segments, warning: p.warning };
}

/** Read drawings by their text, shared by every reader of the page, the oldest forgotten first. */
const known = new Map<string, DrawingEntry>();
let knownChars = 0;
/** Texts of this many characters, all together, are remembered at most. */
const KNOWN_CHARS = 64 * 1024 * 1024;
const KNOWN_COUNT = 4000;

/** Remembers what a text reads to (the page does so with drawings read in a worker). */
export function rememberDrawing(text: string, entry: DrawingEntry): void {
  const old = known.get(text);
  if (old) {
    known.delete(text);
    knownChars -= text.length;
  }
  known.set(text, entry);
  knownChars += text.length;
  for (const k of known.keys()) {
    if (knownChars <= KNOWN_CHARS && known.size <= KNOWN_COUNT) break;
    known.delete(k);
    knownChars -= k.length;
  }
}

/** What a text reads to, when it has been read already. */
export function knownDrawing(text: string): DrawingEntry | undefined {
  return known.get(text);
}

/** Reads a text on this thread (or finds it read already). */
export function readDrawing(text: string): DrawingEntry {
  const hit = known.get(text);
  if (hit) return hit;
  let entry: DrawingEntry;
  try {
    entry = { drawing: slimDrawing(readSvg(text)), error: '' };
  } catch (e) {
    entry = { drawing: null, error: e instanceof Error && e.message ? e.message : MSG_UNREADABLE };
  }
  rememberDrawing(text, entry);
  return entry;
}

/** The reader of a page. Read drawings are kept by their text, so a drawing read once (here, or in a worker) is not read again. */
export function createSvgReader(_parser?: unknown): SvgReaderApi {
  function drawingOutline(_key: string, cp: number, g: GlyphRec, project: ProjectLike): PlacedDrawing {
    if (!g || typeof g.svg !== 'string') return { outline: null, error: 'No drawing.' };
    const e = readDrawing(g.svg);
    if (!e.drawing) return { outline: null, error: e.error };
    const placed = placeDrawingChecked(e.drawing, cp, g, project);
    return placed.outline
      ? { outline: placed.outline, warning: e.drawing.warning, parse: e.drawing }
      : { outline: null, error: placed.error ?? MSG_NO_SHAPES, parse: e.drawing };
  }

  return {
    readSvg: (text): SvgParse => readSvg(text),
    drawingOutline,
    cpFromFileName,
    cpFromText,
    drawingTemplate,
    fitDefaults,
  };
}
