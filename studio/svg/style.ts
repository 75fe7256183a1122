// What a drawing's style sheets, style attributes and colours say: selectors with
// descendant and child combinators, colours by name, hex, rgb() and hsl().
import type { XmlElement } from './xml';
import { attr } from './xml';

export function parseStyle(text: string | null): Map<string, string> {
  const out = new Map<string, string>();
  if (!text) return out;
  for (const part of text.split(';')) {
    const k = part.indexOf(':');
    if (k < 0) continue;
    out.set(part.slice(0, k).trim().toLowerCase(), part.slice(k + 1).replace(/!important/i, '').trim());
  }
  return out;
}

/** One compound selector: a type, classes, an id and attributes, any of them optional. */
interface Compound { tag: string; classes: string[]; id: string; attrs: [string, string | null][] }
/** A selector read right to left: the subject first, then each ancestor step and how it joins. */
interface Rule { parts: Compound[]; joins: (' ' | '>')[]; spec: number; order: number; decl: Map<string, string> }

function compound(text: string): Compound | null {
  const m = /^(\*|[A-Za-z][\w-]*)?((?:[.#][\w-]+|\[[^\]]*\])*)$/.exec(text);
  if (!m || (!m[1] && !m[2])) return null;
  const c: Compound = { tag: m[1] && m[1] !== '*' ? m[1] : '', classes: [], id: '', attrs: [] };
  for (const part of m[2].match(/[.#][\w-]+|\[[^\]]*\]/g) ?? []) {
    if (part[0] === '.') c.classes.push(part.slice(1));
    else if (part[0] === '#') c.id = part.slice(1);
    else {
      const a = /^\[\s*([\w:-]+)\s*(?:=\s*(?:"([^"]*)"|'([^']*)'|([\w-]+))\s*)?\]$/.exec(part);
      if (!a) return null;
      c.attrs.push([a[1], a[2] ?? a[3] ?? a[4] ?? null]);
    }
  }
  return c;
}

/** A selector, or null for one this reader cannot match (sibling combinators, pseudo-classes). */
function selector(text: string): { parts: Compound[]; joins: (' ' | '>')[]; spec: number } | null {
  const tokens = text.trim().replace(/\s*>\s*/g, ' > ').split(/\s+/).filter(Boolean);
  const parts: Compound[] = [];
  const joins: (' ' | '>')[] = [];
  let pending: ' ' | '>' | null = null;
  for (const t of tokens) {
    if (t === '>') {
      if (pending !== null || !parts.length) return null;
      pending = '>';
      continue;
    }
    const c = compound(t);
    if (!c) return null;
    if (parts.length) joins.push(pending ?? ' ');
    pending = null;
    parts.push(c);
  }
  if (!parts.length || pending !== null) return null;
  let ids = 0, cls = 0, types = 0;
  for (const c of parts) {
    if (c.id) ids++;
    cls += c.classes.length + c.attrs.length;
    if (c.tag) types++;
  }
  parts.reverse();
  joins.reverse();
  return { parts, joins, spec: ids * 10000 + cls * 100 + types };
}

/** Rules of the drawing's style elements, least specific first. */
export function sheetRules(styles: XmlElement[]): Rule[] {
  const rules: Rule[] = [];
  for (const st of styles) {
    const css = st.text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/@[^{;]*;/g, '');
    const re = /([^{}]+)\{([^{}]*)\}/g;
    let hit: RegExpExecArray | null;
    while ((hit = re.exec(css))) {
      const decl = parseStyle(hit[2]);
      for (const sel of hit[1].split(',')) {
        const s = selector(sel);
        if (s) rules.push({ ...s, order: rules.length, decl });
      }
    }
  }
  return rules.sort((a, b) => a.spec - b.spec || a.order - b.order);
}

function matches(c: Compound, el: XmlElement): boolean {
  if (c.tag && c.tag !== el.localName) return false;
  if (c.id && attr(el, 'id') !== c.id) return false;
  if (c.classes.length) {
    const cls = (attr(el, 'class') ?? '').split(/\s+/);
    for (const k of c.classes) if (!cls.includes(k)) return false;
  }
  for (const [name, value] of c.attrs) {
    const v = attr(el, name);
    if (v === null || (value !== null && v !== value)) return false;
  }
  return true;
}

function ruleMatches(r: Rule, el: XmlElement): boolean {
  if (!matches(r.parts[0], el)) return false;
  let cur: XmlElement | null = el;
  for (let k = 1; k < r.parts.length; k++) {
    const join = r.joins[k - 1];
    cur = cur?.parent ?? null;
    if (join === '>') {
      if (!cur || !matches(r.parts[k], cur)) return false;
    } else {
      while (cur && !matches(r.parts[k], cur)) cur = cur.parent;
      if (!cur) return false;
    }
  }
  return true;
}

/** The declarations the style sheets give an element, the most specific winning. */
export function sheetDeclarations(rules: Rule[], el: XmlElement): Map<string, string> {
  const out = new Map<string, string>();
  for (const r of rules) {
    if (!ruleMatches(r, el)) continue;
    for (const [k, v] of r.decl) out.set(k, v);
  }
  return out;
}

/** A paint's colour: red, green, blue (0 to 255) and alpha (0 to 1). */
export interface Colour { r: number; g: number; b: number; a: number }

// The CSS colour names, as six hexadecimal digits.
const NAMES = 'aliceblue f0f8ff antiquewhite faebd7 aqua 00ffff aquamarine 7fffd4 azure f0ffff beige f5f5dc bisque ffe4c4 black 000000 '
  + 'blanchedalmond ffebcd blue 0000ff blueviolet 8a2be2 brown a52a2a burlywood deb887 cadetblue 5f9ea0 chartreuse 7fff00 chocolate d2691e '
  + 'coral ff7f50 cornflowerblue 6495ed cornsilk fff8dc crimson dc143c cyan 00ffff darkblue 00008b darkcyan 008b8b darkgoldenrod b8860b '
  + 'darkgray a9a9a9 darkgreen 006400 darkgrey a9a9a9 darkkhaki bdb76b darkmagenta 8b008b darkolivegreen 556b2f darkorange ff8c00 '
  + 'darkorchid 9932cc darkred 8b0000 darksalmon e9967a darkseagreen 8fbc8f darkslateblue 483d8b darkslategray 2f4f4f darkslategrey 2f4f4f '
  + 'darkturquoise 00ced1 darkviolet 9400d3 deeppink ff1493 deepskyblue 00bfff dimgray 696969 dimgrey 696969 dodgerblue 1e90ff '
  + 'firebrick b22222 floralwhite fffaf0 forestgreen 228b22 fuchsia ff00ff gainsboro dcdcdc ghostwhite f8f8ff gold ffd700 goldenrod daa520 '
  + 'gray 808080 green 008000 greenyellow adff2f grey 808080 honeydew f0fff0 hotpink ff69b4 indianred cd5c5c indigo 4b0082 ivory fffff0 '
  + 'khaki f0e68c lavender e6e6fa lavenderblush fff0f5 lawngreen 7cfc00 lemonchiffon fffacd lightblue add8e6 lightcoral f08080 '
  + 'lightcyan e0ffff lightgoldenrodyellow fafad2 lightgray d3d3d3 lightgreen 90ee90 lightgrey d3d3d3 lightpink ffb6c1 lightsalmon ffa07a '
  + 'lightseagreen 20b2aa lightskyblue 87cefa lightslategray 778899 lightslategrey 778899 lightsteelblue b0c4de lightyellow ffffe0 '
  + 'lime 00ff00 limegreen 32cd32 linen faf0e6 magenta ff00ff maroon 800000 mediumaquamarine 66cdaa mediumblue 0000cd mediumorchid ba55d3 '
  + 'mediumpurple 9370db mediumseagreen 3cb371 mediumslateblue 7b68ee mediumspringgreen 00fa9a mediumturquoise 48d1cc '
  + 'mediumvioletred c71585 midnightblue 191970 mintcream f5fffa mistyrose ffe4e1 moccasin ffe4b5 navajowhite ffdead navy 000080 '
  + 'oldlace fdf5e6 olive 808000 olivedrab 6b8e23 orange ffa500 orangered ff4500 orchid da70d6 palegoldenrod eee8aa palegreen 98fb98 '
  + 'paleturquoise afeeee palevioletred db7093 papayawhip ffefd5 peachpuff ffdab9 peru cd853f pink ffc0cb plum dda0dd powderblue b0e0e6 '
  + 'purple 800080 rebeccapurple 663399 red ff0000 rosybrown bc8f8f royalblue 4169e1 saddlebrown 8b4513 salmon fa8072 sandybrown f4a460 '
  + 'seagreen 2e8b57 seashell fff5ee sienna a0522d silver c0c0c0 skyblue 87ceeb slateblue 6a5acd slategray 708090 slategrey 708090 '
  + 'snow fffafa springgreen 00ff7f steelblue 4682b4 tan d2b48c teal 008080 thistle d8bfd8 tomato ff6347 turquoise 40e0d0 violet ee82ee '
  + 'wheat f5deb3 white ffffff whitesmoke f5f5f5 yellow ffff00 yellowgreen 9acd32';
const NAMED = new Map<string, Colour>();
{
  const t = NAMES.split(' ');
  for (let k = 0; k + 1 < t.length; k += 2) {
    const h = t[k + 1];
    NAMED.set(t[k], { r: parseInt(h.slice(0, 2), 16), g: parseInt(h.slice(2, 4), 16), b: parseInt(h.slice(4, 6), 16), a: 1 });
  }
  NAMED.set('transparent', { r: 0, g: 0, b: 0, a: 0 });
  NAMED.set('none', { r: 0, g: 0, b: 0, a: 0 });
}

function hslToRgb(h: number, s: number, l: number): [number, number, number] {
  const f = (k: number): number => {
    const n = (k + h / 30) % 12;
    const a = s * Math.min(l, 1 - l);
    return l - a * Math.max(-1, Math.min(n - 3, 9 - n, 1));
  };
  return [f(0) * 255, f(8) * 255, f(4) * 255];
}

/** A paint's colour, or null for a paint server or anything unknown. */
export function parseColour(value: string, current = 'black'): Colour | null {
  const v = value.trim().toLowerCase();
  if (v === 'currentcolor') return current.trim().toLowerCase() === 'currentcolor' ? (NAMED.get('black') as Colour) : parseColour(current, 'black');
  const named = NAMED.get(v);
  if (named) return named;
  let m = /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/.exec(v);
  if (m) {
    const h = m[1];
    const short = h.length <= 4;
    const at = (i: number): number => (short ? parseInt(h[i] + h[i], 16) : parseInt(h.slice(i * 2, i * 2 + 2), 16));
    return { r: at(0), g: at(1), b: at(2), a: h.length === 4 || h.length === 8 ? at(3) / 255 : 1 };
  }
  m = /^(rgba?|hsla?)\(([^)]*)\)$/.exec(v);
  if (m) {
    const parts = m[2].split(/[\s,/]+/).filter(Boolean);
    if (parts.length < 3) return null;
    const val = (s: string, full: number): number => (s.endsWith('%') ? (parseFloat(s) / 100) * full : parseFloat(s));
    const a = parts.length >= 4 ? Math.max(0, Math.min(1, val(parts[3], 1))) : 1;
    if (!Number.isFinite(a)) return null;
    if (m[1].startsWith('rgb')) {
      const c = parts.slice(0, 3).map((s) => Math.max(0, Math.min(255, val(s, 255))));
      if (c.some((x) => !Number.isFinite(x))) return null;
      return { r: c[0], g: c[1], b: c[2], a };
    }
    const h = parseFloat(parts[0]);
    const s = Math.max(0, Math.min(1, parseFloat(parts[1]) / 100));
    const l = Math.max(0, Math.min(1, parseFloat(parts[2]) / 100));
    if (![h, s, l].every(Number.isFinite)) return null;
    const [r, g, b] = hslToRgb(((h % 360) + 360) % 360, s, l);
    return { r, g, b, a };
  }
  return null;
}

/** How far a colour is from white: the largest channel's distance, 0 to 255. */
export const NEAR_WHITE = 16;
export const isNearWhite = (c: Colour | null): boolean => !!c && Math.max(255 - c.r, 255 - c.g, 255 - c.b) <= NEAR_WHITE;

/** Relative luminance of a colour (sRGB weights), 0 to 1. */
export const luminance = (c: Colour): number => (0.2125 * c.r + 0.7154 * c.g + 0.0721 * c.b) / 255;
