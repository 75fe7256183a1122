import { describe, it, expect } from 'vitest';
import type { DocRecord, Layer, Paragraph } from '../../docs-store/types';
import { findMissing, kindName, missingLabel, PALETTE, rescale, showNumber, sizeOf, stepSize, withRecent, type HasFont } from './logic';

const ROWS = {
  letter: { w: 612, h: 792, scale: 1 },
  poster: { w: 1296, h: 1728, scale: 3.4 },
  card: { w: 360, h: 504, scale: 0.9 },
  slide: { w: 1920, h: 1080, scale: 3.2 },
};
const base = { p: 0, opacity: 1, hidden: false, motion: null };
const style = (size: number) => ({ font: 'house:display', size, lead: 1.2, after: 0.5, color: null });
const styles = (t: number, h: number, b: number) => ({ title: style(t), heading: style(h), body: style(b) });

describe('numbers and sizes', () => {
  it.each([
    [12, '12'], [40.8, '40.8'], [12.04, '12'], [12.05, '12.1'], [2720, '2720'], [0.04, '0'], [-0.01, '0'],
  ])('%s shows as %s', (n, want) => expect(showNumber(n)).toBe(want));

  it.each([
    ['abc', 4], ['', 4], ['900', 800], ['12.345', 12.3], ['  18 ', 18], ['3.99', 4], ['1e2', 100], ['Infinity', 4],
  ])('an entry of %j sets %s', (entry, want) => expect(sizeOf(entry)).toBe(want));

  it.each([
    ['15', true, 16], ['15', false, 14], ['12', true, 13], ['12', false, 11], ['12.005', true, 13], ['11.995', false, 11],
    ['480', true, null], ['479.995', true, null], ['6', false, null], ['1000', false, 480], ['4', true, 6], ['', true, 13], ['x', false, 11],
  ] as const)('from %j, %s gives %s', (shown, up, want) => expect(stepSize(shown, up)).toBe(want));
});

describe('recent colours', () => {
  it('a colour off the palette goes to the front; a ninth pushes the oldest out; a repeat moves up', () => {
    let list: string[] = [];
    for (let i = 1; i <= 8; i++) list = withRecent(list, `#00000${i}`);
    expect(list[0]).toBe('#000008');
    list = withRecent(list, '#ABCDEF');
    expect(list).toHaveLength(8);
    expect(list[0]).toBe('#abcdef');
    expect(list).not.toContain('#000001');
    expect(withRecent(list, '#000005').slice(0, 2)).toEqual(['#000005', '#abcdef']);
  });

  it('palette colours, null and nonsense never enter', () => {
    for (const c of [...PALETTE, PALETTE[3].toUpperCase(), null, 'red', '#12345']) expect(withRecent(['#123456'], c)).toEqual(['#123456']);
  });
});

describe('a new page size keeps the design', () => {
  const layers: Layer[] = [
    { id: 'flow', kind: 'flow' },
    { ...base, id: 't', kind: 'text', x: 54, y: 300, w: 504, font: 'house:nib', size: 24, lead: 1.1, a: 'center', t: 'Hi', color: null },
    { ...base, id: 's', kind: 'shape', x: 100, y: 100, w: 50, h: 40, shape: 'rect', fill: null, stroke: '#e5484d', sw: 2, radius: 8 },
    { ...base, id: 'i', kind: 'image', x: 10, y: 20, w: 200, h: 100, media: 'm1', name: 'a', ratio: 4 / 3 },
  ];

  it('Letter to Poster: body 12 becomes 40.8, x and w by 1296 / 612, y by 1728 / 792, pictures keep their proportions', () => {
    const r = rescale({ styles: styles(36, 20, 12), layers }, ROWS.letter, ROWS.poster);
    expect([r.styles.title.size, r.styles.heading.size, r.styles.body.size]).toEqual([122.4, 68, 40.8]);
    expect(r.layers[0]).toEqual({ id: 'flow', kind: 'flow' });
    expect(r.layers[1]).toMatchObject({ x: Math.round(54 * 1296 / 612), y: Math.round(300 * 1728 / 792), w: Math.round(504 * 1296 / 612), size: 81.6, font: 'house:nib' });
    expect(r.layers[2]).toMatchObject({ x: 212, y: 218, w: 106, h: Math.round(40 * 1728 / 792), sw: 6.8, radius: 27.2 });
    const w = Math.round(200 * 1296 / 612);
    expect(r.layers[3]).toMatchObject({ w, h: Math.round(w / (4 / 3)) });
    expect(layers[1]).toMatchObject({ x: 54, size: 24 });
  });

  it('clamps to the record\'s ranges: Poster to Card 4 → 4 (not 1.1), Slide to Card 2 → 2, Letter to Poster 800 → 800', () => {
    const tiny: Layer[] = [
      { ...base, id: 't', kind: 'text', x: 0, y: 0, w: 24, font: 'f', size: 4, lead: 1, a: 'left', t: '', color: null },
      { ...base, id: 's', kind: 'shape', x: 0, y: 0, w: 2, h: 2, shape: 'line', fill: null, stroke: null, sw: 400, radius: 4000 },
      { ...base, id: 'v', kind: 'video', x: 0, y: 0, w: 2, h: 2, media: 'm', name: 'v', ratio: 0.01 },
    ];
    const small = rescale({ styles: styles(4, 4, 4), layers: tiny }, ROWS.poster, ROWS.card);
    expect(small.styles.body.size).toBe(4);
    expect(small.layers[0]).toMatchObject({ size: 4, w: 24 });
    const slid = rescale({ styles: styles(4, 4, 4), layers: tiny }, ROWS.slide, ROWS.card);
    expect(slid.layers[1]).toMatchObject({ w: 2, h: 2 });
    expect(slid.layers[2]).toMatchObject({ w: 2, h: 200 });
    const big = rescale({ styles: styles(800, 800, 800), layers: tiny }, ROWS.letter, ROWS.poster);
    expect(big.styles.title.size).toBe(800);
    expect(big.layers[1]).toMatchObject({ sw: 400, radius: 4000 });
  });

  it('a picture without a ratio keeps its current proportions', () => {
    const pic: Layer = { ...base, id: 'i', kind: 'image', x: 0, y: 0, w: 300, h: 100, media: 'm', name: 'a', ratio: 0 };
    expect(rescale({ styles: styles(36, 20, 12), layers: [pic] }, ROWS.letter, ROWS.poster).layers[0]).toMatchObject({ w: 635, h: 212 });
  });
});

describe('characters without a drawing', () => {
  /** A lowercase font with the letters a to p: it sets every letter in lower case. */
  const lower = (name: string, has: string): HasFont => ({
    name,
    cased: (s) => s.toLowerCase(),
    has: (ch) => /\s/.test(ch) || has.includes(ch.toLowerCase()),
  });
  const fonts: Record<string, HasFont> = { a: lower('Low', 'abcdefghijklmnop'), b: lower('Other', 'xyz') };
  const doc = (flow: Paragraph[], layers: Layer[] = []): Pick<DocRecord, 'styles' | 'flow' | 'layers'> => ({
    styles: { title: { ...style(36), font: 'b' }, heading: style(20), body: { ...style(12), font: 'a' } },
    flow,
    layers: [{ id: 'flow', kind: 'flow' }, ...layers],
  });
  const text = (t: string, hidden = false, font = 'b'): Layer => ({ ...base, hidden, id: 't' + t, kind: 'text', x: 0, y: 0, w: 100, font, size: 12, lead: 1, a: 'left', t, color: null });

  it('"q" and "Q" in a lowercase font without a q are one missing character', () => {
    const m = findMissing(doc([{ s: 'body', a: 'left', t: 'quiet Queen' }]), (id) => fonts[id]);
    expect([...m]).toEqual([['Low', ['q', 'u', 't']]]);
    expect(missingLabel(m)).toBe('3 characters have no drawing');
  });

  it('goes by code points, per font, through visible text layers, leaving breaks and hidden layers out', () => {
    const m = findMissing(
      doc([{ s: 'title', a: 'left', t: 'xy😀' }, { s: 'break' }, { s: 'body', a: 'left', t: 'a\u{1F600}' }], [text('zw'), text('secret', true)]),
      (id) => fonts[id],
    );
    expect([...m]).toEqual([['Other', ['😀', 'w']], ['Low', ['😀']]]);
    expect(missingLabel(m)).toBe('3 characters have no drawing');
  });

  it.each([
    ['nothing missing', 'abc', ''],
    ['one', 'abq', '1 character has no drawing'],
  ])('the button: %s', (_l, t, want) => {
    expect(missingLabel(findMissing(doc([{ s: 'body', a: 'left', t }]), (id) => fonts[id]))).toBe(want);
  });

  it('asks the font once per character', () => {
    let asked = 0;
    const f: HasFont = { name: 'F', cased: (s) => s, has: () => (asked++, true) };
    findMissing(doc([{ s: 'body', a: 'left', t: 'abab'.repeat(1000) }]), () => f);
    expect(asked).toBe(2);
  });

  it('with kept results, reads again only a paragraph whose text or font changed', () => {
    const read: string[] = [];
    const font = (name: string, lacks: string): HasFont => ({ name, cased: (s) => s, has: (ch) => (read.push(ch), !lacks.includes(ch)) });
    const low = font('Low', 'q');
    const other = font('Other', 'a');
    const kept = new WeakMap();
    const first = { s: 'body', a: 'left', t: 'aq' } as Paragraph;
    const d = doc([first, { s: 'body', a: 'left', t: 'b' }]);
    const use = (f: HasFont) => () => f;
    expect([...findMissing(d, use(low), kept)]).toEqual([['Low', ['q']]]);
    read.length = 0;
    expect([...findMissing(d, use(low), kept)]).toEqual([['Low', ['q']]]);
    expect(read).toEqual([]);
    const typed = { ...d, flow: [first, { s: 'body', a: 'left', t: 'bq!' } as Paragraph] };
    expect([...findMissing(typed, use(low), kept)]).toEqual([['Low', ['q']]]);
    expect(read).toEqual(['b', 'q', '!']);
    expect([...findMissing(typed, use(other), kept)]).toEqual([['Other', ['a']]]);
  });
});

describe('the kind chip', () => {
  it.each([
    [{ kind: 'text' }, 'Text'], [{ kind: 'shape', shape: 'rect' }, 'Rectangle'], [{ kind: 'shape', shape: 'ellipse' }, 'Ellipse'],
    [{ kind: 'shape', shape: 'line' }, 'Line'], [{ kind: 'shape', shape: 'triangle' }, 'Triangle'], [{ kind: 'shape', shape: 'star' }, 'Star'],
    [{ kind: 'image' }, 'Image'], [{ kind: 'video' }, 'Video'],
  ])('%j is %s', (l, want) => expect(kindName(l as Layer)).toBe(want));
});
