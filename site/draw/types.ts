// The draw's records and its interface object (`PimDraw`).
import type { FontProject, GlyphRecord, JarRecord, Metrics, Stroke } from '../../shared/library/types';

export type { FontProject, GlyphRecord, JarRecord, Metrics, Stroke };

export type SetKey = 'upper' | 'lower' | 'digits' | 'punct' | 'pics' | 'rare';
export type Filter = 'any' | 'letters' | SetKey;
export type Tool = 'pen' | 'brush' | 'nib';
export type Fill = 'pim' | 'open' | 'none';

export interface Prompt {
  t: string;
  d: string;
  tool?: 'nib' | 'brush';
}

export interface Pull {
  cp: number;
  prompt: Prompt;
  /** the pull's number: the pull count when it was drawn */
  n: number;
}

export interface Pen {
  tool: Tool;
  size: number;
  angle: number;
}

/** Local storage "kernwell:draw". */
export interface DrawState {
  filter: Filter;
  pen: Pen;
  days: Record<string, 1>;
  run: number;
  pulls: number;
  pull: Pull | null;
  kept: number;
  fontName: string;
}

/** One entry of the open families' list. */
export interface OpenFont {
  family: string;
  designer?: string;
  style?: string;
  [field: string]: unknown;
}

export interface BuildOptions {
  name?: string;
  fill?: Fill;
  family?: string;
}

/** `PimDraw`, on the draw's window. */
export interface PimDrawApi {
  /** pulls a new glyph (or the one asked for); answers the pull */
  pull(cp?: number): Pull;
  /** keeps what is on the pad; answers the take, or null when the pad is empty */
  keep(): Promise<JarRecord | null>;
  /** the takes in memory */
  readonly jar: JarRecord[];
  /** the strokes on the pad; with strokes, sets them and repaints */
  strokes(next?: Stroke[]): Stroke[];
  /** makes the project from the jar, keeps it and opens it; answers the library id */
  build(options?: BuildOptions): Promise<string>;
  /** the fill, and the open font's family */
  setFill(fill: Fill, family?: string): void;
}
