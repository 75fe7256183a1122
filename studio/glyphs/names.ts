// Glyph names: the standard names of the Adobe Glyph List for New Fonts, the
// "uni" form for the rest, and a project's own names over both.
import { AGLFN } from './unicode-tables';
import type { ProjectLike } from './types';

/** Characters that take the "uni" form although a list name may exist or fonts disagree on it. */
export const UNI_FORM: ReadonlySet<number> = new Set([
  0x00a0, 0x00ad, 0x00b2, 0x00b3, 0x00b9, 0x0122, 0x0123, 0x0136, 0x0137, 0x013b, 0x013c, 0x0145,
  0x0146, 0x0156, 0x0157, 0x0162, 0x0163, 0x0237, 0x20a6, 0x20a9, 0x20b9, 0x20ba, 0x20bd, 0x20bf,
]);

const NAME_OF = new Map<number, string>();
const CP_OF = new Map<string, number>();
const CP_OF_LOWER = new Map<string, number>();

function remember(cp: number, name: string): void {
  NAME_OF.set(cp, name);
  if (!CP_OF.has(name)) CP_OF.set(name, cp);
  const low = name.toLowerCase();
  if (!CP_OF_LOWER.has(low)) CP_OF_LOWER.set(low, cp);
}
for (const [cp, name] of AGLFN) if (!UNI_FORM.has(cp) && !NAME_OF.has(cp)) remember(cp, name);
remember(0x20, 'space');

const hex = (cp: number, n: number): string => cp.toString(16).toUpperCase().padStart(n, '0');

/** The "uni" form: "uni" and four digits, or "u" and the digits above U+FFFF. */
export function uniName(cp: number): string {
  return cp > 0xffff ? 'u' + hex(cp, 5) : 'uni' + hex(cp, 4);
}

/** The standard name of a character. */
export function standardName(cp: number): string {
  return NAME_OF.get(cp) ?? uniName(cp);
}

/** A character's glyph name in a project: its own name when given, else the standard one. */
export function glyphName(cp: number, project?: ProjectLike | null): string {
  const own = project?.names?.[String(cp)];
  if (typeof own === 'string' && own.trim()) return own.trim();
  return standardName(cp);
}

/** The code point of a standard name, exactly or in lower case; the "uni"/"u" forms too. */
export function cpOfStandardName(name: string, lowerCase = true): number | null {
  const exact = CP_OF.get(name);
  if (exact !== undefined) return exact;
  if (lowerCase) {
    const low = CP_OF_LOWER.get(name.toLowerCase());
    if (low !== undefined) return low;
  }
  const m = /^uni([0-9A-F]{4})$/.exec(name) ?? /^u([0-9A-F]{4,6})$/.exec(name);
  if (m) {
    const cp = parseInt(m[1], 16);
    if (cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff)) return cp;
  }
  return null;
}

/**
 * The glyph name of a key: a code point's name, a ligature's characters' names joined
 * with "_", an alternate's character name followed by ".ss01"; null for an unknown key.
 */
export function keyName(key: number | string, project?: ProjectLike | null): string | null {
  if (typeof key === 'number') return glyphName(key, project);
  if (!key.startsWith('x:')) return null;
  const id = key.slice(2);
  const lig = project?.ligs?.find((l) => l && l.id === id);
  if (lig && Array.isArray(lig.seq) && lig.seq.length) return lig.seq.map((c) => glyphName(c, project)).join('_');
  const alt = project?.alts?.find((a) => a && a.id === id);
  if (alt && typeof alt.cp === 'number') return glyphName(alt.cp, project) + '.ss01';
  return null;
}
