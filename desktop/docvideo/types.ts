// The document video: what it reads of the page, a scene's items, and the
// interface object `PimDocVideo`.
import type { Box, Draw, PageOptions } from '../docexport/types';
import type { DocMotion } from '../docmotion/types';
import type { StrokeSource } from '../../shared/motion/types';

/** What the video reads of the document: the page options, its scale, the fonts' strokes and the kept files. */
export interface VideoOptions extends PageOptions {
  /** The page's scale (1 for a letter page). */
  k?: number;
  /** A font's stroke source, or null when it has none. */
  source?(fontId: string): StrokeSource | null;
  /** A media record's whole file. */
  load?(media: string): Promise<Blob | null | undefined>;
}

export interface VideoHooks {
  /** The fraction done, 0 to 1. */
  progress?(fraction: number): void;
  /** True to stop before the next frame. */
  stopped?(): boolean;
}

export interface VideoSize {
  width: number;
  height: number;
  /** Pixels per page unit. */
  s: number;
}

export type VideoContainer = 'mp4' | 'webm';

/** One codec the encoder is asked about, with the file it goes into. */
export interface CodecChoice {
  codec: string;
  container: VideoContainer;
}

/** The encoder configuration asked for (WebCodecs' `VideoEncoderConfig`). */
export interface VideoConfig {
  codec: string;
  width: number;
  height: number;
  bitrate: number;
  framerate: number;
  avc?: { format: 'avc' };
}

export interface VideoSupport {
  container: VideoContainer;
  codec: string;
  config: VideoConfig;
}

export interface MadeVideo {
  blob: Blob;
  ext: VideoContainer;
  mime: 'video/mp4' | 'video/webm';
  frames: number;
  width: number;
  height: number;
  codec: string;
  /** The files of the videos left out because their seeks never landed. */
  left: string[];
}

/** A word's outline, or one letter's with the point it moves about. */
export interface Outline {
  d: string;
  /** Made on first use. */
  path?: Path2D;
}

export interface LetterOutline extends Outline {
  px: number;
  py: number;
}

/** One pen stroke of a text being written on. */
export interface PenStroke extends Outline {
  j: number;
  w: number;
  len: number;
}

/** The picture of a placed video: the element frames are taken from. */
export type VideoSource = Pick<HTMLVideoElement, 'duration' | 'currentTime' | 'readyState'> & Partial<HTMLVideoElement>;

export interface SceneItem {
  draw: Draw;
  kind: 'text' | 'shape' | 'image' | 'video';
  motion: DocMotion | null;
  opacity: number;
  box: Box;
  color: string;
  size: number;
  words?: Outline[];
  letters?: LetterOutline[];
  strokes?: PenStroke[];
  /** The number of strokes written on. */
  n?: number;
  shape?: Outline & { fill: string | null; stroke: string | null; sw: number; line: boolean };
  bitmap?: CanvasImageSource | null;
  video?: VideoSource | null;
}

/** The pictures and videos a scene takes, by media id. */
export interface SceneAssets {
  images?: ReadonlyMap<string, CanvasImageSource>;
  videos?: ReadonlyMap<string, VideoSource>;
}

export type Ctx2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** `PimDocVideo`, published by the document page. */
export interface PimDocVideoApi {
  support(o: Pick<PageOptions, 'w' | 'h' | 'unit'>): Promise<VideoSupport | null>;
  make(pages: readonly { index: number; draws: Draw[] }[], o: VideoOptions, hooks?: VideoHooks): Promise<MadeVideo>;
  sizeOf(o: Pick<PageOptions, 'w' | 'h' | 'unit'>): VideoSize;
  frame(g: Ctx2D, scratch: Ctx2D, items: readonly SceneItem[], t: number, o: Pick<VideoOptions, 'paper' | 'k'>, px: number): void;
  sceneOf(page: { draws: Draw[] }, o: VideoOptions, assets?: SceneAssets): SceneItem[];
  pageLength(items: readonly SceneItem[]): number;
  STOP: 'stopped';
  FPS: 30;
}
