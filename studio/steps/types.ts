// The studio's screen table: what a step's screen receives from the engine.
//
// A screen module registers its draw function once, when it is loaded:
//
//   import { registerScreen } from './screens';
//   registerScreen(5, (section, kit) => { ...fill section... });
//
// and is loaded by one `import './my-screen';` line in studio/steps/index.ts.
// The engine calls the draw function each time its step is shown or redrawn
// (after `go`, `apply`, `refresh`, a style change and any `kit.redraw()`),
// with the step's `section.kstep` element. The draw function may rebuild the
// section's content each time; it keeps its own state (selection, open panels)
// in module variables or in the project record.
//
// Every edit of the project ends with `kit.change(...)` (save, drop the changed
// characters' outlines and the counts, rebuild the preview font). `KERNWELL`'s
// `apply` drops every cache and redraws; its `refresh` drops every cache
// without saving.
import type { FontProject, GlyphRecord, KernwellApi } from '../engine/types';
import type { GlyphEngine, GlyphKey } from '../glyphs/types';
import type { SvgReaderApi } from '../svg/types';

export type { GlyphKey };

export interface ChangeOptions {
  /** false: no new preview font for this change (a field that is not in the font) */
  preview?: boolean;
  /** true: the current screen is drawn again after the change */
  redraw?: boolean;
}

export interface ScreenKit {
  /** `window.KERNWELL` */
  api: KernwellApi;
  /** the working project itself (not a copy) */
  project(): FontProject;
  /** the change sequence: drops the outlines of these keys and of everything built from them (of all when omitted), saves, rebuilds the preview (unless `preview` is false) and the counts */
  change(keys?: GlyphKey[], opt?: ChangeOptions): void;
  /** the glyph engine: character list, statuses, outlines in any style */
  glyphs: GlyphEngine;
  /** the SVG reader; null where the page has no DOM parser */
  reader: SvgReaderApi | null;
  /** the key of the base style and of the style being edited */
  baseStyle(): string;
  editStyle(): string;
  /**
   * A glyph's own record: a code point's in a style (the base style when omitted),
   * or a ligature's or alternate's ("x:" and its id; one record for every style).
   */
  glyph(key: GlyphKey, style?: string | null): GlyphRecord | null;
  /**
   * Sets (null removes) a glyph's own record and runs the change sequence for it.
   * Hand-drawn strokes the new record replaces go on that character's undo list
   * for that style, so Undo on the drawing step brings them back.
   * With `quiet`, the change sequence is left to the caller (one `change` for many keys).
   */
  setGlyph(key: GlyphKey, rec: GlyphRecord | null, style?: string | null, opt?: { quiet?: boolean }): void;
  /** draws the current screen again */
  redraw(): void;
  /**
   * The error or warning of a glyph's own imported drawing as the glyph engine last placed it
   * (it is placed first when it is not yet); empty for other glyphs.
   */
  drawingNote(key: GlyphKey, style?: string | null): { error?: string; warning?: string };
}

export type ScreenDraw = (section: HTMLElement, kit: ScreenKit) => void;
