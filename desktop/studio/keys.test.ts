import { describe, expect, it } from 'vitest';
import { keyAction, keyName, nextSmoothing } from './keys';
import { moveStrokes, pickStroke } from './move';
import type { Stroke } from '../../studio/glyphs/types';

describe('the key table', () => {
  const cases: [Parameters<typeof keyAction>[0], boolean, unknown][] = [
    [{ key: 'a' }, false, { act: 'prev' }],
    [{ key: 'ArrowRight' }, false, { act: 'next' }],
    [{ key: 'W', shiftKey: true }, false, { act: 'size', by: 18 }],
    [{ key: 'ArrowDown' }, false, { act: 'size', by: -6 }],
    [{ key: '{', code: 'BracketLeft', shiftKey: true }, false, { act: 'angle', by: -15 }],
    [{ key: 'e' }, false, { act: 'angle', by: 5 }],
    [{ key: 'ö', code: 'Semicolon' }, false, { act: 'smooth' }],
    [{ key: '1' }, false, { act: 'tool', tool: 'pen' }],
    [{ key: '5' }, false, { act: 'tool', tool: 'eraser' }],
    [{ key: '6' }, false, { act: 'tool', tool: 'pen' }],
    [{ key: '0' }, false, { act: 'tool', tool: 'eraser' }],
    [{ key: '!', code: 'Digit1', shiftKey: true }, false, { act: 'tool', tool: 'pen' }],
    [{ key: 'Z', shiftKey: true }, false, { act: 'redo' }],
    [{ key: 'z' }, false, { act: 'undo' }],
    [{ key: 'z', ctrlKey: true }, false, null],
    [{ key: 'Z', metaKey: true, shiftKey: true }, false, null],
    [{ key: 'a', metaKey: true }, false, { act: 'hold' }],
    [{ key: 'y', ctrlKey: true }, false, { act: 'redo' }],
    [{ key: 'a', ctrlKey: true, altKey: true }, false, null],
    [{ key: 'g', altKey: true }, false, null],
    [{ key: '1', ctrlKey: true }, false, null],
    [{ key: '?', code: 'Slash', shiftKey: true }, false, { act: 'card' }],
    [{ key: '/' }, false, { act: 'type' }],
    [{ key: '\\' }, false, { act: 'focus' }],
    [{ key: 'Tab' }, false, { act: 'tab' }],
    [{ key: 'ArrowUp' }, true, { act: 'nudge', dx: 0, dy: 4 }],
    [{ key: 'ArrowLeft', shiftKey: true }, true, { act: 'nudge', dx: -20, dy: 0 }],
    [{ key: 'Backspace' }, false, { act: 'delete' }],
    [{ key: 'k' }, false, null],
  ];
  it.each(cases)('%o (move %s)', (e, move, want) => expect(keyAction(e, move)).toEqual(want));

  it('names punctuation by its place when the layout gives another character', () => {
    expect(keyName({ key: 'ü', code: 'BracketLeft' })).toBe('[');
    expect(keyName({ key: 'Q' })).toBe('q');
  });

  it('steps the smoothing from the largest step not above the value, wrapping', () => {
    expect([0, 15, 40, 55, 80, 100].map(nextSmoothing)).toEqual([40, 40, 80, 80, 0, 0]);
  });
});

describe('move mode', () => {
  const s = (size: number, pts: number[][], extra: Partial<Stroke> = {}): Stroke => ({ tool: 'pen', size, pts, ...extra });
  const hand = [s(40, [[0, 0], [50, 0], [100, 0]]), s(200, [[500, 500], [600, 500]]), s(0, [[900, 0], [1000, 0], [1000, 100], [900, 0]], { tool: 'shape', poly: [[900, 0], [1000, 0], [1000, 100]] })];

  it('picks the closest stroke within max(size / 2, 18) + 14 / scale units', () => {
    expect(pickStroke(hand, 50, 30, 1)).toBe(0); // 30 ≤ 20 + 14
    expect(pickStroke(hand, 50, 40, 1)).toBe(-1); // 40 > 34
    expect(pickStroke(hand, 50, 40, 0.25)).toBe(0); // 14 / 0.25 = 56 of slack
    expect(pickStroke(hand, 550, 600, 1)).toBe(1); // a wide brush reaches further
    expect(pickStroke(hand, 960, 10, 1)).toBe(-1);
    expect(pickStroke(hand, 1000, 120, 1)).toBe(2);
    expect(pickStroke([], 0, 0, 1)).toBe(-1);
  });

  it('shifts only the picked strokes, their polygons too, and keeps the rest as they were', () => {
    const out = moveStrokes(hand, [2, 0], 5, -3);
    expect(out[0].pts).toEqual([[5, -3], [55, -3], [105, -3]]);
    expect(out[1]).toBe(hand[1]);
    expect(out[2].poly).toEqual([[905, -3], [1005, -3], [1005, 97]]);
    expect(moveStrokes([s(10, [[1, 2, 0.5]], { tool: 'brush' })], [0], 1, 1)[0].pts).toEqual([[2, 3, 0.5]]);
    expect(hand[0].pts).toEqual([[0, 0], [50, 0], [100, 0]]);
  });
});
