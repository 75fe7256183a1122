import { describe, expect, it } from 'vitest';
import { houseRecipes } from './house-data';
import { PimRecipes as R } from './recipes';
import type { Problem, Recipe } from './types';

const BASE: Recipe = {
  id: 'my-drift',
  name: 'My drift',
  by: '@someone',
  kind: 'motion',
  on: 'view',
  duration: 900,
  stagger: 60,
  ease: 'smooth',
  order: 'forward',
  keys: [{ t: 0, y: 0.4, o: 0 }, { t: 1 }],
};

const recipe = (changes: Record<string, unknown>): Record<string, unknown> => ({ ...BASE, ...changes });
const p = (code: string, msg: string): Problem => ({ code, msg });
const linear = (keys: unknown[], more: Record<string, unknown> = {}) => recipe({ ease: 'linear', keys, ...more });

describe('house recipes', () => {
  const { recipes, version } = houseRecipes();

  it('are the seventeen of version 2, by @kernwell, and every one passes', () => {
    expect(version).toBe(2);
    expect(recipes.map((r) => r.id)).toEqual([
      'drift-up', 'drop-in', 'spin-in', 'slide-in', 'grow', 'tilt-wave', 'float', 'heavy', 'jump',
      'shiver', 'breathe', 'swing-in', 'flip-up', 'sway', 'pop-out', 'nod', 'echo-in',
    ]);
    for (const r of recipes) {
      expect(r.by).toBe('@kernwell');
      expect(R.validate(r), r.id).toEqual([]);
    }
  });

  it('are frozen, so no page changes the book for another', () => {
    expect(Object.isFrozen(recipes)).toBe(true);
    expect(Object.isFrozen(recipes[0].keys[0])).toBe(true);
  });

  it('say which are 3D', () => {
    expect(recipes.filter((r) => R.is3d(r)).map((r) => r.id)).toEqual(['swing-in', 'flip-up', 'sway', 'pop-out', 'nod']);
  });
});

describe('validate: every message, word for word', () => {
  const cases: Array<[string, unknown, Problem[]]> = [
    ['unknown field, cut to 20', recipe({ abcdefghijklmnopqrstuvwxyz: 1 }), [p('field', 'Unknown field "abcdefghijklmnopqrst".')]],
    ['id format', recipe({ id: '9lives' }), [p('id', 'The id is 3 to 32 lowercase letters, numbers and dashes, starting with a letter.')]],
    ['id too long', recipe({ id: 'a'.repeat(33) }), [p('id', 'The id is 3 to 32 lowercase letters, numbers and dashes, starting with a letter.')]],
    ['id reserved', recipe({ id: 'bounce' }), [p('id', '"bounce" is a name kernwell.js already uses.')]],
    ['name with markup', recipe({ name: 'a<b' }), [p('name', 'The name is 2 to 32 characters, with no markup.')]],
    ['name blank after trimming', recipe({ name: ' x ' }), [p('name', 'The name is 2 to 32 characters, with no markup.')]],
    ['author', recipe({ by: 'kernwell' }), [p('by', 'The author is an @handle.')]],
    ['kind', recipe({ kind: 'dance' }), [p('kind', 'The kind is motion or interaction.')]],
    ['a motion starts', recipe({ on: 'hover' }), [p('on', 'A motion starts on load, view, loop.')]],
    ['an interaction starts', recipe({ kind: 'interaction' }), [p('on', 'An interaction starts on hover, press, click, focus.')]],
    ['duration', recipe({ duration: 100 }), [p('duration', 'The duration is 150 to 6000 ms.')]],
    ['stagger', recipe({ stagger: 401 }), [p('stagger', 'The stagger is 0 to 400 ms.')]],
    ['total', recipe({ duration: 6000, stagger: 300 }), [p('total', 'A twelve-letter word must finish within 9 s.')]],
    [
      'total with a lag',
      recipe({ duration: 5000, stagger: 350, shadow: { moves: 'later', lag: 300 } }),
      [p('total', 'A twelve-letter word must finish within 9 s, shadow included.')],
    ],
    ['body', recipe({ body: 0.4 }), [p('body', 'The body is from 0 to 0.3 em.')]],
    ['view', recipe({ view: 2 }), [p('view', 'The view is from 3 to 20 em.')]],
    ['shadow', recipe({ shadow: { shade: 'grey' } }), [p('shadow', 'The shade is light, mid or dark.')]],
    ['shadow as text', recipe({ shadow: 'nib 0.1' }), [p('shadow', 'A shadow is one object.')]],
    ['ease', recipe({ ease: 'bouncy' }), [p('ease', 'The easing is smooth, snappy, springy, linear.')]],
    ['order', recipe({ order: 'random' }), [p('order', 'The order is forward, reverse, center, edges.')]],
    ['one key', recipe({ keys: [{ t: 1 }] }), [p('keys', 'A recipe has 2 to 12 keys.')]],
    ['key not an object', recipe({ keys: [{ t: 0 }, null, { t: 1 }] }), [p('keys', 'Key 2 is not an object.')]],
    ['unknown channel, cut to 12', recipe({ keys: [{ t: 0, skewxskewyskew: 1 }, { t: 1 }] }), [p('channel', 'Key 1 has an unknown channel "skewxskewysk".')]],
    ['time out of range', recipe({ keys: [{ t: 0 }, { t: 1.5 }] }), [p('t', 'Key 2 needs a time t from 0 to 1.')]],
    ['bound', recipe({ keys: [{ t: 0, r: -50 }, { t: 1 }] }), [p('bound', 'Key 1: r must be from -45 to 45.')]],
    ['first and last', recipe({ keys: [{ t: 0.1, o: 0 }, { t: 1 }] }), [p('t', 'The first key is at t 0 and the last at t 1.')]],
    ['gap', recipe({ keys: [{ t: 0, o: 0 }, { t: 0.29, y: 0.1 }, { t: 0.3 }, { t: 1 }] }), [p('t', 'Keys are at least 0.02 apart, in order.')]],
    // Both of these would also fade out of sight; the first problem ends the check.
    ['rest, and nothing about readability', recipe({ keys: [{ t: 0, o: 0 }, { t: 0.9, o: 0 }, { t: 1, o: 0.5 }] }), [p('rest', 'The last key is the letter at rest, so the word ends readable.')]],
    ['loop, and nothing about readability', recipe({ on: 'loop', keys: [{ t: 0, o: 0 }, { t: 0.9, o: 0 }, { t: 1 }] }), [p('loop', 'A loop starts at rest too, so it repeats without a jump.')]],
    [
      'facing away',
      linear([{ t: 0, ry: 80 }, { t: 0.3, ry: 80 }, { t: 1 }]),
      [p('away', "A letter can't face away from the reader for more than 20% of its time.")],
    ],
    ['fade', linear([{ t: 0, o: 0 }, { t: 0.7, o: 0 }, { t: 1 }]), [p('fade', 'The letters are visible at least 35% of the time.')]],
    [
      'four blinks in 500 ms',
      linear(
        [0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875].map((t, i) => ({ t, o: i % 2 })).concat([{ t: 1, o: 1 }]),
        { duration: 500 },
      ),
      [p('flash', 'No more than 3 flashes a second.')],
    ],
  ];
  it.each(cases)('%s', (_, r, problems) => {
    expect(R.validate(r)).toEqual(problems);
  });

  it('holds a recipe to under 1500 characters: 1499 passes, 1500 is reported with its length', () => {
    const keys = Array.from({ length: 12 }, (_, i) => (i === 0 || i === 11 ? { t: i / 11 } : { t: i / 11, x: 0.0123456789, y: -0.0123456789, r: 0.0123456789, s: 1.0123456789, o: 0.9876543219, w: 1.0123456789 }));
    const sized = (chars: number): Record<string, unknown> => {
      const r = recipe({ name: 'xx', keys, shadow: { font: '/f.json' } });
      const font = '/' + 'f'.repeat(chars - JSON.stringify(r).length - 10 + 1) + '.json';
      return recipe({ name: 'x'.repeat(12), keys, shadow: { font } });
    };
    expect(JSON.stringify(sized(1499)).length).toBe(1499);
    expect(R.validate(sized(1499))).toEqual([]);
    expect(R.validate(sized(1500))).toEqual([p('size', 'Keep a recipe under 1500 characters (this one is 1500).')]);
  });

  it('accepts keys exactly 0.02 apart on a 0.01 grid, where floating point makes the gap 0.0199…', () => {
    expect(0.3 - 0.28).toBeLessThan(0.02);
    expect(R.validate(recipe({ keys: [{ t: 0, y: 0.4, o: 0 }, { t: 0.28, y: 0.1 }, { t: 0.3, y: 0.05 }, { t: 1 }] }))).toEqual([]);
  });

  it('goes on after the size, but a broken key list ends the check', () => {
    const problems = R.validate({ ...BASE, note: 'x'.repeat(2000), ease: 'bouncy', keys: 'many' });
    expect(problems.map((q) => q.code)).toEqual(['size', 'field', 'ease', 'keys']);
  });

  it('reports problems of one kind before the next step, and keys each by their number', () => {
    const problems = R.validate(recipe({ keys: [{ t: 0, q: 1, o: 2 }, 'x', { t: '1' }] }));
    expect(problems).toEqual([
      p('channel', 'Key 1 has an unknown channel "q".'),
      p('bound', 'Key 1: o must be from 0 to 1.'),
      p('keys', 'Key 2 is not an object.'),
      p('t', 'Key 3 needs a time t from 0 to 1.'),
    ]);
  });
});

describe('validate: bad input', () => {
  const ONE = [p('shape', 'A recipe is one object.')];
  const PLAIN = [p('shape', 'A recipe must be plain data.')];
  const cyclic: Record<string, unknown> = { ...BASE };
  cyclic.self = cyclic;
  const throwing = { ...BASE };
  Object.defineProperty(throwing, 'name', { enumerable: true, get: () => { throw new Error('no'); } });

  it.each([
    ['null', null, ONE],
    ['a list', [BASE], ONE],
    ['a text', JSON.stringify(BASE), ONE],
    ['nothing', undefined, ONE],
    ['a cyclic object', cyclic, PLAIN],
    ['a getter that throws', throwing, PLAIN],
    ['a big number', recipe({ duration: 10n }), PLAIN],
  ] as Array<[string, unknown, Problem[]]>)('%s', (_, r, problems) => {
    expect(R.validate(r)).toEqual(problems);
  });

  it('puts the size first for a 2 MB recipe, and answers it', () => {
    const huge = recipe({ name: 'n'.repeat(2_000_000) });
    const problems = R.validate(huge);
    expect(problems[0]).toEqual(p('size', `Keep a recipe under 1500 characters (this one is ${JSON.stringify(huge).length}).`));
    expect(problems.map((q) => q.code)).toEqual(['size', 'name']);
  });

  it('reports a "__proto__" field and pollutes nothing', () => {
    const r = JSON.parse(`{"__proto__": {"polluted": true}, ${JSON.stringify(BASE).slice(1)}`);
    expect(R.validate(r)).toEqual([p('field', 'Unknown field "__proto__".')]);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(R.check(r, []).ok).toBe(false);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it.each([
    ['a duration as text', { duration: '900' }, [p('duration', 'The duration is 150 to 6000 ms.')]],
    ['a duration that is not a number', { duration: NaN }, [p('duration', 'The duration is 150 to 6000 ms.')]],
    ['keys that are not a list', { keys: { 0: { t: 0 }, 1: { t: 1 } } }, [p('keys', 'A recipe has 2 to 12 keys.')]],
    ['13 keys', { keys: Array.from({ length: 13 }, (_, i) => ({ t: i / 12 })) }, [p('keys', 'A recipe has 2 to 12 keys.')]],
    ['a time as text', { keys: [{ t: 0, o: 0 }, { t: '0.5' }, { t: 1 }] }, [p('t', 'Key 2 needs a time t from 0 to 1.')]],
    ['a channel as text', { keys: [{ t: 0, y: '0.4' }, { t: 1 }] }, [p('bound', 'Key 1: y must be from -1 to 1.')]],
  ] as Array<[string, Record<string, unknown>, Problem[]]>)('%s', (_, changes, problems) => {
    expect(R.validate(recipe(changes))).toEqual(problems);
  });

  it('never throws, whatever it is given', () => {
    const revoked = Proxy.revocable({}, {});
    revoked.revoke();
    for (const r of [revoked.proxy, Symbol('x'), () => 1, new Map(), Object.create(null), recipe({ keys: [undefined, undefined] })]) {
      expect(() => R.validate(r)).not.toThrow();
      expect(R.validate(r).length).toBeGreaterThan(0);
    }
  });
});
