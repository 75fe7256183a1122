// Letters outlined from shapes worked out elsewhere (the preview worker, across a message)
// are the letters outlined here; the project's stroke lists come in the characters' order (a list two characters share, once).
import { describe, expect, it } from 'vitest';
import { createGlyphEngine, handListsOf, handShape } from './engine';
import { polysToContours } from './contours';
import type { Poly, ProjectLike, Stroke } from './types';

const pen = (pts: number[][], size = 60): Stroke => ({ tool: 'pen', size, angle: 30, pts }) as Stroke;
const dense = (s: number): Stroke => pen(Array.from({ length: 120 }, (_, i) => [80 + i * 4, 80 + s * 90 + 40 * Math.sin(i / 9)]));

function project(): ProjectLike {
  return {
    name: 'Heron Hand',
    glyphs: {
      66: { hand: [dense(0), dense(1), dense(2)] },
      65: { hand: [pen([[60, 0], [300, 700], [540, 0]]), pen([[150, 250], [450, 250]])] },
      // the same strokes as A (outlined from the one shape given)
      0xe000: { hand: [pen([[60, 0], [300, 700], [540, 0]]), pen([[150, 250], [450, 250]])] },
      79: { hand: [pen([[100, 250], [300, 480], [500, 250]]), { tool: 'shape', op: 'sub', pts: [[250, 200], [350, 200], [350, 300], [250, 300]] } as Stroke] },
    },
    fam: { base: 400, weights: [400, 700], italic: false, slant: 12, delta: {} },
    over: { 700: { 65: { hand: [pen([[60, 0], [300, 700]], 90)] } } },
  } as unknown as ProjectLike;
}

describe('shapes worked out elsewhere', () => {
  it('lists the characters\' lists of strokes in their order', () => {
    const p = project();
    const lists = handListsOf(p);
    const order = createGlyphEngine(p).charList().filter((cp) => p.glyphs?.[String(cp)]?.hand);
    expect(lists.slice(0, 3)).toEqual([p.glyphs![String(order[0])]!.hand, p.glyphs![String(order[1])]!.hand, p.glyphs![String(order[2])]!.hand]);
    expect(lists).toHaveLength(4);
  });

  it('outline every letter in every style exactly as the letters worked out here', () => {
    const here = createGlyphEngine(project());
    const p = project();
    const given = createGlyphEngine(p);
    // across a message, as the worker's answer comes
    for (const h of handListsOf(p)) given.keepShape(structuredClone(h), structuredClone(handShape(h)));
    for (const st of ['400', '700']) {
      for (const cp of [65, 66, 79, 0xe000]) expect(given.outlineIn(cp, st)).toEqual(here.outlineIn(cp, st));
    }
    expect(here.charList().map((cp) => given.status(cp))).toEqual(here.charList().map((cp) => here.status(cp)));
  });

  it('are taken in place of working them out again, and let go of when asked', () => {
    const square: Poly[] = [[[0, 0], [400, 0], [400, 400], [0, 400]]];
    const p = project();
    const e = createGlyphEngine(p);
    e.keepShape(structuredClone(p.glyphs![66]!.hand!), { polys: square, subs: polysToContours(square, 0.8) });
    const box = (o: { xMin: number; xMax: number; subs: unknown[] } | null) => o && [o.xMax - o.xMin, o.subs.length];
    expect(box(e.outlineOf(66))).toEqual([400, 1]);
    e.forgetKept();
    e.setProject(project());
    expect(box(e.outlineOf(66))).toEqual(box(createGlyphEngine(project()).outlineOf(66)));
    expect(box(e.outlineOf(66))).not.toEqual([400, 1]);
  });
});
