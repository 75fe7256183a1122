// JSON read a little at a time: a parser written as a generator that yields
// every so many values, and a driver that runs such a generator for a few
// milliseconds per task, so reading a large file never holds the page up for
// longer than a frame.

/** Values read between two yields. */
export const VALUES_PER_YIELD = 2048;
/** Work per task before the driver lets the page paint and take input. */
export const SLICE_MS = 8;

export class JsonError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'JsonError';
  }
}

export interface ParseOptions {
  /** containers nested deeper than this are read but not kept (they become undefined) */
  depth?: number;
}

const NUMBER = /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/y;
const SPACE = /[ \t\n\r]*/y;

interface Frame {
  /** the container being filled, or null while skipping one nested too deep */
  c: unknown[] | Record<string, unknown> | null;
  arr: boolean;
  key: string | null;
  /** number of entries so far */
  n: number;
}

/**
 * Parses JSON text, yielding every VALUES_PER_YIELD values. Object keys named
 * "__proto__" are skipped. Throws JsonError when the text is not JSON.
 */
export function* parseJson(text: string, opt: ParseOptions = {}): Generator<void, unknown, void> {
  const maxDepth = opt.depth ?? Infinity;
  const n = text.length;
  let i = 0;
  let work = 0;
  const stack: Frame[] = [];
  let root: unknown;
  let done = false;

  const space = (): void => {
    SPACE.lastIndex = i;
    SPACE.test(text);
    i = SPACE.lastIndex;
  };
  const fail = (): never => {
    throw new JsonError('not JSON at ' + i);
  };

  function readString(): string {
    // i is on the opening quote
    const start = i + 1;
    let j = start;
    for (;;) {
      const q = text.indexOf('"', j);
      if (q < 0) fail();
      let b = q - 1;
      while (b >= start && text.charCodeAt(b) === 92) b--;
      if ((q - 1 - b) % 2 === 0) {
        i = q + 1;
        const s = text.slice(start, q);
        if (s.indexOf('\\') < 0) return s;
        try {
          return JSON.parse(text.slice(start - 1, q + 1)) as string;
        } catch {
          return fail();
        }
      }
      j = q + 1;
    }
  }

  function put(v: unknown): void {
    const top = stack[stack.length - 1];
    if (!top) {
      root = v;
      done = true;
      return;
    }
    top.n++;
    if (!top.c) return;
    if (top.arr) (top.c as unknown[]).push(v);
    else if (top.key !== null && top.key !== '__proto__') (top.c as Record<string, unknown>)[top.key] = v;
  }

  // expecting: 0 a value, 1 a key (or "}" when the object is empty), 2 "," or the container's end
  let want = 0;
  for (;;) {
    if (++work >= VALUES_PER_YIELD) {
      work = 0;
      yield;
    }
    space();
    if (done) {
      if (i < n) fail();
      return root;
    }
    if (i >= n) fail();
    const ch = text.charCodeAt(i);
    const top = stack[stack.length - 1];
    if (want === 2) {
      if (ch === 44) { // ,
        i++;
        want = top.arr ? 0 : 1;
        if (!top.arr) {
          space();
          if (text.charCodeAt(i) !== 34) fail();
        }
        continue;
      }
      if ((top.arr && ch === 93) || (!top.arr && ch === 125)) {
        i++;
        stack.pop();
        put(top.c ?? undefined);
        want = 2;
        continue;
      }
      fail();
    }
    if (want === 1) {
      if (ch === 125 && top.n === 0) {
        i++;
        stack.pop();
        put(top.c ?? undefined);
        want = 2;
        continue;
      }
      if (ch !== 34) fail();
      top.key = readString();
      space();
      if (text.charCodeAt(i) !== 58) fail();
      i++;
      want = 0;
      continue;
    }
    // a value
    if (ch === 123 || ch === 91) { // { [
      i++;
      const arr = ch === 91;
      const keep = stack.length < maxDepth && (stack.length === 0 || stack[stack.length - 1].c !== null);
      stack.push({ c: keep ? (arr ? [] : {}) : null, arr, key: null, n: 0 });
      if (arr) {
        space();
        if (text.charCodeAt(i) === 93) {
          i++;
          const f = stack.pop()!;
          put(f.c ?? undefined);
          want = 2;
          continue;
        }
        want = 0;
      } else {
        want = 1;
      }
      continue;
    }
    if (ch === 34) {
      put(readString());
    } else if (ch === 116 && text.startsWith('true', i)) {
      i += 4;
      put(true);
    } else if (ch === 102 && text.startsWith('false', i)) {
      i += 5;
      put(false);
    } else if (ch === 110 && text.startsWith('null', i)) {
      i += 4;
      put(null);
    } else {
      NUMBER.lastIndex = i;
      const m = NUMBER.exec(text);
      if (!m) fail();
      i = NUMBER.lastIndex;
      put(Number(m![0]));
    }
    want = 2;
  }
}

/** Runs a generator to its end at once (tests, small texts). */
export function runAll<T>(gen: Generator<void, T, void>): T {
  for (;;) {
    const r = gen.next();
    if (r.done) return r.value;
  }
}

/** The next task: a message through a channel where there is one (no clamping), else a timer. */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof MessageChannel === 'function') {
      const ch = new MessageChannel();
      ch.port1.onmessage = () => {
        ch.port1.close();
        resolve();
      };
      ch.port2.postMessage(0);
    } else {
      setTimeout(resolve, 0);
    }
  });
}

export interface SliceOptions {
  sliceMs?: number;
  now?: () => number;
  pause?: () => Promise<void>;
}

/** Runs a generator in slices of a few milliseconds, letting the page go on between them. */
export async function runSliced<T>(gen: Generator<void, T, void>, opt: SliceOptions = {}): Promise<T> {
  const budget = opt.sliceMs ?? SLICE_MS;
  const now = opt.now ?? (() => (typeof performance !== 'undefined' ? performance.now() : Date.now()));
  const pause = opt.pause ?? nextTask;
  for (;;) {
    const t0 = now();
    do {
      const r = gen.next();
      if (r.done) return r.value;
    } while (now() - t0 < budget);
    await pause();
  }
}
