// Types of the motion engine: the stroke sources it reads fonts through, the
// layouts it makes, its settings and results, and the interface object it
// publishes on the page's window as `PimMotion`.

/** A font's lines in font units (1000 to the em, y up, baseline 0). */
export interface Metrics {
  asc: number;
  cap: number;
  x: number;
  desc: number;
}

/** One point of a stroke: [x, y]. */
export type Point = [number, number];

/** A glyph as a stroke source gives it: font units, y up, strokes in writing order. */
export interface StrokeGlyph {
  /** Each stroke is a list of points; a dot is a stroke of one point. */
  strokes: Point[][];
  lsb: number;
  rsb: number;
  /** The pen width this letter is drawn with. */
  w: number;
  /** Fixed advance, for fonts laid out by fixed advances. */
  adv?: number;
  /** Horizontal offset added to the strokes of a fixed-advance glyph. */
  ox?: number;
}

/** A broad nib: its edge length and its angle in degrees (counter-clockwise from x). */
export interface BroadNib {
  w: number;
  angle: number;
}

/** What the engine reads any font through. */
export interface StrokeSource {
  m: Metrics;
  pen: number;
  word: number;
  nib: BroadNib | null;
  glyph(ch: string): StrokeGlyph | null;
}

/** One drawn character of a layout. */
export interface LayoutLetter {
  ch: string;
  x: number;
  adv: number;
  w: number;
  /** Placed in the word: x from the word's start, y pointing down. */
  strokes: Point[][];
}

export interface Layout {
  letters: LayoutLetter[];
  width: number;
  m: Metrics;
  pen: number;
  nib: BroadNib | null;
  missing: string[];
}

export type PresetKey = 'write' | 'ink' | 'weight' | 'wave' | 'bounce' | 'rise' | 'type';
export type EaseKey = 'smooth' | 'snappy' | 'springy' | 'linear';

export interface PresetInfo {
  name: string;
  strokes?: boolean;
  loopable: boolean;
  html: boolean;
}

export type Presets = Record<PresetKey, PresetInfo>;
export type Eases = Record<EaseKey, string>;

/** Settings of an animation; every field is optional. */
export interface MotionSettings {
  preset?: string;
  duration?: number;
  stagger?: number;
  ease?: string;
  loop?: boolean;
  color?: string;
  standalone?: boolean;
  /** Live text: the line's direction, "ltr", "rtl" or "auto" (its first strong letter's, the default). */
  dir?: 'ltr' | 'rtl' | 'auto';
}

/** One timed item of a timing plan. */
export interface PlanItem {
  /** Index of the letter. */
  i: number;
  /** For write on: index of the stroke within its letter. */
  k?: number;
  /** Start, milliseconds. */
  s: number;
  /** Length, milliseconds. */
  d: number;
}

export interface TimingPlan {
  items: PlanItem[];
  end: number;
  T: number;
  loop: boolean;
}

export interface SvgResult {
  /** The SVG text. */
  html: string;
  /** The cycle the SVG plays, in milliseconds: scrubbing to it shows the finished word. */
  duration: number;
  /** The plan's end. */
  end: number;
  loop: boolean;
}

/**
 * One plan item's move: its letter, its stroke (write on), its frames over its
 * own length, when it starts in the cycle and how long it lasts.
 */
export interface Move {
  i: number;
  k: number | null;
  frames: Keyframe[];
  delay: number;
  duration: number;
}

/** An SVG made in steps, for a long word drawn a part at a time. */
export interface SvgSteps {
  /** The SVG with the style sheet every letter shares, and no letters yet. */
  frame: string;
  /** How many letters there are. */
  count: number;
  /**
   * The letters from one index up to (not including) another: their groups,
   * for the frame's letters group, each letter or stroke that moves holding
   * its first frame as its own style, and the moves that play them.
   */
  letters(from: number, to: number): { groups: string; moves: Move[] };
  /** The cycle the moves make, in milliseconds, and whether it plays again and again. */
  cycle: { T: number; loop: boolean };
  duration: number;
  end: number;
  loop: boolean;
}

// ---- Stroke font data (the house fonts and the strokes file) ----

export type { HouseKey, StrokeFont as StrokeFontData } from '../house/types';

// ---- The studio's project record, as far as the engine reads it ----

export interface StudioStroke {
  tool?: string;
  size?: number;
  angle?: number;
  /** Pen and nib: [x, y]; brush: [x, y, width factor]. */
  pts?: number[][];
  op?: string;
  kind?: string;
  /** Shapes: the closed outline. */
  poly?: number[][];
}

export interface StudioGlyphRecord {
  hand?: StudioStroke[];
  svg?: string;
  gen?: boolean;
  lsb?: number;
  rsb?: number;
}

export interface StudioProject {
  name?: string;
  m?: Partial<Metrics>;
  side?: number;
  word?: number;
  draw?: { size?: number };
  glyphs?: Record<string, StudioGlyphRecord | null | undefined>;
}

/** The interface object published as `window.PimMotion`. */
export interface PimMotionApi {
  still(layout: Layout): string;
  PRESETS: Presets;
  EASE: Eases;
  layout(text: string, source?: StrokeSource | null): Layout;
  svg(layout: Layout, settings?: MotionSettings): SvgResult;
  /** The same SVG as `svg` makes, in steps: a frame, then the letters a part at a time. */
  svgSteps(layout: Layout, settings?: MotionSettings): SvgSteps;
  css(text: string, settings?: MotionSettings): string | null;
  scrub(el: Element | null | undefined, t: number): void;
  replay(el: Element | null | undefined): void;
  pimSource(): StrokeSource | null;
  houseSource(key?: string): StrokeSource | null;
  studioSource(project: StudioProject | null | undefined): StrokeSource | null;
}
