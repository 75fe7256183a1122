// Stroke fonts: the house fonts' stroke data and a person's strokes file.
// Font units throughout: 1000 to the em, y up, baseline 0, integers.

/** The pen's centre line as x0, y0, x1, y1, … in writing direction. */
export type LineStroke = number[];
/** A dot: one touch of the pen at x, y. */
export type DotStroke = [number, number];
/** A drop of ink at x, y, drawn with the font's `drop` diameter. */
export type DropStroke = ['d', number, number];
export type Stroke = LineStroke | DotStroke | DropStroke;

export interface FontLines {
  asc: number;
  cap: number;
  x: number;
  desc: number;
}

export interface StrokeFont {
  name: string;
  tool?: string;
  nib: number;
  angle?: number;
  drop?: number;
  side?: number;
  sb?: Record<string, [number, number]>;
  word: number;
  m: FontLines;
  shift?: Record<string, number>;
  adv?: Record<string, number>;
  ox?: number;
  glyphs: Record<string, Stroke[]>;
}

export type HouseKey = 'display' | 'nib' | 'textura';

/** How a font is drawn: one round pen, or a broad nib at an angle. */
export type StrokePen = { kind: 'pen'; width: number } | { kind: 'nib'; width: number; angle: number };

/** A character found in a stroke font. */
export interface StrokeGlyph {
  /** The key of `glyphs` that gave the strokes (the character itself or its lower-case form). */
  key: string;
  strokes: Stroke[];
  /** The strokes as point lists; a dot or drop is a list of one point. */
  points: [number, number][][];
  lsb: number;
  rsb: number;
  /** The pen width: the font's `nib`. */
  w: number;
  /** With fixed advances: the advance of the same key, and the offset added to every x. */
  adv?: number;
  ox?: number;
}

/** The globals the two house data scripts assign. */
export interface HouseGlobals {
  PIM_GLYPHS?: StrokeFont;
  PIM_NIB?: StrokeFont;
  PIM_TEXTURA?: StrokeFont;
}
