// Shapes of the SVG drawing reader. File coordinates are y down; placed outlines are font units.
import type { Contour, GlyphRec, LineName, Outline, ProjectLike } from '../glyphs/types';
import type { SubPath } from './pathdata';

/** The part of DOMParser the reader used to need; kept so callers may still pass one. */
export interface SvgDomParser {
  parseFromString(text: string, type: 'image/svg+xml'): Document;
}

export interface ViewBox { x: number; y: number; w: number; h: number }

export interface SvgBounds { xMin: number; yMin: number; xMax: number; yMax: number }

/** An affine matrix [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f. */
export type Matrix = [number, number, number, number, number, number];

/** How a stroke is painted, in its own user space (before its matrix). */
export interface StrokeSpec {
  width: number;
  join: 'miter' | 'round' | 'bevel';
  cap: 'butt' | 'round' | 'square';
  miter: number;
  /** Dash and gap lengths (an even count), empty for a solid stroke. */
  dashes: number[];
  offset: number;
  /** The stroke's own user space to file coordinates. */
  m: Matrix;
  subs: SubPath[];
}

/** A painted shape in paint order: ink, or near-white paint that cuts the ink beneath it. */
export interface SvgShape {
  cut: boolean;
  /** Indices into `clips`: the shape shows only where every one of them shows. */
  clips: number[];
  /** The fill rule of its contours. */
  rule: 'nonzero' | 'evenodd';
  /** Set for a stroke's ink: the stroke to outline (the shape has no contours of its own). */
  stroke?: StrokeSpec;
}

/** One part of a clipping region: contours that add to it, or (in a mask) take away from it. */
export interface RegionPart { contours: Contour[]; rule: 'nonzero' | 'evenodd'; cut: boolean }

/** A clipping region (a clip path, a mask read as a clip, a nested viewport). */
export interface SvgRegion {
  parts: RegionPart[];
  /** A mask's own rectangle, which the region never leaves. */
  within?: Contour;
}

/** Filled polygons in file coordinates: the points' x and y in turn, and where each polygon ends (in points). */
export interface InkPolys { xy: Float64Array; ends: Uint32Array }

/** What placing a read drawing needs: small, and cheap to send between threads. */
export interface SvgDrawing {
  viewBox: ViewBox | null;
  /** The bounds of what shows: ink after clipping and white cut-outs. */
  bounds: SvgBounds;
  /** What shows, as polygons in file coordinates (non-zero fill), curves flattened finely. */
  ink: InkPolys;
  /** Ink lies out of any font's reach (a thousand frames away, or at no number at all). */
  far: boolean;
  /** Sub-paths that were open and got closed. */
  open: number;
  segments: number;
  warning: string;
}

export interface SvgParse extends SvgDrawing {
  /** Closed contours of the filled shapes in file coordinates (y down). */
  contours: Contour[];
  /** For each contour, the index of the shape it came from. */
  shapeOf: number[];
  /** Each painted shape, in paint order. */
  shapes: SvgShape[];
  clips: SvgRegion[];
}

export interface FitDefaults { bottom: LineName; top: LineName; size: number; raise: number }

export interface PlacedDrawing { outline: Outline | null; error?: string; warning?: string; parse?: SvgDrawing }

/** What the SVG reader offers the studio, the builder and the import. */
export interface SvgReaderApi {
  readSvg(text: string): SvgParse;
  drawingOutline(key: string, cp: number, g: GlyphRec, project: ProjectLike): PlacedDrawing;
  cpFromFileName(name: string, project?: ProjectLike | null): number | null;
  cpFromText(text: string): number | null;
  drawingTemplate(project: ProjectLike): string;
  fitDefaults(cp: number): FitDefaults;
}
