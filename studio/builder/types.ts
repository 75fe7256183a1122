// Shapes of the font builder: built glyphs, the build of one style, and the parts
// of the OpenType serialiser the builder asks for.
import type { Contour, Style } from '../glyphs/types';

/** A horizontal or vertical stem hint: its low edge and its width (negative for ghost hints). */
export interface Stem {
  pos: number;
  width: number;
}

export interface GlyphHints {
  h: Stem[];
  v: Stem[];
}

/** A built glyph. */
export interface BuiltGlyph {
  name: string;
  adv: number;
  /** Code points it is mapped to, the first being its main one. */
  unicodes: number[];
  subs: Contour[];
  hints?: GlyphHints;
}

export interface Ligature {
  first: number;
  rest: number[];
  lig: number;
}

/** The alignment zones of a font (flat lists of bottom, top pairs). */
export interface Zones {
  blue: number[];
  other: number[];
  overshoot: number;
}

export interface StyleNames {
  family: string;
  subfamily: string;
  typoFamily: string;
  typoSubfamily: string;
  full: string;
  postscript: string;
}

/** The build of one style. */
export interface StyleBuild {
  st: Style;
  glyphs: BuiltGlyph[];
  index: Map<number, number>;
  pairs: Map<number, Map<number, number>>;
  ligs: Ligature[];
  alts: [number, number][];
  names: StyleNames;
  zones: Zones;
  /** The patched tables the font was assembled from ("CFF " included). */
  tables: Map<string, Uint8Array>;
  bounds: Box | null;
  otf: Uint8Array;
  ttf?: Uint8Array;
}

export interface Box {
  xMin: number;
  yMin: number;
  xMax: number;
  yMax: number;
}

export interface BuildOptions {
  hint?: boolean;
  ttf?: boolean;
}

/** The few parts of opentype.js the builder uses. */
export interface OtPath {
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  close(): void;
}
export interface OtGlyph {
  name: string;
}
export interface OtFont {
  names: Record<string, Record<string, { en: string }> | undefined>;
  toArrayBuffer(): ArrayBuffer;
}
export interface Serialiser {
  Path: new () => OtPath;
  Glyph: new (o: { name: string; unicode?: number; unicodes?: number[]; advanceWidth: number; path: OtPath }) => OtGlyph;
  Font: new (o: Record<string, unknown>) => OtFont;
}

export const MSG_NO_ENGINE = "The font engine didn't load. Check your connection and reload the page.";
