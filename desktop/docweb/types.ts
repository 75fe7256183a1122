// The web page builder and the stage player: captured pages as HTML with each
// layer in a wrapper its motion moves, the player that moves them, and the
// self-contained web page. Published as `PimDocWeb`.
import type { DocFont } from '../docfonts/types';
import type { CapturedPage, MediaDraw, Run } from '../docexport/types';
import type { StrokeSource } from '../../shared/motion/types';
import type { PimDocMotionApi } from '../docmotion/types';

/** One letter of a run: its character (cased) and its x on the page. */
export interface RunLetter {
  ch: string;
  x: number;
}

/** One pen stroke in page units: its place in the writing order, its width and its path data. */
export interface PenPath {
  j: number;
  w: number;
  d: string;
}

export interface RunStrokes {
  paths: PenPath[];
  /** The number the next stroke takes. */
  next: number;
}

/** The attribute that gives a video its file: "src" with an address, or "data-src" with a ref. */
export interface VideoAttr {
  name: 'src' | 'data-src';
  value: string;
}

export interface PageHtmlOptions {
  /** The CSS family a font is set in. */
  family(font: DocFont): string;
  /**
   * How far below the top of a word's box, set at the normal line height, the
   * baseline sits, per unit of size (`createBoxDrop`). For a font with a line
   * gap this is below the top of its characters' own boxes by half the gap.
   */
  drop(font: DocFont): number;
  /** A font's stroke source, or null when it has none. */
  source(fontId: string): StrokeSource | null;
  /** A video draw's file attribute, or null when it has no file. */
  video(draw: MediaDraw): VideoAttr | null;
  /** The page's scale (1 for a letter page). */
  k?: number;
  /** The page's size in page units. */
  w: number;
  h: number;
}

export interface PlayerOptions {
  k?: number;
  /** Play one round even when something loops. */
  once?: boolean;
  onEnd?: () => void;
  /** The clock; the window's `PimDocMotion` when not given. */
  clock?: PimDocMotionApi;
}

export interface StagePlayer {
  play(): void;
  stop(): void;
  /** Shows the stage at a time in ms; Infinity shows it at rest. */
  at(t: number): void;
  length: number;
  loops: boolean;
}

export type PlayerFn = (root: ParentNode, o?: PlayerOptions) => StagePlayer;

export interface WebFont {
  family: string;
  bytes: ArrayBuffer | Uint8Array;
}

export interface WebVideo {
  ref: string;
  type?: string | null;
  bytes: ArrayBuffer | Uint8Array;
}

export interface DocumentOptions {
  title?: string;
  w: number;
  h: number;
  paper: string;
  k?: number;
  fonts: readonly WebFont[];
  /** The clock's source. */
  motion: string;
  videos: readonly WebVideo[];
}

/** What the web page export reads of the page it runs in. */
export interface WebExportOptions {
  title?: string;
  w: number;
  h: number;
  paper: string;
  k?: number;
  /** Where a word's baseline sits in its box (the page's own measure when not given, see `createBoxDrop`). */
  drop?(font: DocFont): number;
  source(fontId: string): StrokeSource | null;
  /** A media record's whole file. */
  load(media: string): Promise<Blob | null | undefined>;
  /** The clock's source. */
  motion: string;
}

/** `PimDocWeb`, published by the document page. */
export interface PimDocWebApi {
  lettersOf(run: Run): RunLetter[];
  strokesOf(run: Run, src: StrokeSource | null | undefined, from: number): RunStrokes;
  pageHTML(page: CapturedPage, o: PageHtmlOptions): string;
  STAGE_CSS: string;
  player: PlayerFn;
  documentHTML(pages: readonly string[], o: DocumentOptions): Blob;
  /** The whole web page export of captured pages whose pictures are prepared. */
  webPage(pages: readonly CapturedPage[], o: WebExportOptions): Promise<Blob>;
}
