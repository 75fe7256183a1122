// H.264 frames into one MP4 file (ISO base media): ftyp, then moov with the
// whole index, then mdat with every frame as one chunk, so it plays as it loads.
import { Bytes, FieldOverflow } from './bytes';
import { NO_CONFIG, NO_FRAMES, TOO_LONG, checkSize, descriptionOf, durationOf, frameBytes, frameLength } from './common';
import type { MuxChunk, MuxMeta, MuxWriter } from './types';

const TIMESCALE = 90000;
const U32 = 0xffffffff;
const FTYP_SIZE = 32;
const MDAT_HEADER = 8;
/** moov with an edit list and a ctts box but no samples and an empty avcC body. */
export const MOOV_FIXED = 637;
/** The most one sample adds to moov: an stts and a ctts entry, an stss number, an stsz size. */
export const MOOV_PER_SAMPLE = 24;
/** A thirtieth of a second: the length of a lone frame that does not say its own. */
const LONE_FRAME = 3000;
const MATRIX = [0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000];

const ticks = (us: number): number => Math.round((us * TIMESCALE) / 1000000);

function box(w: Bytes, type: string, body: () => void): void {
  const at = w.pos;
  w.u32(0);
  w.ascii(type);
  body();
  w.u32At(at, w.pos - at);
}

function fullBox(w: Bytes, type: string, version: number, flags: number, body: () => void): void {
  box(w, type, () => {
    w.u8(version);
    w.u8(flags >>> 16);
    w.u16(flags & 0xffff);
    body();
  });
}

/** Runs of equal consecutive values: [count, value] pairs. */
export function runs(values: ArrayLike<number>): [number, number][] {
  const out: [number, number][] = [];
  for (let i = 0; i < values.length; i++) {
    const last = out[out.length - 1];
    if (last && last[1] === values[i]) last[0]++;
    else out.push([1, values[i]]);
  }
  return out;
}

/** The timing of every sample, worked out from presentation times and the encoder's durations. */
export interface Mp4Timing {
  minP: number;
  decode: Float64Array;
  delay: number;
  offsets: Float64Array;
  reordered: boolean;
  durations: Float64Array;
  /** media ticks: last decode time plus the last duration */
  media: number;
  /** milliseconds: from the first picture to the end of the last one shown */
  movie: number;
}

/** `pts` in ticks in the order added; `own[i]` a sample's own duration in ticks, or -1 when it gave none. */
export function mp4Timing(pts: ArrayLike<number>, own: ArrayLike<number>): Mp4Timing {
  const n = pts.length;
  let minP = Infinity;
  for (let i = 0; i < n; i++) minP = Math.min(minP, pts[i]);
  const decode = Float64Array.from(pts).sort();
  for (let i = 0; i < n; i++) decode[i] -= minP;
  let delay = 0;
  for (let i = 0; i < n; i++) delay = Math.max(delay, decode[i] - (pts[i] - minP));
  const offsets = new Float64Array(n);
  let reordered = false;
  for (let i = 0; i < n; i++) {
    offsets[i] = Math.max(0, pts[i] - minP - decode[i] + delay);
    if (offsets[i] !== 0) reordered = true;
  }
  const durations = new Float64Array(n);
  for (let i = 0; i < n - 1; i++) durations[i] = decode[i + 1] - decode[i];
  const lastOwn = own[n - 1];
  durations[n - 1] = lastOwn >= 0 ? Math.max(1, lastOwn) : n > 1 ? durations[n - 2] : LONE_FRAME;
  let shown = 0;
  for (let i = 1; i < n; i++) if (pts[i] > pts[shown]) shown = i;
  const length = own[shown] >= 0 ? own[shown] : durations[n - 1];
  const media = decode[n - 1] + durations[n - 1];
  const shownTicks = Math.max(1, pts[shown] - minP + length);
  return { minP, decode, delay, offsets, reordered, durations, media, movie: Math.round((shownTicks * 1000) / TIMESCALE) };
}

interface Mp4Track {
  width: number;
  height: number;
  config: Uint8Array;
  sizes: ArrayLike<number>;
  keys: boolean[];
  timing: Mp4Timing;
}

/**
 * The moov box, with its chunk offset left 0 and where that field is. Every field
 * has a fixed width, so the offset (which counts moov's size) is filled in afterwards.
 */
export function writeMoov(t: Mp4Track): { moov: Uint8Array; chunkOffsetAt: number } {
  let chunkOffsetAt = -1;
  const { timing } = t;
  const n = t.sizes.length;
  const w = new Bytes(MOOV_FIXED + t.config.length + MOOV_PER_SAMPLE * n);
  const matrix = () => MATRIX.forEach((v) => w.u32(v));
  box(w, 'moov', () => {
    fullBox(w, 'mvhd', 0, 0, () => {
      w.u32(0);
      w.u32(0);
      w.u32(1000);
      w.u32(timing.movie);
      w.u32(0x00010000);
      w.u16(0x0100);
      w.zeros(10);
      matrix();
      w.zeros(24);
      w.u32(2);
    });
    box(w, 'trak', () => {
      fullBox(w, 'tkhd', 0, 3, () => {
        w.u32(0);
        w.u32(0);
        w.u32(1);
        w.u32(0);
        w.u32(timing.movie);
        w.zeros(8);
        w.u16(0);
        w.u16(0);
        w.u16(0);
        w.u16(0);
        matrix();
        w.u32(t.width * 65536);
        w.u32(t.height * 65536);
      });
      if (timing.delay > 0) {
        box(w, 'edts', () =>
          fullBox(w, 'elst', 0, 0, () => {
            w.u32(1);
            w.u32(timing.movie);
            w.u32(timing.delay);
            w.u16(1);
            w.u16(0);
          }),
        );
      }
      box(w, 'mdia', () => {
        fullBox(w, 'mdhd', 0, 0, () => {
          w.u32(0);
          w.u32(0);
          w.u32(TIMESCALE);
          w.u32(timing.media);
          w.u16(0x55c4);
          w.u16(0);
        });
        fullBox(w, 'hdlr', 0, 0, () => {
          w.u32(0);
          w.ascii('vide');
          w.zeros(12);
          w.ascii('kernwell video');
          w.u8(0);
        });
        box(w, 'minf', () => {
          fullBox(w, 'vmhd', 0, 1, () => w.zeros(8));
          box(w, 'dinf', () =>
            fullBox(w, 'dref', 0, 0, () => {
              w.u32(1);
              fullBox(w, 'url ', 0, 1, () => {});
            }),
          );
          box(w, 'stbl', () => {
            chunkOffsetAt = writeStbl(w, t);
          });
        });
      });
    });
  });
  return { moov: w.done(), chunkOffsetAt };
}

/** Writes the sample tables; gives the position of the chunk offset. */
function writeStbl(w: Bytes, t: Mp4Track): number {
  const { timing } = t;
  const n = t.sizes.length;
  const table = (type: string, entries: [number, number][]) =>
    fullBox(w, type, 0, 0, () => {
      w.u32(entries.length);
      for (const [count, value] of entries) {
        w.u32(count);
        w.u32(value);
      }
    });
  fullBox(w, 'stsd', 0, 0, () => {
    w.u32(1);
    box(w, 'avc1', () => {
      w.zeros(6);
      w.u16(1);
      w.u16(0);
      w.u16(0);
      w.zeros(12);
      w.u16(t.width);
      w.u16(t.height);
      w.u32(0x00480000);
      w.u32(0x00480000);
      w.u32(0);
      w.u16(1);
      w.u8(8);
      w.ascii('kernwell');
      w.zeros(23);
      w.u16(0x0018);
      w.u16(0xffff);
      box(w, 'avcC', () => w.bytes(t.config));
    });
  });
  table('stts', runs(timing.durations));
  fullBox(w, 'stss', 0, 0, () => {
    const at = w.pos;
    w.u32(0);
    let count = 0;
    t.keys.forEach((key, i) => {
      if (!key) return;
      w.u32(i + 1);
      count++;
    });
    w.u32At(at, count);
  });
  if (timing.reordered) table('ctts', runs(timing.offsets));
  fullBox(w, 'stsc', 0, 0, () => {
    w.u32(1);
    w.u32(1);
    w.u32(n);
    w.u32(1);
  });
  fullBox(w, 'stsz', 0, 0, () => {
    w.u32(0);
    w.u32(n);
    for (let i = 0; i < n; i++) w.u32(t.sizes[i]);
  });
  let at = 0;
  fullBox(w, 'stco', 0, 0, () => {
    w.u32(1);
    at = w.pos;
    w.u32(0);
  });
  return at;
}

export function mp4Writer(o: { width: number; height: number }): MuxWriter {
  checkSize(o, 0xffff);
  const { width, height } = o;
  const frames: Uint8Array[] = [];
  const pts: number[] = [];
  const own: number[] = [];
  const keys: boolean[] = [];
  let config: Uint8Array | null = null;
  let sampleBytes = 0;
  let minP = Infinity;
  let maxP = -Infinity;

  return {
    add(chunk: MuxChunk, meta?: MuxMeta | null): void {
      const length = frameLength(chunk);
      const found = config ? null : descriptionOf(meta);
      const p = ticks(chunk.timestamp);
      const d = durationOf(chunk);
      const ownTicks = d === null ? -1 : ticks(d);
      // The mdat size and the chunk offset are 32 bits, and so is the media duration:
      // refuse the frame that would pass them before taking its bytes.
      const moovMost = MOOV_FIXED + ((config ?? found)?.length ?? 0) + MOOV_PER_SAMPLE * (frames.length + 1);
      const fileMost = FTYP_SIZE + moovMost + MDAT_HEADER + sampleBytes + length;
      const span = Math.max(maxP, p) - Math.min(minP, p) + Math.max(1, ownTicks);
      if (!(fileMost <= U32 && span <= U32)) throw new Error(TOO_LONG);
      frames.push(frameBytes(chunk, length));
      if (found) config = found.slice();
      pts.push(p);
      own.push(ownTicks);
      keys.push(chunk.type === 'key');
      sampleBytes += length;
      minP = Math.min(minP, p);
      maxP = Math.max(maxP, p);
    },

    finish(): Uint8Array {
      if (!frames.length) throw new Error(NO_FRAMES);
      if (!config) throw new Error(NO_CONFIG);
      try {
        const sizes = frames.map((f) => f.length);
        const { moov, chunkOffsetAt } = writeMoov({ width, height, config, sizes, keys, timing: mp4Timing(pts, own) });
        const chunkOffset = FTYP_SIZE + moov.length + MDAT_HEADER;
        new DataView(moov.buffer, moov.byteOffset).setUint32(chunkOffsetAt, chunkOffset);
        const fileSize = chunkOffset + sampleBytes;
        if (fileSize > U32) throw new FieldOverflow('the file passes 32-bit offsets');
        const out = new Bytes(fileSize);
        box(out, 'ftyp', () => {
          out.ascii('isom');
          out.u32(0x00000200);
          for (const brand of ['isom', 'iso2', 'avc1', 'mp41']) out.ascii(brand);
        });
        out.bytes(moov);
        out.u32(MDAT_HEADER + sampleBytes);
        out.ascii('mdat');
        for (const f of frames) out.bytes(f);
        return out.done();
      } catch (err) {
        if (err instanceof FieldOverflow) throw new Error(TOO_LONG);
        throw err;
      }
    },
  };
}
