// The layout tables: GPOS with pair kerning, GSUB with ligatures and alternates.
import { Bytes } from './sfnt';
import type { Ligature } from './types';

interface Lookup {
  type: number;
  /** The lookup's subtables; more than one only when one would overflow 16-bit offsets. */
  subtables: Uint8Array[];
}

interface Feature {
  tag: string;
  lookups: number[];
}

/** The largest subtable a 16-bit offset can reach into comfortably. */
const SUBTABLE_LIMIT = 0xfff0;

function coverage(glyphs: number[]): Uint8Array {
  const b = new Bytes(4 + glyphs.length * 2);
  b.u16(1).u16(glyphs.length);
  for (const g of glyphs) b.u16(g);
  return b.done();
}

/**
 * The header, script list, feature list and lookup list of a layout table. A lookup
 * whose subtables do not fit behind 16-bit offsets is written as extension lookups.
 */
function layoutTable(features: Feature[], lookups: Lookup[], extensionType: number): Uint8Array {
  const feats = features.slice().sort((a, b) => (a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : 0));
  const b = new Bytes(1024);
  // Header
  b.u16(1).u16(0).u16(10).u16(0).u16(0);
  // Script list at 10: two scripts, each a default language system with every feature.
  const langSys = 6 + 2 * feats.length;
  const scriptLen = 4 + langSys;
  b.u16(2);
  b.tag('DFLT').u16(14);
  b.tag('latn').u16(14 + scriptLen);
  for (let s = 0; s < 2; s++) {
    b.u16(4).u16(0);
    b.u16(0).u16(0xffff).u16(feats.length);
    for (let i = 0; i < feats.length; i++) b.u16(i);
  }
  // Feature list
  const featureList = b.len;
  b.setU16(6, featureList);
  b.u16(feats.length);
  let at = 2 + 6 * feats.length;
  for (const f of feats) {
    b.tag(f.tag).u16(at);
    at += 4 + 2 * f.lookups.length;
  }
  for (const f of feats) {
    b.u16(0).u16(f.lookups.length);
    for (const l of f.lookups) b.u16(l);
  }
  // Lookup list
  const lookupList = b.len;
  b.setU16(8, lookupList);
  b.u16(lookups.length);
  const slots: number[] = [];
  for (let i = 0; i < lookups.length; i++) { slots.push(b.len); b.u16(0); }
  lookups.forEach((l, i) => {
    const start = b.len;
    b.setU16(slots[i], start - lookupList);
    if (l.subtables.length === 1) {
      b.u16(l.type).u16(0).u16(1).u16(8);
      b.bytes(l.subtables[0]);
      return;
    }
    const n = l.subtables.length;
    b.u16(extensionType).u16(0).u16(n);
    for (let k = 0; k < n; k++) b.u16(6 + 2 * n + 8 * k);
    let data = 8 * n;
    for (let k = 0; k < n; k++) {
      b.u16(1).u16(l.type).u32(data);
      data += l.subtables[k].length - 8;
    }
    for (const s of l.subtables) b.bytes(s);
  });
  return b.done();
}

/** Pair adjustment subtables (format 1) for these first glyphs. */
function pairSubtable(firsts: number[], pairs: Map<number, Map<number, number>>): Uint8Array {
  const b = new Bytes(1024);
  b.u16(1).u16(0).u16(4).u16(0).u16(firsts.length);
  const slots: number[] = [];
  for (let i = 0; i < firsts.length; i++) { slots.push(b.len); b.u16(0); }
  firsts.forEach((g, i) => {
    b.setU16(slots[i], b.len);
    const set = [...(pairs.get(g) as Map<number, number>)].sort((x, y) => x[0] - y[0]);
    b.u16(set.length);
    for (const [second, v] of set) b.u16(second).i16(Math.max(-32768, Math.min(32767, Math.round(v))));
  });
  b.setU16(2, b.len);
  b.bytes(coverage(firsts));
  return b.done();
}

/** The GPOS table with one "kern" feature, or null when there are no pairs. */
export function gposTable(pairs: Map<number, Map<number, number>>): Uint8Array | null {
  const firsts = [...pairs.keys()].filter((g) => (pairs.get(g) as Map<number, number>).size > 0).sort((a, b) => a - b);
  if (!firsts.length) return null;
  const subtables: Uint8Array[] = [];
  let chunk: number[] = [];
  let size = 10;
  for (const g of firsts) {
    const add = 2 + 2 + 2 + 4 * (pairs.get(g) as Map<number, number>).size;
    if (chunk.length && size + add > SUBTABLE_LIMIT) {
      subtables.push(pairSubtable(chunk, pairs));
      chunk = [];
      size = 10;
    }
    chunk.push(g);
    size += add;
  }
  subtables.push(pairSubtable(chunk, pairs));
  return layoutTable([{ tag: 'kern', lookups: [0] }], [{ type: 2, subtables }], 9);
}

function ligatureSubtable(ligs: Ligature[]): Uint8Array {
  const byFirst = new Map<number, Ligature[]>();
  for (const l of ligs) {
    const list = byFirst.get(l.first);
    if (list) list.push(l); else byFirst.set(l.first, [l]);
  }
  const firsts = [...byFirst.keys()].sort((a, b) => a - b);
  const b = new Bytes(256);
  b.u16(1).u16(0).u16(firsts.length);
  const slots: number[] = [];
  for (let i = 0; i < firsts.length; i++) { slots.push(b.len); b.u16(0); }
  firsts.forEach((g, i) => {
    const setStart = b.len;
    b.setU16(slots[i], setStart);
    const list = (byFirst.get(g) as Ligature[]).slice().sort((x, y) => y.rest.length - x.rest.length);
    b.u16(list.length);
    const ligSlots: number[] = [];
    for (let k = 0; k < list.length; k++) { ligSlots.push(b.len); b.u16(0); }
    list.forEach((l, k) => {
      b.setU16(ligSlots[k], b.len - setStart);
      b.u16(l.lig).u16(l.rest.length + 1);
      for (const c of l.rest) b.u16(c);
    });
  });
  b.setU16(2, b.len);
  b.bytes(coverage(firsts));
  return b.done();
}

function singleSubtable(alts: [number, number][]): Uint8Array {
  const sorted = alts.slice().sort((x, y) => x[0] - y[0]);
  const b = new Bytes(64);
  b.u16(2).u16(0).u16(sorted.length);
  for (const [, sub] of sorted) b.u16(sub);
  b.setU16(2, b.len);
  b.bytes(coverage(sorted.map(([g]) => g)));
  return b.done();
}

/** The GSUB table: ligatures under "liga", alternates under "ss01" and "salt"; null when neither. */
export function gsubTable(ligs: Ligature[], alts: [number, number][]): Uint8Array | null {
  if (!ligs.length && !alts.length) return null;
  const lookups: Lookup[] = [];
  const features: Feature[] = [];
  if (ligs.length) {
    features.push({ tag: 'liga', lookups: [lookups.length] });
    lookups.push({ type: 4, subtables: [ligatureSubtable(ligs)] });
  }
  if (alts.length) {
    const i = lookups.length;
    features.push({ tag: 'ss01', lookups: [i] }, { tag: 'salt', lookups: [i] });
    lookups.push({ type: 1, subtables: [singleSubtable(alts)] });
  }
  return layoutTable(features, lookups, 7);
}
