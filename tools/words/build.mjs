#!/usr/bin/env node
// Builds Wordfall's dictionary, `PIM_WORDS`: common, family-friendly English
// words of three to seven letters, written to site/arcade/pim-words.ts as a
// data script that puts one space-separated string on the page's window.
//
// Needs Debian's word lists: `apt install scowl` (read from /usr/share/dict/scowl/).
// Needs the npm dev dependency `naughty-words` (already in package.json).
//
// Only the common sizes (10, 20 and 35) of the plain word lists are read, so
// rare words never enter; those lists hold no proper nouns (they live in the
// "proper-names" and "upper" lists, which are not read), and anything not
// lower-case a to z is skipped. A word is dropped when it, or its stem
// without a plain ending (s, es, ed, ing, er), is on the naughty-words list.
// Words are taken commonest size first, then alphabetically, up to the
// number wanted of each length.
//
// Usage: node tools/words/build.mjs [--check]
//   --check  builds and compares with the committed file; exits 1 when they differ.
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

const here = dirname(fileURLToPath(import.meta.url));
const OUT = join(here, '..', '..', 'site', 'arcade', 'pim-words.ts');
const DIR = '/usr/share/dict/scowl';
const SIZES = [10, 20, 35];
const LISTS = ['english-words', 'american-words'];
/** How many words of each length. */
export const WANT = { 3: 421, 4: 1059, 5: 1203, 6: 1330, 7: 1264 };

const require = createRequire(import.meta.url);
const naughty = new Set(require('naughty-words/en.json').map((w) => String(w).toLowerCase()));
const ENDINGS = ['s', 'es', 'ed', 'ing', 'er'];
const rude = (w) => naughty.has(w) || ENDINGS.some((e) => w.endsWith(e) && naughty.has(w.slice(0, -e.length)));

function readList(path) {
  // The lists are Latin-1 in older releases and UTF-8 in newer ones; only a-z words are kept either way.
  return readFileSync(path, 'latin1').split(/\r?\n/);
}

export function build() {
  if (!existsSync(DIR)) throw new Error(`${DIR} is missing: apt install scowl`);
  const seen = new Set();
  const bySize = [];
  for (const size of SIZES) {
    const words = [];
    for (const list of LISTS) {
      const path = join(DIR, `${list}.${size}`);
      if (!existsSync(path)) continue;
      for (const w of readList(path)) {
        if (!/^[a-z]{3,7}$/.test(w) || seen.has(w) || rude(w)) continue;
        seen.add(w);
        words.push(w);
      }
    }
    bySize.push(words.sort());
  }
  const out = [];
  for (const [len, n] of Object.entries(WANT)) {
    const pool = bySize.flat().filter((w) => w.length === Number(len));
    if (pool.length < n) throw new Error(`only ${pool.length} words of ${len} letters, ${n} wanted`);
    out.push(...pool.slice(0, n).sort());
  }
  return out;
}

export function source(words) {
  const lines = [];
  for (let i = 0; i < words.length; i += 14) lines.push("  '" + words.slice(i, i + 14).join(' ') + (i + 14 < words.length ? " ' +" : "'"));
  return `// Wordfall's dictionary: ${words.length} common English words of three to seven
// letters, in one space-separated string. Made by tools/words/build.mjs; do not edit.
export const PIM_WORDS: string =
${lines.join('\n')};

if (typeof window !== 'undefined') (window as Window & { PIM_WORDS?: string }).PIM_WORDS = PIM_WORDS;
`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const text = source(build());
  if (process.argv.includes('--check')) {
    const had = existsSync(OUT) ? readFileSync(OUT, 'utf8') : '';
    if (had !== text) {
      console.error('site/arcade/pim-words.ts differs from what the tool builds');
      process.exit(1);
    }
    console.log('site/arcade/pim-words.ts is up to date');
  } else {
    writeFileSync(OUT, text);
    console.log('wrote', OUT);
  }
}
