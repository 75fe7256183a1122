// Measuring a font's characters: every candidate is drawn into one atlas
// canvas, which is read back once, and each cell's alpha gives the mark's
// coverage, direction, run, ink position and signature.
import { buildMetrics, candidates, CELL_H, CELL_W, PENALTY, type Mark, type Metrics } from './tone';

const ATLAS_COLS = 32;

/** The CSS font for a family and weight at a pixel size, falling back to the system's monospace. */
export const cssFont = (family: string, wt: number, px: number): string => `${wt} ${px.toFixed(2)}px "${family.replace(/["\\]/g, '')}", monospace`;

/** The glyph size in a 24 by 36 cell: 0.92 × 36, smaller when "M" is wider than 1.25 × 24. */
export function glyphPx(ctx: CanvasRenderingContext2D, family: string, wt: number): number {
  const px = 0.92 * CELL_H;
  ctx.font = cssFont(family, wt, px);
  const m = ctx.measureText('M').width;
  return m > 1.25 * CELL_W ? px * (1.25 * CELL_W) / m : px;
}

/** Draws one mark centred at (x, y) at its ink level; the scale is the cell's width over 24. */
export function drawMark(ctx: CanvasRenderingContext2D, ch: string, lvl: number, x: number, y: number, scale: number): void {
  ctx.fillText(ch, x, y);
  if (lvl > 0) {
    ctx.lineWidth = 1.1 * lvl * scale;
    ctx.strokeText(ch, x, y);
  }
}

/** Measures every candidate of a font and weight; `doc` gives the canvas. */
export function measureFont(doc: Document, family: string, wt: number): Metrics {
  const list = candidates();
  const rows = Math.ceil(list.length / ATLAS_COLS);
  const cv = doc.createElement('canvas');
  cv.width = ATLAS_COLS * CELL_W;
  cv.height = rows * CELL_H;
  const ctx = cv.getContext('2d', { willReadFrequently: true })!;
  const px = glyphPx(ctx, family, wt);
  ctx.font = cssFont(family, wt, px);
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = '#000';
  ctx.strokeStyle = '#000';
  ctx.lineJoin = 'round';
  list.forEach((c, i) => {
    const x = (i % ATLAS_COLS) * CELL_W, y = Math.floor(i / ATLAS_COLS) * CELL_H;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, CELL_W, CELL_H);
    ctx.clip();
    drawMark(ctx, c.ch, c.lvl, x + CELL_W / 2, y + CELL_H / 2, 1);
    ctx.restore();
  });
  const data = ctx.getImageData(0, 0, cv.width, cv.height).data;
  const W = cv.width;
  const marks: Mark[] = list.map((c, i) => {
    const x0 = (i % ATLAS_COLS) * CELL_W, y0 = Math.floor(i / ATLAS_COLS) * CELL_H;
    let s = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const blocks = new Array<number>(24).fill(0);
    for (let y = 0; y < CELL_H; y++) {
      for (let x = 0; x < CELL_W; x++) {
        const a = data[((y0 + y) * W + x0 + x) * 4 + 3] / 255;
        if (!a) continue;
        s += a; sx += a * x; sy += a * y; sxx += a * x * x; syy += a * y * y; sxy += a * x * y;
        blocks[Math.floor(y / 6) * 4 + Math.floor(x / 6)] += a;
      }
    }
    const cx = s ? sx / s : CELL_W / 2, cy = s ? sy / s : CELL_H / 2;
    const mxx = s ? sxx / s - cx * cx : 0, myy = s ? syy / s - cy * cy : 0, mxy = s ? sxy / s - cx * cy : 0;
    const tr = mxx + myy;
    const diff = Math.sqrt((mxx - myy) ** 2 + 4 * mxy * mxy);
    return {
      ch: c.ch, lvl: c.lvl, dots: c.dots, order: c.order,
      cov: s / (CELL_W * CELL_H), n: 0,
      th: 0.5 * Math.atan2(2 * mxy, mxx - myy),
      run: tr > 1e-9 ? diff / tr : 0,
      pos: cy / CELL_H,
      pen: PENALTY * c.lvl,
      sig: blocks.map((b) => Math.round(b / 4)).join(','),
    };
  });
  return buildMetrics(marks);
}
