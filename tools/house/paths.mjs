// Reads the skeleton sources of the house fonts and flattens them into stroke data.
//
// A letter is written as named points and strokes. A stroke is a short path text:
//   "P a"                 start at point a (a name from the letter's points, or "x,y")
//   "L b"                 straight line to b
//   "Q c b"               quadratic curve through control c to b
//   "C c1 c2 b"           cubic curve with controls c1, c2 to b
//   "E c rx,ry a0 a1"     elliptical arc about c, from angle a0 to a1 in degrees
//                         (counter-clockwise when a1 > a0); a line joins it to the
//                         current point when the arc starts elsewhere
//   "D a"                 a dot (one touch of the pen) at a; a stroke of its own
// Curves are flattened to points 15 to 28 units apart (about 22); straight runs keep
// their ends only. Every coordinate comes out as an integer.

export const STEP = 22;
export const MIN_GAP = 15;
export const MAX_GAP = 28;

function point(tok, pts, letter) {
  if (pts && Object.prototype.hasOwnProperty.call(pts, tok)) return pts[tok];
  const m = /^(-?\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?)$/.exec(tok);
  if (!m) throw new Error(`${letter}: unknown point "${tok}"`);
  return [Number(m[1]), Number(m[2])];
}

function num(tok, letter) {
  const v = Number(tok);
  if (!Number.isFinite(v)) throw new Error(`${letter}: "${tok}" is not a number`);
  return v;
}

/** Samples a curve densely; returns points including both ends. */
function dense(fn, n = 400) {
  const out = [];
  for (let i = 0; i <= n; i++) out.push(fn(i / n));
  return out;
}

/** Resamples a dense curve at equal arc lengths, STEP apart (kept within MIN_GAP..MAX_GAP). */
function resample(d) {
  const cum = [0];
  for (let i = 1; i < d.length; i++) cum.push(cum[i - 1] + Math.hypot(d[i][0] - d[i - 1][0], d[i][1] - d[i - 1][1]));
  const len = cum[cum.length - 1];
  let n = Math.max(1, Math.round(len / STEP));
  while (n > 1 && len / n < MIN_GAP + 1) n--;
  while (len / n > MAX_GAP - 1.5) n++;
  const out = [];
  let j = 1;
  for (let k = 1; k <= n; k++) {
    const target = (len * k) / n;
    while (j < d.length - 1 && cum[j] < target) j++;
    const seg = cum[j] - cum[j - 1] || 1;
    const t = (target - cum[j - 1]) / seg;
    out.push([d[j - 1][0] + (d[j][0] - d[j - 1][0]) * t, d[j - 1][1] + (d[j][1] - d[j - 1][1]) * t]);
  }
  return out;
}

/**
 * Flattens one stroke text into { dot: [x, y] } or { line: [[x, y], ...] } in
 * font units (not yet rounded), with `tf` applied to every defining point first.
 */
export function parseStroke(text, pts, letter, tf = (p) => p) {
  const toks = text.trim().split(/\s+/);
  const P = (tok) => tf(point(tok, pts, letter));
  let i = 0;
  const line = [];
  let cur = null;
  const push = (p) => { line.push(p); cur = p; };
  while (i < toks.length) {
    const cmd = toks[i++];
    if (cmd === 'D') {
      if (toks.length !== 2) throw new Error(`${letter}: a dot is a stroke of its own`);
      return { dot: P(toks[i++]) };
    } else if (cmd === 'P') {
      if (cur) throw new Error(`${letter}: "P" only starts a stroke`);
      push(P(toks[i++]));
    } else if (cmd === 'L') {
      if (!cur) throw new Error(`${letter}: "L" before a start`);
      push(P(toks[i++]));
    } else if (cmd === 'Q' || cmd === 'C') {
      if (!cur) throw new Error(`${letter}: "${cmd}" before a start`);
      const p0 = cur;
      const c = cmd === 'Q' ? [P(toks[i++])] : [P(toks[i++]), P(toks[i++])];
      const p1 = P(toks[i++]);
      const fn = cmd === 'Q'
        ? (t) => { const u = 1 - t; return [u * u * p0[0] + 2 * u * t * c[0][0] + t * t * p1[0], u * u * p0[1] + 2 * u * t * c[0][1] + t * t * p1[1]]; }
        : (t) => { const u = 1 - t; return [u * u * u * p0[0] + 3 * u * u * t * c[0][0] + 3 * u * t * t * c[1][0] + t * t * t * p1[0], u * u * u * p0[1] + 3 * u * u * t * c[0][1] + 3 * u * t * t * c[1][1] + t * t * t * p1[1]]; };
      for (const p of resample(dense(fn))) push(p);
    } else if (cmd === 'E') {
      const c = point(toks[i++], pts, letter);
      const r = toks[i++].split(',').map((v) => num(v, letter));
      const a0 = num(toks[i++], letter);
      const a1 = num(toks[i++], letter);
      const at = (t) => {
        const a = ((a0 + (a1 - a0) * t) * Math.PI) / 180;
        return tf([c[0] + r[0] * Math.cos(a), c[1] + r[1] * Math.sin(a)]);
      };
      const start = at(0);
      if (!cur) push(start);
      else if (Math.hypot(start[0] - cur[0], start[1] - cur[1]) > 0.5) push(start);
      for (const p of resample(dense(at, 720))) push(p);
    } else {
      throw new Error(`${letter}: unknown command "${cmd}"`);
    }
  }
  if (line.length < 2) throw new Error(`${letter}: a stroke needs a start and somewhere to go`);
  return { line };
}

/** Rounds a flattened stroke into the flat integer list of the stroke data. */
export function flat(stroke, dropForm) {
  if (stroke.dot) {
    const [x, y] = stroke.dot.map(Math.round);
    return dropForm ? ['d', x, y] : [x, y];
  }
  const out = [];
  for (const [x, y] of stroke.line) {
    const rx = Math.round(x), ry = Math.round(y);
    const n = out.length;
    if (n >= 2 && out[n - 2] === rx && out[n - 1] === ry) continue;
    out.push(rx, ry);
  }
  return out;
}

/** Builds a whole letter: { strokes: [...] } of a source entry, with an optional point transform. */
export function buildLetter(ch, entry, { tf, dropForm } = {}) {
  return entry.strokes.map((s) => {
    if (Array.isArray(s)) return s.slice(); // already flat stroke data
    return flat(parseStroke(s, entry.points || {}, ch, tf), dropForm);
  });
}
