// The loader's rules without a browser: which weight a family gives, the rules
// it writes, and names it refuses. A stand-in FontFace records what is asked.
import { describe, expect, it } from 'vitest';
import { OPEN_FONTS, SUBSET_RANGES } from './catalogue';
import { createOpenFonts, nearestWeight } from './openfonts';

class FakeFace {
  static made: FakeFace[] = [];
  status: FontFaceLoadStatus = 'unloaded';
  loads = 0;
  constructor(readonly family: string, readonly source: string, readonly d: FontFaceDescriptors) { FakeFace.made.push(this); }
  load(): Promise<FakeFace> {
    this.loads++;
    this.status = 'loaded';
    return Promise.resolve(this);
  }
}

function page() {
  FakeFace.made = [];
  const added = new Set<unknown>();
  const doc = { fonts: { add: (f: unknown) => added.add(f), has: (f: unknown) => added.has(f) } } as unknown as Document;
  const fonts = createOpenFonts({ doc, FontFace: FakeFace as unknown as typeof FontFace, setTimeout: () => 0 });
  return { fonts, added };
}

describe('the nearest weight', () => {
  it.each([
    [[400, 700], 549, 400], [[400, 700], 550, 700], [[400, 700], 900, 700], [[400, 700], 100, 400],
    [[300, 400, 700, 900], 800, 900], [[300, 400, 700, 900], 500, 400], [[400], 700, 400], [[200, 800], 500, 200],
  ])('of %j for %i is %i', (have, want, got) => expect(nearestWeight(have, want)).toBe(got));
});

describe('PimOpenFonts', () => {
  it('gives a family\'s weights, and [400] for any other name', () => {
    const { fonts } = page();
    expect(fonts.weights('Merriweather')).toEqual([300, 400, 700, 900]);
    expect(fonts.weights('Pacifico')).toEqual([400]);
    expect(fonts.weights('Comic Sans')).toEqual([400]);
    expect(fonts.list).toBe(OPEN_FONTS);
  });

  it('writes a rule per file: one per subset for a variable family, one per subset and weight for a static one', () => {
    const { fonts } = page();
    const inter = fonts.css('Inter').split('\n');
    expect(inter).toEqual([
      `@font-face{font-family:"Inter";font-style:normal;font-weight:100 900;font-display:block;src:url("/fonts/open/inter-latin-wght-normal.woff2") format("woff2");unicode-range:${SUBSET_RANGES.latin}}`,
      `@font-face{font-family:"Inter";font-style:normal;font-weight:100 900;font-display:block;src:url("/fonts/open/inter-latin-ext-wght-normal.woff2") format("woff2");unicode-range:${SUBSET_RANGES['latin-ext']}}`,
    ]);
    const courier = fonts.css('Courier Prime').split('\n');
    expect(courier.map((r) => /font-weight:(\d+);.*url\("([^"]+)"/.exec(r)!.slice(1).join(' '))).toEqual([
      '400 /fonts/open/courier-prime-latin-400-normal.woff2', '700 /fonts/open/courier-prime-latin-700-normal.woff2',
      '400 /fonts/open/courier-prime-latin-ext-400-normal.woff2', '700 /fonts/open/courier-prime-latin-ext-700-normal.woff2',
    ]);
    expect(fonts.css('Arvo').split('\n')).toHaveLength(1);
  });

  it('refuses markup, paths, addresses, long names, other types and names that are not exactly a family', async () => {
    const { fonts, added } = page();
    const bad: unknown[] = ['<b>Inter</b>', '../Inter', '../../etc/passwd', 'https://example.org/font.woff2', 'x'.repeat(10_000), 'inter', ' Inter',
      'Inter\u0000', '__proto__', 'constructor', null, undefined, 7, { family: 'Inter' }, ['Inter']];
    for (const name of bad) {
      expect(fonts.has(name), String(name).slice(0, 20)).toBe(false);
      expect(fonts.css(name)).toBe('');
      expect(fonts.file(name)).toBeNull();
      expect(fonts.ready(name)).toBe(false);
      expect(await fonts.load(name)).toBe(false);
    }
    expect(FakeFace.made).toEqual([]);
    expect(added.size).toBe(0);
  });

  it('declares a family once, loads the Latin face of the nearest weight, and names that file for reading', async () => {
    const { fonts, added } = page();
    expect(await fonts.load('Courier Prime', 650)).toBe(true);
    expect(await fonts.load('Courier Prime', '700')).toBe(true);
    expect(FakeFace.made).toHaveLength(4);
    expect(added.size).toBe(4);
    const loaded = FakeFace.made.filter((f) => f.loads > 0);
    expect(loaded.map((f) => [f.d.weight, f.source])).toEqual([['700', 'url("/fonts/open/courier-prime-latin-700-normal.woff2") format("woff2")']]);
    expect(fonts.ready('Courier Prime', 700)).toBe(true);
    expect(fonts.ready('Courier Prime', 400)).toBe(false);
    expect(fonts.file('Courier Prime', 520)).toEqual({ url: '/fonts/open/courier-prime-latin-400-normal.woff2', weight: 400, variable: false });
    expect(fonts.file('Fraunces', 'heavy')).toEqual({ url: '/fonts/open/fraunces-latin-wght-normal.woff2', weight: 400, variable: true });
  });
});
