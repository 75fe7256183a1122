import { describe, expect, it } from 'vitest';
import type { Layer } from '../../docs-store/types';
import { entry, kindName, labelOf, mediaSize, pageUnder, placeBox, ratioOf, resize, restack, shapeFields, shiftLayer, snapMove, stackOf, textBox, type Box } from './geometry';

const letter = { w: 612, h: 792, m: 54 };
const box = (x: number, y: number, w: number, h: number): Box => ({ x, y, w, h });
const opts = (more: Partial<Parameters<typeof resize>[4]> = {}) => ({ text: false, keep: false, page: letter, t: 7, ...more });

describe('resizing from a handle', () => {
  it.each([
    ['e grows the width only', 'e', 30, 99, box(100, 100, 200, 100), box(100, 100, 230, 100)],
    ['w moves x and keeps the east edge', 'w', 30, 0, box(100, 100, 200, 100), box(130, 100, 170, 100)],
    ['s grows the height', 's', 0, 25, box(100, 100, 200, 100), box(100, 100, 200, 125)],
    ['n keeps the south edge', 'n', 0, 25, box(100, 100, 200, 100), box(100, 125, 200, 75)],
    ['a free corner stretches', 'se', 50, 10, box(100, 100, 200, 100), box(100, 100, 250, 110)],
  ] as const)('%s', (_name, h, dx, dy, start, want) => {
    expect(resize(start, h, dx, dy, opts())).toEqual(want);
  });

  it('a kept corner follows the side that grew relatively more, holding the opposite edge', () => {
    const start = box(100, 100, 200, 100);
    // The width grew by half, the height by a tenth: the height follows the width.
    expect(resize(start, 'se', 100, 10, opts({ keep: true }))).toEqual(box(100, 100, 300, 150));
    // The height leads.
    expect(resize(start, 'se', 10, 100, opts({ keep: true }))).toEqual(box(100, 100, 400, 200));
    // North-west: the south-east corner stays at 300, 200.
    expect(resize(start, 'nw', 100, 50, opts({ keep: true }))).toEqual(box(200, 150, 100, 50));
  });

  it('never goes below the smallest size: 4, or 24 wide for text; the opposite edge stays', () => {
    expect(resize(box(300, 500, 4, 4), 'nw', 40, 40, opts())).toEqual(box(300, 500, 4, 4));
    expect(resize(box(300, 500, 4, 4), 'se', -40, -40, opts({ keep: true }))).toEqual(box(300, 500, 4, 4));
    expect(resize(box(10, 10, 200, 40), 'w', 500, 0, opts({ text: true }))).toEqual(box(186, 10, 24, 40));
    // A kept corner at its smallest keeps the proportions of the press: 8 × 4 stays 8 × 4.
    expect(resize(box(0, 0, 8, 4), 'se', -50, -50, opts({ keep: true }))).toEqual(box(0, 0, 8, 4));
  });

  it('a text layer has no height to change', () => {
    expect(resize(box(10, 10, 200, 57), 'e', 20, 90, opts({ text: true }))).toEqual(box(10, 10, 220, 57));
  });

  it('a side handle within the tolerance lands on the margin it approaches', () => {
    // East edge at 300 + 252 = 552, 6 short of 558.
    expect(resize(box(100, 100, 200, 100), 'e', 252, 0, opts())).toEqual(box(100, 100, 458, 100));
    expect(resize(box(100, 100, 200, 100), 'w', -40, 0, opts())).toEqual(box(54, 100, 246, 100));
    expect(resize(box(100, 100, 200, 100), 's', 0, 535, opts())).toEqual(box(100, 100, 200, 638));
    expect(resize(box(100, 100, 200, 100), 'n', 0, -43, opts())).toEqual(box(100, 54, 200, 146));
    // Outside the tolerance nothing snaps; corners never snap.
    expect(resize(box(100, 100, 200, 100), 'e', 250, 0, opts())).toEqual(box(100, 100, 450, 100));
    expect(resize(box(100, 100, 200, 100), 'se', 252, 0, opts())).toEqual(box(100, 100, 452, 100));
    // The tolerance is in page units: 7 screen pixels at zoom 0.5 are 14.
    expect(resize(box(100, 100, 200, 100), 'e', 245, 0, opts({ t: 14 })).w).toBe(458);
  });

  it('rounds to one decimal', () => {
    expect(resize(box(0, 0, 100, 30), 'se', 33.333, 0, opts({ keep: true }))).toEqual(box(0, 0, 133.3, 40));
  });
});

describe('snapping while moving', () => {
  it('takes the middle first, then the margins, within the tolerance', () => {
    expect(snapMove(letter, 253, 100, 100, 60, 7)).toEqual({ x: 256, y: 100, gx: 306, gy: null });
    // 6 units at zoom 0.5 (3 screen pixels) is inside 14.
    expect(snapMove(letter, 250, 100, 100, 60, 14).x).toBe(256);
    expect(snapMove(letter, 60, 360, 100, 60, 7)).toEqual({ x: 54, y: 366, gx: 54, gy: 396 });
    expect(snapMove(letter, 455, 680, 100, 60, 7)).toEqual({ x: 458, y: 678, gx: 558, gy: 738 });
    expect(snapMove(letter, 240, 200, 100, 60, 7)).toEqual({ x: 240, y: 200, gx: null, gy: null });
  });
});

describe('placing new layers', () => {
  it('centres, or centres on a point kept on the page', () => {
    expect(placeBox(letter, 100, 50)).toEqual({ x: 256, y: 371 });
    expect(placeBox(letter, 100, 50, { x: -500, y: 5000 })).toEqual({ x: -50, y: 742 });
    expect(placeBox(letter, 100, 900, { x: 700, y: 10 })).toEqual({ x: 562, y: 0 });
  });

  it('text: the narrower of the margins and 72 % of the page; at a point, the size sets the top', () => {
    expect(textBox(letter, 40)).toEqual({ x: 86, y: Math.round(792 * 0.42 - 22), w: 441 });
    expect(textBox(letter, 40, { x: -5, y: 780 })).toEqual({ x: -220, y: 752, w: 441 });
  });

  it('shapes and lines; pictures by their ratio', () => {
    expect(shapeFields({ ...letter, scale: 1 }, 'line', '#0a0a0a')).toEqual({ w: 306, h: 16, fill: null, stroke: '#0a0a0a', sw: 3 });
    expect(shapeFields({ ...letter, scale: 0.2 }, 'line', '#fff')).toMatchObject({ h: 12, sw: 1 });
    expect(shapeFields({ ...letter, scale: 1 }, 'star', '#0a0a0a')).toEqual({ w: 184, h: 184, fill: '#0a0a0a', stroke: null, sw: 0 });
    expect(mediaSize(letter, 2)).toEqual({ w: 367, h: 184, ratio: 2 });
    expect(mediaSize(letter, 0)).toEqual({ w: 367, h: 367, ratio: 1 });
    expect(mediaSize(letter, 0.5)).toEqual({ w: 238, h: 476, ratio: 0.5 });
    // A picture kept at 0 × 0 (it would not decode) counts as square; a huge one by its ratio.
    expect([ratioOf(0, 0), ratioOf(300, 0), ratioOf(12000, 9000)]).toEqual([1, 1, 12000 / 9000]);
    expect(mediaSize(letter, ratioOf(12000, 9000))).toMatchObject({ w: 367, h: 275 });
  });

  it('the page under a moving box is the one under its centre, within the pages there are', () => {
    expect(pageUnder(400, 100, 648, 3)).toBe(0);
    expect(pageUnder(600, 100, 648, 3)).toBe(1);
    expect(pageUnder(5000, 100, 648, 3)).toBe(2);
    expect(pageUnder(-400, 100, 648, 3)).toBe(0);
  });
});

describe('stacking', () => {
  const L = (id: string, p: number) => ({ id, kind: 'shape', p }) as unknown as Layer;
  const F = { id: 'flow', kind: 'flow' } as Layer;
  const ids = (list: Layer[]) => list.map((l) => l.id);
  const base = [L('b0', 0), L('x1', 1), F, L('a0', 0), L('y1', 1), L('c0', 0)];

  it("a page's stack is front first, with the writing", () => {
    expect(stackOf(base, 0)).toEqual(['c0', 'a0', 'flow', 'b0']);
    expect(stackOf(base, 1)).toEqual(['y1', 'flow', 'x1']);
  });

  it('restacking one page keeps every other page on its side of the writing', () => {
    expect(ids(restack(base, 0, ['b0', 'flow', 'c0', 'a0']))).toEqual(['x1', 'a0', 'c0', 'flow', 'y1', 'b0']);
    expect(stackOf(restack(base, 0, ['b0', 'flow', 'c0', 'a0']), 1)).toEqual(['y1', 'flow', 'x1']);
  });

  it.each([
    ['a0', 'down', ['x1', 'b0', 'a0', 'flow', 'y1', 'c0']],
    ['a0', 'up', ['x1', 'b0', 'flow', 'y1', 'c0', 'a0']],
    ['b0', 'front', ['x1', 'flow', 'y1', 'a0', 'c0', 'b0']],
    ['c0', 'back', ['x1', 'c0', 'b0', 'flow', 'y1', 'a0']],
    ['c0', 'up', ['x1', 'b0', 'flow', 'y1', 'a0', 'c0']],
  ] as const)('shifting %s %s', (id, way, want) => {
    const out = shiftLayer(base, id, way);
    expect(ids(out)).toEqual(want);
    expect(stackOf(out, 1)).toEqual(['y1', 'flow', 'x1']);
  });
});

describe('names and entries', () => {
  it('kind names and panel labels', () => {
    expect(kindName({ kind: 'shape', shape: 'ellipse' } as unknown as Layer)).toBe('Ellipse');
    expect(labelOf({ kind: 'text', t: '  two\n\nlines   here ' } as unknown as Layer)).toBe('two lines here');
    expect(labelOf({ kind: 'text', t: 'x'.repeat(60) } as unknown as Layer)).toHaveLength(40);
    expect(labelOf({ kind: 'text', t: '   ' } as unknown as Layer)).toBe('Text');
    expect(labelOf({ kind: 'video', name: '' } as unknown as Layer)).toBe('Video');
  });

  it('number entries: not a number is 0, clamped', () => {
    expect(entry('abc', 0, 400)).toBe(0);
    expect(entry('900', 0, 400)).toBe(400);
    expect(entry('-3', 0, 400)).toBe(0);
    expect(entry('12,5', 0, 400)).toBe(12.5);
  });
});
