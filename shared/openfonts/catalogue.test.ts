// The catalogue against its rules and against the packages its files come from.
import { describe, expect, it } from 'vitest';
import { existsSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { GUIDES } from '../../studio/steps/data';
import { DEFAULT_FAMILY } from '../../site/draw/build';
import { APACHE, OFL, OPEN_FONTS, OPEN_FONT_FILES, STYLES, SUBSET_RANGES, familyFiles } from './catalogue';

const ROOT = resolve(import.meta.dirname, '../..');
const pkgDir = (pkg: string): string => join(ROOT, 'node_modules', pkg);
const meta = (pkg: string): { id: string; family: string; subsets: string[]; weights: number[]; variable: false | Record<string, { min: string; max: string }>; license: { type: string } } =>
  JSON.parse(readFileSync(join(pkgDir(pkg), 'metadata.json'), 'utf8'));
/** The code points of a package's unicode-range that ours leaves out. */
function uncovered(theirs: string, ours: string): string[] {
  const spans = (r: string): number[][] => r.split(',').map((p) => p.replace('U+', '').split('-').map((h) => parseInt(h, 16))).map(([a, b]) => [a, b ?? a]);
  const mine = spans(ours);
  return spans(theirs).flatMap(([a, b]) => Array.from({ length: b - a + 1 }, (_, i) => a + i))
    .filter((cp) => !mine.some(([a, b]) => cp >= a && cp <= b)).map((cp) => cp.toString(16));
}
const byFamily = new Map(OPEN_FONTS.map((r) => [r.family, r]));

// The families other pages name, with the weights they use.
const CLASSES = ['EB Garamond', 'Cormorant Garamond', 'Crimson Pro', 'Libre Baskerville', 'Source Serif 4', 'Abril Fatface', 'Work Sans', 'Inter',
  'Archivo Black', 'Bricolage Grotesque', 'Space Grotesk', 'Comfortaa', 'Poppins', 'Jost', 'Open Sans', 'Fira Sans', 'Roboto Slab', 'Alfa Slab One',
  'Space Mono', 'Courier Prime', 'Pacifico', 'Great Vibes'];
const ME_VS_ME = ['Playfair Display', 'EB Garamond', 'Comfortaa', 'Roboto Slab', 'Lora', 'Work Sans', 'Libre Baskerville', 'Fraunces', 'Poppins',
  'Space Mono', 'Jost', 'Abril Fatface', 'Pacifico'];
const span = (a: number, b: number): number[] => Array.from({ length: b - a + 1 }, (_, i) => a + i);
const AVATAR_WEIGHTS: Record<string, number[]> = {
  Inter: span(1, 9), 'Work Sans': span(1, 9), Lexend: span(1, 9), 'Fira Sans': span(1, 9), Poppins: span(1, 9), Jost: span(1, 9),
  Fraunces: span(1, 9), 'Roboto Slab': span(1, 9), 'Space Grotesk': span(3, 7), Rubik: span(3, 9), Nunito: span(2, 9),
  'Atkinson Hyperlegible': [4, 7], 'Open Sans': span(3, 8), 'Bricolage Grotesque': span(2, 8), Syne: span(4, 8), Oswald: span(2, 7),
  'EB Garamond': span(4, 8), 'Cormorant Garamond': span(3, 7), 'Libre Baskerville': [4, 7], Lora: span(4, 7), Merriweather: [3, 4, 7, 9],
  'Source Serif 4': span(2, 9), 'Crimson Pro': span(2, 9), Spectral: span(2, 8), 'Playfair Display': span(4, 9), 'Courier Prime': [4, 7],
  'Space Mono': [4, 7], Caveat: span(4, 7), Comfortaa: span(3, 7),
};

describe('the catalogue', () => {
  it('holds 40 families, each once, with every field filled', () => {
    expect(OPEN_FONTS).toHaveLength(40);
    expect(byFamily.size).toBe(40);
    for (const r of OPEN_FONTS) {
      expect(Object.keys(r).sort(), r.family).toEqual(['about', 'designer', 'family', 'license', 'style', 'url', 'weights']);
      expect(r.designer.trim(), r.family).not.toBe('');
      expect(r.about, r.family).toMatch(/^[A-Z][^.]{4,70}[^.\s]$/);
      expect(r.url, r.family).toBe('https://fonts.google.com/specimen/' + r.family.replace(/ /g, '+'));
      expect(STYLES, r.family).toContain(r.style);
    }
  });

  it('names every family the games, the avatars and the classes use, with exactly the avatars\' weights', () => {
    const missing = [...new Set([...CLASSES, ...ME_VS_ME, ...Object.keys(AVATAR_WEIGHTS)])].filter((f) => !byFamily.has(f));
    expect(missing).toEqual([]);
    for (const r of OPEN_FONTS) expect(r.weights, r.family).toEqual(AVATAR_WEIGHTS[r.family] ?? [4]);
  });

  it('holds every family the site\'s own pages name: the studio\'s guides, the draw\'s default, and the maker\'s open shadows', () => {
    const maker = readFileSync(join(ROOT, 'site/maker/maker.ts'), 'utf8');
    const shadows = [...maker.matchAll(/'open:([A-Za-z0-9+]+)'/g)].map((m) => m[1].replace(/\+/g, ' '));
    expect(shadows.length).toBeGreaterThan(0);
    const named = [...GUIDES.map((g) => g.font), DEFAULT_FAMILY, ...shadows];
    expect(named.filter((f) => !byFamily.has(f))).toEqual([]);
  });

  it('has one blackletter, three or more each of sans, serif and slab, and several loud faces', () => {
    const count = (style: string): number => OPEN_FONTS.filter((r) => r.style === style).length;
    expect(count('blackletter')).toBe(1);
    for (const s of ['sans', 'serif', 'slab']) expect(count(s), s).toBeGreaterThanOrEqual(3);
    const loud = OPEN_FONTS.filter((r) => r.style.includes(' display') || /^(script|hand|blackletter)/.test(r.style));
    expect(loud.length).toBeGreaterThanOrEqual(8);
    for (const kind of ['display', 'script', 'hand']) expect(loud.some((r) => r.style.includes(kind)), kind).toBe(true);
  });
});

describe('the packages behind the catalogue', () => {
  const deps = (JSON.parse(readFileSync(join(ROOT, 'package.json'), 'utf8')) as { dependencies: Record<string, string> }).dependencies;

  it.each(OPEN_FONTS.map((r) => [r.family, r] as const))('%s: its package, licence, subsets and a file for each weight', (_, r) => {
    const files = OPEN_FONT_FILES.get(r.family)!;
    expect(files).toBeDefined();
    expect(deps[files.pkg], files.pkg).toBeDefined();
    const m = meta(files.pkg);
    expect(m.family).toBe(r.family);
    expect(m.id).toBe(files.id);
    expect({ 'OFL-1.1': OFL, 'Apache-2.0': APACHE }[m.license.type]).toBe(r.license);
    expect([...files.subsets]).toEqual(m.subsets.filter((s) => s === 'latin' || s === 'latin-ext'));
    const weights = r.weights.map((w) => w * 100);
    if (files.variable) {
      // The variable package only for more than two weights, and its axis covers them all.
      expect(weights.length).toBeGreaterThan(2);
      const axis = (m.variable as Record<string, { min: string; max: string }>).wght;
      expect(Number(axis.min)).toBeLessThanOrEqual(Math.min(...weights));
      expect(Number(axis.max)).toBeGreaterThanOrEqual(Math.max(...weights));
    } else {
      // A static package with more than two weights only where the family has no variable one.
      if (weights.length > 2) expect(m.variable).toBe(false);
      for (const w of weights) expect(m.weights, String(w)).toContain(w);
    }
    const list = familyFiles(r, files);
    expect(list).toHaveLength(files.subsets.length * (files.variable ? 1 : weights.length));
    for (const f of list) expect(existsSync(join(pkgDir(files.pkg), 'files', f.name)), f.name).toBe(true);
    const ranges = JSON.parse(readFileSync(join(pkgDir(files.pkg), 'unicode.json'), 'utf8')) as Record<string, string>;
    for (const s of files.subsets) expect(uncovered(ranges[s], SUBSET_RANGES[s]), s).toEqual([]);
  });
});
