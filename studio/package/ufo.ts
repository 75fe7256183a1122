// UFO 3 sources of a built style: property lists, GLIF files, kerning and features.
import type { FontProject } from '../../shared/library/types';
import { cffString } from '../builder/cff';
import { licenceText } from '../builder/names';
import { linesOf } from '../glyphs/engine';
import type { StyleBuild } from '../builder/types';

export const UFO_CREATOR = 'com.kernwell.desktop';

export type PlistValue = string | number | boolean | PlistValue[] | PlistDict;
export interface PlistDict { [key: string]: PlistValue }

/** Text safe inside XML: control characters dropped, & < > " escaped. */
export function xmlText(s: string): string {
  return s
    .replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f\ufffe\uffff]/g, '')
    .replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, '')
    .replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function plistValue(v: PlistValue, depth: number, out: string[]): void {
  const tab = '\t'.repeat(depth);
  if (typeof v === 'boolean') out.push(tab + (v ? '<true/>' : '<false/>'));
  else if (typeof v === 'number') out.push(tab + (Number.isInteger(v) ? `<integer>${v}</integer>` : `<real>${v}</real>`));
  else if (typeof v === 'string') out.push(tab + `<string>${xmlText(v)}</string>`);
  else if (Array.isArray(v)) {
    if (!v.length) { out.push(tab + '<array/>'); return; }
    out.push(tab + '<array>');
    for (const x of v) plistValue(x, depth + 1, out);
    out.push(tab + '</array>');
  } else {
    const keys = Object.keys(v);
    if (!keys.length) { out.push(tab + '<dict/>'); return; }
    out.push(tab + '<dict>');
    for (const k of keys) {
      out.push(tab + `\t<key>${xmlText(k)}</key>`);
      plistValue(v[k], depth + 1, out);
    }
    out.push(tab + '</dict>');
  }
}

/** An XML property list, tab-indented, keys in their given order. */
export function plist(v: PlistValue): string {
  const out = [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
    '<plist version="1.0">',
  ];
  plistValue(v, 0, out);
  out.push('</plist>', '');
  return out.join('\n');
}

const ILLEGAL = new Set(['"', '*', '+', '/', ':', '<', '>', '?', '[', '\\', ']', '|']);
const RESERVED = new Set(['con', 'prn', 'aux', 'clock$', 'nul', 'com1', 'com2', 'com3', 'com4', 'com5', 'com6', 'com7', 'com8', 'com9',
  'lpt1', 'lpt2', 'lpt3', 'lpt4', 'lpt5', 'lpt6', 'lpt7', 'lpt8', 'lpt9']);
const MAX_FILE_NAME = 255;

/**
 * A GLIF file name from a glyph name, by the UFO user-name-to-file-name rule:
 * capitals followed by "_", illegal and control characters as "_", a leading full
 * stop as "_", reserved device names prefixed with "_", clashes (ignoring case)
 * numbered with a 15-digit counter.
 */
export function glifFileName(name: string, taken: Set<string>, suffix = '.glif'): string {
  let s = '';
  for (const ch of name) {
    const code = ch.codePointAt(0) as number;
    if (code < 0x20 || code === 0x7f || ILLEGAL.has(ch)) s += '_';
    else if (ch >= 'A' && ch <= 'Z') s += ch + '_';
    else s += ch;
  }
  if (s.startsWith('.')) s = '_' + s.slice(1);
  s = s.split('.').map((part) => (RESERVED.has(part.toLowerCase()) ? '_' + part : part)).join('.');
  const room = MAX_FILE_NAME - suffix.length;
  if (s.length > room) s = s.slice(0, room);
  let full = s + suffix;
  if (taken.has(full.toLowerCase())) {
    const base = s.slice(0, room - 15);
    for (let n = 1; ; n++) {
      full = base + String(n).padStart(15, '0') + suffix;
      if (!taken.has(full.toLowerCase())) break;
    }
  }
  taken.add(full.toLowerCase());
  return full;
}

const hex4 = (cp: number): string => cp.toString(16).toUpperCase().padStart(4, '0');
const fmt = (v: number): string => String(Math.round(v * 1000) / 1000);

/** One glyph as GLIF format 2. */
export function glif(g: StyleBuild['glyphs'][number]): string {
  const out = ['<?xml version="1.0" encoding="UTF-8"?>', `<glyph name="${xmlText(g.name)}" format="2">`, `\t<advance width="${fmt(g.adv)}"/>`];
  for (const u of g.unicodes) out.push(`\t<unicode hex="${hex4(u)}"/>`);
  if (g.subs.length) {
    out.push('\t<outline>');
    for (const c of g.subs) {
      out.push('\t\t<contour>');
      const pt = (x: number, y: number, type?: string): void => {
        out.push(`\t\t\t<point x="${fmt(x)}" y="${fmt(y)}"${type ? ` type="${type}"` : ''}/>`);
      };
      for (const s of c.segs) {
        if (s.t === 'L') pt(s.x, s.y, 'line');
        else if (s.t === 'Q') { pt(s.cx, s.cy); pt(s.x, s.y, 'qcurve'); }
        else { pt(s.c1x, s.c1y); pt(s.c2x, s.c2y); pt(s.x, s.y, 'curve'); }
      }
      const last = c.segs[c.segs.length - 1];
      if (!last || last.x !== c.x || last.y !== c.y) pt(c.x, c.y, 'line');
      out.push('\t\t</contour>');
    }
    out.push('\t</outline>');
  }
  out.push('</glyph>', '');
  return out.join('\n');
}

/** The feature file: languages, ligatures under liga, alternates under ss01 and salt. */
export function featureFile(b: Pick<StyleBuild, 'glyphs' | 'ligs' | 'alts'>): string {
  const name = (i: number): string => b.glyphs[i].name;
  const out = ['languagesystem DFLT dflt;', 'languagesystem latn dflt;'];
  if (b.ligs.length) {
    out.push('', 'feature liga {');
    for (const l of b.ligs) out.push(`\tsub ${[l.first, ...l.rest].map(name).join(' ')} by ${name(l.lig)};`);
    out.push('} liga;');
  }
  if (b.alts.length) {
    for (const tag of ['ss01', 'salt']) {
      out.push('', `feature ${tag} {`);
      for (const [g, a] of b.alts) out.push(`\tsub ${name(g)} by ${name(a)};`);
      out.push(`} ${tag};`);
    }
  }
  out.push('');
  return out.join('\n');
}

export interface UfoFile { name: string; data: string }

/** The files of a style's UFO under a root folder (which ends without a slash). */
export function ufoFiles(b: StyleBuild, p: FontProject, root: string): UfoFile[] {
  const lines = linesOf(p as never);
  const num = (v: unknown, d: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : d);
  const m = /^\s*(\d+)(?:\.(\d+))?/.exec(typeof p.version === 'string' ? p.version : '');
  const major = m ? parseInt(m[1], 10) : 1;
  const minor = m ? (m[2] ? parseInt(m[2], 10) : 0) : 0;
  const info: PlistDict = {};
  const put = (k: string, v: PlistValue | undefined): void => {
    if (v === undefined || v === '') return;
    info[k] = v;
  };
  const str = (v: unknown): string => (typeof v === 'string' ? v : '');
  put('familyName', b.names.typoFamily);
  put('styleName', b.names.typoSubfamily);
  put('styleMapFamilyName', b.names.family);
  put('styleMapStyleName', b.names.subfamily.toLowerCase());
  put('unitsPerEm', 1000);
  put('ascender', lines.asc);
  put('descender', lines.desc);
  put('xHeight', lines.x);
  put('capHeight', lines.cap);
  put('italicAngle', -b.st.slant);
  put('versionMajor', major);
  put('versionMinor', minor);
  put('openTypeOS2WeightClass', b.st.w);
  put('openTypeHheaAscender', Math.round(lines.asc));
  put('openTypeHheaDescender', Math.round(lines.desc));
  put('openTypeHheaLineGap', Math.round(num(p.gap, 200)));
  put('openTypeOS2TypoAscender', Math.round(lines.asc));
  put('openTypeOS2TypoDescender', Math.round(lines.desc));
  put('openTypeOS2TypoLineGap', Math.round(num(p.gap, 200)));
  put('openTypeOS2StrikeoutPosition', Math.round(typeof p.stPos === 'number' && Number.isFinite(p.stPos) ? p.stPos : lines.x / 2));
  put('openTypeOS2StrikeoutSize', Math.round(num(p.stThick, 50)));
  put('postscriptUnderlinePosition', num(p.ulPos, -100));
  put('postscriptUnderlineThickness', num(p.ulThick, 50));
  put('postscriptIsFixedPitch', !!p.mono);
  put('postscriptFontName', b.names.postscript);
  // The CFF table holds its names in printable ASCII only, as our own fonts do; font compilers
  // take them from these fields. A family written in other letters keeps its own name in the
  // name table through explicit records.
  put('postscriptFullName', cffString(b.names.full).trim() || b.names.postscript);
  const asciiFamily = cffString(b.names.typoFamily).trim();
  if (asciiFamily !== b.names.typoFamily) {
    put('openTypeNamePreferredFamilyName', asciiFamily || b.names.postscript.split('-')[0]);
    const record = (nameID: number, text: string): PlistDict => ({ nameID, platformID: 3, encodingID: 1, languageID: 0x409, string: text });
    put('openTypeNameRecords', [record(4, b.names.full), record(16, b.names.typoFamily)]);
  }
  put('postscriptBlueValues', b.zones.blue.map(Math.round));
  put('postscriptOtherBlues', b.zones.other.map(Math.round));
  put('openTypeNameDesigner', str(p.designer));
  put('openTypeNameDesignerURL', str(p.designerURL));
  put('openTypeNameLicense', licenceText(p));
  put('openTypeNameDescription', str(p.description));
  put('copyright', str(p.copyright));

  const files: UfoFile[] = [];
  const at = (name: string, data: string): void => { files.push({ name: root + '/' + name, data }); };
  at('metainfo.plist', plist({ creator: UFO_CREATOR, formatVersion: 3 }));
  at('fontinfo.plist', plist(info));
  at('layercontents.plist', plist([['public.default', 'glyphs']]));
  at('lib.plist', plist({ 'public.glyphOrder': b.glyphs.map((g) => g.name) }));
  const kerning: PlistDict = {};
  for (const [a, seconds] of [...b.pairs].sort((x, y) => x[0] - y[0])) {
    const row: PlistDict = {};
    for (const [s, v] of [...seconds].sort((x, y) => x[0] - y[0])) row[b.glyphs[s].name] = v;
    kerning[b.glyphs[a].name] = row;
  }
  at('kerning.plist', plist(kerning));
  at('features.fea', featureFile(b));
  const taken = new Set<string>();
  const contents: PlistDict = {};
  for (const g of b.glyphs) {
    const file = glifFileName(g.name, taken);
    contents[g.name] = file;
    at('glyphs/' + file, glif(g));
  }
  at('glyphs/contents.plist', plist(contents));
  return files;
}
