// Measured drawing: the scores of the daily challenges and of zen, as pure
// functions over strokes in a layout's units (y down, baseline 0).

export type Pt = [number, number];
export type Strokes = Pt[][];

/** A view box: its left, top, width and height. */
export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** How a font is drawn: its pen width and, for a broad nib, the nib. */
export interface PenOf {
  pen: number;
  nib: { w: number; angle: number } | null;
}

// ---- ink agreement ----

/** A grid of cells over a view box; a cell is marked when ink covers its centre. */
export interface Grid {
  cols: number;
  rows: number;
  cell: number;
  box: Box;
  on: Uint8Array;
}

export function makeGrid(box: Box, cell: number): Grid {
  const cols = Math.max(1, Math.ceil(box.w / cell));
  const rows = Math.max(1, Math.ceil(box.h / cell));
  return { cols, rows, cell, box, on: new Uint8Array(cols * rows) };
}

/**
 * Marks every cell whose centre lies within `radius` of a step along the
 * strokes (steps at most 0.6 cell apart); with `wide`, also marks the cells
 * within `wideRadius` there in the same pass.
 */
export function rasterise(grid: Grid, strokes: Strokes, radius: number, wide?: Grid, wideRadius = radius): Grid {
  const { cols, rows, cell, box, on } = grid;
  const outer = wide ? Math.max(radius, wideRadius) : radius;
  const r2 = radius * radius;
  const w2 = wideRadius * wideRadius;
  const won = wide ? wide.on : null;
  const mark = (x: number, y: number): void => {
    const i0 = Math.max(0, Math.ceil((x - outer - box.x) / cell - 0.5));
    const i1 = Math.min(cols - 1, Math.floor((x + outer - box.x) / cell - 0.5));
    const j0 = Math.max(0, Math.ceil((y - outer - box.y) / cell - 0.5));
    const j1 = Math.min(rows - 1, Math.floor((y + outer - box.y) / cell - 0.5));
    for (let j = j0; j <= j1; j++) {
      const dy = box.y + (j + 0.5) * cell - y;
      const dy2 = dy * dy;
      const row = j * cols;
      for (let i = i0; i <= i1; i++) {
        const dx = box.x + (i + 0.5) * cell - x;
        const d2 = dx * dx + dy2;
        if (d2 <= r2) on[row + i] = 1;
        if (won && d2 <= w2) won[row + i] = 1;
      }
    }
  };
  const step = 0.6 * cell;
  for (const s of strokes) {
    if (!s.length) continue;
    mark(s[0][0], s[0][1]);
    for (let k = 1; k < s.length; k++) {
      const [ax, ay] = s[k - 1];
      const [bx, by] = s[k];
      const n = Math.max(1, Math.ceil(Math.hypot(bx - ax, by - ay) / step));
      for (let q = 1; q <= n; q++) mark(ax + ((bx - ax) * q) / n, ay + ((by - ay) * q) / n);
    }
  }
  return grid;
}

/** The ink radius a font's letters are compared at: half the pen, or 0.42 of a broad nib's width. */
export function inkRadius(font: PenOf): number {
  return font.nib ? 0.42 * font.nib.w : font.pen / 2;
}

/** Share of the marked cells of `a` that are also marked in `b`; null when `a` has none. */
function share(a: Uint8Array, b: Uint8Array): number | null {
  let n = 0;
  let hit = 0;
  for (let i = 0; i < a.length; i++) {
    if (!a[i]) continue;
    n++;
    if (b[i]) hit++;
  }
  return n ? hit / n : null;
}

/**
 * How well a person's ink agrees with a template, 0 to 100: precision (the
 * ink on the widened template) and recall (the template under the widened
 * ink) on a grid at the pen's own scale, their harmonic mean F, then F^1.6.
 */
export function inkAgreement(ink: Strokes, template: Strokes, font: PenOf, box: Box): number {
  if (!ink.some((s) => s.length)) return 0;
  const r = inkRadius(font);
  const tol = 0.35 * r;
  const cell = Math.max(8, r / 4);
  const mineWideGrid = makeGrid(box, cell);
  const theirsWideGrid = makeGrid(box, cell);
  const mine = rasterise(makeGrid(box, cell), ink, r, mineWideGrid, r + tol).on;
  const theirs = rasterise(makeGrid(box, cell), template, r, theirsWideGrid, r + tol).on;
  const mineWide = mineWideGrid.on;
  const theirsWide = theirsWideGrid.on;
  const p = share(mine, theirsWide) ?? 0;
  const rc = share(theirs, mineWide) ?? 0;
  const f = p + rc > 0 ? (2 * p * rc) / (p + rc) : 0;
  return Math.round(100 * Math.pow(f, 1.6));
}

// ---- the white between letters ----

export const BANDS = 14;

/** A letter's ink edges in the bands through the x-height: left and right, ±Infinity where it has none. */
export interface Edges {
  left: number[];
  right: number[];
}

/** The radius of the disc each sample of a letter's ink stands for: half the pen, or half a broad nib's width. */
export function discRadius(font: PenOf): number {
  return (font.nib ? font.nib.w : font.pen) / 2;
}

export function letterEdges(strokes: Strokes, shift: number, xHeight: number, radius: number): Edges {
  const left = new Array<number>(BANDS).fill(Infinity);
  const right = new Array<number>(BANDS).fill(-Infinity);
  const bandY = Array.from({ length: BANDS }, (_, k) => -(xHeight * (k + 0.5)) / BANDS);
  const sample = (x: number, y: number): void => {
    for (let k = 0; k < BANDS; k++) {
      const dy = Math.abs(y - bandY[k]);
      if (dy > radius) continue;
      const half = Math.sqrt(radius * radius - dy * dy);
      if (x + shift - half < left[k]) left[k] = x + shift - half;
      if (x + shift + half > right[k]) right[k] = x + shift + half;
    }
  };
  for (const s of strokes) {
    if (!s.length) continue;
    sample(s[0][0], s[0][1]);
    for (let i = 1; i < s.length; i++) {
      const [ax, ay] = s[i - 1];
      const [bx, by] = s[i];
      const n = Math.max(1, Math.ceil(Math.hypot(bx - ax, by - ay) / 12));
      for (let q = 1; q <= n; q++) sample(ax + ((bx - ax) * q) / n, ay + ((by - ay) * q) / n);
    }
  }
  return { left, right };
}

/**
 * The white between two neighbours: each band's gap, capped at the narrowest
 * band's gap plus 0.28 × x-height (so an open shape is no canyon), averaged
 * over the bands. Infinity when the two share no band with ink.
 */
export function pairGap(a: Edges, b: Edges, xHeight: number): number {
  const gaps: number[] = [];
  for (let k = 0; k < BANDS; k++) {
    const g = b.left[k] - a.right[k];
    gaps.push(Number.isFinite(g) ? g : Infinity);
  }
  const min = Math.min(...gaps);
  if (!Number.isFinite(min)) return Infinity;
  const cap = min + 0.28 * xHeight;
  let sum = 0;
  for (const g of gaps) sum += Math.min(g, cap);
  return sum / BANDS;
}

/** The gaps between neighbouring letters, each letter at its shift. */
export function gapsOf(letters: Strokes[], shifts: number[], xHeight: number, radius: number): number[] {
  const edges = letters.map((s, i) => letterEdges(s, shifts[i] ?? 0, xHeight, radius));
  const out: number[] = [];
  for (let i = 1; i < edges.length; i++) out.push(pairGap(edges[i - 1], edges[i], xHeight));
  return out;
}

/** Evenness of a list of gaps: 100 − 200 × their coefficient of variation, within 0 to 100. */
export function evenness(gaps: number[]): number {
  if (gaps.length < 2) return 100;
  const mean = gaps.reduce((a, b) => a + b, 0) / gaps.length;
  if (!(mean > 0)) return 0;
  const sd = Math.sqrt(gaps.reduce((a, g) => a + (g - mean) * (g - mean), 0) / gaps.length);
  const s = Math.round(100 - (200 * sd) / mean);
  return Math.max(0, Math.min(100, Number.isFinite(s) ? s : 0));
}

/** Scored against one mean: max(0, round(100 − |gap / mean − 1| × 200)). */
export function gapScore(gap: number, mean: number): number {
  if (!(mean > 0) || !Number.isFinite(gap)) return 0;
  return Math.max(0, Math.round(100 - Math.abs(gap / mean - 1) * 200));
}

/** A spacing's score: each gap divided by the font's own gap, and their evenness. Pairs whose own gap is no finite number above 0 are not measured (null). */
export interface SpacingScore {
  score: number;
  /** per pair: the ratio, or null when not measured */
  ratios: Array<number | null>;
  /** per pair: the gap at the person's shifts */
  gaps: number[];
}

export function spacingScore(letters: Strokes[], shifts: number[], xHeight: number, radius: number): SpacingScore {
  const own = gapsOf(letters, letters.map(() => 0), xHeight, radius);
  const now = gapsOf(letters, shifts, xHeight, radius);
  const ratios = own.map((g, i) => (Number.isFinite(g) && g > 0 && Number.isFinite(now[i]) ? now[i] / g : null));
  return { score: evenness(ratios.filter((r): r is number => r !== null)), ratios, gaps: now };
}

// ---- minims ----

/** Where upright strokes cross the middle of the x-height, merged when closer than 0.6 × `width`. */
export function findStems(strokes: Strokes, xHeight: number, width: number): number[] {
  const mid = -xHeight / 2;
  const found: number[] = [];
  for (const s of strokes) {
    for (let i = 0; i + 1 < s.length; i++) {
      const [x0, y0] = s[i];
      const [x1, y1] = s[i + 1];
      if (y0 === y1) continue;
      if ((y0 - mid) * (y1 - mid) > 0) continue;
      let rise: number;
      let run: number;
      if (Math.abs(y1 - y0) > xHeight / 4) {
        rise = Math.abs(y1 - y0);
        run = Math.abs(x1 - x0);
      } else {
        const a = s[Math.max(0, i - 2)];
        const b = s[Math.min(s.length - 1, i + 3)];
        rise = Math.abs(b[1] - a[1]);
        run = Math.abs(b[0] - a[0]);
      }
      if (!(rise > 1.6 * run)) continue;
      found.push(x0 + ((x1 - x0) * (mid - y0)) / (y1 - y0));
    }
  }
  found.sort((a, b) => a - b);
  const kept: number[] = [];
  for (const x of found) {
    const last = kept.length - 1;
    if (last >= 0 && x - kept[last] < 0.6 * width) kept[last] = (kept[last] + x) / 2;
    else kept.push(x);
  }
  return kept;
}

/** The gaps between neighbouring stems. */
export function stemGaps(stems: number[]): number[] {
  const out: number[] = [];
  for (let i = 1; i < stems.length; i++) out.push(stems[i] - stems[i - 1]);
  return out;
}

/** A minims score lowered when the count of stems is not the count asked for. */
export function stemPenalty(score: number, drawn: number, asked: number): number {
  if (drawn === asked) return score;
  const small = Math.min(drawn, asked);
  const large = Math.max(drawn, asked);
  if (!(large > 0)) return score;
  return Math.max(0, Math.min(score, Math.round((score * small) / large) - 10));
}

const NUMBER_WORDS: Record<number, string> = { 15: 'Fifteen', 8: 'Eight', 4: 'Four' };

/** The sentence for a count of stems that is not the count asked for. */
export function stemNote(drawn: number, asked: number): string {
  return (NUMBER_WORDS[asked] ?? String(asked)) + ' minims make it. You drew ' + drawn + '.';
}

// ---- the whole challenge ----

/** The final score: the mean over every part (undone parts count 0), scaled again by the share done. */
export function finalScore(scores: number[], parts: number): number {
  if (!(parts > 0)) return 0;
  const sum = scores.reduce((a, b) => a + b, 0);
  return Math.round((sum / parts) * (scores.length / parts));
}

export type TierKey = 'initiate' | 'practitioner' | 'master';
export interface Tier {
  key: TierKey;
  name: string;
  target: number;
  time: number;
}

export const TIERS: readonly Tier[] = [
  { key: 'initiate', name: 'Initiate', target: 80, time: 1.3 },
  { key: 'practitioner', name: 'Practitioner', target: 88, time: 1 },
  { key: 'master', name: 'Master', target: 94, time: 0.75 },
];

export function tierOf(key: unknown): Tier {
  return TIERS.find((t) => t.key === key) ?? TIERS[0];
}

/** The parts of a challenge: a trace of more than 4 characters is one part per character; else the whole text. */
export function partsOf(kind: string, text: string): string[] {
  const chars = Array.from(String(text).replace(/\s+/g, ''));
  if (kind === 'trace' && chars.length > 4) return chars;
  return [chars.join('')];
}

// ---- zen ----

function samples(strokes: Strokes, every: number): Pt[] {
  const out: Pt[] = [];
  for (const s of strokes) {
    for (let i = 0; i < s.length; i++) {
      out.push([s[i][0], s[i][1]]);
      if (i + 1 < s.length) {
        const [ax, ay] = s[i];
        const [bx, by] = s[i + 1];
        const n = Math.ceil(Math.hypot(bx - ax, by - ay) / every);
        for (let q = 1; q < n; q++) out.push([ax + ((bx - ax) * q) / n, ay + ((by - ay) * q) / n]);
      }
    }
  }
  return out;
}

/** Share of the points of `a` within `tol` of some point of `b` (a bucket grid of side `tol`). */
function within(a: Pt[], b: Pt[], tol: number): number {
  if (!a.length) return 0;
  const buckets = new Map<number, Pt[]>();
  const key = (i: number, j: number) => i * 100003 + j;
  for (const p of b) {
    const k = key(Math.floor(p[0] / tol), Math.floor(p[1] / tol));
    const list = buckets.get(k);
    if (list) list.push(p);
    else buckets.set(k, [p]);
  }
  const t2 = tol * tol;
  let hit = 0;
  for (const p of a) {
    const i = Math.floor(p[0] / tol);
    const j = Math.floor(p[1] / tol);
    let found = false;
    for (let di = -1; di <= 1 && !found; di++)
      for (let dj = -1; dj <= 1 && !found; dj++) {
        const list = buckets.get(key(i + di, j + dj));
        if (!list) continue;
        for (const q of list) {
          const dx = q[0] - p[0];
          const dy = q[1] - p[1];
          if (dx * dx + dy * dy <= t2) {
            found = true;
            break;
          }
        }
      }
    if (found) hit++;
  }
  return hit / a.length;
}

/** How close a drawing came to a template, 0 to 1: the harmonic mean of recall and precision over samples. */
export function closeness(template: Strokes, ink: Strokes, tol: number): number {
  if (!ink.some((s) => s.length) || !(tol > 0)) return 0;
  const t = samples(template, tol / 2);
  const m = samples(ink, tol / 2);
  const recall = within(t, m, tol);
  const precision = within(m, t, tol);
  return recall + precision > 0 ? (2 * recall * precision) / (recall + precision) : 0;
}

/** Zen's pace: 4 / max(0.5, mean seconds), within 0.6 to 1.25. */
export function pace(meanSeconds: number): number {
  return Math.max(0.6, Math.min(1.25, 4 / Math.max(0.5, meanSeconds)));
}

export interface ZenScored {
  text: string;
  close: number;
  time: number;
}

export interface ZenScore {
  score: number;
  close: number;
  time: number;
  fastest: ZenScored;
  slowest: ZenScored;
  closest: ZenScored;
}

/** Zen's light score over the scored items; null when nothing was scored. */
export function zenScore(items: ZenScored[]): ZenScore | null {
  if (!items.length) return null;
  const close = items.reduce((a, i) => a + i.close, 0) / items.length;
  const time = items.reduce((a, i) => a + i.time, 0) / items.length;
  let fastest = items[0];
  let slowest = items[0];
  let closest = items[0];
  for (const i of items) {
    if (i.time < fastest.time) fastest = i;
    if (i.time > slowest.time) slowest = i;
    if (i.close > closest.close) closest = i;
  }
  return { score: Math.min(100, Math.round(close * 100 * pace(time))), close, time, fastest, slowest, closest };
}
