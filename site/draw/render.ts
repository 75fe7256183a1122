// Strokes on the pad and in pictures: pen and brush strokes as round-capped
// lines through the midpoints of their points, nib strokes as the
// quadrilaterals the nib sweeps. Font units, y up.
import type { Stroke } from './types';

type Pt = number[];
const ptsOf = (s: Stroke): Pt[] => (Array.isArray(s.pts) ? (s.pts as Pt[]) : []);

/** The width a pen or brush stroke is shown with. */
export function widthOf(s: Stroke): number {
  if (s.tool !== 'brush') return s.size;
  const pts = ptsOf(s);
  const avg = pts.length ? pts.reduce((a, p) => a + (Number.isFinite(p[2]) ? p[2] : 1), 0) / pts.length : 1;
  return s.size * Math.max(0.3, avg);
}

const nibVector = (s: Stroke): [number, number] => {
  const a = ((typeof s.angle === 'number' ? s.angle : 30) * Math.PI) / 180;
  return [(Math.cos(a) * s.size) / 2, (Math.sin(a) * s.size) / 2];
};
export const nibOutline = (s: Stroke): number => Math.max(3, 0.07 * s.size);

/** Draws one stroke on a canvas whose transform maps font units. */
export function paintStroke(ctx: CanvasRenderingContext2D, s: Stroke): void {
  const pts = ptsOf(s);
  if (!pts.length) return;
  ctx.beginPath();
  if (s.tool === 'nib') {
    const [vx, vy] = nibVector(s);
    ctx.lineWidth = nibOutline(s);
    ctx.lineJoin = 'round';
    if (pts.length === 1) {
      ctx.moveTo(pts[0][0] - vx, pts[0][1] - vy);
      ctx.lineTo(pts[0][0] + vx, pts[0][1] + vy);
    }
    for (let i = 1; i < pts.length; i++) {
      const a = pts[i - 1], b = pts[i];
      ctx.moveTo(a[0] - vx, a[1] - vy);
      ctx.lineTo(a[0] + vx, a[1] + vy);
      ctx.lineTo(b[0] + vx, b[1] + vy);
      ctx.lineTo(b[0] - vx, b[1] - vy);
      ctx.closePath();
    }
    ctx.fill();
    ctx.stroke();
    return;
  }
  const w = widthOf(s);
  if (pts.length === 1) {
    ctx.arc(pts[0][0], pts[0][1], w / 2, 0, Math.PI * 2);
    ctx.fill();
    return;
  }
  ctx.lineWidth = w;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.moveTo(pts[0][0], pts[0][1]);
  for (let i = 1; i < pts.length - 1; i++) {
    const p = pts[i], q = pts[i + 1];
    ctx.quadraticCurveTo(p[0], p[1], (p[0] + q[0]) / 2, (p[1] + q[1]) / 2);
  }
  const last = pts[pts.length - 1];
  ctx.lineTo(last[0], last[1]);
  ctx.stroke();
}

const r1 = (v: number): number => Math.round(v * 10) / 10;

/** The SVG path data of a stroke, y flipped (SVG y = -font y). */
export function strokeD(s: Stroke): string {
  const pts = ptsOf(s);
  if (!pts.length) return '';
  const P = (x: number, y: number): string => r1(x) + ' ' + r1(-y);
  if (s.tool === 'nib') {
    const [vx, vy] = nibVector(s);
    if (pts.length === 1) return 'M' + P(pts[0][0] - vx, pts[0][1] - vy) + 'L' + P(pts[0][0] + vx, pts[0][1] + vy);
    let d = '';
    for (let i = 1; i < pts.length; i++) {
      const a = pts[i - 1], b = pts[i];
      d += 'M' + P(a[0] - vx, a[1] - vy) + 'L' + P(a[0] + vx, a[1] + vy) + 'L' + P(b[0] + vx, b[1] + vy) + 'L' + P(b[0] - vx, b[1] - vy) + 'Z';
    }
    return d;
  }
  if (pts.length === 1) return 'M' + P(pts[0][0], pts[0][1]) + 'l0 0';
  let d = 'M' + P(pts[0][0], pts[0][1]);
  for (let i = 1; i < pts.length - 1; i++) {
    const p = pts[i], q = pts[i + 1];
    d += 'Q' + P(p[0], p[1]) + ' ' + P((p[0] + q[0]) / 2, (p[1] + q[1]) / 2);
  }
  const last = pts[pts.length - 1];
  return d + 'L' + P(last[0], last[1]);
}

export interface Box { x0: number; x1: number; y0: number; y1: number }

/** The ink's box in font units, with the pen's reach. */
export function boxOf(strokes: readonly Stroke[]): Box | null {
  let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
  for (const s of strokes) {
    const r = s.tool === 'nib' ? s.size / 2 : widthOf(s) / 2;
    for (const p of ptsOf(s)) {
      x0 = Math.min(x0, p[0] - r); x1 = Math.max(x1, p[0] + r);
      y0 = Math.min(y0, p[1] - r); y1 = Math.max(y1, p[1] + r);
    }
  }
  return Number.isFinite(x0) ? { x0, x1, y0, y1 } : null;
}

const NS = 'http://www.w3.org/2000/svg';

/** Appends a stroke's shape to an SVG group, x shifted by dx. */
export function addStroke(g: SVGGElement, s: Stroke, dx = 0): void {
  const d = strokeD(dx ? { ...s, pts: ptsOf(s).map((p) => [p[0] + dx, ...p.slice(1)]) } : s);
  if (!d) return;
  const path = document.createElementNS(NS, 'path');
  path.setAttribute('d', d);
  if (s.tool === 'nib') {
    path.setAttribute('class', 'nib');
    path.setAttribute('stroke-width', String(r1(nibOutline(s))));
  } else {
    path.setAttribute('stroke-width', String(r1(widthOf(s))));
  }
  g.append(path);
}

/** An SVG picture of strokes: on the line box (lines) or fitted to the ink (fit). */
export function strokesSvg(strokes: readonly Stroke[], how: 'lines' | 'fit', frame: { top: number; bottom: number }): SVGSVGElement {
  const svg = document.createElementNS(NS, 'svg');
  svg.setAttribute('aria-hidden', 'true');
  svg.classList.add('ink');
  const box = boxOf(strokes) ?? { x0: 0, x1: 500, y0: 0, y1: 500 };
  let vb: number[];
  if (how === 'fit') {
    const w = box.x1 - box.x0, h = box.y1 - box.y0, side = Math.max(w, h, 100) * 1.1;
    vb = [(box.x0 + box.x1) / 2 - side / 2, -(box.y0 + box.y1) / 2 - side / 2, side, side];
  } else {
    const h = frame.top - frame.bottom, w = Math.max(h, box.x1 - box.x0 + 80);
    vb = [(box.x0 + box.x1) / 2 - w / 2, -frame.top, w, h];
  }
  svg.setAttribute('viewBox', vb.map(r1).join(' '));
  const g = document.createElementNS(NS, 'g');
  for (const s of strokes) addStroke(g, s);
  svg.append(g);
  return svg;
}
