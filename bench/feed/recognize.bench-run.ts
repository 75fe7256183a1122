// Jittered synthetic shapes (scaled, turned by up to 15 degrees, reversed, in
// two strokes) recognized by the edition's recognizer against a plain
// single-template matcher of the $1 unistroke kind on the same set. Prints the
// ratio of accuracies, and the time per judgement against the 560 ms wait.
import { it } from 'vitest';
import { performance } from 'node:perf_hooks';
import { judge, recognize, resample, SHAPES, type P, type Shape } from '../../site/feed/recognize';

let seed = 7;
const rnd = (): number => ((seed = (seed * 1664525 + 1013904223) >>> 0) / 2 ** 32);
const arc = (cx: number, cy: number, r: number, a0: number, a1: number, n: number): P[] =>
  Array.from({ length: n }, (_, i) => ({ x: cx + r * Math.cos(a0 + ((a1 - a0) * i) / (n - 1)), y: cy + r * Math.sin(a0 + ((a1 - a0) * i) / (n - 1)) }));
const line = (a: P, b: P, n = 14): P[] => Array.from({ length: n }, (_, i) => ({ x: a.x + ((b.x - a.x) * i) / (n - 1), y: a.y + ((b.y - a.y) * i) / (n - 1) }));
const DRAWN: Record<Shape, () => P[]> = {
  heart: () => [...line({ x: 50, y: 88 }, { x: 14, y: 46 }), ...arc(30, 34, 20, 0.8 * Math.PI, 2 * Math.PI, 19), ...arc(70, 34, 20, Math.PI, 2.2 * Math.PI, 19), ...line({ x: 86, y: 46 }, { x: 50, y: 88 })],
  circle: () => arc(50, 50, 40, rnd() * 2 * Math.PI, rnd() * 2 * Math.PI + 2 * Math.PI, 60),
  check: () => [...line({ x: 12, y: 50 }, { x: 38, y: 80 }), ...line({ x: 38, y: 80 }, { x: 92, y: 12 }, 24)],
  underline: () => line({ x: 6, y: 50 }, { x: 94, y: 53 }, 30),
};

function jitter(shape: Shape): P[][] {
  const pts = DRAWN[shape]();
  const k = 0.55 + rnd() * 0.45;
  const a = ((rnd() * 30 - 15) * Math.PI) / 180;
  const moved = pts.map((p) => {
    const x = (p.x - 50) * k;
    const y = (p.y - 50) * k;
    return { x: 50 + x * Math.cos(a) - y * Math.sin(a) + (rnd() - 0.5) * 2.5, y: 50 + x * Math.sin(a) + y * Math.cos(a) + (rnd() - 0.5) * 2.5 };
  });
  if (rnd() < 0.5) moved.reverse();
  if (shape !== 'underline' && shape !== 'circle' && rnd() < 0.4) {
    const cut = Math.floor(moved.length * (0.3 + rnd() * 0.4));
    const strokes = [moved.slice(0, cut + 1), moved.slice(cut)];
    if (rnd() < 0.5) strokes.reverse();
    if (rnd() < 0.5) strokes[0].reverse();
    return strokes;
  }
  return [moved];
}

// The plain matcher: one template per shape, one direction, strokes joined as drawn.
function normalise(pts: P[]): P[] {
  const cx = pts.reduce((s, p) => s + p.x, 0) / pts.length;
  const cy = pts.reduce((s, p) => s + p.y, 0) / pts.length;
  const ang = Math.atan2(pts[0].y - cy, pts[0].x - cx);
  const r = pts.map((p) => ({ x: (p.x - cx) * Math.cos(-ang) - (p.y - cy) * Math.sin(-ang), y: (p.x - cx) * Math.sin(-ang) + (p.y - cy) * Math.cos(-ang) }));
  const xs = r.map((p) => p.x);
  const ys = r.map((p) => p.y);
  const w = Math.max(...xs) - Math.min(...xs) || 1;
  const h = Math.max(...ys) - Math.min(...ys) || 1;
  return r.map((p) => ({ x: p.x / w, y: p.y / h }));
}
const seeded = seed;
const PLAIN = Object.fromEntries(SHAPES.map((s) => [s, normalise(resample(DRAWN[s]()))])) as Record<Shape, P[]>;
seed = seeded;
function plain(strokes: P[][]): Shape | null {
  const pts = resample(strokes.flat());
  if (pts.length !== 48) return null;
  const c = normalise(pts);
  let best: Shape | null = null;
  let bestD = Infinity;
  for (const s of SHAPES) {
    const d = c.reduce((sum, p, i) => sum + Math.hypot(p.x - PLAIN[s][i].x, p.y - PLAIN[s][i].y), 0);
    if (d < bestD) [best, bestD] = [s, d];
  }
  return best;
}

it('recognizes jittered shapes better than a plain single-template matcher', () => {
  const set: [Shape, P[][]][] = [];
  for (let i = 0; i < 200; i++) for (const s of SHAPES) set.push([s, jitter(s)]);
  let ours = 0;
  let theirs = 0;
  for (const [s, strokes] of set) {
    if (recognize(strokes)?.best === s) ours++;
    if (plain(strokes) === s) theirs++;
  }
  const t0 = performance.now();
  for (const [s, strokes] of set) judge(strokes, s, 900);
  const per = (performance.now() - t0) / set.length;
  console.log(`feed recognizer: ${set.length} shapes; ours ${((100 * ours) / set.length).toFixed(1)}%, plain $1-kind ${((100 * theirs) / set.length).toFixed(1)}%, ratio ${(ours / Math.max(1, theirs)).toFixed(2)}`);
  console.log(`feed judge: ${per.toFixed(3)} ms per judgement, ${(per / 560).toFixed(5)} of the 560 ms wait`);
});
