// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import type { KernwellApi } from '../engine/types';
import { LESSON_CAP, LESSON_CAPITALS, LESSON_PEN } from './lesson-data';
import { LESSON_HIDDEN_MSG, LESSON_KEY, arrowHead, lessonFor, lessonSvg, numberSpots, startLesson } from './lesson';

type Pt = [number, number];
const pts = (s: readonly number[]): Pt[] => {
  const out: Pt[] = [];
  for (let i = 0; i < s.length; i += 2) out.push([s[i], s[i + 1]]);
  return out;
};
const LETTERS = Object.keys(LESSON_CAPITALS);

describe('the model capitals', () => {
  it('are A to Z, each stroke whole pairs of integers with at least two points', () => {
    expect(LETTERS.sort().join('')).toBe('ABCDEFGHIJKLMNOPQRSTUVWXYZ');
    for (const ch of LETTERS) {
      for (const s of LESSON_CAPITALS[ch]) {
        expect(s.length % 2, ch).toBe(0);
        expect(s.length, ch).toBeGreaterThanOrEqual(4);
        expect(s.every((v) => Number.isInteger(v)), ch).toBe(true);
      }
    }
  });

  it('sit on the baseline and reach the cap height with the round pen, inside the frame', () => {
    expect(LESSON_CAP).toBe(710);
    const r = LESSON_PEN / 2;
    for (const ch of LETTERS) {
      const all = LESSON_CAPITALS[ch].flatMap(pts);
      const xs = all.map((p) => p[0]), ys = all.map((p) => p[1]);
      // x 0 is the letter's own origin; only a hook or a curl may stop a little short of it
      expect(Math.min(...xs), ch).toBeGreaterThanOrEqual(0);
      expect(Math.min(...xs), ch).toBeLessThanOrEqual(12);
      expect(Math.max(...xs), ch).toBeLessThanOrEqual(800);
      // ink touches the baseline and the cap height; round letters overshoot by at most 12
      expect(Math.min(...ys) - r, ch).toBeLessThanOrEqual(0);
      expect(Math.min(...ys) - r, ch).toBeGreaterThanOrEqual(-12);
      expect(Math.max(...ys) + r, ch).toBeGreaterThanOrEqual(710);
      expect(Math.max(...ys) + r, ch).toBeLessThanOrEqual(722);
    }
  });

  it('have the stroke counts a teacher writes them in', () => {
    const expected: Record<string, number[]> = {
      A: [3], B: [2, 3], C: [1], D: [2], E: [4], F: [3], G: [1, 2], H: [3], I: [1, 3], J: [1], K: [2, 3], L: [1], M: [2, 4],
      N: [2, 3], O: [1], P: [2], Q: [2], R: [2, 3], S: [1], T: [2], U: [1], V: [1, 2], W: [1, 4], X: [2], Y: [2, 3], Z: [1],
    };
    for (const ch of LETTERS) expect(expected[ch], ch).toContain(LESSON_CAPITALS[ch].length);
  });

  it('start stemmed letters with the stem, pulled down', () => {
    for (const ch of 'BDEFHIKLMNPR') {
      const first = pts(LESSON_CAPITALS[ch][0]);
      expect(first[0], ch).toEqual([0, 658]);
      expect(first[1], ch).toEqual([0, 52]);
    }
  });

  it('draw every level bar from left to right and every upright from the top down', () => {
    for (const ch of LETTERS) {
      for (const s of LESSON_CAPITALS[ch].map(pts)) {
        if (s.length !== 2) continue;
        const [[x0, y0], [x1, y1]] = s;
        if (y0 === y1) expect(x1, ch).toBeGreaterThan(x0);
        if (x0 === x1) expect(y1, ch).toBeLessThan(y0);
      }
    }
  });

  it('go round O, C, G and Q counter-clockwise, O and Q from the top', () => {
    for (const ch of 'OCGQ') {
      const s = pts(LESSON_CAPITALS[ch][0]);
      let turn = 0;
      for (let i = 1; i < s.length; i++) turn += s[i - 1][0] * s[i][1] - s[i][0] * s[i - 1][1];
      expect(turn, ch).toBeGreaterThan(0);
    }
    for (const ch of 'OQ') {
      const s = pts(LESSON_CAPITALS[ch][0]);
      expect(s[0][1], ch).toBe(Math.max(...s.map((p) => p[1])));
      expect(s[s.length - 1], ch).toEqual(s[0]);
    }
  });
});

describe('lessonFor', () => {
  it.each([
    ['A', 'model', 3, 710],
    ['Q', 'model', 2, 710],
    ['a', 'house', 2, 520],
    ['i', 'house', 2, 520],
    ['7', 'house', 1, 710],
    ['?', 'house', -1, 710],
  ] as const)('%s is drawn from the %s strokes up to its line', (ch, from, count, line) => {
    const m = lessonFor(ch)!;
    expect(m.from).toBe(from);
    expect(m.line).toBe(line);
    if (count > 0) expect(m.strokes).toHaveLength(count);
    expect(m.pen).toBe(104);
  });

  it('uses the house strokes themselves for lower-case letters', () => {
    const house = (globalThis as unknown as { PIM_GLYPHS: { glyphs: Record<string, number[][]> } }).PIM_GLYPHS;
    expect(lessonFor('k')!.strokes.map((s) => s.flat())).toEqual(house.glyphs.k);
  });

  it('has nothing for characters neither knows, or without the house data', () => {
    expect(lessonFor('É')).toBeNull();
    expect(lessonFor(' ')).toBeNull();
    expect(lessonFor('ab')).toBeNull();
    expect(lessonFor('a', {})).toBeNull();
    expect(lessonFor('A', {})!.strokes).toHaveLength(3);
  });
});

describe('the drawing', () => {
  it('turns the arrowhead 0.5 radians back from the last direction, 46 long', () => {
    const head = arrowHead([[0, 0], [50, 50], [100, 50], [100, 50]])!;
    const [a, end, b] = head;
    expect(end).toEqual([100, 50]);
    for (const w of [a, b]) {
      expect(Math.hypot(w[0] - 100, w[1] - 50)).toBeCloseTo(46, 6);
      expect(Math.acos((100 - w[0]) / 46)).toBeCloseTo(0.5, 6);
    }
    expect(a[1] + b[1]).toBeCloseTo(100, 6);
    expect(arrowHead([[3, 4]])).toBeNull();
    expect(arrowHead([[3, 4], [3, 4]])).toBeNull();
  });

  it('keeps every number readable: no two circles overlap, each on its own stroke', () => {
    for (const ch of LETTERS) {
      const strokes = LESSON_CAPITALS[ch].map(pts);
      const spots = numberSpots(strokes);
      for (let i = 0; i < spots.length; i++) {
        for (let j = 0; j < i; j++) expect(Math.hypot(spots[i][0] - spots[j][0], spots[i][1] - spots[j][1]), ch).toBeGreaterThanOrEqual(92);
      }
    }
    const a = LESSON_CAPITALS.A.map(pts);
    const [s1, s2] = numberSpots(a);
    expect(s1).toEqual([270, 658]);
    // the second diagonal's number moves down its own line, away from the apex
    const t = (270 - s2[0]) / (270 - 540);
    expect(s2[1]).toBeCloseTo(658 + t * (52 - 658), 6);
    expect(t).toBeGreaterThan(0);
  });

  it('draws each stroke as a faint pen path, a 12-unit line, an arrowhead and a numbered circle', () => {
    const svg = lessonSvg(lessonFor('A')!);
    expect(svg.namespaceURI).toBe('http://www.w3.org/2000/svg');
    expect(svg.getAttribute('aria-label')).toBe('A, written in 3 strokes');
    const pens = [...svg.querySelectorAll('.lesson-pen')];
    expect(pens.map((p) => [p.getAttribute('stroke-width'), p.getAttribute('stroke-opacity')])).toEqual([['104', '0.16'], ['104', '0.16'], ['104', '0.16']]);
    expect([...svg.querySelectorAll('.lesson-line')].map((p) => p.getAttribute('stroke-width'))).toEqual(['12', '12', '12']);
    expect(svg.querySelectorAll('.lesson-arrow')).toHaveLength(3);
    expect([...svg.querySelectorAll('.lesson-num text')].map((t) => t.textContent)).toEqual(['1', '2', '3']);
    expect([...svg.querySelectorAll('.lesson-num circle')].map((c) => c.getAttribute('r'))).toEqual(['46', '46', '46']);
    // the first circle sits on the apex (y flipped for the screen)
    const c1 = svg.querySelector('.lesson-num circle')!;
    expect([c1.getAttribute('cx'), c1.getAttribute('cy')]).toEqual(['270', '-658']);
    expect([...svg.querySelectorAll('.lesson-guide')].map((l) => l.getAttribute('y1'))).toEqual(['0', '-710']);
  });

  it('draws a dot as a dot, with a number and no arrowhead', () => {
    const svg = lessonSvg(lessonFor('i')!);
    expect(svg.querySelectorAll('.lesson-pen')).toHaveLength(2);
    expect(svg.querySelectorAll('.lesson-arrow')).toHaveLength(1);
    expect(svg.querySelectorAll('.lesson-num')).toHaveLength(2);
    expect([...svg.querySelectorAll('.lesson-guide')].map((l) => l.getAttribute('y1'))).toEqual(['0', '-520']);
  });
});

describe('the panel', () => {
  function setup(stored: Record<string, string> = {}, throwing = false) {
    document.body.replaceChildren();
    const box = document.createElement('section');
    document.body.append(box);
    const data = new Map(Object.entries(stored));
    const store = {
      getItem: (k: string) => {
        if (throwing) throw new Error('denied');
        return data.get(k) ?? null;
      },
      setItem: (k: string, v: string) => {
        if (throwing) throw new Error('denied');
        data.set(k, v);
      },
      removeItem: (k: string) => void data.delete(k),
    };
    const at = { step: 4, cp: 65 };
    const toast = vi.fn();
    const K = { step: () => at.step, drawingCp: () => at.cp, toast } as unknown as KernwellApi;
    const panel = startLesson(K, { storage: store, root: box });
    return { box, data, at, toast, panel };
  }

  it('shows the letter on the frame on the drawing step and follows it', async () => {
    const { box, at } = setup();
    expect(box.hidden).toBe(false);
    expect(box.querySelector('.lesson-t')!.textContent).toBe('How to write A');
    expect(box.querySelectorAll('.lesson-num')).toHaveLength(3);
    at.cp = 79;
    document.dispatchEvent(new CustomEvent('kernwell:saving'));
    await new Promise((r) => setTimeout(r, 5));
    expect(box.querySelector('.lesson-t')!.textContent).toBe('How to write O');
    expect(box.querySelectorAll('.lesson-num')).toHaveLength(1);
    at.step = 5;
    document.dispatchEvent(new CustomEvent('kernwell:step'));
    await new Promise((r) => setTimeout(r, 5));
    expect(box.hidden).toBe(true);
  });

  it('hides for a character without strokes', () => {
    const { box, at, panel } = setup();
    at.cp = 0xc9;
    panel.refresh();
    expect(box.hidden).toBe(true);
  });

  it('"Hide the lesson" keeps it off and says so', () => {
    const { box, data, toast, panel } = setup();
    (box.querySelector('.lesson-hide') as HTMLButtonElement).click();
    expect(data.get(LESSON_KEY)).toBe('1');
    expect(box.hidden).toBe(true);
    expect(toast).toHaveBeenCalledWith(LESSON_HIDDEN_MSG);
    panel.refresh();
    expect(box.hidden).toBe(true);
  });

  it('stays away while the key says so, and comes back when it is cleared', () => {
    const { box, data, panel } = setup({ [LESSON_KEY]: '1' });
    expect(box.hidden).toBe(true);
    data.set(LESSON_KEY, '0');
    panel.refresh();
    expect(box.hidden).toBe(false);
  });

  it('shows when storage cannot be read, and hiding still hides it for this visit', async () => {
    const { box, toast, panel } = setup({}, true);
    expect(box.hidden).toBe(false);
    (box.querySelector('.lesson-hide') as HTMLButtonElement).click();
    await new Promise((r) => setTimeout(r, 5));
    panel.refresh();
    expect(box.hidden).toBe(true);
    expect(toast).toHaveBeenCalledWith(LESSON_HIDDEN_MSG);
  });
});
