import { beforeAll, describe, expect, it } from 'vitest';
import { Window } from 'happy-dom';
import { headScripts } from '../theme/head';
import { LIST } from '../stickers/list';
import { defaults, normFace, readMine, weights, RANGES } from './record';
import type { FaceRules } from './types';

// The older-face rules are the device upgrades' own, run as they ship in a page's head.
let rules: FaceRules;
beforeAll(async () => {
  const s = await headScripts('1-test');
  const win = new Window({ url: 'https://kernwell.test/profile.html' }) as unknown as Window & Record<string, any>;
  win.eval(s.theme);
  win.eval(s.upgrade);
  rules = win.PimUpgrade;
});
const norm = (x: unknown) => normFace(x, rules);
const KEY = LIST[0].key;

describe('normalising a face', () => {
  const D = defaults();
  it.each<[string, unknown, Record<string, unknown> | null]>([
    ['not an object', 'hello', null],
    ['an array', [1, 2], null],
    ['null', null, null],
    ['empty: the defaults', { v: 4 }, { hair: 2, hairc: 1, shade: 3, mood: 1, ears: 1, face: 1, gap: 1, font: 'Pim Display', wt: 400 }],
    ['numbers as text are read', { v: 4, hair: '7', shade: ' 5 ' }, { hair: 7, shade: 5 }],
    ['NaN, Infinity, -5 and 1e9', { v: 4, hair: NaN, eyes: Infinity, brows: -5, nose: 1e9, tilt: -1e9 }, { hair: 2, eyes: 0, brows: 0, nose: 4, tilt: -1 }],
    ['rounded', { v: 4, hair: 3.6, gap: 0.4 }, { hair: 4, gap: 0 }],
    ['shade at least 1', { v: 4, shade: 0 }, { shade: 1 }],
    ['details 0 or 1', { v: 4, ears: 0, freckles: 7, det: -3 }, { ears: 0, freckles: 1, det: 0 }],
    ['version 1 (absent) through 2 to 4', { hair: 4, eyes: 5, brows: 4, shade: 2 }, { v: 4, hair: 5, eyes: 8, brows: 5, shade: 4, hairc: 1 }],
    ['version 0 is below 2 too', { v: 0, hair: 11, shade: 4 }, { hair: 21, shade: 6 }],
    ['version 2: shade 0 to 6 becomes 1 to 7', { v: 2, shade: 0, hairc: 5 }, { shade: 1, hairc: 5 }],
    ['version 3: shade kept within 1 to 7', { v: 3, shade: 9 }, { shade: 7 }],
    ['version 99 takes no rule', { v: 99, hair: 4, shade: 2 }, { v: 4, hair: 4, shade: 2 }],
    ['a font the site does not offer', { v: 4, font: 'Comic Sans MS', wt: 700 }, { font: 'Pim Display', wt: 400 }],
    ['an open family snaps its weight', { v: 4, font: 'Inter', wt: 1000 }, { font: 'Inter', wt: 900 }],
    ['a weight the family lacks', { v: 4, font: 'Oswald', wt: 450 }, { font: 'Oswald', wt: 400 }],
    ['a house font has only 400', { v: 4, font: 'Pim Nib', wt: 700 }, { font: 'Pim Nib', wt: 400 }],
    ['arrays in place of objects', { v: 4, pf: ['x'], ia: [1], stk: { n: KEY } }, { pf: {}, ia: {}, stk: [] }],
  ])('%s', (_, input, want) => {
    const f = norm(input);
    if (want === null) return expect(f).toBeNull();
    expect(f).toEqual({ ...D, ...want });
  });

  it('keeps only known parts, fonts, weights and motions, and known touches', () => {
    const pf = JSON.parse('{"__proto__":{"f":"Inter"},"constructor":{"m":1},"eyes":{"f":"Lora","w":"900","m":3},"hair":{"f":"Nope","w":200,"m":9},"hat":{"m":2},"ears":{"m":1}}');
    const ia = JSON.parse('{"__proto__":1,"follow":1,"grin":0,"boop":"yes","wave":1}');
    const f = norm({ v: 4, font: 'Inter', wt: 700, pf, ia })!;
    expect(f.pf).toEqual({ eyes: { f: 'Lora', w: 700, m: 3 }, hair: { w: 300 }, hat: { m: 2 } });
    expect(Object.getPrototypeOf(f.pf)).toBe(Object.prototype);
    expect(f.ia).toEqual({ follow: 1, boop: 1 });
  });

  it('cuts stickers to three known keys, clamped', () => {
    const ten = Array.from({ length: 10 }, (_, i) => ({ n: i === 0 ? 'no-such-sticker' : KEY, x: i === 1 ? 5 : 0.25, y: -1, r: 90, z: 'big' }));
    const f = norm({ v: 4, stk: ten })!;
    expect(f.stk).toEqual([
      { n: KEY, x: 1, y: 0, r: 45, z: 0.3 },
      { n: KEY, x: 0.25, y: 0, r: 45, z: 0.3 },
      { n: KEY, x: 0.25, y: 0, r: 45, z: 0.3 },
    ]);
  });

  it('answers every field in range for any numbers', () => {
    for (const x of [-1e9, -1, 0.5, 3, 1e9]) {
      const input: Record<string, number> = { v: 4 };
      for (const k of Object.keys(RANGES)) input[k] = x;
      const f = norm(input) as unknown as Record<string, number>;
      for (const [k, [lo, hi]] of Object.entries(RANGES)) expect(f[k], `${k} for ${x}`).toBeGreaterThanOrEqual(lo), expect(f[k]).toBeLessThanOrEqual(hi);
    }
  });
});

describe('the stored face', () => {
  const store = (v: string | null) => ({ getItem: (k: string) => (k === 'kernwell:avatar' ? v : null) });
  it.each<[string | null, unknown]>([
    [null, null],
    ['{not json', null],
    ['[1]', null],
    ['{"v":4,"hair":9}', 9],
  ])('%s', (raw, hair) => expect(readMine(store(raw), rules)?.hair ?? null).toBe(hair));
});

describe('the weights offered', () => {
  it.each<[unknown, number[]]>([
    ['Inter', [300, 400, 700, 900]],
    ['Space Grotesk', [300, 400, 700]],
    ['Merriweather', [300, 400, 700, 900]],
    ['Atkinson Hyperlegible', [400, 700]],
    ['Syne', [400, 700, 800]],
    ['Oswald', [300, 400, 700]],
    ['Pacifico', [400]],
    ['Pim Display', [400]],
    ['Nobody Sans', [400]],
    [42, [400]],
  ])('%s', (family, want) => expect(weights(family)).toEqual(want));
});
