import { describe, expect, it } from 'vitest';
import { newProject, upgradeProject } from '../../shared/library/project';
import type { FontProject } from '../../shared/library/types';
import { VALUES_PER_YIELD, parseJson, runAll, runSliced } from './json-sliced';
import {
  FILE_MAX_BYTES, LIMITS, MSG_NOT_PROJECT, MSG_TOO_BIG, boundProjectNow, cutCodePoints, cutMessage, readProjectFile, readProjectText,
} from './project-reader';
import { projectFileText } from './project-file';

const pen = (pts: number[][]) => ({ tool: 'pen', size: 60, angle: 30, pts });
const file = (project: Record<string, unknown>): string => JSON.stringify({ kernwell: 1, fontBuilder: 3, project });
const base = (extra: Record<string, unknown> = {}): Record<string, unknown> => ({ name: 'Heron Hand', glyphs: { 65: { hand: [pen([[0, 0], [300, 700]])] } }, ...extra });
const read = (text: string) => runAll(readProjectText(text));

/** A project with every kind of field, each inside its limits. */
function rich(): FontProject {
  const p = newProject();
  Object.assign(p, {
    name: 'Heron Hand', designer: 'Ada Lovelace', designerURL: 'https://example.org', version: '1.002', copyright: 'Copyright 2026 Ada',
    lic: 'custom', license: 'Use it.\nShare it.', description: 'A hand.', guide: 'serif', extra: 'ŁŚ', mode: 'foundry', autoNext: true,
    publish: false, playback: { on: true, speed: 1.5, human: 0.25 }, pid: 'pabc1234', savedAt: 1700000000000, step: 9, sel: 66,
    m: { asc: 760, cap: 660, x: 430, desc: -230 }, side: 45, word: 240, stPos: 300, mono: true, monoW: 620,
    glyphs: {
      65: { hand: [pen([[0, 0], [300, 700], [600, 0]]), { tool: 'brush', size: 80, angle: 30, pts: [[1, 2, 0.5], [30, 40, 1]] }], lsb: 20, rsb: -10 },
      66: { svg: '<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h10v10z"/></svg>', place: 'fit', size: 0.8, raise: 20, bottom: 'base', top: 'cap' },
      67: { hand: [{ tool: 'shape', size: 0, op: 'sub', kind: 'rect', poly: [[0, 0], [10, 0], [10, 10]], pts: [[0, 0], [10, 0], [10, 10], [0, 0]] }], gen: true, from: 'Pim Display' },
    },
    over: { '700': { 65: { hand: [pen([[5, 5]])] } }, '400i': {} },
    names: { 65: 'A.alt_one' }, also: { 65: [97, 192] }, custom: [{ cp: 0xe000, label: 'Logo' }],
    kern: [{ a: 65, b: 86, v: -80 }], ligs: [{ id: 'abc1234', seq: [102, 105], g: { hand: [pen([[1, 1]])] } }],
    alts: [{ id: 'def5678', cp: 97, g: null }],
    fam: { base: 400, weights: [300, 400, 700], italic: true, slant: 10, delta: { 300: -20, 700: 40 } }, edit: '700i',
    draw: { tool: 'nib', size: 110, angle: 30, smooth: 40, trace: false, skipBuilt: true, cp: 66 },
    fromJar: { at: 5, fill: 'house', drawn: 3 },
  });
  return p;
}

describe('the project reader', () => {
  it('keeps a project inside every limit exactly as the stored-record upgrade reads it', () => {
    const p = rich();
    const r = read(projectFileText(p));
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    expect(r.cut).toEqual([]);
    expect(r.project).toEqual(upgradeProject(JSON.parse(JSON.stringify(p))));
  });

  const bigName = 'Heron Hand '.repeat(500_000);
  it.each([
    ['a 5 MB name', base({ name: bigName }), (p: FontProject) => expect(p.name).toBe(cutCodePoints(bigName, 40)), ['the name (to 40 characters)']],
    ['a name of emoji, cut by character', base({ name: '🦩'.repeat(50) }), (p: FontProject) => expect(Array.from(p.name!)).toHaveLength(40), ['the name (to 40 characters)']],
    ['a name with line ends and controls', base({ name: 'Heron\nHand\u0007' }), (p: FontProject) => expect(p.name).toBe('Heron Hand '), []],
    ['every text too long', base({ designer: 'd'.repeat(61), copyright: 'c'.repeat(500), description: 'x'.repeat(9999), version: '1.0000000000000' }),
      (p: FontProject) => expect([p.designer!.length, p.copyright!.length, p.description!.length, p.version!.length]).toEqual([60, 120, 200, 12]),
      ['the designer (to 60 characters)', 'the version (to 12 characters)', 'the copyright (to 120 characters)', 'the description (to 200 characters)']],
    ['numbers out of range', base({ m: { asc: 99999, cap: 700, x: 500, desc: -200 }, step: 99, side: -1e9, trySize: 1e6 }),
      (p: FontProject) => expect([p.m!.asc, p.step, p.side, p.trySize]).toEqual([1000, 13, -100, 200]), ['4 settings out of range']],
    ['numbers of the wrong type', base({ m: 'tall', step: '3', gap: null, draw: { size: 'big' } }),
      (p: FontProject) => expect([p.m, p.step, p.gap, p.draw!.size]).toEqual([newProject().m, 0, 200, 90]), []],
    ['a stroke of 100,000 points', base({ glyphs: { 65: { hand: [pen(Array.from({ length: 100_000 }, (_, i) => [i % 900, i % 700]))] } } }),
      (p: FontProject) => expect(p.glyphs!['65']!.hand![0].pts).toHaveLength(LIMITS.strokePoints), ['a drawing']],
    ['points far outside the frame', base({ glyphs: { 65: { hand: [pen([[1e12, -1e12]])] } } }),
      (p: FontProject) => expect(p.glyphs!['65']!.hand![0].pts).toEqual([[16384, -16384]]), ['2 settings out of range']],
    ['20,000 drawings', base({ glyphs: Object.fromEntries(Array.from({ length: 20_000 }, (_, i) => [String(0xe000 + i), { hand: [pen([[i % 100, 0]])] }])) }),
      (p: FontProject) => expect(Object.keys(p.glyphs!)).toHaveLength(LIMITS.glyphs), ['12000 drawings']],
    ['drawings under keys that are no code points', base({ glyphs: { 65: { hand: [pen([[1, 1]])] }, abc: { hand: [pen([[1, 1]])] }, 99999999: {} } }),
      (p: FontProject) => expect(Object.keys(p.glyphs!)).toEqual(['65']), ['2 drawings']],
    ['100,000 kerning pairs', base({ kern: Array.from({ length: 100_000 }, (_, i) => ({ a: 65 + (i % 26), b: 97 + (i % 26), v: -40 })) }),
      (p: FontProject) => expect(p.kern).toHaveLength(LIMITS.kern), ['90000 kerning pairs']],
    ['styles under keys that are no styles', base({ over: { 700: {}, heavy: {}, '9999': {} } }),
      (p: FontProject) => expect(Object.keys(p.over!)).toEqual(['700']), ['2 styles']],
    ['an unknown field of 2 MB and an unknown small one', base({ blob: 'x'.repeat(2_000_000), later: true }),
      (p: FontProject) => expect([p.blob, p.later]).toEqual([undefined, true]), []],
    ['an unknown field holding a list', base({ deep: [[1], [2]] }),
      (p: FontProject) => expect(p.deep).toBeUndefined(), []],
    ['an old record without a family, in bold', base({ style: 'Bold', sets: { upper: true, punct: true } }),
      (p: FontProject) => expect([p.fam!.base, p.fam!.weights, p.edit, p.sets!.pim, 'style' in p]).toEqual([700, [700], '700', true, false]), []],
  ])('%s', (_what, project, check, cut) => {
    const r = read(file(project));
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    check(r.project);
    expect(r.cut).toEqual(cut);
  });

  it('reads a file nested far too deep without running out of stack, leaving the deep part out', () => {
    const deep = '['.repeat(200_000) + ']'.repeat(200_000);
    const r = read('{"project":{"name":"Deep","glyphs":{},"deep":' + deep + '}}');
    expect(r.ok && r.project.name).toBe('Deep');
  });

  it('never lets a file set a prototype', () => {
    const r = read('{"project":{"glyphs":{},"__proto__":{"polluted":1},"sets":{"__proto__":{"x":true}}}}');
    expect(r.ok).toBe(true);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    if (r.ok) expect(Object.getPrototypeOf(r.project)).toBe(Object.prototype);
  });

  it.each([
    ['not JSON', 'not json', MSG_NOT_PROJECT],
    ['JSON with something after it', '{"project":{"glyphs":{}}} x', MSG_NOT_PROJECT],
    ['a trailing comma', '{"project":{"glyphs":{},}}', MSG_NOT_PROJECT],
    ['no project', '{"kernwell":1}', MSG_NOT_PROJECT],
    ['a project without drawings', '{"project":{"name":"x"}}', MSG_NOT_PROJECT],
    ['a malformed point', '{"project":{"glyphs":{"65":{"hand":[{"tool":"pen","size":9,"pts":[[1,"x"]]}]}}}}', MSG_NOT_PROJECT],
    ['a text over 8 MB', '{"project":{"glyphs":{},"name":"' + 'x'.repeat(FILE_MAX_BYTES) + '"}}', MSG_TOO_BIG],
  ])('refuses %s with the reason', (_what, text, reason) => {
    expect(read(text)).toEqual({ ok: false, reason });
  });

  it('looks at a file\'s size before reading it', async () => {
    let read = false;
    const huge = { size: FILE_MAX_BYTES + 1, text: async () => { read = true; return ''; } } as unknown as Blob;
    expect(await readProjectFile(huge)).toEqual({ ok: false, reason: MSG_TOO_BIG });
    expect(read).toBe(false);
    const small = new Blob([file(base())]);
    const r = await readProjectFile(small);
    expect(r.ok && r.project.name).toBe('Heron Hand');
  });

  it('stored records open even without drawings or with a malformed one, which is left out', () => {
    expect(boundProjectNow({ name: 'x' })).toBeNull();
    const r = boundProjectNow({ name: 'x'.repeat(100), glyphs: { 65: { hand: 'no' }, 66: { hand: [pen([[1, 1]])] } } }, true);
    expect(r?.project.name).toHaveLength(40);
    expect(Object.keys(r!.project.glyphs!)).toEqual(['66']);
    expect(boundProjectNow({ mode: 'studio' }, true)?.project.glyphs).toEqual({});
  });

  it('a shape kept with its outline only keeps its drawing', () => {
    const shape = { tool: 'shape', size: 0, op: 'sub', kind: 'poly', poly: [[0, 0], [300, 0], [300, 400]] };
    const r = boundProjectNow({ name: 'x', glyphs: { 100: { hand: [shape] } } }, true);
    expect(r?.project.glyphs?.[100]?.hand).toEqual([{ ...shape, pts: [[0, 0], [300, 0], [300, 400], [0, 0]] }]);
  });

  it('says what was cut', () => {
    expect(cutMessage('Heron Hand', ['the name (to 40 characters)'])).toBe("Opened Heron Hand. It was past the studio’s limits, so it was cut: the name (to 40 characters).");
    expect(cutMessage('H', ['a', 'b', 'c'])).toBe("Opened H. It was past the studio’s limits, so it was cut: a, b and c.");
  });
});

describe('reading JSON a little at a time', () => {
  it.each([
    '{"a":[1,-2.5e3,true,false,null,"x\\"y\\\\",{}],"b":{"c":[]},"":"\\u00e9"}',
    '[]', '"just a string"', '0', '[[[[1]]],{"k":{"k":{"k":[{}]}}}]', '{"s":"a\\\\"}',
  ])('reads %s as JSON.parse does', (text) => {
    expect(runAll(parseJson(text))).toEqual(JSON.parse(text));
  });

  it.each(['', '{', '[1,]', '{"a"1}', '{"a":1,}', '[1 2]', 'tru', '"open', '{"a":1}}', '01'])('refuses %j', (text) => {
    expect(() => runAll(parseJson(text))).toThrow();
  });

  it('yields every few thousand values, and the driver lets the page go on between slices', async () => {
    const text = JSON.stringify(Array.from({ length: 50_000 }, (_, i) => i));
    let yields = 0;
    const gen = parseJson(text);
    for (let r = gen.next(); !r.done; r = gen.next()) yields++;
    expect(yields).toBeGreaterThanOrEqual(Math.floor(50_000 / VALUES_PER_YIELD) - 1);

    // a clock that moves one millisecond per look: a slice of 8 ms ends after a few steps
    let t = 0;
    let pauses = 0;
    const value = await runSliced(parseJson(text), { sliceMs: 8, now: () => t++, pause: async () => void pauses++ });
    expect((value as number[]).length).toBe(50_000);
    expect(pauses).toBeGreaterThan(2);
  });
});
