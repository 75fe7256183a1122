// Sweeps a letter's strokes with its pen into filled outlines (Clipper unions).

import { createRequire } from 'node:module';
const require = createRequire(import.meta.url);
const ClipperLib = require('clipper-lib');

const S = 16; // Clipper works in integers: 1/16 of a font unit

/** A stroke's points as [x, y] pairs, and whether it is a dot. */
export function strokePoints(s) {
  if (s.length === 3 && s[0] === 'd') return { dot: true, pts: [[s[1], s[2]]] };
  if (s.length === 2) return { dot: true, pts: [[s[0], s[1]]] };
  const pts = [];
  for (let i = 0; i + 1 < s.length; i += 2) pts.push([s[i], s[i + 1]]);
  return { dot: false, pts };
}

function disc(cx, cy, r, n = 72) {
  const out = [];
  for (let i = 0; i < n; i++) {
    const a = (2 * Math.PI * i) / n;
    out.push({ X: Math.round((cx + r * Math.cos(a)) * S), Y: Math.round((cy + r * Math.sin(a)) * S) });
  }
  return out;
}

/** The broad nib: an edge `len` long at `angle` degrees, rounded `thick` across. Centred on 0, 0. */
export function nibPattern(len, angle, thick, n = 16) {
  const a = (angle * Math.PI) / 180;
  const hx = (len / 2) * Math.cos(a), hy = (len / 2) * Math.sin(a);
  const r = thick / 2;
  const out = [];
  for (let i = 0; i <= n; i++) {
    const t = a - Math.PI / 2 + (Math.PI * i) / n;
    out.push({ X: Math.round((hx + r * Math.cos(t)) * S), Y: Math.round((hy + r * Math.sin(t)) * S) });
  }
  for (let i = 0; i <= n; i++) {
    const t = a + Math.PI / 2 + (Math.PI * i) / n;
    out.push({ X: Math.round((-hx + r * Math.cos(t)) * S), Y: Math.round((-hy + r * Math.sin(t)) * S) });
  }
  return out;
}

/**
 * The ink of a letter: its strokes swept with `pen` (from fonts.mjs `penOf`),
 * moved right by `dx`, as closed integer contours in font units (outer contours
 * counter-clockwise, holes clockwise, y up).
 */
export function sweep(strokes, pen, dx = 0) {
  const pieces = [];
  const round = new ClipperLib.ClipperOffset(2, 0.1 * S);
  let rounds = 0;
  const pattern = pen.kind === 'nib' ? nibPattern(pen.len, pen.angle, pen.thick) : null;
  for (const s of strokes) {
    const { dot, pts } = strokePoints(s);
    const path = pts.map(([x, y]) => ({ X: (x + dx) * S, Y: y * S }));
    if (dot) {
      pieces.push(disc(pts[0][0] + dx, pts[0][1], pen.drop / 2));
    } else if (pen.kind === 'round') {
      round.AddPath(path, ClipperLib.JoinType.jtRound, ClipperLib.EndType.etOpenRound);
      rounds++;
    } else {
      // The sum covers what the nib's edge passes over; the nib's own body at each
      // point of the line is added too, so that short strokes have no gaps inside.
      const sum = ClipperLib.Clipper.MinkowskiSum(pattern, path, false);
      for (const p of sum) pieces.push(p);
      for (const q of path) pieces.push(pattern.map((r) => ({ X: r.X + q.X, Y: r.Y + q.Y })));
    }
  }
  if (rounds) {
    const out = new ClipperLib.Paths();
    round.Execute(out, (pen.d / 2) * S);
    for (const p of out) pieces.push(p);
  }
  const c = new ClipperLib.Clipper();
  // Offsets and Minkowski sums come out already united, holes wound the other way;
  // discs are made counter-clockwise. The union keeps every hole.
  for (const p of pieces) c.AddPath(p, ClipperLib.PolyType.ptSubject, true);
  const united = new ClipperLib.Paths();
  c.Execute(ClipperLib.ClipType.ctUnion, united, ClipperLib.PolyFillType.pftNonZero, ClipperLib.PolyFillType.pftNonZero);
  const cleaned = ClipperLib.Clipper.CleanPolygons(united, 0.1 * S);
  const contours = [];
  for (const p of cleaned) {
    const pts = [];
    for (const q of p) {
      const x = Math.round(q.X / S), y = Math.round(q.Y / S);
      const last = pts[pts.length - 1];
      if (last && last[0] === x && last[1] === y) continue;
      pts.push([x, y]);
    }
    while (pts.length > 1 && pts[0][0] === pts[pts.length - 1][0] && pts[0][1] === pts[pts.length - 1][1]) pts.pop();
    if (pts.length >= 3) contours.push(dropCollinear(pts));
  }
  contours.sort((a, b) => a[0][0] - b[0][0] || a[0][1] - b[0][1]);
  return contours;
}

function dropCollinear(pts) {
  let changed = true;
  while (changed && pts.length > 3) {
    changed = false;
    for (let i = 0; i < pts.length && pts.length > 3; i++) {
      const a = pts[(i + pts.length - 1) % pts.length], b = pts[i], c = pts[(i + 1) % pts.length];
      if ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) === 0) { pts.splice(i, 1); changed = true; i--; }
    }
  }
  return pts;
}

/** The horizontal extent of contours. */
export function xRange(contours) {
  let lo = Infinity, hi = -Infinity;
  for (const c of contours) for (const [x] of c) { if (x < lo) lo = x; if (x > hi) hi = x; }
  return [lo, hi];
}
