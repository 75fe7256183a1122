// Outlines every character of a full set in six styles, against the floor of Clipper's
// own union of the same hull polygons. Run: npx vitest bench --run studio/glyphs
import { bench, describe } from 'vitest';
import { CHAR_SETS } from '../../studio/glyphs/charsets';
import { createGlyphEngine } from '../../studio/glyphs/engine';
import { strokeHulls } from '../../studio/glyphs/hulls';
import { recipeOf } from '../../studio/glyphs/recipes';
import { union } from '../../studio/glyphs/clip';
import type { GlyphRec, ProjectLike, Stroke } from '../../studio/glyphs/types';

function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Hand-like strokes: a few strokes of 12 to 30 points per character, pen, brush and nib. */
function drawn(cp: number): GlyphRec {
  const rnd = mulberry32(cp * 7919);
  const tools = ['pen', 'brush', 'nib'];
  const hand: Stroke[] = [];
  const strokes = 2 + Math.floor(rnd() * 3);
  for (let s = 0; s < strokes; s++) {
    const tool = tools[(cp + s) % 3];
    const n = 12 + Math.floor(rnd() * 19);
    let x = 80 + rnd() * 300, y = rnd() * 600;
    const dx = (rnd() - 0.5) * 40, dy = (rnd() - 0.3) * 40;
    const pts: number[][] = [];
    for (let i = 0; i < n; i++) {
      x += dx + (rnd() - 0.5) * 12;
      y += dy + (rnd() - 0.5) * 12;
      pts.push(tool === 'brush' ? [Math.round(x), Math.round(y), Math.round((0.4 + 0.6 * rnd()) * 100) / 100] : [Math.round(x), Math.round(y)]);
    }
    hand.push({ tool, size: 50 + Math.round(rnd() * 60), angle: 30, pts });
  }
  return { hand };
}

const all = CHAR_SETS.flatMap((s) => s.cps);
const glyphs: Record<string, GlyphRec> = {};
for (const cp of all) if (!recipeOf(cp)) glyphs[String(cp)] = drawn(cp);
const sets = Object.fromEntries(CHAR_SETS.map((s) => [s.key, true]));
const project: ProjectLike = { sets, glyphs, auto: true, fam: { base: 400, weights: [300, 400, 700], italic: true, slant: 12 } };
const styles = ['300', '300i', '400', '400i', '700', '700i'];
const hullSets = Object.values(glyphs).map((g) => (g.hand ?? []).flatMap(strokeHulls));

const once = { iterations: 3, time: 0, warmupIterations: 0, warmupTime: 0 };

describe(`${all.length} characters (${hullSets.length} drawn) in six styles`, () => {
  bench('outline engine, fresh caches', () => {
    const eng = createGlyphEngine(project);
    const list = eng.charList();
    for (const st of styles) for (const cp of list) eng.outlineIn(cp, st);
  }, once);
  bench('floor: Clipper union of the same hulls, once per drawn character and style', () => {
    for (let i = 0; i < styles.length; i++) for (const h of hullSets) union(h);
  }, once);
  bench('floor: Clipper union of the same hulls, once per drawn character', () => {
    for (const h of hullSets) union(h);
  }, once);
});
