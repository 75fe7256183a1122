import { describe, it, expect } from 'vitest';
import type { Paragraph } from '../docs-store/types';
import {
  autoName, caretSel, clampPoint, cleanName, copyText, deleteSelection, fileName, inkOf, isEmpty, mergeBack, mergeForward, pageBreak,
  boundPaste, pageRoom, paste, pastePieces, split, typeText, zoomDown, zoomUp,
} from './model';
import { History, UNDO_LIMIT, restore, snapshot } from './undo';
import { pngScale, savedText } from './exporting';

const B: Paragraph = { s: 'break' };
const body = (t: string, a = 'left'): Paragraph => ({ s: 'body', a, t }) as Paragraph;
const title = (t: string, a = 'left'): Paragraph => ({ s: 'title', a, t }) as Paragraph;
const heading = (t: string): Paragraph => ({ s: 'heading', a: 'left', t });
const at = (p: number, o: number) => caretSel({ p, o });
const sel = (p1: number, o1: number, p2: number, o2: number) => ({ anchor: { p: p1, o: o1 }, focus: { p: p2, o: o2 } });

describe('splitting, line breaks and page breaks', () => {
  it.each([
    ['Return at the end of a Title gives a Body paragraph', [title('Hi', 'center')], at(0, 2), [title('Hi', 'center'), body('')]],
    ['Return at the start of an empty Title gives another Title', [title('', 'center')], at(0, 0), [title('', 'center'), title('', 'center')]],
    ['Return inside a Heading keeps the style', [heading('abcd')], at(0, 2), [heading('ab'), heading('cd')]],
    ['Return on a break adds an empty body paragraph after it', [body('a'), B, body('b')], at(1, 0), [body('a'), B, body(''), body('b')]],
  ])('%s', (_l, flow, s, want) => {
    expect(split(flow as Paragraph[], s).flow).toEqual(want);
  });

  it('puts the caret at the start of the new paragraph', () => {
    expect(split([body('abc')], at(0, 1)).caret).toEqual({ p: 1, o: 0 });
  });

  it('Shift Return types a line feed into the paragraph', () => {
    const e = typeText([body('ab')], at(0, 2), '\n');
    expect(e.flow).toEqual([body('ab\n')]);
    expect(e.caret).toEqual({ p: 0, o: 3 });
  });

  it.each([
    ['in the middle', [body('abcd')], at(0, 2), [body('ab'), B, body('cd')], { p: 2, o: 0 }],
    ['at the start: no empty paragraph before, the style kept after', [heading('abc')], at(0, 0), [B, heading('abc')], { p: 1, o: 0 }],
    ['at the end: an empty body paragraph after', [title('abc')], at(0, 3), [title('abc'), B, body('')], { p: 2, o: 0 }],
    ['over a selection of two paragraphs', [body('abc'), body('def')], sel(0, 1, 1, 2), [body('a'), B, body('f')], { p: 2, o: 0 }],
  ])('a page break %s', (_l, flow, s, want, caret) => {
    const e = pageBreak(flow as Paragraph[], s);
    expect(e.flow).toEqual(want);
    expect(e.caret).toEqual(caret);
  });
});

describe('merging and deleting', () => {
  it('Backspace at the start of the first paragraph turns a Title into Body and changes nothing else', () => {
    expect(mergeBack([title('Hi'), body('x')], 0).flow).toEqual([body('Hi'), body('x')]);
    expect(mergeBack([body('Hi')], 0).flow).toEqual([body('Hi')]);
  });

  it('Backspace after a break removes the break', () => {
    const e = mergeBack([body('a'), B, body('b')], 2);
    expect(e.flow).toEqual([body('a'), body('b')]);
    expect(e.caret).toEqual({ p: 1, o: 0 });
  });

  it('Backspace joins a paragraph to the one before, caret at the join', () => {
    const e = mergeBack([heading('ab'), body('cd')], 1);
    expect(e.flow).toEqual([heading('abcd')]);
    expect(e.caret).toEqual({ p: 0, o: 2 });
  });

  it('Delete at the end before a break removes it and keeps the paragraphs apart', () => {
    expect(mergeForward([body('a'), B, body('b')], 0).flow).toEqual([body('a'), body('b')]);
  });

  it('Delete at the end of the last paragraph does nothing; a trailing break gets a body paragraph after it', () => {
    expect(mergeForward([body('a')], 0).flow).toEqual([body('a')]);
    expect(mergeForward([body('a'), B, body('')], 0).flow).toEqual([body('a'), body('')]);
  });

  it.each([
    ['within one paragraph', [body('abcdef')], sel(0, 4, 0, 1), [body('aef')], { p: 0, o: 1 }],
    ['across three paragraphs, keeping the first style', [title('abc'), body('x'), body('def')], sel(0, 1, 2, 2), [title('af')], { p: 0, o: 1 }],
    ['starting on a break: the last style, caret at the start', [B, heading('abc')], sel(0, 0, 1, 1), [heading('bc')], { p: 0, o: 0 }],
    ['over the whole writing', [title('a'), B, body('b')], sel(0, 0, 2, 1), [title('')], { p: 0, o: 0 }],
  ])('deleting a selection %s', (_l, flow, s, want, caret) => {
    const e = deleteSelection(flow as Paragraph[], s);
    expect(e.flow).toEqual(want);
    expect(e.caret).toEqual(caret);
  });

  it('typing over a selection of several paragraphs deletes it first', () => {
    expect(typeText([body('abc'), body('def')], sel(1, 1, 0, 2), 'X').flow).toEqual([body('abXef')]);
  });

  it('points are put back clamped and off breaks', () => {
    const flow = [body('ab'), B, body('cd')];
    expect(clampPoint(flow, { p: 9, o: 9 })).toEqual({ p: 2, o: 2 });
    expect(clampPoint(flow, { p: 1, o: 0 })).toEqual({ p: 2, o: 0 });
    expect(clampPoint(flow, { p: -1, o: -4 })).toEqual({ p: 0, o: 0 });
  });
});

describe('pasting and copying', () => {
  it.each([
    ['two lines give two paragraphs', 'one\ntwo', ['one', 'two']],
    ['two lines, a blank line and a third give two paragraphs, the first holding a line break', 'a\nb\n\nc', ['a\nb', 'c']],
    ['CR LF line ends', 'a\r\nb', ['a', 'b']],
    ['no-break spaces become spaces', 'a\u00a0b', ['a b']],
    ['blank lines of spaces and tabs part paragraphs, runs of them once', 'a\n \t\n\n\nb\n', ['a', 'b']],
  ])('%s', (_l, text, want) => {
    expect(pastePieces(text)).toEqual(want);
  });

  it('several pieces: the first joins the text before, the last takes the text after, the others are Body', () => {
    const e = paste([heading('AB')], at(0, 1), 'x\ny\nz');
    expect(e.flow).toEqual([heading('Ax'), body('y'), body('zB')]);
    expect(e.caret).toEqual({ p: 2, o: 1 });
  });

  it('the others keep the alignment of a Body paragraph only', () => {
    expect(paste([body('', 'center')], at(0, 0), 'a\nb').flow).toEqual([body('a', 'center'), body('b', 'center')]);
    expect(paste([title('', 'center')], at(0, 0), 'a\nb').flow).toEqual([title('a', 'center'), body('b')]);
  });

  it('a paste on a break puts its paragraphs after the break', () => {
    expect(paste([body('a'), B, body('c')], at(1, 0), 'x\ny').flow).toEqual([body('a'), B, body('x'), body('y'), body('c')]);
  });

  it('two megabytes of text paste in bounded time', () => {
    const big = 'word '.repeat(400_000) + '\n\n' + 'more';
    const e = paste([body('')], at(0, 0), big);
    expect(e.flow).toHaveLength(2);
    expect(e.flow[0]).toMatchObject({ t: 'word '.repeat(400_000) });
  });

  it('the room of 500 Letter pages in the starting styles holds what fills them, and far less than 50 MB', () => {
    const styles = { title: { size: 36, lead: 1.1 }, heading: { size: 20, lead: 1.2 }, body: { size: 12, lead: 1.45 } };
    const room = pageRoom({ w: 612, h: 792, m: 54 }, styles, 500);
    // 39 lines of body a page, 168 characters a line at a quarter em each.
    expect(room).toEqual({ lines: 39 * 500, chars: 39 * 500 * 168 });
    // Two megabytes of prose fill 500 pages and still fit the room (the editor says what runs past the pages).
    expect(room.chars).toBeGreaterThan(2_100_000);
    expect(room.chars).toBeLessThan(50_000_000 / 10);
  });

  it.each([
    ['fits whole', 'one two\nthree', 100, 10, 'one two\nthree', false],
    ['cut at a whole word', 'alpha beta gamma', 13, 10, 'alpha beta', true],
    ['cut between words', 'alpha beta gamma', 11, 10, 'alpha beta', true],
    ['cut at the paragraphs allowed, line by line', 'a\nb\nc\nd', 100, 2, 'a\nb', true],
    ['cut at the paragraphs allowed, blank lines parting them', 'a\nx\n\nb\r\n\r\nc', 100, 2, 'a\nx\n\nb', true],
    ['CR LF counts once', 'ab\r\ncd', 5, 10, 'ab\ncd', false],
    ['no room refuses', 'words', 0, 10, '', true],
    ['no room for an empty paste says nothing', '', 0, 10, '', false],
  ])('a bounded paste: %s', (_l, raw, chars, lines, text, cut) => {
    expect(boundPaste(raw, chars, lines)).toEqual({ text, cut });
  });

  it('a 50 MB clipboard is read only as far as the room', () => {
    const big = 'words that fill the pages\r\n'.repeat(2_000_000);
    const out = boundPaste(big, 1000, 1_000_000);
    expect(out.cut).toBe(true);
    expect(out.text).toBe('words that fill the pages\n'.repeat(38) + 'words that');
  });

  it('copies the selected texts joined by line feeds, breaks left out', () => {
    expect(copyText([body('abc'), B, body('def')], sel(2, 2, 0, 1))).toBe('bc\nde');
  });
});

describe('names, emptiness and files', () => {
  const doc = (flow: Paragraph[], layers: unknown[] = [{ id: 'flow', kind: 'flow' }]) => ({ flow, layers }) as never;

  it.each([
    ['the first paragraph that is not a break or blank', [B, body('  '), title('  Hello   world ')], 'Hello world'],
    ['Untitled with no words', [body('')], 'Untitled'],
    ['a name of 60 characters cut at a word within 48 characters', [body('The quick brown fox jumps over the lazy dog and runs far away')], 'The quick brown fox jumps over the lazy dog and…'],
    ['a cut that falls on a space keeps the whole word', [body('a'.repeat(48) + ' tail')], 'a'.repeat(48) + '…'],
  ])('the automatic name: %s', (_l, flow, want) => {
    expect(autoName(doc(flow))).toBe(want);
  });

  it('falls back on the first text layer by page and then from the top', () => {
    const layers = [{ kind: 'flow', id: 'flow' }, { kind: 'text', p: 1, y: 0, t: 'later' }, { kind: 'text', p: 0, y: 50, t: 'lower' }, { kind: 'text', p: 0, y: 10, t: ' ' }];
    expect(autoName(doc([body('')], layers))).toBe('lower');
  });

  it('is empty with blank text layers only; a shape or words make it not empty', () => {
    expect(isEmpty(doc([body(' '), B, body('')], [{ kind: 'flow' }, { kind: 'text', t: '  ' }]))).toBe(true);
    expect(isEmpty(doc([body('')], [{ kind: 'flow' }, { kind: 'shape' }]))).toBe(false);
    expect(isEmpty(doc([body('x')]))).toBe(false);
  });

  it.each([
    ['a/b:c', 'a b c'],
    ['  //\\\\ a\u0001\u001f b ***', 'a b'],
    ['x'.repeat(90), 'x'.repeat(80)],
    ['/:*?', 'kernwell'],
    ['', 'kernwell'],
    ['.hidden notes', 'hidden notes'],
    ['... slide.', 'slide'],
    ['slide . ', 'slide'],
    ['..', 'kernwell'],
    ['a\u0085b\u009fc', 'a b c'],
  ])('the file name of %j is %j', (name, want) => {
    expect(fileName(name)).toBe(want);
  });

  it.each([
    ['My\u0001 notes\u0007', 'My notes'],
    ['two\nlines\tand a tab', 'two lines and a tab'],
    ['zero\u200bwidth\ufeff', 'zerowidth'],
    ['caf\u00e9 \u4e2d', 'caf\u00e9 \u4e2d'],
  ])('the kept name of %j is %j', (name, want) => {
    expect(cleanName(name)).toBe(want);
  });

  it('ink follows the paper', () => {
    expect(inkOf('#ffffff').ink).toBe('#0a0a0a');
    expect(inkOf('#0b0b0b')).toEqual({ ink: '#f3f2ee', soft: 'rgba(243, 242, 238, 0.4)' });
  });

  it('zoom steps', () => {
    expect(zoomUp(1)).toBe(1.25);
    expect(zoomUp(0.71)).toBe(0.75);
    expect(zoomDown(0.1)).toBe(0.06);
    expect(zoomUp(4)).toBe(4);
  });

  it('PNG scale and the saved message', () => {
    expect(Math.round(612 * pngScale({ w: 612, h: 792, kind: 'print' }))).toBe(2550);
    const poster = pngScale({ w: 1296, h: 1728, kind: 'print' });
    expect(1296 * poster * 1728 * poster).toBeLessThanOrEqual(16_000_000 + 1);
    expect(pngScale({ w: 1920, h: 1080, kind: 'screen' })).toBe(1);
    expect(savedText('a.pdf', 0)).toBe('Saved a.pdf.');
    expect(savedText('a.pdf', 1)).toBe('Saved a.pdf. 1 character with no drawing was left out.');
    expect(savedText('a.pdf', 3)).toBe('Saved a.pdf. 3 characters with no drawing were left out.');
    expect(savedText('a.pdf', 1, ['photo.png'])).toBe('Saved a.pdf. 1 character with no drawing was left out. The picture photo.png could not be drawn and was left out.');
    expect(savedText('a.pdf', 0, ['a.svg', 'Image'])).toBe('Saved a.pdf. 2 pictures could not be drawn and were left out: a.svg, Image.');
  });
});

describe('the undo history', () => {
  const snap = (t: string) => snapshot({ page: 'letter', paper: '#ffffff', colors: [], styles: {} as never, layers: [], flow: [body(t)] });
  const texts = (h: History) => h.entries.map((e) => restore(e.snap).flow.map((p) => (p as { t: string }).t).join());

  it('ignores a snapshot equal to the current one and drops the redo branch', () => {
    const h = new History();
    expect(h.commit(snap('a'), null)).toBe(true);
    expect(h.commit(snap('a'), null)).toBe(false);
    h.commit(snap('b'), null);
    h.commit(snap('c'), null);
    expect(restore(h.undo()!.snap).flow).toEqual([body('b')]);
    h.commit(snap('d'), at(0, 1));
    expect(h.canRedo()).toBe(false);
    expect(texts(h)).toEqual(['a', 'b', 'd']);
    expect(h.entries[2].sel).toEqual(at(0, 1));
  });

  it(`keeps at most ${UNDO_LIMIT} entries, dropping the oldest`, () => {
    const h = new History();
    for (let i = 0; i <= UNDO_LIMIT; i++) h.commit(snap(String(i)), null);
    expect(h.entries).toHaveLength(UNDO_LIMIT);
    expect(texts(h)[0]).toBe('1');
    let n = 0;
    while (h.undo()) n++;
    expect(n).toBe(UNDO_LIMIT - 1);
    expect(texts(h)[h.at + 1]).toBe('2');
  });

  it('unchanged paragraphs share their text with the entry before', () => {
    const h = new History();
    const flow = [body('one'), body('two'), body('three')];
    const base = { page: 'letter', paper: '#ffffff', colors: [], styles: {} as never, layers: [] };
    h.commit(snapshot({ ...base, flow }), null);
    h.commit(snapshot({ ...base, flow: [JSON.parse(JSON.stringify(flow[0])), body('TWO'), { ...flow[2] }] }), null);
    const [a, b] = h.entries.map((e) => e.snap);
    expect(b.flow[0]).toBe(a.flow[0]);
    expect(b.meta).toBe(a.meta);
    expect(b.flow[1]).not.toBe(a.flow[1]);
  });
});
