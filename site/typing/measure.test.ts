import { describe, expect, it } from 'vitest';
import { LONG, SHORT, chart, finish, keyShades, newRound, onInput, onKeyDown, onKeyUp, pairs, pickPassage, readStored, type Round } from './measure';

/** Types a list of [box value, time] steps into a new round of a passage. */
function play(passage: string, steps: Array<[string, number]>): Round {
  const r = newRound(passage);
  for (const [v, t] of steps) onInput(r, v, t);
  return r;
}

/** Steps that type text one character at a time, `gap` ms apart from `t0`. */
const typing = (text: string, t0 = 0, gap = 200, from = ''): Array<[string, number]> =>
  Array.from(text).map((_, i) => [from + text.slice(0, i + 1), t0 + i * gap]);

describe('a round', () => {
  const rows: Array<{ name: string; passage: string; steps: Array<[string, number]>; wpm: number; acc: number; entries: number; gaps: number; best?: number; done?: boolean }> = [
    { name: 'every character wrong still finishes at the last one, with 0 wpm and 0%', passage: 'abc', steps: typing('xyz'), wpm: 0, acc: 0, entries: 3, gaps: 2, best: 0, done: true },
    { name: 'a mistake fixed with Backspace counts against accuracy', passage: 'abcd', steps: [...typing('ax'), ['a', 400], ['ab', 600], ...typing('cd', 800, 200, 'ab')], wpm: 48, acc: 80, entries: 5, gaps: 4, done: true },
    { name: 'deleting adds no entries and no gaps', passage: 'abcdef', steps: [...typing('abc'), ['ab', 500], ['a', 600], ['', 700]], wpm: 0, acc: 100, entries: 3, gaps: 2, done: false },
    { name: 'a pause of 2 s or more is left out of the rhythm but counts in the speed', passage: 'abcd', steps: [['a', 0], ['ab', 200], ['abc', 2200], ['abcd', 2400]], wpm: 20, acc: 100, entries: 4, gaps: 2, done: true },
    { name: 'text beyond the passage is cut off', passage: 'abc', steps: [['a', 0], ['abcdef', 300]], wpm: 120, acc: 100, entries: 2, gaps: 1, done: true },
    { name: 'a pasted passage counts as one entry', passage: 'abcdefghij', steps: [['a', 0], ['abcdefghij', 1000]], wpm: 120, acc: 100, entries: 2, gaps: 1, done: true },
  ];
  for (const row of rows) {
    it(row.name, () => {
      const r = play(row.passage, row.steps);
      expect(r.done).toBe(row.done ?? true);
      expect(r.entries).toHaveLength(row.entries);
      const res = finish(r, { best: row.best ?? 0, rounds: 0 }, row.steps[row.steps.length - 1][1]);
      expect([res.wpm, res.acc, res.rhythm.gaps.length]).toEqual([row.wpm, row.acc, row.gaps]);
      if (row.best !== undefined) expect(res.newBest).toBe(false);
    });
  }

  it('after it finishes, input is refused', () => {
    const r = play('ab', typing('ab'));
    expect(onInput(r, 'abc', 999)).toBe('refused');
    expect(r.entries).toHaveLength(2);
  });

  it.each([
    [89, 95, false, 'slow is smooth, smooth is fast.'],
    [90, 95, true, 'a new best.'],
    [100, 61, false, 'quick and clean.'],
    [100, 30, false, 'done. once more?'],
  ])('at %i%% and %i wpm against a best of 80: new best %s, "%s"', (acc, speed, isBest, verdict) => {
    // 100 entries, `acc` of them right, over the time that gives `speed` on 100 right characters... of which `acc` count.
    const r = newRound('x'.repeat(100));
    r.t0 = 0;
    r.typed = 'x'.repeat(acc) + 'y'.repeat(100 - acc);
    r.entries = Array.from({ length: 100 }, (_, i) => ({ t: i, pos: i, ok: i < acc, ch: 'x' }));
    const ms = (acc / 5 / speed) * 60000;
    const res = finish(r, { best: isBest || verdict.startsWith('slow') ? 80 : 100, rounds: 4 }, ms);
    expect(res.wpm).toBe(speed);
    expect([res.newBest, res.verdict, res.rounds]).toEqual([isBest, verdict, 5]);
    expect(res.best).toBe(isBest ? speed : res.stored.best);
  });

  it('hold times come from key-down and key-up; a phone keyboard without key-up gives none', () => {
    const r = newRound('ab');
    onKeyDown(r, 'a', 'KeyA', 10);
    onKeyDown(r, 'Shift', 'ShiftLeft', 11);
    onKeyUp(r, 'Shift', 'ShiftLeft', 50);
    onKeyUp(r, 'a', 'KeyA', 95);
    onKeyDown(r, 'b', '', 100);
    expect(r.holds).toEqual([85]);
    onKeyUp(r, 'b', '', 160);
    expect(r.holds).toEqual([85, 60]);
    expect(finish(r, { best: 0, rounds: 0 }, 0).holdMean).toBe(72.5);
    expect(finish(newRound('ab'), { best: 0, rounds: 0 }, 0).holdMean).toBeNull();
  });
});

describe('the results', () => {
  it('the rhythm chart: bar widths kept within 2 to 10, heights over the largest gap, one decimal', () => {
    expect(chart([100, 50], 75)).toBe('<svg viewBox="0 0 26 100" preserveAspectRatio="none" role="img" aria-label="Gaps between keys, average 75 milliseconds">' +
      '<rect x="2.0" y="6.0" width="10.0" height="92.0" rx="1" fill="currentColor"/><rect x="14.0" y="52.0" width="10.0" height="46.0" rx="1" fill="currentColor"/></svg>');
    const many = chart(Array.from({ length: 400 }, (_, i) => (i ? 1 : 1000)), 3);
    expect(many).toContain('viewBox="0 0 1602 100"');
    expect(many).toContain('<rect x="6.0" y="96.0" width="2.0" height="2.0"');
  });

  it('the keyboard: shades over the largest count, misses in the tooltip', () => {
    const rows = keyShades({ a: 4, s: 1 }, { s: 1 });
    expect(rows.map((r) => r.length)).toEqual([10, 9, 7]);
    expect(rows[1].slice(0, 2)).toEqual([
      { c: 'a', v: '1.00', count: 4, miss: 0, title: 'a: 4' },
      { c: 's', v: '0.25', count: 1, miss: 1, title: 's: 1, missed 1' },
    ]);
  });

  it('letter pairs: more than eight show as the four fastest and four slowest; pairs across a space or slower than 1.5 s are left out', () => {
    const text = 'abcdefghijkl m';
    const r = play(text, Array.from(text).map((_, i) => [text.slice(0, i + 1), i * 100 + i * i]));
    const p = pairs(r.entries);
    expect(p.map((x) => x.pair)).toEqual(['ab', 'bc', 'cd', 'de', 'hi', 'ij', 'jk', 'kl']);
    expect(p.map((x) => x.fast)).toEqual([true, true, true, true, false, false, false, false]);
    const few = pairs(play('abc', [['a', 0], ['ab', 100], ['abc', 1700]]).entries);
    expect(few).toEqual([{ pair: 'ab', ms: 100, fast: true }]);
  });

  it('a stored record of the wrong shape reads as none', () => {
    expect(readStored('nope')).toEqual({ best: 0, rounds: 0 });
    expect(readStored({ best: 'x', rounds: -2 })).toEqual({ best: 0, rounds: 0 });
    expect(readStored({ best: 52, rounds: 3 })).toEqual({ best: 52, rounds: 3 });
  });

  it('a new passage is never the one just typed when there are others', () => {
    for (const list of [SHORT, LONG]) for (const [i, p] of list.entries()) expect(pickPassage(list, p, () => i / list.length)).not.toBe(p);
    expect(pickPassage(['only'], 'only')).toBe('only');
  });
});
