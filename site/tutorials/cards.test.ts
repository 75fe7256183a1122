import { describe, expect, it } from 'vitest';
import { CARDS, FAMILIES, addSeen, countText, doneText, ledgerLine, shows, wrapIndex } from './cards';
import { LESSONS } from '../../shared/tour/lessons';

describe('the lesson cards', () => {
  it('every lesson has a card with its summary', () => {
    expect(CARDS.map((c) => c.id)).toEqual(LESSONS.map((l) => l.id));
    expect(CARDS).toHaveLength(27);
    for (const c of CARDS) expect(c.summary, c.id).not.toBe('');
  });

  const card = { kind: 'studio' as const, words: 'kerning studio fix the pairs that still trouble you, like av and to. advanced' };
  it.each([
    ['', 'all', true],
    ['   ', 'all', true],
    ['KERN', 'all', true],
    ['kern pairs', 'all', true],
    ['kern typing', 'all', false],
    ['kern', 'motion', false],
    ['kern', 'studio', true],
    ['.*', 'all', false],
    ['?!', 'all', false],
  ])('search %j in %s shows: %s', (q, kind, want) => {
    expect(shows(card, kind, q)).toBe(want);
  });

  it('counts, dates and the ledger line', () => {
    expect([countText(0), countText(1), countText(27)]).toEqual(['0 lessons', '1 lesson', '27 lessons']);
    expect(doneText(Date.UTC(2026, 2, 4, 12))).toBe('Done Mar 4');
    const e = { at: 1, t: '', steps: 2, ms: 0, n: 1 };
    expect(ledgerLine({ spacing: e, kerning: e, 'no-such-lesson': e })).toBe('2 of 27 lessons in your ledger');
  });
});

describe('the type families', () => {
  it('nine families, each in an open font', () => {
    expect(FAMILIES).toHaveLength(9);
    for (const f of FAMILIES) expect(f.contrast).toBeGreaterThanOrEqual(0);
  });
  it('the arrows wrap', () => {
    expect([wrapIndex(0, -1), wrapIndex(8, 1), wrapIndex(3, 1)]).toEqual([8, 0, 4]);
  });
  it('seen families: kept once, unknown and malformed entries dropped', () => {
    expect(addSeen(null, 'didone')).toEqual(['didone']);
    expect(addSeen('["didone","x",3]', 'didone')).toEqual(['didone']);
    expect(addSeen('{bad', 'slab')).toEqual(['slab']);
    expect(addSeen('{"a":1}', 'slab')).toEqual(['slab']);
  });
});
