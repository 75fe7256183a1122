// How long the engine takes to write a 40-character word, in every preset and
// house font, against a floor: the time to put together a text of the same
// length from the output's own elements and style rules, made beforehand (the
// least any writer of that text must do: one copy of every byte, one join per
// element or rule, and one allocation of the whole text, which for the long
// texts of the broad-nib fonts lies beyond V8's large-object threshold).
// Prints times and ratios; asserts none.
import { it } from 'vitest';
import { existsSync, readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { createMotion } from '../../shared/motion/engine';
import { DISPLAY, NIB, TEXTURA } from '../../shared/motion/fixtures/fonts';

const ROOT = new URL('../..', import.meta.url).pathname;
const WORD = 'hello world hello world hello world hell';

/** The house fonts' own data when it is there, else the small fixtures in the same format. */
function fonts(): { scope: Record<string, unknown>; from: string } {
  const files = ['shared/house/glyphs.js', 'shared/house/nib.js', 'shared/house/textura.js'].map((f) => ROOT + f);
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

/**
 * A text cut into its elements (a span with its letter counts as one) and its
 * style rules (a whole keyframes block counts as one). Throws when the pieces
 * do not make up the whole text, so the floor always writes the real output.
 */
const PIECE = /<span [^>]*>[^<]*<\/span>|<[^>]*>|@keyframes [^{]*\{(?:[^{}]*\{[^{}]*\})*\}|@media[^{]*\{[^{}]*\{[^{}]*\}\}|[^{}<]+\{[^{}]*\}|[^<]/g;

function piecesOf(text: string): string[] {
  const pieces = text.match(PIECE) ?? [];
  if (pieces.join('') !== text) throw new Error('the pieces do not make up the output');
  // Copies, so that no piece is a view into the engine's own output.
  return pieces.map((p) => p.split('').join(''));
}

interface Case {
  what: string;
  pieces: string[];
  task: () => string;
  floor: () => string;
}

it('motion engine: svg and css for a 40-character word', () => {
  const { scope, from } = fonts();
  const M = createMotion(scope);
  const cases: Case[] = [];
  for (const font of ['display', 'nib', 'textura']) {
    const L = M.layout(WORD, M.houseSource(font));
    for (const preset of Object.keys(M.PRESETS)) {
      const pieces = piecesOf(M.svg(L, { preset }).html);
      cases.push({ what: `svg ${font} ${preset}`, pieces, task: () => M.svg(L, { preset }).html, floor: () => joinAll(pieces) });
    }
  }
  for (const preset of ['wave', 'bounce', 'rise', 'type']) {
    const pieces = piecesOf(M.css(WORD, { preset })!);
    cases.push({ what: `css ${preset}`, pieces, task: () => M.css(WORD, { preset })!, floor: () => joinAll(pieces) });
  }
  // Every case once before any is measured, so that the first row does not
  // carry the compiler's warming up and the later ones its second thoughts.
  for (const c of cases) {
    run(c.task, 200);
    run(c.floor, 200);
  }
  const rows = cases.map(({ what, pieces, task, floor }) => {
    const [ms, fl] = pair(task, floor);
    const size = `${(pieces.join('').length / 1000).toFixed(1)} kB in ${pieces.length} pieces`;
    return `${what.padEnd(20)} ${size.padEnd(22)} ${(ms * 1000).toFixed(1).padStart(8)} µs   floor ${(fl * 1000).toFixed(1).padStart(7)} µs   ×${(ms / fl).toFixed(2)}`;
  });
  console.log(`motion engine, ${WORD.length} characters (${from}):\n` + rows.join('\n') + (sink === -1 ? '' : ''));
});
