// The outline engine: the characters of a project and the final outline of each
// character in each style, computed on demand and cached with reverse dependencies.
import { CHAR_SETS } from './charsets';
import { buildComposite } from './composite';
import { growOutline, placeOutline, polysToContours, slantOutline } from './contours';
import { handPolysRaw, strokeHulls } from './hulls';
import { partsOf, allRecipes } from './recipes';
import { familyOf, styleList, styleOf } from './styles';
import type {
  Contour, DrawingOutline, HandShape, GlyphEngine, Recipe, GlyphKey, GlyphRec, GlyphStatus, Lines, Outline, Poly, ProjectLike, Stroke, Style,
} from './types';

/** How many compositions may be in progress at once. */
export const MAX_COMPOSITION_DEPTH = 6;
const FRACTION_SLASH = 0x2044;
const SLASH = 0x2f;

export function linesOf(p: ProjectLike): Lines {
  const m = p.m ?? {};
  const n = (v: unknown, d: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : d);
  return { asc: n(m.asc, 800), cap: n(m.cap, 700), x: n(m.x, 500), desc: n(m.desc, -200) };
}

export function sideOf(p: ProjectLike): number {
  return typeof p.side === 'number' && Number.isFinite(p.side) ? p.side : 50;
}

function hasDrawing(g: GlyphRec | null | undefined): g is GlyphRec {
  return !!g && typeof g === 'object' && ((Array.isArray(g.hand) && g.hand.length > 0) || typeof g.svg === 'string');
}

/** A deep copy of an outline, so callers can never change a cached one. */
export function copyOutline(o: Outline | null): Outline | null {
  if (!o) return null;
  return { ...o, subs: o.subs.map((c) => ({ x: c.x, y: c.y, segs: c.segs.map((s) => ({ ...s })) })) };
}

function freezePolys(polys: Poly[]): Poly[] {
  for (const p of polys) {
    for (const q of p) Object.freeze(q);
    Object.freeze(p);
  }
  return Object.freeze(polys) as Poly[];
}

interface RawEntry { o: Outline | null; h: number }

export interface EngineOptions {
  /** Reads an imported drawing into a placed outline; without it drawings have no outline. */
  drawing?: DrawingOutline;
  /** A recipe table in place of the standard one (for tools and tests). */
  recipes?: ReadonlyMap<number, Recipe>;
}

/** Reverse dependencies of the recipes: part → characters that need it directly. */
function reverseDeps(table: ReadonlyMap<number, Recipe>): Map<number, number[]> {
  const rev = new Map<number, number[]>();
  for (const [cp, r] of table) {
    for (const part of partsOf(r)) {
      const l = rev.get(part);
      if (l) { if (!l.includes(cp)) l.push(cp); } else rev.set(part, [cp]);
    }
  }
  return rev;
}
const REVERSE = reverseDeps(allRecipes());

/** Every character that needs c, directly or through other recipes (c included). */
export function dependentsOf(c: number, reverse: Map<number, number[]> = REVERSE): Set<number> {
  const out = new Set<number>([c]);
  const todo = [c];
  if (c === SLASH && !out.has(FRACTION_SLASH)) { out.add(FRACTION_SLASH); todo.push(FRACTION_SLASH); }
  while (todo.length) {
    const x = todo.pop() as number;
    for (const y of reverse.get(x) ?? []) if (!out.has(y)) { out.add(y); todo.push(y); }
  }
  return out;
}

/** How far a hand-drawn letter's contours may stray from its filled shape. */
const HAND_TOLERANCE = 0.8;

/** The filled shape of a list of hand-drawn strokes and its contours, as the outline engine works them out. */
export function handShape(strokes: Stroke[]): HandShape {
  const polys = handPolysRaw(strokes);
  return { polys, subs: polysToContours(polys, HAND_TOLERANCE) };
}

/** The lists of hand-drawn strokes of the project's characters (each list once), in the characters' order. */
export function handListsOf(p: ProjectLike): Stroke[][] {
  const out: Stroke[][] = [];
  const seen = new Set<Stroke[]>();
  const add = (g: GlyphRec | null | undefined): void => {
    if (!g || typeof g !== 'object' || !Array.isArray(g.hand) || !g.hand.length || seen.has(g.hand)) return;
    seen.add(g.hand);
    out.push(g.hand);
  };
  for (const cp of createGlyphEngine(p).charList()) add(p.glyphs?.[String(cp)]);
  return out;
}

export function createGlyphEngine(project: ProjectLike, options: EngineOptions = {}): GlyphEngine {
  let p = project;
  const table = options.recipes ?? allRecipes();
  const reverse = options.recipes ? reverseDeps(options.recipes) : REVERSE;
  const recipeOf = (cp: number): Recipe | null => table.get(cp) ?? null;
  let chars: number[] | null = null;
  let styles: Style[] | null = null;
  /** "styleKey|ignore" → key → outline before monospacing and slant */
  const rawCache = new Map<string, Map<string, RawEntry>>();
  const finalCache = new Map<string, Map<string, Outline | null>>();
  /** "delta|key" → a base drawing grown by delta (shared by a weight's upright and italic) */
  const growCache = new Map<string, Outline | null>();
  const polyCache = new WeakMap<Stroke[], { len: number; last: Stroke | undefined; polys: Poly[] }>();
  /** Filled shapes worked out elsewhere, by the strokes' text (kept until others are given). */
  const kept = new Map<string, HandShape>();
  /** The contours of filled shapes (shapes are never changed once made). */
  const contourCache = new WeakMap<Poly[], Contour[]>();
  let inProgress = 0;
  let truncations = 0;

  const getStyles = (): Style[] => (styles ??= styleList(p));
  const baseStyle = (): Style => styleOf(p, null, getStyles());
  const keyText = (k: GlyphKey): string => String(k);

  function cached(polys: Stroke[]): Poly[] {
    const hit = polyCache.get(polys);
    if (hit && hit.len === polys.length && hit.last === polys[polys.length - 1]) return hit.polys;
    let given: HandShape | undefined;
    if (kept.size) given = kept.get(JSON.stringify(polys));
    const out = freezePolys(given ? given.polys : handPolysRaw(polys));
    if (given) contourCache.set(out, given.subs);
    polyCache.set(polys, { len: polys.length, last: polys[polys.length - 1], polys: out });
    return out;
  }

  /** The contours of hand-drawn strokes, before they are placed. */
  function handContours(hand: Stroke[]): Contour[] {
    const polys = cached(hand);
    let subs = contourCache.get(polys);
    if (!subs) contourCache.set(polys, (subs = polysToContours(polys, HAND_TOLERANCE)));
    return subs;
  }

  function drawnOutline(g: GlyphRec, cp: number, parseKey: string): Outline | null {
    if (Array.isArray(g.hand) && g.hand.length) {
      const subs = handContours(g.hand);
      if (!subs.length) return null;
      const side = sideOf(p);
      const lsb = typeof g.lsb === 'number' && Number.isFinite(g.lsb) ? g.lsb : side;
      const rsb = typeof g.rsb === 'number' && Number.isFinite(g.rsb) ? g.rsb : side;
      return placeOutline(subs, lsb, rsb, 'drawn', 'hand');
    }
    if (typeof g.svg === 'string' && options.drawing) {
      try {
        return options.drawing(parseKey, cp, g, p).outline;
      } catch {
        return null;
      }
    }
    return null;
  }

  function extraGlyph(key: string): { g: GlyphRec | null; cp: number; n: number } | null {
    const id = key.slice(2);
    const lig = (p.ligs ?? []).find((l) => l && l.id === id);
    if (lig) return { g: lig.g, cp: Array.isArray(lig.seq) && lig.seq.length ? lig.seq[0] : 0, n: Math.max(1, lig.seq?.length ?? 1) };
    const alt = (p.alts ?? []).find((a) => a && a.id === id);
    if (alt) return { g: alt.g, cp: alt.cp, n: 1 };
    return null;
  }

  /** The outline before monospacing and slant, with its composition height (0 for a drawing). */
  function rawEntry(key: GlyphKey, st: Style, ignoreOwn: boolean): RawEntry {
    const ck = st.key + '|' + (ignoreOwn ? 1 : 0);
    let m = rawCache.get(ck);
    if (!m) rawCache.set(ck, (m = new Map()));
    const k = keyText(key);
    const hit = m.get(k);
    if (hit) return hit;
    const before = truncations;
    const out = computeRaw(key, st, ignoreOwn);
    if (truncations === before) m.set(k, out);
    return out;
  }
  const rawOutline = (key: GlyphKey, st: Style, ignoreOwn: boolean): Outline | null => rawEntry(key, st, ignoreOwn).o;

  function computeRaw(key: GlyphKey, st: Style, ignoreOwn: boolean): RawEntry {
    const base = baseStyle();
    const isBase = st.key === base.key;
    const cap = linesOf(p).cap;
    const drawn = (o: Outline | null): RawEntry => ({ o, h: 0 });
    if (typeof key === 'string') {
      if (!key.startsWith('x:')) return drawn(null);
      const x = extraGlyph(key);
      if (!x || !hasDrawing(x.g)) return drawn(null);
      const o = drawnOutline(x.g, x.cp, key);
      return drawn(o && !isBase ? growOutline(o, st.delta, cap) : o);
    }
    const cp = key;
    if (!isBase && !ignoreOwn) {
      const own = p.over?.[st.key]?.[String(cp)];
      if (hasDrawing(own)) {
        const o = drawnOutline(own, cp, st.key + ':' + cp);
        return drawn(o && st.it && st.slant ? slantOutline(o, -st.slant) : o);
      }
    }
    const g = p.glyphs?.[String(cp)];
    if (hasDrawing(g)) {
      if (isBase) return drawn(drawnOutline(g, cp, String(cp)));
      if (!st.delta) return drawn(rawOutline(cp, base, false));
      const gk = st.delta + '|' + cp;
      if (!growCache.has(gk)) {
        const o = rawOutline(cp, base, false);
        growCache.set(gk, o ? growOutline(o, st.delta, cap) : null);
      }
      return drawn(growCache.get(gk) ?? null);
    }
    if (p.auto !== false) {
      const r = recipeOf(cp);
      if (r) {
        if (inProgress >= MAX_COMPOSITION_DEPTH) { truncations++; return drawn(null); }
        inProgress++;
        let h = 0;
        try {
          const o = buildComposite(r, (part) => {
            const e = rawEntry(part, st, ignoreOwn);
            if (e.h > h) h = e.h;
            return e.o;
          }, linesOf(p), sideOf(p));
          h += 1;
          return { o: h > MAX_COMPOSITION_DEPTH ? null : o, h };
        } finally {
          inProgress--;
        }
      }
    }
    return drawn(null);
  }

  function finalOutline(key: GlyphKey, st: Style, ignoreOwn: boolean): Outline | null {
    const ck = st.key + '|' + (ignoreOwn ? 1 : 0);
    let m = finalCache.get(ck);
    if (!m) finalCache.set(ck, (m = new Map()));
    const k = keyText(key);
    if (m.has(k)) return m.get(k) as Outline | null;
    const before = truncations;
    let o = rawOutline(key, st, ignoreOwn);
    if (o && p.mono) {
      const w = typeof p.monoW === 'number' && p.monoW > 0 ? p.monoW : 600;
      const n = typeof key === 'string' ? extraGlyph(key)?.n ?? 1 : 1;
      const box = w * n;
      const side = (box - (o.xMax - o.xMin)) / 2;
      const placed = placeOutline(o.subs, side, side, o.kind, o.mode);
      o = placed ? { ...placed, adv: box, rsb: box - placed.xMax } : null;
    }
    if (o && st.it && st.slant) o = slantOutline(o, st.slant);
    if (truncations === before) m.set(k, o);
    return o;
  }

  function charList(): number[] {
    if (chars) return chars;
    const seen = new Set<number>();
    const out: number[] = [];
    const add = (cp: number): void => {
      if (Number.isInteger(cp) && cp > 32 && cp <= 0x10ffff && !seen.has(cp)) { seen.add(cp); out.push(cp); }
    };
    const sets = p.sets ?? {};
    for (const s of CHAR_SETS) if (sets[s.key]) for (const cp of s.cps) add(cp);
    if (typeof p.extra === 'string') for (const ch of p.extra) add(ch.codePointAt(0) as number);
    for (const c of p.custom ?? []) if (c && typeof c.cp === 'number') add(c.cp);
    for (const k of Object.keys(p.glyphs ?? {})) if (p.glyphs?.[k]) add(Number(k));
    if (p.auto !== false) {
      for (let i = 0; i < out.length; i++) {
        const cp = out[i];
        const r = recipeOf(cp);
        if (r && !p.glyphs?.[String(cp)]) for (const part of partsOf(r)) add(part);
      }
    }
    chars = Object.freeze(out) as number[];
    return chars;
  }

  function status(cp: number): GlyphStatus {
    const g = p.glyphs?.[String(cp)];
    const base = baseStyle();
    // strokes give an outline when they leave any contour: counting thousands need not place them
    if (g && Array.isArray(g.hand) && g.hand.length) return handContours(g.hand).length ? 'drawn' : 'todo';
    // a drawing is placed once, the outline kept like any other
    if (g && typeof g.svg === 'string') return options.drawing && rawOutline(cp, base, false) ? 'drawn' : 'broken';
    if (!g && p.auto !== false && recipeOf(cp)) return finalOutline(cp, base, false) ? 'built' : 'waiting';
    return 'todo';
  }

  function missingParts(cp: number): number[] {
    const r = recipeOf(cp);
    if (!r) return [];
    const base = baseStyle();
    const has = (c: number): boolean => !!finalOutline(c, base, false);
    return partsOf(r).filter((c) => {
      if (has(c)) return false;
      if (c === FRACTION_SLASH && has(SLASH)) return false;
      return true;
    });
  }

  function changed(cps?: GlyphKey[]): void {
    chars = null;
    styles = null;
    if (!cps) {
      rawCache.clear();
      finalCache.clear();
      growCache.clear();
      return;
    }
    const drop = new Set<string>();
    for (const c of cps) {
      if (typeof c === 'number') for (const d of dependentsOf(c, reverse)) drop.add(String(d));
      else drop.add(c);
    }
    for (const cache of [rawCache, finalCache]) for (const m of cache.values()) for (const k of drop) m.delete(k);
    for (const gk of [...growCache.keys()]) if (drop.has(gk.slice(gk.indexOf('|') + 1))) growCache.delete(gk);
  }

  return {
    charList,
    styleList: () => getStyles().map((s) => ({ ...s })),
    handPolys: (strokes) => cached(strokes),
    polysOf: (strokes) => cached(strokes),
    strokeHulls: (s) => strokeHulls(s),
    outlineOf: (key) => copyOutline(finalOutline(key, baseStyle(), false)),
    outlineIn: (key, styleKey, ignoreOwn = false) => copyOutline(finalOutline(key, styleOf(p, styleKey, getStyles()), !!ignoreOwn)),
    peekIn: (key, styleKey) => finalOutline(key, styleOf(p, styleKey, getStyles()), false),
    status,
    missingParts,
    inFont: (list) => list.filter((cp) => !!finalOutline(cp, baseStyle(), false)),
    changed,
    keepShape(strokes, shape) {
      if (Array.isArray(strokes) && strokes.length) kept.set(JSON.stringify(strokes), shape);
    },
    forgetKept() {
      kept.clear();
    },
    setProject(next) {
      p = next;
      changed();
    },
  };
}

export { familyOf };
