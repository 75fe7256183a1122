// Shapes of the SVG drawing reader. File coordinates are y down; placed outlines are font units.
import type { Contour, GlyphRec, LineName, Outline, ProjectLike } from '../glyphs/types';

/** The part of DOMParser the reader needs; the page passes its own, tests pass happy-dom's. */
export interface SvgDomParser {
  parseFromString(text: string, type: 'image/svg+xml'): Document;
}

export interface ViewBox { x: number; y: number; w: number; h: number }

export interface SvgBounds { xMin: number; yMin: number; xMax: number; yMax: number }

/** A filled shape in paint order: ink, or a white shape that cuts the ink beneath it. */
export interface SvgShape {
  cut: boolean;
  /** Indices into `clips`: the shape shows only where every one of them is filled. */
  clips: number[];
}

export interface SvgParse {
  /** Closed contours in file coordinates (y down), non-zero fill. */
  contours: Contour[];
  /** For each contour, the index of the filled shape it came from. */
  shapeOf: number[];
  /** Each filled shape, in paint order. */
  shapes: SvgShape[];
  /** Clipping regions (clip paths, nested viewports): closed contours in file coordinates, non-zero fill. */
  clips: Contour[][];
  viewBox: ViewBox | null;
  /** The bounds of what shows: ink after clipping and white cut-outs (curves flattened to 12 points). */
  bounds: SvgBounds;
  /** Sub-paths that were open and got closed. */
  open: number;
  segments: number;
  warning: string;
}

export interface FitDefaults { bottom: LineName; top: LineName; size: number; raise: number }

export interface PlacedDrawing { outline: Outline | null; error?: string; warning?: string; parse?: SvgParse }

/** What the SVG reader offers the studio, the builder and the import. */
export interface SvgReaderApi {
  readSvg(text: string): SvgParse;
  drawingOutline(key: string, cp: number, g: GlyphRec, project: ProjectLike): PlacedDrawing;
  cpFromFileName(name: string, project?: ProjectLike | null): number | null;
  cpFromText(text: string): number | null;
  drawingTemplate(project: ProjectLike): string;
  fitDefaults(cp: number): FitDefaults;
}
