import { describe, expect, it } from 'vitest';
import type { KeyStore } from '../../shared/store-kit/storage';
import type { LibraryRecord } from '../../shared/library/types';
import { clampStep, gridStops, readGuides } from '../guides/guides';
import { dotPx, readToolbarPrefs, sampleText } from '../toolbar/toolbar';
import { MAX_POINTS, borrowMatches, strokesOf } from './borrow';
import {
  capsule, clickShape, dragBox, dragLine, handlePoint, outline, pathShape, resize, samplePath, shapeStroke, tooSmall, turnTo,
} from './geometry';
import { readPrefs } from './shapes';
import type { EditShape, XY } from './types';

const store = (entries: Record<string, string>): KeyStore => {
  const m = new Map(Object.entries(entries));
  return { getItem: (k) => m.get(k) ?? null, setItem: (k, v) => void m.set(k, v), removeItem: (k) => void m.delete(k) };
};
const broken: KeyStore = { getItem: () => { throw new Error('denied'); }, setItem: () => { throw new Error('denied'); }, removeItem: () => undefined };
const rect = (over: Partial<EditShape> = {}): EditShape => ({ ...dragBox('rect', 'add', 6, [0, 0], [200, 100], false, false), ...over });
const near = (a: XY, b: XY, d = 1e-6) => Math.hypot(a[0] - b[0], a[1] - b[1]) < d;

describe('outlines', () => {
  it('a rectangle, an ellipse, a polygon and a capsule have their point counts; a polygon starts at the top', () => {
    expect(outline(rect())).toHaveLength(4);
    expect(outline(rect({ kind: 'ellipse' }))).toHaveLength(72);
    const tri = outline(rect({ kind: 'poly', sides: 3, cx: 0, cy: 0, w: 100, h: 100 }));
    expect(tri).toHaveLength(3);
    expect(near(tri[0], [0, 50])).toBe(true);
    expect(outline(rect({ kind: 'poly', sides: 40 }))).toHaveLength(12);
    const cap = capsule([0, 0], [100, 0], 1);
    expect(cap).toHaveLength(34);
    // the radius never falls under 2
    expect(Math.max(...cap.map((p) => Math.abs(p[1])))).toBeCloseTo(2);
  });

  it('a kept shape is a closed ring of whole units with the first point repeated in pts', () => {
    const s = shapeStroke(rect({ cx: 10.4, cy: 20.6, rot: Math.PI / 7 }))!;
    expect(s).toMatchObject({ tool: 'shape', op: 'add', kind: 'rect', size: 0 });
    expect(s.poly!.flat().every(Number.isInteger)).toBe(true);
    expect(s.pts).toEqual([...s.poly!, s.poly![0]]);
    // a shape that rounds to fewer than three points is not kept
    expect(shapeStroke(rect({ w: 0.2, h: 0.2 }))).toBeNull();
  });
});

describe('editing', () => {
  it('dragging: Shift evens the sides, Alt grows from the centre, Shift turns a line in steps of 45°', () => {
    expect(dragBox('rect', 'add', 6, [0, 0], [-200, 100], true, false)).toMatchObject({ cx: -100, cy: 100, w: 200, h: 200 });
    expect(dragBox('rect', 'add', 6, [0, 0], [30, 10], false, true)).toMatchObject({ cx: 0, cy: 0, w: 60, h: 20 });
    const l = dragLine('add', 6, [0, 0], [100, 90], 4, true);
    expect(l.b[0]).toBeCloseTo(l.b[1]);
    expect(l.lw).toBe(8);
  });

  it('a drag under 6 units both ways, or a line under 6 long, is a click; a click makes 0.42 × the cap height', () => {
    expect(tooSmall(dragBox('rect', 'add', 6, [0, 0], [5, 5], false, false))).toBe(true);
    expect(tooSmall(dragBox('rect', 'add', 6, [0, 0], [5, 40], false, false))).toBe(false);
    expect(tooSmall(dragLine('add', 6, [0, 0], [4, 4], 20, false))).toBe(true);
    expect(clickShape('ellipse', 'sub', 6, [10, 20], 700, 20)).toMatchObject({ cx: 10, cy: 20, w: 294, h: 294 });
    expect(clickShape('rect', 'add', 6, [0, 0], 0, 20).w).toBeCloseTo(294);
    const line = clickShape('line', 'add', 6, [100, 50], 500, 30);
    expect(line.a).toEqual([-5, 50]);
    expect(line.b).toEqual([205, 50]);
  });

  const CORNERS: XY[] = [[1, 1], [-1, 1], [1, -1], [-1, -1]];
  for (const rot of [0, Math.PI / 4, -2.5]) {
    it(`resizing a shape turned by ${rot.toFixed(2)} keeps the opposite corner; Shift keeps the proportions`, () => {
      const s0 = rect({ rot, cx: 40, cy: -30 });
      for (const h of CORNERS) {
        const opp: XY = [-h[0], -h[1]];
        const target = handlePoint({ ...s0, w: 320, h: 90 }, h);
        const free = resize(s0, h, target, false);
        expect(near(handlePoint(free, opp), handlePoint(s0, opp), 1e-6)).toBe(true);
        expect(free.w).toBeCloseTo(260);
        expect(free.h).toBeCloseTo(95);
        const even = resize(s0, h, target, true);
        expect(even.w / even.h).toBeCloseTo(2);
        expect(near(handlePoint(even, opp), handlePoint(s0, opp), 1e-6)).toBe(true);
      }
    });
  }

  it('a side handle changes one side only; no side falls under 8, even dragged past the other', () => {
    const s = resize(rect(), [1, 0], [-500, 999], false);
    expect(s.w).toBe(8);
    expect(s.h).toBe(100);
    expect(near(handlePoint(s, [-1, 0]), handlePoint(rect(), [-1, 0]))).toBe(true);
  });

  it('turning points the top at the pointer, in steps of 15° with Shift', () => {
    expect(turnTo(rect({ cx: 0, cy: 0 }), [-10, 0], false).rot).toBeCloseTo(Math.PI / 2);
    expect((turnTo(rect({ cx: 0, cy: 0 }), [-10, 12], true).rot * 180) / Math.PI).toBeCloseTo(45);
  });
});

describe('the path pen', () => {
  it('plain points join straight; a handle makes 24 samples a segment; the closed ring does not repeat its start', () => {
    const pts = [{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 50, y: 80 }];
    expect(samplePath(pts, true)).toEqual([[0, 0], [100, 0], [50, 80]]);
    const curved = samplePath([pts[0], { ...pts[1], hout: [150, 50] as XY, hin: [50, -50] as XY }, pts[2]], true);
    expect(curved).toHaveLength(1 + 24 + 24);
    expect(curved[24]).toEqual([100, 0]);
    const shape = pathShape('add', 6, [[0, 0], [100, 0], [50, 80]]);
    expect(shape).toMatchObject({ cx: 50, cy: 40, w: 100, h: 80 });
    expect(outline({ ...shape, w: 200 }).map((p) => p.map((v) => Math.round(v)))).toEqual([[-50, 0], [150, 0], [50, 80]]);
  });
});

describe('kept choices', () => {
  it('shapes: unreadable or out-of-range values fall back to rect, add, 6', () => {
    expect(readPrefs(store({ 'kernwell:shapes': '{"kind":"path","op":"int","sides":12}' }))).toEqual({ kind: 'path', op: 'int', sides: 12 });
    expect(readPrefs(store({ 'kernwell:shapes': '{"kind":"star","op":"xor","sides":13}' }))).toEqual({ kind: 'rect', op: 'add', sides: 6 });
    expect(readPrefs(store({ 'kernwell:shapes': '{"sides":4.5}' })).sides).toBe(6);
    expect(readPrefs(broken)).toEqual({ kind: 'rect', op: 'add', sides: 6 });
  });

  it('the toolbar: trackpad, finish and frame scale', () => {
    expect(readToolbarPrefs(store({ 'kernwell:trackpad': 'click', 'kernwell:finish': 'matte', 'kernwell:zoom': '0.75' }))).toEqual({ trackpad: 'click', finish: 'matte', zoom: 0.75 });
    expect(readToolbarPrefs(store({ 'kernwell:trackpad': 'yes', 'kernwell:finish': '', 'kernwell:zoom': '3' }))).toEqual({ trackpad: 'off', finish: 'metallic', zoom: 1 });
    expect(readToolbarPrefs(broken)).toEqual({ trackpad: 'off', finish: 'metallic', zoom: 1 });
    expect(dotPx(0)).toBe(4);
    expect(dotPx(130)).toBe(11);
    expect(dotPx(400)).toBe(18);
    expect(sampleText('Q', 12)).toBe('Handgloves Qq');
    expect(sampleText('Q', 48)).toBe('Qq Hand');
  });

  it('the guides: lines, grid and a step of 10 to 500', () => {
    expect(readGuides(store({ 'kernwell:guides': '{"lines":false,"grid":true,"step":25}' }))).toEqual({ lines: false, grid: true, step: 25 });
    expect(readGuides(store({ 'kernwell:guides': '{"lines":1,"grid":"on","step":5}' }))).toEqual({ lines: true, grid: false, step: 50 });
    expect(readGuides(broken)).toEqual({ lines: true, grid: false, step: 50 });
    expect([clampStep(3), clampStep(9999), clampStep('x'), clampStep(72.4)]).toEqual([10, 500, 50, 72]);
    expect(gridStops(-150, 1150, 500)).toEqual([0, 500, 1000]);
    expect(gridStops(-910, 310, 200)).toEqual([-800, -600, -400, -200, 0, 200]);
  });
});

describe('borrowing', () => {
  const rec = (id: string, glyphs: Record<string, unknown>, name = id): LibraryRecord => ({ id, name, savedAt: 1, drawn: 1, data: { glyphs } as LibraryRecord['data'] });
  it('lists other fonts with their own strokes or drawing for the letter, never generated ones or the open font', () => {
    const hand = [{ tool: 'pen', size: 20, pts: [[0, 0]] }];
    const rows = [
      rec('open', { 65: { hand } }),
      rec('a', { 65: { hand } }, '  Ash  '),
      rec('gen', { 65: { hand, gen: true } }),
      rec('empty', { 65: { hand: [] } }),
      rec('svg', { 65: { svg: '<svg/>' } }),
      rec('other', { 66: { hand } }),
      { id: 'broken', name: 'x', savedAt: 0, drawn: 0, data: null } as unknown as LibraryRecord,
    ];
    const found = borrowMatches(rows, 65, ['open', undefined]);
    expect(found.map((m) => [m.id, m.name, !!m.strokes])).toEqual([['a', 'Ash', true], ['svg', 'svg', false]]);
  });

  it('takes only sound strokes from another font, and offers nothing too large to copy', () => {
    const hand = [
      { tool: 'pen', size: 30, pts: [[0, 0], [10, 'x'], [20, 20, 0.5, 99]] },
      { tool: 'shape', op: 'xor', kind: 'rect', size: 0, pts: [[0, 0], [9, 0], [9, 9], [0, 0]], poly: [[0, 0], [9, 0], [9, 9]] },
      { tool: 7, pts: [[0, 0]] },
      { tool: 'brush', pts: [] },
      { tool: 'shape', pts: [[0, 0]] },
      'nope',
    ];
    expect(strokesOf({ hand } as never)).toEqual([
      { tool: 'pen', size: 30, pts: [[0, 0], [20, 20, 0.5]] },
      { tool: 'shape', op: 'add', kind: 'rect', size: 0, pts: [[0, 0], [9, 0], [9, 9], [0, 0]], poly: [[0, 0], [9, 0], [9, 9]] },
    ]);
    expect(strokesOf({ hand: [{ tool: 'pen' }] } as never)).toBeNull();
    const huge = Array.from({ length: MAX_POINTS + 1 }, (_, i) => [i, 0]);
    expect(strokesOf({ hand: [{ tool: 'pen', size: 9, pts: huge }] } as never)).toBeNull();
    expect(borrowMatches([rec('big', { 65: { hand: [{ tool: 'pen', size: 9, pts: huge }] } })], 65, [])).toEqual([]);
  });
});
