// Inking shared by the challenges and zen: strokes as SVG path data in whole
// units, a round pen drawn once, a broad nib as seven copies along its edge,
// and the stage's view box and guide lines around a layout.
import type { PimMotionApi } from '../motion/types';
import type { Box, Pt, Strokes } from './score';

/** A layout as far as the stage reads it. */
export interface StageLayout {
  width: number;
  m: { asc: number; cap: number; x: number; desc: number };
  pen: number;
  nib: { w: number; angle: number } | null;
  letters: Array<{ ch: string; x: number; adv: number; strokes: Pt[][] }>;
}

/** Path data of one stroke in whole units; a one-point stroke is a tiny line so its round cap shows. */
export function strokePath(s: Pt[]): string {
  if (!s.length) return '';
  let d = 'M' + Math.round(s[0][0]) + ' ' + Math.round(s[0][1]);
  if (s.length === 1) return d + 'h0.1';
  for (let i = 1; i < s.length; i++) d += 'L' + Math.round(s[i][0]) + ' ' + Math.round(s[i][1]);
  return d;
}

export function strokesPath(strokes: Strokes): string {
  return strokes.map(strokePath).join('');
}

/** How a set of strokes is inked: a line width and the offsets of its copies. */
export interface Inking {
  width: number;
  copies: Pt[];
}

const ONE: Pt[] = [[0, 0]];

/** Seven copies along an edge of a length at an angle (degrees): t = (c / 6 − 0.5) × length, one decimal. */
export function edgeCopies(length: number, angle: number, round = false): Pt[] {
  const a = (angle * Math.PI) / 180;
  const out: Pt[] = [];
  for (let c = 0; c <= 6; c++) {
    const t = Math.round((c / 6 - 0.5) * length * 10) / 10;
    let dx = Math.cos(a) * t;
    let dy = -Math.sin(a) * t;
    if (round) {
      dx = Math.round(dx);
      dy = Math.round(dy);
    } else {
      dx = Math.round(dx * 10) / 10;
      dy = Math.round(dy * 10) / 10;
    }
    out.push([dx, dy]);
  }
  return out;
}

/** A font's inking: a round pen once at its width; a broad nib as seven copies, each max(6, round(width / 6 × 1.8)) wide. */
export function fontInking(font: { pen: number; nib: { w: number; angle: number } | null }, weight = 1): Inking {
  if (font.nib) return { width: Math.max(6, Math.round((font.nib.w / 6) * 1.8 * weight)), copies: edgeCopies(font.nib.w * weight, font.nib.angle) };
  return { width: Math.round(font.pen * weight * 10) / 10, copies: ONE };
}

/** SVG markup of strokes inked: one path per copy, round caps and joins, no fill. Numbers only reach the markup. */
export function inkMarkup(strokes: Strokes, ink: Inking, cls = ''): string {
  const d = strokesPath(strokes);
  if (!d) return '';
  const c = cls ? ' class="' + cls.replace(/[^a-z0-9 _-]/gi, '') + '"' : '';
  let out = '<g' + c + ' fill="none" stroke-linecap="round" stroke-linejoin="round" stroke-width="' + ink.width + '">';
  for (const [dx, dy] of ink.copies) {
    out += dx || dy ? '<path transform="translate(' + dx + ' ' + dy + ')" d="' + d + '"/>' : '<path d="' + d + '"/>';
  }
  return out + '</g>';
}

/** The stage's view box around a layout: pad = 1.1 × pen, width at least 1.2 × x-height, plus `extra`. */
export function stageBox(layout: StageLayout, extra = 0): Box {
  const pad = 1.1 * layout.pen;
  const m = layout.m;
  const width = Math.max(layout.width, 1.2 * m.x) + extra;
  return {
    x: Math.round(-pad),
    y: Math.round(-(m.asc + 0.6 * pad)),
    w: Math.round(width + 2 * pad),
    h: Math.round(m.asc - m.desc + 1.2 * pad),
  };
}

/** Four guide lines across a box: baseline and x-height strong, ascender and descender plain. */
export function guideMarkup(box: Box, m: { asc: number; x: number; desc: number }): string {
  const line = (y: number, strong: boolean): string =>
    '<line class="' + (strong ? 'gl gl-s' : 'gl') + '" x1="' + box.x + '" x2="' + (box.x + box.w) + '" y1="' + Math.round(y) + '" y2="' + Math.round(y) + '"/>';
  return line(-m.asc, false) + line(-m.x, true) + line(0, true) + line(-m.desc, false);
}

/** All the letters' strokes of a layout. */
export function layoutStrokes(layout: StageLayout): Strokes {
  const out: Strokes = [];
  for (const l of layout.letters) for (const s of l.strokes) out.push(s);
  return out;
}

/** A point of a pointer event in an SVG's own units, rounded to whole units. */
export function svgPoint(svg: SVGSVGElement, clientX: number, clientY: number): Pt | null {
  const ctm = svg.getScreenCTM();
  if (!ctm) return null;
  const inv = ctm.inverse();
  const x = inv.a * clientX + inv.c * clientY + inv.e;
  const y = inv.b * clientX + inv.d * clientY + inv.f;
  if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
  return [Math.round(x), Math.round(y)];
}

/** Whether a point is far enough from the last to be kept: more than 6 units summed across and down. */
export function farEnough(last: Pt | undefined, p: Pt): boolean {
  return !last || Math.abs(p[0] - last[0]) + Math.abs(p[1] - last[1]) > 6;
}

/** The time left as minutes, a colon and two-digit seconds, rounded up. */
export function clockText(seconds: number): string {
  const s = Math.max(0, Math.ceil(seconds - 1e-9));
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

/** The page's motion engine, when it is there with what drawing needs. */
export function pageMotion(win: Window): PimMotionApi | null {
  const m = (win as unknown as { PimMotion?: PimMotionApi }).PimMotion;
  return m && typeof m.layout === 'function' && typeof m.houseSource === 'function' ? m : null;
}
