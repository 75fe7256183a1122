// Me vs Me's measures: how true a drawn letter is against the letter's mask
// (a chamfer distance transform, then √precision × coverage), the points, and
// the tries kept on the device under "kernwell:mevsme", thinned and bounded so
// they never crowd out the studio's working font in the shared storage quota.
import { isRecord } from '../practice/helpers';

export const N = 96;
export const STORE_KEY = 'kernwell:mevsme';
export const SET_KEY = 'kernwell:mevsme-set';
export const MODE_KEY = 'kernwell:mevsme-mode';
export const KEEP_TRIES = 12;
export const MAX_POINTS = 300;
export const MAX_CHARS = 500_000;
const D = 1.414;

/** The two chamfer passes over distances already 0 at their sources; `outside` is what lies beyond the square. */
function passes(d: Float32Array, n: number, outside: number): Float32Array {
  const at = (x: number, y: number): number => (x < 0 || y < 0 || x >= n || y >= n ? outside : d[y * n + x]);
  for (let y = 0; y < n; y++) for (let x = 0; x < n; x++) {
    const i = y * n + x;
    if (!d[i]) continue;
    d[i] = Math.min(d[i], at(x - 1, y) + 1, at(x, y - 1) + 1, at(x - 1, y - 1) + D, at(x + 1, y - 1) + D);
  }
  for (let y = n - 1; y >= 0; y--) for (let x = n - 1; x >= 0; x--) {
    const i = y * n + x;
    if (!d[i]) continue;
    d[i] = Math.min(d[i], at(x + 1, y) + 1, at(x, y + 1) + 1, at(x + 1, y + 1) + D, at(x - 1, y + 1) + D);
  }
  return d;
}

/**
 * Chamfer distance transform of an n × n mask: each set pixel gets its
 * distance to the nearest unset pixel (1 straight, 1.414 diagonal), unset
 * pixels 0. Outside the square counts as unset.
 */
export function chamfer(mask: Uint8Array, n = N): Float32Array {
  const d = new Float32Array(n * n);
  for (let i = 0; i < n * n; i++) d[i] = mask[i] ? Infinity : 0;
  return passes(d, n, 0);
}

/** The shape grown by r pixels: a pixel joins when its distance to the shape is at most r. */
export function grow(mask: Uint8Array, r: number, n = N): Uint8Array {
  // Each pixel's distance to the shape; beyond the square is never part of it.
  const d = new Float32Array(n * n);
  for (let i = 0; i < n * n; i++) d[i] = mask[i] ? 0 : Infinity;
  passes(d, n, Infinity);
  const out = new Uint8Array(n * n);
  for (let i = 0; i < n * n; i++) out[i] = d[i] <= r ? 1 : 0;
  return out;
}

/** The letter's stem radius: the largest distance of its transform. */
export function stemRadius(letter: Uint8Array, n = N): number {
  const d = chamfer(letter, n);
  let m = 0;
  for (let i = 0; i < d.length; i++) if (d[i] > m) m = d[i];
  return m;
}

/** How true strokes are to a letter, 0 to 1: √precision × coverage. */
export function accuracy(letter: Uint8Array, strokes: Uint8Array, n = N): number {
  let lc = 0, sc = 0;
  for (let i = 0; i < n * n; i++) {
    lc += letter[i];
    sc += strokes[i];
  }
  if (!lc || !sc) return 0;
  const gl = grow(letter, 2, n), gs = grow(strokes, 2.5, n);
  let inL = 0, inS = 0;
  for (let i = 0; i < n * n; i++) {
    if (strokes[i] && gl[i]) inL++;
    if (letter[i] && gs[i]) inS++;
  }
  return Math.sqrt(inL / sc) * (inS / lc);
}

/** Points: accuracy × 100 × a quickness factor, 1.25 at its quickest and 0.5 from 12 s on. */
export const letterPoints = (acc: number, secs: number): number => Math.round(acc * 100 * Math.max(0.5, Math.min(1.25, 1.25 - Math.max(0.3, secs) / 16)));

// ---- tries on the device ----

export type StrokePoint = [x: number, y: number, t: number];
export interface Try {
  pts: number;
  acc: number;
  secs: number;
  at: number;
  s: StrokePoint[][];
}
export type Tries = Record<string, Try[]>;

const fin = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** A stored try as it can be used: strokes of numeric points only; null when the try itself is unusable. */
export function cleanTry(v: unknown): Try | null {
  if (!isRecord(v) || !fin(v.pts) || !fin(v.acc) || !fin(v.secs) || !fin(v.at) || !Array.isArray(v.s)) return null;
  const s: StrokePoint[][] = [];
  for (const st of v.s) {
    if (!Array.isArray(st)) continue;
    const pts = st.filter((p): p is StrokePoint => Array.isArray(p) && p.length >= 3 && fin(p[0]) && fin(p[1]) && fin(p[2]))
      .map((p) => [Math.max(0, Math.min(1000, p[0])), Math.max(0, Math.min(1000, p[1])), Math.max(0, p[2])] as StrokePoint);
    if (pts.length) s.push(pts);
  }
  return { pts: v.pts, acc: v.acc, secs: v.secs, at: v.at, s };
}

/** Every key's tries from stored text; text that is not JSON, or not an object, reads as none. */
export function readTries(text: string | null): Tries {
  let o: unknown;
  try {
    o = text ? JSON.parse(text) : {};
  } catch {
    return {};
  }
  const out: Tries = {};
  if (!isRecord(o)) return out;
  for (const [k, list] of Object.entries(o)) {
    if (!/^[a-z]\|.{1,60}$/.test(k) || !Array.isArray(list)) continue;
    const ok = list.map(cleanTry).filter((t): t is Try => t !== null);
    if (ok.length) out[k] = ok.slice(-KEEP_TRIES);
  }
  return out;
}

/**
 * Thins strokes to at most `max` points in all: every other point first (the
 * last of each stroke always kept), then evenly, each stroke keeping its last.
 */
export function thin(strokes: readonly StrokePoint[][], max = MAX_POINTS): StrokePoint[][] {
  const half = strokes.map((st) => st.filter((_, i) => i % 2 === 0 || i === st.length - 1));
  const total = half.reduce((s, st) => s + st.length, 0);
  if (total <= max) return half;
  const share = max / total;
  return half.map((st) => {
    const keep = Math.max(1, Math.floor(st.length * share));
    if (keep >= st.length) return st;
    const out: StrokePoint[] = [];
    for (let i = 0; i < keep; i++) out.push(st[Math.round(((i + 1) * (st.length - 1)) / keep)]);
    return out;
  });
}

/** Adds a try: the last 12 per key kept; past the character limit the oldest tries of all letters go first. */
export function addTry(all: Tries, key: string, t: Try, limit = MAX_CHARS): Tries {
  const out: Tries = { ...all, [key]: [...(all[key] ?? []), { ...t, s: thin(t.s) }].slice(-KEEP_TRIES) };
  while (JSON.stringify(out).length > limit) {
    let oldK = '', oldI = -1, oldAt = Infinity;
    for (const [k, list] of Object.entries(out)) list.forEach((x, i) => {
      if (x.at < oldAt) {
        oldAt = x.at;
        oldK = k;
        oldI = i;
      }
    });
    if (oldI < 0) break;
    out[oldK] = out[oldK].filter((_, i) => i !== oldI);
    if (!out[oldK].length) delete out[oldK];
  }
  return out;
}
