// Big-endian byte writing, reading a font's tables, checksums and assembling an
// OpenType file from its tables.

/** A growable big-endian byte writer. */
export class Bytes {
  buf: Uint8Array;
  len = 0;
  constructor(size = 256) {
    this.buf = new Uint8Array(size);
  }
  private room(n: number): void {
    if (this.len + n <= this.buf.length) return;
    let size = this.buf.length * 2;
    while (size < this.len + n) size *= 2;
    const next = new Uint8Array(size);
    next.set(this.buf.subarray(0, this.len));
    this.buf = next;
  }
  u8(v: number): this {
    this.room(1);
    this.buf[this.len++] = v & 0xff;
    return this;
  }
  u16(v: number): this {
    this.room(2);
    this.buf[this.len++] = (v >>> 8) & 0xff;
    this.buf[this.len++] = v & 0xff;
    return this;
  }
  i16(v: number): this {
    return this.u16(v < 0 ? v + 0x10000 : v);
  }
  u32(v: number): this {
    this.room(4);
    this.buf[this.len++] = (v >>> 24) & 0xff;
    this.buf[this.len++] = (v >>> 16) & 0xff;
    this.buf[this.len++] = (v >>> 8) & 0xff;
    this.buf[this.len++] = v & 0xff;
    return this;
  }
  tag(t: string): this {
    for (let i = 0; i < 4; i++) this.u8(i < t.length ? t.charCodeAt(i) : 0x20);
    return this;
  }
  bytes(b: ArrayLike<number>): this {
    this.room(b.length);
    this.buf.set(b, this.len);
    this.len += b.length;
    return this;
  }
  /** Zero bytes up to a multiple of n. */
  pad(n = 4): this {
    while (this.len % n) this.u8(0);
    return this;
  }
  setU16(at: number, v: number): void {
    this.buf[at] = (v >>> 8) & 0xff;
    this.buf[at + 1] = v & 0xff;
  }
  setU32(at: number, v: number): void {
    this.buf[at] = (v >>> 24) & 0xff;
    this.buf[at + 1] = (v >>> 16) & 0xff;
    this.buf[at + 2] = (v >>> 8) & 0xff;
    this.buf[at + 3] = v & 0xff;
  }
  done(): Uint8Array {
    return this.buf.slice(0, this.len);
  }
}

export const getU16 = (b: Uint8Array, at: number): number => (b[at] << 8) | b[at + 1];
export const getI16 = (b: Uint8Array, at: number): number => {
  const v = getU16(b, at);
  return v >= 0x8000 ? v - 0x10000 : v;
};
export const getU32 = (b: Uint8Array, at: number): number => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
export function setU16(b: Uint8Array, at: number, v: number): void {
  b[at] = (v >>> 8) & 0xff;
  b[at + 1] = v & 0xff;
}
export const setI16 = (b: Uint8Array, at: number, v: number): void => setU16(b, at, v < 0 ? v + 0x10000 : v);
export function setU32(b: Uint8Array, at: number, v: number): void {
  b[at] = (v >>> 24) & 0xff;
  b[at + 1] = (v >>> 16) & 0xff;
  b[at + 2] = (v >>> 8) & 0xff;
  b[at + 3] = v & 0xff;
}

/** The sum of a block's big-endian 32-bit words, zero-padded, modulo 2^32. */
export function checksum(b: Uint8Array): number {
  let sum = 0;
  const whole = b.length & ~3;
  for (let i = 0; i < whole; i += 4) sum = (sum + ((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3])) >>> 0;
  if (whole < b.length) {
    let last = 0;
    for (let i = 0; i < 4; i++) last = (last << 8) | (whole + i < b.length ? b[whole + i] : 0);
    sum = (sum + (last >>> 0)) >>> 0;
  }
  return sum;
}

export interface FontTables {
  flavour: number;
  tables: Map<string, Uint8Array>;
  /** Checksums as the font's own table directory gives them. */
  sums: Map<string, number>;
}

export const FLAVOUR_CFF = 0x4f54544f; // "OTTO"
export const FLAVOUR_TRUETYPE = 0x00010000;

const tagAt = (b: Uint8Array, at: number): string => String.fromCharCode(b[at], b[at + 1], b[at + 2], b[at + 3]);

/** Reads the tables of an OpenType or TrueType file; throws on a file that is not one. */
export function readTables(font: Uint8Array): FontTables {
  if (font.length < 12) throw new Error('This is not a font file.');
  const flavour = getU32(font, 0);
  const count = getU16(font, 4);
  if (12 + 16 * count > font.length) throw new Error('This is not a font file.');
  const tables = new Map<string, Uint8Array>();
  const sums = new Map<string, number>();
  for (let i = 0; i < count; i++) {
    const r = 12 + 16 * i;
    const tag = tagAt(font, r);
    const off = getU32(font, r + 8);
    const len = getU32(font, r + 12);
    if (off + len > font.length) throw new Error('This font file is cut short.');
    tables.set(tag, font.slice(off, off + len));
    sums.set(tag, getU32(font, r + 4));
  }
  return { flavour, tables, sums };
}

/** Compares tags in byte order. */
export const byTag = (a: string, b: string): number => {
  for (let i = 0; i < 4; i++) {
    const d = (a.charCodeAt(i) || 0) - (b.charCodeAt(i) || 0);
    if (d) return d;
  }
  return 0;
};

/** The OpenType search fields for a count of records of a given size. */
export function searchFields(count: number, size: number): { range: number; selector: number; shift: number } {
  let p = 1, e = 0;
  while (p * 2 <= count) { p *= 2; e++; }
  return { range: p * size, selector: e, shift: count * size - p * size };
}

/** Assembles a font file from tables, with the checksums and the head's checksum adjustment. */
export function assemble(tables: Map<string, Uint8Array>, flavour: number): Uint8Array {
  const tags = [...tables.keys()].sort(byTag);
  const head = tables.get('head');
  if (head && head.length >= 12) setU32(head, 8, 0);
  const n = tags.length;
  let size = 12 + 16 * n;
  for (const t of tags) size += ((tables.get(t) as Uint8Array).length + 3) & ~3;
  const out = new Uint8Array(size);
  setU32(out, 0, flavour);
  setU16(out, 4, n);
  const s = searchFields(n, 16);
  setU16(out, 6, s.range);
  setU16(out, 8, s.selector);
  setU16(out, 10, s.shift);
  let off = 12 + 16 * n;
  let headOff = -1;
  tags.forEach((t, i) => {
    const data = tables.get(t) as Uint8Array;
    const r = 12 + 16 * i;
    for (let k = 0; k < 4; k++) out[r + k] = t.charCodeAt(k);
    setU32(out, r + 4, checksum(data));
    setU32(out, r + 8, off);
    setU32(out, r + 12, data.length);
    out.set(data, off);
    if (t === 'head') headOff = off;
    off += (data.length + 3) & ~3;
  });
  if (headOff >= 0) setU32(out, headOff + 8, (0xb1b0afba - checksum(out)) >>> 0);
  return out;
}
