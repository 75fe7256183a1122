// The strokes file: a person's font written out as stroke data (its pen's
// centre lines in writing order), read by the public motion library and by
// `readStrokesFile`. Made from the font's project through the studio source,
// so a word in the file lays out as it does in the application.

import type { Metrics, StrokeSource, StudioProject } from '../motion/types';

/** The strokes file's fields, and no others. */
export interface StrokesFile {
  name: string;
  nib: number;
  word: number;
  side: number;
  m: Metrics;
  glyphs: Record<string, number[][]>;
  sb: Record<string, [number, number]>;
}

/** Reads a project through the studio source (`PimMotion.studioSource`). */
export type StudioSourceOf = (project: StudioProject) => StrokeSource | null;

const MAX_CP = 0x10ffff;
const WORD_FALLBACK = 250;
const SIDE_FALLBACK = 60;

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** The character a project's glyph key stands for: the key is its code point in decimal. Null for any other key. */
export function charOfKey(key: string): string | null {
  if (!/^(0|[1-9][0-9]{0,6})$/.test(key)) return null;
  const cp = Number(key);
  if (cp > MAX_CP || (cp >= 0xd800 && cp <= 0xdfff)) return null;
  return String.fromCodePoint(cp);
}

const finitePoint = (p: unknown): boolean => !Array.isArray(p) || (finite(p[0]) && finite(p[1]));

/** A stroke whose points (or, for a shape, outline) hold anything but finite numbers. */
function broken(stroke: unknown): boolean {
  if (!stroke || typeof stroke !== 'object') return false;
  const s = stroke as { pts?: unknown; poly?: unknown };
  return (Array.isArray(s.pts) && !s.pts.every(finitePoint)) || (Array.isArray(s.poly) && !s.poly.every(finitePoint));
}

/** The project with every broken stroke left out (a shallow copy; the project is not changed). */
function withFiniteStrokes(project: StudioProject): StudioProject {
  const glyphs = project.glyphs;
  if (!glyphs || typeof glyphs !== 'object') return project;
  const out: NonNullable<StudioProject['glyphs']> = {};
  for (const [key, rec] of Object.entries(glyphs)) {
    out[key] = rec && typeof rec === 'object' && Array.isArray(rec.hand) ? { ...rec, hand: rec.hand.filter((s) => !broken(s)) } : rec;
  }
  return { ...project, glyphs: out };
}

/**
 * The strokes file of a project, or null when the studio source cannot read it.
 * The name is the font's name, or "My font" when blank; the pen, word space and
 * lines are the source's (which fills in what the project lacks); the side
 * bearing is the project's, or 60 when it has none or it is 0. Every drawn
 * character the source can give is written with its strokes rounded to whole
 * units and its side bearings; strokes holding anything but finite numbers,
 * and keys that are not one character, are left out.
 */
export function strokesFile(project: StudioProject | null | undefined, name: unknown, studioSource: StudioSourceOf): StrokesFile | null {
  if (!project || typeof project !== 'object') return null;
  let source: StrokeSource | null = null;
  try {
    source = studioSource(withFiniteStrokes(project));
  } catch {
    source = null;
  }
  if (!source) return null;
  const glyphs: Record<string, number[][]> = {};
  const sb: Record<string, [number, number]> = {};
  const keys = project.glyphs && typeof project.glyphs === 'object' ? Object.keys(project.glyphs) : [];
  for (const key of keys) {
    const ch = charOfKey(key);
    if (ch === null) continue;
    let g = null;
    try {
      g = source.glyph(ch);
    } catch {
      g = null;
    }
    if (!g) continue;
    const strokes: number[][] = [];
    for (const stroke of g.strokes) {
      const flat: number[] = [];
      let ok = stroke.length > 0;
      for (const p of stroke) {
        const x = Math.round(p[0]);
        const y = Math.round(p[1]);
        if (!finite(x) || !finite(y)) {
          ok = false;
          break;
        }
        flat.push(x, y);
      }
      if (ok) strokes.push(flat);
    }
    if (!strokes.length) continue;
    glyphs[ch] = strokes;
    sb[ch] = [finite(g.lsb) ? Math.round(g.lsb) : 0, finite(g.rsb) ? Math.round(g.rsb) : 0];
  }
  const m = source.m;
  const lines: Metrics = {
    asc: finite(m.asc) ? m.asc : 800,
    cap: finite(m.cap) ? m.cap : 700,
    x: finite(m.x) ? m.x : 500,
    desc: finite(m.desc) ? m.desc : -200,
  };
  const side = finite(project.side) && project.side !== 0 ? project.side : SIDE_FALLBACK;
  return {
    name: String(name ?? '').trim() || 'My font',
    nib: finite(source.pen) && source.pen > 0 ? source.pen : 90,
    word: finite(source.word) && source.word >= 0 ? source.word : WORD_FALLBACK,
    side,
    m: lines,
    glyphs,
    sb,
  };
}

/** The file's text, as it is saved (UTF-8 JSON). */
export function strokesFileText(file: StrokesFile): string {
  return JSON.stringify(file);
}
