import { describe, expect, it } from 'vitest';
import { LIST } from '../stickers/list';
import { addSticker, applyTemplate, choiceNames, History, surprise, TEMPLATES } from './maker-model';
import { defaults, normFace, RANGES } from './record';
import type { Face } from './types';

const dressed = (): Face => ({
  ...defaults(),
  font: 'Lora', wt: 700, det: 1,
  pf: { hair: { f: 'Caveat', m: 2 }, eyes: { m: 1 } },
  ia: { boop: 1, follow: 1 },
  stk: [{ n: LIST[0].key, x: 0.2, y: 0.3, r: 10, z: 0.25 }],
  hair: 9, shade: 6, beard: 4,
});

describe('ready faces and Surprise me', () => {
  it('every ready face is a face in range that keeps type, motions, stickers, touches and detail', () => {
    const f = dressed();
    const looks = new Set<string>();
    TEMPLATES.forEach((_, i) => {
      const t = applyTemplate(f, i);
      expect(normFace(t, null)).toEqual(t);
      expect([t.font, t.wt, t.pf, t.ia, t.stk, t.det]).toEqual([f.font, f.wt, f.pf, f.ia, f.stk, f.det]);
      looks.add(JSON.stringify({ ...t, font: 0, pf: 0 }));
    });
    expect(looks.size).toBe(10);
    expect(TEMPLATES.map((t) => t.name)).toEqual(['Scholar', 'Bright', 'Poet', 'Calm', 'Captain', 'Sage', 'Cool', 'Sunny', 'Coach', 'Racer']);
  });

  it('a random face stays in range, keeps what it should, and varies', () => {
    let s = 12345;
    const rnd = (): number => { s = (s * 1103515245 + 12345) % 2 ** 31; return s / 2 ** 31; };
    const f = dressed();
    const hairs = new Set<number>();
    for (let i = 0; i < 60; i++) {
      const r = surprise(f, rnd);
      expect(normFace(r, null)).toEqual(r);
      expect([r.pf, r.ia, r.stk, r.det]).toEqual([f.pf, f.ia, f.stk, f.det]);
      hairs.add(r.hair);
    }
    // Even a generator at its edges stays in range.
    for (const edge of [0, 0.9999999]) expect(normFace(surprise(f, () => edge), null)).toEqual(surprise(f, () => edge));
    expect(hairs.size).toBeGreaterThan(10);
  });

  it('hair colours read as cloth for coverings', () => {
    expect(choiceNames('hairc', { ...defaults(), hair: 2 })[4]).toBe('Blond');
    expect(choiceNames('hairc', { ...defaults(), hair: 22 })[4]).toBe('Sand');
    for (const k of Object.keys(RANGES) as Array<keyof typeof RANGES>) {
      const [lo, hi] = RANGES[k];
      expect(choiceNames(k, defaults())).toHaveLength(hi - lo + 1);
    }
  });

  it('a fourth sticker is not placed', () => {
    let f = defaults();
    for (let i = 0; i < 5; i++) f = addSticker(f, LIST[i].key, 2, -1);
    expect(f.stk.map((s) => [s.x, s.y])).toEqual([[1, 0], [1, 0], [1, 0]]);
  });
});

describe('undo and redo', () => {
  it('walks back and forth, forgets the future on a new change, and keeps at most 80 steps', () => {
    const h = new History(defaults());
    expect(h.push(defaults())).toBe(false);
    for (let i = 1; i <= 100; i++) h.push({ ...defaults(), hair: i % 24, shade: 1 + (i % 7), tilt: i });
    let back = 0;
    while (h.undo()) back++;
    expect(back).toBe(80);
    expect(h.face.tilt).toBe(20);
    expect(h.redo()!.tilt).toBe(21);
    h.push({ ...defaults(), hair: 0 });
    expect(h.canRedo).toBe(false);
    expect(h.undo()!.tilt).toBe(21);
    expect(h.differs({ ...defaults(), tilt: 21, hair: 21 % 24, shade: 1 + (21 % 7) })).toBe(false);
  });
});
