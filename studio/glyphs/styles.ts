// The styles of a family: weights, italics, growth and slant.
import { weightName } from './charsets';
import type { Family, ProjectLike, Style } from './types';

export function familyOf(p: ProjectLike): Family {
  const f = p.fam ?? {};
  const base = typeof f.base === 'number' && Number.isFinite(f.base) ? f.base : 400;
  return {
    base,
    weights: Array.isArray(f.weights) ? f.weights.filter((w) => typeof w === 'number' && Number.isFinite(w)) : [400, 700],
    italic: f.italic !== undefined ? !!f.italic : true,
    slant: typeof f.slant === 'number' && Number.isFinite(f.slant) ? f.slant : 12,
    delta: f.delta && typeof f.delta === 'object' ? f.delta : {},
  };
}

/** The style key of a weight, with "i" for the italic. */
export function styleKey(w: number, it: boolean): string {
  return String(w) + (it ? 'i' : '');
}

/** The family's styles: each weight ascending, upright then italic. */
export function styleList(p: ProjectLike): Style[] {
  const fam = familyOf(p);
  const ws = Array.from(new Set([fam.base, ...fam.weights])).sort((a, b) => a - b);
  const out: Style[] = [];
  for (const w of ws) {
    const set = fam.delta?.[String(w)];
    const delta = w === fam.base ? 0 : typeof set === 'number' && Number.isFinite(set) ? set : Math.round((w - fam.base) / 10);
    const name = weightName(w);
    out.push({ key: styleKey(w, false), w, it: false, delta, slant: 0, name });
    if (fam.italic) out.push({ key: styleKey(w, true), w, it: true, delta, slant: fam.slant, name: w === 400 ? 'Italic' : name + ' Italic' });
  }
  return out;
}

/** The style of a key; a key not in the list means the base style. */
export function styleOf(p: ProjectLike, key: string | null | undefined, list = styleList(p)): Style {
  const hit = list.find((s) => s.key === key);
  if (hit) return hit;
  const base = familyOf(p).base;
  return list.find((s) => s.w === base && !s.it) as Style;
}
