// One frame of a page at a time: the paper, then each item at its look, as
// the page shows it moving. See-through text (and a see-through shape with
// both a fill and an outline) is drawn whole on the scratch canvas first and
// laid on at its alpha, so what overlaps inside it does not darken.
import { docMotionClock } from '../docmotion/clock';
import { hexOf } from '../docexport/paths';
import type { Look } from '../docmotion/types';
import type { Ctx2D, Outline, SceneItem, VideoOptions } from './types';

const clock = docMotionClock();
/** A video element holds data for the current frame from this ready state on. */
export const HAVE_CURRENT_DATA = 2;

function pathOf(o: Outline): Path2D {
  return (o.path ??= new Path2D(o.d));
}

const moves = (l: Look) => l.x !== 0 || l.y !== 0 || l.s !== 1;

/** Whether an item goes through the scratch canvas at this alpha. */
export function throughScratch(item: SceneItem, a: number): boolean {
  if (a >= 0.999) return false;
  if (item.kind === 'text') return true;
  return item.kind === 'shape' && !!item.shape?.fill && !!item.shape?.stroke;
}

function drawText(g: Ctx2D, item: SceneItem, t: number, alpha: number): void {
  g.fillStyle = item.color;
  const m = item.motion;
  if (item.letters) {
    const n = item.letters.length;
    item.letters.forEach((l, i) => {
      const look = clock.letter(m, i, n, t, item.size);
      if (!(look.o > 0)) return;
      g.save();
      g.globalAlpha = alpha * Math.min(1, look.o);
      if (moves(look)) {
        g.translate(l.px, l.py + look.y);
        g.scale(look.s, look.s);
        g.translate(-l.px, -l.py);
      }
      g.fill(pathOf(l));
      g.restore();
    });
    return;
  }
  const strokes = item.strokes;
  if (strokes && strokes.length) {
    const n = Math.max(1, item.n ?? 0);
    const progress = strokes.map((s) => clock.stroke(m, s.j, n, t));
    if (progress.some((p) => p < 1)) {
      g.strokeStyle = item.color;
      g.lineCap = 'round';
      g.lineJoin = 'round';
      strokes.forEach((s, i) => {
        const p = progress[i];
        if (!(p > 0)) return;
        g.lineWidth = s.w;
        g.setLineDash(p < 1 ? [s.len * p, s.len + 1] : []);
        g.stroke(pathOf(s));
      });
      g.setLineDash([]);
      return;
    }
  }
  for (const w of item.words ?? []) g.fill(pathOf(w));
}

function drawShape(g: Ctx2D, item: SceneItem): void {
  const s = item.shape;
  if (!s) return;
  const path = pathOf(s);
  if (s.fill && !s.line) {
    g.fillStyle = s.fill;
    g.fill(path);
  }
  if (s.stroke && s.sw > 0) {
    g.strokeStyle = s.stroke;
    g.lineWidth = s.sw;
    g.lineJoin = 'round';
    g.lineCap = s.line ? 'round' : 'butt';
    g.stroke(path);
  }
}

function drawMedia(g: Ctx2D, item: SceneItem): void {
  const d = item.draw as { x: number; y: number; w: number; h: number };
  const pic = item.kind === 'image' ? item.bitmap : item.video;
  if (!pic) return;
  if (item.kind === 'video' && !((item.video?.readyState ?? 0) >= HAVE_CURRENT_DATA)) return;
  try {
    g.drawImage(pic as CanvasImageSource, d.x, d.y, d.w, d.h);
  } catch {
    /* a picture that cannot be drawn is left out */
  }
}

function drawItem(g: Ctx2D, item: SceneItem, t: number, look: Look, px: number, alpha: number): void {
  g.setTransform(px, 0, 0, px, 0, 0);
  g.globalAlpha = alpha;
  if (moves(look)) {
    const cx = item.box.x + item.box.w / 2;
    const cy = item.box.y + item.box.h / 2;
    g.translate(cx + look.x, cy + look.y);
    g.scale(look.s, look.s);
    g.translate(-cx, -cy);
  }
  if (item.kind === 'text') drawText(g, item, t, alpha);
  else if (item.kind === 'shape') drawShape(g, item);
  else drawMedia(g, item);
}

export function frame(g: Ctx2D, scratch: Ctx2D, items: readonly SceneItem[], t: number, o: Pick<VideoOptions, 'paper' | 'k'>, px: number): void {
  const { width, height } = g.canvas;
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.globalAlpha = 1;
  g.fillStyle = o.paper ? hexOf(o.paper) : '#ffffff';
  g.fillRect(0, 0, width, height);
  for (const item of items) {
    const look = clock.look(item.motion, t, o.k);
    const a = item.opacity * look.o;
    if (!(a > 0.001)) continue;
    if (throughScratch(item, a)) {
      scratch.setTransform(1, 0, 0, 1, 0, 0);
      scratch.clearRect(0, 0, scratch.canvas.width, scratch.canvas.height);
      drawItem(scratch, item, t, look, px, 1);
      g.setTransform(1, 0, 0, 1, 0, 0);
      g.globalAlpha = a;
      g.drawImage(scratch.canvas, 0, 0);
    } else {
      drawItem(g, item, t, look, px, a);
    }
  }
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.globalAlpha = 1;
}
