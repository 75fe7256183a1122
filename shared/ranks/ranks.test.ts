import { describe, expect, test } from 'vitest';
import { MemoryStorage } from '../store-kit/test-helpers';
import { createRanks } from './ranks';
import { tierReached } from './record';
import { SEALS } from './tables';

const setup = (stored?: unknown) => {
  const store = new MemoryStorage();
  if (stored !== undefined) store.setItem('kernwell:rank', typeof stored === 'string' ? stored : JSON.stringify(stored));
  let t = 1000;
  const ranks = createRanks({ store: () => store, now: () => t });
  return { store, ranks, tick: (ms: number) => { t += ms; }, record: () => JSON.parse(store.getItem('kernwell:rank') ?? 'null') };
};

describe('the record', () => {
  test('marking white twice answers true, then false, and keeps the first time', () => {
    const { ranks, tick, record } = setup();
    expect(ranks.mark('white')).toBe(true);
    tick(5000);
    expect(ranks.mark('white')).toBe(false);
    expect(record()).toEqual({ white: 1000 });
  });

  test('the extra fields are merged in, and never replace a time or the seals', () => {
    const { ranks, record } = setup({ alphabet: 5, seals: { master: 2 } });
    expect(ranks.mark('green', JSON.parse('{"alphabet":99,"seals":{},"note":"x","__proto__":{"polluted":true}}'))).toBe(true);
    expect(record()).toEqual({ alphabet: 5, seals: { master: 2 }, note: 'x', green: 1000 });
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  test.each(['__proto__', 'constructor', 'prototype', 'seals', ''])('the id %j marks nothing', (id) => {
    const { ranks, store } = setup();
    expect(ranks.mark(id)).toBe(false);
    expect(store.getItem('kernwell:rank')).toBeNull();
  });

  test('a record holding only green shows Green belt as the current rank', () => {
    const { ranks } = setup({ green: 5 });
    expect(ranks.current().id).toBe('green');
    expect(ranks.next()?.id).toBe('brown');
  });

  test('after the fifth degree there is no next rank', () => {
    const { ranks } = setup({ white: 1, black5: 2 });
    expect(ranks.current().id).toBe('black5');
    expect(ranks.next()).toBeNull();
  });

  test.each([
    ['no record', undefined],
    ['not JSON', '{white'],
    ['an array', '[1,2]'],
    ['times that are not times', { white: 'yesterday', green: -1, brown: null }],
  ])('%s reads as Initiate', (_name, stored) => {
    const { ranks } = setup(stored);
    expect(ranks.current().id).toBe('initiate');
    expect(ranks.next()?.id).toBe('white');
  });

  test('a seal adds to the stored count, another page\'s seal and marks included', () => {
    const { ranks, store, record } = setup({ seals: { master: 3 } });
    expect(ranks.seal('master')).toBe(4);
    // Another page marks the alphabet and a seal in between.
    store.setItem('kernwell:rank', JSON.stringify({ ...record(), alphabet: 7, seals: { master: 4, motion: 2 } }));
    expect(ranks.seal('master', 6)).toBe(10);
    expect(record()).toEqual({ alphabet: 7, seals: { master: 10, motion: 2 } });
  });

  test.each([
    ['seals as an array', { seals: [5] }, 1],
    ['a count as text', { seals: { master: '5' } }, 1],
    ['a count not finite', '{"seals":{"master":1e999}}', 1],
  ])('%s counts from nothing', (_name, stored, after) => {
    const { ranks } = setup(stored);
    expect(ranks.seal('master')).toBe(after);
  });

  test('an unknown seal counts nothing; a write that fails throws nothing and keeps the count', () => {
    const { ranks, store } = setup({ seals: { master: 2 } });
    expect(ranks.seal('nope')).toBe(0);
    store.full = true;
    expect(ranks.seal('master')).toBe(2);
    expect(ranks.mark('white')).toBe(false);
    store.broken = true;
    expect(ranks.local).toEqual({});
    expect(ranks.current().id).toBe('initiate');
  });

  test('a master\'s seal count of 10 reaches two tiers', () => {
    const master = SEALS.find((s) => s.id === 'master')!;
    expect([0, 1, 9, 10, 24, 25, 100].map((n) => tierReached(master, n))).toEqual([0, 1, 1, 2, 2, 3, 4]);
  });
});
