// Document fonts: the house fonts and the person's own, each loaded from one set
// of bytes as a web font (for the page) and parsed (for the exports).
import type { StrokeSource } from '../../shared/motion/types';

/** The house font files the document page names before its scripts run. */
export interface KernwellHouseFiles {
  display?: string;
  nib?: string;
  textura?: string;
}

export type HouseKey = 'display' | 'nib' | 'textura';

/** One row of the house font table. */
export interface HouseFont {
  id: string;
  key: HouseKey;
  name: string;
  file: string;
  note: string;
}

/** One command of an outline as opentype.js gives it (font paths: y down). */
export type OtCommand =
  | { type: 'M' | 'L'; x: number; y: number }
  | { type: 'C'; x1: number; y1: number; x2: number; y2: number; x: number; y: number }
  | { type: 'Q'; x1: number; y1: number; x: number; y: number }
  | { type: 'Z' };

export interface OtPath {
  commands: OtCommand[];
}

export interface OtGlyph {
  index: number;
  advanceWidth?: number;
}

/** The part of a font parsed by opentype.js that documents and exports use. */
export interface OtFont {
  unitsPerEm: number;
  ascender: number;
  descender: number;
  charToGlyphIndex(ch: string): number;
  charToGlyph(ch: string): OtGlyph;
  getPath(text: string, x: number, y: number, size: number, options?: Record<string, unknown>): OtPath;
  forEachGlyph(
    text: string, x: number, y: number, size: number, options: Record<string, unknown> | undefined,
    each: (glyph: OtGlyph, x: number, y: number, size: number) => void,
  ): number;
}

export type TextCase = 'lower' | 'upper' | '';

/** A font a document can be set in, loaded and ready. */
export interface DocFont {
  id: string;
  name: string;
  kind: 'house' | 'mine';
  /** A CSS family of its own, fresh for every load in the page. */
  family: string;
  /** The family in quotes followed by the fallback stack. */
  css: string;
  ot: OtFont;
  bytes: ArrayBuffer;
  upm: number;
  textCase: TextCase;
  transform: 'lowercase' | 'uppercase' | 'none';
  /** The string as the font sets it. */
  cased(s: string): string;
  /** Whitespace, or a character every code point of whose cased form has a drawing. */
  has(ch: string): boolean;
}

export interface FontListEntry {
  id: string;
  name: string;
  kind: 'house' | 'mine';
  note: string;
  /** The person's fonts: characters with a drawing. */
  drawn?: number;
}

/** A failure of `load`; "gone" when the font is confirmed missing from the library. */
export interface DocFontError extends Error {
  code?: 'gone';
}

/** `PimDocFonts`, published by the document page. */
export interface PimDocFontsApi {
  HOUSE: Readonly<Record<string, Readonly<HouseFont>>>;
  FALLBACK: 'house:display';
  list(): Promise<{ mine: FontListEntry[]; house: FontListEntry[] }>;
  get(id: string): DocFont | null;
  load(id: string): Promise<DocFont>;
  strokes(id: string): StrokeSource | null;
  /** Loads the stand-in faces (characters a font has no drawing for show in these), in the order they are tried. */
  standIns(): Promise<DocFont[]>;
  /** The stand-in faces loaded so far. */
  standInsLoaded(): DocFont[];
  forget(id: string): void;
}
