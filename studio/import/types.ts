// The SVG import's interface, used by the drawings screen and the drop overlay.
import type { GlyphKey } from '../glyphs/types';

/** A file whose name names no character, waiting for the person to type one. */
export interface UnmatchedFile { name: string; text: string }

export interface Importer {
  /** Imports a list of files into the style being drawn; resolves once the change has run. */
  importFiles(files: ArrayLike<File> | readonly File[]): Promise<void>;
  /**
   * One drawing for a chosen character, ligature or alternate: true once it is in; false
   * after a toast of the reader's message when it cannot be read, or while a large drawing
   * is read off the page's thread (it goes in, and the screen is drawn again, once read).
   */
  importOne(key: GlyphKey, text: string): boolean;
  /** The same, the drawing read off the page's thread first: the page never waits on a large file. */
  importOneRead(key: GlyphKey, text: string): Promise<boolean>;
  /** The files that named no character. */
  unmatched(): readonly UnmatchedFile[];
  /** Sets a waiting file's drawing for the typed character; the code point, or null when the text gives none. */
  use(index: number, typed: string): number | null;
  skip(index: number): void;
  /** Drops the waiting files (a new project). */
  clear(): void;
}
