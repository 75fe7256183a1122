import { describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventsOf, measure, pictureSize, sparkline, stillPicture, tickStep, tileView, TYPING_GAMES } from './measures';
import { barShare, boardRows, readRuns, whenText } from './stats';
import type { RunEvent, RunRecord } from './types';

const run = (events: Array<Partial<RunEvent> & { type: string; t: number }>, keys = 10, back = 0): RunRecord => ({ start: 0, keys, back, h: 300, events: events as RunEvent[] });

// One run of each game with every kind of event its picture draws.
const RUNS: Record<string, [RunRecord, number]> = {
  rain: [run([{ type: 'pop', t: 1200, len: 4, ms: 600, y: 0.3 }, { type: 'miss', t: 1500 }, { type: 'pop', t: 3000, len: 3, ms: 80, y: 0.92 }, { type: 'land', t: 4200, len: 5 }]), 14],
  sprint: [run([{ type: 'word', t: 1000, ok: true, len: 4 }, { type: 'word', t: 2000, ok: false, len: 4 }, { type: 'word', t: 4000, ok: true, len: 5 }, { type: 'word', t: 7000, ok: true, len: 3 }, { type: 'word', t: 29000, ok: true, len: 4 }]), 4],
  echo: [run([{ type: 'round', t: 2000, ok: true, len: 3, words: 1, ms: 0 }, { type: 'round', t: 5000, ok: true, len: 4, words: 1, ms: 800 }, { type: 'round', t: 9000, ok: false, len: 9, words: 2, ms: 400 }, { type: 'round', t: 14000, ok: true, len: 14, words: 3, ms: 1400 }]), 3],
  ladder: [run([{ type: 'rung', t: 900, len: 2, ms: 900, of: 1920 }, { type: 'rung', t: 2400, len: 3, ms: 1500, of: 2220 }, { type: 'rung', t: 4900, len: 4, ms: 2500, of: 2520 }]), 3],
  alphabet: [run('thequickbrownfxjmpsvlazydg'.split('').map((c, i) => ({ type: 'letter', t: 300 * i + (i > 20 ? 4000 : 0), c, keys: i + 1 }))), 11500],
  beat: [run([{ type: 'hit', t: 1300, off: -20, grade: 'perfect', combo: 1 }, { type: 'hit', t: 2000, off: 90, grade: 'good', combo: 2 }, { type: 'hit', t: 2600, off: 0, grade: 'no', combo: 0 }, { type: 'hit', t: 3300, off: -250, grade: 'late', combo: 0 }]), 6],
};

describe('measures of the six games', () => {
  it.each([
    ['rain', { popped: 2, top: 250, close: 92, misses: 1, dur: 4200 }],
    // right words: 5+6+4+5 = 20 characters; the best five seconds hold 5+6 = 11 → 11 / 5 / (5/60) = 26 wpm.
    ['sprint', { wpm: 8, acc: 80, top: 26, dur: 29000 }],
    // recall over the right answers after the target hid: (800/4 + 1400/14) / 2 = 150.
    ['echo', { longest: 14, recall: 150, three: true }],
    // 9 letters in 4.9 s; the least time left is 20 ms.
    ['ladder', { longest: 4, lps: 1.8, shave: 0 }],
    ['alphabet', { secs: 11.5, last: 'g', keys: 10 }],
    // timing: the mean of the keys that were not wrong: (-20 + 90 - 250) / 3 = -60.
    ['beat', { perfect: 25, perfects: 1, timing: -60, combo: 2 }],
  ])('%s', (key, want) => {
    const [r, score] = RUNS[key];
    expect(measure(TYPING_GAMES[key], r, score)).toMatchObject({ score, ...want });
  });

  it('a run with no events lasts 1 ms and measures none where there is nothing to measure', () => {
    const m = measure(TYPING_GAMES.echo, run([]), 0);
    expect(m).toMatchObject({ dur: 1, longest: 0, recall: null, three: false });
    // Echo answered only before the target hid: recall shows "none".
    const early = measure(TYPING_GAMES.echo, run([{ type: 'round', t: 900, ok: true, len: 3, words: 1, ms: 0 }]), 1);
    expect(tileView(TYPING_GAMES.echo.tiles[2], early, []).value).toBe('none');
  });

  it('stickers follow the runs', () => {
    expect(TYPING_GAMES.alphabet.stickers!(measure(TYPING_GAMES.alphabet, ...RUNS.alphabet))).toEqual(['pangram', 'quickaz', 'efficient']);
    expect(TYPING_GAMES.rain.stickers!(measure(TYPING_GAMES.rain, ...RUNS.rain))).toEqual(['closecall']);
    expect(TYPING_GAMES.echo.stickers!(measure(TYPING_GAMES.echo, ...RUNS.echo))).toEqual(['echo3']);
  });
});

describe('tiles against past runs', () => {
  const tile = { key: 'wpm', label: 'Speed', unit: 'wpm' };
  const m = (v: unknown) => ({ score: 1, keys: 0, back: 0, dur: 1, wpm: v, timing: v }) as never;
  it.each([
    [[], 40, 'Your first run', 1],
    [[{ wpm: 40 }, { wpm: 'fast' }, { wpm: 41 }], 40.6, 'Right on your average', 3],
    [[{ wpm: 30 }, { wpm: 40 }], 50, 'Better than your average of 35.0', 3],
    [[{ wpm: 100 }, { wpm: 90 }], 50, 'Short of your average of 95.0', 3],
  ])('against %j, %d says %s', (past, v, note, spark) => {
    const view = tileView(tile, m(v), past);
    expect(view.note).toBe(note);
    expect(view.spark).toHaveLength(spark);
    expect(sparkline(view.spark) === '').toBe(spark < 2);
  });

  it.each([
    [-5, '0', 'Dead on the beat'], [7, '0', 'Dead on the beat'], [-8, '8', 'Early, on average'], [12, '12', 'Late, on average'],
  ])('timing %d shows %s, "%s"', (v, shown, label) => {
    const view = tileView(TYPING_GAMES.beat.tiles[2], m(v), []);
    expect([view.value, view.label]).toEqual([shown, label]);
  });

  it('timing is compared by its absolute value: 10 ms early beats an average of 30 ms late', () => {
    expect(tileView(TYPING_GAMES.beat.tiles[2], m(-10), [{ timing: 30 }, { timing: 30 }]).note).toBe('Better than your average of 30.0');
  });

  it('lower is better for backspaces', () => {
    expect(tileView({ key: 'wpm', label: 'x', lower: true }, m(2), [{ wpm: 10 }]).note).toBe('Better than your average of 10.0');
  });
});

describe('the board and the stored runs', () => {
  const store = (v: string | null) => ({ getItem: () => v, setItem() {}, removeItem() {} });
  it('runs that are not an object, or not numbers, are skipped', () => {
    expect(readRuns(store('[1,2]'))).toEqual({});
    expect(readRuns(store('"x"'))).toEqual({});
    const ok = { score: 4, at: 5, font: 'x', keys: 1, back: 0, dur: 9 };
    expect(readRuns(store(JSON.stringify({ rain: [ok, { score: 'many', at: 1 }, 7, null, { score: 3 }], sprint: 'x' })))).toEqual({ rain: [ok] });
  });

  it('the five best of a period, lower first for a lower-is-better game; bars within 0.04 and 1', () => {
    const now = new Date(2026, 2, 11, 15, 0).getTime(); // a Wednesday
    const at = (d: number, h = 12) => new Date(2026, 2, d, h).getTime();
    const runs = [[9000, at(11)], [7000, at(9)], [8000, at(8)], [0, at(11)], [6000, at(1)], [12000, at(11, 1)]].map(([score, t]) => ({ score, at: t, font: '', keys: 0, back: 0, dur: 1 }));
    expect(boardRows(runs, 'today', true, now).map((r) => r.score)).toEqual([9000, 12000]);
    expect(boardRows(runs, 'week', true, now).map((r) => r.score)).toEqual([7000, 9000, 12000]);
    expect(boardRows(runs, 'all', false, now).map((r) => r.score)).toEqual([12000, 9000, 8000, 7000, 6000]);
    expect([barShare(7000, 7000, true), barShare(14000, 7000, true), barShare(1, 1000, false)]).toEqual([1, 0.5, 0.04]);
    expect(whenText(new Date(2026, 2, 9, 15, 5).getTime())).toBe('Mar 9, 3:05 PM');
  });
});

describe('run pictures', () => {
  it('time labels every 1, 2, 5 or 10 seconds', () => {
    expect([5000, 5001, 12000, 40000, 40001].map(tickStep)).toEqual([1, 2, 2, 5, 10]);
    expect([pictureSize(559), pictureSize(560)]).toEqual([{ W: 380, H: 200 }, { W: 640, H: 200 }]);
  });

  it('every picture, wide, narrow and of an empty run, is well-formed SVG that rsvg-convert renders', () => {
    const dir = mkdtempSync(join(process.env.KERNWELL_SHOTS_DIR ?? tmpdir(), 'runpics-'));
    const files: string[] = [];
    for (const [key, [r, score]] of Object.entries(RUNS)) {
      for (const [name, rr, V] of [['wide', r, pictureSize(900)], ['narrow', r, pictureSize(300)], ['empty', run([]), pictureSize(900)]] as const) {
        const d = TYPING_GAMES[key];
        const m = measure(d, rr, score);
        const inner = d.picture!(m, eventsOf(rr), V);
        if (name === 'empty') expect(inner).not.toMatch(/<(circle|rect class="rp-bar)/);
        const file = join(dir, `${key}-${name}.svg`);
        writeFileSync(file, stillPicture(inner, V, d.caption!));
        files.push(file);
      }
    }
    execFileSync('xmllint', ['--noout', ...files]);
    for (const f of files) {
      const png = execFileSync('rsvg-convert', [f, '-o', f.replace(/\.svg$/, '.png')]);
      void png;
    }
  });
});
