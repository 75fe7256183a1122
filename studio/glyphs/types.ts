// Shared shapes of the character data and the outline geometry. Font units:
// 1000 to the em, y up, baseline 0.

/** One drawn stroke, as the drawing step keeps it. */
export interface Stroke {
  tool: 'pen' | 'brush' | 'nib' | 'shape' | string;
  size: number;
  angle?: number;
  /** pen and nib: [x, y]; brush: [x, y, w] */
  pts: number[][];
  op?: 'add' | 'sub' | 'int' | string;
  kind?: string;
  poly?: number[][];
}

/** A glyph record: strokes or an imported drawing, never both. */
export interface GlyphRec {
  hand?: Stroke[];
  svg?: string;
  gen?: boolean;
  from?: string;
  place?: 'template' | 'fit' | null;
  lsb?: number;
  rsb?: number;
  size?: number;
  raise?: number;
  bottom?: LineName;
  top?: LineName;
}

export type LineName = 'desc' | 'base' | 'x' | 'cap' | 'asc';

export interface Lines {
  asc: number;
  cap: number;
  x: number;
  desc: number;
}

export interface Family {
  base: number;
  weights: number[];
  italic: boolean;
  slant: number;
  delta?: Record<string, number>;
}

/** The parts of a font project record the outlines read. */
export interface ProjectLike {
  sets?: Record<string, boolean>;
  extra?: string;
  auto?: boolean;
  m?: Partial<Lines>;
  place?: 'template' | 'fit' | string;
  side?: number;
  mono?: boolean;
  monoW?: number;
  glyphs?: Record<string, GlyphRec | null | undefined>;
  over?: Record<string, Record<string, GlyphRec | null | undefined>>;
  names?: Record<string, string>;
  custom?: { cp: number; label?: string }[];
  ligs?: { id: string; seq: number[]; g: GlyphRec | null }[];
  alts?: { id: string; cp: number; g: GlyphRec | null }[];
  fam?: Partial<Family>;
}

export interface CharSet {
  key: string;
  title: string;
  sample: string;
  group: string;
  cps: readonly number[];
}

export interface Preset {
  key: string;
  title: string;
  sets: readonly string[];
}

export type Recipe =
  | { kind: 'mark'; base: number; mark: number }
  | { kind: 'caron'; base: number }
  | { kind: 'row'; list: number[] }
  | { kind: 'sup'; ch: number }
  | { kind: 'frac'; num: number; den: number }
  | { kind: 'stretch'; ch: number; target: number | 'plus' }
  | { kind: 'xf'; ch: number; mode: 'mid' | 'top' | 'top180' | 'rot45' }
  | { kind: 'same'; ch: number };

export interface Style {
  key: string;
  w: number;
  it: boolean;
  delta: number;
  slant: number;
  name: string;
}

export type Pt = [number, number];
export type Poly = Pt[];

export type Seg =
  | { t: 'L'; x: number; y: number }
  | { t: 'Q'; cx: number; cy: number; x: number; y: number }
  | { t: 'C'; c1x: number; c1y: number; c2x: number; c2y: number; x: number; y: number };

/** A closed contour: a start point and its segments. */
export interface Contour {
  x: number;
  y: number;
  segs: Seg[];
}

export interface Outline {
  subs: Contour[];
  adv: number;
  xMin: number;
  xMax: number;
  top: number;
  bottom: number;
  lsb: number;
  rsb: number;
  kind: 'drawn' | 'built';
  mode: 'hand' | 'template' | 'fit';
}

export type GlyphStatus = 'drawn' | 'todo' | 'broken' | 'built' | 'waiting';

/** A code point, or "x:" and the id of a ligature or alternate. */
export type GlyphKey = number | string;

/** Reads an imported drawing into a placed outline (the SVG reader supplies it). */
export type DrawingOutline = (
  key: string,
  cp: number,
  g: GlyphRec,
  project: ProjectLike,
) => { outline: Outline | null; error?: string };

/** The filled polygons of a list of hand-drawn strokes and their contours. */
export interface HandShape {
  polys: Poly[];
  subs: Contour[];
}

/** What the outline engine offers the studio, the builder, documents and the draw. */
export interface GlyphEngine {
  charList(): number[];
  styleList(): Style[];
  handPolys(strokes: Stroke[]): Poly[];
  polysOf(strokes: Stroke[]): Poly[];
  strokeHulls(stroke: Stroke): Poly[];
  outlineOf(key: GlyphKey): Outline | null;
  outlineIn(key: GlyphKey, styleKey: string, ignoreOwn?: boolean): Outline | null;
  /**
   * The outline `outlineIn` copies, itself: for those that only look at it (whether there is
   * one, a picture of it), never to be changed.
   */
  peekIn(key: GlyphKey, styleKey: string): Readonly<Outline> | null;
  status(cp: number): GlyphStatus;
  missingParts(cp: number): number[];
  inFont(list: number[]): number[];
  /** Drops cached outlines after a change to these characters (all when none given). */
  changed(cps?: GlyphKey[]): void;
  /**
   * Keeps the filled shape of a list of strokes, worked out elsewhere by `handShape`, for
   * the next time strokes equal to these are outlined (in this project or the next one).
   */
  keepShape(strokes: Stroke[], shape: HandShape): void;
  /** Lets go of the filled shapes kept by `keepShape`. */
  forgetKept(): void;
  /** Replaces the project (drops every cache). */
  setProject(project: ProjectLike): void;
}
