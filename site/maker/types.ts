// Types of the motion maker: the draft item kept on this device, and Mine.
import type { Recipe } from '../recipes/types';

export type MakerFont = 'display' | 'nib' | 'textura' | 'mine';

/** One motion being made: a recipe, its answers, a word and a font. */
export interface Draft {
  key: string;
  recipe: Recipe;
  word: string;
  font: MakerFont;
  /** When it was last saved to Mine, or 0. */
  saved: number;
  /** When it was sent to the market, if it was. */
  sent?: number;
  /** Its answers as rule text, when it has any. */
  rules?: string;
}

/** The saved list. */
export interface Mine {
  v: 1;
  items: Draft[];
}

/** A store the maker reads and writes (the page's local storage). */
export interface KeyStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}
