import { describe, expect, it } from 'vitest';
import { gradeOf, offBeat, rungOf, scoreOf, PERIOD, type Grade } from './games';
import { bestText, fragmentGame, isNewBest } from './host';
import { WORDS, wordOf } from './words';

describe('the word list', () => {
  it('137 lower-case words of 3 to 8 letters, no repeats, in the asked lengths', () => {
    expect(WORDS).toHaveLength(137);
    expect(new Set(WORDS).size).toBe(137);
    for (const w of WORDS) expect(w).toMatch(/^[a-z]{3,8}$/);
    const by: Record<number, number> = {};
    for (const w of WORDS) by[w.length] = (by[w.length] ?? 0) + 1;
    expect(by).toEqual({ 3: 32, 4: 61, 5: 32, 6: 8, 7: 2, 8: 2 });
    for (const w of ['ink', 'pen', 'nib', 'serif', 'stem', 'bowl', 'glyph', 'kern', 'baseline', 'crossbar', 'counter', 'quartz', 'sphinx', 'zebra', 'jazz']) expect(WORDS).toContain(w);
  });

  it('a length the list lacks gives random letters', () => {
    expect(wordOf(WORDS, 2)).toMatch(/^[a-z]{2}$/);
    expect(wordOf(WORDS, 12)).toMatch(/^[a-z]{12}$/);
    expect(wordOf(WORDS, 8, () => 0)).toBe('baseline');
  });
});

describe('Beat', () => {
  it.each<[number, boolean, Grade]>([[0, true, 'perfect'], [59, true, 'perfect'], [-59, true, 'perfect'], [60, true, 'good'], [129, true, 'good'], [-129, true, 'good'], [130, true, 'late'], [-300, true, 'late'], [0, false, 'no']])(
    '%i ms off, right %s: %s', (off, right, grade) => {
      expect(gradeOf(right ? 'A' : 'b', 'a', off)).toBe(grade);
    });

  it('the offset is from the nearest beat of the grid, either side', () => {
    expect(offBeat(1000 + 3 * PERIOD + 40, 1000)).toBeCloseTo(40, 9);
    expect(offBeat(1000 + 3 * PERIOD - 40, 1000)).toBeCloseTo(-40, 9);
    expect(offBeat(1000 - PERIOD + 10, 1000)).toBeCloseTo(10, 9);
  });

  it('a run of perfects earns 3 for the first three, 6 to the seventh, 9 to the eleventh, then 12; good adds 2, late 1 and resets', () => {
    let combo = 0;
    const points: number[] = [];
    for (let i = 0; i < 14; i++) {
      const s = scoreOf('perfect', combo);
      combo = s.combo;
      points.push(s.points);
    }
    expect(points).toEqual([3, 3, 3, 6, 6, 6, 6, 9, 9, 9, 9, 12, 12, 12]);
    expect(scoreOf('good', 5)).toEqual({ combo: 6, points: 2 });
    expect(scoreOf('late', 5)).toEqual({ combo: 0, points: 1 });
    expect(scoreOf('no', 5)).toEqual({ combo: 0, points: 0 });
  });
});

describe('the host\'s rules', () => {
  it.each([[1, 2, 1920], [2, 3, 2220], [10, 11, 4620], [20, 14, 4680], [40, 14, 2280], [60, 14, 1600]])('ladder rung %i: %i letters within %i ms', (n, len, ms) => {
    expect(rungOf(n)).toEqual({ len, ms });
  });

  it.each<[number, number, boolean, boolean]>([[0, 0, false, false], [0, 0, true, false], [5, 0, false, true], [5, 6, false, false], [7, 6, false, true], [9000, 12345, true, true], [13000, 12345, true, false]])(
    'score %i against best %i (lower better %s): new best %s', (score, best, lower, want) => {
      expect(isNewBest(score, best, lower)).toBe(want);
    });

  it('bests as shown, and games named by the fragment', () => {
    expect(bestText('alphabet', 12345)).toBe('12.3 s');
    expect(bestText('alphabet', 0)).toBe('0');
    expect(bestText('rain', 48)).toBe('48');
    expect(['#game-beat', '#echo', '#game-ninja', '#', '#game-constructor', '#toString'].map(fragmentGame)).toEqual(['beat', 'echo', null, null, null, null]);
  });
});
