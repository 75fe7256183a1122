// Reads a WOFF2 web font back into the TrueType file it was made from, so its
// outlines can be read (opentype.js reads TrueType and WOFF, not WOFF2). The
// Brotli decoder is handed in. Bounded: a file that claims more than the limit,
// or whose parts do not add up, is refused with an error.

export type BrotliDecode = (data: Uint8Array) => Uint8Array | Promise<Uint8Array>;

/** A font larger than this once unpacked is refused. */
export const WOFF2_UNPACKED_MAX = 32 * 1024 * 1024;

const KNOWN_TAGS = ('cmap head hhea hmtx maxp name OS/2 post cvt  fpgm glyf loca prep CFF  VORG EBDT EBLC gasp hdmx kern LTSH PCLT VDMX vhea vmtx ' +
  'BASE GDEF GPOS GSUB EBSC JSTF MATH CBDT CBLC COLR CPAL SVG  sbix acnt avar bdat bloc bsln cvar fdsc feat fmtx fvar gvar hsty just lcar mort ' +
  'morx opbd prop trak Zapf Silf Glat Gloc Feat Sill').match(/.{4}\s?/g)!.map((t) => t.slice(0, 4));

class Bad extends Error {
  constructor(what: string) { super('This WOFF2 file is damaged: ' + what + '.'); }
}

/** A reader over bytes that refuses to read past its end. */
class Reader {
  at = 0;
  constructor(readonly b: Uint8Array, readonly name = 'data') {}
  private need(n: number): number {
    const at = this.at;
    if (n < 0 || at + n > this.b.length) throw new Bad(this.name + ' ends early');
    this.at += n;
    return at;
  }
  u8(): number { return this.b[this.need(1)]; }
  u16(): number { const i = this.need(2); return (this.b[i] << 8) | this.b[i + 1]; }
  i16(): number { const v = this.u16(); return v & 0x8000 ? v - 0x10000 : v; }
  u32(): number { const i = this.need(4); return ((this.b[i] << 24) >>> 0) + ((this.b[i + 1] << 16) | (this.b[i + 2] << 8) | this.b[i + 3]); }
  bytes(n: number): Uint8Array { const i = this.need(n); return this.b.subarray(i, i + n); }
  /** UIntBase128: up to five bytes of seven bits, no leading zeros, under 2^32. */
  base128(): number {
    let v = 0;
    for (let i = 0; i < 5; i++) {
      const c = this.u8();
      if (i === 0 && c === 0x80) throw new Bad('a number has a leading zero');
      if (v > 0x1ffffff) throw new Bad('a number overflows');
      v = v * 128 + (c & 0x7f);
      if (!(c & 0x80)) return v;
    }
    throw new Bad('a number is too long');
  }
  /** 255UInt16. */
  u255(): number {
    const c = this.u8();
    if (c === 253) return this.u16();
    if (c === 255) return 253 + this.u8();
    if (c === 254) return 506 + this.u8();
    return c;
  }
}

/** A growing byte buffer for the rebuilt tables. */
class Writer {
  b: Uint8Array;
  at = 0;
  constructor(size = 1024) { this.b = new Uint8Array(size); }
  private room(n: number): void {
    if (this.at + n <= this.b.length) return;
    let size = this.b.length * 2;
    while (size < this.at + n) size *= 2;
    if (size > WOFF2_UNPACKED_MAX * 2) throw new Bad('a table grows too large');
    const next = new Uint8Array(size);
    next.set(this.b.subarray(0, this.at));
    this.b = next;
  }
  u8(v: number): void { this.room(1); this.b[this.at++] = v & 0xff; }
  u16(v: number): void { this.room(2); this.b[this.at++] = (v >> 8) & 0xff; this.b[this.at++] = v & 0xff; }
  u32(v: number): void { this.u16(v >>> 16); this.u16(v & 0xffff); }
  bytes(d: Uint8Array): void { this.room(d.length); this.b.set(d, this.at); this.at += d.length; }
  pad4(): void { while (this.at % 4) this.u8(0); }
  done(): Uint8Array { return this.b.slice(0, this.at); }
}

interface Entry { tag: string; origLength: number; transformLength: number; transformed: boolean; data?: Uint8Array }

const tagText = (v: number): string => String.fromCharCode((v >>> 24) & 0xff, (v >>> 16) & 0xff, (v >>> 8) & 0xff, v & 0xff);
const tagValue = (t: string): number => ((t.charCodeAt(0) << 24) >>> 0) + (t.charCodeAt(1) << 16) + (t.charCodeAt(2) << 8) + t.charCodeAt(3);

const withSign = (flag: number, v: number): number => (flag & 1 ? v : -v);

interface Point { x: number; y: number; on: boolean }

/** A simple glyph's points from its flag bytes and the triplets in the glyph stream. */
function tripletDecode(flags: Uint8Array, glyphs: Reader, n: number): Point[] {
  const out: Point[] = new Array(n);
  let x = 0, y = 0;
  for (let i = 0; i < n; i++) {
    let flag = flags[i];
    const on = !(flag >> 7);
    flag &= 0x7f;
    let dx: number, dy: number;
    if (flag < 10) {
      dx = 0;
      dy = withSign(flag, ((flag & 14) << 7) + glyphs.u8());
    } else if (flag < 20) {
      dx = withSign(flag, (((flag - 10) & 14) << 7) + glyphs.u8());
      dy = 0;
    } else if (flag < 84) {
      const b0 = flag - 20, b1 = glyphs.u8();
      dx = withSign(flag, 1 + (b0 & 0x30) + (b1 >> 4));
      dy = withSign(flag >> 1, 1 + ((b0 & 0x0c) << 2) + (b1 & 0x0f));
    } else if (flag < 120) {
      const b0 = flag - 84, b1 = glyphs.u8(), b2 = glyphs.u8();
      dx = withSign(flag, 1 + (Math.floor(b0 / 12) << 8) + b1);
      dy = withSign(flag >> 1, 1 + (((b0 % 12) >> 2) << 8) + b2);
    } else if (flag < 124) {
      const b1 = glyphs.u8(), b2 = glyphs.u8(), b3 = glyphs.u8();
      dx = withSign(flag, (b1 << 4) + (b2 >> 4));
      dy = withSign(flag >> 1, ((b2 & 0x0f) << 8) + b3);
    } else {
      const b1 = glyphs.u8(), b2 = glyphs.u8(), b3 = glyphs.u8(), b4 = glyphs.u8();
      dx = withSign(flag, (b1 << 8) + b2);
      dy = withSign(flag >> 1, (b3 << 8) + b4);
    }
    x += dx;
    y += dy;
    out[i] = { x, y, on };
  }
  return out;
}

/** The points of a simple glyph as TrueType writes them: a flag byte each, then the x and the y deltas. */
function storePoints(w: Writer, pts: Point[], overlap: boolean): void {
  const flags: number[] = [], xs = new Writer(pts.length * 2 + 4), ys = new Writer(pts.length * 2 + 4);
  let lx = 0, ly = 0;
  pts.forEach((p, i) => {
    let f = p.on ? 0x01 : 0;
    if (overlap && i === 0) f |= 0x40;
    const dx = p.x - lx, dy = p.y - ly;
    if (dx === 0) f |= 0x10;
    else if (dx > -256 && dx < 256) { f |= 0x02 | (dx > 0 ? 0x10 : 0); xs.u8(Math.abs(dx)); } else xs.u16(dx & 0xffff);
    if (dy === 0) f |= 0x20;
    else if (dy > -256 && dy < 256) { f |= 0x04 | (dy > 0 ? 0x20 : 0); ys.u8(Math.abs(dy)); } else ys.u16(dy & 0xffff);
    flags.push(f);
    lx = p.x;
    ly = p.y;
  });
  for (const f of flags) w.u8(f);
  w.bytes(xs.done());
  w.bytes(ys.done());
}

interface Glyf { glyf: Uint8Array; loca: Uint8Array; xMins: Int16Array; numGlyphs: number }

/** Rebuilds glyf and loca from the transformed glyf table. */
function rebuildGlyf(data: Uint8Array, locaLength: number): Glyf {
  const h = new Reader(data, 'the glyph table');
  h.u16();
  const options = h.u16();
  const numGlyphs = h.u16();
  const indexFormat = h.u16();
  const sizes = Array.from({ length: 7 }, () => h.u32());
  const streams: Reader[] = [];
  const names = ['contour counts', 'point counts', 'flags', 'glyph data', 'composite data', 'boxes', 'instructions'];
  sizes.forEach((n, i) => streams.push(new Reader(h.bytes(n), 'the ' + names[i])));
  const [nContours, nPoints, flagStream, glyphStream, composite, bboxAll, instructions] = streams;
  const overlapBits = options & 1 ? h.bytes((numGlyphs + 7) >> 3) : null;
  if (locaLength !== (numGlyphs + 1) * (indexFormat ? 4 : 2)) throw new Bad('the index does not match the glyphs');
  const bitmap = bboxAll.bytes(4 * ((numGlyphs + 31) >> 5));
  const hasBox = (i: number): boolean => !!(bitmap[i >> 3] & (0x80 >> (i & 7)));
  const out = new Writer(Math.max(1024, data.length * 2));
  const offsets = new Uint32Array(numGlyphs + 1);
  const xMins = new Int16Array(numGlyphs);
  for (let i = 0; i < numGlyphs; i++) {
    offsets[i] = out.at;
    const n = nContours.i16();
    if (n === 0) {
      if (hasBox(i)) throw new Bad('an empty glyph has a box');
      continue;
    }
    if (n === -1) {
      // A composite: its parts as written, its box always given.
      if (!hasBox(i)) throw new Bad('a composite glyph has no box');
      const start = composite.at;
      let flags: number, instr = false;
      do {
        flags = composite.u16();
        composite.u16();
        composite.bytes((flags & 0x0001 ? 4 : 2) + (flags & 0x0008 ? 2 : flags & 0x0040 ? 4 : flags & 0x0080 ? 8 : 0));
        if (flags & 0x0100) instr = true;
      } while (flags & 0x0020);
      const parts = composite.b.subarray(start, composite.at);
      const box = bboxAll.bytes(8);
      out.u16(0xffff);
      out.bytes(box);
      xMins[i] = (box[0] << 24) >> 16 | box[1];
      out.bytes(parts);
      if (instr) {
        const len = glyphStream.u255();
        out.u16(len);
        out.bytes(instructions.bytes(len));
      }
    } else if (n > 0) {
      const ends: number[] = [];
      let total = 0;
      for (let c = 0; c < n; c++) {
        total += nPoints.u255();
        ends.push(total - 1);
      }
      if (total > 0xffff) throw new Bad('a glyph has too many points');
      const pts = tripletDecode(flagStream.bytes(total), glyphStream, total);
      const len = glyphStream.u255();
      const code = instructions.bytes(len);
      let box: number[];
      if (hasBox(i)) {
        box = [bboxAll.i16(), bboxAll.i16(), bboxAll.i16(), bboxAll.i16()];
      } else {
        box = [Infinity, Infinity, -Infinity, -Infinity];
        for (const p of pts) {
          box[0] = Math.min(box[0], p.x); box[1] = Math.min(box[1], p.y);
          box[2] = Math.max(box[2], p.x); box[3] = Math.max(box[3], p.y);
        }
        if (!pts.length) box = [0, 0, 0, 0];
      }
      out.u16(n);
      for (const v of box) out.u16(v & 0xffff);
      for (const e of ends) out.u16(e);
      out.u16(len);
      out.bytes(code);
      storePoints(out, pts, !!overlapBits && !!(overlapBits[i >> 3] & (0x80 >> (i & 7))));
      xMins[i] = box[0];
    } else {
      throw new Bad('a glyph has a negative contour count');
    }
    out.pad4();
  }
  offsets[numGlyphs] = out.at;
  const glyf = out.done();
  const loca = new Writer(locaLength);
  for (const o of offsets) {
    if (indexFormat) loca.u32(o);
    else {
      if (o / 2 > 0xffff) throw new Bad('the glyphs outgrow a short index');
      loca.u16(o / 2);
    }
  }
  return { glyf, loca: loca.done(), xMins, numGlyphs };
}

/** Rebuilds hmtx from its transformed form: left side bearings left out are the glyphs' left edges. */
export function rebuildHmtx(data: Uint8Array, numGlyphs: number, numHMetrics: number, xMins: Int16Array): Uint8Array {
  const r = new Reader(data, 'the metrics');
  const flags = r.u8();
  if (numHMetrics < 1 || numHMetrics > numGlyphs) throw new Bad('the metrics do not match the glyphs');
  const adv = Array.from({ length: numHMetrics }, () => r.u16());
  const lsb = Array.from({ length: numHMetrics }, (_, i) => (flags & 1 ? xMins[i] : r.i16()));
  const rest = Array.from({ length: numGlyphs - numHMetrics }, (_, i) => (flags & 2 ? xMins[numHMetrics + i] : r.i16()));
  const w = new Writer(numHMetrics * 4 + rest.length * 2);
  adv.forEach((a, i) => { w.u16(a); w.u16(lsb[i] & 0xffff); });
  for (const v of rest) w.u16(v & 0xffff);
  return w.done();
}

function checksum(d: Uint8Array): number {
  let sum = 0;
  for (let i = 0; i < d.length; i += 4) sum = (sum + ((d[i] << 24) >>> 0) + ((d[i + 1] ?? 0) << 16) + ((d[i + 2] ?? 0) << 8) + (d[i + 3] ?? 0)) >>> 0;
  return sum;
}

/** The TrueType (or CFF OpenType) file inside a WOFF2 file. Throws on a damaged or unsupported file. */
export async function woff2ToSfnt(input: Uint8Array, brotli: BrotliDecode): Promise<Uint8Array> {
  const r = new Reader(input, 'the file');
  if (r.u32() !== tagValue('wOF2')) throw new Bad('it does not start as WOFF2');
  const flavor = r.u32();
  if (flavor === tagValue('ttcf')) throw new Bad('font collections are not read');
  const length = r.u32();
  const numTables = r.u16();
  r.u16();
  const totalSfntSize = r.u32();
  const compressed = r.u32();
  r.bytes(24);
  if (length > input.length || !numTables || totalSfntSize > WOFF2_UNPACKED_MAX) throw new Bad('its header does not add up');
  const entries: Entry[] = [];
  let unpacked = 0;
  for (let i = 0; i < numTables; i++) {
    const flags = r.u8();
    const tag = (flags & 0x3f) === 63 ? tagText(r.u32()) : KNOWN_TAGS[flags & 0x3f];
    const version = flags >> 6;
    const origLength = r.base128();
    const glyfLoca = tag === 'glyf' || tag === 'loca';
    const transformed = glyfLoca ? version === 0 : version !== 0;
    if (transformed && !glyfLoca && tag !== 'hmtx') throw new Bad('the table ' + tag + ' has an unknown transform');
    const transformLength = transformed ? r.base128() : origLength;
    if (tag === 'loca' && transformed && transformLength !== 0) throw new Bad('the index carries data');
    unpacked += transformLength;
    if (origLength > WOFF2_UNPACKED_MAX || unpacked > WOFF2_UNPACKED_MAX) throw new Bad('it is too large');
    entries.push({ tag, origLength, transformLength, transformed });
  }
  if (new Set(entries.map((e) => e.tag)).size !== entries.length) throw new Bad('a table is there twice');
  const data = await brotli(r.bytes(compressed));
  if (data.length !== unpacked) throw new Bad('its tables do not add up');
  let at = 0;
  for (const e of entries) { e.data = data.subarray(at, at + e.transformLength); at += e.transformLength; }
  const find = (tag: string): Entry | undefined => entries.find((e) => e.tag === tag);
  const glyf = find('glyf'), loca = find('loca');
  if (!!glyf !== !!loca || (glyf && glyf.transformed !== loca!.transformed)) throw new Bad('the glyphs and their index do not match');
  let xMins: Int16Array | null = null, numGlyphs = 0;
  if (glyf?.transformed) {
    const g = rebuildGlyf(glyf.data!, loca!.origLength);
    glyf.data = g.glyf;
    loca!.data = g.loca;
    xMins = g.xMins;
    numGlyphs = g.numGlyphs;
  }
  const hmtx = find('hmtx');
  if (hmtx?.transformed) {
    const hhea = find('hhea')?.data;
    if (!xMins || !hhea || hhea.length < 36) throw new Bad('the metrics need the glyphs');
    hmtx.data = rebuildHmtx(hmtx.data!, numGlyphs, (hhea[34] << 8) | hhea[35], xMins);
  }
  // The file: the table directory in tag order, each table on a four-byte boundary.
  const sorted = [...entries].sort((a, b) => (a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : 0));
  const head = find('head');
  if (head?.data && head.data.length >= 12) { head.data = head.data.slice(); head.data.fill(0, 8, 12); }
  let pow = 1, log = 0;
  while (pow * 2 <= numTables) { pow *= 2; log++; }
  const out = new Writer(12 + 16 * numTables + entries.reduce((n, e) => n + e.data!.length + 3, 0));
  out.u32(flavor); out.u16(numTables); out.u16(pow * 16); out.u16(log); out.u16(numTables * 16 - pow * 16);
  let offset = 12 + 16 * numTables;
  for (const e of sorted) {
    out.u32(tagValue(e.tag)); out.u32(checksum(e.data!)); out.u32(offset); out.u32(e.data!.length);
    offset += (e.data!.length + 3) & ~3;
  }
  for (const e of sorted) { out.bytes(e.data!); out.pad4(); }
  const file = out.done();
  if (head?.data && head.data.length >= 12) {
    const adjust = (0xb1b0afba - checksum(file)) >>> 0;
    let headAt = 12 + 16 * numTables;
    for (const e of sorted) { if (e === head) break; headAt += (e.data!.length + 3) & ~3; }
    new DataView(file.buffer).setUint32(headAt + 8, adjust);
  }
  return file;
}
