import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Window } from 'happy-dom';
import { describe, expect, it } from 'vitest';
import { createGlyphEngine, outlineSheet, totalArea, type ProjectLike, type Stroke } from './index';
import { contoursToPolys } from './contours';
import { decodePng, hasRsvg } from '../svg/raster-check';

const cp = (s: string): number => s.codePointAt(0) as number;
const square = (x0: number, y0: number, x1: number, y1: number, op: 'add' | 'sub'): Stroke => {
  const poly = [[x0, y0], [x1, y0], [x1, y1], [x0, y1]];
  return { tool: 'shape', size: 0, op, kind: 'rect', poly, pts: [...poly, poly[0]] };
};

/** A small font: l with the pen, o with the brush, N with the nib, a framed shape with a hole, e and the acute. */
const FIXTURE_FONT: ProjectLike = {
  sets: {}, auto: true, side: 40, m: { asc: 800, cap: 700, x: 500, desc: -200 },
  fam: { base: 400, weights: [300, 400, 700], italic: true, slant: 12 },
  glyphs: {
    [cp('l')]: { hand: [{ tool: 'pen', size: 70, angle: 30, pts: [[100, 760], [100, 400], [100, 40]] }] },
    [cp('o')]: { hand: [{ tool: 'brush', size: 80, angle: 30, pts: [[250, 480, 0.4], [400, 400, 0.8], [440, 250, 1], [390, 80, 0.9], [250, 20, 0.8], [110, 80, 0.9], [60, 250, 1], [110, 400, 0.8], [250, 480, 0.4]] }] },
    [cp('N')]: { hand: [{ tool: 'nib', size: 110, angle: 30, pts: [[100, 0], [100, 700], [450, 0], [450, 700]] }] },
    [cp('D')]: { hand: [square(100, 0, 500, 700, 'add'), square(200, 100, 400, 600, 'sub')] },
    [cp('e')]: { hand: [{ tool: 'pen', size: 60, angle: 30, pts: [[100, 250], [350, 250], [350, 300], [225, 470], [100, 250], [225, 30], [350, 60]] }] },
    [cp('´')]: { hand: [{ tool: 'pen', size: 50, angle: 30, pts: [[200, 560], [280, 680]] }] },
  },
};
const CHARS = [...'loNDeé'].map(cp);

describe('fixture font sheet', () => {
  const eng = createGlyphEngine(FIXTURE_FONT);

  it('outlines every letter in 300, 400 and 700 italic, heavier as the weight grows', () => {
    const areas = ['300', '400', '700i'].map((k) => CHARS.map((c) => {
      const o = eng.outlineIn(c, k);
      expect(o, `${String.fromCodePoint(c)} in ${k}`).not.toBeNull();
      return totalArea(contoursToPolys(o?.subs ?? [], 12));
    }));
    for (let i = 0; i < CHARS.length; i++) {
      expect(areas[0][i]).toBeLessThan(areas[1][i]);
      expect(areas[1][i]).toBeLessThan(areas[2][i]);
    }
    expect(eng.outlineOf(cp('D'))?.subs).toHaveLength(2);
    expect(eng.outlineOf(0xe9)?.kind).toBe('built');
  });

  it('is a well-formed SVG with one path per character and style', () => {
    const sheet = outlineSheet(eng, CHARS, ['300', '400', '700i']);
    const doc = new new Window().DOMParser().parseFromString(sheet, 'image/svg+xml');
    expect(doc.getElementsByTagName('parsererror')).toHaveLength(0);
    expect(doc.getElementsByTagName('path')).toHaveLength(18);
  });

  it.skipIf(!hasRsvg())('renders with rsvg-convert, each row with ink', () => {
    const sheet = outlineSheet(eng, CHARS, ['300', '400', '700i']);
    const dir = mkdtempSync(join(tmpdir(), 'sheet-'));
    writeFileSync(join(dir, 'sheet.svg'), sheet);
    const png = decodePng(execFileSync('rsvg-convert', ['-f', 'png', join(dir, 'sheet.svg')]));
    const rows = [0, 1, 2].map((r) => {
      let ink = 0;
      for (let y = Math.floor((r * png.h) / 3); y < Math.floor(((r + 1) * png.h) / 3); y++) {
        for (let x = 0; x < png.w; x++) if (png.rgba[(y * png.w + x) * 4] < 128) ink++;
      }
      return ink;
    });
    expect(rows.every((n) => n > 1000)).toBe(true);
    expect(rows[0]).toBeLessThan(rows[1]);
    expect(rows[1]).toBeLessThan(rows[2]);
  });
});
