import { describe, expect, it } from 'vitest';
import vm from 'node:vm';
import { docMotionClock } from './clock';
import { MOTION_TYPES } from '../docs-store/normal';
import type { DocMotion, PimDocMotionApi } from './types';

const clock = docMotionClock();
const M = (type: string, start = 0, dur = 1000): DocMotion => ({ type, start, dur });
const close = (a: number, b: number) => expect(a).toBeCloseTo(b, 9);

describe('the motion types', () => {
  it('agree with the document store on every type, its length and whether it is for text only', () => {
    expect([...clock.ORDER].sort()).toEqual(Object.keys(MOTION_TYPES).sort());
    for (const key of clock.ORDER) {
      expect([key, clock.TYPES[key].dur, clock.TYPES[key].textOnly]).toEqual([key, MOTION_TYPES[key].dur, MOTION_TYPES[key].textOnly]);
    }
    expect(clock.ORDER.map((k) => clock.TYPES[k].name)).toEqual(['Fade in', 'Rise', 'Pop', 'Slide in', 'Write on', 'Wave', 'Bounce', 'Typewriter']);
    expect(clock.ORDER.filter((k) => clock.TYPES[k].loops)).toEqual(['wave']);
  });
});

describe('a layer look', () => {
  it('moves each type by its own formula, halfway through', () => {
    const e = 1 - 0.5 ** 3;
    const back = 1 + 2.6 * -0.125 + 1.6 * 0.25;
    const rows: [string, number, { o: number; x: number; y: number; s: number }][] = [
      ['fade', 1, { o: e, x: 0, y: 0, s: 1 }],
      ['rise', 2, { o: 0.8, x: 0, y: (1 - e) * 46 * 2, s: 1 }],
      ['pop', 1, { o: 1, x: 0, y: 0, s: 0.55 + 0.45 * back }],
      ['slide', 0.5, { o: 0.8, x: -(1 - e) * 90 * 0.5, y: 0, s: 1 }],
      ['write', 1, { o: 1, x: 0, y: 0, s: 1 }],
      ['wave', 1, { o: 1, x: 0, y: 0, s: 1 }],
    ];
    for (const [type, k, want] of rows) {
      const got = clock.look(M(type, 200, 1000), 700, k);
      for (const f of ['o', 'x', 'y', 's'] as const) close(got[f], want[f]);
    }
  });

  it('starts hidden or away and ends at rest; infinite time, no motion and unknown types rest', () => {
    expect(clock.look(M('fade', 500), 0)).toEqual({ o: 0, x: 0, y: 0, s: 1 });
    expect(clock.look(M('rise', 500), 100)).toEqual({ o: 0, x: 0, y: 46, s: 1 });
    expect(clock.look(M('slide', 500), 100, 3).x).toBe(-270);
    close(clock.look(M('pop'), 0).s, 0.55);
    for (const t of [1000, 5000, Infinity]) expect(clock.look(M('pop'), t)).toEqual({ o: 1, x: 0, y: 0, s: 1 });
    for (const m of [null, undefined, M('spin'), { type: 'toString', start: 0, dur: 10 }]) expect(clock.look(m, 10)).toEqual({ o: 1, x: 0, y: 0, s: 1 });
    expect(clock.look(M('fade'), Infinity)).toEqual({ o: 1, x: 0, y: 0, s: 1 });
    expect(clock.look(M('fade'), NaN)).toEqual({ o: 1, x: 0, y: 0, s: 1 });
  });
});

describe('letters', () => {
  it('types letter i of n from start + i × length / n', () => {
    const m = M('type', 300, 1600);
    for (let i = 0; i < 4; i++) {
      expect(clock.letter(m, i, 4, 300 + i * 400 - 1, 20).o).toBe(0);
      expect(clock.letter(m, i, 4, 300 + i * 400, 20).o).toBe(1);
    }
  });

  it('bounces with no gap for one letter, and the last of 11 starts 0.55 of the length after the first', () => {
    const d = 1400;
    // Each letter lands (u = 0.55) 0.55 × 0.45 × d after its start.
    const land = 0.55 * 0.45 * d;
    const one = M('bounce', 0, d);
    expect(clock.letter(one, 0, 1, 0, 30)).toEqual({ o: 0, x: 0, y: -27, s: 1 });
    close(clock.letter(one, 0, 1, land, 30).y, 0);
    const eleven = M('bounce', 100, d);
    expect(clock.letter(eleven, 10, 11, 100 + 0.55 * d, 30)).toEqual({ o: 0, x: 0, y: -27, s: 1 });
    const after = clock.letter(eleven, 10, 11, 100 + 0.55 * d + 1, 30);
    expect(after.o).toBeGreaterThan(0);
    close(clock.letter(eleven, 10, 11, 100 + 0.55 * d + land, 30).y, 0);
    // Half way through the squash, the letter is a little wider, then settles at 1.
    const g = 0.5;
    close(clock.letter(eleven, 0, 11, 100 + (0.55 + g * 0.45) * 0.45 * d, 30).s, 1 + 0.1 * Math.sin(g * Math.PI) * (1 - g));
    expect(clock.letter(eleven, 10, 11, 100 + d, 30)).toEqual({ o: 1, x: 0, y: 0, s: 1 });
  });

  it('waves each letter 7% of a round after the one before, again and again, and lies flat at rest', () => {
    const m = M('wave', 500, 1400);
    close(clock.letter(m, 0, 5, 500 + 0.25 * 1400, 40).y, -0.22 * 40);
    close(clock.letter(m, 2, 5, 500 + (0.25 + 0.14) * 1400, 40).y, -0.22 * 40);
    close(clock.letter(m, 0, 5, 500 + 7.25 * 1400, 40).y, -0.22 * 40);
    expect(clock.letter(m, 0, 5, 500 + 0.75 * 1400, 40).y).toBe(0);
    expect(clock.letter(m, 3, 5, 500 + 0.2 * 1400, 40)).toEqual({ o: 1, x: 0, y: 0, s: 1 });
    expect(clock.letter(m, 0, 5, Infinity, 40)).toEqual({ o: 1, x: 0, y: 0, s: 1 });
  });
});

describe('strokes', () => {
  it('takes 1.15 × 2400 / 3.15 ms a stroke for 3 strokes in 2400 ms, the last ending at start + 2400', () => {
    const m = M('write', 1000, 2400);
    const per = 2400 / 3.15;
    for (let j = 0; j < 3; j++) {
      expect(clock.stroke(m, j, 3, 1000 + j * per)).toBe(0);
      close(clock.stroke(m, j, 3, 1000 + j * per + (1.15 * per) / 2), 0.5);
      expect(clock.stroke(m, j, 3, 1000 + j * per + 1.15 * per)).toBe(1);
    }
    expect(clock.stroke(m, 2, 3, 1000 + 2400 - 1)).toBeLessThan(1);
    expect(clock.stroke(m, 2, 3, 3400)).toBe(1);
  });

  it('is drawn with no motion, at infinite time, and with no strokes counted', () => {
    expect(clock.stroke(null, 4, 5, 0)).toBe(1);
    expect(clock.stroke(M('write'), 4, 5, Infinity)).toBe(1);
    expect(clock.stroke(M('write', 0, 1000), 0, 0, 0)).toBe(0);
  });
});

describe('the length of a page', () => {
  it('is the last end, a wave counted twice', () => {
    expect(clock.length([M('wave', 500, 1400)])).toBe(3300);
    expect(clock.length([M('fade', 0, 700), M('write', 1000, 2400), null, M('spin', 0, 99999)])).toBe(3400);
    expect(clock.length([])).toBe(0);
    expect(clock.length([M('rise', 9000, 800), M('wave', 0, 1400)])).toBe(9800);
  });
});

describe('the clock\'s own text', () => {
  it('defines the same clock when run alone in a bare context', () => {
    const ctx = vm.createContext({});
    vm.runInContext(clock.source, ctx);
    const bare = (ctx as { PimDocMotion: PimDocMotionApi }).PimDocMotion;
    expect(bare.source).toBe(clock.source);
    expect(JSON.stringify(bare.TYPES)).toBe(JSON.stringify(clock.TYPES));
    const times = [-50, 0, 130, 480, 777, 1200, 1999, 2600, 5000, Infinity];
    for (const type of [...clock.ORDER, 'spin']) {
      const m = M(type, 120, 1600);
      for (const t of times) {
        expect(bare.look(m, t, 1.5)).toEqual(clock.look(m, t, 1.5));
        for (let i = 0; i < 6; i++) expect(bare.letter(m, i, 6, t, 48)).toEqual(clock.letter(m, i, 6, t, 48));
        for (let j = 0; j < 4; j++) expect(bare.stroke(m, j, 4, t)).toBe(clock.stroke(m, j, 4, t));
      }
    }
    expect(bare.length([M('wave', 500, 1400), M('fade', 0, 700)])).toBe(3300);
  });

  it('sets the clock on a window and never reaches outside itself', () => {
    const win = {} as { PimDocMotion?: PimDocMotionApi };
    const ctx = vm.createContext({ window: win });
    vm.runInContext(clock.source, ctx);
    expect(win.PimDocMotion?.length([M('write', 0, 2400)])).toBe(2400);
    expect(clock.source).not.toMatch(/<\/script/i);
  });
});
