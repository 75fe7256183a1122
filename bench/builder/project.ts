// The benchmarks' project: one family of about 340 characters drawn with pen and nib strokes
// (seeded, so every run and every engine builds the same glyphs), the rest composed from parts.
import { newProject } from '../../shared/library/project';
import type { FontProject, GlyphRecord } from '../../shared/library/types';
import { createGlyphEngine } from '../../studio/glyphs/engine';
import { recipeOf } from '../../studio/glyphs/recipes';

export function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Two or three pen and nib strokes of a dozen points or more for a character. */
export function drawn(cp: number): GlyphRecord {
  const rnd = mulberry32(cp * 7919);
  const hand = [];
  for (let s = 0, n = 2 + Math.floor(rnd() * 2); s < n; s++) {
    let x = 80 + rnd() * 250, y = rnd() * 500;
    const dx = (rnd() - 0.5) * 40, dy = (rnd() - 0.3) * 40;
    const pts: number[][] = [];
    for (let i = 0, m = 12 + Math.floor(rnd() * 12); i < m; i++) {
      x += dx + (rnd() - 0.5) * 12;
      y += dy + (rnd() - 0.5) * 12;
      pts.push([Math.round(x), Math.round(y)]);
    }
    hand.push({ tool: s % 2 ? 'nib' : 'pen', size: 50 + Math.round(rnd() * 50), angle: 30, pts });
  }
  return { hand };
}

/** The family: every European set switched on, each character without a recipe drawn. */
export function benchProject(weights: number[] = [400]): FontProject {
  const p = newProject();
  p.name = 'Bench Hand';
  p.sets = { upper: true, lower: true, digits: true, punct: true, symbols: true, pim: true, l1letters: true, l1symbols: true, accents: true, exta: true };
  p.fam = { base: 400, weights, italic: false, slant: 0, delta: {} };
  const probe = createGlyphEngine(p as never);
  p.glyphs = {};
  for (const cp of probe.charList()) if (!recipeOf(cp)) p.glyphs[cp] = drawn(cp);
  p.kern = [{ a: 0x41, b: 0x56, v: -80 }, { a: 0x54, b: 0x6f, v: -60 }, { a: 0x56, b: 0x61, v: -50 }];
  p.fmt = { ttf: true, web: true, ufo: true, hint: true };
  return p;
}
