import { describe, expect, it } from 'vitest';
import { existsSync, readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { createMotion } from './engine';

// The engine over the house fonts' real data, loaded as a page loads it.
const files = ['../house/glyphs.js', '../house/nib.js', '../house/textura.js'].map((f) => new URL(f, import.meta.url));
const present = files.every((f) => existsSync(f));

function page(): Record<string, unknown> {
  const win: Record<string, unknown> = {};
  for (const f of files) runInNewContext(readFileSync(f, 'utf8'), win);
  return win;
}

describe.skipIf(!present)('the house fonts', () => {
  const win = present ? page() : {};
  const M = createMotion(win);

  it('give the documented strokes for the examples of their form', () => {
    const table: Array<[string, string, number[][][]]> = [
      ['display', 'l', [[[0, 708], [0, 52]]]],
      ['display', 'i', [[[0, 468], [0, 52]], [[0, 688]]]],
      ['display', 't', [[[116, 648], [116, 52]], [[0, 468], [248, 468]]]],
      ['display', '7', [[[12, 658], [438, 658], [132, 52]]]],
      ['display', 'x', [[[0, 468], [404, 52]], [[404, 468], [0, 52]]]],
      ['nib', 'i', [[[0, 489], [0, 31]], [[0, 657]]]],
      ['nib', ';', [[[0, 59]], [[28, 40], [-40, -140]], [[0, 439]]]],
      ['textura', 'i', [[[-73, 469], [0, 520], [0, 73], [73, 0]], [[0, 697], [58, 755]]]],
      ['textura', 'o', [[[0, 447], [73, 520], [239, 491], [239, 73], [166, 0], [0, 29], [0, 447]]]],
    ];
    for (const [font, ch, strokes] of table) expect(M.houseSource(font)!.glyph(ch)!.strokes, `${font} ${ch}`).toEqual(strokes);
  });

  it('lay hello world out in Pim Display as ten letters with a 220-unit space', () => {
    const L = M.layout('hello world');
    expect(L.letters.map((l) => l.ch).join('')).toBe('helloworld');
    expect(L.letters[5].x - (L.letters[4].x + L.letters[4].adv)).toBe(220);
    expect(L.missing).toEqual([]);
    expect(M.svg(L).html).toContain('aria-label="helloworld"');
  });

  it('draw every character of every font with finite path data', () => {
    const sets: Array<[string, string]> = [
      ['display', 'abcdefghijklmnopqrstuvwxyz0123456789.,\'’‘"“”-?!:;/()$%'],
      ['nib', 'abcdefghijklmnopqrstuvwxyz0123456789.,\'’‘"“”-?!:;/()$%'],
      ['textura', 'abcdefghijklmnopqrstuvwxyzT.,-\'’!?'],
    ];
    for (const [font, chars] of sets) {
      const L = M.layout(chars, M.houseSource(font));
      expect(L.missing, font).toEqual([]);
      expect(L.letters).toHaveLength([...chars].length);
      const html = M.svg(L, { preset: 'ink', standalone: true }).html;
      expect(html).not.toMatch(/NaN|undefined|Infinity/);
    }
  });

  it('give Textura a view box that holds its tall T, and Pim Nib one path of thin pens per stroke', () => {
    const textura = M.houseSource('textura')!;
    expect(textura.glyph('T')!.adv).toBe(983);
    expect(Math.max(...textura.glyph('T')!.strokes.flat().map((p) => p[1]))).toBe(1466);
    const vb = /viewBox="(\S+) (\S+) (\S+) (\S+)"/.exec(M.svg(M.layout('Tale', textura)).html)!.slice(1).map(Number);
    expect(-vb[1]).toBeGreaterThan(1466 + 67.5);
    const nib = M.svg(M.layout('li', M.houseSource('nib'))).html;
    const strokes = M.houseSource('nib')!.glyph('l')!.strokes.length + M.houseSource('nib')!.glyph('i')!.strokes.length;
    expect(nib.split('<path ').length - 1).toBe(strokes);
    expect(nib.split('pathLength="30"').length - 1).toBe(strokes);
    expect(nib).toContain('stroke-width="26"');
  });
});
