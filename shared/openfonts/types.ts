// The open families that ship with the product: their records and the
// interface object that loads them from the site's own files.

/** A family's style: its main kind first, then what it is made for. */
export type OpenFontStyle =
  | 'sans' | 'sans display'
  | 'serif' | 'serif display'
  | 'slab' | 'slab display'
  | 'mono' | 'mono slab'
  | 'hand' | 'hand script' | 'hand display'
  | 'script' | 'script display'
  | 'blackletter';

/** One family of the site's catalogue (`PIM_OPEN_FONTS`). */
export interface OpenFontRecord {
  family: string;
  designer: string;
  /** a few words, lower case after the first, no full stop */
  about: string;
  style: OpenFontStyle;
  /** the family's licence, by name */
  license: string;
  /** the family's specimen page */
  url: string;
  /** the weights shipped, in hundreds (4 is 400) */
  weights: readonly number[];
}

/** Where a family's files come from and what they hold. */
export interface OpenFontFiles {
  /** the npm package the files are copied from */
  pkg: string;
  /** the file names' stem: the family in lower case, spaces as "-" */
  id: string;
  /** one file per subset covering every weight, or one per subset and weight */
  variable: boolean;
  subsets: readonly OpenFontSubset[];
}

export type OpenFontSubset = 'latin' | 'latin-ext';

/** A face of a family as a file on this site. */
export interface OpenFontFile {
  url: string;
  /** the weight this file draws (the nearest the family has) */
  weight: number;
  /** the file holds a weight axis, so the weight is set on it when read */
  variable: boolean;
}

/** `PimOpenFonts`, on every site page. */
export interface PimOpenFontsApi {
  /** the catalogue */
  readonly list: readonly OpenFontRecord[];
  /** whether the family ships with the product (its name exactly) */
  has(family: unknown): boolean;
  /** the weights a family has, as CSS weights; [400] for a family it does not know */
  weights(family: unknown): number[];
  /** the family's @font-face rules, one per file, each with its subset's unicode-range; "" when unknown */
  css(family: unknown): string;
  /**
   * Declares the family on the page (once) and loads the face of the nearest weight it has
   * (400 by default). Resolves true once the page's fonts hold that face loaded; false for a
   * family it does not know, a file that fails, or after 2.5 s. Never rejects.
   */
  load(family: unknown, weight?: unknown): Promise<boolean>;
  /** whether the face of that weight (the nearest one) is loaded now */
  ready(family: unknown, weight?: unknown): boolean;
  /** the Latin file of the face of that weight (the nearest one), for reading its outlines; null when unknown */
  file(family: unknown, weight?: unknown): OpenFontFile | null;
}
