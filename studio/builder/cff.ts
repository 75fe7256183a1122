// The CFF table: Type 2 charstrings, dictionaries, INDEX structures and strings.
import type { PathContour } from './outline';
import { toAscii } from './ascii';
import { CFF_STANDARD_STRINGS } from './standard-names';
import { Bytes } from './sfnt';
import type { GlyphHints } from './types';

/** The Type 2 argument stack limit. */
export const ARG_STACK = 48;

const STANDARD_SID = new Map<string, number>();
CFF_STANDARD_STRINGS.forEach((s, i) => STANDARD_SID.set(s, i));

/** A string as CFF keeps it: printable ASCII only, transliterated ("©" as "(c)", Greek and Cyrillic in Latin letters). */
export const cffString = (s: string): string => toAscii(s);

/** Writes a number into a charstring. */
function csNum(out: number[], v: number): void {
  if (Number.isInteger(v) && v >= -107 && v <= 107) out.push(v + 139);
  else if (Number.isInteger(v) && v >= 108 && v <= 1131) {
    const w = v - 108;
    out.push((w >> 8) + 247, w & 0xff);
  } else if (Number.isInteger(v) && v >= -1131 && v <= -108) {
    const w = -v - 108;
    out.push((w >> 8) + 251, w & 0xff);
  } else if (Number.isInteger(v) && v >= -32768 && v <= 32767) {
    const w = v < 0 ? v + 0x10000 : v;
    out.push(28, (w >> 8) & 0xff, w & 0xff);
  } else {
    let f = Math.round(v * 65536);
    if (f < 0) f += 0x100000000;
    out.push(255, (f >>> 24) & 0xff, (f >>> 16) & 0xff, (f >>> 8) & 0xff, f & 0xff);
  }
}

/** Writes a number into a dictionary (integers, or reals for fractions). */
function dictNum(out: number[], v: number): void {
  if (!Number.isInteger(v)) {
    let s = String(Math.round(v * 1e6) / 1e6);
    if (/e/i.test(s)) s = v.toFixed(6);
    const nib: number[] = [];
    for (const ch of s) {
      if (ch >= '0' && ch <= '9') nib.push(ch.charCodeAt(0) - 48);
      else if (ch === '.') nib.push(0xa);
      else if (ch === '-') nib.push(0xe);
    }
    nib.push(0xf);
    if (nib.length % 2) nib.push(0xf);
    out.push(30);
    for (let i = 0; i < nib.length; i += 2) out.push((nib[i] << 4) | nib[i + 1]);
    return;
  }
  if (v >= -107 && v <= 107) out.push(v + 139);
  else if (v >= 108 && v <= 1131) {
    const w = v - 108;
    out.push((w >> 8) + 247, w & 0xff);
  } else if (v >= -1131 && v <= -108) {
    const w = -v - 108;
    out.push((w >> 8) + 251, w & 0xff);
  } else if (v >= -32768 && v <= 32767) {
    const w = v < 0 ? v + 0x10000 : v;
    out.push(28, (w >> 8) & 0xff, w & 0xff);
  } else dictNum5(out, v);
}

/** A dictionary integer always five bytes long. */
function dictNum5(out: number[], v: number): void {
  const w = v < 0 ? v + 0x100000000 : v;
  out.push(29, (w >>> 24) & 0xff, (w >>> 16) & 0xff, (w >>> 8) & 0xff, w & 0xff);
}

/**
 * The Type 2 charstring of one glyph: width, hints, contours, endchar. Hints beyond
 * what the argument stack holds are left out (the first ones, in ascending order, stay).
 */
export function charstring(paths: PathContour[], adv: number, hints?: GlyphHints | null): number[] {
  const out: number[] = [];
  let width = adv !== 0;
  const withWidth = (): void => {
    if (width) { csNum(out, adv); width = false; }
  };
  if (hints) {
    for (const [list, op] of [[hints.h, 1], [hints.v, 3]] as const) {
      if (!list.length) continue;
      const room = Math.floor((ARG_STACK - (width ? 1 : 0)) / 2);
      withWidth();
      let prev = 0;
      for (const s of list.slice(0, room)) {
        csNum(out, s.pos - prev);
        csNum(out, s.width);
        prev = s.pos + s.width;
      }
      out.push(op);
    }
  }
  let cx = 0, cy = 0;
  for (const c of paths) {
    withWidth();
    csNum(out, c.x - cx);
    csNum(out, c.y - cy);
    out.push(21);
    cx = c.x;
    cy = c.y;
    const segs = c.segs.slice();
    const tail = segs[segs.length - 1];
    if (tail && tail.length === 2 && tail[0] === c.x && tail[1] === c.y) segs.pop();
    let i = 0;
    while (i < segs.length) {
      if (segs[i].length === 2) {
        let n = 0;
        while (i < segs.length && segs[i].length === 2) {
          const [x, y] = segs[i++];
          if (x === cx && y === cy) continue;
          csNum(out, x - cx);
          csNum(out, y - cy);
          cx = x;
          cy = y;
          if (++n === 24) { out.push(5); n = 0; }
        }
        if (n) out.push(5);
      } else {
        let n = 0;
        while (i < segs.length && segs[i].length === 6) {
          const s = segs[i++];
          csNum(out, s[0] - cx); csNum(out, s[1] - cy);
          csNum(out, s[2] - s[0]); csNum(out, s[3] - s[1]);
          csNum(out, s[4] - s[2]); csNum(out, s[5] - s[3]);
          cx = s[4];
          cy = s[5];
          if (++n === 8) { out.push(8); n = 0; }
        }
        if (n) out.push(8);
      }
    }
  }
  withWidth();
  out.push(14);
  return out;
}

/** An INDEX of byte blocks. */
export function cffIndex(items: ArrayLike<number>[]): Uint8Array {
  if (!items.length) return new Uint8Array([0, 0]);
  let data = 0;
  for (const it of items) data += it.length;
  const offSize = data + 1 < 0x100 ? 1 : data + 1 < 0x10000 ? 2 : data + 1 < 0x1000000 ? 3 : 4;
  const b = new Bytes(3 + (items.length + 1) * offSize + data);
  b.u16(items.length).u8(offSize);
  const off = (v: number): void => {
    for (let k = offSize - 1; k >= 0; k--) b.u8((v >>> (8 * k)) & 0xff);
  };
  let at = 1;
  off(at);
  for (const it of items) { at += it.length; off(at); }
  for (const it of items) b.bytes(it);
  return b.done();
}

const ascii = (s: string): number[] => Array.from(s, (ch) => ch.charCodeAt(0));

export interface CffFont {
  postscript: string;
  version: string;
  notice: string;
  fullName: string;
  familyName: string;
  weight: string;
  fixedPitch: boolean;
  italicAngle: number;
  underlinePosition: number;
  underlineThickness: number;
  bbox: [number, number, number, number];
  /** Glyph names in font order, ".notdef" first. */
  names: string[];
  charstrings: number[][];
  /** With hinting: the alignment zones and standard stems. */
  priv?: { blue: number[]; other: number[]; stdHW: number; stdVW: number } | null;
}

/** The whole "CFF " table. */
export function cffTable(f: CffFont): Uint8Array {
  const strings: string[] = [];
  const own = new Map<string, number>();
  const sid = (raw: string): number => {
    const s = cffString(raw);
    const std = STANDARD_SID.get(s);
    if (std !== undefined) return std;
    let id = own.get(s);
    if (id === undefined) {
      id = 391 + strings.length;
      own.set(s, id);
      strings.push(s);
    }
    return id;
  };

  const topDict = (charsetOff: number, csOff: number, privSize: number, privOff: number): number[] => {
    const d: number[] = [];
    const op = (...codes: number[]): void => { d.push(...codes); };
    dictNum(d, sid(f.version)); op(0);
    dictNum(d, sid(f.notice)); op(1);
    dictNum(d, sid(f.fullName)); op(2);
    dictNum(d, sid(f.familyName)); op(3);
    dictNum(d, sid(f.weight)); op(4);
    if (f.fixedPitch) { dictNum(d, 1); op(12, 1); }
    if (f.italicAngle) { dictNum(d, f.italicAngle); op(12, 2); }
    dictNum(d, Math.round(f.underlinePosition)); op(12, 3);
    dictNum(d, Math.round(f.underlineThickness)); op(12, 4);
    for (const v of f.bbox) dictNum(d, Math.round(v));
    op(5);
    dictNum5(d, charsetOff); op(15);
    dictNum5(d, csOff); op(17);
    dictNum5(d, privSize); dictNum5(d, privOff); op(18);
    return d;
  };

  const priv: number[] = [];
  if (f.priv) {
    const deltas = (vals: number[], code: number): void => {
      if (!vals.length) return;
      let prev = 0;
      for (const v of vals) { dictNum(priv, Math.round(v) - prev); prev = Math.round(v); }
      priv.push(code);
    };
    deltas(f.priv.blue, 6);
    deltas(f.priv.other, 7);
    if (f.priv.stdHW) { dictNum(priv, Math.round(f.priv.stdHW)); priv.push(10); }
    if (f.priv.stdVW) { dictNum(priv, Math.round(f.priv.stdVW)); priv.push(11); }
  }

  // The first pass collects the strings; the dictionary's length does not depend on the offsets.
  topDict(0, 0, 0, 0);
  const charset: number[] = [0];
  for (let i = 1; i < f.names.length; i++) {
    const id = sid(f.names[i]);
    charset.push((id >> 8) & 0xff, id & 0xff);
  }
  const nameIndex = cffIndex([ascii(cffString(f.postscript))]);
  const stringIndex = cffIndex(strings.map(ascii));
  const gsubrs = new Uint8Array([0, 0]);
  const charStrings = cffIndex(f.charstrings);
  const topLen = cffIndex([topDict(0, 0, 0, 0)]).length;
  const charsetOff = 4 + nameIndex.length + topLen + stringIndex.length + gsubrs.length;
  const csOff = charsetOff + charset.length;
  const privOff = csOff + charStrings.length;
  const topIndex = cffIndex([topDict(charsetOff, csOff, priv.length, privOff)]);
  const b = new Bytes(privOff + priv.length);
  b.u8(1).u8(0).u8(4).u8(4);
  b.bytes(nameIndex).bytes(topIndex).bytes(stringIndex).bytes(gsubrs).bytes(charset).bytes(charStrings).bytes(priv);
  return b.done();
}
