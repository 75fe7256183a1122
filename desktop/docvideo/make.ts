// Making the video: what this computer's encoder can make, the pictures and
// videos read once, each page's frames drawn and encoded in turn into the MP4
// or WebM writer, and everything let go of whatever happens.
import type { Draw, PageOptions } from '../docexport/types';
import type { MuxWriter, PimMuxApi } from '../mux/types';
import { frame, HAVE_CURRENT_DATA } from './frame';
import {
  FRAME_US, MOST_BYTES, codecChoices, configOf, framesOf, isKey, pageLength, sizeOf, timestampOf, videoStart, videoTimeAt,
} from './plan';
import { sceneOf } from './scene';
import type { MadeVideo, SceneItem, VideoHooks, VideoOptions, VideoSource, VideoSupport } from './types';

export const STOP = 'stopped';
export const MSG = {
  cannot: "This computer can't make videos.",
  missing: 'This window is missing part of the app. Download kernwell again.',
  tooLong: 'The video is too long for one file.',
} as const;

/** A video element counts as ready on its first data, or with data for its frame after this long. */
export const READY_MS = 15000;
/** A frame waits this long at most for a video's seek to land; past it the video is left out. */
export const SEEK_MS = 20000;
/** Frames that may wait at the encoder before drawing pauses. */
export const MOST_WAITING = 6;
const WAIT_STEP_MS = 8;

export interface MakeEnv {
  win: Window & typeof globalThis;
  /** How long a video may take to be ready (ms). */
  readyMs?: number;
  seekMs?: number;
  /** The most encoded bytes kept (1 GiB when not given). */
  mostBytes?: number;
}

const sleep = (win: Window, ms: number) => new Promise<void>((ok) => win.setTimeout(ok, ms));

function encoderOf(win: Window): typeof VideoEncoder | null {
  const w = win as unknown as { VideoEncoder?: typeof VideoEncoder; VideoFrame?: typeof VideoFrame };
  return typeof w.VideoEncoder === 'function' && typeof w.VideoFrame === 'function' ? w.VideoEncoder : null;
}

export async function support(win: Window, o: Pick<PageOptions, 'w' | 'h' | 'unit'>): Promise<VideoSupport | null> {
  const Encoder = encoderOf(win);
  if (!Encoder) return null;
  // WebKitGTK 2.50.6 aborts a fresh web process on its first VideoEncoder
  // unless the media engine has been asked about a type first.
  try {
    win.document.createElement('video').canPlayType('video/mp4; codecs="avc1.42001f"');
  } catch {
    /* asking is only a warm-up */
  }
  const { width, height } = sizeOf(o);
  for (const choice of codecChoices(width, height)) {
    const config = configOf(choice, width, height);
    try {
      const answer = await Encoder.isConfigSupported(config as VideoEncoderConfig);
      if (answer?.supported) return { container: choice.container, codec: choice.codec, config };
    } catch {
      /* a question that fails counts as not supported */
    }
  }
  return null;
}

interface Media {
  images: Map<string, ImageBitmap>;
  videos: Map<string, HTMLVideoElement>;
  /** Every element made, ready or not, to release. */
  elements: HTMLVideoElement[];
  urls: string[];
}

function videoReady(win: Window, el: HTMLVideoElement, ms: number): Promise<boolean> {
  return new Promise((done) => {
    let timer = 0;
    const finish = (ok: boolean) => {
      win.clearTimeout(timer);
      el.removeEventListener('loadeddata', onData);
      el.removeEventListener('error', onError);
      done(ok);
    };
    const onData = () => finish(true);
    const onError = () => finish(false);
    el.addEventListener('loadeddata', onData);
    el.addEventListener('error', onError);
    timer = win.setTimeout(() => finish(el.readyState >= HAVE_CURRENT_DATA), ms);
    if (el.readyState >= HAVE_CURRENT_DATA) finish(true);
  });
}

async function readMedia(pages: readonly { draws: Draw[] }[], o: VideoOptions, env: MakeEnv, media: Media): Promise<void> {
  const { win } = env;
  const wanted = new Map<string, 'image' | 'video'>();
  for (const p of pages) for (const d of p.draws ?? []) if ((d.type === 'image' || d.type === 'video') && typeof d.media === 'string') wanted.set(`${d.type}:${d.media}`, d.type);
  await Promise.all(
    [...wanted].map(async ([key, type]) => {
      const id = key.slice(type.length + 1);
      let file: Blob | null | undefined = null;
      try {
        file = await o.load?.(id);
      } catch {
        file = null;
      }
      if (!file || !(file.size > 0)) return;
      if (type === 'image') {
        try {
          media.images.set(id, await win.createImageBitmap(file));
        } catch {
          /* a picture that will not decode is left out */
        }
        return;
      }
      const el = win.document.createElement('video');
      el.muted = true;
      el.playsInline = true;
      el.preload = 'auto';
      const url = win.URL.createObjectURL(file);
      media.urls.push(url);
      media.elements.push(el);
      el.src = url;
      if (await videoReady(win, el, env.readyMs ?? READY_MS)) media.videos.set(id, el);
    }),
  );
}

function release(win: Window & typeof globalThis, media: Media): void {
  for (const b of media.images.values()) {
    try {
      b.close();
    } catch {
      /* already closed */
    }
  }
  for (const el of media.elements) {
    try {
      el.pause();
      el.removeAttribute('src');
      el.load();
    } catch {
      /* gone already */
    }
  }
  for (const url of media.urls) win.URL.revokeObjectURL(url);
  media.images.clear();
  media.videos.clear();
  media.elements.length = 0;
  media.urls.length = 0;
}

/** Whether a video shows its picture at `at` seconds: not seeking, at that time, with data for it. */
const landed = (v: VideoSource & HTMLVideoElement, at: number) =>
  !v.seeking && Math.abs(v.currentTime - at) <= 0.0005 && v.readyState >= HAVE_CURRENT_DATA;

/**
 * Puts a page's videos at time t (ms) and waits until every seek has landed
 * (the element at that time, with data for its picture), however busy the
 * computer is. A video whose seek has not landed within `seekMs` is left out
 * of this frame and every later one (added to `lost` with its file's name), rather than showing
 * another moment's picture.
 */
async function placeVideos(win: Window, items: SceneItem[], t: number, seekMs: number, lost: Map<VideoSource, string>): Promise<void> {
  const waits: Promise<void>[] = [];
  for (const item of items) {
    const v = item.video as (VideoSource & HTMLVideoElement) | null | undefined;
    if (item.kind !== 'video' || !v) continue;
    if (lost.has(v)) {
      item.video = null;
      continue;
    }
    const at = videoTimeAt(t, videoStart(item), Number(v.duration));
    if (landed(v, at)) continue;
    waits.push(
      new Promise<void>((done) => {
        const events = ['seeked', 'loadeddata', 'canplay', 'timeupdate'] as const;
        let timer = 0;
        const finish = (ok: boolean) => {
          win.clearTimeout(timer);
          win.clearInterval(poll);
          for (const ev of events) v.removeEventListener(ev, check);
          if (!ok) {
            lost.set(v, (item.draw as { name?: string }).name || 'a video');
            item.video = null;
          }
          done();
        };
        const check = () => {
          if (landed(v, at)) finish(true);
        };
        for (const ev of events) v.addEventListener(ev, check);
        // Some engines raise the ready state after the seek without an event of their own.
        const poll = win.setInterval(check, 20);
        timer = win.setTimeout(() => finish(landed(v, at)), seekMs);
        try {
          if (Math.abs(v.currentTime - at) > 0.0005) v.currentTime = at;
        } catch {
          finish(false);
          return;
        }
        check();
      }),
    );
  }
  await Promise.all(waits);
}

function canvasOf(win: Window, width: number, height: number): CanvasRenderingContext2D {
  const c = win.document.createElement('canvas');
  c.width = width;
  c.height = height;
  const g = c.getContext('2d');
  if (!g) throw new Error(MSG.cannot);
  return g;
}

const failureOf = (err: unknown): Error =>
  err instanceof Error ? err : new Error(typeof err === 'string' && err ? err : (err as { message?: string })?.message || MSG.cannot);

export async function make(pages: readonly { index: number; draws: Draw[] }[], o: VideoOptions, hooks: VideoHooks = {}, env: MakeEnv): Promise<MadeVideo> {
  const { win } = env;
  const chosen = await support(win, o);
  if (!chosen) throw new Error(MSG.cannot);
  const mux = (win as unknown as { PimMux?: PimMuxApi }).PimMux;
  if (!mux || typeof mux.mp4 !== 'function' || typeof mux.webm !== 'function') throw new Error(MSG.missing);
  const { width, height, s } = sizeOf(o);
  const media: Media = { images: new Map(), videos: new Map(), elements: [], urls: [] };
  let encoder: VideoEncoder | null = null;
  const kept: { failure: Error | null } = { failure: null };
  try {
    await readMedia(pages, o, env, media);
    const scenes = pages.map((p) => {
      const items = sceneOf(p, o, { images: media.images, videos: media.videos });
      return { items, frames: framesOf(pageLength(items)) };
    });
    const total = scenes.reduce((n, sc) => n + sc.frames, 0);
    const g = canvasOf(win, width, height);
    const scratch = canvasOf(win, width, height);
    const writer: MuxWriter = chosen.container === 'mp4'
      ? mux.mp4({ width, height })
      : mux.webm({ width, height, codec: chosen.codec.startsWith('vp8') ? 'V_VP8' : 'V_VP9' });
    let bytes = 0;
    const Encoder = encoderOf(win)!;
    encoder = new Encoder({
      output: (chunk, meta) => {
        if (kept.failure) return;
        try {
          bytes += chunk.byteLength;
          if (bytes > (env.mostBytes ?? MOST_BYTES)) throw new Error(MSG.tooLong);
          writer.add(chunk, meta);
        } catch (err) {
          kept.failure = failureOf(err);
        }
      },
      error: (err) => {
        kept.failure ??= failureOf(err);
      },
    });
    encoder.configure(chosen.config as VideoEncoderConfig);
    const Frame = (win as unknown as { VideoFrame: typeof VideoFrame }).VideoFrame;
    let f = 0;
    const lost = new Map<VideoSource, string>();
    for (const scene of scenes) {
      for (let local = 0; local < scene.frames; local++) {
        if (kept.failure) throw kept.failure;
        if (hooks.stopped?.()) throw new Error(STOP);
        const t = (local * 1000) / 30;
        await placeVideos(win, scene.items, t, env.seekMs ?? SEEK_MS, lost);
        frame(g, scratch, scene.items, t, o, s);
        const vf = new Frame(g.canvas, { timestamp: timestampOf(f), duration: FRAME_US });
        try {
          encoder.encode(vf, { keyFrame: isKey(f, local) });
        } finally {
          vf.close();
        }
        f++;
        try {
          hooks.progress?.(f / total);
        } catch {
          /* the page's own counting never stops the video */
        }
        while (!kept.failure && encoder.state === 'configured' && encoder.encodeQueueSize > MOST_WAITING) await sleep(win, WAIT_STEP_MS);
        await sleep(win, 0);
      }
    }
    if (kept.failure) throw kept.failure;
    await encoder.flush();
    if (kept.failure) throw kept.failure;
    const file = writer.finish();
    const mime = chosen.container === 'mp4' ? 'video/mp4' : 'video/webm';
    return { blob: new Blob([file as BlobPart], { type: mime }), ext: chosen.container, mime, frames: total, width, height, codec: chosen.codec, left: [...new Set(lost.values())] };
  } catch (err) {
    // An encoder that failed says so through its error callback; its message is the one to show.
    throw kept.failure ?? failureOf(err);
  } finally {
    if (encoder && encoder.state !== 'closed') {
      try {
        encoder.close();
      } catch {
        /* closed already */
      }
    }
    release(win, media);
  }
}
