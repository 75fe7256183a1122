import { describe, expect, it } from 'vitest';
import { PRESETS, EASE } from '../../shared/motion/engine';
import { drawnWords, libraryFont, mineFonts, noteFor, repaired, settleFont, wholeMissing } from './logic';
import type { MotionRecord } from '../motion-store/types';

const FONTS = mineFonts([
  { id: 'p1', name: 'Alder', drawn: 3, data: { glyphs: {} } },
  { id: 'p2', name: 'Birch', drawn: 1, data: { glyphs: {} } },
  { id: 'p3', name: 'Alder', drawn: 9, data: { glyphs: {} } },
  { id: 'p4', name: 'Nothing drawn', drawn: 0, data: { glyphs: {} } },
  { id: 'p5', name: 'No project', drawn: 4 },
  { id: 'p6', name: '  ', drawn: 2, data: {} },
  null,
]);

describe('the person fonts', () => {
  it('lists fonts with a project and a drawn character, with their notes', () => {
    expect(FONTS.map((f) => [f.key, f.name, f.note])).toEqual([
      ['mine:p1', 'Alder', '3 characters'],
      ['mine:p2', 'Birch', '1 character'],
      ['mine:p3', 'Alder', '9 characters'],
      ['mine:p6', 'Untitled', '2 characters'],
    ]);
    expect(mineFonts({ not: 'a list' })).toEqual([]);
  });

  it.each([
    ['nib', 'nib'],
    ['textura', 'textura'],
    ['display', 'display'],
    ['mine:p2', 'mine:p2'],
    ['mine:gone', 'display'],
    ['Alder', 'mine:p1'],
    ['Birch', 'mine:p2'],
    ['birch', 'display'],
    ['your font', 'display'],
    ['', 'display'],
    [42, 'display'],
    [null, 'display'],
  ])('settles the font %j as %j', (font, out) => {
    expect(settleFont(font, FONTS)).toBe(out);
  });
});

describe('opening a record', () => {
  const rec = (fields: Partial<Record<keyof MotionRecord, unknown>>): MotionRecord =>
    ({ id: 'a1', name: '', words: 'move', preset: 'write', duration: 1600, stagger: 60, ease: 'smooth', loop: false, font: 'display', at: 1, savedAt: 1, ...fields }) as MotionRecord;
  const fix = (fields: Partial<Record<keyof MotionRecord, unknown>>) => repaired(rec(fields), PRESETS, EASE as unknown as Record<string, string>);

  it.each([
    [{ preset: 'spin' }, { preset: 'write' }],
    [{ preset: 'toString' }, { preset: 'write' }],
    [{ ease: 'bouncy' }, { ease: 'smooth' }],
    [{ duration: 'long' }, { duration: 1600 }],
    [{ duration: 0 }, { duration: 1600 }],
    [{ duration: '2500' }, { duration: 2500 }],
    [{ duration: 99999 }, { duration: 4000 }],
    [{ duration: 10 }, { duration: 300 }],
    [{ stagger: -40 }, { stagger: 0 }],
    [{ stagger: 'x' }, { stagger: 0 }],
    [{ stagger: 900 }, { stagger: 300 }],
    [{ loop: 'yes' }, { loop: false }],
    [{ words: 'x'.repeat(5000) }, { words: 'x'.repeat(40) }],
    [{ words: 7 }, { words: '' }],
    [{ name: 'n'.repeat(200) }, { name: 'n'.repeat(80) }],
  ])('repairs %j to %j', (fields, out) => {
    expect(fix(fields)).toMatchObject(out);
  });

  it('never cuts a character in half', () => {
    expect(fix({ words: 'x'.repeat(39) + '😀' }).words).toBe('x'.repeat(39));
  });
});

describe('texts', () => {
  it('draws the words as typed, trimmed, in every font', () => {
    expect(drawnWords('  The end ', 'textura')).toBe('The end');
    expect(drawnWords('  Hello ', 'mine:p1')).toBe('Hello');
    expect(drawnWords('   ', 'nib')).toBe('move');
  });

  it.each([
    ['an emoji with joiners is one character', 'hi 👩‍💻 and 👩‍💻', ['👩', '\u200d', '💻'], ['👩‍💻']],
    ['a flag is one character', 'go 🇫🇷', ['🇫', '🇷'], ['🇫🇷']],
    ['a joiner left beside drawn letters is not listed', 'a\u200db', ['\u200d'], []],
    ['a letter with its accent mark', 'cafe\u0301 &', ['\u0301', '&'], ['e\u0301', '&']],
  ])('lists what is missing as whole characters: %s', (_name, text, missing, whole) => {
    expect(wholeMissing(text, missing)).toEqual(whole);
  });

  it('names what is left out, else says how the preset goes out', () => {
    const base = { mine: false, fontName: 'Pim Nib', missing: [] as string[], preset: 'write', presets: PRESETS };
    expect(noteFor({ ...base, missing: ['&', '<'] })).toBe("Pim Nib doesn't have these, so they're left out: & <");
    expect(noteFor({ ...base, mine: true, missing: ['Q'] })).toBe('Not drawn yet, so left out: Q');
    expect(noteFor({ ...base, preset: 'wave' })).toBe('Export takes it as an SVG, or as HTML and CSS for live text in any font.');
    expect(noteFor({ ...base, preset: 'ink' })).toBe('Ink moves the strokes themselves, so it goes out as an SVG or with kernwell.js.');
  });

  it('points the library line at the house font or the strokes file', () => {
    expect(libraryFont('display', FONTS)).toBeNull();
    expect(libraryFont('textura', FONTS)).toBe('textura');
    expect(libraryFont('mine:p2', FONTS)).toBe('birch.strokes.json');
    // A font without a name is written, and pointed at, as My font.
    expect(libraryFont('mine:p6', FONTS)).toBe('my-font.strokes.json');
  });
});
