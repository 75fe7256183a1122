// The studio engine's interface, published on the studio page as `KERNWELL`.
import type { FontProject, GlyphRecord, Metrics } from '../../shared/library/types';
import type { Stroke } from '../glyphs/types';

export type { FontProject, GlyphRecord, Metrics, Stroke };

export interface KernwellCounts { total: number; drawn: number; built: number; todo: number }

/** window.KERNWELL */
export interface KernwellApi {
  /** the working project itself (not a copy); change fields, then `apply` */
  state(): FontProject;
  stepCount(): number;
  step(): number;
  go(step: number): void;
  counts(): KernwellCounts;
  todoList(): number[];
  familyName(): string;
  toast(text: string, ms?: number): void;
  /** saves a file through the host, or as a browser download; true when saved */
  save(name: string, data: string | Uint8Array | ArrayBuffer | Blob): Promise<boolean>;
  fileSafe(text: string): string;
  apply(patch: Partial<FontProject>): void;
  generate(map: Record<string, Stroke[] | GlyphRecord>): number;
  drawNext(): boolean;
  drawingCp(): number;
  hasInk(cp: number): boolean;
  snapshot(): string;
  blank(): FontProject;
  /** throws "not a project" unless the text is a project */
  load(text: string): void;
  /** Works a kept font's letters out off the page's thread before it is loaded (a heavy font only). */
  prepare?(project: FontProject): Promise<void>;
  /** Lets go of what `prepare` worked out, once the font is loaded and shown. */
  settled?(): void;
  refresh(): void;
  polysOf(strokes: Stroke[]): number[][][];
  inkPathOf(strokes: Stroke[]): string;
  hand(): Stroke[];
  shapePreview(stroke: Stroke | null): void;
  addStrokes(strokes: Stroke[]): void;
  replaceGlyph(glyph: GlyphRecord): void;
  metrics(): Metrics;
  setTool(tool: string): void;
  /** writes a pending save now (the page is being hidden or closed, or a caller needs the key current) */
  flush(): void;
  /** opens a project file (or its text) as a picked or dropped file is opened; false when refused */
  openFile(file: Blob | string): Promise<boolean>;
  /**
   * where an opened project goes: the function gets the project read from the
   * file (bounded, with an id of its own) and answers whether it opened it;
   * null puts it back in the open font's place
   */
  openWith(fn: ((project: FontProject) => Promise<boolean>) | null): void;
  /** saves the project file */
  saveProjectFile(): Promise<boolean>;
  undo(): void;
  redo(): void;
}

/** Events the engine sends on the document. */
export type KernwellEvent =
  | 'kernwell:saving' | 'kernwell:saved' | 'kernwell:savefail' | 'kernwell:step' | 'kernwell:opened'
  | 'kernwell:building' | 'kernwell:built' | 'kernwell:downloaded' | 'kernwell:ready' | 'kernwell:tab'
  | 'kernwell:preview' | 'kernwell:change' | 'kernwell:filesaved';
