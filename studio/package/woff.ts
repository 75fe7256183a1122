// Web fonts: WOFF 1.0 (zlib per table) and WOFF2 (one Brotli stream).
import { byTag, Bytes, readTables, setU32 } from '../builder/sfnt';

/** Is a zlib stream compressor available on this page? */
export function canDeflate(): boolean {
  return typeof CompressionStream === 'function';
}

/** Compresses bytes with zlib (the "deflate" stream format). */
export async function deflate(data: Uint8Array): Promise<Uint8Array> {
  // Written straight into the stream (no Blob in between), read back whole.
  const cs = new CompressionStream('deflate');
  const writer = cs.writable.getWriter();
  writer.write(data as BufferSource).then(() => writer.close()).catch(() => { /* the readable side errors too */ });
  return new Uint8Array(await new Response(cs.readable).arrayBuffer());
}

/** The plain font file size: header, directory and each table padded to 4. */
function sfntSize(tables: Map<string, Uint8Array>): number {
  let n = 12 + 16 * tables.size;
  for (const t of tables.values()) n += (t.length + 3) & ~3;
  return n;
}

/** WOFF 1.0 from font bytes; each table is kept compressed only when that is smaller. */
export async function toWoff(font: Uint8Array, compress: (d: Uint8Array) => Promise<Uint8Array> = deflate): Promise<Uint8Array> {
  const { flavour, tables, sums } = readTables(font);
  const tags = [...tables.keys()].sort(byTag);
  // Every table at once: the compressor streams work side by side rather than one after another.
  const stored = await Promise.all(tags.map(async (t) => {
    const orig = tables.get(t) as Uint8Array;
    const z = await compress(orig);
    return z.length < orig.length ? z : orig;
  }));
  const n = tags.length;
  let total = 44 + 20 * n;
  for (const s of stored) total += (s.length + 3) & ~3;
  const b = new Bytes(total);
  b.u32(0x774f4646).u32(flavour).u32(total).u16(n).u16(0).u32(sfntSize(tables)).u16(1).u16(0);
  b.u32(0).u32(0).u32(0).u32(0).u32(0);
  let off = 44 + 20 * n;
  tags.forEach((t, i) => {
    const orig = tables.get(t) as Uint8Array;
    b.tag(t).u32(off).u32(stored[i].length).u32(orig.length).u32(sums.get(t) ?? 0);
    off += (stored[i].length + 3) & ~3;
  });
  for (const s of stored) b.bytes(s).pad(4);
  return b.done();
}

/** The table tags WOFF2 knows by index (the first 29 of its list). */
export const WOFF2_TAGS: readonly string[] = Object.freeze([
  'cmap', 'head', 'hhea', 'hmtx', 'maxp', 'name', 'OS/2', 'post', 'cvt ', 'fpgm', 'glyf', 'loca', 'prep', 'CFF ',
  'VORG', 'EBDT', 'EBLC', 'gasp', 'hdmx', 'kern', 'LTSH', 'PCLT', 'VDMX', 'vhea', 'vmtx', 'BASE', 'GDEF', 'GPOS', 'GSUB',
]);

/** A Brotli stream of uncompressed meta-blocks, for when no encoder is at hand. */
export function brotliStored(data: Uint8Array): Uint8Array {
  const out: number[] = [];
  let acc = 0, bits = 0;
  const put = (v: number, n: number): void => {
    for (let i = 0; i < n; i++) {
      acc |= ((v >>> i) & 1) << bits;
      if (++bits === 8) { out.push(acc); acc = 0; bits = 0; }
    }
  };
  const flush = (): void => { if (bits) { out.push(acc); acc = 0; bits = 0; } };
  put(0, 1); // window: 16 bits
  const chunks: Uint8Array[] = [];
  for (let i = 0; i < data.length; i += 65536) chunks.push(data.subarray(i, i + 65536));
  const parts: Uint8Array[] = [];
  for (const c of chunks) {
    put(0, 1); // not last
    put(0, 2); // four nibbles
    put(c.length - 1, 16);
    put(1, 1); // uncompressed
    flush();
    parts.push(new Uint8Array(out.splice(0)));
    parts.push(c);
  }
  put(1, 1); // last
  put(1, 1); // empty
  flush();
  parts.push(new Uint8Array(out.splice(0)));
  let len = 0;
  for (const p of parts) len += p.length;
  const res = new Uint8Array(len);
  let at = 0;
  for (const p of parts) { res.set(p, at); at += p.length; }
  return res;
}

const base128 = (b: Bytes, v: number): void => {
  const bytes: number[] = [];
  do { bytes.unshift(v & 0x7f); v = Math.floor(v / 128); } while (v > 0);
  for (let i = 0; i < bytes.length; i++) b.u8(bytes[i] | (i < bytes.length - 1 ? 0x80 : 0));
};

/**
 * A Brotli encoder at quality 11, or null to write uncompressed blocks. It may answer
 * later (an encoder in a worker), so the page can go on while it works.
 */
export type BrotliEncode = ((data: Uint8Array) => Uint8Array | Promise<Uint8Array>) | null | undefined;

interface Woff2Parts { flavour: number; tables: Map<string, Uint8Array>; tags: string[]; directory: Uint8Array; stream: Uint8Array }

/** The table directory and the one stream of tables, in tag order, untransformed. */
function woff2Parts(font: Uint8Array): Woff2Parts {
  const { flavour, tables } = readTables(font);
  const tags = [...tables.keys()].sort(byTag);
  const dir = new Bytes(tags.length * 8);
  let raw = 0;
  for (const t of tags) raw += (tables.get(t) as Uint8Array).length;
  const stream = new Uint8Array(raw);
  let at = 0;
  for (const t of tags) {
    const data = tables.get(t) as Uint8Array;
    const known = WOFF2_TAGS.indexOf(t);
    const transform = t === 'glyf' || t === 'loca' ? 3 : 0;
    if (known >= 0) dir.u8(known | (transform << 6));
    else dir.u8(63 | (transform << 6)).tag(t);
    base128(dir, data.length);
    stream.set(data, at);
    at += data.length;
  }
  return { flavour, tables, tags, directory: dir.done(), stream };
}

function woff2File(parts: Woff2Parts, packed: Uint8Array | null): Uint8Array {
  const data = packed ?? brotliStored(parts.stream);
  const unpadded = 48 + parts.directory.length + data.length;
  const total = (unpadded + 3) & ~3;
  const b = new Bytes(total);
  b.u32(0x774f4632).u32(parts.flavour).u32(total).u16(parts.tags.length).u16(0).u32(sfntSize(parts.tables)).u32(data.length);
  b.u16(1).u16(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  b.bytes(parts.directory).bytes(data).pad(4);
  const out = b.done();
  setU32(out, 8, out.length);
  return out;
}

const isThenable = (v: unknown): v is Promise<Uint8Array> => !!v && typeof (v as { then?: unknown }).then === 'function';

/** WOFF2 from font bytes, tables untransformed, one Brotli stream (a synchronous encoder, or none). */
export function toWoff2(font: Uint8Array, brotli?: BrotliEncode): Uint8Array {
  const parts = woff2Parts(font);
  let packed: Uint8Array | null = null;
  if (brotli) {
    try {
      const r = brotli(parts.stream.slice());
      packed = isThenable(r) ? null : r;
    } catch { packed = null; }
  }
  return woff2File(parts, packed);
}

/** WOFF2 from font bytes with any encoder; a failing encoder leaves the stream in uncompressed blocks. */
export async function toWoff2Async(font: Uint8Array, brotli?: BrotliEncode): Promise<Uint8Array> {
  const parts = woff2Parts(font);
  let packed: Uint8Array | null = null;
  if (brotli) {
    try { packed = await brotli(parts.stream.slice()); } catch { packed = null; }
  }
  return woff2File(parts, packed instanceof Uint8Array ? packed : null);
}
