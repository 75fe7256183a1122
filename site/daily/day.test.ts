import { describe, expect, test } from 'vitest';
import { addTry, emptyDay } from '../../shared/daily/record';
import { bank } from './bank';
import { counts, dailyNumber, dayChallenges, dayQuestions, daysLeftLine, shareText, slotMark, statusLine, streakOver } from './day';

process.env.TZ = 'America/New_York';

describe('the day', () => {
  test.each([
    ['2026-01-01', 1], ['2027-01-01', 366], ['2026-03-08', 67], ['2026-03-09', 68], ['2026-11-01', 305], ['2026-11-02', 306], ['2025-12-20', -11],
  ])('%s is No. %i', (date, no) => {
    expect(dailyNumber(date, bank.epoch)).toBe(no);
  });

  test('the set of a date before the epoch is drawn from the lists like any other', () => {
    const no = dailyNumber('2025-12-20', bank.epoch);
    const qs = dayQuestions(bank, no);
    expect(qs.every((q) => q.q && q.order.length === 4)).toBe(true);
    const ch = dayChallenges(bank, no, '2025-12-20');
    expect([ch.quick, ch.steady, ch.long, ch.master].every(Boolean)).toBe(true);
  });

  test('the first day asks these five', () => {
    expect(dayQuestions(bank, 1).map((q) => q.id)).toEqual(['q-type-08', 'q-type-14', 'q-type-26', 'q-motion-13', 'q-history-05']);
  });

  test.each([
    ['2026-03-09', '7 days left this week. A new one opens Monday.'],
    ['2026-03-15', 'Last day this week. A new one opens Monday.'],
  ])('%s: %s', (date, line) => expect(daysLeftLine(date)).toBe(line));

  test('the master holds Monday to Sunday and changes on Monday', () => {
    const m = (d: string): number => dayChallenges(bank, dailyNumber(d, bank.epoch), d).idx.master;
    expect(m('2026-03-09')).toBe(m('2026-03-15'));
    expect(m('2026-03-16')).not.toBe(m('2026-03-15'));
  });
});

describe('what counts', () => {
  const quiz = { ...emptyDay(), quiz: [0, 0, 0, 0, 0] };
  test.each([
    ['the quiz alone', quiz, 0, false, 'The quiz is done. One challenge and today counts.'],
    ['the quiz and a failed try', { ...quiz, ch: { quick: addTry(undefined, 10, 'initiate', false) } }, 0, true, 'Today counts. Come back tomorrow.'],
    ['a try alone', { ...emptyDay(), ch: { long: addTry(undefined, 10, 'initiate', false) } }, 0, false, 'A challenge is done. Finish the quiz and today counts.'],
    ['300 seconds of zen', { ...emptyDay(), zen: 300 }, 0, true, 'Today counts. Come back tomorrow.'],
    ['10 minutes on the calendar', emptyDay(), 10, true, 'Today counts. Come back tomorrow.'],
    ['9 minutes and 299 seconds', { ...emptyDay(), zen: 299 }, 9, false, 'Not yet today.'],
  ])('%s', (_n, day, minutes, ok, line) => {
    expect(counts(day, minutes)).toBe(ok);
    expect(statusLine(day, minutes)).toBe(line);
  });

  test('today not yet counted does not break the streak', () => {
    const now = new Date(2026, 2, 9, 9).getTime();
    expect(streakOver(['2026-03-06', '2026-03-07', '2026-03-08'], now)).toBe(3);
    expect(streakOver(['2026-03-06', '2026-03-07'], now)).toBe(0);
  });

  test('a day with nothing done shares five dots and one dot per slot', () => {
    const d = emptyDay();
    const text = shareText(12, [null, null, null, null, null], ['quick', 'steady', 'long', 'master'].map((s) => slotMark(d, s as never, 'initiate')), 0);
    expect(text).toBe('kernwell daily 12\n· · · · ·\n· · · ·\nhttps://kernwell.app/daily');
  });
});
