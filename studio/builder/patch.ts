// Patching the first form's head, hhea, OS/2 and post with the project's metrics and style bits.
import type { Lines, Style } from '../glyphs/types';
import type { FontProject } from '../../shared/library/types';
import { getU16, setI16, setU16, setU32 } from './sfnt';
import type { Box } from './types';

export interface PatchInput {
  project: FontProject;
  st: Style;
  lines: Lines;
  bounds: Box | null;
  advances: number[];
  boxes: (Box | null)[];
}

const num = (v: unknown, d: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const clamp16 = (v: number): number => Math.max(-32768, Math.min(32767, Math.round(v)));

/** The horizontal extents hhea keeps, from advances and glyph boxes. */
export function hheaExtents(advances: number[], boxes: (Box | null)[]): { advMax: number; minLsb: number; minRsb: number; maxExtent: number } {
  let advMax = 0, minLsb = Infinity, minRsb = Infinity, maxExtent = -Infinity;
  advances.forEach((a, i) => {
    if (a > advMax) advMax = a;
    const b = boxes[i];
    if (!b) return;
    const xMin = Math.round(b.xMin), xMax = Math.round(b.xMax);
    minLsb = Math.min(minLsb, xMin);
    minRsb = Math.min(minRsb, a - xMax);
    maxExtent = Math.max(maxExtent, xMax);
  });
  if (minLsb === Infinity) { minLsb = 0; minRsb = 0; maxExtent = 0; }
  return { advMax, minLsb, minRsb, maxExtent };
}

/** Patches the tables in place. */
export function patchTables(tables: Map<string, Uint8Array>, inp: PatchInput): void {
  const { project: p, st, lines, bounds } = inp;
  const asc = Math.round(lines.asc), desc = Math.round(lines.desc), gap = Math.round(num(p.gap, 200));
  const bold = st.w === 700;
  const head = tables.get('head');
  if (head) {
    setU16(head, 44, (bold ? 1 : 0) | (st.it ? 2 : 0));
    const b = bounds ?? { xMin: 0, yMin: 0, xMax: 0, yMax: 0 };
    setI16(head, 36, clamp16(b.xMin)); setI16(head, 38, clamp16(b.yMin));
    setI16(head, 40, clamp16(b.xMax)); setI16(head, 42, clamp16(b.yMax));
  }
  const hhea = tables.get('hhea');
  if (hhea) {
    setI16(hhea, 4, asc); setI16(hhea, 6, desc); setI16(hhea, 8, gap);
    const ext = hheaExtents(inp.advances, inp.boxes);
    setU16(hhea, 10, ext.advMax);
    setI16(hhea, 12, clamp16(ext.minLsb));
    setI16(hhea, 14, clamp16(ext.minRsb));
    setI16(hhea, 16, clamp16(ext.maxExtent));
    if (st.it && st.slant) { setI16(hhea, 18, 1000); setI16(hhea, 20, clamp16(1000 * Math.tan((st.slant * Math.PI) / 180))); }
    else { setI16(hhea, 18, 1); setI16(hhea, 20, 0); }
    setU16(hhea, 34, inp.advances.length);
  }
  const os2 = tables.get('OS/2');
  if (os2 && os2.length >= 78) {
    // fsSelection bit 7 (use the typographic metrics) exists from version 4 on.
    if (getU16(os2, 0) < 4 && os2.length >= 96) setU16(os2, 0, 4);
    setU16(os2, 4, st.w);
    setU16(os2, 62, (st.it ? 1 : 0) | (bold ? 32 : 0) | (!st.it && !bold ? 64 : 0) | 128);
    setI16(os2, 68, asc); setI16(os2, 70, desc); setI16(os2, 72, gap);
    const top = bounds ? Math.round(bounds.yMax) : 0, bottom = bounds ? Math.round(bounds.yMin) : 0;
    setU16(os2, 74, Math.min(0xffff, Math.max(getU16(os2, 74), asc, top)));
    setU16(os2, 76, Math.min(0xffff, Math.max(getU16(os2, 76), -desc, -bottom)));
    setI16(os2, 26, clamp16(num(p.stThick, 50)));
    setI16(os2, 28, clamp16(typeof p.stPos === 'number' && Number.isFinite(p.stPos) ? p.stPos : Math.round(lines.x / 2)));
    if (p.mono) os2[35] = 9;
  }
  const post = tables.get('post');
  if (post && post.length >= 16) {
    setU32(post, 4, Math.round(-st.slant * 65536) >>> 0);
    setI16(post, 8, clamp16(num(p.ulPos, -100)));
    setI16(post, 10, clamp16(num(p.ulThick, 50)));
    setU32(post, 12, p.mono ? 1 : 0);
  }
}

