import { describe, expect, it } from 'vitest';
import { judge, recognize, resample, type P, type Shape } from './recognize';

const arc = (cx: number, cy: number, r: number, a0: number, a1: number, n: number): P[] =>
  Array.from({ length: n }, (_, i) => {
    const a = a0 + ((a1 - a0) * i) / (n - 1);
    return { x: cx + r * Math.cos(a), y: cy + r * Math.sin(a) };
  });
const line = (a: P, b: P, n = 12): P[] => Array.from({ length: n }, (_, i) => ({ x: a.x + ((b.x - a.x) * i) / (n - 1), y: a.y + ((b.y - a.y) * i) / (n - 1) }));
const heart = (): P[] => [...line({ x: 50, y: 88 }, { x: 14, y: 46 }), ...arc(30, 34, 20, 0.8 * Math.PI, 2 * Math.PI, 19), ...arc(70, 34, 20, Math.PI, 2.2 * Math.PI, 19), ...line({ x: 86, y: 46 }, { x: 50, y: 88 })];
const loop = (start: number): P[] => arc(50, 50, 38, start, start + 2 * Math.PI, 60);
const down = line({ x: 15, y: 50 }, { x: 38, y: 78 });
const up = line({ x: 38, y: 78 }, { x: 90, y: 14 });

describe('recognizing and judging', () => {
  const cases: [name: string, strokes: P[][], wanted: Shape, ok: boolean, best: Shape | null, tip: string][] = [
    ['a heart from its point', [heart()], 'heart', true, 'heart', ''],
    ['a heart drawn the other way', [heart().reverse()], 'heart', true, 'heart', ''],
    ['a heart left open', [heart().slice(0, -14)], 'heart', false, null, 'Nearly a heart. Bring the end back to where you started, so it closes.'],
    ...[0, 1.3, 2.7, 4.4].map((a): [string, P[][], Shape, boolean, Shape, string] => [`a loop from ${a} radians`, [loop(a)], 'circle', true, 'circle', '']),
    ['a check in one stroke', [[...down, ...up]], 'check', true, 'check', ''],
    ['a check in two strokes, reversed and in reverse order', [up.slice().reverse(), down.slice().reverse()], 'check', true, 'check', ''],
    ['a flat stroke shaped like a check is an underline', [[{ x: 10, y: 50 }, { x: 30, y: 56 }, { x: 90, y: 44 }]], 'underline', true, 'underline', ''],
    ['an underline asked for a heart', [line({ x: 5, y: 50 }, { x: 95, y: 52 })], 'heart', false, 'underline', 'Try it like this: start at the bottom point, up and around one side, then the other, back to the point.'],
    ['a tiny scribble', [[{ x: 50, y: 50 }, { x: 55, y: 53 }]], 'circle', false, null, 'Draw a circle, a little bigger.'],
    ['a small loop', [arc(50, 50, 8, 0, 2 * Math.PI, 30)], 'circle', false, 'circle', 'A little bigger. Use most of the box.'],
    ['one point', [[{ x: 10, y: 10 }]], 'heart', false, null, 'Draw a heart, a little bigger.'],
    ['a stroke of length 0', [[{ x: 10, y: 10 }, { x: 10, y: 10 }]], 'check', false, null, 'Draw a check, a little bigger.'],
    ['NaN and Infinity points only', [[{ x: NaN, y: 1 }, { x: Infinity, y: 2 }]], 'underline', false, null, 'Draw an underline, a little bigger.'],
    ['points far outside the pad', [[{ x: -5000, y: 50 }, { x: 9000, y: 51 }]], 'underline', true, 'underline', ''],
  ];
  it.each(cases)('%s', (_n, strokes, wanted, ok, best, tip) => {
    const r = recognize(strokes);
    if (best) expect(r?.best).toBe(best);
    const j = judge(strokes, wanted, 900);
    expect(j.ok).toBe(ok);
    if (tip || ok) expect(j.tip).toBe(tip);
  });

  it('drawing too fast is refused with its own sentence', () => {
    expect(judge([heart()], 'heart', 120).tip).toBe('Slow down a touch. The pen does not hurry.');
  });

  it('a 20,000-point scribble is judged, and resampling keeps 48 points', () => {
    const scribble = Array.from({ length: 20000 }, (_, i) => ({ x: 50 + 45 * Math.sin(i * 0.37), y: 50 + 45 * Math.cos(i * 0.113) }));
    expect(resample(scribble)).toHaveLength(48);
    expect(judge([scribble], 'heart', 2000).ok).toBe(false);
    expect(resample([{ x: 1, y: 1 }, { x: 1, y: 1 }])).toEqual([]);
  });

  it('bad input gives nothing rather than a throw', () => {
    for (const bad of [null, 'x', [null, 5, ['a']], [[{}]]]) expect(recognize(bad)).toBeNull();
  });
});
