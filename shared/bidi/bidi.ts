// The Unicode bidirectional algorithm (UAX #9) for one line: the embedding
// level of every character and the order in which a line shows them. Words
// drawn as boxes (a box per letter, or per run of a script) are placed in
// this order, so right-to-left text reads as the browser would set it.
import { BRACKETS, CLASSES, RUNS } from './data';

type Cls = (typeof CLASSES)[number];

const MAX_DEPTH = 125;
const MAX_BRACKETS = 63;

let table: { starts: Uint32Array; classes: Uint8Array } | null = null;

function lookupTable(): { starts: Uint32Array; classes: Uint8Array } {
  if (table) return table;
  const starts: number[] = [];
  const classes: number[] = [];
  let at = 0;
  for (const m of RUNS.matchAll(/([0-9a-z]+)([A-Z])/g)) {
    starts.push(at);
    classes.push(m[2].charCodeAt(0) - 65);
    at += parseInt(m[1], 36);
  }
  table = { starts: Uint32Array.from(starts), classes: Uint8Array.from(classes) };
  return table;
}

/** The bidirectional class of a code point. */
export function bidiClass(cp: number): Cls {
  const { starts, classes } = lookupTable();
  let lo = 0;
  let hi = starts.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (starts[mid] <= cp) lo = mid;
    else hi = mid - 1;
  }
  return CLASSES[classes[lo]];
}

const OPENS = new Map<number, number>();
const CLOSES = new Map<number, number>();
for (let i = 0; i < BRACKETS.length; i += 2) {
  OPENS.set(BRACKETS[i], BRACKETS[i + 1]);
  CLOSES.set(BRACKETS[i + 1], BRACKETS[i]);
}
/** Angle brackets with a canonical twin pair with either form. */
const canon = (cp: number): number => (cp === 0x2329 ? 0x3008 : cp === 0x232a ? 0x3009 : cp);

const isIsolateStart = (t: Cls) => t === 'LRI' || t === 'RLI' || t === 'FSI';
const isRemoved = (t: Cls) => t === 'LRE' || t === 'RLE' || t === 'LRO' || t === 'RLO' || t === 'PDF' || t === 'BN';
const isNeutral = (t: Cls) => t === 'B' || t === 'S' || t === 'WS' || t === 'ON' || isIsolateStart(t) || t === 'PDI';
/** Strong direction for the neutral and bracket rules: numbers count as right to left. */
const strongOf = (t: Cls): 'L' | 'R' | null => (t === 'L' ? 'L' : t === 'R' || t === 'AL' || t === 'EN' || t === 'AN' ? 'R' : null);

/** Each isolate initiator's matching PDI (or -1), from start to end. */
function matchIsolates(types: Cls[], start: number, end: number): Int32Array {
  const match = new Int32Array(types.length).fill(-1);
  const open: number[] = [];
  for (let i = start; i < end; i++) {
    if (isIsolateStart(types[i])) open.push(i);
    else if (types[i] === 'PDI' && open.length) match[open.pop()!] = i;
    else if (types[i] === 'B') open.length = 0;
  }
  return match;
}

/** The first strong class from start up to end, skipping isolates: 1 for right to left, 0 for left to right, -1 for none. */
function firstStrong(types: Cls[], start: number, end: number, match: Int32Array): number {
  for (let i = start; i < end; i++) {
    const t = types[i];
    if (t === 'L') return 0;
    if (t === 'R' || t === 'AL') return 1;
    if (isIsolateStart(t)) {
      if (match[i] < 0) return -1;
      i = match[i];
    } else if (t === 'B') return -1;
  }
  return -1;
}

export interface BidiLine {
  /** The paragraph's level (0 left to right, 1 right to left). */
  paragraph: number;
  /** Each code point's level; -1 for a formatting character the algorithm takes out. */
  levels: number[];
}

/**
 * Levels of a line of code points. The direction is 0 (left to right), 1
 * (right to left) or "auto" (the first strong character's, else left to right).
 */
export function bidiLevels(cps: readonly number[], direction: 0 | 1 | 'auto' = 'auto'): BidiLine {
  const n = cps.length;
  const original = cps.map(bidiClass);
  const levels = new Array<number>(n).fill(0);
  let first = -1;
  let start = 0;
  // Each paragraph (ended by a paragraph separator) on its own.
  while (start < n) {
    let end = start;
    while (end < n && original[end] !== 'B') end++;
    if (end < n) end++;
    const level = paragraphLevels(cps, original, start, end, direction, levels);
    if (first < 0) first = level;
    start = end;
  }
  return { paragraph: first < 0 ? (direction === 1 ? 1 : 0) : first, levels };
}

function paragraphLevels(cps: readonly number[], original: Cls[], start: number, end: number, direction: 0 | 1 | 'auto', levels: number[]): number {
  const types = original.slice();
  const match = matchIsolates(original, start, end);
  const para = direction === 'auto' ? Math.max(0, firstStrong(original, start, end, match)) : direction;

  // X1 to X8: explicit embeddings, overrides and isolates.
  interface Entry { level: number; override: 'L' | 'R' | null; isolate: boolean }
  const stack: Entry[] = [{ level: para, override: null, isolate: false }];
  let overIsolate = 0;
  let overEmbed = 0;
  let validIsolate = 0;
  const nextOdd = (l: number) => (l + 1) | 1;
  const nextEven = (l: number) => (l + 2) & ~1;
  for (let i = start; i < end; i++) {
    const t = original[i];
    const top = stack[stack.length - 1];
    if (t === 'RLE' || t === 'LRE' || t === 'RLO' || t === 'LRO') {
      const level = t === 'RLE' || t === 'RLO' ? nextOdd(top.level) : nextEven(top.level);
      if (level <= MAX_DEPTH && overIsolate === 0 && overEmbed === 0) {
        stack.push({ level, override: t === 'RLO' ? 'R' : t === 'LRO' ? 'L' : null, isolate: false });
      } else if (overIsolate === 0) overEmbed++;
      levels[i] = top.level;
    } else if (isIsolateStart(t)) {
      levels[i] = top.level;
      if (top.override) types[i] = top.override;
      const rtl = t === 'RLI' || (t === 'FSI' && firstStrong(original, i + 1, match[i] < 0 ? end : match[i], match) === 1);
      const level = rtl ? nextOdd(top.level) : nextEven(top.level);
      if (level <= MAX_DEPTH && overIsolate === 0 && overEmbed === 0) {
        validIsolate++;
        stack.push({ level, override: null, isolate: true });
      } else overIsolate++;
    } else if (t === 'PDI') {
      if (overIsolate > 0) overIsolate--;
      else if (validIsolate > 0) {
        overEmbed = 0;
        while (!stack[stack.length - 1].isolate) stack.pop();
        stack.pop();
        validIsolate--;
      }
      const now = stack[stack.length - 1];
      levels[i] = now.level;
      if (now.override) types[i] = now.override;
    } else if (t === 'PDF') {
      if (overIsolate > 0) {
        // nothing
      } else if (overEmbed > 0) overEmbed--;
      else if (!top.isolate && stack.length >= 2) stack.pop();
      levels[i] = top.level;
    } else if (t === 'B') {
      levels[i] = para;
    } else {
      levels[i] = top.level;
      if (top.override && t !== 'BN') types[i] = top.override;
    }
  }

  // X9: the formatting characters drop out; the rest is worked on as one list.
  const kept: number[] = [];
  for (let i = start; i < end; i++) if (!isRemoved(original[i])) kept.push(i);

  // X10: level runs joined across matched isolates into isolating run sequences.
  const runs: number[][] = [];
  for (let k = 0; k < kept.length; k++) {
    if (k === 0 || levels[kept[k]] !== levels[kept[k - 1]]) runs.push([]);
    runs[runs.length - 1].push(k);
  }
  const runOf = new Int32Array(kept.length);
  runs.forEach((r, ri) => r.forEach((k) => (runOf[k] = ri)));
  const posOf = new Map<number, number>();
  kept.forEach((i, k) => posOf.set(i, k));
  const sequences: number[][] = [];
  for (const run of runs) {
    const head = kept[run[0]];
    if (original[head] === 'PDI' && isContinuation(head)) continue;
    const seq = run.slice();
    for (;;) {
      const last = kept[seq[seq.length - 1]];
      if (!isIsolateStart(original[last]) || match[last] < 0) break;
      const k = posOf.get(match[last]);
      if (k === undefined) break;
      seq.push(...runs[runOf[k]]);
    }
    sequences.push(seq);
  }
  function isContinuation(pdi: number): boolean {
    for (let i = start; i < pdi; i++) if (match[i] === pdi) return true;
    return false;
  }

  // The embedding levels as the explicit rules left them: each sequence's ends are judged by these.
  const embedding = levels.slice();
  for (const seq of sequences) resolveSequence(seq);

  function resolveSequence(seq: number[]): void {
    const idx = seq.map((k) => kept[k]);
    const level = levels[idx[0]];
    const firstK = seq[0];
    const lastK = seq[seq.length - 1];
    const before = firstK > 0 ? embedding[kept[firstK - 1]] : para;
    const lastI = idx[idx.length - 1];
    const after = isIsolateStart(original[lastI]) ? para : lastK + 1 < kept.length ? embedding[kept[lastK + 1]] : para;
    const sos: Cls = Math.max(before, level) % 2 ? 'R' : 'L';
    const eos: Cls = Math.max(after, level) % 2 ? 'R' : 'L';
    const t = idx.map((i) => types[i]);
    const m = t.length;

    // W1 to W7: weak types.
    for (let j = 0; j < m; j++) {
      if (t[j] === 'NSM') t[j] = j === 0 ? sos : isIsolateStart(t[j - 1]) || t[j - 1] === 'PDI' ? 'ON' : t[j - 1];
    }
    let strong: Cls = sos;
    for (let j = 0; j < m; j++) {
      if (t[j] === 'EN') {
        if (strong === 'AL') t[j] = 'AN';
      } else if (t[j] === 'R' || t[j] === 'L' || t[j] === 'AL') strong = t[j];
    }
    for (let j = 0; j < m; j++) if (t[j] === 'AL') t[j] = 'R';
    for (let j = 1; j < m - 1; j++) {
      if (t[j] === 'ES' && t[j - 1] === 'EN' && t[j + 1] === 'EN') t[j] = 'EN';
      else if (t[j] === 'CS' && t[j - 1] === 'EN' && t[j + 1] === 'EN') t[j] = 'EN';
      else if (t[j] === 'CS' && t[j - 1] === 'AN' && t[j + 1] === 'AN') t[j] = 'AN';
    }
    for (let j = 0; j < m; j++) {
      if (t[j] !== 'ET') continue;
      let e = j;
      while (e < m && t[e] === 'ET') e++;
      if ((j > 0 && t[j - 1] === 'EN') || (e < m && t[e] === 'EN')) for (let x = j; x < e; x++) t[x] = 'EN';
      j = e - 1;
    }
    for (let j = 0; j < m; j++) if (t[j] === 'ES' || t[j] === 'ET' || t[j] === 'CS') t[j] = 'ON';
    strong = sos;
    for (let j = 0; j < m; j++) {
      if (t[j] === 'EN') {
        if (strong === 'L') t[j] = 'L';
      } else if (t[j] === 'R' || t[j] === 'L') strong = t[j];
    }

    // N0: paired brackets take the direction of what they hold, or of their context.
    const e: 'L' | 'R' = level % 2 ? 'R' : 'L';
    const pairs: Array<[number, number]> = [];
    const openers: Array<[number, number]> = [];
    for (let j = 0; j < m; j++) {
      if (t[j] !== 'ON') continue;
      const cp = cps[idx[j]];
      if (OPENS.has(cp)) {
        if (openers.length === MAX_BRACKETS) break;
        openers.push([canon(OPENS.get(cp)!), j]);
      } else if (CLOSES.has(cp)) {
        const want = canon(cp);
        for (let o = openers.length - 1; o >= 0; o--) {
          if (openers[o][0] === want) {
            pairs.push([openers[o][1], j]);
            openers.length = o;
            break;
          }
        }
      }
    }
    pairs.sort((a, b) => a[0] - b[0]);
    for (const [o, c] of pairs) {
      let inside: 'L' | 'R' | null = null;
      let opposite = false;
      for (let j = o + 1; j < c; j++) {
        const s = strongOf(t[j]);
        if (s === e) {
          inside = e;
          break;
        }
        if (s) opposite = true;
      }
      let dir: 'L' | 'R' | null = null;
      if (inside) dir = e;
      else if (opposite) {
        let context: 'L' | 'R' = sos === 'R' ? 'R' : 'L';
        for (let j = o - 1; j >= 0; j--) {
          const s = strongOf(t[j]);
          if (s) {
            context = s;
            break;
          }
        }
        dir = context !== e ? context : e;
      }
      if (!dir) continue;
      for (const j of [o, c]) {
        t[j] = dir;
        for (let x = j + 1; x < m && original[idx[x]] === 'NSM'; x++) t[x] = dir;
      }
    }

    // N1 and N2: neutrals between two of one direction take it; the rest the embedding's.
    for (let j = 0; j < m; j++) {
      if (!isNeutral(t[j])) continue;
      let x = j;
      while (x < m && isNeutral(t[x])) x++;
      const lead = j === 0 ? sos : strongOf(t[j - 1]) ?? e;
      const trail = x === m ? eos : strongOf(t[x]) ?? e;
      const dir = lead === trail ? lead : e;
      for (let y = j; y < x; y++) t[y] = dir;
      j = x - 1;
    }

    // I1 and I2: implicit levels.
    for (let j = 0; j < m; j++) {
      const i = idx[j];
      if (level % 2 === 0) {
        if (t[j] === 'R') levels[i] = level + 1;
        else if (t[j] === 'AN' || t[j] === 'EN') levels[i] = level + 2;
      } else if (t[j] === 'L' || t[j] === 'EN' || t[j] === 'AN') levels[i] = level + 1;
    }
  }

  // L1: separators, and white space before them and at the line's end, return to the paragraph's level.
  let trailing = true;
  for (let i = end - 1; i >= start; i--) {
    const t = original[i];
    if (t === 'B' || t === 'S') {
      levels[i] = para;
      trailing = true;
    } else if (t === 'WS' || isIsolateStart(t) || t === 'PDI' || isRemoved(t)) {
      if (trailing) levels[i] = para;
    } else trailing = false;
  }
  for (let i = start; i < end; i++) if (isRemoved(original[i])) levels[i] = -1;
  return para;
}

/** L2: the order in which a line shows its characters, left to right, leaving out those taken out (level -1). */
export function visualOrder(levels: readonly number[]): number[] {
  const order: number[] = [];
  for (let i = 0; i < levels.length; i++) if (levels[i] >= 0) order.push(i);
  let high = 0;
  let lowOdd = Infinity;
  for (const i of order) {
    high = Math.max(high, levels[i]);
    if (levels[i] % 2) lowOdd = Math.min(lowOdd, levels[i]);
  }
  for (let lv = high; lv >= lowOdd; lv--) {
    for (let a = 0; a < order.length; a++) {
      if (levels[order[a]] < lv) continue;
      let b = a;
      while (b + 1 < order.length && levels[order[b + 1]] >= lv) b++;
      order.splice(a, b - a + 1, ...order.slice(a, b + 1).reverse());
      a = b;
    }
  }
  return order;
}

/** Whether a text needs the algorithm at all: any right-to-left letter, Arabic number or formatting character. */
export function needsBidi(text: string): boolean {
  for (const ch of text) {
    const c = bidiClass(ch.codePointAt(0)!);
    if (c === 'R' || c === 'AL' || c === 'AN' || c === 'RLE' || c === 'RLO' || c === 'RLI' || c === 'FSI' || c === 'LRE' || c === 'LRO' || c === 'LRI') return true;
  }
  return false;
}
