// Rendering a face into a grid of characters: the picture sampled five times a
// cell, its lines laid into the cells they cross, and each cell given the
// character whose ink and direction match, in its part's font.
import { partType } from './record';
import { scene, type Region } from './picture';
import { choose, evenTone, type GridSize, type Mark, type Metrics } from './tone';
import type { Expression, Face, GridResult, Part } from './types';

export type MetricsOf = (font: string, wt: number) => Metrics;

interface LineCell { len: number; vx: number; vy: number; pos: number; d: number; depth: number; part: Part; ch?: string; round: boolean }

const SAMPLES: Array<[number, number, number]> = [[0.5, 0.5, 2], [0.2, 0.25, 1], [0.8, 0.25, 1], [0.2, 0.75, 1], [0.8, 0.75, 1]];

/** The lowest level of a fixed character that is dark enough, else the darkest level of it. */
function fixedMark(M: Metrics, ch: string, tmin: number): Mark | null {
  const same = M.marks.filter((m) => m.ch === ch).sort((a, b) => a.lvl - b.lvl);
  return same.find((m) => m.n >= tmin) ?? same[same.length - 1] ?? null;
}

export function renderGrid(face: Face, gs: GridSize, ex: Expression, metricsOf: MetricsOf): GridResult {
  const sc = scene(face, ex);
  const { cols, rows, u0, v0, cw, ch } = gs;
  const low = face.det === 1;
  const region: Array<Array<Region | null>> = [];
  const fill: number[][] = [];
  for (let r = 0; r < rows; r++) {
    region.push([]);
    fill.push([]);
    for (let c = 0; c < cols; c++) {
      let sum = 0, wsum = 0;
      let centre: Region | null = null, darkest: Region | null = null;
      for (const [fx, fy, w] of SAMPLES) {
        const g = sc.at(u0 + (c + fx) * cw, v0 + (r + fy) * ch);
        sum += (g?.ink ?? 0) * w;
        wsum += w;
        if (w === 2) centre = g;
        if (g && (!darkest || g.ink > darkest.ink)) darkest = g;
      }
      region[r].push(centre ?? darkest);
      fill[r].push(sum / wsum);
    }
  }
  // Lines, in quarter-cell steps; a cell whose region or earlier line is in front keeps its own.
  const lc = new Map<number, LineCell>();
  const step = cw / 4;
  for (const ln of sc.lines) {
    for (let i = 1; i < ln.pts.length; i++) {
      const [ua, va] = ln.pts[i - 1], [ub, vb] = ln.pts[i];
      const len = Math.hypot(ub - ua, vb - va);
      if (!len) continue;
      const ang = Math.atan2(vb - va, ub - ua);
      const n = Math.max(1, Math.round(len / step));
      for (let s = 0; s < n; s++) {
        const t = (s + 0.5) / n;
        const u = ua + (ub - ua) * t, v = va + (vb - va) * t;
        const c = Math.floor((u - u0) / cw), r = Math.floor((v - v0) / ch);
        if (c < 0 || r < 0 || c >= cols || r >= rows) continue;
        const g = region[r][c];
        if (g && g.depth > ln.depth) continue;
        const k = r * cols + c;
        let e = lc.get(k);
        if (e && e.depth > ln.depth) continue;
        if (!e || e.depth < ln.depth) { e = { len: 0, vx: 0, vy: 0, pos: 0, d: 0, depth: ln.depth, part: ln.part, ch: ln.ch, round: false }; lc.set(k, e); }
        const l = len / n / cw;
        e.len += l;
        e.vx += Math.cos(2 * ang) * l;
        e.vy += Math.sin(2 * ang) * l;
        e.pos += ((v - v0) / ch - r) * l;
        e.d = Math.max(e.d, ln.d);
      }
    }
  }
  for (const dt of sc.dots) {
    const cc = Math.floor((dt.u - u0) / cw), rc = Math.floor((dt.v - v0) / ch);
    for (let r = rc - 2; r <= rc + 2; r++) {
      for (let c = cc - 2; c <= cc + 2; c++) {
        if (c < 0 || r < 0 || c >= cols || r >= rows) continue;
        const inside = (c === cc && r === rc) || Math.hypot(u0 + (c + 0.5) * cw - dt.u, v0 + (r + 0.5) * ch - dt.v) <= dt.r;
        if (!inside) continue;
        const g = region[r][c];
        if (g && g.depth > dt.depth) continue;
        const k = r * cols + c;
        const e = lc.get(k);
        if (e && e.depth > dt.depth) continue;
        lc.set(k, { len: 1, vx: 0, vy: 0, pos: 0.5, d: Math.max(dt.d, e?.d ?? 0), depth: dt.depth, part: dt.part, ch: dt.ch, round: true });
      }
    }
  }
  const near = (u: number, v: number): boolean =>
    sc.eyes.some(([eu, ev]) => Math.hypot(u - eu, (v - ev) * 1.2) < 7.5) || Math.hypot(u - sc.mouth[0], (v - sc.mouth[1]) * 1.4) < 9;

  const out: GridResult = { rows: [], parts: [], cols, fill, level: [], ink: [], line: [], skin: [], font: face.font, wt: face.wt };
  for (let r = 0; r < rows; r++) {
    let row = '';
    const parts: Array<Part | ''> = [], level: number[] = [], ink: number[] = [], isLine: boolean[] = [], skin: boolean[] = [];
    for (let c = 0; c < cols; c++) {
      const g = region[r][c];
      const e = lc.get(r * cols + c);
      const f = fill[r][c];
      let part: Part | '' = g?.part ?? '';
      let m: Mark | null = null;
      const lineCell = !!e && (e.round || e.len >= 0.45);
      if (lineCell) {
        part = e.part;
        const { font, wt } = partType(face, part);
        const M = metricsOf(font, wt);
        const tmin = Math.min(0.97, f + 0.16);
        if (e.ch) m = fixedMark(M, e.ch, tmin);
        if (!m) {
          const t = e.round ? Math.max(tmin + 0.04, 0.15 + 0.75 * e.d) : Math.max(tmin + 0.04, 0.12 + 0.3 * e.d);
          const th = 0.5 * Math.atan2(e.vy, e.vx);
          const k = e.round ? 0 : Math.min(1, Math.hypot(e.vx, e.vy) / e.len);
          m = choose(M, M.line, 'line', { t, tmin, th, k, pos: e.round ? 0.5 : e.pos / e.len, round: e.round, wc: e.round ? 1.4 : 1 });
        }
      } else if (f > 0.004 && g && !(low && g.skin)) {
        const { font, wt } = partType(face, part || 'face');
        const M = metricsOf(font, wt);
        if (g.tex && (g.part === 'hair' || g.part === 'hat')) {
          m = choose(M, M.hair, 'hair', { t: f, tmin: 0, th: g.th, k: g.k, pos: 0.5, round: false, wc: 2.2 });
        } else {
          const ramp = g.tex ? M.ramp : M.skin;
          m = evenTone(ramp, f, c, r);
          if (g.skin && m.n === 0 && ramp.length > 1 && near(u0 + (c + 0.5) * cw, v0 + (r + 0.5) * ch)) m = ramp[1];
        }
        if (m.dots && (c + r) % 2) m = M.mirror.get(m) ?? m;
      }
      row += m ? m.ch : ' ';
      parts.push(m && m.ch !== ' ' ? part : lineCell ? part : g ? g.part : '');
      level.push(m ? m.lvl : 0);
      ink.push(m ? m.n : 0);
      isLine.push(lineCell);
      skin.push(!lineCell && !!g?.skin);
    }
    out.rows.push(row);
    out.parts.push(parts);
    out.level.push(level);
    out.ink.push(ink);
    out.line.push(isLine);
    out.skin.push(skin);
  }
  return out;
}
