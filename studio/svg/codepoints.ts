// The character a drawing's file name or a typed text stands for.
import { cpOfStandardName } from '../glyphs/names';
import type { ProjectLike } from '../glyphs/types';

function valid(cp: number): boolean {
  return Number.isInteger(cp) && cp >= 0 && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
}

const single = (s: string): number | null => {
  const a = Array.from(s);
  return a.length === 1 ? (a[0].codePointAt(0) as number) : null;
};
const isLetter = (s: string): boolean => /^\p{L}$/u.test(s);
const upper = (s: string): number | null => single(s.toUpperCase()) ?? single(s);
const lower = (s: string): number | null => single(s.toLowerCase()) ?? single(s);

/** The code point a file name names, or null. */
export function cpFromFileName(fileName: string, project?: ProjectLike | null): number | null {
  let name = String(fileName ?? '').replace(/\.svg$/i, '').trim();
  name = name.replace(/^(?:glyph|char|letter)[-_ ]/i, '');
  if (!name) return null;

  const hex = /^(?:uni|u\+|u)([0-9a-f]{4,6})$/i.exec(name);
  if (hex) {
    const cp = parseInt(hex[1], 16);
    return valid(cp) ? cp : null;
  }
  let m = /^(\p{L})(?:_|-?(?:upper|cap|uc))$/iu.exec(name);
  if (m) return upper(m[1]);
  m = /^(?:upper|cap|uc)[-_ ]?(\p{L})$/iu.exec(name);
  if (m) return upper(m[1]);
  m = /^(?:lower|lc|small)[-_ ]?(\p{L})$/iu.exec(name);
  if (m) return lower(m[1]);
  m = /^(\p{L})-?(?:lower|lc|small)$/iu.exec(name);
  if (m && isLetter(m[1])) return lower(m[1]);
  const one = single(name);
  if (one !== null) return one;
  const exact = cpOfStandardName(name, false);
  if (exact !== null) return exact;
  if (name.endsWith('_') && name.length > 1) {
    const cap = name[0].toUpperCase() + name.slice(1, -1);
    const hit = cpOfStandardName(cap, false);
    if (hit !== null) return hit;
  }
  const names = project?.names;
  if (names && typeof names === 'object') {
    for (const [k, v] of Object.entries(names)) {
      const cp = Number(k);
      if (typeof v === 'string' && v === name && valid(cp)) return cp;
    }
  }
  const low = cpOfStandardName(name.toLowerCase(), true);
  if (low !== null) return low;
  if (name.toLowerCase() === 'dash') return 0x2d;
  return null;
}

/** The code point a typed text stands for (one character, or a hexadecimal form), when above U+0020, at most U+10FFFF and not a surrogate. */
export function cpFromText(text: string): number | null {
  const t = String(text ?? '');
  const one = single(t);
  if (one !== null) return one > 32 && valid(one) ? one : null;
  const m = /^(?:U\+|u\+|0x|uni|u)?([0-9a-fA-F]{4,6})$/.exec(t.trim());
  if (!m) return null;
  const cp = parseInt(m[1], 16);
  return cp > 32 && valid(cp) ? cp : null;
}
