import { describe, expect, it } from 'vitest';
import { miss, readCount, readDay, readPosts, restState, safeUrl, sentences, type Rest } from './day';

describe('the edition and the stored day', () => {
  it('reads posts, with every missing field filled and unknown tags and shapes made safe', () => {
    expect(readPosts('not json')).toEqual([]);
    expect(readPosts('{"a":1}')).toEqual([]);
    const [p] = readPosts('[{"tag":"nope","shape":"star","refs":[{"url":"javascript:alert(1)"},{"url":"http://x.org"},{"url":"https://x.org/a"}],"visual":{"type":"animation"}}]');
    expect(p.id).toBe('post-1');
    expect(p.shape).toBe('heart');
    expect(p.visual.type).toBe('none');
    expect(p.refs.map((r) => r.url)).toEqual(['#', '#', 'https://x.org/a']);
    expect(safeUrl(42)).toBe('#');
  });
  it.each([
    ['yesterday starts empty', '{"day":"2026-12-12","r":{"a":"heart"}}', {}],
    ['today keeps its shapes, drops unknown ones', '{"day":"2026-12-13","r":{"a":"heart","b":"star"}}', { a: 'heart' }],
    ['not json', '{', {}],
  ])('%s', (_n, raw, r) => expect(readDay(raw, '2026-12-13').r).toEqual(r));
  it('an away time holding text counts as nothing', () => {
    expect(readCount('twelve')).toBe(0);
    expect(readCount('130.7')).toBe(130);
  });
  it('splits sentences after a stop and before a capital, a digit or a quote', () => {
    expect(sentences('One. Two! 3 fish? \u201cYes,\u201d he said. e.g. no split.')).toEqual(['One.', 'Two!', '3 fish?', '\u201cYes,\u201d he said. e.g. no split.']);
  });
});

describe('the pad rests after five misses', () => {
  const misses = (r: Rest | null, n: number, now: number, away = 0, reacts = 0): Rest => {
    for (let i = 0; i < n; i++) r = miss(r, now, away, reacts);
    return r!;
  };
  it('rests 30 seconds the first time, then waits for time away or two reactions', () => {
    const now = 1_000_000;
    let r = misses(null, 4, now);
    expect(restState(r, now, 0, 0)).toEqual({ kind: 'open' });
    r = misses(r, 1, now);
    expect(restState(r, now + 1, 0, 0)).toEqual({ kind: 'rest', seconds: 30 });
    expect(restState(r, now + 30_000, 0, 0)).toEqual({ kind: 'open' });
    // the clock moved back: a rest further off than its own length is over
    expect(restState(r, now - 3_600_000, 0, 0)).toEqual({ kind: 'open' });
    r = misses(r, 5, now + 40_000, 50, 3);
    expect(restState(r, now + 10_000_000, 50, 3)).toEqual({ kind: 'locked' });
    expect(restState(r, now + 50_000, 169, 4)).toEqual({ kind: 'locked' });
    expect(restState(r, now + 50_000, 170, 3)).toEqual({ kind: 'open' });
    expect(restState(r, now + 50_000, 50, 5)).toEqual({ kind: 'open' });
  });
});
