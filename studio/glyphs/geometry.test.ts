import { describe, expect, it } from 'vitest';
import {
  createGlyphEngine, handPolysRaw, inkBounds, polysToContours, strokeHulls, totalArea, union, type Outline,
  type ProjectLike, type Recipe, type Stroke,
} from './index';
import { contoursToPolys } from './contours';
import { difference, intersection, offset, setClipper } from './clip';
import ClipperLib from 'clipper-lib';

const cp = (s: string): number => s.codePointAt(0) as number;
const pen = (size: number, ...pts: number[][]): Stroke => ({ tool: 'pen', size, angle: 30, pts });
const nib = (size: number, angle: number, ...pts: number[][]): Stroke => ({ tool: 'nib', size, angle, pts });
const rect = (x0: number, y0: number, x1: number, y1: number, op: 'add' | 'sub' | 'int' = 'add'): Stroke => {
  const poly = [[x0, y0], [x1, y0], [x1, y1], [x0, y1]];
  return { tool: 'shape', size: 0, op, kind: 'rect', poly, pts: [...poly, poly[0]] };
};
const outlineArea = (o: Outline | null): number => (o ? totalArea(contoursToPolys(o.subs, 12)) : 0);
const width = (o: Outline | null): number => (o ? o.xMax - o.xMin : NaN);

describe('stroke hulls and unions', () => {
  it.each([
    ['pen', 90, undefined, 45, 0.97],
    ['brush', 90, 0.5, 22.5, 0.93],
    ['pen', 300, undefined, 150, 0.99],
  ])('a one-point %s dot of size %s has about the area of its circle', (tool, size, w, r, floor) => {
    const s: Stroke = { tool, size, pts: [w === undefined ? [100, 100] : [100, 100, w]] };
    const polys = handPolysRaw([s]);
    expect(polys).toHaveLength(1);
    const a = totalArea(polys);
    expect(a / (Math.PI * r * r)).toBeGreaterThan(floor);
    expect(a / (Math.PI * r * r)).toBeLessThanOrEqual(1);
    const b = inkBounds(polysToContours(polys, 0.8));
    expect(b && b.xMax - b.xMin).toBeCloseTo(2 * r, 0);
  });

  it('unites overlapping stamps into one filled region', () => {
    const polys = handPolysRaw([pen(40, [0, 0], [100, 0], [200, 0])]);
    expect(polys).toHaveLength(1);
    // a 200-long capsule of a 10-gon of radius 20: the band the stamps sweep plus one stamp
    const n = 10, r = 20;
    const stamp = (n / 2) * r * r * Math.sin((2 * Math.PI) / n);
    const band = 200 * 2 * r * Math.sin((2 * Math.PI * 2) / n);
    expect(Math.abs(totalArea(polys) / (band + stamp) - 1)).toBeLessThan(0.005);
  });

  it.each([0, 30, 60, 90])('a nib stroke along its own angle %s° is about 7%% of the nib wide; across it, as wide as the nib', (angle) => {
    const size = 100, len = 300, a = (angle * Math.PI) / 180;
    const along = handPolysRaw([nib(size, angle, [0, 0], [len * Math.cos(a), len * Math.sin(a)])]);
    const across = handPolysRaw([nib(size, angle, [0, 0], [-len * Math.sin(a), len * Math.cos(a)])]);
    const thickAlong = totalArea(along) / (len + size);
    const thickAcross = totalArea(across) / len;
    expect(thickAlong).toBeCloseTo(0.07 * size, 0);
    expect(thickAcross / size).toBeGreaterThan(0.99);
    expect(thickAcross / size).toBeLessThan(1.08);
  });

  it('a one-point nib is a thin bar at the nib angle', () => {
    const [h] = strokeHulls(nib(100, 90, [0, 0]));
    const xs = h.map((p) => p[0]), ys = h.map((p) => p[1]);
    expect(Math.max(...ys) - Math.min(...ys)).toBeCloseTo(100, 5);
    expect(Math.max(...xs) - Math.min(...xs)).toBeCloseTo(7, 5);
  });

  it('cuts and intersects what was drawn before a shape only', () => {
    const bar = pen(40, [0, 100], [400, 100]);
    expect(handPolysRaw([rect(0, 0, 100, 100, 'sub'), bar]).length).toBe(1);
    expect(totalArea(handPolysRaw([rect(0, 0, 100, 100, 'sub'), bar]))).toBeCloseTo(totalArea(handPolysRaw([bar])), 0);
    expect(handPolysRaw([rect(0, 0, 100, 100, 'sub')])).toEqual([]);
    const cut = handPolysRaw([rect(0, 0, 300, 300), rect(100, 100, 200, 200, 'sub')]);
    expect(totalArea(cut)).toBeCloseTo(300 * 300 - 100 * 100, 0);
    expect(cut).toHaveLength(2); // the ring and its hole
    const kept = handPolysRaw([rect(0, 0, 300, 300), rect(200, 200, 400, 400, 'int')]);
    expect(totalArea(kept)).toBeCloseTo(100 * 100, 0);
    expect(handPolysRaw([rect(0, 0, 100, 100), rect(0, 0, 100, 100, 'sub'), rect(0, 0, 100, 100, 'int')])).toEqual([]);
  });

  it('simplifies within the tolerance and drops slivers', () => {
    const dense: [number, number][] = [];
    for (let i = 0; i <= 100; i++) dense.push([i, Math.sin(i / 100 * Math.PI) * 0.3]);
    dense.push([100, 50], [0, 50]);
    const [c] = polysToContours([dense], 0.8);
    expect(c.segs.length + 1).toBe(4);
    expect(polysToContours([[[0, 0], [10, 0], [10, 0.5]]], 0.8)).toEqual([]);
  });
});

const E_STROKES = [pen(60, [100, 250], [350, 250]), pen(60, [350, 250], [225, 470], [100, 250], [225, 30], [350, 60])];
const ACUTE = [pen(50, [200, 560], [280, 680])];

function fixture(extra: Partial<ProjectLike> = {}): ProjectLike {
  return {
    sets: { upper: true, lower: true }, auto: true, side: 50, m: { asc: 800, cap: 700, x: 500, desc: -200 },
    fam: { base: 400, weights: [300, 400, 700], italic: true, slant: 12 },
    glyphs: {
      [cp('e')]: { hand: E_STROKES },
      [cp('´')]: { hand: ACUTE },
      [cp('I')]: { hand: [rect(100, 0, 200, 700)] },
      [cp('E')]: { hand: [rect(100, 0, 180, 700), rect(100, 620, 400, 700), rect(100, 0, 400, 80)] },
    },
    ...extra,
  };
}

describe('weights and slant', () => {
  it('weight 300 narrows stems with the baseline and cap height fixed', () => {
    const eng = createGlyphEngine(fixture());
    const reg = eng.outlineIn(cp('I'), '400');
    const light = eng.outlineIn(cp('I'), '300');
    const bold = eng.outlineIn(cp('I'), '700');
    expect(width(reg)).toBe(100);
    expect(width(light)).toBeCloseTo(80, 0);
    expect(width(bold)).toBeCloseTo(160, 0);
    for (const o of [light, bold]) {
      expect(o?.bottom).toBeCloseTo(0, 0);
      expect(o?.top).toBeCloseTo(700, 0);
      expect(o?.lsb).toBe(50);
      expect(o?.rsb).toBe(50);
    }
  });

  it('a stroke thinner than the shrink keeps a hairline', () => {
    const thin = { [cp('l')]: { hand: [rect(100, 0, 106, 700)] } };
    const eng = createGlyphEngine(fixture({ glyphs: thin, fam: { base: 400, weights: [100], italic: false } }));
    const o = eng.outlineIn(cp('l'), '100');
    expect(o).not.toBeNull();
    expect(width(o)).toBeGreaterThan(0);
    expect(width(o)).toBeLessThanOrEqual(6);
    expect(o?.top).toBeGreaterThan(600);
  });

  it('italic shears every point by the tangent of the slant, keeping the advance', () => {
    const eng = createGlyphEngine(fixture());
    const up = eng.outlineIn(cp('I'), '400') as Outline;
    const it12 = eng.outlineIn(cp('I'), '400i') as Outline;
    expect(it12.adv).toBe(up.adv);
    const k = Math.tan((12 * Math.PI) / 180);
    const top = (o: Outline): number[] => o.subs.flatMap((c) => [[c.x, c.y], ...c.segs.map((s) => [s.x, s.y])]).filter(([, y]) => y === 700).map(([x]) => x).sort((a, b) => a - b);
    expect(top(it12)[0] - top(up)[0]).toBeCloseTo(700 * k, 0);
    expect(it12.xMax - up.xMax).toBeCloseTo(700 * k, 0);
  });

  it('an italic style’s own drawing shows exactly as drawn', () => {
    const own = { hand: [rect(100, 0, 200, 700)] };
    const eng = createGlyphEngine(fixture({ over: { '400i': { [cp('I')]: own } } }));
    const o = eng.outlineIn(cp('I'), '400i') as Outline;
    const b = inkBounds(o.subs);
    expect(b && [b.xMin, b.xMax, b.yMin, b.yMax]).toEqual([50, 150, 0, 700]);
    const gen = eng.outlineIn(cp('I'), '400i', true) as Outline;
    expect(gen.xMax).toBeGreaterThan(150 + 100);
  });
});

describe('composites and status', () => {
  it('é is built from e and the acute, waits without the acute, and is drawn when drawn', () => {
    const built = createGlyphEngine(fixture());
    expect(built.status(0xe9)).toBe('built');
    expect(built.missingParts(0xe9)).toEqual([]);
    const e = built.outlineOf(cp('e')) as Outline, eac = built.outlineOf(0xe9) as Outline;
    expect(eac.kind).toBe('built');
    expect(eac.adv).toBe(e.adv);
    expect(eac.subs.length).toBe(e.subs.length + 1);

    const g = { ...fixture().glyphs };
    delete g[cp('´')];
    const waiting = createGlyphEngine(fixture({ glyphs: g }));
    expect(waiting.status(0xe9)).toBe('waiting');
    expect(waiting.missingParts(0xe9)).toEqual([0xb4]);
    expect(waiting.outlineOf(0xe9)).toBeNull();

    const drawn = createGlyphEngine(fixture({ glyphs: { ...g, [0xe9]: { hand: [pen(60, [100, 100])] } } }));
    expect(drawn.status(0xe9)).toBe('drawn');
    expect(drawn.outlineOf(0xe9)?.kind).toBe('drawn');
    expect(drawn.status(cp('z'))).toBe('todo');
  });

  it('raises an x-height accent for a capital and centres it over the base', () => {
    const eng = createGlyphEngine(fixture());
    const acute = eng.outlineOf(0xb4) as Outline;
    const E = eng.outlineOf(cp('E')) as Outline;
    const Eac = eng.outlineOf(0xc9) as Outline;
    expect(Eac.top - acute.top).toBeCloseTo(E.top - 500, 0);
    const eac = eng.outlineOf(0xe9) as Outline;
    expect(eac.top).toBeCloseTo(acute.top, 0);
  });

  it('½ builds from 1, 2 and the slash when the fraction slash is not drawn', () => {
    const glyphs = { [cp('1')]: { hand: [rect(0, 0, 80, 700)] }, [cp('2')]: { hand: [rect(0, 0, 300, 700)] }, [cp('/')]: { hand: [pen(40, [0, -100], [300, 800])] } };
    const eng = createGlyphEngine({ auto: true, glyphs, sets: {} });
    expect(eng.status(0xbd)).toBe('built');
    expect(eng.missingParts(0xbd)).toEqual([]);
    const half = eng.outlineOf(0xbd) as Outline;
    const numInk = inkBounds([half.subs[0]]);
    expect(numInk && [numInk.yMin, numInk.yMax]).toEqual([280, 700]);
    const denInk = inkBounds([half.subs[2]]);
    expect(denInk && [denInk.yMin, denInk.yMax]).toEqual([0, 420]);
    const num = eng.outlineOf(cp('1')) as Outline;
    expect(half.subs.length).toBe(3);
    expect(half.lsb).toBe(50);
    expect(num.adv).toBe(180);
    const noSlash = createGlyphEngine({ auto: true, glyphs: { [cp('1')]: glyphs[cp('1')], [cp('2')]: glyphs[cp('2')] } });
    expect(noSlash.missingParts(0xbd)).toEqual([0x2044]);
    expect(noSlash.status(0xbd)).toBe('waiting');
  });

  it('stretches the hyphen into dashes and the minus to the plus width', () => {
    const glyphs = { [cp('-')]: { hand: [rect(0, 250, 200, 300)] }, [cp('+')]: { hand: [rect(0, 100, 500, 150), rect(225, 0, 275, 400)] } };
    const eng = createGlyphEngine({ auto: true, glyphs });
    expect(width(eng.outlineOf(0x2013))).toBe(420);
    expect(width(eng.outlineOf(0x2014))).toBe(900);
    expect(width(eng.outlineOf(0x2212))).toBe(500);
  });

  it('stops a recipe chain deeper than six compositions', () => {
    const chain = (n: number): Map<number, Recipe> => {
      const m = new Map<number, Recipe>();
      for (let i = 1; i <= n; i++) m.set(0xe000 + i, { kind: 'same', ch: 0xe000 + i - 1 });
      return m;
    };
    const glyphs = { [0xe000]: { hand: [rect(0, 0, 100, 100)] } };
    const six = createGlyphEngine({ auto: true, glyphs }, { recipes: chain(8) });
    expect(six.outlineOf(0xe006)).not.toBeNull();
    expect(six.outlineOf(0xe007)).toBeNull();
    // a shallow request afterwards is not poisoned by the deep one
    expect(six.outlineOf(0xe005)).not.toBeNull();
    const cyc = createGlyphEngine({ auto: true }, { recipes: new Map<number, Recipe>([[0xe001, { kind: 'same', ch: 0xe002 }], [0xe002, { kind: 'same', ch: 0xe001 }]]) });
    expect(cyc.outlineOf(0xe001)).toBeNull();
  });

  it('monospaces the ink in a box of the project width', () => {
    const eng = createGlyphEngine(fixture({ mono: true, monoW: 600 }));
    const I = eng.outlineOf(cp('I')) as Outline;
    expect(I.adv).toBe(600);
    expect(I.lsb).toBe(250);
    expect(I.rsb).toBe(250);
  });
});

describe('without Clipper', () => {
  it('union and offset return their input and the clip operations the subject', () => {
    const a: [number, number][][] = [[[0, 0], [10, 0], [10, 10]]];
    const b: [number, number][][] = [[[5, 0], [15, 0], [15, 10]]];
    setClipper(null);
    try {
      expect(union([...a, ...b])).toEqual([...a, ...b]);
      expect(offset(a, 5)).toEqual(a);
      expect(difference(a, b)).toEqual(a);
      expect(intersection(a, b)).toEqual(a);
    } finally {
      setClipper(ClipperLib);
    }
    expect(union([...a, ...b])).toHaveLength(1);
  });
});

describe('character list', () => {
  it('walks the sets, extra, custom and drawn characters, then appends parts', () => {
    const eng = createGlyphEngine({
      sets: { digits: true, l1letters: false }, extra: 'é½ ', custom: [{ cp: 0xe000, label: 'logo' }],
      glyphs: { [cp('Ω')]: { hand: [] } }, auto: true,
    });
    const list = eng.charList();
    expect(list.slice(0, 10)).toEqual([...'0123456789'].map(cp));
    expect(list.slice(10, 14)).toEqual([0xe9, 0xbd, 0xe000, cp('Ω')]);
    expect(list.slice(14)).toEqual([cp('e'), 0xb4, 0x2044, cp('/')]);
    expect(createGlyphEngine({ sets: { digits: true }, extra: 'é', auto: false }).charList()).toHaveLength(11);
  });
});

describe('caches', () => {
  it('drops a changed character and everything built from it, and nothing else', () => {
    const p = fixture();
    const eng = createGlyphEngine(p);
    const before = eng.outlineOf(0xe9) as Outline;
    const I = eng.outlineOf(cp('I'));
    p.glyphs = { ...p.glyphs, [cp('´')]: { hand: [pen(50, [150, 560], [300, 720])] }, [cp('I')]: { hand: [rect(0, 0, 10, 700)] } };
    expect(eng.outlineOf(0xe9)).toEqual(before); // cached until told
    eng.changed([0xb4]);
    const after = eng.outlineOf(0xe9) as Outline;
    expect(after.top).toBeGreaterThan(before.top);
    expect(eng.outlineOf(0xc9)?.top).toBeGreaterThan(before.top); // É also needs the acute
    expect(eng.outlineOf(cp('I'))).toEqual(I); // not a dependent: still cached
    eng.changed();
    expect(width(eng.outlineOf(cp('I')))).toBe(10);
  });

  it('a change to the slash reaches the fractions', () => {
    const glyphs: ProjectLike['glyphs'] = { [cp('1')]: { hand: [rect(0, 0, 80, 700)] }, [cp('2')]: { hand: [rect(0, 0, 300, 700)] }, [cp('/')]: { hand: [rect(0, 0, 100, 700)] } };
    const p: ProjectLike = { auto: true, glyphs };
    const eng = createGlyphEngine(p);
    const a = eng.outlineOf(0xbc);
    expect(a).toBeNull(); // no 4
    const b = eng.outlineOf(0xbd) as Outline;
    p.glyphs = { ...glyphs, [cp('/')]: { hand: [rect(0, 0, 300, 900)] } };
    eng.changed([cp('/')]);
    expect((eng.outlineOf(0xbd) as Outline).top).toBeGreaterThan(b.top);
  });

  it('hands out copies, so changing a result never changes the cache', () => {
    const eng = createGlyphEngine(fixture());
    const o = eng.outlineOf(cp('I')) as Outline;
    const copy = JSON.parse(JSON.stringify(o));
    o.subs[0].segs.length = 0;
    o.subs.push({ x: 0, y: 0, segs: [] });
    o.adv = 1;
    expect(eng.outlineOf(cp('I'))).toEqual(copy);
    const strokes = [pen(40, [0, 0])];
    const polys = eng.polysOf(strokes);
    expect(eng.polysOf(strokes)).toBe(polys);
    expect(() => { (polys as unknown as number[][]).push([1, 2]); }).toThrow();
    strokes.push(pen(40, [500, 0]));
    expect(eng.polysOf(strokes)).toHaveLength(2);
    expect(() => { (eng.charList() as number[]).push(1); }).toThrow();
  });

  it('the union equals Clipper’s union of the hulls', () => {
    const s = [pen(60, [0, 0], [100, 50], [200, 0]), pen(30, [0, 200], [200, 200])];
    const ours = createGlyphEngine({}).polysOf(s);
    expect(totalArea(ours as never)).toBeCloseTo(totalArea(union(s.flatMap(strokeHulls))), 6);
  });
});
