// Outlines as SVG: path data for one outline and a sheet of characters in several styles.
import type { Contour, GlyphEngine, Outline } from './types';

const n = (v: number): string => String(Math.round(v * 100) / 100);

/** SVG path data of contours, y flipped so font units read on screen (baseline at y = 0). */
export function contourPath(subs: Contour[]): string {
  const pt = (x: number, y: number): string => `${n(x)} ${n(-y)}`;
  return subs.map((c) => 'M' + pt(c.x, c.y) + c.segs.map((s) => {
    if (s.t === 'Q') return 'Q' + pt(s.cx, s.cy) + ' ' + pt(s.x, s.y);
    if (s.t === 'C') return 'C' + pt(s.c1x, s.c1y) + ' ' + pt(s.c2x, s.c2y) + ' ' + pt(s.x, s.y);
    return 'L' + pt(s.x, s.y);
  }).join('') + 'Z').join('');
}

export interface SheetOptions {
  /** line height of one row in font units; default 1100 */
  rowHeight?: number;
  /** ascender height above the baseline of each row; default 800 */
  ascender?: number;
}

/** An SVG sheet: one row per style, the characters set side by side by their advances. */
export function outlineSheet(engine: GlyphEngine, cps: number[], styleKeys: string[], opts: SheetOptions = {}): string {
  const rowH = opts.rowHeight ?? 1100, asc = opts.ascender ?? 800;
  const rows: string[] = [];
  let maxW = 0;
  styleKeys.forEach((key, r) => {
    let x = 0;
    const parts: string[] = [];
    for (const cp of cps) {
      const o: Outline | null = engine.outlineIn(cp, key);
      if (!o) continue;
      parts.push(`<path data-cp="${cp}" transform="translate(${n(x)} 0)" d="${contourPath(o.subs)}"/>`);
      x += o.adv;
    }
    maxW = Math.max(maxW, x);
    rows.push(`<g data-style="${key.replace(/[^0-9a-z]/gi, '')}" transform="translate(0 ${n(r * rowH + asc)})">${parts.join('')}</g>`);
  });
  const h = Math.max(1, styleKeys.length) * rowH;
  maxW += 200; // room for italic overhang past the last advance
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${n(Math.max(1, maxW))} ${n(h)}" width="${n(Math.max(1, maxW) / 4)}" height="${n(h / 4)}">`
    + `<rect width="100%" height="100%" fill="#fff"/><g fill="#000">${rows.join('')}</g></svg>\n`;
}
