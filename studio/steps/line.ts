// A line of text set in the font's own outlines, as SVG: characters side by side by
// advance, a space by the word space (the width in a monospaced font), characters
// without an outline skipped, explicit kerning pairs applied, and optional underline
// and strikethrough bars across the line.
import { linesOf } from '../glyphs/engine';
import type { FontProject } from '../../shared/library/types';
import type { Contour, GlyphEngine, ProjectLike } from '../glyphs/types';

export interface LineProject extends ProjectLike {
  word?: number;
  kern?: { a: number; b: number; v: number }[];
  ulPos?: number;
  ulThick?: number;
  stPos?: number | null;
  stThick?: number;
}

export interface LineOptions {
  underline?: boolean;
  strike?: boolean;
}

export interface SetLine {
  /** path data in font units with y flipped (baseline at 0, ascender above it) */
  d: string;
  /** the view box: x from -20 to the width plus 20, y from 20 above the ascender to 20 below the descender */
  viewBox: [number, number, number, number];
  /** the advance of the whole line */
  width: number;
}

const num = (v: unknown, d: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const r = (v: number): string => String(Math.round(v * 10) / 10);

function shifted(subs: Contour[], dx: number, out: string[]): void {
  for (const c of subs) {
    out.push('M', r(c.x + dx), ' ', r(-c.y));
    for (const s of c.segs) {
      if (s.t === 'Q') out.push('Q', r(s.cx + dx), ' ', r(-s.cy), ' ', r(s.x + dx), ' ', r(-s.y));
      else if (s.t === 'C') out.push('C', r(s.c1x + dx), ' ', r(-s.c1y), ' ', r(s.c2x + dx), ' ', r(-s.c2y), ' ', r(s.x + dx), ' ', r(-s.y));
      else out.push('L', r(s.x + dx), ' ', r(-s.y));
    }
    out.push('Z');
  }
}

const pairKey = (a: number, b: number): number => a * 0x110000 + b;

/** Sets `text` in one style of the project's font. */
export function setLine(engine: GlyphEngine, project: LineProject | FontProject, styleKey: string, text: string, opts: LineOptions = {}): SetLine {
  const p = project as LineProject;
  const L = linesOf(p);
  const space = p.mono ? num(p.monoW, 600) : num(p.word, 250);
  const kern = new Map<number, number>();
  for (const k of Array.isArray(p.kern) ? p.kern : []) {
    if (k && Number.isInteger(k.a) && Number.isInteger(k.b) && Number.isFinite(k.v)) kern.set(pairKey(k.a, k.b), k.v);
  }
  const out: string[] = [];
  let x = 0;
  let prev = -1;
  for (const ch of String(text)) {
    const cp = ch.codePointAt(0) as number;
    if (cp === 0x20 || cp === 0xa0 || cp === 0x0a || cp === 0x09) {
      x += space;
      prev = -1;
      continue;
    }
    const o = engine.outlineIn(cp, styleKey);
    if (!o) continue;
    if (prev >= 0) x += kern.get(pairKey(prev, cp)) ?? 0;
    shifted(o.subs, x, out);
    x += o.adv;
    prev = cp;
  }
  const width = Math.max(200, x);
  if (opts.underline) {
    const t = num(p.ulThick, 50), y = num(p.ulPos, -100);
    out.push(`M0 ${r(-y)}H${r(width)}V${r(-y + t)}H0Z`);
  }
  if (opts.strike) {
    const t = num(p.stThick, 50);
    const h = typeof p.stPos === 'number' && Number.isFinite(p.stPos) ? p.stPos : Math.round(L.x / 2);
    out.push(`M0 ${r(-h - t / 2)}H${r(width)}V${r(-h + t / 2)}H0Z`);
  }
  return { d: out.join(''), viewBox: [-20, -(L.asc + 20), width + 40, L.asc - L.desc + 40], width: x };
}

/** The set line as an SVG element (filled with the current text colour). */
export function lineSvg(engine: GlyphEngine, p: LineProject | FontProject, styleKey: string, text: string, opts: LineOptions = {}): SVGSVGElement {
  const NS = 'http://www.w3.org/2000/svg';
  const s = setLine(engine, p, styleKey, text, opts);
  const root = document.createElementNS(NS, 'svg');
  root.setAttribute('viewBox', s.viewBox.join(' '));
  root.setAttribute('class', 'setLine');
  root.setAttribute('preserveAspectRatio', 'xMinYMid meet');
  root.setAttribute('aria-hidden', 'true');
  const path = document.createElementNS(NS, 'path');
  path.setAttribute('d', s.d);
  path.setAttribute('fill', 'currentColor');
  root.append(path);
  return root;
}
