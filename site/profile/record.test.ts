import { describe, expect, it } from 'vitest';
import { cleanHandle, cleanName, readProfile, writeProfile } from './record';
import type { KeyStore } from '../../shared/store-kit/storage';

const memory = (init: Record<string, string> = {}): KeyStore & { data: Record<string, string> } => {
  const data = { ...init };
  return { data, getItem: (k) => data[k] ?? null, setItem: (k, v) => { data[k] = v; }, removeItem: (k) => { delete data[k]; } };
};

describe('the profile record', () => {
  it.each([
    ['  Ada   Lovelace ', 'Ada Lovelace'],
    ['<script>x</script>', '<script>x</script>'],
    ['a\u202eb\u0000c\nd', 'a b c d'],
    ['👩🏽‍🎨'.repeat(61), '👩🏽‍🎨'.repeat(60)],
    ['x'.repeat(10000), 'x'.repeat(60)],
    [42, ''],
  ])('name %j is kept as %j', (typed, kept) => expect(cleanName(typed)).toBe(kept));

  it.each([
    ['@ada', 'ada'],
    ['ada lovelace', 'adalovelace'],
    ['a@b', 'ab'],
    ['Ünïcode_1.2-3', 'ncode_1.2-3'],
    ['h'.repeat(30), 'h'.repeat(24)],
    [null, ''],
  ])('handle %j is kept as %j', (typed, kept) => expect(cleanHandle(typed)).toBe(kept));

  it('reads anything but an object as no profile, and writing replaces it with the record', () => {
    for (const bad of ['["a","b"]', '"Ada"', '12', '{not json', 'null']) {
      const s = memory({ 'kernwell:profile': bad });
      expect(readProfile(s)).toEqual({ name: '', handle: '' });
      expect(writeProfile(s, { name: 'Ada' })).toEqual({ name: 'Ada', handle: '' });
      expect(JSON.parse(s.data['kernwell:profile'])).toEqual({ name: 'Ada', handle: '' });
    }
  });

  it('keeps the other field and any other keys of the stored object, and says when storage refuses', () => {
    const s = memory({ 'kernwell:profile': JSON.stringify({ name: 'Ada', handle: 'ada', goal: 'speed' }) });
    expect(writeProfile(s, { handle: '@grace hopper' })).toEqual({ name: 'Ada', handle: 'gracehopper' });
    expect(JSON.parse(s.data['kernwell:profile'])).toEqual({ name: 'Ada', handle: 'gracehopper', goal: 'speed' });
    const full: KeyStore = { getItem: () => null, setItem: () => { throw new Error('quota'); }, removeItem: () => {} };
    expect(writeProfile(full, { name: 'Ada' })).toBeNull();
  });
});
