import { describe, expect, it } from 'vitest';
import { UNDO_LIMIT, UndoStacks, eraseAt, processStroke, type RawPoint } from './stroke';
import { checkProject, fileSafe, readProjectFile, resolveStep } from './project-file';
import type { Stroke } from '../glyphs/types';

const line = (x0: number, y0: number, x1: number, y1: number, n: number, dt = 16, p: number | null = null): RawPoint[] =>
  Array.from({ length: n + 1 }, (_, i) => [x0 + ((x1 - x0) * i) / n, y0 + ((y1 - y0) * i) / n, p, i * dt] as RawPoint);

describe('processing raw points', () => {
  it.each([
    ['pen', 90, 13.5],
    ['brush', 20, 3],
    ['nib', 100, 8],
    ['nib', 20, 3],
  ])('%s of size %d is resampled every %d units', (tool, size, gap) => {
    const s = processStroke(line(0, 0, 600, 0, 200), { tool, size, angle: 30, smooth: 0 });
    const xs = s.pts.map((p) => p[0]);
    for (let i = 1; i < xs.length - 1; i++) expect(Math.abs(xs[i] - xs[i - 1] - gap)).toBeLessThanOrEqual(1);
    expect(xs[xs.length - 1]).toBe(600);
    expect(s).toMatchObject({ tool, size, angle: 30 });
  });

  it('drops raw points closer than 2 units and keeps a tap as one dot', () => {
    const s = processStroke([[10, 10, null, 0], [11, 10.5, null, 5], [10.2, 9.9, null, 9]], { tool: 'pen', size: 40, angle: 0, smooth: 100 });
    expect(s.pts).toEqual([[10, 10]]);
  });

  it('smoothing 0 keeps a corner, 100 pulls it in', () => {
    const raw = [...line(0, 0, 300, 0, 30), ...line(300, 0, 300, 300, 30).slice(1)];
    const far = (smooth: number) => {
      const s = processStroke(raw, { tool: 'pen', size: 20, angle: 0, smooth });
      return Math.min(...s.pts.map((p) => Math.hypot(p[0] - 300, p[1])));
    };
    expect(far(0)).toBeLessThanOrEqual(2);
    expect(far(100)).toBeGreaterThan(6);
  });

  it('a stylus brush follows pressure; a mouse brush follows speed and tapers', () => {
    const pen = processStroke([...line(0, 0, 300, 0, 30, 16, 0.2), ...line(300, 0, 600, 0, 30, 16, 1).slice(1)], { tool: 'brush', size: 40, angle: 0, smooth: 0 });
    const w = (s: Stroke, x: number) => s.pts.find((p) => p[0] >= x)![2];
    expect(w(pen, 150)).toBeCloseTo(0.4, 1);
    expect(w(pen, 450)).toBeCloseTo(1, 1);
    const mouse = processStroke([...line(0, 0, 300, 0, 100, 20), ...line(300, 0, 900, 0, 10, 1).slice(1).map((p) => [p[0], p[1], null, p[3] + 2000] as RawPoint)], { tool: 'brush', size: 40, angle: 0, smooth: 0 });
    expect(w(mouse, 150)).toBeGreaterThan(w(mouse, 600) + 0.3);
    const f = mouse.pts.map((p) => p[2]);
    expect(f[0]).toBeLessThan(f[20]);
    expect(f.every((v) => Math.round(v * 100) / 100 === v)).toBe(true);
  });
});

describe('the eraser', () => {
  const pen: Stroke = { tool: 'pen', size: 40, angle: 30, pts: Array.from({ length: 41 }, (_, i) => [i * 20, 0]) };
  it('across the middle leaves two strokes with the same pen', () => {
    const r = eraseAt([pen], 400, 0, 20);
    expect(r.cut).toBe(true);
    expect(r.strokes).toHaveLength(2);
    const [a, b] = r.strokes;
    expect(a).toMatchObject({ tool: 'pen', size: 40, angle: 30 });
    expect(Math.max(...a.pts.map((p) => p[0]))).toBeLessThan(400 - 36 + 1);
    expect(Math.min(...b.pts.map((p) => p[0]))).toBeGreaterThan(400 + 36 - 1);
  });
  it('never changes a stroke it does not reach, a dot in the reach box corner included', () => {
    const dot: Stroke = { tool: 'pen', size: 40, pts: [[0, 0]] };
    // inside the grown bounds, outside the reach circle (reach 36)
    const r = eraseAt([dot, pen], 30, 30, 20);
    expect(r.strokes[0]).toBe(dot);
    expect(r.cut).toBe(true); // the long stroke is reached at its start
    const miss = eraseAt([dot], 30, 30, 20);
    expect(miss).toEqual({ strokes: [dot], cut: false });
  });
  it('removes a shape whole when inside it or near one of its points', () => {
    const shape: Stroke = { tool: 'shape', size: 0, op: 'add', kind: 'rect', poly: [[0, 0], [100, 0], [100, 100], [0, 100]], pts: [[0, 0], [100, 0], [100, 100], [0, 100], [0, 0]] };
    expect(eraseAt([shape], 50, 50, 8).strokes).toEqual([]);
    expect(eraseAt([shape], 105, 105, 8).strokes).toEqual([]);
    expect(eraseAt([shape], 150, 50, 8).strokes).toEqual([shape]);
  });
  it('brush factors survive a cut, rounded to two decimals', () => {
    const brush: Stroke = { tool: 'brush', size: 40, pts: [[0, 0, 0.5], [300, 0, 1]] };
    const r = eraseAt([brush], 150, 0, 10);
    for (const s of r.strokes) for (const p of s.pts) expect(Math.round(p[2] * 100) / 100).toBe(p[2]);
    expect(r.strokes).toHaveLength(2);
  });
});

describe('undo stacks', () => {
  const h = (n: number): Stroke[] => Array.from({ length: n }, () => ({ tool: 'pen', size: 10, pts: [[n, n]] }));
  it('keep at most 60 entries per style and character, and a new change clears redo', () => {
    const u = new UndoStacks();
    for (let i = 0; i <= UNDO_LIMIT; i++) u.push('400:65', h(i));
    expect(u.sizes('400:65').undo).toBe(UNDO_LIMIT);
    let cur = h(61);
    let back: Stroke[] | null = null;
    for (let i = 0; i < UNDO_LIMIT; i++) {
      back = u.undo('400:65', cur);
      cur = back!;
    }
    expect(back).toHaveLength(1); // the oldest (empty) entry was dropped
    expect(u.undo('400:65', cur)).toBeNull();
    expect(u.redo('400:65', cur)).toHaveLength(2);
    u.push('400:65', cur);
    expect(u.sizes('400:65').redo).toBe(0);
    expect(u.sizes('700:65')).toEqual({ undo: 0, redo: 0 });
  });
});

describe('steps and files', () => {
  it.each([
    [7, 4, [4, 13], 13],
    [2, 13, [4, 13], 4],
    [20, 0, null, 13],
    [-3, 5, null, 0],
    [0, 4, [1, 4, 6, 8, 11, 13], 1],
    [12, 11, [1, 4, 6, 8, 11, 13], 13],
  ])('go(%d) from %d with %j lands on %d', (k, cur, allowed, want) => {
    expect(resolveStep(k, cur, allowed)).toBe(want);
  });
  it.each([
    ['My Font!', 'MyFont'],
    ['  Été 2024 ', 'Été2024'],
    ['../../etc/passwd', 'etcpasswd'],
    ['***', 'Untitled'],
  ])('file-name form of %j is %j', (name, want) => expect(fileSafe(name)).toBe(want));
  it.each([
    ['not json', false],
    ['{"project":{}}', false],
    ['{"project":{"glyphs":[]}}', false],
    ['{"project":{"glyphs":{"65":{"hand":[{"tool":"pen","size":9,"pts":[[1,"x"]]}]}}}}', false],
    ['{"project":{"glyphs":{"65":{"hand":"no"}}}}', false],
    ['{"project":{"glyphs":{},"over":{"700":{"65":{"hand":[{"pts":[[1]]}]}}}}}', false],
    ['{"project":{"glyphs":{"65":null,"66":{"hand":[{"tool":"pen","size":9,"pts":[[1,2]]}]}}}}', true],
  ])('a project file %s is read: %s', (text, ok) => {
    expect(readProjectFile(text) !== null).toBe(ok);
  });
  it('load accepts a bare project object', () => {
    expect(checkProject({ glyphs: {} })).not.toBeNull();
    expect(checkProject([])).toBeNull();
  });
});
