import { describe, expect, it } from 'vitest';
import { buildMetrics, candidates, choose, evenTone, gridSize, MISSING, SOFT, type Mark } from './tone';

describe("the grid's size", () => {
  it.each<[number, number, boolean, number, number, boolean]>([
    // size, ratio, low detail → columns, rows, close up
    [40, 1, false, 10, 7, true],
    [40, 2, false, 13, 9, true],
    [40, 3, false, 20, 13, true],
    [400, 1, false, 53, 35, false],
    [400, 2, false, 60, 40, false],
    [400, 3, false, 60, 40, false],
    [400, 5, false, 60, 40, false],
    [40, 3, true, 12, 8, true],
    [400, 3, true, 36, 24, false],
    [0, 1, false, 10, 7, true],
  ])('%i px at ratio %i, low %s', (size, dpr, low, cols, rows, close) => {
    const g = gridSize(size, dpr, low);
    expect([g.cols, g.rows, g.close]).toEqual([cols, rows, close]);
    expect(g.ch / g.cw).toBeCloseTo(1.5);
    if (close) expect([g.u0, g.u0 + g.cols * g.cw, g.v0]).toEqual([14, 86, 17]);
    else expect(g.v0 + (g.rows * g.ch) / 2).toBeCloseTo(50);
  });
});

/** Marks as a font would measure them: ink rising with the character's place in a list, braille when asked. */
function fakeFont(braille: boolean): Mark[] {
  return candidates().map((c, i) => {
    const drawn = c.ch !== ' ' && c.ch !== MISSING && (braille || !c.dots);
    const cov = drawn ? (c.dots ? c.dots * 0.02 + c.lvl * 0.03 : 0.05 + ((c.ch.charCodeAt(0) * 7) % 30) / 100 + c.lvl * 0.04) : 0;
    return { ...c, cov, n: 0, th: (i % 7) / 7 * Math.PI - Math.PI / 2, run: c.ch === '|' || c.ch === '-' ? 0.95 : 0.2, pos: 0.5, pen: 0.012 * c.lvl, sig: drawn ? c.ch + c.lvl : '' };
  });
}

describe('the ramps', () => {
  it('uses the braille chain for skin when the font draws braille', () => {
    const M = buildMetrics(fakeFont(true));
    expect(M.braille).toBe(true);
    expect(M.skin[0].ch).toBe(' ');
    expect(M.skin.slice(1, 9).map((m) => m.dots)).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
    for (let i = 1; i < M.skin.length; i++) expect(M.skin[i].n).toBeGreaterThan(M.skin[i - 1].n);
  });
  it('stipples skin with the soft marks when the font draws no braille', () => {
    const M = buildMetrics(fakeFont(false));
    expect(M.braille).toBe(false);
    expect(M.marks.some((m) => m.dots)).toBe(false);
    expect(M.skin.length).toBeGreaterThan(2);
    for (const m of M.skin) expect(SOFT).toContain(m.ch);
  });
  it('never repeats a mark on neighbouring steps, and rises', () => {
    const M = buildMetrics(fakeFont(true));
    for (let i = 1; i < M.ramp.length; i++) {
      expect(M.ramp[i]).not.toBe(M.ramp[i - 1]);
      expect(M.ramp[i].n).toBeGreaterThanOrEqual(M.ramp[i - 1].n);
    }
  });
});

describe('choosing a character', () => {
  const M = buildMetrics(fakeFont(true));
  it('never answers a mark lighter than the least ink asked, unless none is dark enough', () => {
    for (const tmin of [0, 0.2, 0.5, 0.9]) {
      const m = choose(M, M.line, 'line', { t: tmin + 0.04, tmin, th: 0, k: 1, pos: 0.5, round: false, wc: 1 });
      expect(m.n).toBeGreaterThanOrEqual(tmin);
    }
    const darkest = M.hair.reduce((a, b) => (b.n > a.n ? b : a));
    expect(choose(M, M.hair, 'hair', { t: 1, tmin: 1.01, th: 0, k: 0, pos: 0.5, round: false, wc: 1 })).toBe(darkest);
  });
  it('follows the direction asked', () => {
    const across = choose(M, M.hair, 'hair', { t: 0.5, tmin: 0, th: 0, k: 1, pos: 0.5, round: false, wc: 0.2 });
    expect(Math.abs(Math.cos(2 * across.th)) * across.run).toBeGreaterThan(0.5);
  });
  it('mixes the two marks around a tone by the 2 by 2 threshold', () => {
    const ramp = M.ramp;
    const [a, b] = [ramp[3], ramp[4]];
    const t = a.n + (b.n - a.n) * 0.5;
    const picks = [[0, 0], [1, 0], [0, 1], [1, 1]].map(([c, r]) => evenTone(ramp, t, c, r));
    expect(picks).toEqual([b, a, a, b]);
  });
});
