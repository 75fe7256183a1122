import { afterEach, describe, expect, it } from 'vitest';
import { dayKey, fnv1a, gauss, mergeObject, mulberry32, optional, shuffle } from './helpers';
import type { KeyStore } from '../../shared/store-kit/storage';

describe('practice helpers', () => {
  it('mulberry32 gives the same numbers for the same seed, in [0, 1)', () => {
    const a = mulberry32(42), b = mulberry32(42), c = mulberry32(43);
    const xs = Array.from({ length: 5 }, a);
    expect(xs).toEqual(Array.from({ length: 5 }, b));
    expect(xs).not.toEqual(Array.from({ length: 5 }, c));
    // The generator's published first output for seed 1.
    expect(mulberry32(1)()).toBeCloseTo(0.6270739405881613, 15);
    for (const x of Array.from({ length: 1000 }, mulberry32(7))) expect(x >= 0 && x < 1).toBe(true);
  });

  it('Fisher–Yates from the last index down: the draws pick j for i = n-1, then n-2, ...', () => {
    const draws: number[] = [];
    const seq = [0.99, 0, 0.5];
    const rnd = () => { const v = seq[draws.length]; draws.push(v); return v; };
    // i=3: j=floor(.99*4)=3; i=2: j=0; i=1: j=floor(.5*2)=1
    expect(shuffle(['a', 'b', 'c', 'd'], rnd)).toEqual(['c', 'b', 'a', 'd']);
    expect(draws).toHaveLength(3);
    const s = shuffle(Array.from({ length: 50 }, (_, i) => i), mulberry32(3));
    expect([...s].sort((x, y) => x - y)).toEqual(Array.from({ length: 50 }, (_, i) => i));
  });

  it('Box–Muller: draws with the asked mean and spread', () => {
    const r = mulberry32(9);
    const xs = Array.from({ length: 20000 }, () => gauss(r, 100, 15));
    const mean = xs.reduce((a, b) => a + b, 0) / xs.length;
    const sd = Math.sqrt(xs.reduce((a, x) => a + (x - mean) ** 2, 0) / xs.length);
    expect(Math.abs(mean - 100)).toBeLessThan(0.5);
    expect(Math.abs(sd - 15)).toBeLessThan(0.5);
    expect(gauss(() => 0.5)).toBeCloseTo(-Math.sqrt(2 * Math.log(2)), 12);
  });

  it.each([['', 0x811c9dc5], ['a', 0xe40c292c], ['foobar', 0xbf9cf968]])('FNV-1a of "%s" is unsigned %i', (text, want) => {
    expect(fnv1a(text)).toBe(want);
  });

  it('the date key is the local date', () => {
    expect(dayKey(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
    expect(dayKey(new Date(2026, 11, 31, 0, 1))).toBe('2026-12-31');
  });

  it('merging re-reads what is stored, and a store that throws changes nothing and breaks nothing', () => {
    const data: Record<string, string> = { k: '{"a":1}' };
    const store: KeyStore = { getItem: (k) => data[k] ?? null, setItem: (k, v) => { data[k] = v; }, removeItem: () => {} };
    mergeObject('k', (o) => { o.b = 2; }, store);
    expect(JSON.parse(data.k)).toEqual({ a: 1, b: 2 });
    const broken: KeyStore = { getItem: () => { throw new Error('x'); }, setItem: () => { throw new Error('x'); }, removeItem: () => {} };
    expect(mergeObject('k', (o) => { o.c = 3; }, broken)).toEqual({ c: 3 });
  });
});

describe('the guarded call', () => {
  const g = globalThis as Record<string, unknown>;
  afterEach(() => { delete g.PimThing; });
  it('looks the helper up when called and does nothing when it is missing or throws', () => {
    expect(optional('PimThing', 'go', 1)).toBeUndefined();
    g.PimThing = { n: 2, go(this: { n: number }, x: number) { return x * this.n; } };
    expect(optional('PimThing', 'go', 4)).toBe(8);
    g.PimThing = { go() { throw new Error('broken'); } };
    expect(optional('PimThing', 'go')).toBeUndefined();
    g.PimThing = { go: 'not a function' };
    expect(optional('PimThing', 'go')).toBeUndefined();
  });
});
