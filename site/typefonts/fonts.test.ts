import { describe, expect, it } from 'vitest';
import { createMotion } from '../../shared/motion/engine';
import { OPEN_FONTS } from '../../shared/openfonts/catalogue';
import type { KeyStore } from '../../shared/store-kit/storage';
import { FONT_KEY, LIBRARY_LIMIT_MS, borrowingSource, createTypeFonts, openFont, pictureOf, strokeFont } from './fonts';
import { matches } from './picker';

const stroke = (pts: unknown[]) => ({ tool: 'pen', size: 80, pts });
const PROJECT = {
  name: 'Alder',
  m: { asc: 800, cap: 700, x: 500, desc: -200 },
  glyphs: { 97: { hand: [stroke([[0, 0], [100, 500]])] }, 98: { hand: [] } },
  also: { 97: [224, 225], 99: [231] },
};

function memory(init: Record<string, string> = {}): KeyStore & { data: Record<string, string> } {
  const data = { ...init };
  return { data, getItem: (k) => data[k] ?? null, setItem: (k, v) => { data[k] = v; }, removeItem: (k) => { delete data[k]; } };
}

/** A window with the engine, the catalogue and a library that answers as asked. */
function fakeWin(all?: () => Promise<unknown>) {
  const win = { PimMotion: undefined as unknown, PIM_OPEN_FONTS: OPEN_FONTS, PimLibrary: all ? { all } : undefined, setTimeout: (fn: () => void, ms: number) => setTimeout(fn, ms) };
  win.PimMotion = createMotion(win);
  return win as unknown as Window;
}

describe('a stroke font', () => {
  it('borrows the shape of the first drawn character whose also list holds it; anything else is missing', () => {
    const motion = createMotion({});
    const src = borrowingSource(motion, PROJECT as never)!;
    expect(src.glyph('à')).toEqual(src.glyph('a'));
    expect(src.glyph('ç')).toBeNull();
    expect(src.glyph('b')).toBeNull();
    expect(src.glyph('A')).toBeNull();
  });

  it('one picture per character in the shared box, hidden from assistive technology', () => {
    const motion = createMotion({});
    const src = borrowingSource(motion, PROJECT as never)!;
    const pic = pictureOf(motion, motion.layout('a', src));
    // pen 90: x round(-13.5), top 863, height 1126, width 280 + 27.
    expect(pic).toMatch(/^<svg viewBox="-13 -863 307 1126" class="kwm kwm\d+" aria-hidden="true" focusable="false" style="width:0\.354em;vertical-align:-0\.304em">/);
    expect(pic).not.toContain('aria-label');
    expect(pic).toContain('<path class="S"');
  });

  it('strokes holding values that are not numbers draw what is sound and never reach the markup', () => {
    const motion = createMotion({});
    const odd = { m: { asc: 'x', cap: null, x: 500, desc: -200 }, draw: { size: 'big' }, glyphs: { 97: { hand: [stroke([[0, 0], ['a', 5], [NaN, 1], [50, Infinity], [100, 500]]), { tool: 'pen', size: 'wide', pts: 'none' }] } } };
    const font = strokeFont('yours:x', undefined, odd)!;
    const pic = pictureOf(motion, motion.layout('a', borrowingSource(motion, odd as never)!));
    expect(font.name).toBe('Untitled');
    expect(pic).not.toMatch(/NaN|Infinity|undefined/);
    expect(pic).toContain('d="M');
  });

  it('a project with nothing drawn is no font', () => {
    expect(strokeFont('yours:e', 'Empty', { glyphs: { 97: { hand: [] } } })).toBeNull();
    expect(strokeFont('yours:e', 'Empty', null)).toBeNull();
    expect(strokeFont('yours:a', '', PROJECT)).toMatchObject({ name: 'Alder', about: '1 letters drawn', group: 'yours', kind: 'stroke' });
  });
});

describe('the list and the choice', () => {
  it('house fonts, then the open families; an open family says it ships with Kernwell', () => {
    const tf = createTypeFonts({ win: fakeWin(), store: memory(), search: '' });
    expect(tf.list.slice(0, 3).map((f) => f.id)).toEqual(['house:Pim Display', 'house:Pim Nib', 'house:Pim Textura']);
    expect(tf.list).toHaveLength(3 + OPEN_FONTS.length);
    const eb = tf.list.find((f) => f.id === 'open:EB Garamond')!;
    expect(eb).toEqual(openFont(OPEN_FONTS.find((r) => r.family === 'EB Garamond')!));
    expect(eb.served).toBe('ships with Kernwell');
  });

  const cases: Array<[string, { search?: string; stored?: string; all?: () => Promise<unknown>; v1?: unknown }, string, string[]]> = [
    ['the query key wins over the stored id', { search: '?font=house:Pim%20Nib', stored: 'house:Pim Textura' }, 'house:Pim Nib', []],
    ['an unknown query value chooses the first house font', { search: '?font=nope' }, 'house:Pim Display', []],
    ['an unknown stored id chooses the first house font', { stored: 'yours:gone' }, 'house:Pim Display', []],
    ['a family not in the catalogue is no choice', { stored: 'open:Comic Sans MS' }, 'house:Pim Display', []],
    ['the library\'s fonts come first, each added to the front', { stored: 'yours:p2', all: async () => [{ id: 'p1', name: 'One', data: PROJECT }, { id: 'p2', name: '<b>Two</b>', data: PROJECT }, { id: 'p3', name: 'Blank', data: { glyphs: {} } }] }, 'yours:p2', ['yours:p2', 'yours:p1']],
    ['an empty library: the studio\'s open project', { all: async () => [], v1: { ...PROJECT, pid: 'pw' } }, 'house:Pim Display', ['yours:pw']],
    ['a failing library: the studio\'s open project', { all: async () => { throw new Error('no'); }, v1: PROJECT }, 'house:Pim Display', ['yours:open']],
    ['a library that never answers: the studio\'s open project', { all: () => new Promise(() => {}), v1: PROJECT }, 'house:Pim Display', ['yours:open']],
  ];
  for (const [name, c, chosen, yours] of cases) {
    it(name, async () => {
      const store = memory({ ...(c.stored ? { [FONT_KEY]: c.stored } : {}), ...(c.v1 ? { 'kernwell:v1': JSON.stringify(c.v1) } : {}) });
      const waits: number[] = [];
      const tf = createTypeFonts({
        win: fakeWin(c.all), store, search: c.search ?? '',
        setTimeout: (fn, ms) => { waits.push(ms); if (ms === LIBRARY_LIMIT_MS) setTimeout(fn, 1); },
      });
      const f = await tf.ready;
      expect(f.id).toBe(chosen);
      expect(store.data[FONT_KEY]).toBe(chosen);
      expect(tf.list.filter((x) => x.group === 'yours').map((x) => x.id)).toEqual(yours);
      if (c.all) expect(waits).toContain(3500);
    });
  }

  it('html and word: a stroke font draws pictures, spaces as gaps and a capital it lacks as faint plain type; a CSS font escapes', async () => {
    const tf = createTypeFonts({ win: fakeWin(async () => [{ id: 'p1', name: 'One', data: PROJECT }]), store: memory(), search: '?font=yours:p1' });
    const mine = await tf.ready;
    expect(tf.html('à')).toMatch(/^<span class="tf-g"><svg /);
    expect(tf.html('à')).toBe(tf.html('à'));
    expect(tf.html(' ')).toBe('<span class="tf-sp"></span>');
    expect(tf.html('A')).toBe('<span class="tf-fb">A</span>');
    expect(tf.html('<')).toBe('<span class="tf-fb">&lt;</span>');
    const house = tf.list[1];
    expect(tf.word('a <b>&', house)).toBe('a&nbsp;&lt;b&gt;&amp;');
    expect(tf.word('😀a', mine)).toMatch(/^<span class="tf-fb">😀<\/span><span class="tf-g">/);
  });

  it('set tells the listeners unless quiet', async () => {
    const tf = createTypeFonts({ win: fakeWin(), store: memory(), search: '' });
    await tf.ready;
    const heard: string[] = [];
    tf.onchange((f) => heard.push(f.id));
    await tf.set('house:Pim Nib');
    await tf.set('house:Pim Textura', true);
    expect(heard).toEqual(['house:Pim Nib']);
    expect(tf.current.id).toBe('house:Pim Textura');
  });

  it('the picker\'s search keeps fonts whose name and description hold the query', () => {
    const f = openFont(OPEN_FONTS[0]);
    expect(matches(f, '  ' + f.name.toUpperCase() + ' ')).toBe(true);
    expect(matches(f, 'by ' + OPEN_FONTS[0].designer.toLowerCase())).toBe(true);
    expect(matches(f, 'zzzz')).toBe(false);
  });
});
