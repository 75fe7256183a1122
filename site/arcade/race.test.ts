// The race's own rules: modes, standings, the rows shown, the label, and the fingerprint's spokes.
import { expect, test } from 'vitest';
import { modeOf, raceLabel, shownRows, standings, valueOf, type Choice, type Racer } from './race';
import { fingerprint, placesChart } from './race-pictures';

const racer = (id: string, c: number, extra: Partial<Racer> = {}): Racer => ({ id, name: id, me: false, kind: 'person', best: 35, c, w: 0, places: [], ...extra });

test.each([
  [{ count: 'one', with: 'both' }, 'solo'],
  [{ count: 'two', with: 'computer' }, 'cpu1'],
  [{ count: 'two', with: 'both' }, 'people'],
  [{ count: 'room', with: 'computer' }, 'cpu5'],
  [{ count: 'room', with: 'both' }, 'both'],
  [{ count: 'room', with: 'people' }, 'people'],
])('%j races as %s', (c, mode) => {
  expect(modeOf({ belt: 'green', fair: false, ...c } as Choice)).toBe(mode);
});

test('standings sort by value, ties by id; fair racing measures against each best; a best of 0 reads as 35', () => {
  const list = [racer('b', 50), racer('a', 50), racer('c', 80)];
  expect(standings(list, 10000, false).map((r) => r.id)).toEqual(['c', 'a', 'b']);
  // At its own best: 35 wpm is 175 characters a minute, so 175 characters at 60 s is exactly 1.
  expect(valueOf(racer('x', 175, { best: 35 }), 60000, true)).toBeCloseTo(1, 12);
  expect(valueOf(racer('x', 175, { best: 0 }), 60000, true)).toBeCloseTo(1, 12);
  const fair = [racer('kid', 60, { best: 12 }), racer('fast', 200, { best: 90 })];
  expect(standings(fair, 30000, true)[0].id).toBe('kid');
});

test('at most six rows, the person always among them', () => {
  const order = Array.from({ length: 9 }, (_, i) => racer('r' + i, 100 - i, { me: i === 7 }));
  expect(shownRows(order).map((r) => r.id)).toEqual(['r0', 'r1', 'r2', 'r3', 'r4', 'r7']);
  order[7].me = false;
  order[2].me = true;
  expect(shownRows(order).map((r) => r.id)).toEqual(['r0', 'r1', 'r2', 'r3', 'r4', 'r5']);
});

test.each([
  [1, 3, 20, 100, 'First of 3. 20 words, 40 words a minute.'],
  [2, 4, 12, 61, 'Place 2 of 4. 12 words, 24 words a minute.'],
  [1, 1, 5, 25, '5 words, 10 words a minute.'],
])('place %i of %i reads %j', (place, n, words, chars, want) => {
  expect(raceLabel(place, n, words, chars)).toBe(want);
});

test('the fingerprint draws one spoke a gap (at most 140), straight up first; the chart escapes names', () => {
  const gaps = Array.from({ length: 200 }, (_, i) => 100 + (i % 10) * 50);
  const svg = fingerprint(gaps);
  expect(svg.match(/<line /g)).toHaveLength(140);
  expect(svg).toContain('<line x1="150" y1="150" x2="150" y2="');
  const chart = placesChart([{ name: '<b>x</b>', me: false, places: [0, 1, 2] }, { name: 'You', me: true, places: [0, 2, 1] }], 200, (s) => s.replace(/</g, '&lt;'));
  expect(chart).toContain('width="320" height="98"');
  expect(chart).not.toContain('<b>');
});
