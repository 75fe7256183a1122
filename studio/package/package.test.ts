import { describe, expect, it } from 'vitest';
import * as opentype from 'opentype.js';
import { brotliDecompressSync, inflateSync } from 'node:zlib';
import { createGlyphEngine } from '../glyphs';
import type { Contour } from '../glyphs/types';
import { readTables } from '../builder/sfnt';
import { familyProject } from '../builder/test-family';
import type { Serialiser } from '../builder/types';
import { buildPackage, fileNameForm, installText } from './package';
import { cubicToQuads, postTable, ttContours } from './truetype';
import { glifFileName, plist, xmlText } from './ufo';
import { brotliStored, toWoff, toWoff2 } from './woff';
import { crc32, zipBytes } from './zip';

const ot = opentype as unknown as Serialiser;
type P = [number, number];

function cubic(p: P[], t: number): P {
  const u = 1 - t;
  return [0, 1].map((k) => u * u * u * p[0][k] + 3 * u * u * t * p[1][k] + 3 * u * t * t * p[2][k] + t * t * t * p[3][k]) as P;
}

describe('cubic to quadratics', () => {
  it.each([
    ['nearly straight', [[0, 0], [100, 1], [200, -1], [300, 0]], 1, 1],
    ['a quarter circle', [[0, 0], [0, 276], [224, 500], [500, 500]], 2, 4],
    ['a full S-curve', [[0, 0], [600, 0], [-300, 700], [300, 700]], 3, 12],
  ])('%s needs %i to %i quadratics and stays within 1 unit', (_, pts, lo, hi) => {
    const p = pts as P[];
    const qs = cubicToQuads(p[0], p[1], p[2], p[3], 1);
    expect(qs.length).toBeGreaterThanOrEqual(lo);
    expect(qs.length).toBeLessThanOrEqual(hi);
    // the quadratics pass within the tolerance of the cubic, sampled finely
    let start = p[0];
    qs.forEach(([c, end], k) => {
      for (let s = 0; s <= 1; s += 0.125) {
        const u = 1 - s;
        const q: P = [u * u * start[0] + 2 * u * s * c[0] + s * s * end[0], u * u * start[1] + 2 * u * s * c[1] + s * s * end[1]];
        const at = cubic(p, (k + s) / qs.length);
        expect(Math.hypot(q[0] - at[0], q[1] - at[1])).toBeLessThan(1.05);
      }
      start = end;
    });
    expect(start[0]).toBeCloseTo(p[3][0], 9);
  });
});

describe('TrueType points', () => {
  const square: Contour = { x: 0, y: 0, segs: [{ t: 'L', x: 100, y: 0 }, { t: 'L', x: 100, y: 100 }, { t: 'L', x: 0, y: 100 }, { t: 'L', x: 0, y: 0 }] };

  it('keeps no duplicate closing point and turns outer contours clockwise', () => {
    const [pts] = ttContours([square]);
    expect(pts.map((q) => [q.x, q.y])).toEqual([[0, 0], [0, 100], [100, 100], [100, 0]]);
    let area = 0;
    for (let i = 0; i < pts.length; i++) {
      const a = pts[i], b = pts[(i + 1) % pts.length];
      area += a.x * b.y - b.x * a.y;
    }
    expect(area).toBeLessThan(0);
  });

  it('drops repeated points and leaves out contours of fewer than 3 points', () => {
    const c: Contour = { x: 0, y: 0, segs: [{ t: 'L', x: 0.2, y: 0.1 }, { t: 'L', x: 50, y: 0 }, { t: 'L', x: 50.4, y: 0 }, { t: 'L', x: 0, y: 0 }] };
    expect(ttContours([c])).toEqual([]);
    expect(ttContours([{ ...square, segs: [...square.segs.slice(0, 2), { t: 'L', x: 100, y: 100 }, ...square.segs.slice(2)] }])[0]).toHaveLength(4);
  });

  it('writes post names outside printable ASCII with "_", 63 characters at most', () => {
    const t = postTable(['.notdef', 'A', 'é-glyph', 'x'.repeat(80)], 12, -100, 50, false);
    expect((t[32] << 8) | t[33]).toBe(4);
    expect([(t[34] << 8) | t[35], (t[36] << 8) | t[37], (t[38] << 8) | t[39], (t[40] << 8) | t[41]]).toEqual([0, 36, 258, 259]);
    const names = new TextDecoder().decode(t.subarray(42));
    expect(names).toBe('\x07_-glyph' + '\x3f' + 'x'.repeat(63));
  });
});

describe('UFO pieces', () => {
  it.each([
    ['A', 'A_.glif'],
    ['a', 'a.glif'],
    ['.notdef', '_notdef.glif'],
    ['f_i', 'f_i.glif'],
    ['T_H', 'T__H_.glif'],
    ['con', '_con.glif'],
    ['com1.alt', '_com1.alt.glif'],
    ['a/b:c*"?', 'a_b_c___.glif'],
    ['tab\there', 'tab_here.glif'],
  ])('glyph %j is stored as %s', (name, file) => {
    expect(glifFileName(name, new Set())).toBe(file);
  });

  it('numbers names that clash when case is ignored', () => {
    const taken = new Set<string>();
    expect(glifFileName('ab', taken)).toBe('ab.glif');
    expect(glifFileName('ab', taken)).toBe('ab000000000000001.glif');
    expect(glifFileName('ab', taken)).toBe('ab000000000000002.glif');
  });

  it('writes real booleans, integers, reals and arrays, and strips control characters', () => {
    const text = plist({ a: true, b: false, n: 3, r: -12.5, list: [1, 2], s: 'x\u0001<&>"y' });
    expect(text).toContain('<key>a</key>\n\t<true/>');
    expect(text).toContain('<false/>');
    expect(text).toContain('<integer>3</integer>');
    expect(text).toContain('<real>-12.5</real>');
    expect(text).toContain('<array>\n\t\t<integer>1</integer>');
    expect(text).toContain('<string>x&lt;&amp;&gt;&quot;y</string>');
    expect(xmlText('a\u0000b\u001fc\u007f')).toBe('abc');
  });
});

describe('web fonts', () => {
  const engine = createGlyphEngine(familyProject() as never);

  it('writes stored Brotli blocks that a real decoder reads back', () => {
    const data = new Uint8Array(150000);
    for (let i = 0; i < data.length; i++) data[i] = (i * 7919) & 0xff;
    expect(Buffer.from(brotliDecompressSync(brotliStored(data))).equals(Buffer.from(data))).toBe(true);
    expect(brotliDecompressSync(brotliStored(new Uint8Array(0))).length).toBe(0);
  });

  it('keeps each WOFF table compressed only when that is smaller, and the originals come back', async () => {
    const pkg = await buildPackage(familyProject(), { engine, serialiser: ot, pause: async () => {}, brotli: null });
    const font = pkg.files.find((f) => f.name.endsWith('Regular.otf'))?.data as Uint8Array;
    const woff = await toWoff(font);
    const v = new DataView(woff.buffer, woff.byteOffset);
    const src = readTables(font).tables;
    expect(v.getUint32(0)).toBe(0x774f4646);
    expect(v.getUint32(8)).toBe(woff.length);
    for (let i = 0; i < v.getUint16(12); i++) {
      const r = 44 + 20 * i;
      const tag = String.fromCharCode(...woff.subarray(r, r + 4));
      const off = v.getUint32(r + 4), len = v.getUint32(r + 8), orig = v.getUint32(r + 12);
      const stored = woff.subarray(off, off + len);
      const back = len < orig ? new Uint8Array(inflateSync(stored)) : stored;
      expect(Buffer.from(back).equals(Buffer.from(src.get(tag) as Uint8Array)), tag).toBe(true);
    }
    const w2 = toWoff2(font, null);
    expect(new DataView(w2.buffer).getUint32(8)).toBe(w2.length);
    expect(w2.length % 4).toBe(0);
  });
});

describe('the package', () => {
  it('with one style and only .otf chosen holds the .otf and the install text', async () => {
    const p = familyProject('Solo Font');
    p.fam = { base: 400, weights: [], italic: false, slant: 0, delta: {} };
    p.fmt = { ttf: false, web: false, ufo: false, hint: false };
    const shown: string[] = [];
    const pkg = await buildPackage(p, { engine: createGlyphEngine(p as never), serialiser: ot, pause: async () => {}, progress: (t) => shown.push(t) });
    expect(pkg.name).toBe('SoloFont.zip');
    expect(pkg.files.map((f) => f.name)).toEqual(['SoloFont/Desktop/SoloFont-Regular.otf', 'SoloFont/How to install.txt']);
    expect(shown).toEqual(['Building Regular, 1 of 1']);
    expect(pkg.files[1].data).toBe('Solo Font\r\n\r\nDesktop: install the .otf files. On a Mac, double-click each one and choose Install Font. On Windows, right-click and choose Install.\r\n');
  });

  it('leaves the WOFF files and their CSS entries out without a zlib compressor', async () => {
    const p = familyProject();
    p.fmt = { ttf: false, web: true, ufo: false, hint: false };
    const pkg = await buildPackage(p, { engine: createGlyphEngine(p as never), serialiser: ot, pause: async () => {}, deflate: null });
    expect(pkg.files.some((f) => f.name.endsWith('.woff'))).toBe(false);
    expect(pkg.files.filter((f) => f.name.endsWith('.woff2'))).toHaveLength(4);
    const css = pkg.files.find((f) => f.name.endsWith('.css'))?.data as string;
    expect(css).not.toContain('format("woff")');
    expect(css.split('\n\n')).toHaveLength(4);
    expect(css).toContain('font-style: italic;');
  });

  it('stops at a style that fails and saves nothing', async () => {
    const p = familyProject();
    await expect(buildPackage(p, { engine: createGlyphEngine(p as never), serialiser: null, pause: async () => {} })).rejects.toThrow("The font engine didn't load.");
  });

  it.each([
    ['My Font!', 'MyFont'],
    ['  ', 'Untitled'],
    ['Ñandú 2', 'Nandu2'],
    ['Ωμέγα Σχέδιο', 'OmegaSchedio'],
    ['Шрифт', 'Shrift'],
  ])('the file-name form of %j is %s', (name, form) => {
    expect(fileNameForm(name)).toBe(form);
  });

  it('writes every install line the formats call for', () => {
    const t = installText('X', { ttf: true, web: true, ufo: true, hint: true }, 'X.css');
    const lines = t.split('\r\n');
    expect(lines).toHaveLength(7);
    expect(lines[6]).toBe('');
    expect(lines[4]).toBe('Web: upload the Web folder and add X.css to your pages. It sets up every style under one family name.');
  });
});

describe('zip', () => {
  it('computes the standard CRC-32', () => {
    expect(crc32(new TextEncoder().encode('123456789'))).toBe(0xcbf43926);
    expect(crc32(new Uint8Array(0))).toBe(0);
  });

  it('stores names as UTF-8 with the UTF-8 flag and the data unchanged', () => {
    const z = zipBytes([{ name: 'ñ/a.txt', data: 'hé' }, { name: 'b.bin', data: new Uint8Array([1, 2, 3]) }]);
    const v = new DataView(z.buffer);
    expect(v.getUint32(0, true)).toBe(0x04034b50);
    expect(v.getUint16(6, true)).toBe(0x0800);
    expect(v.getUint16(12, true)).toBe(0x21);
    expect(v.getUint16(26, true)).toBe(8);
    const end = z.length - 22;
    expect(v.getUint32(end, true)).toBe(0x06054b50);
    expect(v.getUint16(end + 10, true)).toBe(2);
    expect(() => zipBytes([{ name: '', data: 'x' }])).toThrow();
  });
});
