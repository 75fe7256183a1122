// The document editor's own shapes: points in the writing, edits, undo entries
// and the interface object it publishes.
import type { DocRecord, Layer, PageKind, Paragraph, PimDocsApi } from '../docs-store/types';
import type { Capture } from '../docexport/types';
import type { DocFont, PimDocFontsApi } from '../docfonts/types';
import type { Layout } from './layout';
import type { LayerOps } from './layers/types';

/** A place in the writing: paragraph index and character offset (a line break counts one). */
export interface Point {
  p: number;
  o: number;
}

/** A selection in the writing. */
export interface Sel {
  anchor: Point;
  focus: Point;
}

/** The result of an edit of the writing: the new paragraphs and where the caret goes. */
export interface Edit {
  flow: Paragraph[];
  caret: Point;
}

export type ExportKind = 'pdf' | 'png' | 'svg' | 'web' | 'video';

/** `PimDoc`, on the editor page's window. */
export interface PimDocPage extends LayerOps {
  readonly doc: DocRecord | null;
  readonly pages: number;
  readonly zoom: number;
  save(): Promise<boolean>;
  exportAs(kind: ExportKind | string): Promise<void>;
  captureAll(firstPage?: boolean, onlyId?: string | null): Capture | null;
  /** Resolves true when the document was kept or removed, false when the final save failed. */
  closeTab(): Promise<boolean>;
  forget(): Promise<void>;
  rename(name: string): void;
  /** sets the text colour, a shape's fill or outline, or the paper; `live` while the colour input moves */
  setColor(what: 'text' | 'fill' | 'stroke' | 'paper', c: string | null, live?: boolean): void;
}

/** The moments the editor's parts hear of. */
export interface EditorEvents {
  /** the document is shown and ready for work */
  opened: void;
  /** undo or redo put a snapshot back: page, paper, styles, layers and writing may all differ */
  restored: void;
  /** any change of the document, after it is laid out */
  changed: void;
  /** the writing's selection moved (the last writing selection is kept) */
  selection: void;
  /** a layer was selected or let go, or the selected layer's fields changed */
  layer: void;
  /** the page is closing or going home: parts stop what they play or wait for */
  leaving: void;
}

/** What the layers offer the other parts of the editor. */
export interface LayerSide {
  /** the selected layer, or null */
  selected(): Layer | null;
  /** changes one layer's fields; `live` joins the typing step, otherwise one undo step */
  change(id: string, patch: Partial<Layer>, live?: boolean): void;
  /** draws every layer again (after the paper, the ink or a font changed) */
  redraw(): void;
  /** lets go of the layer being worked on (a blank text layer goes) */
  leave(): void;
}

/** The editor as its parts (the format bar, the layers, playing) see it. */
export interface EditorCtx {
  readonly win: Window;
  doc(): DocRecord | null;
  row(): PageKind | null;
  store(): PimDocsApi | null;
  fonts(): PimDocFontsApi | null;
  /** the font a document font id shows in (a stand-in when it could not be set) */
  fontOf(id: string): DocFont | null;
  readonly layout: Layout;
  /**
   * Runs a change of the document: "action" makes it one undo step (typing not
   * yet committed becomes a step of its own first), "typed" joins the typing
   * step. `from` is the first paragraph of the writing that changed (the
   * writing is laid out again from there; layers only: leave it out).
   */
  act(kind: 'typed' | 'action', change: () => void, from?: number): void;
  /** after the document's page kind changed: geometry, styles, pages and zoom follow */
  pageChanged(): void;
  /** after styles, paper or ink changed: the page's style sheet is written again */
  restyle(): void;
  say(text: string, opts?: { action?: () => void; label?: string; stay?: boolean }): void;
  hideToast(): void;
  /** the writing's current selection, or its last one */
  sel(): Sel | null;
  putSel(sel: Sel): void;
  /** replaces the writing's paragraphs as one undo step, keeping the selection */
  editFlow(flow: Paragraph[], sel: Sel): void;
  /** undo (back) or redo */
  step(back: boolean): void;
  /** the document was made by this page */
  fresh(): boolean;
  /** whether the writing has the focus */
  writing(): boolean;
  on<K extends keyof EditorEvents>(event: K, fn: (arg: EditorEvents[K]) => void): void;
  emit<K extends keyof EditorEvents>(event: K, arg: EditorEvents[K]): void;
  /** The page being worked on: the caret's when it is in sight, else the page in view. */
  workPage(): number;
  /** set by the layers once they are in */
  layers: LayerSide | null;
  /** set by the format bar: opens the colour pop-over for a shape's fill or outline under a button */
  openColor: ((what: 'fill' | 'stroke', anchor: HTMLElement) => void) | null;
}
