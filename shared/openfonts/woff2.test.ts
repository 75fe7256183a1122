// The WOFF2 reader against the reference decoder (woff2_decompress) on shipped
// files, checked by ots-sanitize, and against damaged files.
import { describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { brotliDecompressSync } from 'node:zlib';
import { parse } from 'opentype.js';
import { rebuildHmtx, woff2ToSfnt } from './woff2';

const ROOT = resolve(import.meta.dirname, '../..');
const brotli = (d: Uint8Array): Uint8Array => new Uint8Array(brotliDecompressSync(d));
const dir = mkdtempSync(join(tmpdir(), 'kernwell-woff2-'));

/** The reference decoder's TrueType for a WOFF2 file. */
function reference(file: string): Uint8Array {
  const copy = join(dir, file.split('/').pop()!);
  copyFileSync(file, copy);
  execFileSync('woff2_decompress', [copy], { stdio: 'ignore' });
  return new Uint8Array(readFileSync(copy.replace(/\.woff2$/, '.ttf')));
}

type Pt = { x: number; y: number; onCurve: boolean; lastPointOfContour?: boolean };
const pointsOf = (g: { points?: Pt[] }): string => (g.points ?? []).map((p) => `${p.x},${p.y}${p.onCurve ? '' : '~'}${p.lastPointOfContour ? '|' : ''}`).join(' ');

interface TestGlyph {
  points?: Pt[]; advanceWidth: number; leftSideBearing: number; xMin: number; yMax: number;
  getPath(x: number, y: number, size: number, options?: object, font?: TestFont): { toPathData(d: number): string };
}
interface TestFont { glyphs: { length: number; get(i: number): TestGlyph }; tables: Record<string, unknown> }

const tables = (b: Uint8Array): Map<string, Uint8Array> => {
  const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const out = new Map<string, Uint8Array>();
  for (let i = 0; i < v.getUint16(4); i++) {
    const at = 12 + 16 * i;
    const tag = String.fromCharCode(b[at], b[at + 1], b[at + 2], b[at + 3]);
    out.set(tag, b.subarray(v.getUint32(at + 8), v.getUint32(at + 8) + v.getUint32(at + 12)));
  }
  return out;
};

// Static and variable families, Latin and Latin Extended (composite accents), and a script.
const FILES = [
  '@fontsource/poppins/files/poppins-latin-700-normal.woff2',
  '@fontsource/great-vibes/files/great-vibes-latin-ext-400-normal.woff2',
  '@fontsource-variable/inter/files/inter-latin-wght-normal.woff2',
  '@fontsource-variable/eb-garamond/files/eb-garamond-latin-ext-wght-normal.woff2',
];

describe('reading WOFF2', () => {
  it.each(FILES)('%s: the same outlines, metrics and tables as the reference decoder, and it passes ots-sanitize', async (rel) => {
    const file = join(ROOT, 'node_modules', rel);
    const mine = await woff2ToSfnt(new Uint8Array(readFileSync(file)), brotli);
    const ref = reference(file);
    const out = join(dir, 'mine.ttf');
    writeFileSync(out, mine);
    execFileSync('ots-sanitize', [out], { stdio: 'pipe' });

    const [a, b] = [tables(mine), tables(ref)];
    expect([...a.keys()].sort()).toEqual([...b.keys()].sort());
    // Tables stored as they were come back byte for byte; hmtx is rebuilt and must match too.
    for (const [tag, data] of b) if (tag !== 'glyf' && tag !== 'loca' && tag !== 'head') expect(Buffer.compare(a.get(tag)!, data), tag).toBe(0);

    const fa = parse(mine.buffer as ArrayBuffer) as unknown as TestFont, fb = parse(ref.buffer as ArrayBuffer) as unknown as TestFont;
    expect(fa.glyphs.length).toBe(fb.glyphs.length);
    const variable = !!fb.tables.fvar;
    for (let i = 0; i < fb.glyphs.length; i++) {
      const ga = fa.glyphs.get(i), gb = fb.glyphs.get(i);
      expect(pointsOf(ga), `glyph ${i}`).toBe(pointsOf(gb));
      expect([ga.advanceWidth, ga.leftSideBearing, ga.xMin, ga.yMax], `glyph ${i}`).toEqual([gb.advanceWidth, gb.leftSideBearing, gb.xMin, gb.yMax]);
      if (variable) {
        // The point order and count carry the variations: a bold instance must agree too.
        const bold = { variation: { wght: 700 } };
        expect(ga.getPath(0, 0, 1000, bold, fa).toPathData(2), `glyph ${i} bold`).toBe(gb.getPath(0, 0, 1000, bold, fb).toPathData(2));
      }
    }
  });

  const GOOD = new Uint8Array(readFileSync(join(ROOT, 'node_modules', FILES[0])));
  const cut = (n: number): Uint8Array => GOOD.slice(0, n);
  const poke = (at: number, v: number): Uint8Array => { const c = GOOD.slice(); c[at] = v; return c; };
  it.each([
    ['a WOFF 1.0 signature', poke(3, 0x46), /does not start as WOFF2/],
    ['a header cut short', cut(30), /ends early/],
    ['a directory cut short', (() => { const c = cut(52); new DataView(c.buffer).setUint32(8, 52); return c; })(), /ends early/],
    ['compressed data cut short', cut(GOOD.length - 200), /./],
    ['a table count of zero', (() => { const c = GOOD.slice(); c[12] = 0; c[13] = 0; return c; })(), /header does not add up/],
    ['a claimed size beyond the limit', (() => { const c = GOOD.slice(); new DataView(c.buffer).setUint32(16, 0x7fffffff); return c; })(), /header does not add up/],
  ] as const)('%s is refused with an error', async (_, bytes, message) => {
    await expect(woff2ToSfnt(bytes, brotli)).rejects.toThrow(message);
  });

  it('a Brotli stream that unpacks to another length than the tables claim is refused', async () => {
    await expect(woff2ToSfnt(GOOD, (d) => brotli(d).subarray(0, 100))).rejects.toThrow(/do not add up/);
  });

  // Three glyphs, two full metrics; the left edges are -5, 20 and 7.
  const u16 = (...v: number[]): number[] => v.flatMap((x) => [(x >> 8) & 0xff, x & 0xff]);
  it.each([
    ['every bearing given', 0, [0, ...u16(500, 600, 1, 2, 3)], [500, 1, 600, 2, 3]],
    ['the proportional bearings left out', 1, [1, ...u16(500, 600, 3)], [500, -5, 600, 20, 3]],
    ['the monospaced bearings left out', 2, [2, ...u16(500, 600, 1, 2)], [500, 1, 600, 2, 7]],
    ['all bearings left out', 3, [3, ...u16(500, 600)], [500, -5, 600, 20, 7]],
  ])('transformed metrics, %s: the left edges stand in', (_, __, bytes, want) => {
    const out = rebuildHmtx(new Uint8Array(bytes), 3, 2, Int16Array.from([-5, 20, 7]));
    const v = new DataView(out.buffer);
    expect(Array.from({ length: 5 }, (_, i) => v.getInt16(i * 2))).toEqual(want);
  });
});
