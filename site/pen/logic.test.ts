import { describe, expect, it } from 'vitest';
import { PASSED, Undo, clampPt, emptyDrawing, isSmooth, judge, moveHandle, pathOf, pullHandles, readProgress, removeLast, type Drawing, type PenPoint } from './logic';

const P = (x: number, y: number, inn: [number, number] | null = null, out: [number, number] | null = null): PenPoint => ({
  x,
  y,
  in: inn && { x: inn[0], y: inn[1] },
  out: out && { x: out[0], y: out[1] },
});
const D = (closed: boolean, ...points: PenPoint[]): Drawing => ({ points, closed });
/** a smooth point with handles `r` long at `deg` degrees */
const S = (x: number, y: number, r: number, deg: number, bendDeg = 0): PenPoint => {
  const a = (deg * Math.PI) / 180;
  const b = ((deg + 180 + bendDeg) * Math.PI) / 180;
  return P(x, y, [x + r * Math.cos(b), y + r * Math.sin(b)], [x + r * Math.cos(a), y + r * Math.sin(a)]);
};
const circle = (tilt: number, r = 190, cx = 500, cy = 340): PenPoint[] =>
  [[0, -1, 0], [1, 0, 90], [0, 1, 180], [-1, 0, 270]].map(([dx, dy, d]) => S(cx + dx * r, cy + dy * r, 100, d + tilt));

describe('each step passes, and says its first failing sentence', () => {
  const cases: [step: number, name: string, d: Drawing, say: string][] = [
    [0, 'two points', D(false, P(300, 520), P(500, 180)), 'Place three points.'],
    [0, 'open triangle', D(false, P(300, 520), P(500, 180), P(700, 520)), 'Now click the first point to close the triangle.'],
    [0, 'closed triangle', D(true, P(300, 520), P(500, 180), P(700, 520)), PASSED],
    [1, 'one point', D(false, P(220, 470, null, [320, 200])), 'Place two points. Drag on the second one.'],
    [1, 'short handle', D(false, P(220, 470), P(780, 470, null, [790, 450])), 'Press and drag as you place a point, so a handle comes out of it.'],
    [1, 'dragged', D(false, P(220, 470), P(780, 470, [700, 600], [860, 340])), PASSED],
    [2, 'two points', D(false, P(180, 440), S(500, 340, 80, 0)), 'Three points: the middle one dragged.'],
    [2, 'smooth at an end only', D(false, S(180, 440, 80, 0), P(500, 340), S(820, 240, 80, 0)), 'Drag on the middle point so it has two handles in a straight line.'],
    [2, 'middle bent 10 degrees', D(false, P(180, 440), S(500, 340, 80, 0, 10), P(820, 240)), 'Drag on the middle point so it has two handles in a straight line.'],
    [2, 'middle handles too short', D(false, P(180, 440), S(500, 340, 15, 0), P(820, 240)), 'Drag on the middle point so it has two handles in a straight line.'],
    [2, 'smooth middle', D(false, P(180, 440), S(500, 340, 80, 0, 5), P(820, 240)), PASSED],
    [3, 'smooth only', D(false, P(220, 460), S(500, 220, 80, 0), P(780, 460)), 'Give a point two handles, then drag one of them with Corner on, so they no longer line up.'],
    [3, 'a zero-length handle', D(false, P(500, 220, [500, 220], [580, 260])), 'Give a point two handles, then drag one of them with Corner on, so they no longer line up.'],
    [3, 'corner', D(false, P(220, 460), S(500, 220, 80, 0, 60), P(780, 460)), PASSED],
    [4, 'three points', D(true, ...circle(0).slice(0, 3)), 'Four points: top, right, bottom, left.'],
    [4, 'seven points', D(true, ...circle(0), ...circle(0).slice(0, 3)), 'Fewer points. Four is all an o needs; start over and try four.'],
    [4, 'open', D(false, ...circle(0)), 'Close it: click the first point.'],
    [4, 'handles tilted 20 degrees', D(true, ...circle(20)), 'Straighten the handles: each one flat or straight up and down.'],
    [4, 'handles of length 0', D(true, ...circle(0).map((p) => P(p.x, p.y, [p.x, p.y], [p.x, p.y]))), 'Straighten the handles: each one flat or straight up and down.'],
    [4, 'off centre', D(true, ...circle(0, 190, 650, 340)), 'Close. Now match the ghost: points on its top, right, bottom and left.'],
    [4, 'too small', D(true, ...circle(0, 100)), 'Close. Now match the ghost: points on its top, right, bottom and left.'],
    [4, 'a circle at the extremes', D(true, ...circle(10)), PASSED],
  ];
  const n = [P(300, 560), P(300, 200), P(380, 200), P(700, 360), P(700, 560), P(620, 560), P(620, 370), P(380, 400), P(380, 560)];
  cases.push(
    [5, 'five points', D(true, ...n.slice(0, 5)), 'An n needs a few more points: the stem, the shoulder, the right side.'],
    [5, 'a small n', D(true, ...n.map((p) => P(p.x / 3, p.y / 3))), 'Draw over the ghost n, about its size.'],
    [5, 'open n', D(false, ...n), 'Close it: click the first point.'],
    [5, 'closed n', D(true, ...n), PASSED],
  );
  it.each(cases)('step %i: %s', (step, _name, d, say) => {
    expect(judge(step, d)).toEqual({ ok: say === PASSED, say });
  });
});

describe('the path writer', () => {
  it.each([
    ['nothing', D(false), ''],
    ['straight lines, one decimal', D(false, P(1, 2), P(3.04, 4.06)), 'M1.0 2.0 L3.0 4.1'],
    ['a cubic when only the end has a handle', D(false, P(0, 0), P(10, 0, [5, 5])), 'M0.0 0.0 C0.0 0.0 5.0 5.0 10.0 0.0'],
    ['a cubic when only the start has a handle', D(false, P(0, 0, null, [2, 2]), P(10, 0)), 'M0.0 0.0 C2.0 2.0 10.0 0.0 10.0 0.0'],
    ['two points do not close', D(true, P(0, 0), P(10, 0)), 'M0.0 0.0 L10.0 0.0'],
    ['a closed triangle', D(true, P(0, 0), P(10, 0), P(5, 8, null, [4, 4])), 'M0.0 0.0 L10.0 0.0 L5.0 8.0 C4.0 4.0 0.0 0.0 0.0 0.0 Z'],
  ])('%s', (_n, d, out) => expect(pathOf(d)).toBe(out));
});

describe('editing and what is stored', () => {
  it('clamps every position, also NaN and Infinity', () => {
    expect(clampPt({ x: -5, y: 9000 })).toEqual({ x: 0, y: 680 });
    expect(clampPt({ x: NaN, y: Infinity })).toEqual({ x: 0, y: 680 });
  });
  it('pulls a mirrored in-handle, none with Corner', () => {
    const p = P(100, 100);
    pullHandles(p, { x: 150, y: 80 }, false);
    expect(p.in).toEqual({ x: 50, y: 120 });
    expect(isSmooth(p)).toBe(true);
    pullHandles(p, { x: 150, y: 80 }, true);
    expect(p.in).toBeNull();
  });
  it('a handle keeps the other in line at its own length, unless Corner', () => {
    const p = P(100, 100, [60, 100], [120, 100]);
    moveHandle(p, 'out', { x: 100, y: 150 }, false);
    expect(p.in!.x).toBeCloseTo(100);
    expect(p.in!.y).toBeCloseTo(60);
    moveHandle(p, 'out', { x: 150, y: 100 }, true);
    expect(p.in!.y).toBeCloseTo(60);
    expect(isSmooth(p)).toBe(false);
  });
  it('delete opens a closed shape, then removes the last point', () => {
    const d = D(true, P(0, 0), P(1, 1), P(2, 0));
    expect(removeLast(d)).toBe(true);
    expect(d.closed).toBe(false);
    expect(d.points).toHaveLength(3);
    removeLast(d);
    expect(d.points).toHaveLength(2);
    expect(removeLast(emptyDrawing())).toBe(false);
  });
  it('keeps at most 80 undo states', () => {
    const u = new Undo();
    for (let i = 0; i < 100; i++) u.keep(D(false, P(i, 0)));
    expect(u.size).toBe(80);
    expect(u.take()!.points[0].x).toBe(99);
  });
  it.each([
    ['{"at":3,"done":[0,1,2]}', { at: 3, done: [0, 1, 2] }],
    ['{"at":99,"done":"all"}', { at: 0, done: [] }],
    ['{"at":2.5,"done":[5,5,-1,"1",7]}', { at: 0, done: [5] }],
    ['not json', { at: 0, done: [] }],
    [null, { at: 0, done: [] }],
  ])('reads %s', (raw, want) => expect(readProgress(raw)).toEqual(want));
});
