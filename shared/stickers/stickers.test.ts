import { afterEach, describe, expect, test, vi } from 'vitest';
import { LESSONS } from '../tour/lessons';
import { MemoryStorage } from '../store-kit/test-helpers';
import { createStickers, markMoments, type StickerEngine, type StickerPage } from './engine';
import { holds, projectCache, PROJECT_LIMIT } from './facts';
import { LIST } from './list';
import { pillText } from './pill';
import { createSync } from './sync';
import type { Facts } from './types';

process.env.TZ = 'Europe/Berlin';

const BOOK = 't, textura, seal, pim, head, rubric, patience, year, days7, days30, first, alphabet, belt, master, zen, shared, invite, published, kerned, order, pen, anchor, keycap, wpm, rhythm, founding, night, dawn, family, italic, accent, ligature, figures, punct, spaced, motion, comment, entry, days100, black, champion, finalist, minim, tatami, wave, signature, hand, quickdraw, again, flow, homerow, curve, welcome, handle, verified, returning, tour, tipster, stylus, fingertip, trackpad, shapes, cutout, borrowed, sharer, picture, inviter, invited, homescreen, lessons, shortcut, explorer, named, designer, upclose, readsize, undo, fresh, eraser, brush, twelve, bezier, overlap, capitals, halfway, fifty, letters100, proofed, version, backup, second, modes, looks, askfive, days3, days14, sharp, longround, collector, halfbook, rainy, storm, closecall, sprinter, blur, noback, memory, echo3, climber, summit, pangram, quickaz, efficient, onbeat, combo, arcade, gamedays, onboard, topten, podium, numberone, ownhand, tourist, gothic, marathon, firstmatch, rematch, comeback, photofinish, teamwin, mvp, fullroom, host, passplay, beatwhite, beatgreen, beatblack, cheer, survivor, fairplay, spotter, sleuth, serifsans, pairing, kerneye, xheight, overshoot, contrast, classics, oldstyle, transitional, didone, grotesque, geometric, humanist, slabtype, monospaced, scripted, decades, fontweek, tracer, steadyhand, perfectcircle, squared, guesser, artist, quickguess, fullset, replay, fingerprint, hotstreak, perfectround, frontrunner, nailbiter, teamplayer, les-points-curves, les-first-letter, les-stroke-order, les-type-families, les-pick-style, les-choose-characters, les-where-lines, les-draw-by-hand, les-import-svg, les-check-letters, les-unicode, les-spacing, les-kerning, les-features, les-family, les-details, les-try-download, les-reading-sizes, les-typing-rhythm, les-keystroke-dynamics, les-arcade-games, les-daily-practice, les-ranks-seals, les-words-move, les-words-answer, les-licenses, les-kernwell-js, firstpull, tenkept, notakebacks, everylower, capslock, bythenumbers, punctuated, picturebook, rarepull, fromthejar, pullweek'.split(', ');

const NOON = new Date('2026-03-10T12:00:00').getTime();

// ---- a page over a storage of its own ----

interface FakePage extends StickerPage {
  said: string[][];
  announced: string[][];
  studio: boolean;
  shown: boolean;
  clock: { t: number };
}

function fakePage(store: MemoryStorage, o: Partial<Pick<FakePage, 'studio' | 'shown'>> & { t?: number } = {}): FakePage {
  const clock = { t: o.t ?? NOON };
  const p: FakePage = {
    said: [],
    announced: [],
    studio: o.studio ?? false,
    shown: o.shown ?? true,
    clock,
    store: () => store,
    now: () => clock.t,
    isStudio: () => p.studio,
    isShown: () => p.shown,
    say: (keys) => { p.said.push(keys); },
    announce: (keys) => { p.announced.push(keys); },
  };
  return p;
}

const seed = (o: Record<string, unknown>): MemoryStorage => {
  const s = new MemoryStorage();
  for (const [k, v] of Object.entries(o)) s.setItem(k, typeof v === 'string' ? v : JSON.stringify(v));
  return s;
};
const stored = (s: MemoryStorage, key: string): unknown => JSON.parse(s.getItem(key) ?? 'null');

const glyph = { hand: [{ tool: 'pen', size: 90, pts: [[0, 0], [10, 10]] }] };
const project = (cps: number[], more: Record<string, unknown> = {}): Record<string, unknown> => ({
  v: 3, name: '', glyphs: Object.fromEntries(cps.map((c) => [String(c), glyph])), ...more,
});
const range = (a: string, b: string): number[] => Array.from({ length: b.charCodeAt(0) - a.charCodeAt(0) + 1 }, (_, i) => a.charCodeAt(0) + i);

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// ---- the list ----

describe('the list', () => {
  test('213 stickers in the book\'s order, each with a title, a sentence and a rarity rank', () => {
    expect(LIST.map((s) => s.key)).toEqual(BOOK);
    for (const s of LIST) {
      expect(s.title.trim()).not.toBe('');
      expect(s.how).toMatch(/^[A-Z].*\.$/);
      expect(s.rare).toBeGreaterThanOrEqual(1);
      expect(s.rare).toBeLessThanOrEqual(5);
    }
  });

  test('the lesson stickers take the lessons\' titles and their flags', () => {
    const lessons = LIST.filter((s) => s.key.startsWith('les-'));
    expect(lessons).toHaveLength(27);
    for (const s of lessons) {
      const id = s.key.slice(4);
      expect(s.title).toBe(LESSONS.find((l) => l.id === id)?.title);
      expect(s.rule).toEqual({ flag: ['lesson-' + id] });
    }
  });

  test('130 stickers are earned by the flag of their own key', () => {
    const own = LIST.filter((s) => 'flag' in s.rule && s.rule.flag.length === 1 && s.rule.flag[0] === s.key);
    expect(own).toHaveLength(130);
  });
});

// ---- the rules: each of the 56 just below and at its threshold ----

const BASE: Facts = {
  f: {}, days: 0, streak: 0, longDay: 0, zen: false, zens: 0, master: false, seals: 0, rank: 'initiate', drawn: 0,
  alphabet: false, capitals: false, lower: false, figures: false, punct: false, beyond: false, kerns: 0, ligs: 0, styles: 0,
  italic: false, spaced: 0, motions: 0, nameDrawn: false, named: false, designer: false, earned: 0,
};
type Patch = Partial<Facts>;
const ROOMS7 = { daily: 1, feed: 1, ranks: 1, challenge: 1, typing: 1, pen: 1 };
const MODES4 = { sketch: 1, draft: 1, studio: 1 };

const RULES: Array<[key: string, title: string, below: Patch[], at: Patch[]]> = [
  ['t', 'Bowed in', [{}], [{ days: 1 }, { drawn: 1 }]],
  ['textura', 'Flat nib', [{ f: { textura: 1 } }], [{ f: { nib: 1 } }]],
  ['seal', 'Sealed', [{}], [{ seals: 1 }]],
  ['head', 'Regular', [{ days: 2 }], [{ days: 3 }]],
  ['rubric', 'The rules', [{ f: { rubric: 1 } }], [{ f: { values: 1 } }]],
  ['patience', 'Patience', [{ longDay: 19 }], [{ longDay: 20 }]],
  ['year', 'A year', [{ days: 364 }], [{ days: 365 }]],
  ['days3', 'Three days', [{ streak: 2, days: 3 }], [{ streak: 3 }]],
  ['days7', 'Seven days', [{ streak: 6 }], [{ streak: 7 }]],
  ['days14', 'Two weeks', [{ streak: 13 }], [{ streak: 14 }]],
  ['days30', 'Thirty days', [{ streak: 29 }], [{ streak: 30 }]],
  ['days100', 'A hundred days', [{ streak: 99 }], [{ streak: 100 }]],
  ['first', 'First letter', [{ days: 5 }], [{ drawn: 1 }]],
  ['order', 'Stroke order', [{ drawn: 9 }], [{ drawn: 10 }]],
  ['halfway', 'Halfway', [{ drawn: 12 }], [{ drawn: 13 }]],
  ['fifty', 'Fifty letters', [{ drawn: 49 }], [{ drawn: 50 }]],
  ['letters100', 'A hundred letters', [{ drawn: 99 }], [{ drawn: 100 }]],
  ['alphabet', 'The alphabet', [{ capitals: true, lower: true }], [{ alphabet: true }]],
  ['capitals', 'Capitals', [{ lower: true }], [{ capitals: true }]],
  ['hand', 'Made by hand', [{ capitals: true }], [{ lower: true }]],
  ['figures', 'Figures', [{ drawn: 9 }], [{ figures: true }]],
  ['punct', 'Punctuation', [{ drawn: 3 }], [{ punct: true }]],
  ['belt', 'White belt', [{ rank: 'initiate' }], [{ rank: 'white' }, { rank: 'green' }]],
  ['black', 'Black belt', [{ rank: 'brown' }], [{ rank: 'black1' }, { rank: 'black5' }]],
  ['master', 'Master', [{ seals: 3 }], [{ master: true }]],
  ['zen', 'Zen', [{ zens: 0 }], [{ zen: true }]],
  ['again', 'Again', [{ zens: 4, zen: true }], [{ zens: 5 }]],
  ['kerned', 'Kerned', [{ kerns: 9 }], [{ kerns: 10 }]],
  ['keycap', 'Typed', [{ f: { keycap: 1 } }], [{ f: { typed: 1 } }]],
  ['wpm', 'Sixty', [{ f: { wpm: 1 } }], [{ f: { wpm60: 1 } }]],
  ['rhythm', 'Rhythm', [{ f: { typedN: 2 } }, { f: { typedN: '3' } }], [{ f: { typedN: 3 } }]],
  ['founding', 'Founding member', [{ f: { founding: 1 } }], [{ f: { early: 1 } }]],
  ['family', 'Family of four', [{ styles: 3 }], [{ styles: 4 }]],
  ['italic', 'Italic', [{ styles: 2 }], [{ italic: true }]],
  ['accent', 'Beyond a to z', [{ drawn: 60 }], [{ beyond: true }]],
  ['ligature', 'Ligature', [{ ligs: 0 }], [{ ligs: 1 }]],
  ['spaced', 'Spaced', [{ spaced: 9 }], [{ spaced: 10 }]],
  ['motion', 'In motion', [{ motions: 0 }], [{ motions: 1 }]],
  ['wave', 'Words that move', [{ motions: 2 }], [{ motions: 3 }]],
  ['finalist', 'Finalist', [{ f: { entry: 1 } }], [{ f: { finalist: 1 } }, { f: { champion: 1 } }]],
  ['minim', 'Minim by minim', [{ f: { minim: 1 } }], [{ f: { zenTextura: 1 } }]],
  ['tatami', 'The practa', [{ days: 9 }], [{ days: 10 }]],
  ['signature', 'Your hand', [{ named: true }], [{ nameDrawn: true }]],
  ['curve', 'The curve', [{ f: { curve: 1 } }], [{ f: { extremes: 1 } }]],
  ['inviter', 'Inviter', [{ f: { invited: 1 } }], [{ f: { inviter: 1 } }, { f: { invite: 1 } }]],
  ['lessons', 'Lessons', [{ f: { lessonsN: 4 } }], [{ f: { lessonsN: 5 } }]],
  ['shortcut', 'Shortcut', [{ f: { keysN: 9 } }], [{ f: { keysN: 10 } }]],
  ['explorer', 'Explorer', [{ f: { rooms: ROOMS7 } }, { f: { rooms: { ...ROOMS7, studio: 0 } } }], [{ f: { rooms: { ...ROOMS7, studio: 1 } } }]],
  ['named', 'Named', [{ designer: true }], [{ named: true }, { f: { named: 1 } }]],
  ['designer', 'Designed by you', [{ named: true }], [{ designer: true }]],
  ['undo', 'Second thoughts', [{ f: { undoN: 24 } }], [{ f: { undoN: 25 } }]],
  ['modes', 'Every mode', [{ f: { modesTried: MODES4 } }, { f: { modesTried: ['sketch', 'draft', 'studio', 'foundry'] } }], [{ f: { modesTried: { ...MODES4, foundry: 1 } } }]],
  ['looks', 'Three looks', [{ f: { skins: { silver: 1, black: 1 } } }], [{ f: { skins: { silver: 1, black: 1, holo: 1 } } }]],
  ['askfive', 'Five questions', [{ f: { pimN: 4 } }], [{ f: { pimN: 5 } }]],
  ['collector', 'Collector', [{ earned: 24 }], [{ earned: 25 }]],
  ['halfbook', 'Half the book', [{ earned: 49 }], [{ earned: 50 }]],
];

describe('the 56 rules', () => {
  test('the table covers every sticker that is not earned by its own flag', () => {
    const other = LIST.filter((s) => !s.key.startsWith('les-') && !('flag' in s.rule && s.rule.flag.length === 1 && s.rule.flag[0] === s.key));
    expect(other.map((s) => s.key).sort()).toEqual(RULES.map((r) => r[0]).sort());
    expect(RULES).toHaveLength(56);
  });

  test.each(RULES)('%s "%s": not just below its threshold, earned at it', (key, title, below, at) => {
    const s = LIST.find((x) => x.key === key)!;
    expect(s.title).toBe(title);
    for (const p of below) expect(holds(s.rule, { ...BASE, ...p })).toBe(false);
    for (const p of at) expect(holds(s.rule, { ...BASE, ...p })).toBe(true);
  });
});

// ---- the facts from seeded storage ----

describe('the facts', () => {
  const full = () => {
    const cps = [...range('A', 'Z'), ...range('a', 'z'), ...range('0', '9'), 33, 44, 46, 63, 233];
    const p = project(cps, {
      name: ' A da ', designer: ' Ada L ', kern: [{ a: 65, b: 86, v: -40 }, { a: 84, b: 111, v: -30 }, 'x'], ligs: [{ id: 'fi', seq: [102, 105], g: null }],
      fam: { base: 400, weights: [400, 700, 700], italic: true },
    });
    const glyphs = p.glyphs as Record<string, Record<string, unknown>>;
    for (const c of range('a', 'j')) glyphs[c] = { ...glyph, lsb: 20 };
    glyphs['64'] = { gen: true, hand: glyph.hand, rsb: 10 };
    glyphs['91'] = { svg: '' };
    glyphs['92'] = { hand: [] };
    return p;
  };

  test('every fact, worked out from what the site keeps', () => {
    const store = seed({
      'kernwell:v1': full(),
      'kernwell:practice': { '2026-03-08': { m: 25, last: 1 }, '2026-03-09': { m: 3, last: 1 } },
      'kernwell:days': ['2026-03-01', '2026-03-09'],
      'kernwell:daily': { '2026-03-02': { zen: 300 }, '2026-03-03': { zen: 299, ch: { master: { pass: true } } }, '2026-03-04': { zen: 900 } },
      'kernwell:rank': { white: 5, green: 6, seals: { master: 2, motion: 1, nope: 9 } },
      'kernwell:motions': [{ id: 'a1' }, 'junk', { id: 'a2' }],
      'kernwell:flags': { typed: 5 },
      'kernwell:stickers': { t: 1, first: 2, nope: 3 },
    });
    const s = createStickers(fakePage(store));
    expect(s.facts()).toEqual({
      f: { typed: 5 }, days: 3, streak: 2, longDay: 25, zen: true, zens: 2, master: true, seals: 3, rank: 'white',
      drawn: 67, alphabet: true, capitals: true, lower: true, figures: true, punct: true, beyond: true, kerns: 2, ligs: 1,
      styles: 4, italic: true, spaced: 11, motions: 2, nameDrawn: true, named: true, designer: true, earned: 2,
    });
  });

  test('the rank comes from the site\'s ranks when they are on the page, else "white" when marked', () => {
    const store = seed({ 'kernwell:rank': { white: 5, black2: 9 } });
    expect(createStickers(fakePage(store)).facts()?.rank).toBe('white');
    const page = { ...fakePage(store), rankOf: () => 'black2' };
    expect(createStickers(page).facts()?.rank).toBe('black2');
    expect(createStickers({ ...page, rankOf: () => { throw new Error('broken'); } }).facts()?.rank).toBe('white');
  });

  test('the master\'s week record counts as a master\'s pass', () => {
    const store = seed({ 'kernwell:master-week': { week: '2026-03-09', rec: { pass: true } } });
    expect(createStickers(fakePage(store)).facts()?.master).toBe(true);
  });

  test.each([
    ['glyphs null', { glyphs: null }, 0],
    ['keys that are not code points', { glyphs: { A: glyph, '-5': glyph, '65.5': glyph, '1e3': glyph, '99999999': glyph, ' 65': glyph, '66': glyph } }, 1],
    ['glyphs as an array', { glyphs: [glyph, glyph] }, 0],
    ['glyph records of the wrong shape', { glyphs: { 65: null, 66: 'x', 67: { hand: 'x' }, 68: { svg: 5 }, 69: { svg: '<svg/>' } } }, 1],
  ])('a damaged working project: %s', (_name, p, drawn) => {
    const s = createStickers(fakePage(seed({ 'kernwell:v1': p })));
    expect(s.facts()).toMatchObject({ drawn, alphabet: false, styles: 0, named: false });
  });

  test.each([
    ['not JSON', '{"glyphs":'],
    ['an array', '[1,2,3]'],
    ['a number', '12'],
  ])('a working project that is %s has no facts of its own', (_name, raw) => {
    const s = createStickers(fakePage(seed({ 'kernwell:v1': raw })));
    expect(s.facts()).toMatchObject({ drawn: 0, kerns: 0 });
  });

  test('the studio\'s own project is read in place of its stored copy, which is then never read', () => {
    const store = seed({ 'kernwell:v1': { glyphs: {} } });
    const reads: string[] = [];
    const counted = new (class extends MemoryStorage {
      getItem(k: string): string | null {
        reads.push(k);
        return super.getItem(k);
      }
    })();
    counted.map = store.map;
    const live = { name: 'Abc', glyphs: Object.fromEntries([65, 66, 67].map((cp) => [cp, glyph])) };
    const s = createStickers({ ...fakePage(counted), project: () => live });
    expect(s.facts()).toMatchObject({ drawn: 3, named: true });
    expect(reads).not.toContain('kernwell:v1');
    // away from the studio the stored copy counts
    expect(createStickers({ ...fakePage(store), project: () => undefined }).facts()).toMatchObject({ drawn: 0 });
  });

  test('keys of the wrong shape read as nothing and never fail the check', () => {
    const store = seed({
      'kernwell:stickers': [1, 2], 'kernwell:flags': 'not an object', 'kernwell:daily': [1], 'kernwell:rank': { seals: [4] },
      'kernwell:motions': { a: 1 }, 'kernwell:days': 'x', 'kernwell:practice': { '2026-03-09': { m: -3 } },
    });
    const page = fakePage(store);
    const s = createStickers(page);
    expect(s.facts()).toMatchObject({ f: {}, days: 0, zens: 0, seals: 0, motions: 0, earned: 0 });
    expect(s.check()).toEqual([]);
    s.flag('typed');
    expect(s.check()).toEqual(['keycap']);
    expect(stored(store, 'kernwell:stickers')).toEqual({ keycap: NOON });
    expect(stored(store, 'kernwell:flags')).toEqual({ typed: NOON });
  });

  test('the project is read once per text: the same raw text is not parsed again', () => {
    const cache = projectCache();
    const raw = JSON.stringify(project(range('A', 'Z')));
    const parse = vi.spyOn(JSON, 'parse');
    expect(cache(raw).capitals).toBe(true);
    expect(cache(raw.slice()).capitals).toBe(true);
    expect(parse).toHaveBeenCalledTimes(1);
    expect(cache(JSON.stringify(project(range('a', 'z')))).lower).toBe(true);
    expect(parse).toHaveBeenCalledTimes(2);
    expect(cache('x'.repeat(PROJECT_LIMIT + 1)).drawn).toBe(0);
    expect(parse).toHaveBeenCalledTimes(2);
  });

  test('a multi-megabyte working project of 370 letters is worked out', () => {
    const big = project(Array.from({ length: 370 }, (_, i) => 32 + i));
    const pts = Array.from({ length: 400 }, (_, i) => [i, i * 2]);
    for (const g of Object.values(big.glyphs as Record<string, unknown>)) (g as Record<string, unknown>).hand = [1, 2, 3].map(() => ({ tool: 'pen', size: 90, pts }));
    const raw = JSON.stringify(big);
    expect(raw.length).toBeGreaterThan(3_000_000);
    const s = createStickers(fakePage(seed({ 'kernwell:v1': raw })));
    expect(s.facts()).toMatchObject({ drawn: 370, alphabet: true, figures: true, beyond: true });
    expect(s.check()).toEqual(expect.arrayContaining(['t', 'first', 'alphabet', 'letters100', 'accent']));
  });

  test('storage that cannot be read earns nothing', () => {
    const store = seed({ 'kernwell:flags': { typed: 1 } });
    store.broken = true;
    const s = createStickers(fakePage(store));
    expect(s.check()).toEqual([]);
  });
});

// ---- flags, counts and marks ----

describe('flag, bump and mark', () => {
  test('a check follows 250 ms after the last flag of a burst', () => {
    vi.useFakeTimers();
    const store = new MemoryStorage();
    const page = fakePage(store);
    const s = createStickers(page);
    s.flag('typed');
    vi.advanceTimersByTime(200);
    s.flag('pim');
    vi.advanceTimersByTime(249);
    expect(page.announced).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(page.announced).toEqual([['pim', 'keycap']]);
    expect(page.said).toEqual([['pim', 'keycap']]);
  });

  test('bump and mark are followed by a check 400 ms later', () => {
    vi.useFakeTimers();
    const store = seed({ 'kernwell:flags': { typedN: 2, modesTried: { sketch: 1, draft: 1, studio: 1 } } });
    const page = fakePage(store);
    const s = createStickers(page);
    expect(s.bump('typedN')).toBe(3);
    vi.advanceTimersByTime(399);
    expect(page.announced).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(page.announced).toEqual([['rhythm']]);
    expect(s.mark('modesTried', 'foundry')).toBe(true);
    expect(s.mark('modesTried', 'foundry')).toBe(false);
    vi.advanceTimersByTime(400);
    expect(page.announced).toEqual([['rhythm'], ['modes']]);
  });

  test('marking the same flag twice keeps the first time; a value sets only its own key', () => {
    const store = new MemoryStorage();
    const page = fakePage(store);
    const s = createStickers(page);
    expect(s.flag('tour')).toBe(true);
    page.clock.t += 5000;
    expect(s.flag('tour')).toBe(false);
    expect(s.flag('typedN', 4)).toBe(true);
    expect(s.flag('typedN', 4)).toBe(false);
    expect(stored(store, 'kernwell:flags')).toEqual({ tour: NOON, typedN: 4 });
    expect(s.bump('typedN', 2.5)).toBe(6.5);
    expect(s.bump('typedN', NaN)).toBe(7.5);
  });

  test.each(['__proto__', 'constructor', 'prototype', '', 'x'.repeat(65)])('the flag name %j changes no prototype and earns nothing', (name) => {
    const store = new MemoryStorage();
    const s = createStickers(fakePage(store));
    expect(s.flag(name)).toBe(false);
    expect(s.flag(name, { polluted: true })).toBe(false);
    s.bump(name);
    expect(s.mark(name, 'x')).toBe(false);
    expect(s.mark('rooms', name)).toBe(false);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(Object.prototype.hasOwnProperty.call(Object.prototype, 'x')).toBe(false);
    expect(s.check()).toEqual([]);
    expect(store.getItem('kernwell:flags')).toBeNull();
  });

  test('stored flags named __proto__ and constructor count for nothing', () => {
    const store = seed({ 'kernwell:flags': '{"__proto__":{"typed":1},"constructor":1,"hasOwnProperty":1}' });
    const s = createStickers(fakePage(store));
    expect(s.check()).toEqual([]);
    s.flag('pim');
    expect(Object.getPrototypeOf(stored(store, 'kernwell:flags'))).toBe(Object.prototype);
  });

  test('writes that fail throw nothing', () => {
    const store = seed({ 'kernwell:flags': { typedN: 2 } });
    store.full = true;
    const page = fakePage(store);
    const s = createStickers(page);
    expect(s.flag('typed')).toBe(false);
    expect(s.bump('typedN')).toBe(2);
    expect(s.mark('rooms', 'pen')).toBe(false);
    expect(s.check()).toEqual([]);
    store.full = false;
    s.flag('typed');
    store.full = true;
    // Earned, but the earned object could not be kept: nothing is said as earned.
    expect(s.check()).toEqual([]);
    expect(page.said).toEqual([]);
  });

  test('a studio save marks the night before 4 and the dawn from 4 to 6, then checks 1500 ms later', () => {
    vi.useFakeTimers();
    const store = new MemoryStorage();
    const page = fakePage(store, { t: new Date('2026-03-10T03:59:00').getTime() });
    const s = createStickers(page);
    s.saved();
    page.clock.t = new Date('2026-03-10T04:00:00').getTime();
    s.saved();
    page.clock.t = new Date('2026-03-10T07:00:00').getTime();
    s.saved();
    vi.advanceTimersByTime(1499);
    expect(page.announced).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(page.announced).toEqual([['night', 'dawn']]);
    expect(Object.keys(stored(store, 'kernwell:flags') as object)).toEqual(['night', 'dawn']);
  });
});

// ---- saying, and the unsaid queue ----

describe('saying new stickers', () => {
  test('a first letter in the studio earns "t" and "first", queued unsaid; the next page that is not the studio says them', () => {
    vi.useFakeTimers();
    const store = new MemoryStorage();
    const studio = fakePage(store, { studio: true });
    const s1 = createStickers(studio);
    s1.start();
    store.setItem('kernwell:v1', JSON.stringify(project([65])));
    s1.saved();
    vi.advanceTimersByTime(1500);
    expect(studio.said).toEqual([]);
    expect(studio.announced).toEqual([['t', 'first']]);
    expect(stored(store, 'kernwell:stickers-unsaid')).toEqual(['t', 'first']);

    const next = fakePage(store);
    createStickers(next).start();
    vi.advanceTimersByTime(1200);
    expect(next.said).toEqual([['t', 'first']]);
    expect(stored(store, 'kernwell:stickers-unsaid')).toEqual([]);
    expect(pillText(['t', 'first'])).toEqual({ count: '2 new stickers', title: 'Bowed in and 1 other', how: 'Practise on one day, or draw your first letter.', see: 'See them' });
    expect(pillText(['t'])).toMatchObject({ count: 'New sticker', title: 'Bowed in', see: 'See it' });
    expect(pillText(['t', 'first', 'pim'])?.title).toBe('Bowed in and 2 others');
  });

  test('a page that is not shown says nothing and keeps the queue until it is shown', () => {
    vi.useFakeTimers();
    const store = seed({ 'kernwell:stickers-unsaid': ['pim', 'nope', 'pim'], 'kernwell:flags': { typed: 1 } });
    const hidden = fakePage(store, { shown: false });
    const s = createStickers(hidden);
    s.start();
    vi.advanceTimersByTime(1200);
    expect(hidden.said).toEqual([]);
    expect(stored(store, 'kernwell:stickers-unsaid')).toEqual(['pim', 'nope', 'pim', 'keycap'].filter((k, i, a) => k !== 'nope' && a.indexOf(k) === i));
    hidden.shown = true;
    s.shownChanged();
    expect(hidden.said).toEqual([['pim', 'keycap']]);
    expect(stored(store, 'kernwell:stickers-unsaid')).toEqual([]);
  });

  test('a sticker earned while leaving a page is said on the next page', () => {
    vi.useFakeTimers();
    const store = new MemoryStorage();
    const first = fakePage(store);
    const s = createStickers(first);
    s.flag('pim');
    s.leave();
    expect(first.said).toEqual([]);
    expect(stored(store, 'kernwell:stickers-unsaid')).toEqual(['pim']);
    vi.advanceTimersByTime(1000);
    expect(first.announced).toEqual([['pim']]);
    const next = fakePage(store);
    createStickers(next).start();
    vi.advanceTimersByTime(1200);
    expect(next.said).toEqual([['pim']]);
  });

  test('a quiet check earns and tells the page, but says nothing and queues nothing', () => {
    const store = seed({ 'kernwell:flags': { pim: 1 } });
    const page = fakePage(store);
    expect(createStickers(page).check(true)).toEqual(['pim']);
    expect(page.said).toEqual([]);
    expect(store.getItem('kernwell:stickers-unsaid')).toBeNull();
    expect(page.announced).toEqual([['pim']]);
  });

  test('earning 25 stickers earns "collector" in the same check', () => {
    const flags = Object.fromEntries(LIST.filter((s) => 'flag' in s.rule && s.rule.flag[0] === s.key).slice(0, 25).map((s) => [s.key, 1]));
    const s = createStickers(fakePage(seed({ 'kernwell:flags': flags })));
    const fresh = s.check();
    // The 25 flags earn 25 stickers and "inviter" with "invite"; then the count earns "collector".
    expect(fresh.slice(0, -1)).toEqual(LIST.filter((x) => x.key in flags || x.key === 'inviter').map((x) => x.key));
    expect(fresh[fresh.length - 1]).toBe('collector');
  });
});

// ---- two pages over one storage ----

describe('two pages writing at once', () => {
  test('a place frame and the studio flag different stickers in the same moment: both stay earned, with their earliest times', () => {
    const store = new MemoryStorage();
    const place = fakePage(store, { t: NOON });
    const studio = fakePage(store, { t: NOON + 400, studio: true });
    const a = createStickers(place);
    const b = createStickers(studio);
    // Each page read the stored objects before the other wrote.
    void a.earned;
    void b.earned;
    a.flag('pim');
    b.flag('typed');
    b.bump('undoN', 3);
    a.bump('undoN', 2);
    a.mark('rooms', 'pen');
    b.mark('rooms', 'studio');
    expect(b.check()).toEqual(['pim', 'keycap']);
    expect(a.check()).toEqual([]);
    expect(stored(store, 'kernwell:stickers')).toEqual({ pim: NOON + 400, keycap: NOON + 400 });
    expect(stored(store, 'kernwell:flags')).toEqual({ pim: NOON, typed: NOON + 400, undoN: 5, rooms: { pen: NOON, studio: NOON + 400 } });
    expect(stored(store, 'kernwell:stickers-unsaid')).toEqual(['pim', 'keycap']);
  });

  test('an earned sticker keeps its earliest time and the unsaid queue is an ordered union', () => {
    const store = seed({ 'kernwell:stickers': { pim: NOON + 9000 }, 'kernwell:stickers-unsaid': ['pim'] });
    const early = fakePage(store, { t: NOON, studio: true });
    const s = createStickers(early);
    // Another page stored "pim" later than this page saw it hold; this page's time is earlier but pim is earned already.
    s.flag('typed');
    s.check();
    expect(stored(store, 'kernwell:stickers')).toEqual({ pim: NOON + 9000, keycap: NOON });
    expect(stored(store, 'kernwell:stickers-unsaid')).toEqual(['pim', 'keycap']);
  });

  test('`earned` follows what other pages store', () => {
    const store = new MemoryStorage();
    const a = createStickers(fakePage(store));
    const b = createStickers(fakePage(store));
    b.flag('pim');
    b.check();
    expect(a.earned).toEqual({});
    a.storageChanged('kernwell:stickers');
    expect(a.earned).toEqual({ pim: NOON });
  });
});

// ---- moments every page marks ----

describe('moments', () => {
  const moments = (store: MemoryStorage, path: string, search = '', o: { standalone?: boolean; t?: number } = {}) => {
    vi.useFakeTimers();
    const page = fakePage(store, { t: o.t });
    const s = createStickers(page);
    const session = new MemoryStorage();
    const toasts: unknown[][] = [];
    markMoments(s, page, { path, search, standalone: !!o.standalone, session: () => session, toast: (...a) => { toasts.push(a); } });
    return { s, page, session, toasts };
  };

  test('a room the page is, an installed app and the values page after 8000 ms', () => {
    const store = new MemoryStorage();
    moments(store, '/ranks.html', '', { standalone: true });
    moments(store, '/studio.html');
    moments(store, '/index.html');
    expect(stored(store, 'kernwell:flags')).toMatchObject({ rooms: { ranks: NOON, studio: NOON }, homescreen: NOON });
    const { page } = moments(store, '/values.html');
    vi.advanceTimersByTime(7999);
    expect(page.announced.flat()).not.toContain('rubric');
    vi.advanceTimersByTime(251);
    expect(page.announced.flat()).toContain('rubric');
  });

  test.each([
    ['?from=ada_l.x-1', 'ada_l.x-1'],
    ['?from=%3Cb%3Eeve%3C%2Fb%3E', 'beveb'],
    ['?from=' + 'a'.repeat(40), 'a'.repeat(24)],
  ])('an invite %s keeps the cleaned handle and says so after 900 ms', (search, handle) => {
    const store = new MemoryStorage();
    const { session, toasts } = moments(store, '/index.html', search);
    expect(store.getItem('kernwell:from')).toBe(handle);
    expect(session.getItem('kernwell:from')).toBe(handle);
    vi.advanceTimersByTime(899);
    expect(toasts).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(toasts).toEqual([['@' + handle + ' invited you.', 'Join and you both get a sticker.', 'invited', 4200]]);
  });

  test.each(['?from=home', '?from=%F0%9F%98%80%20!', '?from=', '?fro=ada'])('%s stores nothing and says nothing', (search) => {
    const store = new MemoryStorage();
    const { session, toasts } = moments(store, '/index.html', search);
    vi.advanceTimersByTime(2000);
    expect(store.getItem('kernwell:from')).toBeNull();
    expect(session.getItem('kernwell:from')).toBeNull();
    expect(toasts).toEqual([]);
  });

  test.each([
    ['a profile with a name, seen yesterday', { 'kernwell:profile': { name: 'Ada' }, 'kernwell:last-day': '2026-03-09' }, true],
    ['a profile with a handle', { 'kernwell:profile': { handle: 'ada' }, 'kernwell:last-day': '2026-02-01' }, true],
    ['the flag "verified"', { 'kernwell:flags': { verified: 1 }, 'kernwell:last-day': '2026-03-09' }, true],
    ['seen today already', { 'kernwell:profile': { name: 'Ada' }, 'kernwell:last-day': '2026-03-10' }, false],
    ['never seen before', { 'kernwell:profile': { name: 'Ada' } }, false],
    ['a profile with empty names', { 'kernwell:profile': { name: '  ', handle: '' }, 'kernwell:last-day': '2026-03-09' }, false],
    ['a profile that is an array', { 'kernwell:profile': ['Ada'], 'kernwell:last-day': '2026-03-09' }, false],
    ['a last day that is no date', { 'kernwell:profile': { name: 'Ada' }, 'kernwell:last-day': 'yesterday' }, false],
  ])('returning: %s → %s', (_name, o, flagged) => {
    const store = seed(Object.fromEntries(Object.entries(o).map(([k, v]) => [k, k === 'kernwell:last-day' ? String(v) : v])));
    moments(store, '/daily.html');
    const flags = stored(store, 'kernwell:flags') as Record<string, unknown>;
    expect('returning' in flags).toBe(flagged);
    expect(store.getItem('kernwell:last-day')).toBe('2026-03-10');
  });
});

// ---- the account's copy ----

describe('the account\'s copy', () => {
  test.each([
    ['no accounts service', () => undefined],
    ['the application\'s closed service', () => ({ url: '', anonKey: '' })],
    ['an address without a session', () => ({ url: 'https://accounts.example', anonKey: 'k' })],
  ])('%s: both calls resolve with nothing and send nothing', async (_name, config) => {
    const fetch = vi.fn();
    vi.stubGlobal('fetch', fetch);
    const sync = createSync({ config, session: () => null });
    await expect(sync.sync()).resolves.toBeUndefined();
    await expect(sync.counts()).resolves.toBeUndefined();
    expect(fetch).not.toHaveBeenCalled();
    vi.unstubAllGlobals();
  });
});

export type { StickerEngine };
