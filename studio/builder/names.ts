// The names a style carries in font menus, and the licence text.
import type { Style } from '../glyphs/types';
import { asciiWord } from './ascii';
import type { StyleNames } from './types';

export interface NamedProject {
  name?: string;
  designer?: string;
  lic?: string;
  license?: string;
}

/** The longest PostScript name font consumers accept. */
export const POSTSCRIPT_MAX = 63;

export const OFL_TEXT = 'This Font Software is licensed under the SIL Open Font License, Version 1.1.';
export const OFL_URL = 'https://openfontlicense.org';

export function familyName(p: NamedProject): string {
  const n = typeof p.name === 'string' ? p.name.trim() : '';
  return n || 'Untitled';
}

/** A name's part of a PostScript name: its letters and digits in ASCII, transliterated. */
const psPart = (s: string): string => asciiWord(s, 'Font');

/** The names of one style of a family. */
export function styleNames(p: NamedProject, st: Style): StyleNames {
  const fam = familyName(p);
  const regularOrBold = st.w === 400 || st.w === 700;
  const weightWord = st.name.replace(/ Italic$/, '').replace(/^Italic$/, 'Regular');
  let subfamily: string;
  if (regularOrBold) subfamily = st.w === 700 ? (st.it ? 'Bold Italic' : 'Bold') : st.it ? 'Italic' : 'Regular';
  else subfamily = st.it ? 'Italic' : 'Regular';
  const style = psPart(st.name) || 'Regular';
  // Keeps the whole name within the limit by shortening the family part.
  const famPart = (psPart(fam) || 'Untitled').slice(0, Math.max(1, POSTSCRIPT_MAX - 1 - style.length));
  return {
    family: regularOrBold ? fam : fam + ' ' + weightWord,
    subfamily,
    typoFamily: fam,
    typoSubfamily: st.name,
    full: fam + ' ' + st.name,
    postscript: (famPart + '-' + style).slice(0, POSTSCRIPT_MAX),
  };
}

/** The licence text of a project. */
export function licenceText(p: NamedProject, year = new Date().getFullYear()): string {
  if (p.lic === 'arr') {
    const who = typeof p.designer === 'string' && p.designer.trim() ? p.designer.trim() : familyName(p);
    return 'Copyright (c) ' + year + ' ' + who + '. All rights reserved.';
  }
  if (p.lic === 'custom') return typeof p.license === 'string' ? p.license : '';
  return OFL_TEXT;
}
