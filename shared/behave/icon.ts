// The tab icon writes itself: the three strokes of the product's T drawn into
// a 64 by 64 canvas over 15 frames, 500 ms after the page loads and whenever
// the tab is shown again, then the usual icon comes back. Not with reduced
// motion, and not in a frame, which has no tab icon of its own.

type Pt = readonly [number, number];
interface IconStroke { pts: readonly Pt[]; from: number; to: number }

/** The T in a 100-unit box: the crossbar with its lead-in, the stem, the foot. */
export const T_STROKES: readonly IconStroke[] = [
  { pts: [[6, 38], [10, 27], [50, 18], [94, 27]], from: 0, to: 0.45 },
  { pts: [[50, 24], [50, 74]], from: 0.35, to: 0.75 },
  { pts: [[50, 74], [60, 86], [92, 82]], from: 0.62, to: 1 },
];
export const FRAMES = 15;
export const FRAME_MS = 70;
export const START_MS = 500;
export const REST_MS = 500;

const seg = (a: Pt, b: Pt): number => Math.hypot(b[0] - a[0], b[1] - a[1]);
export const strokeLength = (pts: readonly Pt[]): number => pts.slice(1).reduce((n, p, i) => n + seg(pts[i], p), 0);

/** How much of a stroke is drawn at time t (0 to 1 of the whole). */
export function drawnPart(s: IconStroke, t: number): number {
  return Math.min(1, Math.max(0, (t - s.from) / (s.to - s.from)));
}

/** The first `part` (0 to 1) of a polyline. */
export function partOf(pts: readonly Pt[], part: number): Pt[] {
  let left = strokeLength(pts) * part;
  const out: Pt[] = [pts[0]];
  for (let i = 1; i < pts.length && left > 0; i++) {
    const d = seg(pts[i - 1], pts[i]);
    if (d <= left) { out.push(pts[i]); left -= d; continue; }
    const f = left / d;
    out.push([pts[i - 1][0] + (pts[i][0] - pts[i - 1][0]) * f, pts[i - 1][1] + (pts[i][1] - pts[i - 1][1]) * f]);
    left = 0;
  }
  return out;
}

export function drawFrame(ctx: CanvasRenderingContext2D, t: number, ink: string): void {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, 64, 64);
  ctx.setTransform(0.64, 0, 0, 0.64, 0, 0);
  ctx.lineWidth = 12;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.strokeStyle = ink;
  for (const s of T_STROKES) {
    const part = drawnPart(s, t);
    if (part <= 0) continue;
    const pts = partOf(s.pts, part);
    ctx.beginPath();
    ctx.moveTo(pts[0][0], pts[0][1]);
    for (const p of pts.slice(1)) ctx.lineTo(p[0], p[1]);
    if (pts.length === 1) ctx.lineTo(pts[0][0] + 0.01, pts[0][1]);
    ctx.stroke();
  }
}

export function startTabIcon(): void {
  try {
    if (window !== window.top) return;
  } catch { return; }
  if (matchMedia('(prefers-reduced-motion: reduce)').matches) return;
  const link = document.querySelector<HTMLLinkElement>('link[rel~="icon"]');
  if (!link) return;
  const usual = link.getAttribute('href') ?? '';
  const usualType = link.getAttribute('type');
  const canvas = document.createElement('canvas');
  canvas.width = 64;
  canvas.height = 64;
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  let playing = false;
  const play = (): void => {
    if (playing) return;
    playing = true;
    const ink = matchMedia('(prefers-color-scheme: dark)').matches ? '#f3f2ee' : '#0a0a0a';
    let i = 0;
    const step = (): void => {
      drawFrame(ctx, i / (FRAMES - 1), ink);
      link.type = 'image/png';
      link.href = canvas.toDataURL('image/png');
      i++;
      if (i < FRAMES) { setTimeout(step, FRAME_MS); return; }
      setTimeout(() => {
        if (usualType === null) link.removeAttribute('type'); else link.type = usualType;
        link.setAttribute('href', usual);
        playing = false;
        document.dispatchEvent(new Event('kernwell:icon-rest'));
      }, REST_MS);
    };
    step();
  };
  const later = (): void => { setTimeout(play, START_MS); };
  if (document.readyState === 'complete') later();
  else addEventListener('load', later, { once: true });
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'visible') play(); });
}
