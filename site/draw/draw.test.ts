import { describe, expect, test } from 'vitest';
import { readFileSync } from 'node:fs';
import * as opentype from 'opentype.js';
import { brotliDecompressSync } from 'node:zlib';
import { woff2ToSfnt } from '../../shared/openfonts/woff2';
import { ACCENTS, PULLABLE, TO_FILL, glyphText, nameOf } from './data';
import {
  chooseCp, countLine, keptToast, milestoneOf, passMark, promptFor, readState, readTake, sampleLine, streak, takeInUse,
} from './logic';
import {
  accentStrokes, fillFromHouse, fillFromOpenFont, houseStrokes, makeProject, matchedWeight, measure, templateSvg, type OtFont,
} from './build';
import type { JarRecord } from './types';
import '../../shared/house/glyphs.js';
import type { StrokeFont } from '../../shared/house/types';

const house = (globalThis as unknown as { PIM_GLYPHS: StrokeFont }).PIM_GLYPHS;
const seq = (...v: number[]) => { let i = 0; return () => v[Math.min(i++, v.length - 1)]; };
const take = (cp: number, at: number, use = false, hand = [{ tool: 'pen', size: 80, pts: [[0, 0], [0, 400]] }]): JarRecord =>
  ({ id: 'j' + cp + '-' + at, cp, at, hand, prompt: 'p', m: { asc: 760, cap: 700, x: 500, desc: -220 }, use });

describe('names and prompts', () => {
  test.each([
    [0x41, 'capital A'], [0x67, 'lowercase g'], [0x34, 'the number 4'], [0x22, 'quotation mark'], [0x2615, 'hot drink'], [0xb6, 'pilcrow'],
  ])('%s is called "%s"', (cp, name) => expect(nameOf(cp)).toBe(name));

  test('pictures ask for the text presentation, letters do not', () => {
    expect(glyphText(0x2665)).toBe('\u2665\uFE0E');
    expect(glyphText(0x61)).toBe('a');
    expect(PULLABLE.length).toBe(102);
  });

  test('one random number decides the picture, counter and letter-detail chances', () => {
    expect(promptFor(0x2665, seq(0.59, 0))).toEqual({ t: 'A heart with no curves at all.', d: 'Keep it between the baseline and the cap height, so it sits in a line.' });
    expect(promptFor(0x2665, seq(0.6, 0.99)).t).toBe('Start from the bottom.'); // the twelfth, never the tool prompts
    expect(promptFor(0x67, seq(0.1, 0)).t).toBe('Make the counter big.');
    const g = promptFor(0x67, seq(0.3, 0));
    expect(g).toEqual({ t: 'One stroke, no lifting.', d: 'Let the tail swing back under the bowl, like a hook.' });
    expect(promptFor(0x67, seq(0.5, 0)).d).toBe('Find a path through it and keep the pen down.');
    expect(promptFor(0x78, seq(0.9, 0.99))).toEqual({ t: 'Like a brush.', d: 'Pick the brush; press harder for weight.', tool: 'brush' });
  });

  test('a pull is never the current character, even when every other one is drawn', () => {
    const drawn = new Set(Array.from({ length: 26 }, (_, i) => 0x61 + i));
    for (let i = 0; i < 200; i++) {
      const r = Math.random;
      expect(chooseCp('lower', drawn, 0x61, () => (i % 2 ? 0.5 : r()))).not.toBe(0x61);
    }
    expect(chooseCp('lower', drawn, 0x61, seq(0.5, 0.1, 0))).toBe(0x62);
    expect(chooseCp('any', new Set(), null, seq(0.005, 0.1, 0))).toBe(0x203d);
  });
});

describe('stored data', () => {
  test.each([null, '', '{', '[]', '"x"', '{"filter":"nope","pen":{"tool":"laser","size":9999,"angle":-5},"pull":{"cp":-4}}'])(
    'unreadable state %j reads as the defaults', (text) => {
      const s = readState(text);
      expect(s.filter).toBe('any');
      expect(s.pull).toBeNull();
      expect(s.pen.tool).toBe('pen');
      expect(s.pen.size === 96 || s.pen.size === 200).toBe(true);
    });

  test.each([
    ['no hand', { id: 'j1', cp: 97, at: 1 }],
    ['an out-of-range code point', { id: 'j1', cp: 0x110000, at: 1, hand: [{ tool: 'pen', size: 9, pts: [[1, 2]] }] }],
    ['a surrogate', { id: 'j1', cp: 0xd800, at: 1, hand: [{ tool: 'pen', size: 9, pts: [[1, 2]] }] }],
    ['only broken points', { id: 'j1', cp: 97, at: 1, hand: [{ tool: 'pen', size: 9, pts: [[NaN, 2], [1], 'x'] }] }],
  ])('a take with %s is left out', (_, raw) => expect(readTake(raw)).toBeNull());

  test('broken points are dropped and the rest of the take kept', () => {
    const t = readTake({ id: 'j1', cp: 97, at: 5, use: true, hand: [{ tool: 'brush', size: 50, pts: [[1, 2, 0.5], [NaN, 1], [3, 4]] }, { pts: 'x' }] });
    expect(t?.hand).toEqual([{ tool: 'brush', size: 50, pts: [[1, 2, 0.5], [3, 4, 1]] }]);
  });
});

describe('the jar', () => {
  test('the take in the font is the marked one, else the newest; a delete hands the mark on', () => {
    const a = take(97, 1), b = take(97, 3), c = take(97, 2, true);
    expect(takeInUse([a, b, c], 97)).toBe(c);
    expect(takeInUse([a, b], 97)).toBe(b);
    const left = [a, b];
    expect(passMark(left, 97)).toBe(b);
    expect(b.use).toBe(true);
  });

  test('the streak counts back from today, or from yesterday before the first keep of the day', () => {
    const day = (d: number) => new Date(2026, 11, d, 10).getTime();
    const days = { '2026-12-10': 1, '2026-12-11': 1, '2026-12-12': 1 } as Record<string, 1>;
    expect(streak(days, day(12))).toBe(3);
    expect(streak(days, day(13))).toBe(3);
    expect(streak(days, day(14))).toBe(0);
    expect(streak({ '2026-12-31': 1, '2027-01-01': 1 }, new Date(2027, 0, 1, 9).getTime())).toBe(2);
  });

  test('the count line and the toasts', () => {
    const now = new Date(2026, 11, 12, 10).getTime();
    const jar = [take(97, 1), take(97, 2), take(0x41, 3), take(0xa7, 4)];
    expect(countLine(jar, { '2026-12-11': 1, '2026-12-12': 1 }, now)).toBe('2 of 102 drawn, plus 1 rare · day 2 in a row');
    expect(countLine([], {}, now)).toBe('0 of 102 drawn');
    expect(keptToast(0x67, 1, 12, 3, null)).toEqual({ title: 'Kept. Lowercase g is in your jar.', body: '12 kept. Day 3 in a row.' });
    expect(keptToast(0x67, 2, 13, 1, null).body).toBe("Take 2. It's the one in your font now.");
    expect(keptToast(0x31, 1, 1, 1, null).body).toBe('1 kept.');
    const digits = new Set([0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38]);
    expect(milestoneOf(0x39, digits, new Set([...digits, 0x39]))).toBe('All ten numbers are yours.');
    expect(milestoneOf(0x39, new Set([...digits, 0x39]), new Set([...digits, 0x39]))).toBeNull();
    expect(milestoneOf(0x203d, new Set(), new Set([0x203d]))).toBe('Rare pull, kept.');
  });

  test.each([
    [0x71, 'quiz quay quit'], [0x51, 'QUIZ QUAY Qo'], [0x37, '170 727'], [0x3f, 'yes? no?'], [0x2600, 'rain \u2600\uFE0E today'],
  ])('the sample line of %s', (cp, line) => expect(sampleLine(cp)).toBe(line));
  test('a letter in too few words is padded with itself doubled', () => {
    expect(sampleLine(0x71).split(' ').length).toBe(3);
    for (let c = 0x61; c <= 0x7a; c++) expect(sampleLine(c).split(' ')).toHaveLength(3);
  });
});

describe('building', () => {
  test.each([
    [50, 500, 300], [70, 500, 400], [90, 500, 500], [110, 500, 600], [130, 500, 700], [160, 500, 800], [180, 500, 900], [40, 100, 600],
  ])('pen %i on x-height %i is weight %i', (pen, x, want) => expect(matchedWeight(pen, x, [100, 200, 300, 400, 500, 600, 700, 800, 900])).toBe(want));
  test('the weight snaps to the nearest the family has', () => {
    expect(matchedWeight(130, 500, [400])).toBe(400);
    expect(matchedWeight(130, 500, [400, 800])).toBe(800);
  });

  test('the measures: median pen and median top of the x-height letters', () => {
    const jar = [
      take(0x61, 1, true, [{ tool: 'pen', size: 60, pts: [[0, 0], [0, 440]] }]),
      take(0x6f, 2, true, [{ tool: 'pen', size: 100, pts: [[0, 0], [0, 460]] }, { tool: 'pen', size: 80, pts: [[0, 0]] }]),
      take(0x6c, 3, true, [{ tool: 'pen', size: 200, pts: [[0, 0], [0, 700]] }]),
    ];
    expect(measure(jar)).toEqual({ pen: 90, centre: 450, x: 495 });
    expect(measure([])).toEqual({ pen: 96, centre: 452, x: 500 });
  });

  test('a jar of pictures: glyph records in no set; with the gaps left every set is off', () => {
    const m = measure([]);
    const p = makeProject({ name: 'N', designer: '', pen: { tool: 'pen', size: 96, angle: 30 }, measures: m, fill: 'none', inUse: [take(0x2600, 1)], now: 5 });
    expect(Object.keys(p.glyphs ?? {})).toEqual(['9728']);
    expect(Object.values(p.sets ?? {}).some(Boolean)).toBe(false);
    const q = makeProject({ name: 'N', designer: '', pen: { tool: 'nib', size: 96, angle: 30 }, measures: m, fill: 'pim', inUse: [], now: 5 });
    expect(q.sets).toMatchObject({ upper: true, lower: true, digits: true, punct: true, l1letters: true, symbols: false, pim: false });
    expect(q).toMatchObject({ v: 3, step: 5, side: 53, auto: true, m: { asc: 760, cap: 700, x: 500, desc: -220 }, fromJar: { at: 5, fill: 'pim', drawn: 0 } });
    expect(q.draw).toEqual({ tool: 'nib', size: 96, angle: 30, smooth: 40, trace: true, skipBuilt: true, cp: 65 });
  });

  test('a filled capital is its lowercase skeleton, 0.88 as wide as it is stretched tall', () => {
    const m = { pen: 80, centre: 468, x: 508 };
    const A = houseStrokes(house, 0x41, m, 700)!;
    const a = house.glyphs.a.flat().filter((v): v is number => typeof v === 'number');
    const ax = a.filter((_, i) => i % 2 === 0), ay = a.filter((_, i) => i % 2 === 1);
    const pts = A.flatMap((s) => s.pts as number[][]);
    const top = Math.max(...pts.map((p) => p[1]));
    expect(top).toBeCloseTo(700 - 40, -1);
    const sy = (Math.max(...pts.map((p) => p[1])) - Math.min(...pts.map((p) => p[1]))) / (Math.max(...ay) - Math.min(...ay));
    const sx = (Math.max(...pts.map((p) => p[0])) - Math.min(...pts.map((p) => p[0]))) / (Math.max(...ax) - Math.min(...ax));
    expect(sx / sy).toBeCloseTo(0.88, 2);
    expect(A.every((s) => s.tool === 'pen' && s.size === 80)).toBe(true);
  });

  test('Pim Display fills what it has, and the eleven accents from fixed strokes', () => {
    expect(ACCENTS.filter((cp) => accentStrokes(cp, 90))).toHaveLength(11);
    expect(accentStrokes(0xa8, 100)!.map((s) => s.size)).toEqual([130, 130]);
    expect(accentStrokes(0x2da, 100)![0].pts).toHaveLength(17);
    const p = makeProject({ name: 'N', designer: '', pen: { tool: 'pen', size: 96, angle: 30 }, measures: measure([]), fill: 'pim', inUse: [take(0x61, 1, true)], now: 1 });
    const n = fillFromHouse(p, house, measure([]));
    const missing = TO_FILL.filter((cp) => !p.glyphs![String(cp)]).map((cp) => String.fromCodePoint(cp)).join('');
    expect(missing).toBe('&@#*');
    expect(n).toBe(TO_FILL.length - 1 - 4);
    expect(p.glyphs!['97']!.gen).toBeUndefined();
    expect(p.glyphs!['98']).toMatchObject({ gen: true, from: 'Pim Display' });
  });

  test('an open font fills as template drawings, keeps its notice and sets the licence', () => {
    const bytes = readFileSync(new URL('../../tests/pages/fixtures/draw/fixture-serif.woff', import.meta.url));
    const font = opentype.parse(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)) as unknown as OtFont;
    const m = { pen: 96, centre: 452, x: 500 };
    const svg = templateSvg(font, 0x78, 500 / 960, 760, -220)!;
    // x: a box from 100 to adv-100 at 2000 units, scaled by 500/960; y flipped under the ascender.
    expect(svg).toContain('viewBox="0 0 469 980"');
    expect(svg).toContain('L52.1 260L416.7 260');
    expect(svg.match(/-?\d+(\.\d+)?/g)!.every((n) => !/\.\d\d/.test(n))).toBe(true);
    const p = makeProject({ name: 'N', designer: '', pen: { tool: 'pen', size: 96, angle: 30 }, measures: m, fill: 'open', inUse: [], now: 1 });
    fillFromOpenFont(p, font, 'Fixture Serif', 'Ada', m);
    expect(p.glyphs!['113']).toBeUndefined(); // the font has no q
    expect(p.glyphs!['65']).toMatchObject({ gen: true, from: 'Fixture Serif', place: 'template' });
    expect(p.lic).toBe('ofl');
    expect(p.copyright).toBe('Copyright 2026 The Fixture Serif Project Authors (https://example.org/fixture-serif)');
    expect(p.description).toBe('Drawn by hand in the draw at kernwell. Gaps filled from Fixture Serif by Ada, under the SIL Open Font License 1.1, so this font is shared under it too.');
  });

  test('a variable open font is drawn at the weight it is set to, advance and all', async () => {
    const file = readFileSync(new URL('../../node_modules/@fontsource-variable/eb-garamond/files/eb-garamond-latin-wght-normal.woff2', import.meta.url));
    const ttf = await woff2ToSfnt(new Uint8Array(file), (d) => new Uint8Array(brotliDecompressSync(d)));
    const at = (wght: number): string => {
      const font = opentype.parse(ttf.slice().buffer) as unknown as OtFont;
      font.variation!.set({ wght });
      return templateSvg(font, 0x6e, 0.5, 760, -220)!;
    };
    const [regular, bold] = [at(400), at(800)];
    const width = (svg: string): number => Number(/viewBox="0 0 (\d+)/.exec(svg)![1]);
    expect(bold).not.toBe(regular);
    expect(width(bold)).toBeGreaterThan(width(regular));
  });
});
