import { describe, expect, it } from 'vitest';
import * as opentype from 'opentype.js';
import { newProject } from '../../shared/library/project';
import type { FontProject } from '../../shared/library/types';
import { createGlyphEngine, styleList } from '../glyphs';
import type { Contour, Style } from '../glyphs/types';
import { buildStyle, kerningPairs, styleGlyphs } from './build';
import { ARG_STACK, charstring } from './cff';
import { alignmentZones } from './hints';
import { styleNames } from './names';
import { toPaths } from './outline';
import { checksum, getU16, readTables } from './sfnt';
import { familyProject } from './test-family';
import { MSG_NO_ENGINE, type Serialiser } from './types';

const ot = opentype as unknown as Serialiser;
const cp = (s: string): number => s.codePointAt(0) as number;
const style = (w: number, it: boolean, name: string): Style => ({ key: w + (it ? 'i' : ''), w, it, delta: 0, slant: it ? 12 : 0, name });

function build(p: FontProject, key?: string, opts = {}) {
  const engine = createGlyphEngine(p as never);
  const st = engine.styleList().find((s) => s.key === (key ?? '400')) as Style;
  return buildStyle({ project: p, engine, serialiser: ot }, st, opts);
}

/** Decodes a Type 2 charstring into [operands, operator] steps. */
function decode(cs: number[]): [number[], number][] {
  const out: [number[], number][] = [];
  let args: number[] = [];
  for (let i = 0; i < cs.length;) {
    const b = cs[i];
    if (b >= 32 && b <= 246) { args.push(b - 139); i++; }
    else if (b >= 247 && b <= 250) { args.push((b - 247) * 256 + cs[i + 1] + 108); i += 2; }
    else if (b >= 251 && b <= 254) { args.push(-(b - 251) * 256 - cs[i + 1] - 108); i += 2; }
    else if (b === 28) { const v = (cs[i + 1] << 8) | cs[i + 2]; args.push(v >= 0x8000 ? v - 0x10000 : v); i += 3; }
    else if (b === 255) { const v = ((cs[i + 1] << 24) | (cs[i + 2] << 16) | (cs[i + 3] << 8) | cs[i + 4]) >> 0; args.push(v / 65536); i += 5; }
    else { out.push([args, b]); args = []; i++; }
  }
  return out;
}

describe('style names', () => {
  it.each([
    ['My Font', 700, true, 'Bold Italic', { family: 'My Font', subfamily: 'Bold Italic', full: 'My Font Bold Italic', postscript: 'MyFont-BoldItalic' }],
    ['Ñandú 2', 400, false, 'Regular', { family: 'Ñandú 2', subfamily: 'Regular', postscript: 'Nandu2-Regular' }],
    ['Ñandú 2', 800, false, 'ExtraBold', { family: 'Ñandú 2 ExtraBold', postscript: 'Nandu2-ExtraBold' }],
    ['Ωμέγα Σχέδιο', 400, false, 'Regular', { family: 'Ωμέγα Σχέδιο', full: 'Ωμέγα Σχέδιο Regular', postscript: 'OmegaSchedio-Regular' }],
    ['Шрифт Привет', 700, false, 'Bold', { family: 'Шрифт Привет', postscript: 'ShriftPrivet-Bold' }],
    ['ШРИФТ', 400, false, 'Regular', { postscript: 'SHRIFT-Regular' }],
    ['Æsc Łódź', 400, false, 'Regular', { postscript: 'AEscLodz-Regular' }],
    ['My Font', 300, false, 'Light', { family: 'My Font Light', subfamily: 'Regular', typoSubfamily: 'Light' }],
    ['My Font', 800, false, 'ExtraBold', { family: 'My Font ExtraBold', subfamily: 'Regular' }],
    ['My Font', 300, true, 'Light Italic', { family: 'My Font Light', subfamily: 'Italic', typoFamily: 'My Font' }],
    ['  ', 400, true, 'Italic', { family: 'Untitled', subfamily: 'Italic', postscript: 'Untitled-Italic' }],
    ['ÄÖÜ', 400, false, 'Regular', { postscript: 'AOU-Regular' }],
  ])('%s at %i (italic %s)', (name, w, it, stName, want) => {
    expect(styleNames({ name }, style(w, it, stName))).toMatchObject(want);
  });

  it('names a family in a script without a reading by a short hash of its name, never the same for two names', () => {
    const a = styleNames({ name: '字体' }, style(400, false, 'Regular')).postscript;
    const b = styleNames({ name: '书法' }, style(400, false, 'Regular')).postscript;
    expect(a).toMatch(/^Font[0-9A-Z]{6}-Regular$/);
    expect(b).toMatch(/^Font[0-9A-Z]{6}-Regular$/);
    expect(a).not.toBe(b);
    expect(styleNames({ name: '字体' }, style(400, false, 'Regular')).postscript).toBe(a);
  });

  it('keeps the PostScript name within 63 characters with the style suffix', () => {
    const n = styleNames({ name: 'A'.repeat(80) }, style(800, true, 'ExtraBold Italic'));
    expect(n.postscript.length).toBe(63);
    expect(n.postscript.endsWith('-ExtraBoldItalic')).toBe(true);
  });
});

describe('building one style', () => {
  it('throws the engine message without a serialiser', () => {
    const p = familyProject();
    const engine = createGlyphEngine(p as never);
    expect(() => buildStyle({ project: p, engine, serialiser: null }, engine.styleList()[0])).toThrow(MSG_NO_ENGINE);
  });

  it('makes the whole file sum to 0xB1B0AFBA', () => {
    for (const key of ['400', '700i']) {
      const b = build(familyProject(), key, { hint: true, ttf: true });
      expect(checksum(b.otf)).toBe(0xb1b0afba);
      expect(checksum(b.ttf as Uint8Array)).toBe(0xb1b0afba);
    }
  });

  it('builds an empty family as .notdef and space only', () => {
    const p = newProject();
    p.sets = {};
    const b = build(p);
    expect(b.glyphs.map((g) => [g.name, g.unicodes])).toEqual([['.notdef', []], ['space', [0x20, 0xa0]]]);
    expect(b.otf.length).toBeGreaterThan(100);
    expect([...readTables(b.otf).tables.keys()]).not.toContain('GPOS');
  });

  it('orders glyphs: .notdef, space, characters, ligatures, first alternates', () => {
    const b = build(familyProject());
    const names = b.glyphs.map((g) => g.name);
    expect(names.slice(0, 3)).toEqual(['.notdef', 'space', 'A']);
    expect(names.slice(-2)).toEqual(['f_i', 'o.ss01']);
    expect(names.filter((n) => n.startsWith('o.ss01'))).toHaveLength(1);
    expect(b.alts).toEqual([[b.index.get(cp('o')), names.indexOf('o.ss01')]]);
    expect(b.ligs).toEqual([{ first: b.index.get(cp('f')), rest: [b.index.get(cp('i'))], lig: names.indexOf('f_i') }]);
    expect(names).toContain('eacute');
  });

  it('maps the soft hyphen to the hyphen unless an also list claims it', () => {
    const p = familyProject();
    let b = build(p);
    expect(b.index.get(0xad)).toBe(b.index.get(cp('-')));
    p.also = { [cp('e')]: [0xad, 0x1e9d] };
    b = build(p);
    expect(b.index.get(0xad)).toBe(b.index.get(cp('e')));
    expect(b.glyphs[b.index.get(cp('-')) as number].unicodes).toEqual([cp('-')]);
  });

  it('maps no code point twice when U+00A0 has its own drawing', () => {
    const p = familyProject();
    p.glyphs![0xa0] = { hand: [{ tool: 'pen', size: 40, pts: [[0, 0], [10, 0]] }] };
    const b = build(p);
    const all = b.glyphs.flatMap((g) => g.unicodes);
    expect(new Set(all).size).toBe(all.length);
    expect(b.glyphs[1].unicodes).toEqual([0x20]);
    expect(b.glyphs[b.index.get(0xa0) as number].name).toBe('uni00A0');
  });

  it('renames a taken name with ".1"', () => {
    const p = familyProject();
    p.names = { [cp('V')]: 'A' };
    const names = build(p).glyphs.map((g) => g.name);
    expect(names.slice(2, 4)).toEqual(['A', 'A.1']);
  });

  it('writes the style bits, metrics and OS/2 version the bits need', () => {
    const p = familyProject();
    p.gap = 150;
    p.mono = false;
    const b = build(p, '700i');
    const t = readTables(b.otf).tables;
    const os2 = t.get('OS/2') as Uint8Array, head = t.get('head') as Uint8Array, hhea = t.get('hhea') as Uint8Array;
    expect(getU16(os2, 0)).toBe(4);
    expect(getU16(os2, 62)).toBe(1 | 32 | 128);
    expect(getU16(os2, 4)).toBe(700);
    expect(getU16(head, 44)).toBe(3);
    expect(getU16(hhea, 8)).toBe(150);
    expect(getU16(hhea, 18)).toBe(1000);
    expect(getU16(hhea, 20)).toBe(Math.round(1000 * Math.tan((12 * Math.PI) / 180)));
    expect(getU16(hhea, 34)).toBe(b.glyphs.length);
  });

  it('marks an 800 weight with neither bold bit nor bold subfamily', () => {
    const p = familyProject();
    p.fam = { base: 400, weights: [800], italic: false, slant: 0, delta: {} };
    const b = build(p, '800');
    const t = readTables(b.otf).tables;
    expect(getU16(t.get('OS/2') as Uint8Array, 62)).toBe(64 | 128);
    expect(getU16(t.get('head') as Uint8Array, 44)).toBe(0);
    expect(b.names.family).toBe('Test Hand ExtraBold');
  });
});

describe('kerning pairs', () => {
  it('lets the family rule move the accented letters, but an explicit pair keeps its value', () => {
    const p = familyProject();
    const b = build(p);
    const g = (s: string): number => b.index.get(cp(s)) as number;
    expect(b.pairs.get(g('A'))?.get(g('V'))).toBe(-80);
    expect(b.pairs.get(g('À'))?.get(g('V'))).toBe(-80);
    expect(b.pairs.get(g('Á'))?.get(g('V'))).toBe(-20);
    expect(b.pairs.get(g('V'))?.get(g('À'))).toBe(-70);
  });

  it('without the family rule each side stands for itself; zero pairs are skipped', () => {
    const p = familyProject();
    p.kernFam = false;
    p.kern!.push({ a: cp('H'), b: cp('O'), v: 0 });
    const { index } = styleGlyphs({ project: p, engine: createGlyphEngine(p as never), serialiser: ot }, styleList(p as never)[0]);
    const pairs = kerningPairs(p, index, [...index.keys()]);
    const count = [...pairs.values()].reduce((n, m) => n + m.size, 0);
    expect(count).toBe(3);
  });

  it('lets i stand for the dotless i under the family rule', () => {
    const p = familyProject();
    p.kern = [{ a: cp('i'), b: cp('n'), v: 30 }];
    const index = new Map([[cp('i'), 5], [0x131, 9], [cp('n'), 7]]);
    expect(kerningPairs(p, index, [...index.keys()]).get(9)?.get(7)).toBe(30);
  });
});

describe('charstrings', () => {
  it('writes a single straight contour as one rlineto run without the closing line', () => {
    const sq: Contour = { x: 10, y: 0, segs: [{ t: 'L', x: 110, y: 0 }, { t: 'L', x: 110, y: 100 }, { t: 'L', x: 10, y: 100 }, { t: 'L', x: 10, y: 0 }] };
    const ops = decode(charstring(toPaths([sq]), 200));
    expect(ops).toEqual([[[200, 10, 0], 21], [[100, 0, 0, 100, -100, 0], 5], [[], 14]]);
  });

  it('splits long runs of lines and curves at 24 and 8 per operator, skipping zero-length lines', () => {
    const segs = [] as Contour['segs'];
    for (let i = 1; i <= 30; i++) segs.push({ t: 'L', x: i * 10, y: i % 2 ? 5 : 0 }, { t: 'L', x: i * 10, y: i % 2 ? 5 : 0 });
    for (let i = 0; i < 10; i++) segs.push({ t: 'C', c1x: 300, c1y: 10 + i, c2x: 290, c2y: 20 + i, x: 280 - i * 10, y: 30 + i });
    const ops = decode(charstring(toPaths([{ x: 0, y: 0, segs }]), 0));
    expect(ops.map(([a, o]) => [o, a.length])).toEqual([[21, 2], [5, 48], [5, 12], [8, 48], [8, 12], [14, 0]]);
    for (const [a] of ops) expect(a.length).toBeLessThanOrEqual(ARG_STACK);
  });

  it('rounds quadratic curves in absolute coordinates so the pen never drifts', () => {
    const segs: Contour['segs'] = [];
    let x = 0.4;
    for (let i = 0; i < 40; i++) { segs.push({ t: 'Q', cx: x + 3.3, cy: 7.7, x: x + 6.6, y: 0.4 }); x += 6.6; }
    const ops = decode(charstring(toPaths([{ x: 0.4, y: 0.4, segs }]), 0));
    let px = 0, py = 0;
    const ends: number[][] = [];
    for (const [a, o] of ops) {
      if (o === 21) { px += a[0]; py += a[1]; }
      if (o === 8) for (let k = 0; k < a.length; k += 6) { px += a[k] + a[k + 2] + a[k + 4]; py += a[k + 1] + a[k + 3] + a[k + 5]; ends.push([px, py]); }
    }
    expect(ends).toHaveLength(40);
    ends.forEach(([ex, ey], i) => expect([ex, ey]).toEqual([Math.round(0.4 + 6.6 * (i + 1)), 0]));
  });

  it('keeps hint arguments within the argument stack', () => {
    const many = Array.from({ length: 40 }, (_, i) => ({ pos: i * 20, width: 10 }));
    const ops = decode(charstring([], 500, { h: many, v: many }));
    expect(ops[0][1]).toBe(1);
    expect(ops[0][0]).toHaveLength(ARG_STACK - 1);
    expect(ops[1]).toEqual([expect.any(Array), 3]);
    expect(ops[1][0]).toHaveLength(ARG_STACK);
    // stems are relative to the previous stem's top
    expect(ops[0][0].slice(0, 5)).toEqual([500, 0, 10, 10, 10]);
  });

  it('writes a width only when the advance is not 0', () => {
    expect(decode(charstring([], 0))).toEqual([[[], 14]]);
    expect(decode(charstring([], 250))).toEqual([[[250], 14]]);
  });
});

describe('hints', () => {
  it.each([
    [{ asc: 800, cap: 700, x: 500, desc: -200 }, -14, { blue: [-14, 0, 500, 514, 700, 714, 800, 814], other: [-214, -200] }],
    [{ asc: 800, cap: 700, x: 500, desc: -200 }, null, { blue: [-12, 0, 500, 512, 700, 712, 800, 812] }],
    [{ asc: 702, cap: 700, x: 500, desc: -200 }, -40, { blue: [-22, 0, 500, 522, 700, 722] }],
    [{ asc: 800, cap: 700, x: 500, desc: -200 }, 3, { blue: [-4, 0, 500, 504, 700, 704, 800, 804] }],
  ])('zones for lines %o and o bottom %s', (lines, bottom, want) => {
    expect(alignmentZones(lines, bottom)).toMatchObject(want);
  });

  it('finds the stems of a hinted H and writes the private zones', () => {
    const b = build(familyProject(), '400', { hint: true });
    const H = b.glyphs[b.index.get(cp('H')) as number].hints;
    expect(H?.v).toHaveLength(2);
    for (const s of H?.v ?? []) expect(s.width).toBeGreaterThan(60);
    expect(H?.h.some((s) => s.width > 60)).toBe(true);
    const italic = build(familyProject(), '400i', { hint: true });
    expect(italic.glyphs[italic.index.get(cp('H')) as number].hints?.v).toEqual([]);
  });
});
