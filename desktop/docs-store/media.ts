// Reading placed files in the page: an image's size, and a video's size,
// length and first picture (as JPEG).

export interface VideoProbe {
  w: number;
  h: number;
  /** Length in seconds, 0 when not finite. */
  dur: number;
  /** The first picture as JPEG bytes, at most 1920 pixels on its long side. */
  poster: ArrayBuffer;
}

export const PROBE_LIMIT_MS = 20000;
export const POSTER_MAX = 1920;

/**
 * The longest side a placed picture is kept at for drawing and exports: the
 * tallest page (a poster, 24 in) at the print exports' 300 pixels an inch.
 * A larger picture is scaled down to it as it comes in; its file is kept too.
 */
export const PICTURE_MAX = Math.ceil((1728 * 300) / 72);

/** Kinds of picture scaled on intake: still raster files a canvas writes back in kind. */
const SCALED_TYPES = new Set(['image/png', 'image/jpeg', 'image/webp']);

/**
 * A copy of a still picture scaled so its longest side is `max`, in the same
 * kind, or null when it is not larger than that, not a kind that is scaled
 * (an SVG or an animated GIF keeps its own file), or will not decode here.
 */
export async function scaledPicture(file: Blob, w: number, h: number, max: number = PICTURE_MAX): Promise<{ blob: Blob; w: number; h: number } | null> {
  if (!(Math.max(w, h) > max) || !SCALED_TYPES.has(file.type)) return null;
  const k = max / Math.max(w, h);
  const tw = Math.max(1, Math.round(w * k));
  const th = Math.max(1, Math.round(h * k));
  let bmp: ImageBitmap | null = null;
  try {
    bmp = await createImageBitmap(file, { resizeWidth: tw, resizeHeight: th, resizeQuality: 'high' });
    const canvas = document.createElement('canvas');
    canvas.width = tw;
    canvas.height = th;
    const g = canvas.getContext('2d');
    if (!g) return null;
    g.drawImage(bmp, 0, 0, tw, th);
    bmp.close();
    bmp = null;
    const blob = await new Promise<Blob | null>((ok) => canvas.toBlob(ok, file.type, 0.92));
    canvas.width = canvas.height = 0;
    return blob && blob.type === file.type ? { blob, w: tw, h: th } : null;
  } catch {
    return null;
  } finally {
    bmp?.close();
  }
}

/** An image's natural size (each at least 1), or 0 × 0 when it will not decode. */
export function imageSize(file: Blob): Promise<{ w: number; h: number }> {
  return new Promise((resolve) => {
    let url = '';
    try {
      url = URL.createObjectURL(file);
    } catch {
      resolve({ w: 0, h: 0 });
      return;
    }
    const img = new Image();
    let done = false;
    const finish = (size: { w: number; h: number }) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      img.onload = img.onerror = null;
      URL.revokeObjectURL(url);
      resolve(size);
    };
    const timer = setTimeout(() => finish({ w: 0, h: 0 }), PROBE_LIMIT_MS);
    img.onload = () => finish({ w: Math.max(1, img.naturalWidth), h: Math.max(1, img.naturalHeight) });
    img.onerror = () => finish({ w: 0, h: 0 });
    img.src = url;
  });
}

/** Probes a video in a muted inline element; rejects when it will not play here. */
export function probeVideo(file: Blob, limitMs: number = PROBE_LIMIT_MS): Promise<VideoProbe> {
  return new Promise((resolve, reject) => {
    const video = document.createElement('video');
    let url = '';
    let done = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const reset = () => {
      video.onloadeddata = video.onseeked = video.onerror = null;
      video.removeAttribute('src');
      try {
        video.load();
      } catch {
        /* nothing loaded */
      }
      if (url) URL.revokeObjectURL(url);
    };
    const finish = (err: Error | null, out?: VideoProbe) => {
      if (done) return;
      done = true;
      if (timer !== undefined) clearTimeout(timer);
      reset();
      if (err) reject(err);
      else resolve(out!);
    };
    timer = setTimeout(() => finish(new Error('slow')), limitMs);
    video.muted = true;
    video.playsInline = true;
    video.preload = 'auto';
    video.onerror = () => finish(new Error('The video would not load.'));
    video.onloadeddata = () => {
      const len = video.duration;
      const at = Number.isFinite(len) && len > 0 ? Math.min(0.05, len / 2) : 0.05;
      video.currentTime = at;
    };
    video.onseeked = () => {
      const w = video.videoWidth;
      const h = video.videoHeight;
      if (!w || !h) {
        finish(new Error('The video has no picture.'));
        return;
      }
      const scale = Math.min(1, POSTER_MAX / Math.max(w, h));
      const canvas = document.createElement('canvas');
      canvas.width = Math.max(1, Math.round(w * scale));
      canvas.height = Math.max(1, Math.round(h * scale));
      const ctx = canvas.getContext('2d');
      if (!ctx) {
        finish(new Error('No canvas here.'));
        return;
      }
      try {
        ctx.drawImage(video, 0, 0, canvas.width, canvas.height);
      } catch (err) {
        finish(err as Error);
        return;
      }
      const len = video.duration;
      canvas.toBlob(
        (blob) => {
          if (!blob) {
            finish(new Error('The picture could not be encoded.'));
            return;
          }
          blob.arrayBuffer().then(
            (poster) => finish(null, { w, h, dur: Number.isFinite(len) ? len : 0, poster }),
            (err: Error) => finish(err),
          );
        },
        'image/jpeg',
        0.9,
      );
    };
    try {
      url = URL.createObjectURL(file);
      video.src = url;
    } catch (err) {
      finish(err as Error);
    }
  });
}
