import { describe, expect, test } from 'vitest';
import { priceRows, readBase, price } from './price';
import { fitSize, previewLine, previewNote, previewText, readCover, NOTE_LOWERED } from './preview-text';
import { headerStart, headerStep } from './header-state';

describe('the price guide', () => {
  const col = (base: number) => priceRows(base).map((r) => r[2]);
  test.each([
    ['3 gives no row below $5, personal use free or $5', 3, (p: string[]) => expect(p).toEqual(['Free, or $5', '$5', '$6', '$12', '$24', '$6', '$12', '$15', '$5', '$8', '$19', '$18', '$12', '$5'])],
    ['1000 writes thousands with a comma', 1000, (p: string[]) => { expect(p[1]).toBe('$1,000'); expect(p[10]).toBe('$6,250'); expect(p[0]).toBe('Free, or $400'); expect(p[4]).toBe('$8,000'); }],
    ['0.5 rounds to whole dollars and never goes below $5', 0.5, (p: string[]) => expect(p.every((x) => /\$5$/.test(x))).toBe(true)],
  ])('%s', (_name, base, check) => check(col(base)));

  test.each([
    ['', 0], ['-5', 0], ['abc', 0], [' 12 ', 12], ['1e400', 0], ['NaN', 0], ['Infinity', 0], ['40', 40],
  ])('the base "%s" reads as %s, and no row ever says NaN', (text, want) => {
    expect(readBase(text)).toBe(want);
    const rows = col(readBase(text));
    expect(rows.join(' ')).not.toMatch(/NaN|Infinity/);
    if (want === 0) expect(rows.slice(1).every((x) => x === '$5')).toBe(true);
  });

  test('a price is "$", whole dollars, US separators', () => {
    expect([price(1234567.5), price(4.4), price(Number.NaN)]).toEqual(['$1,234,568', '$5', '$5']);
  });
});

describe('the preview text', () => {
  const house = readCover(' abcdefghijklmnopqrstuvwxyz0123456789.,\'’‘"“”-?!:;/()$%');
  const latin = readCover(Array.from({ length: 95 }, (_, i) => String.fromCharCode(32 + i)).join(''));
  const shown = (l: ReturnType<typeof previewLine>) => l.parts.map((p) => (p.faint ? `[${p.text}]` : p.text)).join('');

  test.each([
    ['Hello in a house font is set in lower case', 'Hello', house, 'hello', true, []],
    ['Hello in a font with every capital keeps its capital', 'Hello', latin, 'Hello', false, []],
    ['an accented letter is one faint character', 'café', house, 'caf[é]', false, ['é']],
    ['a combining mark stays with its letter', 'cafe\u0301!', house, 'caf[e\u0301]!', false, ['e\u0301']],
    ['an emoji family is one character, not four', 'hi 👨‍👩‍👧 hi', house, 'hi [👨‍👩‍👧] hi', false, ['👨‍👩‍👧']],
    ['right-to-left text is faint, each letter once', 'שלום', latin, '[שלום]', false, ['ש', 'ל', 'ו', 'ם']],
    ['an & in a house font is faint, a capital A lowered', 'A&b', house, 'a[&]b', true, ['&']],
    ['spaces are never missing', 'a  b', house, 'a  b', false, []],
  ])('%s', (_name, text, cover, want, lowered, missing) => {
    const l = previewLine(text, cover);
    expect(shown(l)).toBe(want);
    expect(l.lowered).toBe(lowered);
    expect(l.missing).toEqual(missing);
  });

  test('Pim Textura\'s own T stays a capital, other capitals are lowered', () => {
    const textura = readCover(' abcdefghijklmnopqrstuvwxyzT.,-\'’!?');
    expect(shown(previewLine('The Rest', textura))).toBe('The rest');
  });

  test.each([
    ['', 'Default'], ['   ', 'Default'], ['  mine ', 'mine'], [null, 'Default'],
  ])('the field "%s" sets "%s"', (value, want) => expect(previewText(value as string | null, 'Default')).toBe(want));

  test.each([
    [true, [], NOTE_LOWERED],
    [false, [['Pim Display', ['é', '&']]], 'Not drawn yet, so shown faint: Pim Display: é, &.'],
    [true, [['Pim Nib', ['&']], ['Pim Textura', ['4']]], NOTE_LOWERED + ' Not drawn yet, so shown faint: Pim Nib: &; Pim Textura: 4.'],
    [false, [['Inter', []]], ''],
  ] as const)('the note for lowered %s and %j', (lowered, missing, want) => expect(previewNote(lowered, missing)).toBe(want));

  test.each([
    ['fits: keeps the size', 56, 300, 320, 56, false],
    ['within a pixel: keeps the size', 56, 321, 320, 56, false],
    ['too wide: the size that fits, times 0.97, rounded down', 100, 800, 400, 48, true],
    ['never below 14', 56, 5000, 100, 14, true],
    ['a card of width 0 keeps the size', 56, 300, 0, 56, false],
  ])('%s', (_n, want, text, card, size, fitted) => expect(fitSize(want, text, card)).toEqual({ size, fitted }));
});

describe('the header over scrolling', () => {
  const run = (ys: number[], stays: (i: number) => boolean = () => false) => {
    // the first position is where the page opened
    let s = headerStart(ys[0]);
    return ys.slice(1).map((y, i) => { s = headerStep(s, y, stays(i)); return (s.away ? 'away' : 'here') + (s.flat ? ',flat' : ''); });
  };
  test.each([
    ['flat within 4 pixels of the top', [0, 3, 4, 5], ['here,flat', 'here,flat', 'here']],
    ['down past 96 by more than 28 slides away', [80, 90, 100, 108, 109], ['here', 'here', 'here', 'away']],
    ['above 96 it never leaves', [0, 30, 60, 90], ['here', 'here', 'here']],
    ['up by more than 12 comes back, 12 is not enough', [200, 300, 288, 287], ['away', 'away', 'here']],
    ['a change of direction starts the count again', [200, 220, 215, 240, 250], ['here', 'here', 'here', 'away']],
    ['back above 96 it returns at once', [200, 300, 320, 96], ['away', 'away', 'here']],
  ])('%s', (_n, ys, want) => expect(run(ys as number[])).toEqual(want));

  test('it stays while held (menu open, hovered, focused, a pinned stage)', () => {
    expect(run([200, 300, 400, 500], (i) => i < 2)).toEqual(['here', 'here', 'away']);
  });
});
