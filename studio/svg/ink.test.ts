// What a drawing shows, found in one pass: cut-outs by paint order, groups of shapes apart,
// limits before any heavy work, and the result against what rsvg-convert draws.
import { describe, expect, it } from 'vitest';
import { contoursToPolys } from '../glyphs/contours';
import { totalArea, type Outline, type ProjectLike } from '../glyphs/index';
import { MSG_TOO_MANY_ELEMENTS, placeDrawing, readSvg } from './index';
import { hasRsvg, inkMask, iou, pathData } from './raster-check';

const svg = (body: string, attrs = 'viewBox="0 0 1000 1000"'): string => `<svg xmlns="http://www.w3.org/2000/svg" ${attrs}>${body}</svg>`;
/** One font unit per file unit: a frame 1000 high from ascender 1000 to descender 0. */
const UNIT: ProjectLike = { m: { asc: 1000, cap: 700, x: 500, desc: 0 }, side: 0, place: 'template' };
const place = (text: string): Outline => placeDrawing(readSvg(text), 0x41, { lsb: 0, rsb: 0 }, UNIT) as Outline;
const areaOf = (o: Outline): number => totalArea(contoursToPolys(o.subs, 16));

/** 400 squares, each with a dot of the given colour painted right after it. */
export function dottedSquares(dot: string): string {
  let b = '';
  for (let i = 0; i < 400; i++) {
    const x = (i % 20) * 50, y = Math.floor(i / 20) * 50;
    b += `<rect x="${x}" y="${y}" width="40" height="40"/><circle cx="${x + 20}" cy="${y + 20}" r="8" fill="${dot}"/>`;
  }
  return svg(b);
}

/** Compares a placed outline (one unit per file unit) with what rsvg-convert draws of the file. */
function overlap(text: string, o: Outline, x0: number): number {
  const d = pathData(o.subs, (x, y) => [x + x0, 1000 - y]);
  const ours = svg(`<path d="${d}"/>`);
  return iou(inkMask(text, 500, 500), inkMask(ours, 500, 500));
}

describe('cut-outs in one pass', () => {
  it('cuts each of 400 white dots out of its own square, as drawn', () => {
    const text = dottedSquares('#fff');
    const o = place(text);
    expect(o.subs).toHaveLength(800);
    expect(areaOf(o) / (400 * (40 * 40 - Math.PI * 64))).toBeCloseTo(1, 2);
    expect(hasRsvg()).toBe(true);
    expect(overlap(text, o, 0)).toBeGreaterThanOrEqual(0.98);
    // its grey twin is 400 solid squares
    const grey = place(dottedSquares('#888'));
    expect(grey.subs).toHaveLength(400);
  });

  it('cuts only the ink painted before a cut-out, across groups of shapes apart', () => {
    // squares at 0, 200, 400, 600 and 800; a white bar across all of them after the first three;
    // the last two painted over the bar keep it from reaching them
    const sq = (x: number): string => `<rect x="${x}" y="0" width="100" height="100"/>`;
    const text = svg(sq(0) + sq(200) + sq(400) + '<rect x="0" y="40" width="900" height="20" fill="#fff"/>' + sq(600) + sq(800));
    const o = place(text);
    expect(areaOf(o)).toBeCloseTo(3 * (10000 - 2000) + 2 * 10000, -1);
    expect(o.subs).toHaveLength(8);
    expect(overlap(text, o, 0)).toBeGreaterThanOrEqual(0.99);
  });

  it('refuses a file of repeated copies by its count, before drawing any of them', () => {
    // each level repeats the one below ten times; a path of many points at the bottom
    let defs = `<path id="l0" d="M0 0${' L5 5 L0 5'.repeat(300)}Z"/>`;
    for (let k = 1; k <= 5; k++) defs += `<g id="l${k}">${`<use href="#l${k - 1}"/>`.repeat(10)}</g>`;
    const text = svg(`<defs>${defs}</defs><use href="#l5"/>`);
    expect(() => readSvg(text)).toThrow(MSG_TOO_MANY_ELEMENTS);
  });
});
