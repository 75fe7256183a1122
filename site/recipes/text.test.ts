import { describe, expect, it } from 'vitest';
import { houseRecipes } from './house-data';
import { PimRecipes as R } from './recipes';
import type { Rule } from './types';

const { recipes: HOUSE } = houseRecipes();
const BOOK = Object.fromEntries(HOUSE.map((r) => [r.id, r]));
const DEFAULTS = { font: 'nib', x: 0.08, y: 0.06, z: 0, shade: 'mid', moves: 'with', lag: 0 };

describe('shadow', () => {
  it.each([
    ['', DEFAULTS],
    ['nib 0.1', { ...DEFAULTS, x: 0.1, y: 0.1 }],
    ['nib 0.1em 0.08em depth -0.3 light lag 280 still', { ...DEFAULTS, x: 0.1, y: 0.08, z: -0.3, shade: 'light', moves: 'still', lag: 0 }],
    ['textura -0.05em 0.1 dark lag 280', { ...DEFAULTS, font: 'textura', x: -0.05, y: 0.1, shade: 'dark', moves: 'later', lag: 280 }],
    ['open:DM+Serif+Display later', { ...DEFAULTS, font: 'open:DM+Serif+Display', moves: 'later' }],
    ['/fonts/mine.json', { ...DEFAULTS, font: '/fonts/mine.json' }],
    ['https://example.org/a.json 0', { ...DEFAULTS, font: 'https://example.org/a.json', x: 0, y: 0 }],
    ['dark 0.2em', { ...DEFAULTS, shade: 'dark', x: 0.2, y: 0.2 }],
    ['nib 1e-1em 5E-2 depth -3e-1 lag 2.5e2', { ...DEFAULTS, x: 0.1, y: 0.05, z: -0.3, moves: 'later', lag: 250 }],
  ])('reads %j', (text, shadow) => {
    expect(R.shadow(text)).toEqual(shadow);
  });

  it.each([
    ['three numbers', 'nib 0.1 0.1 0.1', [`The shadow can't read "0.1".`]],
    ['an unknown word', 'nib 0.1 glowing', [`The shadow can't read "glowing".`]],
    ['a long unknown word, cut to 20', 'nib abcdefghijklmnopqrstuvwxyz', [`The shadow can't read "abcdefghijklmnopqrst".`]],
    ['depth with no number', 'nib depth', [`The shadow can't read "depth".`]],
    ['lag with no number', 'nib lag later', [`The shadow can't read "lag".`]],
    ['a font it does not know', 'comic 0.1', ['The shadow font is display, nib, textura, self, open:Family+Name or a strokes file.']],
    ['an offset too far, and a depth toward the reader', 'nib 0.3 depth 0.5', ["The shadow's x is from -0.25 to 0.25.", "The shadow's y is from -0.25 to 0.25.", "The shadow's z is from -1 to 0."]],
    ['a lag too long', 'nib lag 700', ["The shadow's lag is from 0 to 600."]],
    ['a lag written with an exponent, too long', 'nib lag 1e9', ["The shadow's lag is from 0 to 600."]],
    ['a depth written with an exponent, too deep', 'nib depth -2e0', ["The shadow's z is from -1 to 0."]],
    ['offsets written with exponents, too far', 'nib 1e9 2E-1em', ["The shadow's x is from -0.25 to 0.25."]],
    ['a number past the largest', 'nib 1e999', ["The shadow's x is from -0.25 to 0.25.", "The shadow's y is from -0.25 to 0.25."]],
    ['a lag followed by a word', 'nib lag soon', [`The shadow's lag needs a number after it, not "soon".`]],
  ])('%s', (_, text, problems) => {
    expect(R.shadow(text)).toEqual({ problems });
  });

  it.each([
    ['not one object', [1], ['A shadow is one object.']],
    ['no object at all', null, ['A shadow is one object.']],
    ['an unknown field, cut to 12', { font: 'nib', blurblurblurblur: 2 }, ['The shadow has an unknown field "blurblurblur".']],
    ['a shade', { shade: 'black' }, ['The shade is light, mid or dark.']],
    ['how it moves', { moves: 'before' }, ['The shadow moves with the word, later or still.']],
    ['an open family too short', { font: 'open:A' }, ['The shadow font is display, nib, textura, self, open:Family+Name or a strokes file.']],
    ['a file that is not a strokes file', { font: '/x.js' }, ['The shadow font is display, nib, textura, self, open:Family+Name or a strokes file.']],
    ['a file address over 200 characters', { font: `https://e.org/${'a'.repeat(182)}.json` }, ['The shadow font is display, nib, textura, self, open:Family+Name or a strokes file.']],
    ['another site written as a path', { font: '//host/x.json' }, ['The shadow font is display, nib, textura, self, open:Family+Name or a strokes file.']],
    ['another site written with a backslash', { font: '/\\host/x.json' }, ['The shadow font is display, nib, textura, self, open:Family+Name or a strokes file.']],
    ['a plain http address', { font: 'http://e.org/x.json' }, ['The shadow font is display, nib, textura, self, open:Family+Name or a strokes file.']],
  ])('an object with %s', (_, input, problems) => {
    expect(R.shadow(input)).toEqual({ problems });
  });

  it('fills in the defaults of an object, and reads a lag as 0 unless it moves later', () => {
    expect(R.shadow({ font: 'display' })).toEqual({ ...DEFAULTS, font: 'display' });
    expect(R.shadow({ lag: 300 })).toEqual(DEFAULTS);
    expect(R.shadow({ lag: 300, moves: 'later' })).toEqual({ ...DEFAULTS, moves: 'later', lag: 300 });
    expect(R.shadow({ font: `https://e.org/${'a'.repeat(181)}.json` })).toMatchObject({ lag: 0 });
  });

  it('treats the same paths alike in a recipe', () => {
    const echo = { ...BOOK['echo-in'], id: 'my-echo' };
    expect(R.validate({ ...echo, shadow: { font: '//host/x.json' } })).toEqual([
      { code: 'shadow', msg: 'The shadow font is display, nib, textura, self, open:Family+Name or a strokes file.' },
    ]);
    expect(R.validate({ ...echo, shadow: { font: '/fonts/x.json' } })).toEqual([]);
  });

  it('gives its defaults as STYLE and each shade its opacity', () => {
    expect(R.STYLE).toEqual(DEFAULTS);
    expect(R.SHADE).toEqual({ light: 0.2, mid: 0.34, dark: 0.5 });
  });
});

describe('rules', () => {
  const parse = (text: string) => R.rules.parse(text, BOOK);
  const rule = (when: string, play: string, who = 'all', often = 'always'): Rule => ({ when, play, who, often }) as Rule;

  it.each([
    ['', []],
    ['   ', []],
    ['press:jump:near:once', [rule('press', 'jump', 'near', 'once')]],
    ['hover:heavy:near press:jump', [rule('hover', 'heavy', 'near'), rule('press', 'jump')]],
    ['HOVER:Heavy', [rule('hover', 'heavy')]],
    ['key-a:nod key-enter:jump key-space:jump key-7:shiver', [rule('key-a', 'nod'), rule('key-enter', 'jump'), rule('key-space', 'jump'), rule('key-7', 'shiver')]],
    ['every-2s:float every-60s:sway', [rule('every-2s', 'float'), rule('every-60s', 'sway')]],
    ['dbl:nod:one:always', [rule('dbl', 'nod', 'one')]],
  ] as Array<[string, Rule[]]>)('parses %j', (text, rules) => {
    expect(parse(text)).toEqual({ rules, problems: [] });
  });

  it.each([
    ['hover', 'hover'],
    ['  DblClick ', 'dblclick'],
    ['type', 'type'],
  ])('hands the older kind %j to the word interactions', (text, legacy) => {
    expect(parse(text)).toEqual({ rules: [], problems: [], legacy });
  });

  it.each([
    ['a single word', 'wiggle', [`"wiggle" isn't a rule. Write when:play, like press:jump.`]],
    ['too many parts', 'hover:heavy:near:once:x', [`"hover:heavy:near:once:x" is when:play, then who and how often if you like.`]],
    ['too few parts among rules', 'press:jump hover', [`"hover" is when:play, then who and how often if you like.`]],
    ['every second', 'every-1s:jump', [`"every-1s" isn't something a word can answer.`]],
    ['every 61 seconds', 'every-61s:jump', [`"every-61s" isn't something a word can answer.`]],
    ['a key of two letters', 'key-ab:jump', [`"key-ab" isn't something a word can answer.`]],
    ['a recipe the library lacks', 'press:moonwalk', [`There's no motion called "moonwalk" in kernwell.js.`]],
    ['a malformed id', 'press:9x', [`There's no motion called "9x" in kernwell.js.`]],
    ['who', 'press:jump:some', ['Who plays is all, near or one.']],
    ['how often', 'press:jump:one:twice', ['How often is always or once.']],
    ['every problem of one rule', 'blink:nope:some:twice', [`"blink" isn't something a word can answer.`, `There's no motion called "nope" in kernwell.js.`, 'Who plays is all, near or one.', 'How often is always or once.']],
  ])('%s', (_, text, problems) => {
    const r = parse(text);
    expect(r.problems).toEqual(problems);
    // A rule with a problem is left out; the others stay.
    expect(r.rules.map((x) => `${x.when}:${x.play}`)).toEqual(text.startsWith('press:jump ') ? ['press:jump'] : []);
  });

  it('keeps the first of two rules for one event', () => {
    expect(parse('hover:heavy hover:jump')).toEqual({ rules: [rule('hover', 'heavy')], problems: ['One rule per event: "hover" has two.'] });
  });

  it('answers at most six things', () => {
    const text = 'hover:heavy press:jump click:shiver dbl:nod hold:heavy drag:jump focus:breathe view:drift-up';
    const r = parse(text);
    expect(r.rules.map((x) => x.when)).toEqual(['hover', 'press', 'click', 'dbl', 'hold', 'drag']);
    expect(r.problems).toEqual(['A word answers at most 6 things.']);
  });

  it('checks only the form of an id when no library is given, and takes lists, sets and tests', () => {
    expect(R.rules.parse('press:anything-new').problems).toEqual([]);
    expect(R.rules.parse('press:mine', ['mine']).problems).toEqual([]);
    expect(R.rules.parse('press:mine', new Set(['yours'])).problems).toHaveLength(1);
    expect(R.rules.parse('press:mine', (id) => id === 'mine').problems).toEqual([]);
    expect(R.rules.parse('press:jump hover:heavy:one', HOUSE).problems).toEqual([]);
    expect(R.rules.parse('press:mine', HOUSE).problems).toHaveLength(1);
  });

  it('writes rules back as text', () => {
    for (const text of ['press:jump:near:once', 'hover:heavy:near press:jump', 'click:shiver:all:once every-5s:float:one']) {
      expect(R.rules.text(parse(text).rules)).toBe(text);
    }
    expect(R.rules.text([rule('press', 'jump', 'all', 'always')])).toBe('press:jump');
  });

  it.each([
    [rule('press', 'jump', 'near', 'once'), "when it's pressed, the letters near you play jump, once"],
    [rule('hover', 'pop-out'), "when it's pointed at, every letter plays pop out"],
    [rule('every-5s', 'float', 'one'), 'every 5 seconds, the nearest letter plays float'],
    [rule('key-enter', 'jump'), 'when Enter is typed, every letter plays jump'],
    [rule('key-space', 'jump'), 'when Space is typed, every letter plays jump'],
    [rule('key-q', 'nod'), 'when q is typed, every letter plays nod'],
    [rule('open', 'echo-in'), 'when the page opens, every letter plays echo'],
    [rule('view', 'unknown-one'), 'when it comes into view, every letter plays unknown-one'],
  ])('says %j', (r, words) => {
    expect(R.rules.say(r, BOOK)).toBe(words);
  });

  it('says every event and its keyboard way', () => {
    expect(Object.keys(R.rules.WHEN).map((w) => R.rules.whenSay(w))).toEqual([
      "it's pointed at", "it's pressed", "it's clicked", "it's double clicked", "it's held down", "it's dragged",
      "it's reached with Tab", 'it comes into view', 'the page opens',
    ]);
    expect(R.rules.KEYWAY).toEqual({
      hover: 'Tab to it', press: 'Enter or Space', click: 'Enter', dbl: 'Enter twice', hold: 'hold Space', drag: 'arrow keys', focus: 'it is the keyboard way',
    });
    expect(R.rules.say(rule('dbl', 'nod'), (id) => `Name of ${id}`)).toBe("when it's double clicked, every letter plays name of nod");
  });
});

describe('the interface', () => {
  it('publishes every name, in order', () => {
    expect(Object.keys(R)).toEqual([
      'validate', 'fingerprint', 'distance', 'verdict', 'check', 'signature', 'play', 'value', 'rank', 'is3d', 'facing', 'shadow',
      'SHADE', 'REST', 'STYLE', 'CHANNELS_3D', 'rules', 'LIMIT', 'BOUND', 'CHANNELS', 'EASES', 'ORDERS', 'ON', 'RESERVED', 'THRESHOLDS',
    ]);
    expect(Object.keys(R.rules)).toEqual(['parse', 'text', 'say', 'whenSay', 'KEYWAY', 'LEGACY', 'WHO', 'OFTEN', 'MAX', 'WHEN']);
    expect(R.THRESHOLDS).toEqual({ same: 0.12, close: 0.3, near: 0.4 });
    expect(R.rules.MAX).toBe(6);
  });

  it('plays nothing without a page', () => {
    expect(R.play(null, HOUSE[0], [])).toEqual([]);
  });
});
