// The games' word list: the vocabulary of letterforms, the commonest English
// words, and some plain nouns and pangram words; 137 of 3 to 8 letters.
export const WORDS: readonly string[] = Object.freeze((
  'ink pen nib arc ear eye bar cap dot tie the and for you not but all can one out day new way now see two how get old say big red ' +
  'stem bowl kern jazz tail spur loop link node hand line form type word font axis beak slab bold mark dash curl text page that with ' +
  'have this from they will your what when make like time just know take year good some them come over into back only work look most ' +
  'even give want tell call keep long hold play ' +
  'serif glyph zebra spine swash brush quill curve point shape about there their which would other could first these think water ' +
  'where after place right great small every found under light never ' +
  'quartz sphinx stroke italic accent letter people number ' +
  'counter kerning baseline crossbar'
).split(' '));

/** A random word of exactly that length from a list, or that many random letters when it has none. */
export function wordOf(list: readonly string[], len: number, rnd: () => number = Math.random): string {
  const fit = list.filter((w) => w.length === len);
  if (fit.length) return fit[Math.floor(rnd() * fit.length)];
  let out = '';
  for (let i = 0; i < len; i++) out += String.fromCharCode(97 + Math.floor(rnd() * 26));
  return out;
}

/** A random word of at most that many letters (random letters when the list has none that short). */
export function wordUpTo(list: readonly string[], max: number, rnd: () => number = Math.random): string {
  const fit = list.filter((w) => w.length <= max);
  return fit.length ? fit[Math.floor(rnd() * fit.length)] : wordOf([], Math.max(1, max), rnd);
}
