// Pictures for the writers: each read and decoded once per export, scaled to
// the size it is drawn at but never above its own, and the page drawn as PNG.
import { hexOf } from './paths';
import type { CapturedPage, MediaDraw, PageOptions, PrepareOptions } from './types';

export const MSG_NOT_DRAWN = 'The page could not be drawn.';
export const MSG_NOT_MADE = 'The picture could not be made.';
/** A PNG page never passes this many pixels. */
export const PNG_LIMIT = 16_000_000;
const PDF_SCALE = 300 / 72;

type AnyCanvas = HTMLCanvasElement | OffscreenCanvas;

function makeCanvas(w: number, h: number): AnyCanvas {
  if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(w, h);
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  return c;
}

function encode(canvas: AnyCanvas, type: string, quality?: number): Promise<Blob | null> {
  if ('convertToBlob' in canvas) return canvas.convertToBlob({ type, quality }).catch(() => null);
  return new Promise((res) => (canvas as HTMLCanvasElement).toBlob((b) => res(b), type, quality));
}

export function dataUrl(blob: Blob): Promise<string> {
  return new Promise((res, rej) => {
    const r = new FileReader();
    r.onload = () => res(String(r.result));
    r.onerror = () => rej(r.error);
    r.readAsDataURL(blob);
  });
}

/** A drawing (SVG) is drawn at the size it is shown, up to this many pixels. */
export const DRAWING_LIMIT = 16_000_000;

/** Whether a file is an SVG drawing: by its type, or by how its text begins. */
export async function isDrawing(blob: Blob): Promise<boolean> {
  if (/^image\/svg\+xml\b/i.test(blob.type)) return true;
  if (blob.type && !/^(text\/|application\/(xml|octet-stream))/i.test(blob.type)) return false;
  const head = (await blob.slice(0, 512).text()).replace(/^\ufeff/, '').trimStart();
  return /^<(\?xml|svg|!--|!doctype svg)/i.test(head) && /<svg[\s>]/i.test(head);
}

/**
 * An SVG drawing as a picture to draw from: loaded through an image element,
 * where none of its scripts, event handlers or outside references run or load.
 */
async function drawingPicture(blob: Blob): Promise<HTMLImageElement | null> {
  const url = URL.createObjectURL(new Blob([blob], { type: 'image/svg+xml' }));
  const img = new Image();
  img.decoding = 'async';
  img.src = url;
  try {
    await img.decode();
    return img;
  } catch {
    return null;
  } finally {
    URL.revokeObjectURL(url);
  }
}

/** The pixel size a drawing is drawn at: its drawn size at the scale, rounded up, at least 1, within the limit. */
export function drawingSize(drawW: number, drawH: number, scale: number): [number, number] {
  const s = scale > 0 ? scale : PDF_SCALE;
  let w = Math.max(1, Math.ceil(drawW * s - 1e-9));
  let h = Math.max(1, Math.ceil(drawH * s - 1e-9));
  if (w * h > DRAWING_LIMIT) {
    const k = Math.sqrt(DRAWING_LIMIT / (w * h));
    w = Math.max(1, Math.floor(w * k));
    h = Math.max(1, Math.floor(h * k));
  }
  return [w, h];
}

/** The target size of a picture: its drawn size at the scale, rounded up, within its own size, at least 1. */
export function targetSize(drawW: number, drawH: number, scale: number, ownW: number, ownH: number): [number, number] {
  const s = scale > 0 ? scale : PDF_SCALE;
  const w = Math.max(1, Math.min(Math.ceil(drawW * s - 1e-9), ownW));
  const h = Math.max(1, Math.min(Math.ceil(drawH * s - 1e-9), ownH));
  return [w, h];
}

/** What a draw is called when a picture of it is left out: its file's name, or its kind. */
const nameOf = (d: MediaDraw) => (typeof d.name === 'string' && d.name.trim() ? d.name.trim() : d.type === 'video' ? 'Video' : 'Image');

/** Reads the pictures the pages use; gives the names of those that could not be drawn (each once). */
export async function preparePictures(pages: CapturedPage[], opts: PrepareOptions): Promise<string[]> {
  const scale = Number(opts.scale) || 0;
  const files = new Map<string, Promise<Blob | null>>();
  const decoded = new Map<string, Promise<ImageBitmap | HTMLImageElement | null>>();
  const drawings = new Map<string, Promise<boolean>>();
  const made = new Map<string, Promise<Partial<MediaDraw> | null>>();
  const fileOf = (d: MediaDraw) => {
    const key = `${d.type === 'video' ? 'p' : 'f'}:${d.media}`;
    let p = files.get(key);
    if (!p) {
      p = Promise.resolve()
        .then(() => opts.load(d.media, d.type === 'video'))
        .then((b) => (b && b.size > 0 ? b : null), () => null);
      files.set(key, p);
    }
    return { key, file: p };
  };
  const drawingOf = (key: string, file: Promise<Blob | null>) => {
    let p = drawings.get(key);
    if (!p) {
      p = file.then((b) => (b ? isDrawing(b) : false)).catch(() => false);
      drawings.set(key, p);
    }
    return p;
  };
  const bitmapOf = (key: string, file: Promise<Blob | null>, drawing: boolean) => {
    let p = decoded.get(key);
    if (!p) {
      p = file.then((b): Promise<ImageBitmap | HTMLImageElement | null> | null => (!b ? null : drawing ? drawingPicture(b) : createImageBitmap(b))).catch(() => null);
      decoded.set(key, p);
    }
    return p;
  };

  async function render(key: string, file: Promise<Blob | null>, d: MediaDraw): Promise<Partial<MediaDraw> | null> {
    const blob = await file;
    if (!blob) return null;
    // A drawing never goes out as its own file: only the picture it draws.
    const drawing = await drawingOf(key, file);
    const bmp = await bitmapOf(key, file, drawing);
    // (A drawing may have no size of its own: it is drawn at the size it is shown.)
    if (!bmp || (!drawing && (!bmp.width || !bmp.height))) return null;
    // A picture that decodes goes into an SVG as its own file.
    if (scale === 0 && !opts.pdf && !drawing) return { href: await dataUrl(blob) };
    const [w, h] = drawing ? drawingSize(d.w, d.h, scale) : targetSize(d.w, d.h, scale, bmp.width, bmp.height);
    const canvas = makeCanvas(w, h);
    const ctx = canvas.getContext('2d') as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
    if (!ctx) return null;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(bmp, 0, 0, w, h);
    const data = ctx.getImageData(0, 0, w, h).data;
    let seeThrough = false;
    for (let i = 3; i < data.length; i += 4) {
      if (data[i] < 255) {
        seeThrough = true;
        break;
      }
    }
    const out = await encode(canvas, seeThrough ? 'image/png' : 'image/jpeg', seeThrough ? undefined : 0.92);
    if (!out) return null;
    const result: Partial<MediaDraw> = { href: await dataUrl(out) };
    if (opts.pdf) {
      if (seeThrough) {
        const rgb = new Uint8Array(w * h * 3);
        const alpha = new Uint8Array(w * h);
        for (let i = 0, j = 0, k = 0; i < data.length; i += 4, j += 3, k++) {
          rgb[j] = data[i];
          rgb[j + 1] = data[i + 1];
          rgb[j + 2] = data[i + 2];
          alpha[k] = data[i + 3];
        }
        result.px = { w, h, rgb, alpha };
      } else {
        result.px = { w, h, jpeg: new Uint8Array(await out.arrayBuffer()) };
      }
    }
    return result;
  }

  const work: Promise<void>[] = [];
  const left = new Set<string>();
  for (const page of pages) {
    for (const draw of page.draws) {
      if ((draw.type !== 'image' && draw.type !== 'video') || draw.href) continue;
      const { key, file } = fileOf(draw);
      const [tw, th] = [Number(draw.w) || 0, Number(draw.h) || 0];
      const renderKey = `${key}|${tw}x${th}`;
      let p = made.get(renderKey);
      if (!p) {
        p = render(key, file, draw).catch(() => null);
        made.set(renderKey, p);
      }
      work.push(
        p.then((got) => {
          if (got) Object.assign(draw, got);
          else left.add(nameOf(draw));
        }),
      );
    }
  }
  await Promise.all(work);
  for (const b of decoded.values()) b.then((bmp) => (bmp && 'close' in bmp ? bmp.close() : undefined), () => undefined);
  return [...left];
}

/** The PNG size of a page at a scale: each side rounded (down when rounding up would pass the limit), at least 1. */
export function pngSize(w: number, h: number, scale: number): [number, number] {
  let pw = Math.max(1, Math.round(w * scale));
  let ph = Math.max(1, Math.round(h * scale));
  if (pw * ph > PNG_LIMIT) {
    pw = Math.max(1, Math.floor(w * scale));
    ph = Math.max(1, Math.floor(h * scale));
  }
  return [pw, ph];
}

export async function pagePng(svgText: string, o: PageOptions, scale: number, asData: boolean): Promise<Blob | string> {
  const [w, h] = pngSize(Number(o.w) || 0, Number(o.h) || 0, scale);
  const url = URL.createObjectURL(new Blob([svgText], { type: 'image/svg+xml' }));
  let img: HTMLImageElement;
  try {
    img = new Image();
    img.decoding = 'async';
    img.src = url;
    await img.decode();
  } catch {
    URL.revokeObjectURL(url);
    throw new Error(MSG_NOT_DRAWN);
  }
  try {
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error(MSG_NOT_MADE);
    ctx.fillStyle = hexOf(o.paper);
    ctx.fillRect(0, 0, w, h);
    try {
      ctx.drawImage(img, 0, 0, w, h);
    } catch {
      throw new Error(MSG_NOT_DRAWN);
    }
    if (asData) {
      const s = canvas.toDataURL('image/png');
      if (!s || s === 'data:,') throw new Error(MSG_NOT_MADE);
      return s;
    }
    const blob = await new Promise<Blob | null>((res) => canvas.toBlob(res, 'image/png'));
    if (!blob) throw new Error(MSG_NOT_MADE);
    return blob;
  } finally {
    URL.revokeObjectURL(url);
  }
}
