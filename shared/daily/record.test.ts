import { describe, expect, test } from 'vitest';
import { MemoryStorage } from '../store-kit/test-helpers';
import {
  addPracticeMinutes, addTry, DAILY_KEY, MASTER_WEEK_KEY, mondayOf, PRACTICE_KEY, readDay, readDays, readGoal,
  readMasterWeek, readStudy, readTier, saveDay, saveStudy, STUDY_KEY,
} from './record';

process.env.TZ = 'America/New_York';

const store = (o: Record<string, unknown>): MemoryStorage => {
  const s = new MemoryStorage();
  for (const [k, v] of Object.entries(o)) s.setItem(k, typeof v === 'string' ? v : JSON.stringify(v));
  return s;
};
const json = (s: MemoryStorage, k: string): any => JSON.parse(s.getItem(k) as string);

describe('reading the days', () => {
  test.each([
    ['not an object', '[1,2,3]'],
    ['not JSON', '{oops'],
    ['a number', '7'],
  ])('a store that is %s reads as no days', (_n, raw) => {
    const s = store({ [DAILY_KEY]: raw });
    expect(readDays(s)).toEqual({});
    expect(readDay('2026-03-09', s)).toEqual({ quiz: [], ch: {}, zen: 0 });
  });

  test('a day of the wrong shape keeps only its well-formed parts', () => {
    const s = store({
      [DAILY_KEY]: {
        '2026-03-09': { quiz: 'abc', ch: { quick: 'x', long: { tries: 2, best: 70, hist: [{ s: 70, t: 'master' }, 'junk'] }, bogus: { tries: 1 } }, zen: '300' },
        'not a date': { zen: 300 },
      },
    });
    const days = readDays(s);
    expect(Object.keys(days)).toEqual(['2026-03-09']);
    const d = days['2026-03-09'];
    expect(d.quiz).toEqual([]);
    expect(d.zen).toBe(0);
    expect(Object.keys(d.ch)).toEqual(['long']);
    expect(d.ch.long).toMatchObject({ tries: 2, best: 70, hist: [{ s: 70, t: 'master' }], pass: false, passTier: null });
  });
});

describe('saving a day', () => {
  test('merges with what another page wrote meanwhile', () => {
    const s = store({});
    const date = '2026-03-09';
    // This page has two answers and one quick try; a studio tab meanwhile wrote zen and a longer quiz.
    saveDay(date, { quiz: [0, 1, 2, 3, 0], zen: 300, qok: [{ c: 'Typography', ok: true }], ch: { quick: addTry(addTry(undefined, 50, 'initiate', false), 85, 'initiate', true) } }, s);
    const mine = saveDay(date, { quiz: [0, 1], zen: 0, skipStudy: true, ch: { quick: addTry(undefined, 40, 'initiate', false), steady: addTry(undefined, 90, 'master', true) } }, s);
    expect(mine.quiz).toEqual([0, 1, 2, 3, 0]);
    expect(mine.zen).toBe(300);
    expect(mine.qok).toEqual([{ c: 'Typography', ok: true }]);
    expect(mine.skipStudy).toBe(true);
    expect(mine.ch.quick?.tries).toBe(2);
    expect(mine.ch.steady).toMatchObject({ tries: 1, pass: true, passTier: 'master' });
    expect(readDay(date, s)).toEqual(mine);
  });

  test('450 stored dates are trimmed to the newest 400 at the next save', () => {
    const days: Record<string, unknown> = {};
    const t0 = new Date(2024, 0, 1, 12);
    for (let i = 0; i < 450; i++) days[`${new Date(t0.getTime() + i * 86400000).toISOString().slice(0, 10)}`] = { zen: 1 };
    const keys = Object.keys(days).sort();
    const s = store({ [DAILY_KEY]: days });
    saveDay(keys[449], { zen: 2 }, s);
    const kept = Object.keys(json(s, DAILY_KEY)).sort();
    expect(kept.length).toBe(400);
    expect(kept[0]).toBe(keys[50]);
  });

  test('a master record goes to its week and merges there', () => {
    const s = store({});
    expect(mondayOf('2026-03-15')).toBe('2026-03-09'); // a Sunday
    expect(mondayOf('2026-03-09')).toBe('2026-03-09');
    saveDay('2026-03-09', { ch: { master: addTry(undefined, 95, 'master', true) } }, s);
    saveDay('2026-03-15', { ch: { master: { ...addTry(undefined, 60, 'master', false), tries: 0 } } }, s);
    expect(readMasterWeek(s)).toMatchObject({ week: '2026-03-09', rec: { tries: 1, pass: true } });
    saveDay('2026-03-16', { ch: { master: addTry(undefined, 30, 'master', false) } }, s);
    expect(readMasterWeek(s)).toMatchObject({ week: '2026-03-16', rec: { tries: 1, pass: false } });
    expect(readMasterWeek(store({ [MASTER_WEEK_KEY]: { week: 'x', rec: {} } }))).toBeNull();
  });

  test('a try raises the pass tier only upward and keeps 12 in the history', () => {
    let r = addTry(undefined, 85, 'practitioner', true);
    r = addTry(r, 81, 'initiate', true);
    expect(r.passTier).toBe('practitioner');
    for (let i = 0; i < 14; i++) r = addTry(r, 50, 'initiate', false);
    expect(r).toMatchObject({ tries: 16, best: 85, hist: expect.any(Array), avg: 50 });
    expect(r.hist.length).toBe(12);
  });
});

describe('the other records', () => {
  test('minutes add to the calendar, keeping the studio form', () => {
    const s = store({ [PRACTICE_KEY]: { '2026-03-09': { m: 4, last: 29541000 } } });
    expect(addPracticeMinutes(0.2, { date: '2026-03-09', store: s })).toBe(5);
    expect(addPracticeMinutes(2.6, { date: '2026-03-10', store: s, daily: false })).toBe(3);
    expect(json(s, PRACTICE_KEY)).toEqual({ '2026-03-09': { m: 5, last: 29541000, daily: 1 }, '2026-03-10': { m: 3, last: -1 } });
    expect(addPracticeMinutes(1, { date: '2026-03-09', store: store({ [PRACTICE_KEY]: '"junk"' }) })).toBe(1);
  });

  test('study keeps known terms and at most 120 days; a wrong known reads as none', () => {
    expect(readStudy(store({ [STUDY_KEY]: { known: [1, 2], days: { '2026-03-09': 1 } } }))).toEqual({ known: {}, days: { '2026-03-09': 1 } });
    const s = store({});
    saveStudy({ known: { 'x-height': 5 } }, s);
    saveStudy({ known: { 'x-height': 9, em: 7 } }, s);
    const days: Record<string, 1> = {};
    for (let i = 1; i <= 28; i++) for (const m of ['01', '02', '03', '04', '05']) days[`2026-${m}-${String(i).padStart(2, '0')}`] = 1;
    const out = saveStudy({ days }, s);
    expect(out.known).toEqual({ 'x-height': 5, em: 7 });
    expect(Object.keys(out.days).length).toBe(120);
  });

  test.each([
    ['"practitioner"', 'practitioner'], ['"wizard"', 'initiate'], ['{', 'initiate'], [null, 'initiate'],
  ])('tier %s reads as %s', (raw, tier) => {
    expect(readTier(store(raw === null ? {} : { 'kernwell:tier': raw }))).toBe(tier);
  });

  test.each([
    ['"brand"', 'brand'], ['"space"', null], ['null', null], ['motion', 'motion'],
  ])('goal %s reads as %s', (raw, goal) => {
    expect(readGoal(store({ 'kernwell:goal': raw }))).toBe(goal);
  });
});
