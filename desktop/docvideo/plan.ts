// The video's numbers: its size, the H.264 level and bit rate, the codecs
// tried in order, how long a page plays and when a frame is a key frame.
import { docMotionClock } from '../docmotion/clock';
import type { PageOptions } from '../docexport/types';
import type { CodecChoice, SceneItem, VideoConfig, VideoSize } from './types';

export const FPS = 30;
/** A page that moves holds still this long after its last motion ends. */
export const HOLD_MS = 1500;
/** A page that does not move shows this long. */
export const STILL_MS = 3000;
/** A key frame at least this often. */
export const KEY_EVERY = 60;
export const LONGEST_SIDE = 1920;
/** The encoded frames kept in memory never pass this. */
export const MOST_BYTES = 1024 * 1024 * 1024;

const clock = docMotionClock();

/** Even, at least 2. */
const even = (v: number) => Math.max(2, 2 * Math.round(v / 2));

export function sizeOf(o: Pick<PageOptions, 'w' | 'h' | 'unit'>): VideoSize {
  const w = Math.max(1, Number(o.w) || 1);
  const h = Math.max(1, Number(o.h) || 1);
  const longer = Math.max(w, h);
  const s = o.unit === 'pt' ? LONGEST_SIDE / longer : Math.min(1, LONGEST_SIDE / longer);
  return { width: even(w * s), height: even(h * s), s };
}

export const macroblocks = (width: number, height: number) => Math.ceil(width / 16) * Math.ceil(height / 16);

/** The H.264 level as the codec string writes it: 4.0 "28", 5.0 "32", 5.1 "33". */
export function levelOf(width: number, height: number): string {
  const mb = macroblocks(width, height);
  return mb <= 8192 ? '28' : mb <= 22080 ? '32' : '33';
}

/** 0.12 bits a pixel a frame, within 3 and 20 megabits a second. */
export const bitrateOf = (width: number, height: number) => Math.round(Math.min(20_000_000, Math.max(3_000_000, width * height * FPS * 0.12)));

export function codecChoices(width: number, height: number): CodecChoice[] {
  const level = levelOf(width, height);
  return [
    { codec: `avc1.6400${level}`, container: 'mp4' },
    { codec: `avc1.4d00${level}`, container: 'mp4' },
    { codec: `avc1.4200${level}`, container: 'mp4' },
    { codec: 'vp09.00.40.08', container: 'webm' },
    { codec: 'vp09.00.10.08', container: 'webm' },
    { codec: 'vp8', container: 'webm' },
  ];
}

export function configOf(c: CodecChoice, width: number, height: number): VideoConfig {
  const config: VideoConfig = { codec: c.codec, width, height, bitrate: bitrateOf(width, height), framerate: FPS };
  if (c.container === 'mp4') config.avc = { format: 'avc' };
  return config;
}

/** When a video on the page starts, in ms. */
export const videoStart = (item: Pick<SceneItem, 'motion'>) => Math.max(0, Number(item.motion?.start) || 0);

/** How long a page plays: its motions and videos, then a rest; a page that does not move shows a while. */
export function pageLength(items: readonly SceneItem[]): number {
  let end = clock.length(items.map((i) => i.motion));
  for (const item of items) {
    const dur = item.kind === 'video' ? Number(item.video?.duration) : NaN;
    if (Number.isFinite(dur) && dur > 0) end = Math.max(end, videoStart(item) + dur * 1000);
  }
  return end > 0 ? end + HOLD_MS : STILL_MS;
}

export const framesOf = (ms: number) => Math.max(1, Math.round((ms / 1000) * FPS));

/** A key frame at each page's first frame and every 60th of the video. */
export const isKey = (f: number, local: number) => local === 0 || f % KEY_EVERY === 0;

export const timestampOf = (f: number) => Math.round((f * 1_000_000) / FPS);
export const FRAME_US = Math.round(1_000_000 / FPS);

/** Where a video is at time t of its page (s): from its start, again and again when its length is known. */
export function videoTimeAt(t: number, start: number, duration: number): number {
  const at = Math.max(0, t - start) / 1000;
  return Number.isFinite(duration) && duration > 0 ? at % duration : at;
}
