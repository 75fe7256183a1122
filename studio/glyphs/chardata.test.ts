import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  AGLFN, CHAR_SETS, DECOMPOSITIONS, PRESETS, allRecipes, baseLetter, cpOfStandardName, glyphName, keyName, partsOf,
  presetSets, recipeOf, setOf, styleList, weightName,
} from './index';

const cp = (s: string): number => s.codePointAt(0) as number;
const hasFontTools = (() => {
  try {
    execFileSync('/usr/bin/python3', ['-c', 'import fontTools.agl'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
})();

describe('character sets', () => {
  it('has the sets in order with their counts and no repeats inside a set', () => {
    const counts = Object.fromEntries(CHAR_SETS.map((s) => [s.key, s.cps.length]));
    expect(counts).toEqual({
      upper: 26, lower: 26, digits: 10, punct: 18, symbols: 14, pim: 18,
      l1letters: 62, l1symbols: 32, accents: 10, exta: 127, math: 7, currency: 6,
    });
    for (const s of CHAR_SETS) expect(new Set(s.cps).size).toBe(s.cps.length);
  });

  it.each([
    ['A', 'upper'], ['`', 'symbols'], ['\\', 'punct'], ['×', 'l1symbols'], ['ı', 'accents'], ['Ł', 'exta'], ['€', 'pim'], ['₿', 'currency'],
  ])('%s belongs to %s', (ch, key) => {
    expect(setOf(cp(ch))).toBe(key);
  });

  it('keeps the punctuation and symbols in their stated order', () => {
    const s = (k: string): string => String.fromCodePoint(...(CHAR_SETS.find((x) => x.key === k)?.cps ?? []));
    expect(s('punct')).toBe('.,:;!?\'"-()[]{}/\\_');
    expect(s('symbols')).toBe('@&#*%$+=<>^`|~');
    expect(s('l1symbols').endsWith('×÷')).toBe(true);
    expect(s('l1symbols')).not.toContain('\u00ad');
  });

  it('presets switch on exactly their sets', () => {
    expect(PRESETS.map((p) => p.key)).toEqual(['en', 'west', 'eu', 'all']);
    const on = (k: string): string[] => Object.entries(presetSets(k) ?? {}).filter(([, v]) => v).map(([n]) => n);
    expect(on('en')).toEqual(['upper', 'lower', 'digits', 'punct', 'symbols', 'pim']);
    expect(on('eu')).toEqual([...on('west'), 'exta']);
    expect(on('all')).toHaveLength(12);
    expect(presetSets('nope')).toBeNull();
  });
});

describe('generated tables', () => {
  it('carries the whole glyph list and the decompositions', () => {
    expect(AGLFN).toHaveLength(586);
    expect(DECOMPOSITIONS).toHaveLength(161);
  });

  it.skipIf(!hasFontTools)('is what the generator writes now', () => {
    const dir = mkdtempSync(join(tmpdir(), 'charset-'));
    const out = join(dir, 'tables.ts');
    execFileSync('/usr/bin/python3', ['tools/charset/gen_tables.py', out], { cwd: join(__dirname, '..', '..') });
    expect(existsSync(out)).toBe(true);
    expect(readFileSync(out, 'utf8')).toBe(readFileSync(join(__dirname, 'unicode-tables.ts'), 'utf8'));
  });
});

describe('glyph names', () => {
  it.each([
    [0x41, 'A'], [0xc1, 'Aacute'], [0x131, 'dotlessi'], [0x27, 'quotesingle'], [0x20ac, 'Euro'], [0xb7, 'periodcentered'],
    [0x110, 'Dcroat'], [0x13f, 'Ldot'], [0x149, 'napostrophe'], [0x17f, 'longs'], [0x20, 'space'],
    [0x122, 'uni0122'], [0x237, 'uni0237'], [0xb2, 'uni00B2'], [0x20bf, 'uni20BF'], [0x2260, 'notequal'], [0xe000, 'uniE000'], [0x1f600, 'u1F600'],
  ])('U+%s is %s', (c, name) => {
    expect(glyphName(c)).toBe(name);
  });

  it('takes the project name over the standard one and finds names back', () => {
    expect(glyphName(0x41, { names: { '65': 'Alpha' } })).toBe('Alpha');
    expect(cpOfStandardName('Eacute')).toBe(0xc9);
    expect(cpOfStandardName('eacute')).toBe(0xe9);
    expect(cpOfStandardName('EACUTE')).toBe(0xc9);
    expect(cpOfStandardName('EACUTE', false)).toBeNull();
    expect(cpOfStandardName('uni0122')).toBe(0x122);
    expect(cpOfStandardName('Gcommaaccent')).toBeNull();
    expect(cpOfStandardName('uniD800')).toBeNull();
  });

  it('names ligatures and alternates', () => {
    const p = { ligs: [{ id: 'l1', seq: [0x66, 0x69], g: null }], alts: [{ id: 'a1', cp: 0x61, g: null }] };
    expect(keyName('x:l1', p)).toBe('f_i');
    expect(keyName('x:a1', p)).toBe('a.ss01');
    expect(keyName('x:zz', p)).toBeNull();
    expect(keyName(0xe9, p)).toBe('eacute');
  });
});

describe('recipes', () => {
  const marks = [...allRecipes().values()].filter((r) => r.kind === 'mark');

  it('has 157 mark rows and the listed others', () => {
    expect(marks).toHaveLength(157);
    expect(allRecipes().size).toBe(157 + 32);
  });

  it.each([
    ['é', { kind: 'mark', base: cp('e'), mark: 0xb4 }],
    ['Ģ', { kind: 'mark', base: cp('G'), mark: 0xb8 }],
    ['í', { kind: 'mark', base: 0x131, mark: 0xb4 }],
    ['ĭ', { kind: 'mark', base: 0x131, mark: 0x2d8 }],
    ['ĵ', { kind: 'mark', base: 0x237, mark: 0x2c6 }],
    ['ď', { kind: 'caron', base: cp('d') }],
    ['Ą', { kind: 'mark', base: cp('A'), mark: 0x2db }],
    ['½', { kind: 'frac', num: cp('1'), den: cp('2') }],
    ['—', { kind: 'stretch', ch: cp('-'), target: 900 }],
    ['”', { kind: 'row', list: [0x2019, 0x2019] }],
  ])('%s', (ch, r) => {
    expect(recipeOf(cp(ch))).toEqual(r);
  });

  it('derives parts from the kind', () => {
    expect(partsOf({ kind: 'frac', num: 1, den: 2 })).toEqual([1, 0x2044, 2]);
    expect(partsOf({ kind: 'caron', base: 100 })).toEqual([100, 0x2019]);
    expect(partsOf({ kind: 'stretch', ch: 45, target: 'plus' })).toEqual([45, 0x2b]);
    expect(partsOf({ kind: 'stretch', ch: 45, target: 420 })).toEqual([45]);
  });

  it.each([['é', 'e'], ['í', 'i'], ['ĵ', 'j'], ['ť', 't'], ['Ç', 'C']])('%s kerns as %s', (a, b) => {
    expect(baseLetter(cp(a))).toBe(cp(b));
  });
  it('has no base letter for other recipes or plain letters', () => {
    expect(baseLetter(cp('½'))).toBeNull();
    expect(baseLetter(cp('e'))).toBeNull();
  });
});

describe('styles', () => {
  it('lists weights ascending with italics, growth and names', () => {
    const list = styleList({ fam: { base: 400, weights: [700, 300, 400], italic: true, slant: 12, delta: { '700': 30 } } });
    expect(list.map((s) => [s.key, s.delta, s.slant, s.name])).toEqual([
      ['300', -10, 0, 'Light'], ['300i', -10, 12, 'Light Italic'],
      ['400', 0, 0, 'Regular'], ['400i', 0, 12, 'Italic'],
      ['700', 30, 0, 'Bold'], ['700i', 30, 12, 'Bold Italic'],
    ]);
    expect(styleList({ fam: { base: 400, weights: [], italic: false } }).map((s) => s.key)).toEqual(['400']);
  });
  it('names unknown weights by number', () => {
    expect(weightName(350)).toBe('350');
    expect(weightName(900)).toBe('Black');
  });
});
