import { describe, expect, it } from 'vitest';
import { PimRecipes as R } from '../recipes/recipes';
import type { Shadow } from '../recipes/types';
import {
  DRAFT_KEY, History, MINE_KEY, blankRecipe, cleanWord, fontOf, freshDraft, newKey, putInMine, readItem, readMine, readStored,
  shadowText, slug, storedShadow, useLines, validKey,
} from './draft';
import type { Draft, KeyStore } from './types';

function memory(init: Record<string, string> = {}, refuse?: (key: string) => boolean): KeyStore & { data: Map<string, string> } {
  const data = new Map(Object.entries(init));
  return {
    data,
    getItem: (k) => data.get(k) ?? null,
    setItem: (k, v) => {
      if (refuse?.(k)) throw new DOMException('full', 'QuotaExceededError');
      data.set(k, v);
    },
    removeItem: (k) => void data.delete(k),
  };
}

const item = (over: Partial<Draft> & Record<string, unknown> = {}): Draft => ({ ...freshDraft(), ...over }) as Draft;

describe('keys, names and words', () => {
  it('makes keys that follow the key rule', () => {
    for (let i = 0; i < 50; i++) expect(validKey(newKey(Date.now() + i * 7919, Math.random()))).toBe(true);
    expect(validKey(newKey(0, 0))).toBe(true);
  });

  it.each([
    ['m-abc', true], ['m-0123456789abcdef', true], ['m-ab', false], ['m-0123456789abcdefg', false],
    ['M-ABC', false], ['x-abcdef', false], ['m-ab_c', false], [42, false],
  ])('the key %s is kept: %s', (key, kept) => {
    const read = readItem({ key, recipe: blankRecipe() }, false)!;
    expect(read.key === key).toBe(kept);
    expect(validKey(read.key)).toBe(true);
  });

  it.each([
    ['My motion', 'my-motion'],
    ['3D flip', 'my-3d-flip'],
    ['Write', 'write'],
    ['A', 'my-motion'],
    ['  Über -- cool!! ', 'ber-cool'],
    ['Fall & rise', 'fall-rise'],
    ['a very long name that goes on and on and on', 'a-very-long-name-that-goes-on-an'],
    ['ab-cd-ef-gh-ij-kl-mn-op-qr-st-uv-wx', 'ab-cd-ef-gh-ij-kl-mn-op-qr-st-uv'],
  ])('the name %j follows as the id %j', (name, id) => {
    const s = slug(name);
    expect(s).toBe(id);
    expect(s.length).toBeLessThanOrEqual(32);
  });

  it.each([
    ['a'.repeat(40), 'a'.repeat(24), 'hello'],
    ['  big   bold\tword ', 'big bold word', 'hello'],
    ['   ', 'kept', 'kept'],
    ['', 'kept', 'kept'],
  ])('the word %j reads %j', (typed, word, last) => expect(cleanWord(typed, last)).toBe(word));

  it.each([
    ['x', false, 'display'], ['nib', false, 'nib'], ['mine', false, 'display'], ['mine', true, 'mine'], [undefined, true, 'display'],
  ])('the font %j (person\'s font: %s) reads %j', (font, has, out) => expect(fontOf(font, has)).toBe(out));
});

describe('reading stored motions', () => {
  it('keeps only the item\'s fields, and starts fresh for a recipe without two keys', () => {
    const read = readItem({ ...item(), extra: 1, html: '<b>', rules: 'x'.repeat(500), word: 'w'.repeat(40), font: 'x', saved: -4, sent: 'no' }, false)!;
    expect(Object.keys(read).sort()).toEqual(['font', 'key', 'recipe', 'rules', 'saved', 'word']);
    expect(read.rules).toHaveLength(400);
    expect(read.word).toHaveLength(24);
    expect(read.font).toBe('display');
    expect(read.saved).toBe(0);
    expect(readItem({ recipe: { ...blankRecipe(), keys: [{ t: 0 }] } }, false)).toBeNull();
    expect(readItem({ recipe: { ...blankRecipe(), keys: [{ t: 0 }, 'x'] } }, false)).toBeNull();
    expect(readItem({ recipe: 'x' }, false)).toBeNull();
    const odd = readItem({ recipe: { ...blankRecipe(), id: 7, name: null } }, false)!;
    expect([odd.recipe.id, odd.recipe.name]).toEqual(['my-motion', 'My motion']);
  });

  it('sets an unreadable value aside under its backup key, once there is room for it', () => {
    const store = memory({ [DRAFT_KEY]: '{half' });
    expect(readStored(store, DRAFT_KEY)).toBeNull();
    expect(store.data.get('kernwell:backup:motion-draft')).toBe('{half');
    expect(store.data.has(DRAFT_KEY)).toBe(false);
    const full = memory({ [DRAFT_KEY]: '{half' }, (k) => k.includes('backup'));
    expect(readStored(full, DRAFT_KEY)).toBeNull();
    expect(full.data.get(DRAFT_KEY)).toBe('{half');
  });

  it.each([
    ['an array', '[]'],
    ['items as text', '{"v":1,"items":"x"}'],
    ['another version', '{"v":2,"items":[]}'],
    ['not JSON', 'nope'],
  ])('Mine as %s reads as empty', (_name, raw) => expect(readMine(memory({ [MINE_KEY]: raw }), false).items).toEqual([]));

  it('reads Mine\'s items with their keys mended, extra fields dropped and repeats left out', () => {
    const a = item({ key: 'm-aaa' });
    const raw = { v: 1, items: [{ ...a, junk: true }, { ...item(), key: 'bad key' }, a, { recipe: null }] };
    const mine = readMine(memory({ [MINE_KEY]: JSON.stringify(raw) }), false);
    expect(mine.items).toHaveLength(2);
    expect(mine.items[0]).toEqual(a);
    expect(validKey(mine.items[1].key)).toBe(true);
  });
});

describe('Mine', () => {
  const fifty = { v: 1 as const, items: Array.from({ length: 50 }, (_v, i) => item({ key: `m-k${i}` })) };

  it('puts the saved motion first, replacing its older copy', () => {
    const next = putInMine(fifty, item({ key: 'm-k7', word: 'new' }));
    expect(next).not.toBe('full');
    if (next === 'full') return;
    expect(next.items).toHaveLength(50);
    expect(next.items[0].word).toBe('new');
    expect(next.items.filter((i) => i.key === 'm-k7')).toHaveLength(1);
  });

  it('refuses a 51st motion rather than dropping one', () => expect(putInMine(fifty, item({ key: 'm-new' }))).toBe('full'));
});

describe('undo', () => {
  it('records one step per change and one per run, at most 60, clearing redo', () => {
    const h = new History<number>();
    h.record(0);
    h.record(1, 'drag1');
    h.record(2, 'drag1');
    h.record(3, 'drag1');
    h.end();
    h.record(4, 'drag1');
    expect(h.undo(5)).toBe(4);
    expect(h.undo(4)).toBe(1);
    expect(h.redo(1)).toBe(4);
    h.record(4);
    expect(h.canRedo).toBe(false);
    const long = new History<number>();
    for (let i = 0; i < 80; i++) long.record(i);
    let n = 0;
    while (long.undo(0) !== null) n++;
    expect(n).toBe(60);
  });
});

describe('the shadow', () => {
  const cases: Shadow[] = [
    { ...R.STYLE },
    { font: 'open:DM+Serif+Display', x: -0.12, y: 0.2, z: -0.35, shade: 'dark', moves: 'later', lag: 220 },
    { font: 'textura', x: 0, y: 0, z: 0, shade: 'light', moves: 'still', lag: 0 },
    { font: '/fonts/hand.json', x: 0.25, y: -0.25, z: -1, shade: 'mid', moves: 'with', lag: 0 },
  ];

  it.each(cases)('written as text reads back the same: %o', (s) => {
    expect(R.shadow(shadowText(s))).toEqual(s);
    expect(R.shadow(storedShadow(s, R.STYLE))).toEqual(s);
  });

  it('is stored with only what differs from the defaults, and always its font', () => {
    expect(storedShadow({ ...R.STYLE }, R.STYLE)).toEqual({ font: 'nib' });
    expect(storedShadow({ ...R.STYLE, font: 'display', moves: 'later', lag: 200 }, R.STYLE)).toEqual({ font: 'display', moves: 'later', lag: 200 });
  });
});

describe('use it', () => {
  const decode = (s: string) => s.replace(/&#39;/g, "'").replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
  const attrs = (line: string) => Object.fromEntries(Array.from(line.matchAll(/ (data-[a-z-]+)='([^']*)'/g), (m) => [m[1], decode(m[2])]));

  it.each([
    ['a plain motion', item()],
    ['quotes and ampersands', item({ word: "it's <b>&amp;</b>", recipe: { ...blankRecipe(), name: "Rock'n roll", shadow: { font: '/fonts&copy.json' } }, rules: 'press:jump' })],
    ['the person\'s font', item({ font: 'mine', word: 'Tom & Jerry' })],
    ['another house font with an author', item({ font: 'nib', recipe: { ...blankRecipe(), by: '@someone' } })],
  ])('%s reads back exactly from both lines', (_name, d) => {
    const now = useLines(d, { mode: 'now', site: 'https://kernwell.app', shadow: null });
    const [script, blank, h1] = now.split('\n');
    expect(script).toBe('<script src="https://kernwell.app/kernwell.js" defer></script>');
    expect(blank).toBe('');
    const a = attrs(h1);
    const { by: _by, ...recipe } = d.recipe;
    expect(JSON.parse(a['data-pim-recipe'])).toEqual(recipe);
    expect(a['data-pim-font']).toBe(d.font === 'display' ? undefined : d.font === 'mine' ? '/your-font.json' : d.font);
    expect(a['data-pim-on']).toBe(d.rules);
    expect(decode(/>(.*)<\/h1>$/.exec(h1)![1])).toBe(d.word);
    expect(h1).not.toMatch(/&(?!amp;|#39;|lt;|gt;)/);

    const shadow = d.recipe.shadow ? shadowText(R.shadow(d.recipe.shadow) as Shadow) : null;
    const market = attrs(useLines(d, { mode: 'market', site: 'https://kernwell.app', shadow }).split('\n')[2]);
    expect(market['data-pim']).toBe(d.recipe.id);
    expect(market['data-pim-shadow']).toBe(shadow ?? undefined);
  });
});
