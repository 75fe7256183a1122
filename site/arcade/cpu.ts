// `PimCPU`, the computer players of a Sprint race. A computer's whole race is
// worked out once, at the start, from one seed, so that every screen in a room
// computes the same race; after that, where a computer is at any moment is a
// binary search over its key times. Nothing here needs a page.
import { mulberry32 } from '../practice/helpers';

export type BeltKey = 'white' | 'green' | 'black';

export interface Belt {
  name: string;
  /** words a minute */
  wpm: number;
  /** the chance of a slip in a word */
  slip: number;
  /** the reaction time's range in milliseconds */
  react: readonly [number, number];
  /** word-to-word variation of speed */
  vary: number;
}

export const BELTS: Readonly<Record<BeltKey, Belt>> = Object.freeze({
  white: Object.freeze({ name: 'white belt', wpm: 26, slip: 0.06, react: Object.freeze([520, 900] as const), vary: 0.22 }),
  green: Object.freeze({ name: 'green belt', wpm: 42, slip: 0.035, react: Object.freeze([360, 640] as const), vary: 0.16 }),
  black: Object.freeze({ name: 'black belt', wpm: 64, slip: 0.015, react: Object.freeze([230, 420] as const), vary: 0.1 }),
});

export const BELT_ORDER: readonly BeltKey[] = Object.freeze(['white', 'green', 'black']);

export const isBelt = (b: unknown): b is BeltKey => typeof b === 'string' && Object.prototype.hasOwnProperty.call(BELTS, b);

export interface PlanInput {
  belt?: string;
  /** the target speed in words a minute (the belt's when absent) */
  wpm?: number;
  seed?: number;
  words?: readonly string[];
}

export interface Plan {
  /** correct characters typed by a time in milliseconds since the start */
  at(ms: number): number;
  /** the target speed, kept within 5 to 300 */
  wpm: number;
  /** today's form, within 0.92 to 1.08 */
  form: number;
  /** the time of each correct key in milliseconds since the start, rising */
  keys: Float64Array;
  /** the reaction time in milliseconds */
  react: number;
  /** how many numbers the generator gave */
  draws: number;
}

const clamp = (v: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, v));

/** Works out a computer's race: every draw in a fixed order from one mulberry32 generator. */
export function plan(input: PlanInput = {}): Plan {
  const seed = Number.isFinite(input.seed) ? Math.floor(input.seed as number) >>> 0 : 0;
  const gen = mulberry32(seed || 1);
  let draws = 0;
  const r = (): number => {
    draws++;
    return gen();
  };
  // 1. The belt, the target speed and the words.
  const belt = BELTS[isBelt(input.belt) ? input.belt : 'green'];
  const want = Number(input.wpm);
  const wpm = clamp(Number.isFinite(want) && want > 0 ? want : belt.wpm, 5, 300);
  const words = input.words && input.words.length ? input.words : ['typing'];
  // 2. Normal numbers by Box–Muller: u (at least 10^-9), then v.
  const normal = (): number => {
    const u = Math.max(1e-9, r());
    const v = r();
    return Math.sqrt(-2 * Math.log(u)) * Math.cos(2 * Math.PI * v);
  };
  // 3. Today's form.
  const form = clamp(1 + 0.035 * normal(), 0.92, 1.08);
  // 4. Raw times, word by word with its trailing space.
  let total = 0;
  for (const w of words) total += Array.from(String(w)).length + 1;
  const raw = new Float64Array(total);
  let t = 0;
  let n = 0;
  for (const w of words) {
    const letters = Array.from(String(w)).length;
    const factor = clamp(1 + belt.vary * normal(), 0.6, 1.6);
    const perKey = (1 + 0.03 * Math.max(0, letters - 5)) / factor;
    const slips = r() < belt.slip;
    const slipKey = slips ? 1 + Math.floor(r() * Math.max(1, letters - 1)) : -1;
    for (let k = 0; k <= letters; k++) {
      if (k === slipKey) {
        const wrong = r() < 0.35 ? 2 : 1;
        t += perKey * (wrong + 0.8 * wrong) + 2.2 + 1.6 * r();
      }
      t += perKey * clamp(1 + 0.18 * normal(), 0.55, 1.8);
      raw[n++] = t;
    }
  }
  // 5. Calibration to the target at today's form, offset by the reaction time.
  const msPerChar = 60000 / (wpm * 5 * form);
  const scale = t > 0 ? (msPerChar * total) / t : 0;
  const react = belt.react[0] + r() * (belt.react[1] - belt.react[0]);
  const keys = new Float64Array(total);
  for (let i = 0; i < total; i++) keys[i] = raw[i] * scale + react;
  const last = total ? keys[total - 1] : react;
  // 6. The lookup.
  const at = (ms: number): number => {
    if (!(ms >= react)) return 0;
    if (ms >= last) return total;
    let lo = 0;
    let hi = total - 1;
    // The last key at or before `ms`: keys[lo - 1] <= ms < keys[lo].
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (keys[mid] <= ms) lo = mid + 1;
      else hi = mid - 1;
    }
    return lo;
  };
  return { at, wpm, form, keys, react, draws };
}

export const PimCPU = Object.freeze({ BELTS, plan });
