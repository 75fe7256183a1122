// The import's and the Unicode and check screens' rules, away from the page.
import { describe, expect, it } from 'vitest';
import type { FontProject } from '../engine/types';
import type { Outline } from '../glyphs/types';
import { cpFromText } from '../svg/codepoints';
import { outlineFindings } from '../steps/check';
import { addCustom, moveChar, nameProblem, readAlso, removeCustom, setName } from '../steps/unicode';
import {
  MSG_NO_SHAPES, MSG_ONLY_FAINT, MSG_ONLY_LINES, MSG_OUT_OF_RANGE, MSG_TOO_MANY_ELEMENTS, MSG_TOO_MANY_POINTS, MSG_TOO_MUCH_PATH, pathDataMessage,
} from '../svg/index';
import { MSG_TOO_BIG, MSG_UNREADABLE, addedText, isSvgFile, reasonOf } from './import';

describe('typed code points', () => {
  it.each([
    ['A', 65], ['é', 0xe9], ['U+E001', 0xe001], ['0x00B5', 0xb5], ['uni00DF', 0xdf], ['10FFFF', 0x10ffff], ['😀', 0x1f600],
    [' ', null], ['\u0007', null], ['\uD800', null], ['U+D800', null], ['DFFF', null], ['110000', null], ['U+0020', null], ['ab', null], ['', null],
  ] as [string, number | null][])('%j gives %s', (text, cp) => {
    expect(cpFromText(text)).toBe(cp);
  });
});

describe('list import', () => {
  it('counts its drawings and bad files in the toast', () => {
    expect(addedText(1, 0, null)).toBe('Added 1 drawing.');
    expect(addedText(3, 1, null)).toBe('Added 3 drawings. 1 file has no filled shapes.');
    expect(addedText(2, 2, 'Bold Italic')).toBe('Added 2 drawings for Bold Italic. 2 files have no filled shapes.');
    expect(addedText(0, { empty: 1, big: 1, detail: 2, unreadable: 2, damaged: 1, far: 1 }, null)).toBe(
      'Added 0 drawings. 1 file is too large to read (more than 16 MB). 2 files have too many shapes or points to read.'
        + " 2 files aren't readable SVGs. 1 file has damaged outline data. 1 file reaches too far outside its frame. 1 file has no filled shapes.",
    );
  });
  it.each([
    [MSG_TOO_BIG, 'big'], [MSG_TOO_MANY_ELEMENTS, 'detail'], [MSG_TOO_MUCH_PATH, 'detail'], [MSG_TOO_MANY_POINTS, 'detail'],
    [MSG_UNREADABLE, 'unreadable'], [pathDataMessage('bad flag'), 'damaged'], [MSG_OUT_OF_RANGE, 'far'],
    [MSG_ONLY_LINES, 'empty'], [MSG_ONLY_FAINT, 'empty'], [MSG_NO_SHAPES, 'empty'],
  ])('gives a bad file its reason: %s', (message, reason) => {
    expect(reasonOf(message)).toBe(reason);
  });
  it('takes files named .svg or typed as SVG', () => {
    expect(isSvgFile({ name: 'A.SVG', type: '' })).toBe(true);
    expect(isSvgFile({ name: 'drawing', type: 'image/svg+xml' })).toBe(true);
    expect(isSvgFile({ name: 'a.png', type: 'image/png' })).toBe(false);
  });
});

const project = (p: Partial<FontProject> = {}): FontProject => ({ glyphs: {}, names: {}, also: {}, custom: [], kern: [], extra: '', ...p });
const LIST = [65, 66, 86, 97, 98];

describe('glyph names', () => {
  it.each([
    ['', ''], ['a', ''], ['alpha.alt_1', ''], ['_x', ''], ['a'.repeat(63), ''],
    ['1abc', 'Glyph names use letters, numbers, periods and underscores, and start with a letter.'],
    ['a'.repeat(64), 'Glyph names use letters, numbers, periods and underscores, and start with a letter.'],
    ['a-b', 'Glyph names use letters, numbers, periods and underscores, and start with a letter.'],
    ['B', 'B is already the name of B.'],
  ])('%j: %j', (name, message) => {
    expect(nameProblem(project(), LIST, 97, name)).toBe(message);
  });
  it('the standard name removes an override, and an override blocks its name for others', () => {
    const S = project();
    expect(setName(S, LIST, 97, 'alpha')).toBe('');
    expect(S.names).toEqual({ 97: 'alpha' });
    expect(setName(S, LIST, 98, 'alpha')).toBe('alpha is already the name of a.');
    expect(setName(S, LIST, 97, 'a')).toBe('');
    expect(S.names).toEqual({});
  });
});

describe('extra code points', () => {
  it('reads spaces and commas, drops its own code point and repeats, refuses anything unreadable', () => {
    expect(readAlso('U+00B5, 0x00AA  00b5 a', 97)).toEqual([0xb5, 0xaa]);
    expect(readAlso('', 97)).toEqual([]);
    expect(readAlso('U+D800, 20, xyz', 97)).toBeNull();
    expect(readAlso('U+00B5 110000', 97)).toBeNull();
  });
});

describe('moving a character', () => {
  it('carries its drawing in every style, name, extras, custom entry and kerning', () => {
    const S = project({
      glyphs: { 65: { svg: '<svg/>' }, 86: { hand: [] as never } },
      over: { '700i': { 65: { svg: '<svg id="b"/>' } }, 700: {} },
      names: { 65: 'Alpha' }, also: { 65: [0xe001, 0xaa] },
      kern: [{ a: 65, b: 86, v: -80 }, { a: 86, b: 65, v: -20 }],
    });
    expect(moveChar(S, LIST, 65, 'U+E001')).toEqual({ ok: true, text: 'Moved to U+E001.' });
    expect(S.glyphs).toEqual({ 57345: { svg: '<svg/>' }, 86: { hand: [] } });
    expect(S.over?.['700i']).toEqual({ 57345: { svg: '<svg id="b"/>' } });
    expect(S.names).toEqual({ 57345: 'Alpha' });
    expect(S.also).toEqual({ 57345: [0xaa] });
    expect(S.kern).toEqual([{ a: 0xe001, b: 86, v: -80 }, { a: 86, b: 0xe001, v: -20 }]);
    expect(S.extra).toBe('\u{E001}');
  });
  it('refuses a code point with a drawing in any style, or an unreadable one', () => {
    const S = project({ glyphs: { 65: { svg: '<svg/>' } }, over: { 700: { 66: { svg: '<svg/>' } } } });
    const before = JSON.stringify(S);
    expect(moveChar(S, LIST, 65, 'B')).toEqual({ ok: false, text: 'U+0042 already has a drawing.' });
    expect(moveChar(S, LIST, 65, 'U+D800')).toEqual({ ok: false, text: 'Write a code point like U+E001.' });
    expect(JSON.stringify(S)).toBe(before);
  });
  it('a custom character takes the new code point; nothing is added to the extra characters', () => {
    const S = project({ custom: [{ cp: 0xe000, label: 'logo' }], glyphs: { 57344: { svg: '<svg/>' } } });
    expect(moveChar(S, [...LIST, 0xe000], 0xe000, 'E005').ok).toBe(true);
    expect(S.custom).toEqual([{ cp: 0xe005, label: 'logo' }]);
    expect(S.extra).toBe('');
  });
});

describe('custom characters', () => {
  it('take the first free code point from U+E000 and leave with their drawings', () => {
    const S = project({ custom: [{ cp: 0xe000, label: '' }], over: { 700: { 57345: { svg: '<svg/>' } } } });
    expect(addCustom(S, [...LIST, 0xe000, 0xe002])).toBe(0xe001);
    S.glyphs = { 57345: { svg: '<svg/>' } };
    S.names = { 57345: 'logo' };
    removeCustom(S, 0xe001);
    expect(S.custom).toEqual([{ cp: 0xe000, label: '' }]);
    expect(S.glyphs).toEqual({});
    expect(S.over).toEqual({ 700: {} });
    expect(S.names).toEqual({});
  });
});

describe('line checks', () => {
  const m = { asc: 800, cap: 700, x: 500, desc: -200 };
  const o = (top: number, bottom: number, mode: Outline['mode'], adv = 500): Outline =>
    ({ subs: [], adv, xMin: 0, xMax: adv, top, bottom, lsb: 0, rsb: 0, kind: 'drawn', mode });
  it.each([
    // an o 21% below the x-height: off by hand, and on the template
    [111, o(395, 0, 'hand'), ['The top sits at 395; the x-height is 500.']],
    [111, o(405, 0, 'hand'), []],
    [111, o(430, 0, 'template'), ['The top sits at 430; the x-height is 500.']],
    [111, o(300, -300, 'fit'), []],
    [72, o(585, 0, 'hand'), ['The top sits at 585; the cap height is 700.']],
    [72, o(595, 0, 'hand'), []],
    [72, o(700, -75, 'hand'), ['The bottom sits at -75, not on the baseline.']],
    [72, o(700, -45, 'template'), ['The bottom sits at -45, not on the baseline.']],
    [106, o(980, -270, 'hand'), ['It reaches 980, well above the ascender. Lines of text may crowd it.', 'It drops to -270, well below the descender.']],
    [46, o(80, 0, 'fit', 12), ['It has almost no width, so it will overlap the next letter.']],
  ] as [number, Outline, string[]][])('U+%s', (cp, outline, texts) => {
    expect(outlineFindings(cp, outline, m).map((f) => f.text)).toEqual(texts);
  });
});
