import { describe, expect, it } from 'vitest';
import BezierEasing from 'bezier-easing';
import { fnv1a } from './measure';
import { PimRecipes as R } from './recipes';
import { houseRecipes } from './house-data';
import type { Recipe, RecipeKey } from './types';

const { recipes: HOUSE } = houseRecipes();
const house = (id: string): Recipe => structuredClone(HOUSE.find((r) => r.id === id)!);
const copy = (id: string, changes: Partial<Recipe>): Recipe => ({ ...house(id), id: 'my-copy', name: 'My copy', by: '@someone', ...changes });
const CURVES: Record<string, [number, number, number, number]> = { smooth: [0.2, 0.7, 0.2, 1], snappy: [0.6, 0, 0.1, 1], springy: [0.3, 1.55, 0.5, 1] };
const ramp = (ease: string, keys: RecipeKey[] = [{ t: 0 }, { t: 1, y: 1 }]): Recipe => ({ ...house('drift-up'), ease: ease as Recipe['ease'], keys });

describe('values over time', () => {
  it.each(Object.keys(CURVES))('%s agrees with the browser curve (bezier-easing) within 1e-6', (ease) => {
    const peer = BezierEasing(...CURVES[ease]);
    let worst = 0;
    for (let i = 0; i <= 2000; i++) worst = Math.max(worst, Math.abs(R.value(ramp(ease), i / 2000, 'y') - peer(i / 2000)));
    expect(worst).toBeLessThan(1e-6);
  });

  it('linear is the identity', () => {
    for (const u of [0, 0.1, 0.37, 0.5, 0.99, 1]) expect(R.value(ramp('linear'), u, 'y')).toBeCloseTo(u, 12);
  });

  it('eases each segment on its own, holds the ends, and rests where a key leaves a channel out', () => {
    const r = ramp('smooth', [{ t: 0, y: -1 }, { t: 0.5, y: 1, s: 2 }, { t: 1 }]);
    const peer = BezierEasing(...CURVES.smooth);
    expect(R.value(r, 0.25, 'y')).toBeCloseTo(-1 + 2 * peer(0.5), 6);
    expect(R.value(r, 0.75, 'y')).toBeCloseTo(1 - peer(0.5), 6);
    expect(R.value(r, 0.25, 's')).toBeCloseTo(1 + peer(0.5), 6);
    expect([R.value(r, -3, 'y'), R.value(r, 0, 'y'), R.value(r, 1, 'y'), R.value(r, 7, 'y')]).toEqual([-1, -1, 0, 0]);
    expect(R.value(r, 0.3, 'o')).toBe(1);
  });

  it('faces the reader by cos(rx) × cos(ry)', () => {
    const r = ramp('linear', [{ t: 0, rx: 60, ry: 60 }, { t: 1 }]);
    expect(R.facing(r, 0)).toBeCloseTo(0.25, 12);
    expect(R.facing(r, 1)).toBe(1);
  });
});

describe('ranks', () => {
  it.each([
    ['forward', 5, [0, 1, 2, 3, 4]],
    ['reverse', 5, [4, 3, 2, 1, 0]],
    ['center', 5, [3, 1, 0, 2, 4]],
    ['edges', 5, [1, 3, 4, 2, 0]],
    ['center', 4, [2, 0, 1, 3]],
    ['edges', 4, [1, 3, 2, 0]],
    ['center', 1, [0]],
  ] as Array<[string, number, number[]]>)('%s of %i', (order, n, ranks) => {
    expect(Array.from({ length: n }, (_, i) => R.rank(order, i, n))).toEqual(ranks);
  });
});

describe('fingerprint', () => {
  const NCH = 9;
  const at = (fp: Float64Array, moment: number, letter: number, c: number): number => fp[(moment * 8 + letter) * NCH + c];

  it('is 48 moments × 8 letters × 9 channels of scaled differences from rest', () => {
    const fp = R.fingerprint(house('spin-in'));
    expect(fp.length).toBe(48 * 8 * 9);
    const values = ['x', 'y', 'r', 's', 'o', 'w', 'z', 'rx', 'ry'].map((c) => R.value(house('spin-in'), 0, c as never));
    // spin-in goes centre out: the last letter (rank 7) has not started at the first moment.
    expect(at(fp, 0, 7, 2)).toBeCloseTo((values[2] - 0) / 45, 12);
    expect(at(fp, 0, 7, 3)).toBeCloseTo(values[3] - 1, 12);
    expect(at(fp, 47, 0, 4)).toBe(0);
  });

  it('is the same for a copy at another speed, mirrored and reversed on request', () => {
    const a = R.fingerprint(house('slide-in'));
    expect(R.fingerprint(copy('slide-in', { duration: 1400, stagger: 80 }))).toEqual(a);
    const mirrored = R.fingerprint(house('slide-in'), { mirror: true });
    const reversed = R.fingerprint(house('slide-in'), { reverse: true });
    for (let k = 0; k < 48; k += 7) {
      for (let l = 0; l < 8; l++) {
        expect(at(mirrored, k, l, 0)).toBeCloseTo(-at(a, k, l, 0), 12);
        expect(at(mirrored, k, l, 4)).toBe(at(a, k, l, 4));
        expect(at(reversed, k, l, 0)).toBe(at(a, k, 7 - l, 0));
      }
    }
  });

  it('wraps a loop and holds its start before it begins', () => {
    const fp = R.fingerprint(house('float'));
    // float: 2400 ms a letter, 140 between, a whole word of 3380 ms.
    const moment = 40;
    const time = ((moment + 0.5) / 48) * 3380;
    expect(at(fp, moment, 0, 1)).toBeCloseTo(R.value(house('float'), time / 2400 - 1, 'y'), 12);
    expect(at(fp, 0, 7, 1)).toBe(0);
  });

  it('hands out copies: changing one does not change the next', () => {
    const first = R.fingerprint(house('grow'));
    first.fill(9);
    expect(R.fingerprint(house('grow'))[100]).not.toBe(9);
  });

  it('follows a recipe changed in place, and stays right after many drafts', () => {
    const draft = house('drift-up');
    const before = R.fingerprint(draft);
    draft.keys[0].y = 0.8;
    expect(R.fingerprint(draft)).not.toEqual(before);
    for (let i = 0; i < 200; i++) R.fingerprint({ ...draft, duration: 300 + i });
    draft.keys[0].y = 0.4;
    expect(R.fingerprint(draft)).toEqual(before);
  });
});

describe('distance and verdicts', () => {
  it.each([
    ['drift-up with its timing doubled', 'drift-up', { duration: 1800, stagger: 120 }, 0],
    ['drift-up rising twice as far', 'drift-up', { keys: [{ t: 0, y: 0.8, o: 0 }, { t: 1 }] }, 0.222],
    ['drift-up moving along x instead', 'drift-up', { keys: [{ t: 0, x: 0.4, o: 0 }, { t: 1 }] }, 0.571],
    ['slide-in mirrored', 'slide-in', { keys: [{ t: 0, x: 0.8, o: 0 }, { t: 1 }] }, 0],
    ['slide-in in reverse order', 'slide-in', { order: 'forward' }, 0],
  ] as Array<[string, string, Partial<Recipe>, number]>)('%s measures %s', (_, id, changes, d) => {
    expect(R.distance(house(id), copy(id, changes))).toBe(d);
    expect(R.distance(copy(id, changes), house(id))).toBe(d);
  });

  it('puts every house recipe far from the others', () => {
    for (const a of HOUSE) for (const b of HOUSE) if (a !== b) expect(R.distance(a, b), `${a.id} ${b.id}`).toBeGreaterThanOrEqual(0.4);
  });

  it('measures a still recipe against a moving one as far apart', () => {
    const still = copy('drift-up', { keys: [{ t: 0 }, { t: 1 }] });
    expect(R.distance(still, still)).toBe(0);
    expect(R.distance(still, house('drift-up'))).toBeGreaterThan(0.4);
  });

  it.each([
    [0, 'same'],
    [0.119, 'same'],
    [0.12, 'too close'],
    [0.299, 'too close'],
    [0.3, 'near'],
    [0.399, 'near'],
    [0.4, 'new'],
  ] as const)('%s is %s', (d, v) => {
    expect(R.verdict(d)).toBe(v);
  });
});

describe('check', () => {
  it('passes a new recipe and lists the five nearest, nearest first', () => {
    const mine = copy('drift-up', { keys: [{ t: 0, x: 0.4, o: 0 }, { t: 1 }] });
    const r = R.check(mine, HOUSE);
    expect(r.ok).toBe(true);
    expect(r.problems).toEqual([]);
    expect(r.nearest).toHaveLength(5);
    const ds = r.nearest.map((n) => n.distance);
    expect(ds).toEqual([...ds].sort((a, b) => a - b));
    expect(r.nearest[0]).toMatchObject({ distance: R.distance(mine, house(r.nearest[0].id)), verdict: R.verdict(ds[0]) });
    expect(r.nearest.map((n) => n.name)).toContain('Slide in');
  });

  it('skips the recipe itself and invalid entries, and reads entries, lists and books', () => {
    const broken = { ...house('grow'), id: 'broken-one', keys: [{ t: 0 }] };
    const lib = [...HOUSE, broken];
    const r = R.check(HOUSE[0], lib);
    expect(r.ok).toBe(true);
    expect(r.nearest.map((n) => n.id)).not.toContain('drift-up');
    expect(r.nearest.map((n) => n.id)).not.toContain('broken-one');
    const entries = HOUSE.map((recipe, i) => (i % 2 ? { recipe } : { r: recipe }));
    const book = Object.fromEntries(HOUSE.map((x) => [x.id, x]));
    const mine = copy('spin-in', { id: 'whirl', order: 'forward', keys: [{ t: 0, r: 40, o: 0 }, { t: 1 }] });
    expect(R.check(mine, entries).nearest).toEqual(R.check(mine, HOUSE).nearest);
    expect(R.check(mine, book).nearest).toEqual(R.check(mine, HOUSE).nearest);
  });

  it('reports a taken id once, and copies under a new name as the same or too close', () => {
    const taken = { ...house('drift-up'), name: 'Another drift', keys: [{ t: 0, x: 0.9, o: 0 }, { t: 1 }] } as Recipe;
    expect(R.check(taken, [...HOUSE, house('drift-up')]).problems).toEqual([{ code: 'id', msg: '"drift-up" is taken.' }]);
    expect(R.check(copy('drift-up', { duration: 1800, stagger: 120 }), HOUSE).problems).toEqual([
      { code: 'similar', msg: 'This moves the same way as "Drift up".' },
    ]);
    expect(R.check(copy('drift-up', { keys: [{ t: 0, y: 0.8, o: 0 }, { t: 1 }] }), HOUSE).problems).toEqual([
      { code: 'similar', msg: 'This is too close to "Drift up". Change how the letters move, not only the timing or size.' },
    ]);
  });

  it('refuses a shared shadow that loads a file from another site, which a page of its own may use', () => {
    const remote = copy('echo-in', { id: 'far-echo', shadow: { font: 'https://example.org/strokes.json', moves: 'with' }, keys: [{ t: 0, x: 0.6, o: 0 }, { t: 1 }] });
    expect(R.validate(remote)).toEqual([]);
    expect(R.check(remote, HOUSE)).toEqual({
      ok: false,
      problems: [{ code: 'shadow', msg: "A shared recipe's shadow can't load a file from another site." }],
      nearest: [],
    });
    expect(R.check({ ...remote, shadow: { font: '/fonts/mine.json' } }, HOUSE).ok).toBe(true);
  });

  it('stops at the rules for a recipe that breaks them', () => {
    expect(R.check({ ...house('drift-up'), id: 'x' }, HOUSE)).toEqual({
      ok: false,
      problems: [{ code: 'id', msg: 'The id is 3 to 32 lowercase letters, numbers and dashes, starting with a letter.' }],
      nearest: [],
    });
    expect(R.check(null).ok).toBe(false);
  });
});

describe('signature', () => {
  it('of drift-up is 14201701', () => {
    expect(R.signature(house('drift-up'))).toBe('14201701');
  });

  it('ignores the name, the author and channels written at rest, and counts everything that moves', () => {
    const sig = R.signature(house('drift-up'));
    expect(R.signature({ ...house('drift-up'), id: 'other', name: 'Other', by: '@else' })).toBe(sig);
    expect(R.signature({ ...house('drift-up'), keys: [{ t: 0, y: 0.4, o: 0, x: 0, s: 1 }, { t: 1, w: 1 }] })).toBe(sig);
    expect(R.signature({ ...house('drift-up'), body: 0 })).toBe(sig);
    const others = [{ duration: 901 }, { body: 0.1 }, { view: 8 }, { shadow: {} }, { keys: [{ t: 0, y: 0.41, o: 0 }, { t: 1 }] }];
    for (const changes of others) expect(R.signature({ ...house('drift-up'), ...changes } as Recipe)).not.toBe(sig);
  });

  it.each([
    ['', '811c9dc5'],
    ['a', 'e40c292c'],
    ['foobar', 'bf9cf968'],
    ['\u20ac', 'a93e2c4b'],
    ['\u{1F600}', 'cb31c4b8'],
  ])('hashes %j with 32-bit FNV-1a over UTF-16 code units as %s', (text, hash) => {
    expect(fnv1a(text)).toBe(hash);
  });
});
