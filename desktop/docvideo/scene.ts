// A page made ready to draw: one item per captured draw, bottom first, with
// what it is drawn from: words' and letters' outlines from the font bytes,
// pen strokes with their lengths, shape outlines, pictures and videos.
import { runPath, shapePath, hexOf } from '../docexport/paths';
import type { Draw, PathCommand, Run, TextDraw } from '../docexport/types';
import type { DocMotion } from '../docmotion/types';
import { lettersOf, strokesOf } from '../docweb/letters';
import type { LetterOutline, Outline, PenStroke, SceneAssets, SceneItem, VideoOptions } from './types';

const LETTER_TYPES = new Set(['wave', 'bounce', 'type']);

/** Three decimals at most, no exponent. */
function n3(v: number): string {
  const r = Math.round(v * 1000) / 1000;
  return r === 0 || !Number.isFinite(r) ? '0' : String(r);
}

/** Path data with three decimals; an empty outline is "M0 0". */
export function pathData(cmds: readonly PathCommand[]): string {
  let d = '';
  for (const c of cmds) {
    if (c.type === 'M' || c.type === 'L') d += `${c.type}${n3(c.x)} ${n3(c.y)}`;
    else if (c.type === 'C') d += `C${n3(c.x1)} ${n3(c.y1)} ${n3(c.x2)} ${n3(c.y2)} ${n3(c.x)} ${n3(c.y)}`;
    else d += 'Z';
  }
  return d || 'M0 0';
}

/** The length of a stroke's polyline (its path data as `strokesOf` writes it); a single point is 0.1, never below. */
export function strokeLength(d: string): number {
  const nums = (d.match(/-?\d*\.?\d+(?:e[-+]?\d+)?/gi) ?? []).map(Number);
  if (/h0\.1$/.test(d)) return 0.1;
  let len = 0;
  for (let i = 2; i + 1 < nums.length; i += 2) len += Math.hypot(nums[i] - nums[i - 2], nums[i + 1] - nums[i - 1]);
  return Math.max(0.1, len);
}

const motionOf = (d: Draw): DocMotion | null =>
  d.motion && typeof d.motion === 'object' && typeof d.motion.type === 'string'
    ? { type: d.motion.type, start: Number(d.motion.start) || 0, dur: Number(d.motion.dur) || 0 }
    : null;

function advanceOf(run: Run, ch: string): number {
  try {
    const g = run.font.ot.charToGlyph(ch);
    const upm = Number(run.font.upm) || Number(run.font.ot.unitsPerEm) || 1000;
    return ((Number(g?.advanceWidth) || 0) * run.size) / upm;
  } catch {
    return 0;
  }
}

function textParts(d: TextDraw, o: VideoOptions, motion: DocMotion | null): Pick<SceneItem, 'words' | 'letters' | 'strokes' | 'n'> & { rise: boolean } {
  const runs = d.runs ?? [];
  if (motion && LETTER_TYPES.has(motion.type)) {
    const letters: LetterOutline[] = [];
    for (const run of runs) {
      for (const l of lettersOf(run)) {
        letters.push({ d: pathData(runPath({ ...run, x: l.x, text: l.ch })), px: l.x + advanceOf(run, l.ch) / 2, py: run.y + 0.2 * run.size });
      }
    }
    return { letters, rise: false };
  }
  const words: Outline[] = runs.map((run) => ({ d: pathData(runPath(run)) }));
  if (motion?.type !== 'write') return { words, rise: false };
  const sourceOf = (id: string) => {
    try {
      return o.source?.(id) ?? null;
    } catch {
      return null;
    }
  };
  // Written on in a font with no strokes to write: it rises instead, as in the web page.
  if (!runs.length || !sourceOf(runs[0].font.id)) return { words, rise: true };
  const strokes: PenStroke[] = [];
  let j = 0;
  for (const run of runs) {
    const s = strokesOf(run, sourceOf(run.font.id), j);
    j = s.next;
    for (const p of s.paths) strokes.push({ j: p.j, w: p.w, len: strokeLength(p.d), d: p.d });
  }
  return { words, strokes, n: j, rise: false };
}

export function sceneOf(page: { draws: Draw[] }, o: VideoOptions, assets: SceneAssets = {}): SceneItem[] {
  const items: SceneItem[] = [];
  const pageBox = { x: 0, y: 0, w: Number(o.w) || 0, h: Number(o.h) || 0 };
  for (const d of page.draws ?? []) {
    let motion = motionOf(d);
    const opacity = typeof d.opacity === 'number' && Number.isFinite(d.opacity) ? d.opacity : 1;
    const box = d.box ?? pageBox;
    const base = { draw: d, kind: d.type, opacity, box, color: '#000000', size: 16 } as const;
    if (d.type === 'text') {
      const { rise, ...parts } = textParts(d, o, motion);
      if (rise && motion) motion = { ...motion, type: 'rise' };
      items.push({ ...base, motion, color: hexOf(d.color), size: Number(d.size || d.runs?.[0]?.size) || 16, ...parts });
    } else if (d.type === 'shape') {
      const line = d.shape === 'line';
      const sw = Number(d.sw) || 0;
      items.push({
        ...base,
        motion,
        shape: { d: pathData(shapePath(d)), fill: !line && d.fill ? hexOf(d.fill) : null, stroke: d.stroke && sw > 0 ? hexOf(d.stroke) : null, sw, line },
      });
    } else if (d.type === 'image') {
      items.push({ ...base, motion, bitmap: assets.images?.get(d.media) ?? null });
    } else {
      items.push({ ...base, motion, video: assets.videos?.get(d.media) ?? null });
    }
  }
  return items;
}
