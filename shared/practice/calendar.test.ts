// The practice calendar's model: levels, the weeks that fit, the squares, the
// months and the statistics, over the shared days.
import { describe, expect, test } from 'vitest';
import { MemoryStorage } from '../store-kit/test-helpers';
import { iso } from '../days/days';
import { calendarLabel, cells, dayLine, level, monthLabels, readDays, statsOf, storedDays, weeksFor } from './calendar';

const NOW = new Date(2026, 2, 14, 15).getTime(); // a Saturday
const day = (back: number): string => iso(new Date(2026, 2, 14 - back, 12));

describe('the practice calendar', () => {
  test.each([[0, 0], [-3, 0], ['12', 0], [NaN, 0], [0.5, 1], [4.9, 1], [5, 2], [14, 2], [15, 3], [39, 3], [40, 4], [600, 4]])('level of %j is %i', (m, l) => {
    expect(level(m)).toBe(l);
  });

  test.each([[0, 44], [-5, 44], [200, 13], [30 + 20 * 15, 20], [30 + 20 * 15 - 1, 19], [100000, 53]])('a width of %i fits %i weeks', (w, n) => {
    expect(weeksFor(w)).toBe(n);
  });

  test('the older list alone counts one minute a day; minutes given as text count as none', () => {
    const store = new MemoryStorage();
    store.setItem('kernwell:days', JSON.stringify([day(1), 'not a date']));
    store.setItem('kernwell:practice', JSON.stringify({ [day(2)]: { m: '30' }, [day(3)]: { m: 7 } }));
    const days = storedDays(store, NOW);
    expect(days).toEqual({ [day(1)]: 1, [day(3)]: 7 });
    expect(readDays({ [day(0)]: '9', [day(4)]: 3, 'x': 5 })).toEqual(new Map([[day(4), 3]]));
  });

  test('the squares: the last column ends today, the first starts on a Sunday, nothing after today', () => {
    const list = cells(new Map([[day(0), 50], [day(1), 1]]), 13, NOW);
    expect(list).toHaveLength(12 * 7 + 7); // today is a Saturday: the last column is whole
    expect(new Date(`${list[0].date}T12:00`).getDay()).toBe(0);
    const last = list[list.length - 1];
    expect([last.date, last.today, last.level, last.col, last.row]).toEqual([day(0), true, 4, 12, 6]);
    expect(list[list.length - 2].level).toBe(1);
    const midweek = cells(new Map(), 13, new Date(2026, 2, 11, 9).getTime()); // a Wednesday
    expect(midweek).toHaveLength(12 * 7 + 4);
  });

  test('month names: at a month\'s first column, three columns apart, never on the last column', () => {
    const labels = monthLabels(cells(new Map(), 53, NOW), 53);
    expect(labels.length).toBeGreaterThanOrEqual(11);
    for (let i = 1; i < labels.length; i++) expect(labels[i].col - labels[i - 1].col).toBeGreaterThanOrEqual(3);
    expect(labels.every((l) => l.col < 52)).toBe(true);
    expect(labels[labels.length - 1].text).toBe('Mar');
  });

  test('statistics: yesterday keeps the run alive; the year counts 365 days', () => {
    const days = new Map([[day(1), 3], [day(2), 20], [day(4), 1], [day(364), 2], [day(365), 2]]);
    expect(statsOf(days, NOW)).toEqual({ days: 5, year: 4, minutes: 28, current: 2, longest: 2 });
    expect(statsOf(new Map(), NOW)).toEqual({ days: 0, year: 0, minutes: 0, current: 0, longest: 0 });
  });

  test('what it says', () => {
    expect(calendarLabel(1)).toBe('1 day of practice in the last year. Use the arrow keys to read each day.');
    expect(calendarLabel(0)).toBe('0 days of practice in the last year. Use the arrow keys to read each day.');
    const [c] = cells(new Map([[day(0), 1]]), 13, NOW).slice(-1);
    expect(dayLine(c)).toBe('1 minute of practice · Saturday, March 14, 2026');
    expect(dayLine({ ...c, minutes: 0 })).toBe('No practice · Saturday, March 14, 2026');
  });
});
