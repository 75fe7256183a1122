// VP9 or VP8 frames into one WebM file (Matroska): a cluster at every key
// frame, and an index of the clusters (Cues) at the end so it can be seeked.
import { Bytes } from './bytes';
import { NO_FRAMES, checkSize, durationOf, frameBytes, frameLength } from './common';
import type { MuxChunk, MuxWriter, WebmCodec } from './types';

const EBML = 0x1a45dfa3;
const SEGMENT = 0x18538067;
const SEEK_HEAD = 0x114d9b74;
const SEEK = 0x4dbb;
const SEEK_ID = 0x53ab;
const SEEK_POSITION = 0x53ac;
const INFO = 0x1549a966;
const TRACKS = 0x1654ae6b;
const CLUSTER = 0x1f43b675;
const TIMECODE = 0xe7;
const SIMPLE_BLOCK = 0xa3;
const CUES = 0x1c53bb6b;
/** A frame more than this far after its cluster's start begins a new cluster (block times are 16 bits). */
const CLUSTER_SPAN = 30000;
/** The length given to a last frame that does not say its own (ms). */
const FRAME_MS = 1000 / 30;

/** How many bytes an ID takes: it is written big-endian without leading zero bytes. */
const idLength = (id: number): number => (id > 0xffffff ? 4 : id > 0xffff ? 3 : id > 0xff ? 2 : 1);

/** The fewest bytes of a variable-length size for v (the all-ones value of each width kept out). */
export function vintLength(v: number): number {
  for (let n = 1; n <= 8; n++) if (v < 2 ** (7 * n) - 1) return n;
  throw new RangeError(`${v} is too large for an element size`);
}

/** The fewest bytes (at least one) of an unsigned integer. */
function uintLength(v: number): number {
  let n = 1;
  while (v >= 2 ** (8 * n)) n++;
  return n;
}

function writeVint(w: Bytes, v: number, width = vintLength(v)): void {
  const at = w.pos;
  w.uint(v, width);
  w.buf[at] |= 0x80 >> (width - 1);
}

const elementSize = (id: number, body: number): number => idLength(id) + vintLength(body) + body;

function header(w: Bytes, id: number, body: number, width?: number): void {
  w.uint(id, idLength(id));
  writeVint(w, body, width);
}

/** A master element whose children are written by `fill`. */
function master(w: Bytes, id: number, fill: (w: Bytes) => void): void {
  const inner = new Bytes(64);
  fill(inner);
  header(w, id, inner.pos);
  w.bytes(inner.done());
}

function uint(w: Bytes, id: number, v: number, width = uintLength(v)): void {
  header(w, id, width);
  w.uint(v, width);
}

function text(w: Bytes, id: number, s: string): void {
  header(w, id, s.length);
  w.ascii(s);
}

function float(w: Bytes, id: number, v: number): void {
  header(w, id, 8);
  w.f64(v);
}

function ebmlHeader(): Uint8Array {
  const w = new Bytes(64);
  master(w, EBML, (e) => {
    uint(e, 0x4286, 1);
    uint(e, 0x42f7, 1);
    uint(e, 0x42f2, 4);
    uint(e, 0x42f3, 8);
    text(e, 0x4282, 'webm');
    uint(e, 0x4287, 4);
    uint(e, 0x4285, 2);
  });
  return w.done();
}

function seekHead(positions: [number, number][]): Uint8Array {
  const w = new Bytes(128);
  master(w, SEEK_HEAD, (h) => {
    for (const [id, at] of positions) {
      master(h, SEEK, (s) => {
        header(s, SEEK_ID, idLength(id));
        s.uint(id, idLength(id));
        uint(s, SEEK_POSITION, at, 8);
      });
    }
  });
  return w.done();
}

function info(end: number): Uint8Array {
  const w = new Bytes(64);
  master(w, INFO, (i) => {
    uint(i, 0x2ad7b1, 1000000);
    float(i, 0x4489, end);
    text(i, 0x4d80, 'kernwell');
    text(i, 0x5741, 'kernwell');
  });
  return w.done();
}

function tracks(width: number, height: number, codec: string): Uint8Array {
  const w = new Bytes(64);
  master(w, TRACKS, (t) =>
    master(t, 0xae, (e) => {
      uint(e, 0xd7, 1);
      uint(e, 0x73c5, 1);
      uint(e, 0x83, 1);
      text(e, 0x86, codec);
      uint(e, 0x9c, 0);
      master(e, 0xe0, (v) => {
        uint(v, 0xb0, width);
        uint(v, 0xba, height);
      });
    }),
  );
  return w.done();
}

function cues(points: { time: number; at: number }[]): Uint8Array {
  const w = new Bytes(64 + points.length * 16);
  master(w, CUES, (c) => {
    for (const p of points) {
      master(c, 0xbb, (q) => {
        uint(q, 0xb3, p.time);
        master(q, 0xb7, (t) => {
          uint(t, 0xf7, 1);
          uint(t, 0xf1, p.at);
        });
      });
    }
  });
  return w.done();
}

interface Cluster {
  /** frames [from, to) */
  from: number;
  to: number;
  time: number;
  /** body bytes */
  body: number;
}

export function webmWriter(o: { width: number; height: number; codec?: WebmCodec }): MuxWriter {
  checkSize(o, Number.MAX_SAFE_INTEGER);
  const { width, height } = o;
  const codec = o.codec ?? 'V_VP9';
  if (codec !== 'V_VP8' && codec !== 'V_VP9') throw new TypeError('A WebM video is VP8 or VP9: its codec is "V_VP8" or "V_VP9".');
  const frames: Uint8Array[] = [];
  const times: number[] = [];
  const durations: number[] = [];
  const keys: boolean[] = [];

  return {
    add(chunk: MuxChunk): void {
      const length = frameLength(chunk);
      frames.push(frameBytes(chunk, length));
      times.push(Math.round(chunk.timestamp / 1000));
      durations.push((durationOf(chunk) ?? 0) / 1000);
      keys.push(chunk.type === 'key');
    },

    finish(): Uint8Array {
      const n = frames.length;
      if (!n) throw new Error(NO_FRAMES);
      const first = times[0];
      const at = times.map((t) => t - first);
      let last = 0;
      for (let i = 1; i < n; i++) if (at[i] > at[last]) last = i;
      const end = at[last] + (durations[last] || FRAME_MS);

      const clusters: Cluster[] = [];
      for (let i = 0; i < n; i++) {
        let c = clusters[clusters.length - 1];
        if (!c || keys[i] || at[i] - c.time > CLUSTER_SPAN) {
          c = { from: i, to: i, time: at[i], body: elementSize(TIMECODE, uintLength(at[i])) };
          clusters.push(c);
        }
        c.to = i + 1;
        c.body += elementSize(SIMPLE_BLOCK, 4 + frames[i].length);
      }

      const targets: [number, number][] = [[INFO, 0], [TRACKS, 0], [CUES, 0]];
      const infoBytes = info(end);
      const tracksBytes = tracks(width, height, codec);
      targets[0][1] = seekHead(targets).length;
      targets[1][1] = targets[0][1] + infoBytes.length;
      let offset = targets[1][1] + tracksBytes.length;
      const points = clusters.map((c) => {
        const point = { time: c.time, at: offset };
        offset += elementSize(CLUSTER, c.body);
        return point;
      });
      targets[2][1] = offset;
      const cuesBytes = cues(points);
      const seekBytes = seekHead(targets);
      const segmentBody = offset + cuesBytes.length;

      const head = ebmlHeader();
      const out = new Bytes(head.length + idLength(SEGMENT) + 8 + segmentBody);
      out.bytes(head);
      header(out, SEGMENT, segmentBody, 8);
      out.bytes(seekBytes);
      out.bytes(infoBytes);
      out.bytes(tracksBytes);
      for (const c of clusters) {
        header(out, CLUSTER, c.body);
        uint(out, TIMECODE, c.time);
        for (let i = c.from; i < c.to; i++) {
          header(out, SIMPLE_BLOCK, 4 + frames[i].length);
          out.u8(0x81);
          out.i16(at[i] - c.time);
          out.u8(keys[i] ? 0x80 : 0x00);
          out.bytes(frames[i]);
        }
      }
      out.bytes(cuesBytes);
      return out.done();
    },
  };
}
