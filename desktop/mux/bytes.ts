// A big-endian byte writer for both containers: grows as it goes, or fills a
// buffer of a known size exactly (then it never copies).

/** A value that does not fit the width of its field. */
export class FieldOverflow extends Error {}

export class Bytes {
  buf: Uint8Array;
  private view: DataView;
  pos = 0;

  constructor(capacity = 256) {
    this.buf = new Uint8Array(capacity);
    this.view = new DataView(this.buf.buffer);
  }

  private room(n: number): void {
    const need = this.pos + n;
    if (need <= this.buf.length) return;
    const next = new Uint8Array(Math.max(need, this.buf.length * 2));
    next.set(this.buf.subarray(0, this.pos));
    this.buf = next;
    this.view = new DataView(next.buffer);
  }

  u8(v: number): void {
    this.room(1);
    this.buf[this.pos++] = v;
  }

  u16(v: number): void {
    this.room(2);
    this.view.setUint16(this.pos, v);
    this.pos += 2;
  }

  i16(v: number): void {
    this.room(2);
    this.view.setInt16(this.pos, v);
    this.pos += 2;
  }

  u32(v: number): void {
    if (!(Number.isInteger(v) && v >= 0 && v <= 0xffffffff)) throw new FieldOverflow(`${v} does not fit 32 bits`);
    this.room(4);
    this.view.setUint32(this.pos, v);
    this.pos += 4;
  }

  /** Overwrites a 32-bit field written earlier. */
  u32At(at: number, v: number): void {
    if (!(Number.isInteger(v) && v >= 0 && v <= 0xffffffff)) throw new FieldOverflow(`${v} does not fit 32 bits`);
    this.view.setUint32(at, v);
  }

  /** An unsigned integer big-endian in n bytes (n up to 8, v up to 2^53). */
  uint(v: number, n: number): void {
    this.room(n);
    let lo = v % 0x100000000;
    let hi = (v - lo) / 0x100000000;
    for (let i = n - 1; i >= 0; i--) {
      if (i >= n - 4) {
        this.buf[this.pos + i] = lo & 0xff;
        lo >>>= 8;
      } else {
        this.buf[this.pos + i] = hi & 0xff;
        hi >>>= 8;
      }
    }
    this.pos += n;
  }

  f64(v: number): void {
    this.room(8);
    this.view.setFloat64(this.pos, v);
    this.pos += 8;
  }

  zeros(n: number): void {
    this.room(n);
    this.buf.fill(0, this.pos, this.pos + n);
    this.pos += n;
  }

  bytes(b: Uint8Array): void {
    this.room(b.length);
    this.buf.set(b, this.pos);
    this.pos += b.length;
  }

  /** ASCII text, one byte a character. */
  ascii(s: string): void {
    this.room(s.length);
    for (let i = 0; i < s.length; i++) this.buf[this.pos++] = s.charCodeAt(i) & 0x7f;
  }

  /** What has been written (the buffer itself when it was filled exactly). */
  done(): Uint8Array {
    return this.pos === this.buf.length ? this.buf : this.buf.subarray(0, this.pos);
  }
}
