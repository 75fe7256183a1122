import { describe, expect, test } from 'vitest';
import { MemoryStorage } from '../store-kit/test-helpers';
import { iso, longestRun, noonOf, practiceDays, streakOf, summary } from './days';

// A zone with summer time, so runs cross a day of 23 and one of 25 hours.
process.env.TZ = 'Europe/Berlin';

const at = (date: string, hour = 9): number => new Date(`${date}T${String(hour).padStart(2, '0')}:00:00`).getTime();
const store = (o: Record<string, unknown>): MemoryStorage => {
  const s = new MemoryStorage();
  for (const [k, v] of Object.entries(o)) s.setItem(k, typeof v === 'string' ? v : JSON.stringify(v));
  return s;
};

describe('dates', () => {
  test.each([
    ['2026-03-09', true], ['2024-02-29', true], ['2026-02-29', false], ['2026-02-30', false], ['2026-13-01', false],
    ['2026-3-9', false], ['20260309', false], [' 2026-03-09', false], ['', false], [null, false], [20260309, false],
  ])('%s is a date: %s', (d, ok) => {
    expect(noonOf(d) !== null).toBe(ok);
  });

  test('a date is local and written back the same', () => {
    expect(iso(at('2026-03-29', 1))).toBe('2026-03-29');
    expect(iso(noonOf('2026-10-25')!)).toBe('2026-10-25');
  });
});

describe('the days practised', () => {
  test('the calendar and the older list are one set; a day only in the list counts one minute', () => {
    const s = store({
      'kernwell:practice': { '2026-03-01': { m: 12, last: 1 }, '2026-03-02': { m: 0, last: 1 }, '2026-03-03': { m: 3, last: 2 } },
      'kernwell:days': ['2026-03-03', '2026-03-04', '2026-03-04'],
    });
    expect(Object.fromEntries(practiceDays(s, at('2026-03-10')))).toEqual({ '2026-03-01': 12, '2026-03-03': 3, '2026-03-04': 1 });
  });

  test('entries of the wrong shape, malformed and future dates count as nothing', () => {
    const s = store({
      'kernwell:practice': {
        '2026-03-01': { m: '5' }, '2026-03-02': { m: -3 }, '2026-03-03': { m: null }, '2026-03-04': 7, '2026-03-05': [5],
        'yesterday': { m: 9 }, '2026-02-30': { m: 9 }, '2026-04-01': { m: 9 }, '2026-03-06': { m: 2 },
      },
      'kernwell:days': ['2026-03-07', 'later', 42, null, '2027-01-01'],
    });
    expect(Object.fromEntries(practiceDays(s, at('2026-03-10')))).toEqual({ '2026-03-06': 2, '2026-03-07': 1 });
    // NaN cannot be written as JSON; a hand-written text with it is no JSON at all.
    expect(practiceDays(store({ 'kernwell:practice': '{"2026-03-01":{"m":NaN}}' }), at('2026-03-10')).size).toBe(0);
  });

  test.each([
    ['days not an array', { 'kernwell:days': { '2026-03-01': 1 } }],
    ['days as text', { 'kernwell:days': 'not json' }],
    ['the calendar as an array', { 'kernwell:practice': [{ m: 5 }] }],
    ['the calendar as a number', { 'kernwell:practice': 5 }],
  ])('%s reads as no days', (_name, o) => {
    expect(summary(store(o), at('2026-03-10'))).toMatchObject({ count: 0, streak: 0, longDay: 0 });
  });

  test('storage that cannot be read is no days', () => {
    const s = new MemoryStorage();
    s.broken = true;
    expect(summary(s)).toMatchObject({ count: 0, streak: 0, longDay: 0 });
    expect(summary(null).count).toBe(0);
  });

  test('the longest day is the calendar\'s own', () => {
    const s = store({ 'kernwell:practice': { '2026-03-01': { m: 21 }, '2026-03-02': { m: 4 } }, 'kernwell:days': ['2026-03-03'] });
    expect(summary(s, at('2026-03-10')).longDay).toBe(21);
  });
});

describe('the streak', () => {
  const days = (from: string, n: number): string[] => Array.from({ length: n }, (_, i) => iso(noonOf(from)! + i * 86400000));

  test.each([
    ['ending today', days('2026-03-04', 5), '2026-03-08', 5],
    ['ending yesterday while today is not practised yet', days('2026-03-04', 5), '2026-03-09', 5],
    ['broken by a missed day', days('2026-03-04', 5), '2026-03-10', 0],
    ['a gap inside the run', ['2026-03-01', '2026-03-02', '2026-03-04', '2026-03-05'], '2026-03-05', 2],
    ['over the night the clocks go forward', days('2026-03-26', 7), '2026-04-01', 7],
    ['over the night the clocks go back', days('2026-10-22', 7), '2026-10-28', 7],
    ['a year long', days('2025-06-01', 365), '2026-05-31', 365],
    ['nothing at all', [], '2026-03-05', 0],
    ['only days after today', ['2026-03-06'], '2026-03-05', 0],
  ])('%s', (_name, list, today, n) => {
    expect(streakOf(list, at(today, 23))).toBe(n);
    expect(streakOf(list, at(today, 0))).toBe(n);
  });

  test('the longest run crosses a change of clock too', () => {
    expect(longestRun([...days('2026-03-27', 4), ...days('2026-04-10', 2)])).toBe(4);
  });
});
