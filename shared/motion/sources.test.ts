import { describe, expect, it } from 'vitest';
import { crossings, cut, fillPasses, fillRows, intersect, unite } from './fill';
import { fontSource, houseSourceFrom, strokesFileSource, studioSourceOf } from './sources';
import { DISPLAY, NIB, STROKES_FILE, TEXTURA } from './fixtures/fonts';
import { PROJECT } from './fixtures/project';
import type { StrokeFontData } from './types';

const scope = { PIM_GLYPHS: DISPLAY, PIM_NIB: NIB, PIM_TEXTURA: TEXTURA };

describe('house sources', () => {
  it('reads each font by its key, and any other key as Pim Display', () => {
    const cases: Array<[unknown, number, { w: number; angle: number } | null, number]> = [
      ['display', 104, null, 220],
      ['nib', 122, { w: 122, angle: 30 }, 240],
      ['textura', 135, { w: 135, angle: 40 }, 263],
      ['gothic', 104, null, 220],
      [undefined, 104, null, 220],
    ];
    for (const [key, pen, nib, word] of cases) {
      const src = houseSourceFrom(scope, key)!;
      expect([src.pen, src.nib, src.word], String(key)).toEqual([pen, nib, word]);
    }
    expect(houseSourceFrom(scope, 'textura')!.m).toEqual({ asc: 780, cap: 710, x: 520, desc: -286 });
  });

  it('has no source when the font is not on the page, and reads globals when called', () => {
    const page: Record<string, unknown> = {};
    expect(houseSourceFrom(page, 'nib')).toBeNull();
    page.PIM_NIB = NIB;
    expect(houseSourceFrom(page, 'nib')!.glyph('i')).not.toBeNull();
  });

  it('looks characters up with the lower-case fallback and the same key for room and advance', () => {
    const display = houseSourceFrom(scope, 'display')!;
    const textura = houseSourceFrom(scope, 'textura')!;
    const cases: Array<[typeof display, string, object | null]> = [
      [display, 'A', { strokes: display.glyph('a')!.strokes, lsb: 30, rsb: 30, w: 104 }],
      [display, 'J', { lsb: -64, rsb: 30, strokes: display.glyph('j')!.strokes }],
      [display, 'l', { strokes: [[[0, 708], [0, 52]]], lsb: 30, rsb: 30, w: 104 }],
      [display, 'i', { strokes: [[[0, 468], [0, 52]], [[0, 688]]] }],
      [textura, 'A', { adv: 406, ox: 87, strokes: textura.glyph('a')!.strokes }],
      [textura, 'T', { adv: 983, strokes: [[[0, 1300], [200, 1466], [700, 1380], [809, 1420]], [[405, 1400], [405, 73], [478, 0]]] }],
      [display, 'é', null],
      [display, '&', expect.objectContaining({ lsb: 30 })],
      [display, 'É', null],
      [display, ' ', null],
      [textura, 'E', { adv: 370 }],
    ];
    for (const [src, ch, want] of cases) {
      const g = src.glyph(ch);
      if (want === null) expect(g, ch).toBeNull();
      else expect(g, ch).toMatchObject(want);
    }
    expect(display.glyph('A')!.adv).toBeUndefined();
  });

  it('reads two-number strokes and drops as one-point dots', () => {
    expect(houseSourceFrom(scope, 'nib')!.glyph(';')!.strokes).toEqual([[[0, 59]], [[28, 40], [-40, -140]], [[0, 439]]]);
    expect(houseSourceFrom(scope, 'display')!.glyph('i')!.strokes[1]).toEqual([[0, 688]]);
  });

  it('draws Pim Nib with a broad nib only when chosen by its key', () => {
    expect(fontSource(NIB, {}).nib).toBeNull();
    expect(fontSource(NIB, { house: 'nib' }).nib).toEqual({ w: 122, angle: 30 });
    expect(fontSource({ ...DISPLAY, tool: 'nib', angle: undefined }, {}).nib).toEqual({ w: 104, angle: 30 });
  });
});

describe('strokes files', () => {
  it('look characters up by exact key only, and are a nib font only by their tool', () => {
    const src = strokesFileSource(STROKES_FILE);
    expect(src.glyph('a')).toMatchObject({ lsb: 40, rsb: 50, w: 80 });
    expect(src.glyph('A')).toBeNull();
    expect(src.nib).toBeNull();
    expect(strokesFileSource({ ...STROKES_FILE, tool: 'nib' }).nib).toEqual({ w: 80, angle: 30 });
    expect(strokesFileSource(JSON.stringify(STROKES_FILE)).glyph('<')).not.toBeNull();
  });

  it('refuse anything but numbers where numbers belong, with a message for people', () => {
    const file = (patch: object) => ({ ...STROKES_FILE, ...patch });
    const table: Array<[unknown, RegExp]> = [
      ['{not json', /not JSON/],
      [file({ glyphs: { a: [[0, 10, '"><script>', 30]] } }), /whole numbers/],
      [file({ glyphs: { a: [['d', '5', 6]] } }), /whole numbers/],
      [file({ glyphs: { a: [[0, 10, 20]] } }), /pairs of numbers/],
      [file({ nib: '80" onload="x' }), /pen width/],
      [file({ m: { asc: 'tall', cap: 700, x: 500, desc: -200 } }), /line "asc"/],
      [file({ sb: { a: ['1', 2] } }), /side bearings/],
    ];
    for (const [input, why] of table) expect(() => strokesFileSource(input), JSON.stringify(input).slice(0, 60)).toThrow(why);
  });

  it('keep strokes with anything but finite numbers out of a house font too', () => {
    const odd = { ...DISPLAY, glyphs: { a: [[0, NaN, 1, 2], [5, 5], ['d', 7, Infinity]] } } as unknown as StrokeFontData;
    expect(houseSourceFrom({ PIM_GLYPHS: odd })!.glyph('a')!.strokes).toEqual([[[5, 5]]]);
    expect(houseSourceFrom({ PIM_GLYPHS: { ...DISPLAY, glyphs: { a: [[1, 'x']] } } })!.glyph('a')).toBeNull();
  });
});

describe('fill passes', () => {
  it('finds crossings with an end on the line counting as below it', () => {
    const tri: Array<[number, number]> = [[0, 0], [100, 100], [200, 0]];
    expect(crossings(tri, 50)).toEqual([50, 150]);
    // The base lies on the line, so its ends are below it and only the sides cross.
    expect(crossings(tri, 0)).toEqual([0, 200]);
    // The apex lies on the line: every end is below it.
    expect(crossings(tri, 100)).toEqual([]);
    expect(crossings([[0, 0], [100, 0], [100, 100], [0, 100]], 100)).toEqual([]);
    expect(crossings([[0, 0], [100, 0], [100, 100], [0, 100]], 0)).toEqual([0, 100]);
  });

  it('unites, cuts and intersects spans', () => {
    const table: Array<[string, Array<[number, number]>, Array<[number, number]>, Array<[number, number]>]> = [
      ['unite', [[0, 10]], [[10, 20]], [[0, 20]]],
      ['unite', [[0, 10]], [[11, 20]], [[0, 10], [11, 20]]],
      ['unite', [[5, 8], [0, 3]], [[2, 6]], [[0, 8]]],
      ['cut', [[0, 30]], [[10, 20]], [[0, 10], [20, 30]]],
      ['cut', [[0, 30]], [[-5, 40]], []],
      ['cut', [[0, 10], [20, 30]], [[5, 25]], [[0, 5], [25, 30]]],
      ['cut', [], [[0, 10]], []],
      ['intersect', [[0, 10], [20, 30]], [[5, 25]], [[5, 10], [20, 25]]],
      ['intersect', [], [[0, 10]], []],
      ['intersect', [[0, 10]], [[10, 20]], []],
    ];
    const ops = { unite, cut, intersect };
    for (const [op, a, b, want] of table) expect(ops[op as keyof typeof ops](a, b), `${op} ${JSON.stringify([a, b])}`).toEqual(want);
  });

  it('places rows from half a pen above the bottom, and always one row where the shape is thin', () => {
    expect(fillRows(0, 400, 70)).toEqual([35, 91, 147, 203, 259, 315].map((v) => expect.closeTo(v, 9)));
    expect(fillRows(0, 40, 70)).toEqual([35]);
    expect(fillRows(0, 30, 70)).toEqual([]);
    expect(fillRows(0, 140, 100)).toEqual([50]);
    // The first row sits exactly at the last allowed height.
    expect(fillRows(0, 100, 50)).toEqual([25, 65]);
  });

  it('zigzags single-span rows and writes split rows span by span, left to right', () => {
    const sq = (x0: number, y0: number, x1: number, y1: number): Array<[number, number]> => [[x0, y0], [x1, y0], [x1, y1], [x0, y1]];
    const passes = fillPasses(
      [
        { op: 'add', poly: sq(0, 0, 300, 400) },
        { op: 'sub', poly: sq(100, 100, 200, 300) },
      ],
      70,
    );
    const r = (s: number[][]) => s.map((p) => [Math.round(p[0] * 100) / 100, Math.round(p[1] * 100) / 100]);
    expect(passes.map(r)).toEqual([
      [[35, 35], [265, 35], [265, 91], [35, 91]],
      [[35, 147], [65, 147]],
      [[235, 147], [265, 147]],
      [[35, 203], [65, 203]],
      [[235, 203], [265, 203]],
      [[35, 259], [65, 259]],
      [[235, 259], [265, 259]],
      // The direction is neither flipped nor reset by the split rows.
      [[35, 315], [265, 315]],
    ]);
  });

  it('shrinks a span narrower than the pen to its midpoint', () => {
    const passes = fillPasses([{ op: 'add', poly: [[0, 0], [40, 0], [40, 50], [0, 50]] }], 60);
    expect(passes).toEqual([[[20, 30], [20, 30]]]);
  });
});

describe('studio source', () => {
  const src = studioSourceOf(PROJECT)!;

  it('takes the project lines, the drawing pen, the word space and round pens', () => {
    expect([src.m, src.pen, src.word, src.nib]).toEqual([{ asc: 800, cap: 700, x: 500, desc: -200 }, 60, 300, null]);
    const bare = studioSourceOf({ glyphs: {} })!;
    expect([bare.pen, bare.word]).toEqual([90, 250]);
    expect(studioSourceOf(null)).toBeNull();
    expect(studioSourceOf({ name: 'no glyphs' })).toBeNull();
  });

  it('takes hand strokes in order without width factors or empty strokes, then the fill passes', () => {
    expect(src.glyph('n')).toEqual({
      strokes: [
        [[0, 500], [0, 0]],
        [[0, 400], [100, 500], [200, 400], [200, 0]],
      ],
      lsb: 20,
      rsb: 40,
      w: 200,
    });
    const i = src.glyph('i')!;
    expect(i.w).toBe(50);
    expect(i.strokes).toEqual([[[0, 500], [0, 0]], [[0, 650]]]);
  });

  it('turns shapes into passes: a lone shape zigzags, a hole splits rows, an intersection keeps the overlap', () => {
    const o = src.glyph('o')!;
    expect([o.w, o.lsb, o.rsb, o.strokes.length]).toEqual([70, 40, 10, 8]);
    expect(o.strokes[1].map((p) => Math.round(p[0]))).toEqual([35, 65]);
    const v = src.glyph('v')!;
    expect(v.strokes).toHaveLength(1);
    expect(v.strokes[0].length).toBeGreaterThan(4);
    const ys = v.strokes[0].map((p) => p[1]);
    expect([...ys].sort((a, b) => a - b)).toEqual(ys);
    const u = src.glyph('u')!;
    expect(u.strokes.flat().every((p) => p[0] >= 100 && p[0] <= 200)).toBe(true);
  });

  it('reports letters with nothing drawn or only an imported drawing as missing', () => {
    for (const ch of ['x', 'q', 'z', 'N', '']) expect(src.glyph(ch), ch).toBeNull();
  });
});
