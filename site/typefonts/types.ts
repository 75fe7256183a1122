// The fonts a person can type in, and `PimTypeFonts`, their interface object.
import type { StudioProject } from '../../shared/motion/types';

export type TypeFontGroup = 'yours' | 'house' | 'open';

export interface TypeFont {
  id: string;
  name: string;
  group: TypeFontGroup;
  /** "stroke": drawn from the person's strokes; "css": set as text */
  kind: 'stroke' | 'css';
  about: string;
  /** a CSS font family (css fonts) */
  family?: string;
  license?: string;
  /** what its own sample shows instead of its name */
  sample?: string;
  /** where an open family comes from */
  served?: string;
  /** the project a stroke font is drawn from */
  S?: StudioProject;
  /** a stroke font's pictures, one per character; null for a character it lacks */
  cache?: Map<string, string | null>;
}

export type TypeFontListener = (font: TypeFont) => void;

/** `PimTypeFonts`, on the typing and arcade pages. */
export interface PimTypeFontsApi {
  /** all fonts: the person's first, then the house, then the open families */
  readonly list: readonly TypeFont[];
  /** the chosen font */
  readonly current: TypeFont;
  /** chooses the font with that id, or the first house font; unless quiet, tells every listener */
  set(id: unknown, quiet?: boolean): Promise<TypeFont>;
  /** the markup of one character */
  html(ch: string, font?: TypeFont | null): string;
  /** the markup of every character of a text, joined */
  word(text: string, font?: TypeFont | null): string;
  /** makes an element draw its text in the font */
  apply(el: HTMLElement, font?: TypeFont | null): void;
  /** shows the picker */
  open(): void;
  /** settles once the person's fonts are loaded and the first choice is made */
  readonly ready: Promise<TypeFont>;
  onchange(listener: TypeFontListener): void;
}
