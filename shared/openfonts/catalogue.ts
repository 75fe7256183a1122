// The site's catalogue of open families (`PIM_OPEN_FONTS`) and where each
// family's files come from. Every family here ships with the product: its
// WOFF2 files are copied from its npm package into /fonts/open/ when the site
// is built, so no page asks another server for a font.
import type { OpenFontFiles, OpenFontRecord, OpenFontStyle, OpenFontSubset } from './types';

export const OFL = 'SIL Open Font License 1.1';
export const APACHE = 'Apache License 2.0';

/** What the catalogue says of where its families come from. */
export const SERVED_BY = 'ships with Kernwell';

/** Where the files are served. */
export const FONT_DIR = '/fonts/open/';

/** The characters each subset's file draws, as the packages cut them (the widest of their cuts). */
export const SUBSET_RANGES: Readonly<Record<OpenFontSubset, string>> = Object.freeze({
  latin: 'U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD',
  'latin-ext': 'U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C4,U+2113,U+2C60-2C7F,U+A720-A7FF',
});

export const STYLES: readonly OpenFontStyle[] = Object.freeze([
  'sans', 'sans display', 'serif', 'serif display', 'slab', 'slab display', 'mono', 'mono slab',
  'hand', 'hand script', 'hand display', 'script', 'script display', 'blackletter',
] as const);

/** v: the variable package (a weight axis); s: the static package, one file per weight. */
type Kind = 'v' | 's';
type Row = [family: string, designer: string, about: string, style: OpenFontStyle, license: string, weights: number[], kind: Kind, latinOnly?: true];

const range = (a: number, b: number): number[] => Array.from({ length: b - a + 1 }, (_, i) => a + i);

const ROWS: Row[] = [
  ['Inter', 'Rasmus Andersson', 'A sans drawn for screens and interfaces', 'sans', OFL, range(1, 9), 'v'],
  ['Work Sans', 'Wei Huang', 'A plain grotesque that widens as it gets heavier', 'sans', OFL, range(1, 9), 'v'],
  ['Lexend', 'Bonnie Shaver-Troup and Thomas Jockin', 'A sans spaced out for easier reading', 'sans', OFL, range(1, 9), 'v'],
  ['Fira Sans', 'Erik Spiekermann and Ralph du Carrois', 'A humanist sans made for small screens', 'sans', OFL, range(1, 9), 's'],
  ['Poppins', 'Indian Type Foundry', 'A geometric sans of circles and straight lines', 'sans', OFL, range(1, 9), 's'],
  ['Jost', 'Owen Earl', 'A geometric sans in the spirit of the 1920s', 'sans', OFL, range(1, 9), 'v'],
  ['Fraunces', 'Undercase Type', 'A soft, wonky old style for big sizes', 'serif display', OFL, range(1, 9), 'v'],
  ['Roboto Slab', 'Christian Robertson', 'A slab serif with a screen sans inside', 'slab', APACHE, range(1, 9), 'v'],
  ['Space Grotesk', 'Florian Karsten', 'A grotesque grown out of a monospace', 'sans', OFL, range(3, 7), 'v'],
  ['Rubik', 'Hubert and Fischer', 'A sans with slightly rounded corners', 'sans', OFL, range(3, 9), 'v'],
  ['Nunito', 'Vernon Adams', 'A rounded sans for friendly text', 'sans', OFL, range(2, 9), 'v'],
  ['Atkinson Hyperlegible', 'Braille Institute', 'A sans that keeps look-alike letters apart, for low vision', 'sans', OFL, [4, 7], 's'],
  ['Open Sans', 'Steve Matteson', 'An open, friendly humanist sans for everything', 'sans', OFL, range(3, 8), 'v'],
  ['Bricolage Grotesque', 'Mathieu Triay', 'A quirky grotesque with deep ink traps', 'sans display', OFL, range(2, 8), 'v'],
  ['Syne', 'Bonjour Monde', 'An art-school sans that stretches as it gets heavier', 'sans display', OFL, range(4, 8), 'v'],
  ['Oswald', 'Vernon Adams', 'A condensed gothic for headlines', 'sans display', OFL, range(2, 7), 'v'],
  ['EB Garamond', 'Georg Duffner', 'A book face from the sixteenth century, revived', 'serif', OFL, range(4, 8), 'v'],
  ['Cormorant Garamond', 'Christian Thalmann', 'A fine, sharp garamond for big sizes', 'serif display', OFL, range(3, 7), 'v'],
  ['Libre Baskerville', 'Impallari Type', 'A baskerville made for reading on screens', 'serif', OFL, [4, 7], 's'],
  ['Lora', 'Cyreal', 'A serif with calligraphic curves, for text', 'serif', OFL, range(4, 7), 'v'],
  ['Merriweather', 'Sorkin Type', 'A sturdy serif for reading on screens', 'serif', OFL, [3, 4, 7, 9], 'v'],
  ['Source Serif 4', 'Frank Grießhammer', 'A crisp transitional serif for text', 'serif', OFL, range(2, 9), 'v'],
  ['Crimson Pro', 'Jacques Le Bailly', 'An old style book face for long reading', 'serif', OFL, range(2, 9), 'v'],
  ['Spectral', 'Production Type', 'A quiet, light serif for long texts on screen', 'serif', OFL, range(2, 8), 's'],
  ['Playfair Display', 'Claus Eggers Sørensen', 'A high-contrast serif for headlines', 'serif display', OFL, range(4, 9), 'v'],
  ['Courier Prime', 'Alan Dague-Greene', 'A typewriter face made for screenplays', 'mono slab', OFL, [4, 7], 's'],
  ['Space Mono', 'Colophon Foundry', 'A retro monospace of geometric shapes', 'mono', OFL, [4, 7], 's'],
  ['Caveat', 'Impallari Type', 'Quick handwriting in felt pen', 'hand', OFL, range(4, 7), 'v'],
  ['Comfortaa', 'Johan Aakerlund', 'A rounded geometric sans with a soft voice', 'sans display', OFL, range(3, 7), 'v'],
  ['Archivo Black', 'Omnibus-Type', 'A heavy grotesque for headlines', 'sans display', OFL, [4], 's'],
  ['Abril Fatface', 'TypeTogether', 'A heavy didone for posters and headlines', 'serif display', OFL, [4], 's'],
  ['DM Serif Display', 'Colophon Foundry', 'A high-contrast serif for big, tight headlines', 'serif display', OFL, [4], 's'],
  ['Alfa Slab One', 'JM Solé', 'A heavy slab serif for posters', 'slab display', OFL, [4], 's'],
  ['Zilla Slab', 'Typotheque', 'A friendly slab serif with a bit of swing', 'slab', OFL, [4], 's'],
  ['Arvo', 'Anton Koovit', 'A geometric slab serif', 'slab', OFL, [4], 's', true],
  ['Pacifico', 'Vernon Adams', 'A surf-shop brush script', 'script display', OFL, [4], 's'],
  ['Great Vibes', 'Robert Leuschke', 'A flowing formal script', 'script', OFL, [4], 's'],
  ['Dancing Script', 'Impallari Type', 'A lively script whose letters bounce', 'hand script', OFL, [4], 's'],
  ['Permanent Marker', 'Font Diner', 'Bold lettering in marker', 'hand display', APACHE, [4], 's', true],
  ['UnifrakturMaguntia', "J. 'Mach' Wust", 'A fraktur in the old German manner', 'blackletter', OFL, [4], 's', true],
];

const specimen = (family: string): string => 'https://fonts.google.com/specimen/' + family.replace(/ /g, '+');
export const fileId = (family: string): string => family.toLowerCase().replace(/ /g, '-');

/** The catalogue, in the order pages list it. */
export const OPEN_FONTS: readonly OpenFontRecord[] = Object.freeze(ROWS.map(([family, designer, about, style, license, weights]) => Object.freeze({
  family, designer, about, style, license, url: specimen(family), weights: Object.freeze(weights),
})));

/** Each family's files, by family. */
export const OPEN_FONT_FILES: ReadonlyMap<string, OpenFontFiles> = new Map(ROWS.map(([family, , , , , , kind, latinOnly]) => [family, Object.freeze({
  pkg: (kind === 'v' ? '@fontsource-variable/' : '@fontsource/') + fileId(family),
  id: fileId(family),
  variable: kind === 'v',
  subsets: Object.freeze(latinOnly ? ['latin'] : ['latin', 'latin-ext']) as readonly OpenFontSubset[],
})]));

/** The file of one subset of a family at a weight (any weight for a variable family). */
export function fileName(files: OpenFontFiles, subset: OpenFontSubset, weight: number): string {
  return `${files.id}-${subset}-${files.variable ? 'wght' : weight}-normal.woff2`;
}

/** Every file a family ships: one per subset, and per weight for a static family. */
export function familyFiles(rec: OpenFontRecord, files: OpenFontFiles): Array<{ name: string; subset: OpenFontSubset; weights: number[] }> {
  const all = rec.weights.map((w) => w * 100);
  const out: Array<{ name: string; subset: OpenFontSubset; weights: number[] }> = [];
  for (const subset of files.subsets) {
    if (files.variable) out.push({ name: fileName(files, subset, 0), subset, weights: all });
    else for (const w of all) out.push({ name: fileName(files, subset, w), subset, weights: [w] });
  }
  return out;
}
