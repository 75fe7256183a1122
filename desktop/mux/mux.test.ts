import { describe, expect, it, vi } from 'vitest';
import { createMux, NO_CONFIG, NO_FRAMES, TOO_LONG } from './mux';
import { MOOV_FIXED, MOOV_PER_SAMPLE, writeMoov, mp4Timing } from './mp4';
import { vintLength } from './webm';
import type { MuxChunk, MuxMeta } from './types';
import { mp4Boxes, mp4Find, mp4Table, ebmlElements, ebmlUint, type Mp4Box, type EbmlElement } from '../../tests/pages/fixtures/mux/read.mjs';

const mux = createMux();
const AVCC = Uint8Array.from([1, 0x64, 0, 0x1f, 0xff, 0xe1, 0, 4, 0x67, 0x64, 0, 0x1f, 1, 0, 2, 0x68, 0xee]);
const META: MuxMeta = { decoderConfig: { description: AVCC } };
const U32 = 0xffffffff;

interface Frame { ts: number; dur?: number | null; key?: boolean; size?: number; fill?: number }

/** An encoded frame as the encoder gives it, with bytes that say which frame it is. */
function chunk({ ts, dur = 33333, key = false, size = 10, fill }: Frame): MuxChunk & { copyTo: ReturnType<typeof vi.fn> } {
  const bytes = new Uint8Array(size).fill(fill ?? ts % 251);
  return { type: key ? 'key' : 'delta', timestamp: ts, duration: dur, byteLength: size, copyTo: vi.fn((d: Uint8Array) => d.set(bytes)) };
}

/** Frames of 1/30 s each, as the document video makes them. */
const atThirty = (count: number, keyEvery = 60): Frame[] =>
  Array.from({ length: count }, (_, f) => ({ ts: Math.round((f * 1000000) / 30), key: f % keyEvery === 0, size: 20 + (f % 7), fill: f }));

function mp4File(frames: Frame[], meta: MuxMeta | null = META): Uint8Array {
  const w = mux.mp4({ width: 1484, height: 1920 });
  frames.forEach((f, i) => w.add(chunk(f), i === 0 ? meta : {}));
  return w.finish();
}

const u32 = (b: Mp4Box | undefined, at: number) => new DataView(b!.body.buffer, b!.body.byteOffset).getUint32(at);
const u16 = (b: Mp4Box | undefined, at: number) => new DataView(b!.body.buffer, b!.body.byteOffset).getUint16(at);

function mp4Summary(file: Uint8Array) {
  const top = mp4Boxes(file);
  const stbl = (t: string) => mp4Find(top, 'moov/trak/mdia/minf/stbl/' + t);
  const elst = mp4Find(top, 'moov/trak/edts/elst');
  const ctts = stbl('ctts');
  return {
    top,
    stts: mp4Table(stbl('stts')!, 2),
    ctts: ctts ? mp4Table(ctts, 2) : null,
    stss: mp4Table(stbl('stss')!, 1).flat(),
    elst: elst ? { duration: u32(elst, 8), mediaTime: u32(elst, 12) } : null,
    movie: u32(mp4Find(top, 'moov/mvhd'), 16),
    track: u32(mp4Find(top, 'moov/trak/tkhd'), 20),
    media: u32(mp4Find(top, 'moov/trak/mdia/mdhd'), 16),
  };
}

describe('MP4 writer', () => {
  it('writes every box in order with the fixed fields, and the chunk offset at the first frame byte', () => {
    const frames = atThirty(90);
    const file = mp4File(frames);
    const s = mp4Summary(file);
    expect(s.top.map((b) => b.type)).toEqual(['ftyp', 'moov', 'mdat']);
    const [ftyp, moov, mdat] = s.top;
    expect(ftyp.size).toBe(32);
    expect(String.fromCharCode(...ftyp.body)).toBe('isom\0\0\x02\0isomiso2avc1mp41');
    expect(moov.children.map((b) => b.type)).toEqual(['mvhd', 'trak']);
    expect(mp4Find(s.top, 'moov/trak')!.children.map((b) => b.type)).toEqual(['tkhd', 'mdia']);
    expect(mp4Find(s.top, 'moov/trak/mdia')!.children.map((b) => b.type)).toEqual(['mdhd', 'hdlr', 'minf']);
    expect(mp4Find(s.top, 'moov/trak/mdia/minf')!.children.map((b) => b.type)).toEqual(['vmhd', 'dinf', 'stbl']);
    expect(mp4Find(s.top, 'moov/trak/mdia/minf/stbl')!.children.map((b) => b.type)).toEqual(['stsd', 'stts', 'stss', 'stsc', 'stsz', 'stco']);

    const mvhd = mp4Find(s.top, 'moov/mvhd')!;
    expect(mvhd.size).toBe(108);
    expect([u32(mvhd, 12), u32(mvhd, 20), u16(mvhd, 24), u32(mvhd, 36), u32(mvhd, 68), u32(mvhd, 96)]).toEqual([1000, 0x10000, 0x100, 0x10000, 0x40000000, 2]);
    const tkhd = mp4Find(s.top, 'moov/trak/tkhd')!;
    expect([tkhd.size, u32(tkhd, 0), u32(tkhd, 12), u32(tkhd, 76), u32(tkhd, 80)]).toEqual([92, 3, 1, 1484 * 65536, 1920 * 65536]);
    const mdhd = mp4Find(s.top, 'moov/trak/mdia/mdhd')!;
    expect([u32(mdhd, 12), u16(mdhd, 20)]).toEqual([90000, 0x55c4]);
    const hdlr = mp4Find(s.top, 'moov/trak/mdia/hdlr')!;
    expect(String.fromCharCode(...hdlr.body.subarray(8, 12))).toBe('vide');
    expect(String.fromCharCode(...hdlr.body.subarray(24))).toBe('kernwell video\0');
    expect([...mp4Find(s.top, 'moov/trak/mdia/minf/vmhd')!.body]).toEqual([0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0]);
    const dref = mp4Find(s.top, 'moov/trak/mdia/minf/dinf/dref')!;
    expect(dref.children.map((b) => [b.type, b.size, u32(b, 0)])).toEqual([['url ', 12, 1]]);
    const avc1 = mp4Find(s.top, 'moov/trak/mdia/minf/stbl/stsd/avc1')!;
    expect([u16(avc1, 6), u16(avc1, 24), u16(avc1, 26), u32(avc1, 28), u16(avc1, 40), u16(avc1, 74), u16(avc1, 76)]).toEqual([1, 1484, 1920, 0x480000, 1, 0x18, 0xffff]);
    expect(String.fromCharCode(...avc1.body.subarray(42, 51))).toBe('\x08kernwell');
    expect(avc1.children.map((b) => b.type)).toEqual(['avcC']);
    expect(avc1.children[0].body).toEqual(AVCC);

    expect(s.stts).toEqual([[90, 3000]]);
    expect(s.stss).toEqual([1, 61]);
    expect(s.ctts).toBeNull();
    expect(s.elst).toBeNull();
    expect([s.movie, s.track, s.media]).toEqual([3000, 3000, 270000]);
    expect(mp4Table(mp4Find(s.top, 'moov/trak/mdia/minf/stbl/stsc')!, 3)).toEqual([[1, 90, 1]]);
    const stsz = mp4Find(s.top, 'moov/trak/mdia/minf/stbl/stsz')!;
    expect([u32(stsz, 4), u32(stsz, 8)]).toEqual([0, 90]);
    expect(Array.from({ length: 90 }, (_, i) => u32(stsz, 12 + 4 * i))).toEqual(frames.map((f) => f.size));

    const offset = mp4Table(mp4Find(s.top, 'moov/trak/mdia/minf/stbl/stco')!, 1)[0][0];
    expect(offset).toBe(32 + moov.size + 8);
    expect(mdat.start + 8).toBe(offset);
    let at = offset;
    for (const f of frames) {
      expect(file.subarray(at, at + f.size!).every((b) => b === f.fill)).toBe(true);
      at += f.size!;
    }
    expect(at).toBe(file.length);
  });

  it.each([
    {
      name: 'frames in decode order I P B',
      frames: [{ ts: 0, key: true }, { ts: 66667 }, { ts: 33333 }],
      stts: [[3, 3000]], ctts: [[1, 3000], [1, 6000], [1, 0]], elst: { duration: 100, mediaTime: 3000 }, movie: 100, media: 9000,
    },
    {
      name: 'a single frame with no duration',
      frames: [{ ts: 0, key: true, dur: null }],
      stts: [[1, 3000]], ctts: null, elst: null, movie: 33, media: 3000,
    },
    {
      name: 'a single frame with a duration of 0',
      frames: [{ ts: 0, key: true, dur: 0 }],
      stts: [[1, 3000]], ctts: null, elst: null, movie: 33, media: 3000,
    },
    {
      name: 'a first timestamp far from 0',
      frames: [{ ts: 5000000, key: true }, { ts: 5033333 }, { ts: 5066667 }],
      stts: [[3, 3000]], ctts: null, elst: null, movie: 100, media: 9000,
    },
    {
      name: 'a last frame with no duration takes the one before it',
      frames: [{ ts: 0, key: true }, { ts: 40000, dur: null }],
      stts: [[2, 3600]], ctts: null, elst: null, movie: 80, media: 7200,
    },
    {
      name: 'a last frame keeps its own duration, at least one tick',
      frames: [{ ts: 0, key: true }, { ts: 33333, dur: 5 }],
      stts: [[1, 3000], [1, 1]], ctts: null, elst: null, movie: 33, media: 3001,
    },
    {
      name: 'frames without durations',
      frames: [{ ts: 0, key: true, dur: null }, { ts: 33333, dur: null }, { ts: 66667, dur: undefined }],
      stts: [[3, 3000]], ctts: null, elst: null, movie: 100, media: 9000,
    },
  ])('$name', ({ frames, stts, ctts, elst, movie, media }) => {
    const s = mp4Summary(mp4File(frames));
    expect(s.stts).toEqual(stts);
    expect(s.ctts).toEqual(ctts);
    expect(s.elst).toEqual(elst);
    expect([s.movie, s.track, s.media]).toEqual([movie, movie, media]);
    expect(mp4Find(s.top, 'moov/trak')!.children.map((b) => b.type)).toEqual(elst ? ['tkhd', 'edts', 'mdia'] : ['tkhd', 'mdia']);
  });

  it('works out decode times, the delay and the offsets for reordered frames', () => {
    const t = mp4Timing([0, 6000, 3000], [3000, 3000, 3000]);
    expect([...t.decode, t.delay, ...t.offsets, t.reordered]).toEqual([0, 3000, 6000, 3000, 3000, 6000, 0, true]);
    // The film ends with the last picture shown (6000 + 3000), not the last decoded.
    expect(t.movie).toBe(100);
  });

  it('numbers the key frames from 1 in the order added', () => {
    expect(mp4Summary(mp4File(atThirty(200))).stss).toEqual([1, 61, 121, 181]);
    expect(mp4Summary(mp4File(atThirty(3, 1))).stss).toEqual([1, 2, 3]);
  });

  it('sizes moov for the most any sample can add', () => {
    // Every duration, offset and key flag different: the largest moov per sample.
    const pts = [0, 10, 3, 40, 30, 100, 60];
    const timing = mp4Timing(pts, [-1, -1, -1, -1, -1, -1, 5]);
    expect([...timing.durations, ...timing.offsets]).toEqual([3, 7, 20, 10, 20, 40, 5, 40, 47, 33, 50, 30, 80, 0]);
    const { moov } = writeMoov({ width: 2, height: 2, config: new Uint8Array(5), sizes: pts, keys: pts.map(() => true), timing });
    expect(moov.length).toBe(MOOV_FIXED + 5 + MOOV_PER_SAMPLE * pts.length);
  });

  describe('decoder configuration', () => {
    const take = (metas: (MuxMeta | null | undefined)[]) => {
      const w = mux.mp4({ width: 16, height: 16 });
      metas.forEach((m, i) => w.add(chunk({ ts: i * 33333, key: i === 0 }), m));
      return mp4Find(mp4Boxes(w.finish()), 'moov/trak/mdia/minf/stbl/stsd/avc1/avcC')!.body;
    };
    const big = new Uint8Array(64).map((_, i) => i);

    it.each([
      { name: 'an array buffer', metas: [{ decoderConfig: { description: big.buffer } }], want: big },
      { name: 'a view into a larger buffer (only its range)', metas: [{ decoderConfig: { description: big.subarray(10, 20) } }], want: big.slice(10, 20) },
      { name: 'a data view with an offset', metas: [{ decoderConfig: { description: new DataView(big.buffer, 5, 3) } }], want: big.slice(5, 8) },
      { name: 'metadata without one, then with one', metas: [undefined, {}, { decoderConfig: {} }, META], want: AVCC },
      { name: 'the first one, a later different one ignored', metas: [META, { decoderConfig: { description: big } }], want: AVCC },
    ])('takes $name', ({ metas, want }) => {
      expect([...take(metas)]).toEqual([...want]);
    });

    it('keeps a copy of the configuration, not the encoder buffer', () => {
      const source = AVCC.slice();
      const w = mux.mp4({ width: 16, height: 16 });
      w.add(chunk({ ts: 0, key: true }), { decoderConfig: { description: source } });
      source.fill(0);
      expect(mp4Find(mp4Boxes(w.finish()), 'moov/trak/mdia/minf/stbl/stsd/avc1/avcC')!.body).toEqual(AVCC);
    });
  });

  it('fails without frames or without a configuration', () => {
    expect(() => mux.mp4({ width: 16, height: 16 }).finish()).toThrow(NO_FRAMES);
    expect(() => mp4File(atThirty(3), null)).toThrow(NO_CONFIG);
    expect(() => mp4File(atThirty(3), { decoderConfig: { description: null } })).toThrow(NO_CONFIG);
  });

  describe('the 32-bit limit', () => {
    const overhead = (n: number) => 32 + MOOV_FIXED + AVCC.length + MOOV_PER_SAMPLE * n + 8;

    it('refuses the frame that would pass 2^32 − 1 bytes before copying it, and keeps the rest', () => {
      const w = mux.mp4({ width: 16, height: 16 });
      // Large frames whose bytes are never touched: the pages stay unallocated.
      const huge = (ts: number, byteLength: number) => ({ type: 'delta', timestamp: ts, duration: 33333, byteLength, copyTo: vi.fn() });
      const first = huge(0, 2 ** 31);
      w.add({ ...first, type: 'key' }, META);
      const fits = huge(33333, U32 - overhead(2) - 2 ** 31);
      w.add(fits);
      expect(fits.copyTo).toHaveBeenCalledOnce();
      const over = huge(66667, 0);
      expect(() => w.add(over)).toThrow(TOO_LONG);
      expect(over.copyTo).not.toHaveBeenCalled();
      const alone = mux.mp4({ width: 16, height: 16 });
      const tooBig = huge(0, 2 ** 32);
      expect(() => alone.add(tooBig, META)).toThrow(TOO_LONG);
      expect(tooBig.copyTo).not.toHaveBeenCalled();
    });

    it('counts the configuration it is given with the frame', () => {
      const w = mux.mp4({ width: 16, height: 16 });
      const c = { type: 'key', timestamp: 0, duration: 1, byteLength: U32 - overhead(1) + AVCC.length, copyTo: vi.fn() };
      expect(() => w.add(c)).not.toThrow();
      const again = mux.mp4({ width: 16, height: 16 });
      expect(() => again.add({ ...c, copyTo: vi.fn() }, META)).toThrow(TOO_LONG);
    });

    it('refuses a frame that would make the media pass 2^32 − 1 ticks', () => {
      const w = mux.mp4({ width: 16, height: 16 });
      w.add(chunk({ ts: 0, key: true }), META);
      // 2^32 − 2 ticks after the first, one tick long: exactly the limit.
      const lastTs = ((U32 - 1) * 1000000) / 90000;
      w.add(chunk({ ts: lastTs, dur: 11 }));
      const later = chunk({ ts: lastTs + 11 });
      expect(() => w.add(later)).toThrow(TOO_LONG);
      expect(later.copyTo).not.toHaveBeenCalled();
      expect(mp4Summary(w.finish()).media).toBe(U32);
    });

    it('fails at finish, never wraps, when the last frame takes a too long duration before it', () => {
      const w = mux.mp4({ width: 16, height: 16 });
      w.add(chunk({ ts: 0, key: true }), META);
      w.add(chunk({ ts: 2e10, dur: null }));
      w.add(chunk({ ts: 4e10, dur: null }));
      expect(() => w.finish()).toThrow(TOO_LONG);
    });
  });
});

const Seg = 0x18538067;
const find = (els: EbmlElement[], id: number) => els.find((e) => e.id === id);
const all = (els: EbmlElement[], id: number) => els.filter((e) => e.id === id);

function webmFile(frames: Frame[], codec?: 'V_VP9' | 'V_VP8'): Uint8Array {
  const w = mux.webm({ width: 1484, height: 1920, codec });
  frames.forEach((f) => w.add(chunk(f)));
  return w.finish();
}

function webmRead(file: Uint8Array) {
  const top = ebmlElements(file);
  const segment = find(top, Seg)!;
  const clusters = all(segment.children, 0x1f43b675).map((c) => ({
    at: c.start - segment.dataStart,
    el: c,
    time: ebmlUint(find(c.children, 0xe7)!),
    blocks: all(c.children, 0xa3).map((b) => ({ el: b, track: b.body[0], rel: new DataView(b.body.buffer, b.body.byteOffset).getInt16(1), flags: b.body[3], data: b.body.subarray(4) })),
  }));
  const cues = all(find(segment.children, 0x1c53bb6b)!.children, 0xbb).map((p) => {
    const pos = find(p.children, 0xb7)!;
    return { time: ebmlUint(find(p.children, 0xb3)!), track: ebmlUint(find(pos.children, 0xf7)!), at: ebmlUint(find(pos.children, 0xf1)!) };
  });
  const info = find(segment.children, 0x1549a966)!;
  const duration = new DataView(find(info.children, 0x4489)!.body.buffer, find(info.children, 0x4489)!.body.byteOffset).getFloat64(0);
  return { top, segment, clusters, cues, info, duration };
}

describe('WebM writer', () => {
  it('writes the header, the segment with its seek head, info, tracks, clusters and cues', () => {
    const frames = atThirty(90);
    const file = webmFile(frames);
    const { top, segment, clusters, cues, info, duration } = webmRead(file);
    expect(top.map((e) => e.id)).toEqual([0x1a45dfa3, Seg]);
    const ebml = top[0].children.map((e) => [e.id, e.id === 0x4282 ? String.fromCharCode(...e.body) : ebmlUint(e)]);
    expect(ebml).toEqual([[0x4286, 1], [0x42f7, 1], [0x42f2, 4], [0x42f3, 8], [0x4282, 'webm'], [0x4287, 4], [0x4285, 2]]);
    expect(segment.sizeLength).toBe(8);
    expect(file[segment.start + 4]).toBe(0x01);
    expect(segment.dataStart + segment.size).toBe(file.length);
    expect(segment.children.map((e) => e.id)).toEqual([0x114d9b74, 0x1549a966, 0x1654ae6b, 0x1f43b675, 0x1f43b675, 0x1c53bb6b]);

    const seeks = all(segment.children[0].children, 0x4dbb).map((s) => {
      const pos = find(s.children, 0x53ac)!;
      expect(pos.size).toBe(8);
      return [[...find(s.children, 0x53ab)!.body], ebmlUint(pos)];
    });
    const at = (id: number) => find(segment.children, id)!.start - segment.dataStart;
    expect(seeks).toEqual([
      [[0x15, 0x49, 0xa9, 0x66], at(0x1549a966)],
      [[0x16, 0x54, 0xae, 0x6b], at(0x1654ae6b)],
      [[0x1c, 0x53, 0xbb, 0x6b], at(0x1c53bb6b)],
    ]);

    expect(ebmlUint(find(info.children, 0x2ad7b1)!)).toBe(1000000);
    expect(duration).toBe(2967 + 33.333);
    expect([0x4d80, 0x5741].map((id) => String.fromCharCode(...find(info.children, id)!.body))).toEqual(['kernwell', 'kernwell']);
    const entry = find(find(segment.children, 0x1654ae6b)!.children, 0xae)!;
    expect(entry.children.map((e) => [e.id, e.id === 0x86 ? String.fromCharCode(...e.body) : e.id === 0xe0 ? e.children.map(ebmlUint) : ebmlUint(e)])).toEqual([
      [0xd7, 1], [0x73c5, 1], [0x83, 1], [0x86, 'V_VP9'], [0x9c, 0], [0xe0, [1484, 1920]],
    ]);

    expect(clusters.map((c) => [c.time, c.blocks.length])).toEqual([[0, 60], [2000, 30]]);
    expect(cues).toEqual(clusters.map((c) => ({ time: c.time, track: 1, at: c.at })));
    const blocks = clusters.flatMap((c) => c.blocks.map((b) => ({ ...b, time: c.time + b.rel })));
    expect(blocks.map((b) => b.time)).toEqual(frames.map((f) => Math.round(f.ts / 1000)));
    expect(blocks.map((b) => [b.track, b.flags])).toEqual(frames.map((f) => [0x81, f.key ? 0x80 : 0]));
    blocks.forEach((b, i) => expect(b.data).toEqual(new Uint8Array(frames[i].size!).fill(frames[i].fill!)));
  });

  it('names the codec it is given', () => {
    const codec = (file: Uint8Array) => {
      const { segment } = webmRead(file);
      return String.fromCharCode(...find(find(find(segment.children, 0x1654ae6b)!.children, 0xae)!.children, 0x86)!.body);
    };
    expect(codec(webmFile(atThirty(2), 'V_VP8'))).toBe('V_VP8');
    expect(codec(webmFile(atThirty(2), 'V_VP9'))).toBe('V_VP9');
  });

  it('starts a new cluster past 30 s without a key frame, and indexes both', () => {
    const frames = Array.from({ length: 41 }, (_, s) => ({ ts: 7000000 + s * 1000000, key: s === 0 }));
    const { clusters, cues } = webmRead(webmFile(frames));
    expect(clusters.map((c) => [c.time, c.blocks.length, c.blocks.at(-1)!.rel])).toEqual([[0, 31, 30000], [31000, 10, 9000]]);
    expect(cues).toEqual([{ time: 0, track: 1, at: clusters[0].at }, { time: 31000, track: 1, at: clusters[1].at }]);
  });

  it.each([
    { name: '0 and 126 in one byte, 127 in two', values: [[0, 1], [126, 1], [127, 2]] },
    { name: 'each width up to its all-ones value', values: [[2 ** 14 - 2, 2], [2 ** 14 - 1, 3], [2 ** 21 - 2, 3], [2 ** 21 - 1, 4], [2 ** 28 - 1, 5], [2 ** 49 - 2, 7], [2 ** 49 - 1, 8]] },
  ])('sizes take the fewest bytes: $name', ({ values }) => {
    for (const [v, n] of values) expect([v, vintLength(v)]).toEqual([v, n]);
    expect(() => vintLength(2 ** 56)).toThrow();
  });

  it.each([
    { size: 122, body: 126, bytes: 1 },
    { size: 123, body: 127, bytes: 2 },
    { size: 2 ** 21 - 5, body: 2 ** 21 - 1, bytes: 4 },
  ])('a block body of $body bytes has a $bytes-byte size', ({ size, body, bytes }) => {
    const { clusters } = webmRead(webmFile([{ ts: 0, key: true, size }]));
    const block = clusters[0].blocks[0].el;
    expect([block.size, block.sizeLength]).toEqual([body, bytes]);
  });

  it.each([
    { name: 'rounds times to whole milliseconds from the first frame', frames: [{ ts: 5000400, key: true }, { ts: 5033333 }, { ts: 5066700 }], times: [0, 33, 67], end: 67 + 33.333 },
    { name: 'ends a last frame without a duration after 1/30 s', frames: [{ ts: 0, key: true }, { ts: 40000, dur: null }], times: [0, 40], end: 40 + 1000 / 30 },
    { name: 'treats a duration of 0 as none', frames: [{ ts: 0, key: true, dur: 0 }], times: [0], end: 1000 / 30 },
    { name: 'ends at the latest frame when added out of order', frames: [{ ts: 0, key: true }, { ts: 80000, dur: 10000 }, { ts: 40000, dur: 90000 }], times: [0, 80, 40], end: 90 },
  ])('$name', ({ frames, times, end }) => {
    const { clusters, duration } = webmRead(webmFile(frames));
    expect(clusters.flatMap((c) => c.blocks.map((b) => c.time + b.rel))).toEqual(times);
    expect(duration).toBeCloseTo(end, 9);
  });

  it('fails without frames', () => {
    expect(() => mux.webm({ width: 16, height: 16 }).finish()).toThrow(NO_FRAMES);
  });
});

it('refuses a frame size or a codec the containers cannot hold', () => {
  for (const o of [{ width: 0, height: 16 }, { width: 16.5, height: 16 }, { width: 65536, height: 16 }]) expect(() => mux.mp4(o)).toThrow(TypeError);
  expect(() => mux.webm({ width: 16, height: -1 })).toThrow(TypeError);
  // Only the codecs a reader opens make a WebM file.
  for (const codec of ['V_AV1', 'vp09.00.10.08', '', 'V_VP9 ']) expect(() => mux.webm({ width: 16, height: 16, codec: codec as never }), codec).toThrow(TypeError);
  for (const codec of ['V_VP8', 'V_VP9', undefined] as const) expect(() => mux.webm({ width: 16, height: 16, codec })).not.toThrow();
});
