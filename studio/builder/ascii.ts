// Names in plain ASCII for the places that only take ASCII (PostScript names, file names,
// glyph names, CFF strings): Latin letters lose their accents, Greek and Cyrillic are
// transliterated, a few symbols are spelled out; a name with nothing left gets a short
// stable hash of itself, so two different names never end up the same empty way.

const TABLE: Record<string, string> = {
  // Latin letters that do not decompose
  Æ: 'AE', æ: 'ae', Œ: 'OE', œ: 'oe', Ø: 'O', ø: 'o', ß: 'ss', ẞ: 'SS', Þ: 'Th', þ: 'th', Ð: 'D', ð: 'd',
  Đ: 'D', đ: 'd', Ł: 'L', ł: 'l', Ħ: 'H', ħ: 'h', ı: 'i', ȷ: 'j', Ŧ: 'T', ŧ: 't', Ŋ: 'Ng', ŋ: 'ng', ĸ: 'q', ſ: 's',
  Ƒ: 'F', ƒ: 'f', Ə: 'E', ə: 'e', Ɛ: 'E', ɛ: 'e', Ɔ: 'O', ɔ: 'o',
  // Greek (ELOT 743)
  Α: 'A', Β: 'V', Γ: 'G', Δ: 'D', Ε: 'E', Ζ: 'Z', Η: 'I', Θ: 'Th', Ι: 'I', Κ: 'K', Λ: 'L', Μ: 'M', Ν: 'N', Ξ: 'X',
  Ο: 'O', Π: 'P', Ρ: 'R', Σ: 'S', Τ: 'T', Υ: 'Y', Φ: 'F', Χ: 'Ch', Ψ: 'Ps', Ω: 'O',
  α: 'a', β: 'v', γ: 'g', δ: 'd', ε: 'e', ζ: 'z', η: 'i', θ: 'th', ι: 'i', κ: 'k', λ: 'l', μ: 'm', ν: 'n', ξ: 'x',
  ο: 'o', π: 'p', ρ: 'r', σ: 's', ς: 's', τ: 't', υ: 'y', φ: 'f', χ: 'ch', ψ: 'ps', ω: 'o',
  // Cyrillic (Russian, Ukrainian, Belarusian, Serbian, Macedonian, Bulgarian)
  А: 'A', Б: 'B', В: 'V', Г: 'G', Ґ: 'G', Д: 'D', Ђ: 'Dj', Ѓ: 'Gj', Е: 'E', Ё: 'Yo', Є: 'Ye', Ж: 'Zh', З: 'Z', Ѕ: 'Dz',
  И: 'I', І: 'I', Ї: 'Yi', Й: 'Y', Ј: 'J', К: 'K', Ќ: 'Kj', Л: 'L', Љ: 'Lj', М: 'M', Н: 'N', Њ: 'Nj', О: 'O', П: 'P',
  Р: 'R', С: 'S', Т: 'T', Ћ: 'C', У: 'U', Ў: 'U', Ф: 'F', Х: 'Kh', Ц: 'Ts', Ч: 'Ch', Џ: 'Dz', Ш: 'Sh', Щ: 'Shch',
  Ъ: '', Ы: 'Y', Ь: '', Э: 'E', Ю: 'Yu', Я: 'Ya',
  а: 'a', б: 'b', в: 'v', г: 'g', ґ: 'g', д: 'd', ђ: 'dj', ѓ: 'gj', е: 'e', ё: 'yo', є: 'ye', ж: 'zh', з: 'z', ѕ: 'dz',
  и: 'i', і: 'i', ї: 'yi', й: 'y', ј: 'j', к: 'k', ќ: 'kj', л: 'l', љ: 'lj', м: 'm', н: 'n', њ: 'nj', о: 'o', п: 'p',
  р: 'r', с: 's', т: 't', ћ: 'c', у: 'u', ў: 'u', ф: 'f', х: 'kh', ц: 'ts', ч: 'ch', џ: 'dz', ш: 'sh', щ: 'shch',
  ъ: '', ы: 'y', ь: '', э: 'e', ю: 'yu', я: 'ya',
  // symbols
  '©': '(c)', '®': '(R)', '™': 'TM', '℗': '(P)', '€': 'EUR', '£': 'GBP', '¥': 'JPY', '°': 'deg', '×': 'x', '÷': '/',
  '–': '-', '—': '-', '‘': "'", '’': "'", '‚': ',', '“': '"', '”': '"', '„': '"', '…': '...', '•': '*', '·': '.',
  '«': '"', '»': '"', '‹': "'", '›': "'", '\u00a0': ' ',
};
/** Greek pairs read as one sound. */
const GREEK_PAIRS: Record<string, string> = { ου: 'ou', Ου: 'Ou', ΟΥ: 'OU', ού: 'ou', Ού: 'Ou', ΟΎ: 'OU', μπ: 'b', Μπ: 'B', ΜΠ: 'B', ντ: 'nt', γγ: 'ng', γκ: 'gk' };

const isUpper = (ch: string): boolean => ch !== ch.toLowerCase();

/** A text in ASCII: transliterated where a letter has a reading, dropped where it has none. */
export function toAscii(text: string): string {
  const chars = Array.from(String(text ?? '').normalize('NFC'));
  let out = '';
  for (let i = 0; i < chars.length; i++) {
    const ch = chars[i];
    const pair = GREEK_PAIRS[ch + (chars[i + 1] ?? '')];
    if (pair !== undefined) {
      out += pair;
      i++;
      continue;
    }
    let t = TABLE[ch];
    if (t === undefined) {
      // decomposed: accents and compatibility forms (ligatures, superscripts) fall away
      const base = ch.normalize('NFKD').replace(/\p{M}/gu, '');
      t = Array.from(base).map((c) => TABLE[c] ?? c).join('');
    }
    // a capital written with two letters stays all capitals inside a word of capitals
    if (t.length > 1 && isUpper(ch) && chars[i + 1] && isUpper(chars[i + 1])) t = t.toUpperCase();
    out += t;
  }
  return out.replace(/[^\x20-\x7e]/g, '');
}

/** A short hash of a text, the same every time: six characters of base 36. */
export function shortHash(text: string): string {
  let h = 0x811c9dc5;
  for (const ch of String(text)) {
    h ^= ch.codePointAt(0) as number;
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h.toString(36).toUpperCase().padStart(6, '0').slice(-6);
}

/**
 * The letters and digits of a name in ASCII (for PostScript and file names); when nothing
 * is left of a name that had something, `fallback` and a short hash of the name.
 */
export function asciiWord(name: string, fallback: string, keep = /[^A-Za-z0-9]/g): string {
  const word = toAscii(name).replace(keep, '');
  if (word) return word;
  const trimmed = String(name ?? '').trim();
  return trimmed ? fallback + shortHash(trimmed) : '';
}
