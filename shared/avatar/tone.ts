// Characters as ink: the candidates a font is measured on, the sets and ramps
// built from its measurements, the cost of a character for a wanted ink and
// direction, the ordered tone, and the grid's size. Pure: the measuring that
// fills `Mark`s from a canvas is in measure.ts.

/** One candidate as measured in a font. */
export interface Mark {
  ch: string;
  /** ink level: 0 the plain glyph, l outlined with a line 1.1 × l wide */
  lvl: number;
  /** ink over the cell's area, and normalised by the darkest candidate */
  cov: number;
  n: number;
  /** direction of the ink (radians, 0 across, π/2 down) and how much it runs that way (0 to 1) */
  th: number;
  run: number;
  /** vertical position of the ink, 0 top to 1 bottom */
  pos: number;
  pen: number;
  sig: string;
  /** braille: its dot count and fill order (0 or 1) */
  dots: number;
  order: number;
}

export interface Metrics {
  marks: Mark[];
  /** whether the font drew braille */
  braille: boolean;
  soft: Mark[]; quiet: Mark[]; hair: Mark[]; line: Mark[];
  /** 36 steps of quiet marks, and the skin ramp, each from light to dark */
  ramp: Mark[];
  skin: Mark[];
  /** a braille mark → the same count and level in the other fill order */
  mirror: Map<Mark, Mark>;
  /** cached choices */
  memo: Map<string, Mark>;
}

export const CELL_W = 24;
export const CELL_H = 36;
export const LEVELS = 6;
export const BRAILLE_LEVELS = 4;
export const PENALTY = 0.012;
export const MISSING = '\uE000';
const ORDER_A = [0x02, 0x20, 0x08, 0x40, 0x10, 0x04, 0x01, 0x80];
const ORDER_B = [0x10, 0x04, 0x01, 0x80, 0x02, 0x20, 0x08, 0x40];
export const SOFT = " .,:;'`\"+*";
export const QUIET = SOFT + '=~-^#%@&';
export const HAIR = QUIET + '/\\|_()!';
const NOT_LINE = '{}<>';

/** A braille pattern of the first `count` dots in one of the two fill orders. */
export const braille = (count: number, order: number): string =>
  String.fromCharCode(0x2800 + (order ? ORDER_B : ORDER_A).slice(0, count).reduce((a, b) => a | b, 0));

export interface Candidate { ch: string; lvl: number; dots: number; order: number }
/** Every candidate, in the order they are measured. */
export function candidates(): Candidate[] {
  const out: Candidate[] = [];
  for (let c = 32; c <= 126; c++) {
    const ch = String.fromCharCode(c);
    if (/[A-Za-z0-9$?]/.test(ch)) continue;
    for (let l = 0; l < (c === 32 ? 1 : LEVELS); l++) out.push({ ch, lvl: l, dots: 0, order: 0 });
  }
  for (let d = 1; d <= 8; d++) for (let o = 0; o < 2; o++) for (let l = 0; l < BRAILLE_LEVELS; l++) out.push({ ch: braille(d, o), lvl: l, dots: d, order: o });
  out.push({ ch: MISSING, lvl: 0, dots: 0, order: 0 });
  return out;
}

/**
 * The sets, ramps and mirrors from measured candidates (the missing glyph last).
 * Drops what matches the missing glyph, and braille when the font draws none.
 */
export function buildMetrics(measured: Mark[]): Metrics {
  const missing = measured.find((m) => m.ch === MISSING);
  let marks = measured.filter((m) => m.ch !== MISSING && !(missing && missing.cov > 0 && m.sig === missing.sig && m.ch !== ' '));
  const brailleMarks = marks.filter((m) => m.dots > 0);
  const hasBraille = brailleMarks.length > 0 && brailleMarks.some((m) => m.cov > 0) && new Set(brailleMarks.filter((m) => m.lvl === 0).map((m) => m.sig)).size > 8;
  if (!hasBraille) marks = marks.filter((m) => m.dots === 0);
  const top = Math.max(1e-9, ...marks.map((m) => m.cov));
  for (const m of marks) m.n = m.cov / top;
  const inSet = (s: string) => (m: Mark): boolean => m.dots === 0 && s.includes(m.ch);
  const soft = marks.filter(inSet(SOFT));
  const quiet = marks.filter((m) => inSet(QUIET)(m) || m.dots > 0);
  const hair = marks.filter(inSet(HAIR));
  const line = marks.filter((m) => !NOT_LINE.includes(m.ch));
  const mirror = new Map<Mark, Mark>();
  for (const m of marks) {
    if (!m.dots) continue;
    const o = marks.find((x) => x.dots === m.dots && x.lvl === m.lvl && x.order !== m.order);
    if (o) mirror.set(m, o);
  }
  const ramp: Mark[] = [];
  for (let b = 0; b < 36; b++) {
    let best: Mark | null = null;
    let cost = Infinity;
    for (const m of quiet) {
      if (m.n < (b - 0.5) / 36 || m.n > (b + 0.5) / 36) continue;
      if (m.run > 0.55 && !mirror.has(m)) continue;
      if (ramp.length && ramp[ramp.length - 1] === m) continue;
      if (m.dots && m.order === 1) continue; // a braille step is its first arrangement; the second alternates in
      const c = 0.6 * m.run + 0.8 * Math.abs(m.pos - 0.5) + 0.03 * m.lvl;
      if (c < cost) { cost = c; best = m; }
    }
    if (best) ramp.push(best);
  }
  const space = marks.find((m) => m.ch === ' ');
  if (space && ramp[0] !== space) ramp.unshift(space);
  let skin: Mark[] = [];
  if (hasBraille) {
    const chain = [space, ...[1, 2, 3, 4, 5, 6, 7, 8].map((d) => marks.find((m) => m.dots === d && m.order === 0 && m.lvl === 0)),
      ...[1, 2, 3].map((l) => marks.find((m) => m.dots === 8 && m.order === 0 && m.lvl === l))];
    for (const m of chain) if (m && (!skin.length || m.n > skin[skin.length - 1].n)) skin.push(m);
  } else {
    skin = soft.filter((m) => m.lvl === 0 || m.ch !== ' ').sort((a, b) => a.n - b.n);
    skin = skin.filter((m, i) => i === 0 || m.n > skin[i - 1].n);
  }
  return { marks, braille: hasBraille, soft, quiet, hair, line, ramp, skin, mirror, memo: new Map() };
}

export interface Want {
  t: number; tmin: number; th: number; k: number; pos: number; round: boolean; wc: number;
}
/** The cheapest mark of a set for a wanted ink, direction and position (remembered per rounded target). */
export function choose(M: Metrics, set: Mark[], name: string, w: Want): Mark {
  const q = (x: number, s: number): number => Math.round(x * s);
  const thq = ((q(w.th / Math.PI * 24, 1) % 24) + 24) % 24;
  // The least ink is rounded up, so a mark chosen for it is never lighter than asked.
  const tminQ = Math.ceil(w.tmin * 50 - 1e-9);
  const key = `${name}|${q(w.t, 50)}|${tminQ}|${thq}|${q(w.k, 4)}|${q(w.pos, 4)}|${w.round ? 1 : 0}|${w.wc}`;
  const hit = M.memo.get(key);
  if (hit) return hit;
  const t = q(w.t, 50) / 50, tmin = tminQ / 50, th = thq * Math.PI / 24, k = q(w.k, 4) / 4, pos = q(w.pos, 4) / 4;
  let best: Mark | null = null;
  let cost = Infinity;
  let darkest: Mark | null = null;
  for (const m of set) {
    if (!darkest || m.n > darkest.n) darkest = m;
    if (m.n < tmin) continue;
    const shape = w.round ? 0.5 * m.run : k * (1 - m.run * Math.cos(2 * (m.th - th))) * 0.8 + (1 - k) * m.run * 0.3;
    const posW = w.round ? 0.3 : 0.6 * Math.cos(th) ** 2 * k;
    const c = w.wc * Math.abs(m.n - t) + shape + posW * Math.abs(m.pos - pos) + m.pen;
    if (c < cost) { cost = c; best = m; }
  }
  const out = best ?? darkest ?? M.marks[0];
  M.memo.set(key, out);
  return out;
}

const DITHER = [0.125, 0.625, 0.875, 0.375];
/** An even tone: the two ramp marks around t, mixed by a 2 by 2 ordered threshold. */
export function evenTone(ramp: Mark[], t: number, col: number, row: number): Mark {
  if (t <= ramp[0].n) return ramp[0];
  for (let i = 1; i < ramp.length; i++) {
    const a = ramp[i - 1], b = ramp[i];
    if (t <= b.n) {
      const f = (t - a.n) / Math.max(1e-9, b.n - a.n);
      return f > DITHER[(row % 2) * 2 + (col % 2)] ? b : a;
    }
  }
  return ramp[ramp.length - 1];
}

export interface GridSize {
  cols: number; rows: number;
  /** the face units shown: left edge, top edge, and one cell's width and height */
  u0: number; v0: number; cw: number; ch: number;
  close: boolean;
}
/** The grid for a square of `size` CSS pixels. */
export function gridSize(size: number, dpr: number, low: boolean, cols?: number): GridSize {
  const r = Math.min(3, Math.max(1, Number.isFinite(dpr) ? dpr : 1));
  const px = Math.max(0, size) * r * (low ? 0.6 : 1);
  const close = size < 72;
  const clamp = (x: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, x));
  const n = cols !== undefined && Number.isFinite(cols)
    ? clamp(Math.round(cols), 8, 60)
    : close ? clamp(Math.round(px / 6), low ? 8 : 10, low ? 26 : 40) : clamp(Math.round(px / 7.5), low ? 11 : 14, low ? 36 : 60);
  const span = close ? 72 : 100;
  const cw = span / n, ch = cw * 1.5;
  const rows = Math.max(1, Math.round(n / 1.5));
  const v0 = close ? 17 : 50 - (rows * ch) / 2;
  return { cols: n, rows, u0: close ? 14 : 0, v0, cw, ch, close };
}
