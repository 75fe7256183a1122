// The step screens' rules, apart from the page: typed pairs and features, presets,
// the count and summary lines, the missing characters, the guides, a line set in
// the font, and starting a new font.
import { describe, expect, it, vi } from 'vitest';
import { newProject } from '../../shared/library/project';
import type { FontProject, PimLibraryApi } from '../../shared/library/types';
import { createGlyphEngine } from '../glyphs/engine';
import type { ProjectLike } from '../glyphs/types';
import type { KernwellApi } from '../engine/types';
import { letterGlyphs } from '../../tests/pages/steps-support';
import { countLine, presetCount, presetOn } from './characters';
import { setBase, toggleWeight } from './family';
import { GUIDES, guideOf, guidePatch, guideSentence } from './data';
import { MSG_ALT_DUP, MSG_ALT_LEN, MSG_LIG_DUP, MSG_LIG_LEN, addAlternate, addLigature, ligatureLine } from './features';
import { MSG_DRAW_BOTH, MSG_LISTED, MSG_TWO, addCommonPairs, addPair, pairsHeading, readPair } from './kerning';
import { setLine } from './line';
import { KEPT_SUFFIX, MSG_KEEP_FAILED, startNewFont } from './newfont';
import { missingChars, summaryLines } from './trydownload';
import { cutChars } from './ui';

const project = (over: Partial<FontProject> = {}): FontProject => ({ ...newProject(), glyphs: letterGlyphs() as FontProject['glyphs'], ...over });

describe('typed kerning pairs', () => {
  it.each([
    ['AV', [65, 86]], [' To ', [84, 111]], ['A😀', [65, 0x1f600]],
    ['AVA', null], ['A', null], ['A\uD800', null], ['\uDC00V', null], ['A V', null], ['A\u0007', null],
  ] as const)('%j reads as %j', (text, want) => {
    expect(readPair(text)).toEqual(want);
  });

  it('refuses, in order, a wrong length, undrawn letters and a listed pair; adds at the top with -40', () => {
    const p = project({ kern: [{ a: 84, b: 111, v: -60 }] });
    const has = (cp: number): boolean => cp !== 90;
    expect(addPair(p, 'AVA', has)).toBe(MSG_TWO);
    expect(addPair(p, 'AZ', has)).toBe(MSG_DRAW_BOTH);
    expect(addPair(p, 'To', has)).toBe(MSG_LISTED);
    expect(addPair(p, 'AV', has)).toBeNull();
    expect(p.kern).toEqual([{ a: 65, b: 86, v: -40 }, { a: 84, b: 111, v: -60 }]);
  });

  it('common pairs: only drawn ones, appended once', () => {
    const p = project({ kern: [{ a: 65, b: 86, v: -10 }] });
    const drawn = new Set('AVTWYaeoy.,'.split('').map((c) => c.codePointAt(0)));
    const n = addCommonPairs(p, (cp) => drawn.has(cp));
    expect(n).toBeGreaterThan(5);
    expect(p.kern![0]).toEqual({ a: 65, b: 86, v: -10 });
    expect(p.kern!.slice(1).every((k) => k.v === -40 && drawn.has(k.a) && drawn.has(k.b))).toBe(true);
    expect(addCommonPairs(p, (cp) => drawn.has(cp))).toBe(0);
    expect([pairsHeading(0), pairsHeading(1), pairsHeading(2)]).toEqual(['Pairs', '1 pair', '2 pairs']);
  });
});

describe('ligatures and alternates', () => {
  it('refuse the wrong lengths and repeats, and take ids of seven base-36 characters', () => {
    const p = project({ ligs: [], alts: [] });
    expect(addLigature(p, 'ﬁ')).toBe(MSG_LIG_LEN);
    expect(addLigature(p, 'ffiff')).toBe(MSG_LIG_LEN);
    expect(addLigature(p, 'f\uD800')).toBe(MSG_LIG_LEN);
    expect(addLigature(p, 'fi')).toBeNull();
    expect(addLigature(p, 'fi')).toBe(MSG_LIG_DUP);
    expect(addLigature(p, 'ffi')).toBeNull();
    expect(addAlternate(p, 'ab')).toBe(MSG_ALT_LEN);
    expect(addAlternate(p, '')).toBe(MSG_ALT_LEN);
    expect(addAlternate(p, 'ŋ')).toBeNull();
    expect(addAlternate(p, 'ŋ')).toBe(MSG_ALT_DUP);
    for (const x of [...p.ligs!, ...p.alts!]) expect(x.id).toMatch(/^[0-9a-z]{7}$/);
    expect(p.ligs!.map((l) => l.seq)).toEqual([[102, 105], [102, 102, 105]]);
  });

  it('a ligature of letters not yet drawn says so', () => {
    const p = project();
    expect(ligatureLine(p, [102, 105], () => true)).toBe('f_i. Replaces fi.');
    expect(ligatureLine(p, [102, 0x6a], (cp) => cp !== 0x6a)).toBe('f_j. Replaces fj; draw its letters first.');
  });
});

describe('characters', () => {
  it('a preset is on only with exactly its sets', () => {
    const en = { upper: true, lower: true, digits: true, punct: true, symbols: true, pim: true };
    expect(presetOn('en', en)).toBe(true);
    expect(presetOn('en', { ...en, math: true })).toBe(false);
    expect(presetOn('en', { ...en, pim: false })).toBe(false);
    expect(presetOn('west', en)).toBe(false);
    expect(presetCount('en')).toBe(112);
    expect(presetCount('all')).toBeGreaterThan(presetCount('eu'));
  });

  it('the count line, with and without building from parts', () => {
    const p = project({ glyphs: {} });
    expect(countLine([65, 0xc0, 0xc1], p)).toBe('3 characters, plus the space. 2 of them are built from parts, so you draw about 1.');
    expect(countLine([65, 0xc0], { ...p, auto: false })).toBe('2 characters, plus the space.');
  });
});

describe('try and download', () => {
  const facts = { family: 'Hand', styles: ['Regular', 'Bold'], total: 30, drawn: 20, built: 9, todo: 1, pairs: 1, ligs: 0, alts: 2 };

  it('the summary in the singular and the plural', () => {
    expect(summaryLines(facts)).toEqual([
      'Hand: 2 styles (Regular, Bold).',
      '30 characters and the space: 20 drawn, 9 built from parts.',
      '1 kerning pair, 2 alternates.',
      "1 of the characters you picked isn't drawn yet. Apps will show a standard font for it.",
    ]);
    const many = summaryLines({ ...facts, styles: ['Regular'], todo: 3, pairs: 0, alts: 0, ligs: 1 });
    expect(many[0]).toBe('Hand: 1 style (Regular).');
    expect(many[2]).toBe('1 ligature.');
    expect(many[3]).toBe("3 of the characters you picked aren't drawn yet. Apps will show a standard font for them.");
    expect(summaryLines({ ...facts, todo: 0, pairs: 0, alts: 0 })).toHaveLength(2);
  });

  it('missing characters: spaces aside, each once, at most 80', () => {
    expect(missingChars('ab a\u00a0b\nc😀', (cp) => cp === 98)).toEqual(['a', 'c', '😀']);
    const many = Array.from({ length: 200 }, (_, i) => String.fromCodePoint(0x4e00 + i)).join('');
    expect(missingChars(many, () => false)).toHaveLength(80);
  });
});

describe('style guides', () => {
  it('the serif guide sets its lines, room and nib; the mono guide its width', () => {
    const serif = guidePatch(guideOf('serif')!, { tool: 'pen', size: 90, angle: 10, smooth: 40 });
    expect(serif).toEqual({ m: { asc: 760, cap: 660, x: 430, desc: -230 }, side: 45, mono: false, draw: { tool: 'nib', size: 110, angle: 30, smooth: 40 } });
    const mono = guidePatch(guideOf('mono')!, { angle: 10 });
    expect([mono.mono, mono.monoW, (mono.draw as { angle: number }).angle]).toEqual([true, 600, 10]);
    expect(guideSentence(guideOf('script')!)).toBe(' an x-height of 360 and a cap height of 720, 5 units of space beside each letter, and a brush.');
    expect(GUIDES).toHaveLength(8);
    for (const g of GUIDES) expect(g.stack).toMatch(/(Arial|Georgia|Courier New).*, (sans-serif|serif|monospace|cursive)$/);
  });
});

describe('a line set in the font', () => {
  it('lays characters by advance, spaces by the word space, kerns explicit pairs and skips the undrawn', () => {
    const p = project({ word: 300, kern: [{ a: 65, b: 86, v: -40 }] });
    const e = createGlyphEngine(p as ProjectLike);
    const adv = (cp: number): number => e.outlineOf(cp)!.adv;
    expect(setLine(e, p, '400', 'AV').width).toBe(adv(65) + adv(86) - 40);
    expect(setLine(e, p, '400', 'VA').width).toBe(adv(65) + adv(86));
    expect(setLine(e, p, '400', 'A Z\u00a0A').width).toBe(2 * adv(65) + 600);
    expect(setLine(e, { ...p, mono: true, monoW: 500 }, '400', ' ').width).toBe(500);
    const s = setLine(e, p, '400', 'i');
    expect(s.viewBox).toEqual([-20, -820, 240, 1040]);
  });

  it('draws the underline and the strikethrough bars across the line', () => {
    const p = project({ ulPos: -120, ulThick: 30, stPos: null, stThick: 40 });
    const e = createGlyphEngine(p as ProjectLike);
    const w = Math.max(200, setLine(e, p, '400', 'H').width);
    expect(setLine(e, p, '400', 'H', { underline: true }).d).toContain(`M0 120H${w}V150H0Z`);
    expect(setLine(e, p, '400', 'H', { strike: true }).d).toContain(`M0 -270H${w}V-230H0Z`);
    // Italic and grown styles set too.
    const fam = project({ fam: { base: 400, weights: [300, 400], italic: true, slant: 20, delta: { 300: -80 } } });
    const fe = createGlyphEngine(fam as ProjectLike);
    expect(setLine(fe, fam, '300i', 'Hamburgefonstiv 123').d.length).toBeGreaterThan(500);
  });
});

describe('starting a new font', () => {
  function fakeK(p: FontProject) {
    const toasts: string[] = [];
    const K = {
      flush: vi.fn(), state: () => p, familyName: () => (p.name ?? '').trim() || 'Untitled',
      toast: (t: string) => toasts.push(t), blank: () => newProject(), load: vi.fn(),
    } as unknown as KernwellApi;
    return { K, toasts };
  }

  it('keeps a deep copy first, then starts; the kept line shows 60 ms later', async () => {
    vi.useFakeTimers();
    const p = project({ name: 'Ada Hand' });
    const { K, toasts } = fakeK(p);
    const put = vi.fn(async (x: FontProject) => ({ id: 'p1', name: x.name!, savedAt: 1, drawn: 1, data: x }));
    const after = vi.fn();
    expect(await startNewFont(K, { put } as unknown as PimLibraryApi, after)).toBe(true);
    expect(put.mock.calls[0][0]).not.toBe(p);
    expect(put.mock.calls[0][0]).toEqual(p);
    expect(K.load).toHaveBeenCalledTimes(1);
    expect(after).toHaveBeenCalled();
    expect(toasts).toEqual([]);
    vi.advanceTimersByTime(60);
    expect(toasts).toEqual(['Ada Hand' + KEPT_SUFFIX]);
    vi.useRealTimers();
  });

  it.each([
    ['the library refusing', { put: async () => { throw new Error('slow'); } }],
    ['the library keeping nothing', { put: async () => null }],
    ['no library at all', null],
  ])('stays open on %s', async (_, lib) => {
    const p = project({ name: 'Open' });
    const { K, toasts } = fakeK(p);
    expect(await startNewFont(K, lib as unknown as PimLibraryApi)).toBe(false);
    expect(K.load).not.toHaveBeenCalled();
    expect(toasts).toEqual([MSG_KEEP_FAILED]);
  });

  it('an empty project needs no keeping', async () => {
    const { K, toasts } = fakeK({ ...newProject() });
    expect(await startNewFont(K, null)).toBe(true);
    expect(K.load).toHaveBeenCalled();
    expect(toasts).toEqual([]);
  });

  it('cuts text by character, not by UTF-16 unit', () => {
    expect(cutChars('😀'.repeat(45), 40)).toBe('😀'.repeat(40));
    expect(cutChars('A😀B', 2)).toBe('A😀');
  });
});

describe('the family', () => {
  it('a new base joins the weights and becomes the style drawn; the base never switches off', () => {
    const p = project({ fam: { base: 400, weights: [400, 700], italic: false, slant: 12, delta: { 700: 20 } }, edit: '700' });
    setBase(p, 300);
    expect([p.fam!.base, p.fam!.weights, p.edit, p.fam!.delta]).toEqual([300, [300, 400, 700], '300', { 700: 20 }]);
    toggleWeight(p, 300);
    expect(p.fam!.weights).toEqual([300, 400, 700]);
    toggleWeight(p, 700);
    toggleWeight(p, 900);
    expect(p.fam!.weights).toEqual([300, 400, 900]);
  });
});
