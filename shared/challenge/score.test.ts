import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { createMotion } from '../motion/engine';
import {
  closeness, discRadius, evenness, finalScore, findStems, inkAgreement, pace, partsOf, tierOf,
  spacingScore, stemGaps, stemNote, stemPenalty, zenScore, type Strokes,
} from './score';
import { addTry } from '../daily/record';
import { startShifts } from './runner';
import { fontInking, inkMarkup, layoutStrokes, stageBox, strokePath, clockText } from './ink';

const win: Record<string, unknown> = {};
for (const f of ['../house/glyphs.js', '../house/nib.js', '../house/textura.js']) runInNewContext(readFileSync(new URL(f, import.meta.url), 'utf8'), win);
const M = createMotion(win);
const lay = (text: string, font: string) => M.layout(text, M.houseSource(font));

/** Upright strokes through the x-height at the given x positions. */
const uprights = (xs: number[], xh = 520): Strokes => xs.map((x) => [[x, 0], [x, -xh]]);

describe('ink agreement', () => {
  it.each([
    ['o', 'display'],
    ['type', 'nib'],
    ['textura', 'textura'],
  ])('the template of %s in %s, drawn as ink, scores 98 or more; nothing drawn scores 0; ink elsewhere scores low', (text, font) => {
    const l = lay(text, font);
    const t = layoutStrokes(l);
    const box = stageBox(l);
    expect(inkAgreement(t, t, l, box)).toBeGreaterThanOrEqual(98);
    expect(inkAgreement([], t, l, box)).toBe(0);
    expect(inkAgreement([[]], t, l, box)).toBe(0);
    const off: Strokes = t.map((s) => s.map(([x, y]) => [x + 3 * l.pen, y]));
    expect(inkAgreement(off, t, l, box)).toBeLessThan(60);
  });

  it('half the letter drawn scores between nothing and all', () => {
    const l = lay('l', 'display');
    const t = layoutStrokes(l);
    const half: Strokes = [[t[0][0], [t[0][0][0], (t[0][0][1] + t[0][t[0].length - 1][1]) / 2]]];
    const s = inkAgreement(half, t, l, stageBox(l));
    expect(s).toBeGreaterThan(20);
    expect(s).toBeLessThan(90);
  });
});

describe('evenness and minims', () => {
  it.each([
    [[], 100],
    [[40], 100],
    [[0, 0], 0],
    [[-5, 3], 0],
    [[10, 10, 10], 100],
    [[5, 15], 0],
    [[9, 11], 80],
  ])('evenness of %j is %i', (gaps, want) => expect(evenness(gaps)).toBe(want));

  it('7 even stems for 8 score 78, and the note names the count', () => {
    const stems = findStems(uprights([0, 200, 400, 600, 800, 1000, 1200]), 520, 135);
    expect(stems).toHaveLength(7);
    const s = stemPenalty(evenness(stemGaps(stems)), stems.length, 8);
    expect(s).toBe(78);
    expect(stemNote(7, 8)).toBe('Eight minims make it. You drew 7.');
    expect(stemNote(3, 5)).toBe('5 minims make it. You drew 3.');
    expect(stemPenalty(5, 1, 8)).toBe(0);
    expect(stemPenalty(90, 8, 8)).toBe(90);
  });

  it('uprights closer than 0.6 × pen make one stem at their midpoint; farther ones stay two', () => {
    expect(findStems(uprights([100, 100 + 0.59 * 135]), 520, 135)).toEqual([100 + (0.59 * 135) / 2]);
    expect(findStems(uprights([100, 100 + 0.61 * 135]), 520, 135)).toHaveLength(2);
  });

  it('level strokes, slanted strokes and a wobble across the middle are no stems', () => {
    const flat: Strokes = [[[0, -260], [500, -260]]];
    const slant: Strokes = [[[0, 0], [400, -520]]];
    // a mostly level line that crosses the middle with a short steep wiggle
    const wobble: Strokes = [[[0, -250], [60, -250], [120, -255], [125, -265], [180, -270], [240, -270], [300, -270]]];
    expect(findStems(flat, 520, 104)).toEqual([]);
    expect(findStems(slant, 520, 104)).toEqual([]);
    expect(findStems(wobble, 520, 104)).toEqual([]);
  });
});

describe('spacing', () => {
  const l = lay('hamburgefonts', 'display');
  const letters = l.letters.map((x) => x.strokes);
  const r = discRadius(l);

  it('left as the font sets it scores 100; moved letters score less', () => {
    expect(spacingScore(letters, letters.map(() => 0), l.m.x, r).score).toBe(100);
    let acc = 0;
    const shifts = letters.map((_, i) => (acc += i % 2 ? 60 : -20));
    shifts[0] = 0;
    expect(spacingScore(letters, shifts, l.m.x, r).score).toBeLessThan(80);
  });

  it('a pair whose own gap is no number above 0 is not measured, and the rest still score', () => {
    const stem = (x: number): Strokes => [[[x, 0], [x, -520]]];
    // a mark high above the x-height, and two letters set on top of each other
    const high: Strokes = [[[500, -740]]];
    const s = spacingScore([stem(0), stem(300), high, stem(900), stem(900)], [0, 0, 0, 0, 0], 520, 52);
    expect(s.ratios).toEqual([1, null, null, null]);
    expect(s.score).toBe(100);
    const moved = spacingScore([stem(0), stem(300), stem(600), stem(900)], [0, 0, 60, 60], 520, 52);
    expect(moved.ratios.every((r) => r !== null)).toBe(true);
    expect(moved.score).toBeLessThan(100);
  });
});

describe('the whole challenge', () => {
  it('spacing starts every letter after the first out of place, the same way for the same seed', () => {
    const a = startShifts(8, 104, 7 * 31);
    expect(a[0]).toBe(0);
    expect(a).toEqual(startShifts(8, 104, 7 * 31));
    expect(a).not.toEqual(startShifts(8, 104, 7 * 31 + 1));
    const steps = a.slice(1).map((s, i) => s - a[i]);
    expect(new Set(steps).size).toBeGreaterThan(4);
    for (const s of steps) expect(Math.abs(s)).toBeLessThanOrEqual(0.8 * 104 + 1);
  });

  it('parts: a long trace is a part per letter, a short one or a spacing is one', () => {
    expect(partsOf('trace', 'abcdefghijklm')).toHaveLength(13);
    expect(partsOf('trace', 'type')).toEqual(['type']);
    expect(partsOf('space', 'hamburgefonts')).toEqual(['hamburgefonts']);
  });

  it('running out of time on part 10 of 13 with 80 on each done part gives 47', () => {
    expect(finalScore(Array(9).fill(80), 13)).toBe(Math.round(((9 * 80) / 13) * (9 / 13)));
    expect(finalScore(Array(10).fill(80), 13)).toBe(47);
    expect(finalScore([], 3)).toBe(0);
    expect(finalScore([90], 1)).toBe(90);
  });

  it('the record counts tries, keeps the best and the last 12, and its pass tier never falls', () => {
    const at = (rec: ReturnType<typeof addTry> | undefined, s: number, t: 'initiate' | 'practitioner' | 'master') => addTry(rec, s, t, s >= tierOf(t).target);
    let rec = at(undefined, 85, 'initiate');
    expect(rec).toMatchObject({ tries: 1, best: 85, pass: true, passTier: 'initiate', avg: 85 });
    rec = at(rec, 90, 'practitioner');
    expect(rec.passTier).toBe('practitioner');
    rec = at(rec, 99, 'initiate');
    expect(rec).toMatchObject({ passTier: 'practitioner', best: 99, tries: 3 });
    rec = at(rec, 50, 'master');
    expect(rec.passTier).toBe('practitioner');
    for (let i = 0; i < 12; i++) rec = at(rec, 10, 'initiate');
    expect(rec.hist).toHaveLength(12);
    expect(rec).toMatchObject({ tries: 16, best: 99, avg: 10, pass: true });
  });
});

describe('zen', () => {
  it('pace is 1.25 at a mean of 2 s and 0.6 at 8 s', () => {
    expect(pace(2)).toBe(1.25);
    expect(pace(8)).toBe(0.6);
    expect(pace(5)).toBeCloseTo(0.8);
  });

  it('closeness: the template itself is 1, nothing is 0, a drawing far off is 0', () => {
    const t = layoutStrokes(lay('zen', 'textura'));
    expect(closeness(t, t, 150)).toBe(1);
    expect(closeness(t, [], 150)).toBe(0);
    expect(closeness(t, t.map((s) => s.map(([x, y]) => [x + 3000, y])), 150)).toBe(0);
  });

  it('the score is closeness times pace, with the fastest, slowest and closest items', () => {
    const z = zenScore([
      { text: 'a', close: 0.9, time: 1 },
      { text: 'ink', close: 0.7, time: 3 },
    ]);
    expect(z).toMatchObject({ score: 100, fastest: { text: 'a' }, slowest: { text: 'ink' }, closest: { text: 'a' } });
    expect(zenScore([{ text: 'a', close: 0.8, time: 8 }])?.score).toBe(48);
    expect(zenScore([])).toBeNull();
  });
});

describe('inking', () => {
  it('a broad nib is seven copies at 37 (Pim Nib) and 41 (Pim Textura) wide; a round pen is one', () => {
    expect(fontInking(lay('n', 'nib'))).toMatchObject({ width: 37 });
    expect(fontInking(lay('n', 'textura'))).toMatchObject({ width: 41 });
    expect(fontInking(lay('n', 'nib')).copies).toHaveLength(7);
    expect(fontInking(lay('n', 'display')).copies).toEqual([[0, 0]]);
  });

  it('path data uses whole units, and a dot is a tiny line', () => {
    expect(strokePath([[1.4, 2.6], [10.5, -3.2]])).toBe('M1 3L11 -3');
    expect(strokePath([[5, 5]])).toBe('M5 5h0.1');
    expect(inkMarkup([[[0, 0], [9, 9]]], { width: 4, copies: [[0, 0], [1, -1]] })).toContain('translate(1 -1)');
    expect(clockText(61.2)).toBe('1:02');
    expect(clockText(0)).toBe('0:00');
  });
});
