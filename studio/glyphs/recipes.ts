// How characters are composed from others, and the base letters kerning follows.
import { DECOMPOSITIONS } from './unicode-tables';
import type { Recipe } from './types';

/** Combining marks and the spacing forms the accented letters are built with. */
export const SPACING_MARK: ReadonlyMap<number, number> = new Map([
  [0x0300, 0x0060], // grave
  [0x0301, 0x00b4], // acute
  [0x0302, 0x02c6], // circumflex
  [0x0303, 0x02dc], // tilde
  [0x0308, 0x00a8], // dieresis
  [0x030a, 0x02da], // ring
  [0x0327, 0x00b8], // cedilla (also the comma-below letters Unicode decomposes with it)
  [0x0304, 0x00af], // macron
  [0x0306, 0x02d8], // breve
  [0x0328, 0x02db], // ogonek
  [0x030c, 0x02c7], // caron
  [0x0307, 0x02d9], // dot above
  [0x030b, 0x02dd], // double acute
]);

const DOTLESS_I = 0x0131;
const DOTLESS_J = 0x0237;
const ON_DOTLESS_I = new Set([0xec, 0xed, 0xee, 0xef, 0x129, 0x12b, 0x12d]);
const CARON_LETTERS = new Set([0x10f, 0x13d, 0x13e, 0x165]);

const c = (s: string): number => s.codePointAt(0) as number;

const TABLE: [number, Recipe][] = [
  [0xaa, { kind: 'sup', ch: c('a') }],
  [0xb2, { kind: 'sup', ch: c('2') }],
  [0xb3, { kind: 'sup', ch: c('3') }],
  [0xb9, { kind: 'sup', ch: c('1') }],
  [0xba, { kind: 'sup', ch: c('o') }],
  [0xbc, { kind: 'frac', num: c('1'), den: c('4') }],
  [0xbd, { kind: 'frac', num: c('1'), den: c('2') }],
  [0xbe, { kind: 'frac', num: c('3'), den: c('4') }],
  [0xb7, { kind: 'xf', ch: c('.'), mode: 'mid' }],
  [0xd7, { kind: 'xf', ch: c('+'), mode: 'rot45' }],
  [0x10f, { kind: 'caron', base: c('d') }],
  [0x13d, { kind: 'caron', base: c('L') }],
  [0x13e, { kind: 'caron', base: c('l') }],
  [0x165, { kind: 'caron', base: c('t') }],
  [0x132, { kind: 'row', list: [c('I'), c('J')] }],
  [0x133, { kind: 'row', list: [c('i'), c('j')] }],
  [0x13f, { kind: 'row', list: [c('L'), 0xb7] }],
  [0x140, { kind: 'row', list: [c('l'), 0xb7] }],
  [0x149, { kind: 'row', list: [0x2019, c('n')] }],
  [0x2c6, { kind: 'same', ch: c('^') }],
  [0x2dc, { kind: 'same', ch: c('~') }],
  [0x2013, { kind: 'stretch', ch: c('-'), target: 420 }],
  [0x2014, { kind: 'stretch', ch: c('-'), target: 900 }],
  [0x2018, { kind: 'xf', ch: c(','), mode: 'top180' }],
  [0x2019, { kind: 'xf', ch: c(','), mode: 'top' }],
  [0x201a, { kind: 'same', ch: c(',') }],
  [0x201c, { kind: 'row', list: [0x2018, 0x2018] }],
  [0x201d, { kind: 'row', list: [0x2019, 0x2019] }],
  [0x201e, { kind: 'row', list: [c(','), c(',')] }],
  [0x2026, { kind: 'row', list: [c('.'), c('.'), c('.')] }],
  [0x2044, { kind: 'same', ch: c('/') }],
  [0x2212, { kind: 'stretch', ch: c('-'), target: 'plus' }],
];

function buildRecipes(): Map<number, Recipe> {
  const out = new Map<number, Recipe>();
  for (const [cp, base, comb] of DECOMPOSITIONS) {
    if (CARON_LETTERS.has(cp)) continue;
    const mark = SPACING_MARK.get(comb);
    if (mark === undefined) continue;
    let b = base;
    if (ON_DOTLESS_I.has(cp)) b = DOTLESS_I;
    else if (cp === 0x135) b = DOTLESS_J;
    out.set(cp, { kind: 'mark', base: b, mark });
  }
  for (const [cp, r] of TABLE) out.set(cp, r);
  return out;
}

const RECIPES = buildRecipes();

/** Every recipe, keyed by code point. */
export function allRecipes(): ReadonlyMap<number, Recipe> {
  return RECIPES;
}

/** The recipe of a character, or null. */
export function recipeOf(cp: number): Recipe | null {
  return RECIPES.get(cp) ?? null;
}

/** The characters a recipe needs, in order. */
export function partsOf(r: Recipe): number[] {
  switch (r.kind) {
    case 'mark': return [r.base, r.mark];
    case 'caron': return [r.base, 0x2019];
    case 'row': return [...r.list];
    case 'sup': case 'xf': case 'same': return [r.ch];
    case 'frac': return [r.num, 0x2044, r.den];
    case 'stretch': return r.target === 'plus' ? [r.ch, 0x2b] : [r.ch];
  }
}

/** The base letter kerning follows: the base of a mark or caron recipe (i and j for the dotless forms). */
export function baseLetter(cp: number): number | null {
  const r = RECIPES.get(cp);
  if (!r || (r.kind !== 'mark' && r.kind !== 'caron')) return null;
  if (r.base === DOTLESS_I) return 0x69;
  if (r.base === DOTLESS_J) return 0x6a;
  return r.base;
}
