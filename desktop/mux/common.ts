// What both writers share: their messages and how a frame's bytes are taken.
import type { MuxChunk, MuxMeta } from './types';

export const NO_FRAMES = 'The video has no frames.';
export const NO_CONFIG = 'The video encoder said nothing about its frames.';
export const TOO_LONG = 'The video is too long for one file.';

/** The frame's byte count, checked before anything is copied. */
export function frameLength(chunk: MuxChunk): number {
  const n = chunk.byteLength;
  if (!Number.isSafeInteger(n) || n < 0) throw new TypeError('An encoded frame gave no byte count.');
  return n;
}

/** A fresh copy of the frame's bytes, `length` long. */
export function frameBytes(chunk: MuxChunk, length: number): Uint8Array {
  const bytes = new Uint8Array(length);
  chunk.copyTo(bytes);
  return bytes;
}

/** A duration the encoder gave (µs), or null when it gave none (absent, 0 or not a number). */
export function durationOf(chunk: MuxChunk): number | null {
  const d = chunk.duration;
  return typeof d === 'number' && d > 0 && Number.isFinite(d) ? d : null;
}

/** The metadata's decoder configuration: exactly the bytes the view covers, not copied yet. */
export function descriptionOf(meta: MuxMeta | null | undefined): Uint8Array | null {
  const d = meta?.decoderConfig?.description;
  if (!d) return null;
  if (ArrayBuffer.isView(d)) return new Uint8Array(d.buffer, d.byteOffset, d.byteLength);
  if (typeof d.byteLength === 'number') return new Uint8Array(d);
  return null;
}

/** The frame size both containers are told: whole pixels, within what the fields hold. */
export function checkSize(o: { width: number; height: number }, max: number): void {
  for (const v of [o?.width, o?.height]) {
    if (!Number.isInteger(v) || v < 1 || v > max) throw new TypeError(`A video's width and height are whole numbers from 1 to ${max}.`);
  }
}
