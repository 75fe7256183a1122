// The recipes' easings: the motion engine's curves, solved in script so that a
// value at any moment matches what the browser plays.
import { EASE } from '../../shared/motion/engine';
import type { EaseName } from './types';

/** Maps a fraction of a segment (0 to 1) to its eased fraction. */
export type Easing = (x: number) => number;

const NEWTON_STEPS = 8;
const NEWTON_ERROR = 1e-7;
const NEWTON_SLOPE = 1e-6;
const BISECTION_STEPS = 30;
/** Samples of the curve's x for a first guess. */
const TABLE = 10;

const identity: Easing = (x) => x;

/** A CSS cubic Bézier timing function through (0, 0), (x1, y1), (x2, y2), (1, 1). */
export function cubicBezier(x1: number, y1: number, x2: number, y2: number): Easing {
  // Polynomial coefficients: b(t) = ((a t + b) t + c) t.
  const cx = 3 * x1;
  const bx = 3 * (x2 - x1) - cx;
  const ax = 1 - cx - bx;
  const cy = 3 * y1;
  const by = 3 * (y2 - y1) - cy;
  const ay = 1 - cy - by;
  const curveX = (t: number): number => ((ax * t + bx) * t + cx) * t;
  const curveY = (t: number): number => ((ay * t + by) * t + cy) * t;
  const slopeX = (t: number): number => (3 * ax * t + 2 * bx) * t + cx;

  // x at evenly spaced parameters, for Newton's first guess.
  const table = Float64Array.from({ length: TABLE + 1 }, (_, i) => curveX(i / TABLE));

  /** A first guess at the parameter whose x is the given time, from the table. */
  function guess(x: number): number {
    let i = 0;
    while (i < TABLE - 1 && table[i + 1] <= x) i++;
    const span = table[i + 1] - table[i];
    return (i + (span > 0 ? (x - table[i]) / span : 0)) / TABLE;
  }

  /** The curve's parameter whose x is the given time. */
  function solve(x: number): number {
    let t = guess(x);
    for (let i = 0; i < NEWTON_STEPS; i++) {
      const err = curveX(t) - x;
      if (Math.abs(err) < NEWTON_ERROR) return t;
      const d = slopeX(t);
      if (Math.abs(d) < NEWTON_SLOPE) break;
      t -= err / d;
      if (t < 0 || t > 1) break;
    }
    if (t >= 0 && t <= 1 && Math.abs(curveX(t) - x) < NEWTON_ERROR) return t;
    // x runs from 0 to 1 as t does (both inner x within 0 to 1), so halving always closes in.
    let lo = 0;
    let hi = 1;
    for (let i = 0; i < BISECTION_STEPS; i++) {
      t = (lo + hi) / 2;
      if (curveX(t) < x) lo = t;
      else hi = t;
    }
    return (lo + hi) / 2;
  }

  return (x) => (x <= 0 ? 0 : x >= 1 ? 1 : curveY(solve(x)));
}

/** Reads "cubic-bezier(a,b,c,d)" or "linear". */
function fromCss(css: string): Easing {
  const m = /^cubic-bezier\(([^)]*)\)$/.exec(css.replace(/\s+/g, ''));
  if (!m) return identity;
  const [x1, y1, x2, y2] = m[1].split(',').map(Number);
  return [x1, y1, x2, y2].every(Number.isFinite) ? cubicBezier(x1, y1, x2, y2) : identity;
}

const CURVES = new Map<unknown, Easing>([
  ['smooth', fromCss(EASE.smooth)],
  ['snappy', fromCss(EASE.snappy)],
  ['springy', fromCss(EASE.springy)],
  ['linear', identity],
] satisfies Array<[EaseName, Easing]>);

/** The easing of a recipe's ease name (linear for anything else). */
export function easing(name: unknown): Easing {
  return CURVES.get(name) ?? identity;
}

/** The CSS timing function of an ease name, as the browser plays it. */
export function easeCss(name: unknown): string {
  return typeof name === 'string' && Object.prototype.hasOwnProperty.call(EASE, name) ? EASE[name as EaseName] : 'linear';
}
