// The document store's records and its interface object.

export type HexColor = string;
export type StyleKind = 'title' | 'heading' | 'body';
export type Align = 'left' | 'center' | 'right' | 'justify';

export interface StyleEntry {
  font: string;
  size: number;
  lead: number;
  after: number;
  color: HexColor | null;
}

export type Paragraph = { s: StyleKind; a: Align; t: string; [field: string]: unknown } | { s: 'break' };

export interface LayerMotion {
  type: string;
  start: number;
  dur: number;
}

interface LayerBase {
  id: string;
  p: number;
  x: number;
  y: number;
  opacity: number;
  hidden: boolean;
  motion: LayerMotion | null;
  [field: string]: unknown;
}

export interface FlowLayer {
  id: 'flow';
  kind: 'flow';
}

export interface TextLayer extends LayerBase {
  kind: 'text';
  w: number;
  font: string;
  size: number;
  lead: number;
  a: Align;
  t: string;
  color: HexColor | null;
}

export interface ShapeLayer extends LayerBase {
  kind: 'shape';
  w: number;
  h: number;
  shape: 'rect' | 'ellipse' | 'line' | 'triangle' | 'star';
  fill: HexColor | null;
  stroke: HexColor | null;
  sw: number;
  radius: number;
}

export interface MediaLayer extends LayerBase {
  kind: 'image' | 'video';
  w: number;
  h: number;
  media: string;
  name: string;
  ratio: number;
}

export type Layer = FlowLayer | TextLayer | ShapeLayer | MediaLayer;

/** A document (format version 2). */
export interface DocRecord {
  v: number;
  id: string;
  name: string;
  named: boolean;
  createdAt: number;
  savedAt: number;
  page: string;
  paper: HexColor;
  colors: HexColor[];
  styles: Record<StyleKind, StyleEntry>;
  flow: Paragraph[];
  layers: Layer[];
  pageCount?: number;
  thumb?: string;
  [field: string]: unknown;
}

/** A page kind of the page table. */
export interface PageKind {
  name: string;
  note: string;
  w: number;
  h: number;
  m: number;
  unit: 'pt' | 'px';
  scale: number;
  kind: 'print' | 'screen';
  design: boolean;
}

/** An image or video placed in a document (store "media"). */
export interface MediaRecord {
  id: string;
  doc: string;
  type: string;
  name: string;
  w: number;
  h: number;
  bytes: ArrayBuffer;
  at: number;
  dur?: number;
  poster?: ArrayBuffer;
  posterType?: 'image/jpeg';
  /** A picture too large for any export is kept scaled in `bytes`; its own file is this. */
  original?: { w: number; h: number; bytes: ArrayBuffer };
}

/** A built font of the person's own (store "faces"). */
export interface FaceRecord {
  id: string;
  stamp: number;
  otf: ArrayBuffer;
  at: number;
}

/** A file handed to `media.put`: a Blob with, usually, a name. */
export type MediaFile = Blob & { name?: string };

/** `PimDocs`, published on the document editor, home and the tab shell. */
export interface PimDocsApi {
  PAGES: Readonly<Record<string, PageKind>>;
  ORDER: readonly string[];
  newId(): string;
  close(): void;
  all(): Promise<DocRecord[]>;
  get(id: string): Promise<DocRecord | null>;
  /** As `get`, but fails rather than answering null when the database cannot answer and no local copy is kept. */
  read(id: string): Promise<DocRecord | null>;
  put(doc: Partial<DocRecord> & Record<string, unknown>): Promise<DocRecord>;
  rename(id: string, name: string): Promise<DocRecord | null>;
  duplicate(id: string): Promise<DocRecord | null>;
  remove(id: string): Promise<() => Promise<void>>;
  media: {
    put(file: MediaFile, docId: string): Promise<MediaRecord>;
    get(id: string): Promise<MediaRecord | null>;
    clear(docId: string, keep?: readonly string[]): Promise<void>;
  };
  faces: {
    get(pid: string, stamp: number): Promise<ArrayBuffer | null>;
    put(pid: string, stamp: number, bytes: ArrayBuffer | ArrayBufferView): Promise<void>;
  };
}
