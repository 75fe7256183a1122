// How long the engine takes to write a 40-character word, in every preset and
// house font, against a floor that only joins the same path strings (the least
// any writer of that text must do). Prints times and ratios; asserts none.
import { it } from 'vitest';
import { existsSync, readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { createMotion } from '../../shared/motion/engine';
import { DISPLAY, NIB, TEXTURA } from '../../shared/motion/fixtures/fonts';

const ROOT = new URL('../..', import.meta.url).pathname;
const WORD = 'hello world hello world hello world hell';

/** The house fonts' own data when it is there, else the small fixtures in the same format. */
function fonts(): { scope: Record<string, unknown>; from: string } {
  const files = ['shared/house/glyphs.js', 'shared/house/nib.js'].map((f) => ROOT + f);
  if (files.every((f) => existsSync(f))) {
    const ctx: Record<string, unknown> = {};
    ctx.window = ctx;
    ctx.globalThis = ctx;
    for (const f of files) runInNewContext(readFileSync(f, 'utf8'), ctx);
    if (ctx.PIM_GLYPHS && ctx.PIM_NIB && ctx.PIM_TEXTURA) return { scope: ctx, from: 'house data' };
  }
  return { scope: { PIM_GLYPHS: DISPLAY, PIM_NIB: NIB, PIM_TEXTURA: TEXTURA }, from: 'fixtures' };
}

let sink = 0;
function run(fn: () => string, n: number): number {
  const t0 = performance.now();
  for (let i = 0; i < n; i++) {
    const s = fn();
    sink += s.charCodeAt(s.length >> 1);
  }
  return (performance.now() - t0) / n;
}

/**
 * Milliseconds per call of a task and of its floor, measured in alternating
 * short rounds and taking the best round of each, so that other work on the
 * machine weighs on neither.
 */
function pair(task: () => string, floor: () => string): [number, number] {
  const calls = (fn: () => string) => {
    let n = 1;
    while (run(fn, n) * n < 4) n *= 2;
    return n;
  };
  const nt = calls(task);
  const nf = calls(floor);
  let bt = Infinity;
  let bf = Infinity;
  for (let r = 0; r < 25; r++) {
    bt = Math.min(bt, run(task, nt));
    bf = Math.min(bf, run(floor, nf));
  }
  return [bt, bf];
}

function joinAll(parts: string[]): string {
  let s = '';
  for (const p of parts) s += p;
  return s;
}

it('motion engine: svg and css for a 40-character word', () => {
  const { scope, from } = fonts();
  const M = createMotion(scope);
  const rows: string[] = [];
  const line = (what: string, [ms, floor]: [number, number]) =>
    rows.push(`${what.padEnd(22)} ${(ms * 1000).toFixed(1).padStart(8)} µs   floor ${(floor * 1000).toFixed(1).padStart(7)} µs   ×${(ms / floor).toFixed(2)}`);
  for (const font of ['display', 'nib', 'textura']) {
    const L = M.layout(WORD, M.houseSource(font));
    for (const preset of Object.keys(M.PRESETS)) {
      const paths = M.svg(L, { preset }).html.match(/<path [^>]*\/>/g) ?? [];
      line(`svg ${font} ${preset}`, pair(() => M.svg(L, { preset }).html, () => joinAll(paths)));
    }
  }
  for (const preset of ['wave', 'bounce', 'rise', 'type']) {
    const spans = M.css(WORD, { preset })!.match(/<span [^>]*>[^<]*<\/span>| /g) ?? [];
    line(`css ${preset}`, pair(() => M.css(WORD, { preset })!, () => joinAll(spans)));
  }
  console.log(`motion engine, ${WORD.length} characters (${from}):\n` + rows.join('\n') + (sink === -1 ? '' : ''));
});
