// Page capture and the PDF, PNG and SVG writers: what the editor hands over,
// what a capture holds, and the interface object `PimDocExport`.
import type { DocFont } from '../docfonts/types';
import type { LayerMotion } from '../docs-store/types';

/** One command of a path, in page units with y growing downwards. */
export type PathCommand =
  | { type: 'M' | 'L'; x: number; y: number }
  | { type: 'C'; x1: number; y1: number; x2: number; y2: number; x: number; y: number }
  | { type: 'Z' };

/** A layer's box on its page, around which motion scales. */
export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export type ShapeKind = 'rect' | 'ellipse' | 'line' | 'triangle' | 'star';

/** What `shapePath` reads of a shape. */
export interface ShapeGeometry {
  shape: ShapeKind | string;
  x: number;
  y: number;
  w: number;
  h: number;
  stroke?: string | null;
  sw?: number;
  radius?: number;
}

export interface TextItem {
  kind: 'text';
  /** The element holding the words. */
  el: Element;
  font: DocFont;
  size: number;
  color: string;
  opacity?: number;
  /** Its role in the document's structure: "H1" (a title), "H2" (a heading) or "P" (the default). */
  tag?: string;
  /** A text layer's page, id, motion and box; the writing has none. */
  page?: number;
  id?: string;
  motion?: LayerMotion | null;
  box?: Box | null;
}

export interface ShapeItem extends ShapeGeometry {
  kind: 'shape';
  id: string;
  motion: LayerMotion | null;
  box: Box;
  page: number;
  fill: string | null;
  stroke: string | null;
  sw: number;
  radius: number;
  opacity: number;
}

export interface MediaItem {
  kind: 'image' | 'video';
  id: string;
  motion: LayerMotion | null;
  box: Box;
  media: string;
  page: number;
  x: number;
  y: number;
  w: number;
  h: number;
  opacity: number;
  /** A video's length in seconds. */
  dur?: number;
  /** The file's name, to say which picture was left out. */
  name?: string;
}

export type CaptureItem = TextItem | ShapeItem | MediaItem;

export interface CaptureOptions {
  /** The element the pages are laid side by side in. */
  spread: Element;
  zoom: number;
  /** Page width plus the gap between pages, in page units. */
  step: number;
  /** Pages laid out. */
  pages: number;
  /** Bottom of the stack first. */
  items: CaptureItem[];
  /** Reads every letter's own box rather than a word's at once: slower, and what the word reading agrees with. */
  byChar?: boolean;
  /** Faces that show the characters a font has no drawing for, in the order they are tried. */
  standIns?: readonly DocFont[];
}

/** One word on one page. */
export interface Run {
  page: number;
  /** From the page's left edge. */
  x: number;
  /** The baseline, from the page's top edge. */
  y: number;
  font: DocFont;
  size: number;
  /** As typed, before the font's case rule (in a stand-in face: as the page shows it). */
  text: string;
  /** A word of a script written right to left, set whole: its font gives its glyphs left to right as shown. */
  rtl?: boolean;
}

export interface TextDraw {
  type: 'text';
  runs: Run[];
  color: string;
  opacity: number;
  size: number;
  id?: string;
  motion: LayerMotion | null;
  box: Box | null;
  /** The same number on every page's part of one block of words (a paragraph over two pages). */
  block?: number;
  /** Its role in the document's structure ("H1", "H2", "P"). */
  tag?: string;
}

/** Pixels a PDF needs: JPEG bytes, or RGB rows with their alpha. */
export interface PdfPixels {
  w: number;
  h: number;
  jpeg?: Uint8Array;
  rgb?: Uint8Array;
  alpha?: Uint8Array;
}

export type ShapeDraw = ShapeItem & { type: 'shape' };
export type MediaDraw = MediaItem & { type: 'image' | 'video'; href?: string; px?: PdfPixels };
export type Draw = TextDraw | ShapeDraw | MediaDraw;

export interface CapturedPage {
  index: number;
  draws: Draw[];
}

export interface MissingEntry {
  /** The font's name. */
  font: string;
  chars: string[];
}

export interface Capture {
  pages: CapturedPage[];
  missing: MissingEntry[];
}

/** The page a writer draws. */
export interface PageOptions {
  w: number;
  h: number;
  unit: 'pt' | 'px';
  paper: string;
  title?: string;
  /** The language the words are written in, as a language tag ("en-US"). */
  lang?: string;
}

export interface PrepareOptions {
  /** A media record's file (with the flag, a video's first picture). */
  load(media: string, poster: boolean): Promise<Blob | null | undefined>;
  /** Pixels per page unit; 0 keeps each picture as it is. */
  scale: number;
  /** Also make the pixels a PDF needs. */
  pdf?: boolean;
}

/** `PimDocExport`, published by the document page. */
export interface PimDocExportApi {
  capture(o: CaptureOptions): Capture;
  /** Gives the names of the pictures that could not be drawn, each once. */
  prepare(pages: CapturedPage[], opts: PrepareOptions): Promise<string[]>;
  svg(page: CapturedPage, o: PageOptions, px?: number): string;
  png(page: CapturedPage, o: PageOptions, scale: number, asData?: boolean): Promise<Blob | string>;
  /** With `outlines`, every word as outlines (how the writer set words before it embedded fonts). */
  pdf(pages: CapturedPage[], o: PageOptions, opts?: { outlines?: boolean }): Promise<Uint8Array>;
  save(name: string, data: Blob | Uint8Array | ArrayBuffer): Promise<string | false>;
  baseline(font: DocFont): number;
  shapePath(d: ShapeGeometry): PathCommand[];
  svgD(cmds: readonly PathCommand[]): string;
}
