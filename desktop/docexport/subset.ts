// Fonts for the PDF writer: each document font's glyphs that the pages use,
// shaped as the page sets each word, and written as a subset font with the
// studio's own charstring writer (a CID-keyed CFF), with the map from glyphs
// back to the characters they stand for.
import { cffIndex, charstring } from '../../studio/builder/cff';
import type { PathContour } from '../../studio/builder/outline';
import type { DocFont, OtCommand } from '../docfonts/types';
import { fromFont, SHAPING } from './paths';

/** Units of the subset fonts: every glyph is written at 1000 to the em. */
export const EM = 1000;

/** A word shaped in its font: subset glyph ids and where each starts, in thousandths of the size. */
export interface Shaped {
  gids: number[];
  /** Each glyph's start from the word's start. */
  at: number[];
  /** Its glyphs could not be matched to its characters: it reads back as a whole. */
  whole?: boolean;
}

const ALEF = /[\u0622\u0623\u0625\u0627]/u;

/**
 * The characters of each glyph of an Arabic word set left to right as shown:
 * the letters in reverse, a lam and alef joined in one glyph read as both (as
 * shown, like every other letter of the word: readers turn the whole word
 * round); null when the glyphs do not match the letters so.
 */
function shownRtl(chars: string[], count: number): string[] | null {
  const seen = chars.slice().reverse();
  let spare = seen.length - count;
  const out: string[] = [];
  for (let c = 0; c < seen.length; ) {
    if (spare > 0 && ALEF.test(seen[c]) && seen[c + 1] === '\u0644') {
      out.push(seen[c] + seen[c + 1]);
      c += 2;
      spare--;
    } else out.push(seen[c++]);
  }
  return out.length === count ? out : null;
}

interface SubsetGlyph {
  /** The glyph's index in the document font. */
  index: number;
  /** Advance in thousandths of the em. */
  adv: number;
  /** The characters it stands for. */
  text: string;
}

type OtGlyphFull = { index: number; advanceWidth?: number; path?: { commands?: OtCommand[] } };
type OtFontFull = DocFont['ot'] & {
  glyphs?: { get(i: number): OtGlyphFull | undefined; length?: number };
  stringToGlyphs?(s: string, options?: unknown): OtGlyphFull[];
  tables?: { os2?: { sCapHeight?: number }; head?: { xMin: number; yMin: number; xMax: number; yMax: number } };
};

/** The glyphs of one document font that a PDF uses. */
export class FontSubset {
  readonly font: DocFont;
  readonly glyphs: SubsetGlyph[] = [{ index: 0, adv: 0, text: '' }];
  private readonly byIndex = new Map<number, number>();
  private readonly words = new Map<string, Shaped>();
  private readonly ot: OtFontFull;
  private readonly k: number;

  constructor(font: DocFont) {
    this.font = font;
    this.ot = font.ot as OtFontFull;
    this.k = EM / (Number(this.ot.unitsPerEm) || 1000);
    // Reading a glyph's outline is how a font that cannot be embedded shows itself: fail here, not halfway.
    if (typeof this.ot.glyphs?.get !== 'function') throw new Error('no glyphs');
  }

  /**
   * The word (its cased text) shaped as the page sets it, its glyphs added to
   * the subset. A word written right to left comes out left to right as shown;
   * its glyphs are not mapped back to characters (the word reads back whole).
   */
  shape(text: string, rtl = false): Shaped {
    const key = rtl ? `\u0001${text}` : text;
    const known = this.words.get(key);
    if (known) return known;
    const ot = this.ot;
    const glyphs: OtGlyphFull[] = [];
    const starts: number[] = [];
    // Sized at the em, positions come in font units.
    const upm = Number(ot.unitsPerEm) || 1000;
    ot.forEachGlyph(text, 0, 0, upm, SHAPING, (g, gx) => {
      glyphs.push(g as OtGlyphFull);
      starts.push(gx);
    });
    const chars = Array.from(text);
    const gidOf = (ch: string) => {
      try {
        return ot.charToGlyphIndex(ch);
      } catch {
        return -1;
      }
    };
    const covers = rtl ? shownRtl(chars, glyphs.length) : null;
    const out: Shaped = { gids: [], at: [], whole: rtl && !covers };
    let c = 0;
    for (let i = 0; i < glyphs.length; i++) {
      const g = glyphs[i];
      let text: string;
      if (rtl) text = covers ? covers[i] : '';
      else {
        // The characters this glyph stands for: one, or as many as a ligature took.
        let n = 1;
        if (i === glyphs.length - 1) n = Math.max(1, chars.length - c);
        else if (gidOf(chars[c]) !== g.index) {
          while (c + n < chars.length && gidOf(chars[c + n]) !== glyphs[i + 1].index) n++;
        }
        text = chars.slice(c, c + n).join('');
        c += n;
      }
      out.gids.push(this.gid(g, text));
      out.at.push(starts[i] * this.k);
    }
    this.words.set(key, out);
    return out;
  }

  private gid(g: OtGlyphFull, text: string): number {
    const have = this.byIndex.get(g.index);
    if (have !== undefined) return have;
    const gid = this.glyphs.length;
    this.glyphs.push({ index: g.index, adv: (Number(g.advanceWidth) || 0) * this.k, text });
    this.byIndex.set(g.index, gid);
    return gid;
  }

  /** Advance of a subset glyph in thousandths of the em. */
  adv(gid: number): number {
    return this.glyphs[gid]?.adv ?? 0;
  }

  /** A glyph's outline as the charstring writer takes it: contours in thousandths of the em, y up. */
  private contours(index: number): PathContour[] {
    const g = this.ot.glyphs!.get(index);
    const cmds = fromFont(g?.path?.commands ?? []);
    const k = this.k;
    const v = (n: number) => {
      const s = n * k;
      const r = Math.round(s);
      return Math.abs(s - r) < 1e-3 ? r : Math.round(s * 64) / 64;
    };
    const out: PathContour[] = [];
    let cur: PathContour | null = null;
    for (const c of cmds) {
      if (c.type === 'M') {
        cur = { x: v(c.x), y: v(c.y), segs: [] };
        out.push(cur);
      } else if (c.type === 'L' && cur) cur.segs.push([v(c.x), v(c.y)]);
      else if (c.type === 'C' && cur) cur.segs.push([v(c.x1), v(c.y1), v(c.x2), v(c.y2), v(c.x), v(c.y)]);
      else if (c.type === 'Z') cur = null;
    }
    return out;
  }

  /** The font's metrics for its descriptor, in thousandths of the em. */
  metrics(): { ascent: number; descent: number; capHeight: number; bbox: [number, number, number, number] } {
    const ot = this.ot;
    const k = this.k;
    const head = ot.tables?.head;
    const bbox: [number, number, number, number] = head ? [head.xMin, head.yMin, head.xMax, head.yMax].map((n) => Math.round(n * k)) as [number, number, number, number] : [0, Math.round(ot.descender * k), EM, Math.round(ot.ascender * k)];
    const cap = Number(ot.tables?.os2?.sCapHeight) || ot.ascender;
    return { ascent: Math.round(ot.ascender * k), descent: Math.round(ot.descender * k), capHeight: Math.round(cap * k), bbox };
  }

  /** Six capitals that name this subset: the same glyphs of the same font give the same tag. */
  tag(): string {
    let h = 2166136261;
    const feed = (s: string) => {
      for (let i = 0; i < s.length; i++) h = Math.imul(h ^ s.charCodeAt(i), 16777619) >>> 0;
    };
    feed(this.font.id + '|' + this.font.name);
    for (const g of this.glyphs) feed(`,${g.index}`);
    let tag = '';
    for (let i = 0; i < 6; i++) {
      tag += String.fromCharCode(65 + (h % 26));
      h = Math.floor(h / 26) ^ Math.imul(h, 31);
      h >>>= 0;
    }
    return tag;
  }

  /** The PostScript name of the subset: its tag, a plus, and the font's name in letters and digits. */
  postscript(): string {
    const base = this.font.name.replace(/[^A-Za-z0-9]/g, '') || 'Font';
    return `${this.tag()}+${base.slice(0, 50)}`;
  }

  /** The subset as a CID-keyed CFF font program: glyph ids are its CIDs. */
  cff(): Uint8Array {
    return cidCff(this.postscript(), this.metrics().bbox, this.glyphs.map((g, i) => (i === 0 ? [14] : charstring(this.contours(g.index), Math.round(g.adv)))));
  }

  /** The ToUnicode map: each glyph id to the characters it stands for. */
  toUnicode(): string {
    const rows: string[] = [];
    for (let gid = 1; gid < this.glyphs.length; gid++) {
      const text = this.glyphs[gid].text;
      if (!text) continue;
      rows.push(`<${hex4(gid)}> <${utf16Hex(text)}>`);
    }
    const out = [
      '/CIDInit /ProcSet findresource begin',
      '12 dict begin',
      'begincmap',
      '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
      '/CMapName /Adobe-Identity-UCS def',
      '/CMapType 2 def',
      '1 begincodespacerange',
      '<0000> <FFFF>',
      'endcodespacerange',
    ];
    for (let i = 0; i < rows.length; i += 100) {
      const part = rows.slice(i, i + 100);
      out.push(`${part.length} beginbfchar`, ...part, 'endbfchar');
    }
    out.push('endcmap', 'CMapName currentdict /CMap defineresource pop', 'end', 'end');
    return out.join('\n');
  }

  /** The /W array of the descendant font: every glyph's advance from glyph 1 on. */
  widths(): string {
    const ws: string[] = [];
    for (let gid = 1; gid < this.glyphs.length; gid++) ws.push(fmt(this.glyphs[gid].adv));
    return ws.length ? `[1 [${ws.join(' ')}]]` : '[]';
  }
}

/** Up to three decimals, no exponent. */
function fmt(v: number): string {
  const r = Math.round(v * 1000) / 1000;
  return r === 0 || !Number.isFinite(r) ? '0' : String(r);
}

export const hex4 = (n: number): string => n.toString(16).toUpperCase().padStart(4, '0');

/** A string's UTF-16 code units, big end first, as hexadecimal. */
export function utf16Hex(s: string): string {
  let out = '';
  for (let i = 0; i < s.length; i++) out += hex4(s.charCodeAt(i));
  return out;
}

/** A dictionary integer: the shortest form, or always five bytes. */
function dictInt(out: number[], v: number, five = false): void {
  if (!five && v >= -107 && v <= 107) out.push(v + 139);
  else if (!five && v >= 108 && v <= 1131) out.push(((v - 108) >> 8) + 247, (v - 108) & 0xff);
  else if (!five && v >= -1131 && v <= -108) out.push(((-v - 108) >> 8) + 251, (-v - 108) & 0xff);
  else if (!five && v >= -32768 && v <= 32767) out.push(28, (v >> 8) & 0xff, v & 0xff);
  else {
    const w = v < 0 ? v + 0x100000000 : v;
    out.push(29, (w >>> 24) & 0xff, (w >>> 16) & 0xff, (w >>> 8) & 0xff, w & 0xff);
  }
}

const ascii = (s: string): number[] => Array.from(s, (ch) => ch.charCodeAt(0) & 0x7f);

/**
 * A CID-keyed CFF font of the given charstrings (glyph 0 first): registry
 * Adobe, ordering Identity, each glyph's CID its own index, one font dictionary.
 */
export function cidCff(name: string, bbox: [number, number, number, number], charstrings: number[][]): Uint8Array {
  const n = charstrings.length;
  // Strings 391 on: the registry, the ordering and the font dictionary's name.
  const strings = cffIndex([ascii('Adobe'), ascii('Identity'), ascii(name)]);
  const nameIndex = cffIndex([ascii(name)]);
  const gsubrs = [0, 0];
  const charset: number[] = [0];
  for (let cid = 1; cid < n; cid++) charset.push((cid >> 8) & 0xff, cid & 0xff);
  const fdSelect = [3, 0, 1, 0, 0, 0, (n >> 8) & 0xff, n & 0xff];
  const glyphs = cffIndex(charstrings);
  // defaultWidthX 0, nominalWidthX 0: each charstring's first number is its advance.
  const priv = [139, 20, 139, 21];
  const top = (charsetOff: number, selectOff: number, glyphsOff: number, fdOff: number): number[] => {
    const d: number[] = [];
    dictInt(d, 391); dictInt(d, 392); dictInt(d, 0); d.push(12, 30);
    dictInt(d, n); d.push(12, 34);
    for (const v of bbox) dictInt(d, v);
    d.push(5);
    dictInt(d, charsetOff, true); d.push(15);
    dictInt(d, selectOff, true); d.push(12, 37);
    dictInt(d, glyphsOff, true); d.push(17);
    dictInt(d, fdOff, true); d.push(12, 36);
    return d;
  };
  const fontDict = (privOff: number): number[] => {
    const d: number[] = [];
    dictInt(d, 393); d.push(12, 38);
    dictInt(d, priv.length, true); dictInt(d, privOff, true); d.push(18);
    return d;
  };
  const topLen = cffIndex([top(0, 0, 0, 0)]).length;
  const charsetOff = 4 + nameIndex.length + topLen + strings.length + gsubrs.length;
  const selectOff = charsetOff + charset.length;
  const glyphsOff = selectOff + fdSelect.length;
  const fdOff = glyphsOff + glyphs.length;
  const fdLen = cffIndex([fontDict(0)]).length;
  const privOff = fdOff + fdLen;
  const parts: ArrayLike<number>[] = [[1, 0, 4, 4], nameIndex, cffIndex([top(charsetOff, selectOff, glyphsOff, fdOff)]), strings, gsubrs, charset, fdSelect, glyphs, cffIndex([fontDict(privOff)]), priv];
  let size = 0;
  for (const p of parts) size += p.length;
  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}
