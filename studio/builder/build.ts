// Building one style of a font project into an OpenType (CFF) font.
import { linesOf } from '../glyphs/engine';
import { baseLetter } from '../glyphs/recipes';
import { keyName, standardName } from '../glyphs/names';
import { fitsRange } from '../glyphs/contours';
import type { Contour, GlyphEngine, Style } from '../glyphs/types';
import type { FontProject } from '../../shared/library/types';
import { toAscii } from './ascii';
import { cffTable, charstring } from './cff';
import { alignmentZones, glyphHints, standardStems } from './hints';
import { gposTable, gsubTable } from './layout';
import { familyName, licenceText, OFL_URL, styleNames } from './names';
import { pathBounds, postscriptDirection, toPaths, unionBox, type PathContour } from './outline';
import { assemble, Bytes, FLAVOUR_CFF, readTables } from './sfnt';
import { patchTables } from './patch';
import { MSG_NO_ENGINE, type BuildOptions, type BuiltGlyph, type Box, type Ligature, type Serialiser, type StyleBuild } from './types';
import { toTrueType } from '../package/truetype';

const SPACE = 0x20, NBSP = 0xa0, HYPHEN = 0x2d, SOFT_HYPHEN = 0xad, DOTLESS_I = 0x131, I = 0x69;

const NOTDEF: Contour[] = [
  { x: 50, y: 0, segs: [{ t: 'L', x: 450, y: 0 }, { t: 'L', x: 450, y: 700 }, { t: 'L', x: 50, y: 700 }] },
  { x: 100, y: 50, segs: [{ t: 'L', x: 100, y: 650 }, { t: 'L', x: 400, y: 650 }, { t: 'L', x: 400, y: 50 }] },
];

export interface BuildContext {
  project: FontProject;
  engine: GlyphEngine;
  /** The OpenType serialiser (opentype.js); missing means the engine didn't load. */
  serialiser: Serialiser | null | undefined;
}

const validCp = (c: unknown): c is number =>
  typeof c === 'number' && Number.isInteger(c) && c >= 0 && c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff);

const num = (v: unknown, d: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const text = (v: unknown): string => (typeof v === 'string' ? v : '');

/** The longest glyph name the post table and font tools accept. */
export const GLYPH_NAME_MAX = 63;

/** A glyph name as every format writes it: transliterated to ASCII ("Æsc" is "AEsc"), anything else outside 0x21 to 0x7E as "_". */
export function glyphNameForFont(name: string): string {
  const ascii = Array.from(name, (ch) => (ch >= '!' && ch <= '~' ? ch : toAscii(ch).replace(/[^!-~]/g, '') || '_')).join('');
  return ascii.slice(0, GLYPH_NAME_MAX);
}

/** The glyphs of one style in font order, with the code point index, ligatures and alternates. */
export function styleGlyphs(ctx: BuildContext, st: Style): { glyphs: BuiltGlyph[]; index: Map<number, number>; ligs: Ligature[]; alts: [number, number][] } {
  const p = ctx.project;
  const eng = ctx.engine;
  const glyphs: BuiltGlyph[] = [];
  const index = new Map<number, number>();
  const taken = new Set<string>();
  const add = (name: string, g: Omit<BuiltGlyph, 'name'>): number => {
    let n = glyphNameForFont(name) || 'glyph' + glyphs.length;
    while (taken.has(n)) n += '.1';
    taken.add(n);
    glyphs.push({ name: n, ...g });
    return glyphs.length - 1;
  };
  add('.notdef', { adv: 500, unicodes: [], subs: NOTDEF });
  const chars: { cp: number; o: { subs: Contour[]; adv: number } }[] = [];
  for (const cp of eng.inFont(eng.charList())) {
    const o = eng.outlineIn(cp, st.key);
    if (o && fitsRange(o)) chars.push({ cp, o });
  }
  const own = new Set(chars.map((c) => c.cp));
  const spaceAdv = p.mono ? (num(p.monoW, 0) > 0 ? num(p.monoW, 600) : 600) : Math.max(0, Math.round(num(p.word, 250)));
  const mapped = new Set<number>([SPACE]);
  const spaceCps = [SPACE];
  if (!own.has(NBSP)) { spaceCps.push(NBSP); mapped.add(NBSP); }
  index.set(SPACE, add('space', { adv: spaceAdv, unicodes: spaceCps, subs: [] }));
  for (const c of chars) mapped.add(c.cp);
  const claimed = new Set<number>();
  for (const c of chars) {
    const also = p.also?.[String(c.cp)];
    if (Array.isArray(also)) for (const a of also) if (validCp(a)) claimed.add(a);
  }
  for (const { cp, o } of chars) {
    const unicodes = [cp];
    const also = p.also?.[String(cp)];
    if (Array.isArray(also)) {
      for (const a of also) {
        if (!validCp(a) || mapped.has(a) || p.glyphs?.[String(a)]) continue;
        mapped.add(a);
        unicodes.push(a);
      }
    }
    if (cp === HYPHEN && !mapped.has(SOFT_HYPHEN) && !claimed.has(SOFT_HYPHEN) && !p.glyphs?.[String(SOFT_HYPHEN)]) {
      mapped.add(SOFT_HYPHEN);
      unicodes.push(SOFT_HYPHEN);
    }
    const gi = add(keyName(cp, p as never) ?? standardName(cp), { adv: o.adv, unicodes, subs: o.subs });
    for (const u of unicodes) index.set(u, gi);
  }
  const inFont = (c: number): boolean => own.has(c);
  const ligs: Ligature[] = [];
  for (const l of p.ligs ?? []) {
    if (!l || !Array.isArray(l.seq) || l.seq.length < 2 || !l.seq.every(inFont)) continue;
    const o = eng.outlineIn('x:' + l.id, st.key);
    if (!o || !fitsRange(o)) continue;
    const gi = add(keyName('x:' + l.id, p as never) ?? 'lig', { adv: o.adv, unicodes: [], subs: o.subs });
    ligs.push({ first: index.get(l.seq[0]) as number, rest: l.seq.slice(1).map((c) => index.get(c) as number), lig: gi });
  }
  const alts: [number, number][] = [];
  const altDone = new Set<number>();
  for (const a of p.alts ?? []) {
    if (!a || !inFont(a.cp) || altDone.has(a.cp)) continue;
    const o = eng.outlineIn('x:' + a.id, st.key);
    if (!o || !fitsRange(o)) continue;
    altDone.add(a.cp);
    const gi = add(keyName('x:' + a.id, p as never) ?? 'alt.ss01', { adv: o.adv, unicodes: [], subs: o.subs });
    alts.push([index.get(a.cp) as number, gi]);
  }
  return { glyphs, index, ligs, alts };
}

/** The kerning of one style: first glyph index → second glyph index → value. */
export function kerningPairs(p: FontProject, index: Map<number, number>, fontChars: number[]): Map<number, Map<number, number>> {
  const out = new Map<number, Map<number, number>>();
  const list = Array.isArray(p.kern) ? p.kern.filter((k) => k && validCp(k.a) && validCp(k.b) && typeof k.v === 'number' && Number.isFinite(k.v)) : [];
  const explicit = new Set(list.map((k) => k.a + ',' + k.b));
  const family = p.kernFam !== false;
  const kin = new Map<number, number[]>();
  if (family) {
    for (const c of fontChars) {
      const b = baseLetter(c);
      if (b === null) continue;
      const l = kin.get(b);
      if (l) l.push(c); else kin.set(b, [c]);
    }
  }
  const side = (c: number): number[] => {
    if (!family) return [c];
    const s = [c, ...(kin.get(c) ?? [])];
    if (c === I && !s.includes(DOTLESS_I)) s.push(DOTLESS_I);
    return s;
  };
  for (const k of list) {
    if (k.v === 0) continue;
    for (const a of side(k.a)) {
      for (const b of side(k.b)) {
        if ((a !== k.a || b !== k.b) && explicit.has(a + ',' + b)) continue;
        const ga = index.get(a), gb = index.get(b);
        if (ga === undefined || gb === undefined) continue;
        let m = out.get(ga);
        if (!m) out.set(ga, (m = new Map()));
        m.set(gb, Math.max(-32768, Math.min(32767, Math.round(k.v))));
      }
    }
  }
  return out;
}

/** The bottom of the lowercase o in the base style, or null. */
function oBottom(eng: GlyphEngine): number | null {
  const o = eng.outlineOf(0x6f);
  if (!o) return null;
  const b = pathBounds(toPaths(o.subs));
  return b ? b.yMin : null;
}

/** Builds one style into an OpenType font. */
/** Name records written only when the project gives them some text. */
const BLANKABLE_NAMES = ['designer', 'designerURL', 'manufacturer', 'manufacturerURL', 'copyright', 'license', 'licenseURL', 'description', 'trademark'];

export function buildStyle(ctx: BuildContext, st: Style, opts: BuildOptions = {}): StyleBuild {
  const ot = ctx.serialiser;
  if (!ot || typeof ot.Font !== 'function' || typeof ot.Glyph !== 'function' || typeof ot.Path !== 'function') throw new Error(MSG_NO_ENGINE);
  const p = ctx.project;
  const lines = linesOf(p as never);
  const names = styleNames(p, st);
  const { glyphs, index, ligs, alts } = styleGlyphs(ctx, st);
  for (const g of glyphs) g.subs = postscriptDirection(g.subs);
  const paths: PathContour[][] = glyphs.map((g) => toPaths(g.subs));
  const boxes: (Box | null)[] = paths.map(pathBounds);
  let bounds: Box | null = null;
  for (const b of boxes) bounds = unionBox(bounds, b);
  const zones = alignmentZones(lines, oBottom(ctx.engine));

  // The first form: names, metrics and each glyph's box from the serialiser.
  const fill = (s: unknown): string => (text(s).trim() ? text(s) : ' ');
  const version = 'Version ' + (text(p.version).trim() || '1.000');
  let first: Uint8Array;
  try {
    const otGlyphs = glyphs.map((g, i) => {
      const path = new ot.Path();
      const b = boxes[i];
      if (b) {
        const x0 = Math.round(b.xMin), y0 = Math.round(b.yMin), x1 = Math.round(b.xMax), y1 = Math.round(b.yMax);
        path.moveTo(x0, y0); path.lineTo(x1, y0); path.lineTo(x1, y1); path.lineTo(x0, y1); path.close();
      }
      return new ot.Glyph({ name: g.name, unicode: g.unicodes[0], unicodes: g.unicodes, advanceWidth: g.adv, path });
    });
    const font = new ot.Font({
      familyName: names.family,
      styleName: names.subfamily,
      fullName: names.full,
      postScriptName: names.postscript,
      unitsPerEm: 1000,
      ascender: Math.round(lines.asc) || 1,
      descender: Math.min(0, Math.round(lines.desc)),
      designer: fill(p.designer),
      designerURL: fill(p.designerURL),
      manufacturer: fill(p.designer),
      version,
      copyright: fill(p.copyright),
      license: fill(licenceText(p)),
      licenseURL: p.lic === 'ofl' || !p.lic ? OFL_URL : ' ',
      description: fill(p.description),
      weightClass: st.w,
      glyphs: otGlyphs,
    });
    const maker = text(p.designer).trim();
    for (const platform of ['unicode', 'macintosh', 'windows']) {
      const n = font.names[platform];
      if (!n) continue;
      n.preferredFamily = { en: names.typoFamily };
      n.preferredSubfamily = { en: names.typoSubfamily };
      // A field left blank writes no name record, and the unique name never starts with a blank maker.
      for (const key of BLANKABLE_NAMES) if (!text(n[key]?.en).trim()) delete n[key];
      n.uniqueID = { en: maker ? maker + ': ' + names.full : names.full };
    }
    first = new Uint8Array(font.toArrayBuffer());
  } catch (e) {
    throw new Error("The font couldn't be built.", { cause: e });
  }
  const tables = readTables(first).tables;

  // hmtx: one long metric per glyph.
  const hmtx = new Bytes(glyphs.length * 4);
  glyphs.forEach((g, i) => {
    hmtx.u16(Math.max(0, Math.min(0xffff, Math.round(g.adv)))).i16(boxes[i] ? Math.round((boxes[i] as Box).xMin) : 0);
  });
  tables.set('hmtx', hmtx.done());

  const fontChars = [...new Set([...index.keys()])];
  const pairs = kerningPairs(p, index, fontChars);
  tables.delete('GPOS');
  tables.delete('GSUB');
  const gpos = gposTable(pairs);
  if (gpos) tables.set('GPOS', gpos);
  const gsub = gsubTable(ligs, alts);
  if (gsub) tables.set('GSUB', gsub);

  let priv: { blue: number[]; other: number[]; stdHW: number; stdVW: number } | null = null;
  if (opts.hint) {
    for (const g of glyphs) g.hints = g.subs.length ? glyphHints(g.subs, zones, lines.cap, st.it) : { h: [], v: [] };
    const std = standardStems(glyphs.map((g) => g.hints as NonNullable<BuiltGlyph['hints']>));
    priv = { blue: zones.blue, other: zones.other, ...std };
  }
  const b = bounds ?? { xMin: 0, yMin: 0, xMax: 0, yMax: 0 };
  tables.set('CFF ', cffTable({
    postscript: names.postscript,
    version: text(p.version).trim() || '1.000',
    notice: text(p.copyright),
    fullName: names.full,
    familyName: names.typoFamily,
    weight: st.name.replace(/ Italic$/, '').replace(/^Italic$/, 'Regular'),
    fixedPitch: !!p.mono,
    italicAngle: -st.slant,
    underlinePosition: num(p.ulPos, -100),
    underlineThickness: num(p.ulThick, 50),
    bbox: [b.xMin, b.yMin, b.xMax, b.yMax],
    names: glyphs.map((g) => g.name),
    charstrings: glyphs.map((g, i) => charstring(paths[i], Math.round(g.adv), g.hints)),
    priv,
  }));
  patchTables(tables, {
    project: p, st, lines, bounds,
    advances: glyphs.map((g) => Math.round(g.adv)),
    boxes,
  });
  const otf = assemble(tables, FLAVOUR_CFF);
  const build: StyleBuild = { st, glyphs, index, pairs, ligs, alts, names, zones, tables, bounds, otf };
  if (opts.ttf) build.ttf = toTrueType(build, { hint: !!opts.hint, project: p });
  return build;
}

export { familyName };
