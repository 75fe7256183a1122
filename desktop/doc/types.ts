// The document editor's own shapes: points in the writing, edits, undo entries
// and the interface object it publishes.
import type { DocRecord, Paragraph } from '../docs-store/types';
import type { Capture } from '../docexport/types';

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
export interface PimDocPage {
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
}
