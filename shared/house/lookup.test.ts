import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import vm from 'node:vm';
import { houseFont, houseGlyph, houseKey, isDot, lookup, penOf, readStrokesFile, strokePoints } from './lookup';
import type { HouseGlobals, StrokeFont } from './types';

/** A fresh page scope with the real generated data scripts run in it. */
function page(scripts = ['glyphs.js', 'nib.js', 'textura.js']): HouseGlobals {
  const ctx = vm.createContext({});
  for (const f of scripts) vm.runInContext(readFileSync(join(__dirname, f), 'utf8'), ctx);
  return ctx as HouseGlobals;
}
const scope = page();
const display = scope.PIM_GLYPHS!, nib = scope.PIM_NIB!, textura = scope.PIM_TEXTURA!;

const PEN_SET = [...'abcdefghijklmnopqrstuvwxyz0123456789', '.', ',', "'", '’', '‘', '"', '“', '”', '-', '?', '!', ':', ';', '/', '(', ')', '$', '%'];
const TEXTURA_SET = [...'abcdefghijklmnopqrstuvwxyz', 'T', '.', ',', '-', "'", '’', '!', '?'];

describe('the house stroke data', () => {
  it('holds the rows the fonts are known by', () => {
    const rows: [StrokeFont, string, unknown][] = [
      [display, 'l', [[0, 708, 0, 52]]],
      [display, 'i', [[0, 468, 0, 52], [0, 688]]],
      [display, 't', [[116, 648, 116, 52], [0, 468, 248, 468]]],
      [display, '7', [[12, 658, 438, 658, 132, 52]]],
      [display, 'x', [[0, 468, 404, 52], [404, 468, 0, 52]]],
      [nib, 'i', [[0, 489, 0, 31], ['d', 0, 657]]],
      [nib, ';', [['d', 0, 59], [28, 40, -40, -140], ['d', 0, 439]]],
      [textura, 'i', [[-73, 469, 0, 520, 0, 73, 73, 0], [0, 697, 58, 755]]],
      [textura, 'o', [[0, 447, 73, 520, 239, 491, 239, 73, 166, 0, 0, 29, 0, 447]]],
    ];
    for (const [font, ch, strokes] of rows) expect([font.name, ch, font.glyphs[ch]]).toEqual([font.name, ch, strokes]);
  });

  it('has the fixed metrics, spacing and sets of each font', () => {
    expect({ ...display, glyphs: undefined, shift: undefined }).toEqual({
      name: 'Pim Display', tool: 'pen', nib: 104, angle: 0, drop: 104, side: 30, sb: { j: [-64, 30], f: [30, -6] }, word: 220,
      m: { asc: 760, cap: 710, x: 520, desc: -230 }, glyphs: undefined, shift: undefined,
    });
    expect({ ...nib, glyphs: undefined, shift: undefined }).toEqual({
      name: 'Pim Nib', nib: 122, angle: 30, drop: 118, side: 34, sb: { f: [34, -34], t: [34, -4], r: [34, -14], j: [-24, 34], '/': [0, 0] }, word: 240,
      m: { asc: 760, cap: 710, x: 520, desc: -230 }, glyphs: undefined, shift: undefined,
    });
    expect({ ...textura, glyphs: undefined, adv: undefined }).toEqual({
      name: 'Pim Textura', tool: 'nib', nib: 135, angle: 40, word: 263, m: { asc: 780, cap: 710, x: 520, desc: -286 }, ox: 87, glyphs: undefined, adv: undefined,
    });
    expect(Object.keys(display.glyphs).sort()).toEqual([...PEN_SET].sort());
    expect(Object.keys(nib.glyphs).sort()).toEqual([...PEN_SET].sort());
    expect(Object.keys(textura.glyphs).sort()).toEqual([...TEXTURA_SET].sort());
    expect(Object.keys(display.shift!).sort()).toEqual([...PEN_SET].sort());
    expect(Object.keys(nib.shift!).sort()).toEqual([...PEN_SET].sort());
    expect(textura.adv).toEqual({
      a: 406, b: 406, c: 346, d: 418, e: 370, f: 286, g: 406, h: 406, i: 166, j: 166, k: 382, l: 166, m: 645, n: 406, o: 370, p: 406,
      q: 406, r: 322, s: 334, t: 286, u: 406, v: 406, w: 645, x: 394, y: 406, z: 358, T: 983, '.': 178, ',': 178, '-': 286, "'": 154, '’': 154, '!': 178, '?': 358,
    });
  });

  it('writes integers only, dots in each font\'s own form, curves 15 to 28 units apart', () => {
    const gaps: number[] = [];
    for (const [font, dotForm] of [[display, 'pair'], [nib, 'drop'], [textura, 'none']] as const) {
      for (const [ch, strokes] of Object.entries(font.glyphs)) {
        expect(strokes.length, `${font.name} ${ch}`).toBeGreaterThan(0);
        for (const s of strokes) {
          if (isDot(s)) {
            expect([font.name, ch, s[0] === 'd' ? 'drop' : 'pair']).toEqual([font.name, ch, dotForm]);
            continue;
          }
          expect(s.length % 2).toBe(0);
          expect(s.length).toBeGreaterThanOrEqual(4);
          for (const v of s) expect(Number.isInteger(v)).toBe(true);
          const p = strokePoints(s);
          for (let i = 1; i < p.length; i++) {
            const g = Math.hypot(p[i][0] - p[i - 1][0], p[i][1] - p[i - 1][1]);
            // a short hop is only ever a joint of a curve; long runs are straight and given by their ends
            expect(g, `${font.name} ${ch}`).toBeGreaterThanOrEqual(14);
            if (g <= 28) gaps.push(g);
          }
        }
      }
    }
    gaps.sort((a, b) => a - b);
    const median = gaps[gaps.length >> 1];
    expect(median).toBeGreaterThanOrEqual(19);
    expect(median).toBeLessThanOrEqual(25);
  });

  it('reaches the lines with the pen: Display ink spans the baseline to the ascender, descender and x-height', () => {
    const ext = (ch: string) => {
      const ys = display.glyphs[ch].flatMap((s) => strokePoints(s).map((p) => p[1]));
      return [Math.min(...ys) - 52, Math.max(...ys) + 52];
    };
    expect(ext('l')).toEqual([0, 760]);
    expect(ext('n')).toEqual([0, 532]); // the arch overshoots the x-height a little
    expect(ext('p')[0]).toBe(-230);
    const tT = textura.glyphs.T.flatMap((s) => strokePoints(s).map((p) => p[1]));
    expect(Math.max(...tT)).toBe(1466);
  });
});

describe('looking characters up', () => {
  it('finds house fonts by key at the time of the call, any other key reading as display', () => {
    expect(houseKey('nib')).toBe('nib');
    expect(houseKey('gothic')).toBe('display');
    expect(houseKey(undefined)).toBe('display');
    expect(houseFont('textura', scope)).toBe(textura);
    expect(houseFont('whatever', scope)).toBe(display);
    const late: Record<string, unknown> = {};
    expect(houseFont('nib', late)).toBeNull();
    Object.assign(late, page(['nib.js']));
    expect(houseFont('nib', late)?.name).toBe('Pim Nib');
    expect(houseFont('display', late)).toBeNull();
  });

  it.each([
    ['display', 'A', 'a', 30, 30, undefined],
    ['display', 'J', 'j', -64, 30, undefined],
    ['display', 'f', 'f', 30, -6, undefined],
    ['nib', 'R', 'r', 34, -14, undefined],
    ['nib', '/', '/', 0, 0, undefined],
    ['textura', 'A', 'a', 0, 0, 406],
    ['textura', 'T', 'T', 0, 0, 983],
    ['textura', 'I', 'i', 0, 0, 166],
  ])('%s %s reads the strokes of %s with bearings [%d, %d] and advance %s', (key, ch, got, l, r, adv) => {
    const g = houseGlyph(key, ch, scope)!;
    const font = houseFont(key, scope)!;
    expect(g.key).toBe(got);
    expect(g.strokes).toBe(font.glyphs[got]);
    expect([g.lsb, g.rsb]).toEqual([l, r]);
    expect(g.adv).toBe(adv);
    expect(g.ox).toBe(key === 'textura' ? 87 : undefined);
    expect(g.w).toBe(font.nib);
  });

  it('gives T in Textura its own tall T, not t', () => {
    expect(houseGlyph('textura', 'T', scope)!.strokes).not.toEqual(textura.glyphs.t);
  });

  it.each([' ', 'é', '&', 'É', ''])('reports %j as missing', (ch) => {
    expect(houseGlyph('display', ch, scope)).toBeNull();
    expect(houseGlyph('textura', ch, scope)).toBeNull();
  });

  it('reads two-number strokes and drops alike as one-point dots', () => {
    expect(houseGlyph('display', 'i', scope)!.points[1]).toEqual([[0, 688]]);
    expect(houseGlyph('nib', 'i', scope)!.points[1]).toEqual([[0, 657]]);
    expect(strokePoints([1, 2, 3, 4])).toEqual([[1, 2], [3, 4]]);
  });

  it('draws the house nib with a broad nib at 30 though it names no tool; others by their tool', () => {
    expect(penOf(nib, 'nib')).toEqual({ kind: 'nib', width: 122, angle: 30 });
    expect(penOf(textura, 'textura')).toEqual({ kind: 'nib', width: 135, angle: 40 });
    expect(penOf(display, 'display')).toEqual({ kind: 'pen', width: 104 });
    expect(penOf({ ...textura, angle: undefined })).toEqual({ kind: 'nib', width: 135, angle: 30 });
  });
});

describe('strokes files', () => {
  const file = {
    name: 'My font', nib: 90, word: 250, side: 60, m: { asc: 800, cap: 700, x: 500, desc: -200 },
    glyphs: { a: [[0, 400, 0, 60], [10, 20]], '’': [['d', 5, 600]] }, sb: { a: [40, 50], '’': [60, 60] },
  };

  it('is looked up by exact key, with its own bearings, and drawn with a round pen', () => {
    const f = readStrokesFile(JSON.stringify(file));
    expect(lookup(f, 'a', true)).toMatchObject({ key: 'a', lsb: 40, rsb: 50, w: 90, points: [[[0, 400], [0, 60]], [[10, 20]]] });
    expect(lookup(f, 'A', true)).toBeNull();
    expect(lookup(f, '’', true)!.points).toEqual([[[5, 600]]]);
    expect(penOf(f)).toEqual({ kind: 'pen', width: 90 });
    expect(penOf(readStrokesFile({ ...file, tool: 'nib' }))).toEqual({ kind: 'nib', width: 90, angle: 30 });
  });

  it('falls back to side for characters without bearings', () => {
    const f = readStrokesFile({ ...file, sb: undefined });
    expect(lookup(f, 'a', true)).toMatchObject({ lsb: 60, rsb: 60 });
  });

  it.each([
    ['not JSON', '{nope', /not JSON/],
    ['a list', '[]', /one object/],
    ['an unknown field', { ...file, shift: {} }, /"shift"/],
    ['no name', { ...file, name: '' }, /no name/],
    ['a bad pen width', { ...file, nib: -3 }, /pen width/],
    ['a missing line', { ...file, m: { asc: 1, cap: 1, x: 1 } }, /"desc"/],
    ['a two-character key', { ...file, glyphs: { ab: [[0, 0, 1, 1]] } }, /"ab" is not one character/],
    ['an odd stroke', { ...file, glyphs: { a: [[0, 0, 1]] } }, /pairs/],
    ['a fraction', { ...file, glyphs: { a: [[0, 0.5, 1, 1]] } }, /whole numbers/],
    ['a bad bearing', { ...file, sb: { a: [1] } }, /two numbers/],
  ])('refuses %s with a clear message', (_what, input, msg) => {
    expect(() => readStrokesFile(input)).toThrow(/^This strokes file can't be read: /);
    expect(() => readStrokesFile(input)).toThrow(msg);
  });
});
