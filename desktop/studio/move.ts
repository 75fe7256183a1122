// Move mode's arithmetic, in font units: which stroke a press picks, and the
// strokes moved by a whole-unit offset.
import type { Stroke } from '../../studio/glyphs/types';

/** The distance from (x, y) to the nearest point of a stroke (its outline ring for a shape). */
export function strokeDistance(s: Stroke, x: number, y: number): number {
  let best = Infinity;
  const pts = Array.isArray(s.poly) && s.poly.length ? s.poly : s.pts;
  if (!Array.isArray(pts)) return best;
  for (const p of pts) {
    if (!Array.isArray(p) || p.length < 2) continue;
    const d = Math.hypot(p[0] - x, p[1] - y);
    if (d < best) best = d;
  }
  return best;
}

/**
 * The stroke a press at (x, y) picks: the closest whose nearest point is within
 * max(size / 2, 18) + 14 / scale units, scale being the frame's pixels per unit; -1 for none.
 */
export function pickStroke(hand: readonly Stroke[], x: number, y: number, scale: number): number {
  const slack = 14 / (scale > 0 ? scale : 1);
  let best = -1;
  let bestD = Infinity;
  hand.forEach((s, i) => {
    const d = strokeDistance(s, x, y);
    const reach = Math.max((Number(s.size) || 0) / 2, 18) + slack;
    if (d <= reach && d < bestD) {
      best = i;
      bestD = d;
    }
  });
  return best;
}

const shiftPts = (pts: number[][], dx: number, dy: number): number[][] =>
  pts.map((p) => (Array.isArray(p) && p.length >= 2 ? [p[0] + dx, p[1] + dy, ...p.slice(2)] : p));

/** The letter's strokes with the picked ones (by index) shifted by whole units; the others are the same objects. */
export function moveStrokes(hand: readonly Stroke[], picked: readonly number[], dx: number, dy: number): Stroke[] {
  const set = new Set(picked);
  return hand.map((s, i) => {
    if (!set.has(i)) return s;
    const out: Stroke = { ...s, pts: shiftPts(s.pts ?? [], dx, dy) };
    if (Array.isArray(s.poly)) out.poly = shiftPts(s.poly, dx, dy);
    return out;
  });
}
