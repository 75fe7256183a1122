// The Export menu's moving entries (shown when the document has motion): the
// web page, and the video with what this computer can make; and the two
// exports themselves, made from the capture the other exports use.
import type { Capture, PageOptions } from '../../docexport/types';
import type { VideoSupport } from '../../docvideo/types';
import { hasMotion } from '../../docmotion/editing';
import type { EditorCtx } from '../types';

export const MOVING_TEXT = Object.freeze({
  video: 'The pages playing, as a video file',
  mp4: 'The pages playing, as an MP4 file',
  webm: 'The pages playing, as a WebM file',
  cannot: "This computer can't make videos",
  making: 'Making the video: ',
  stop: 'Stop',
  stopped: 'Stopped. No video was saved.',
  missing: 'This window is missing part of the app. Download kernwell again.',
});

export interface MovingDeps {
  el: { exportBtn: HTMLElement; exportMenu: HTMLElement };
  loadMedia(id: string, poster: boolean): Promise<Blob | null>;
  pageOptions(): PageOptions;
}

export type Made = { file: string; data: Blob | Uint8Array; pictures?: string[] };

/** What the Video entry says for what `support` answered (undefined: not asked yet). */
export function videoEntry(hasVideo: boolean, answer: VideoSupport | null | undefined): { text: string; disabled: boolean } {
  if (!hasVideo) return { text: MOVING_TEXT.video, disabled: true };
  if (answer === undefined) return { text: MOVING_TEXT.video, disabled: false };
  if (!answer) return { text: MOVING_TEXT.cannot, disabled: true };
  return { text: answer.container === 'mp4' ? MOVING_TEXT.mp4 : MOVING_TEXT.webm, disabled: false };
}

export function createMoving(ctx: EditorCtx, deps: MovingDeps) {
  const { el } = deps;
  const win = ctx.win;
  const support = new Map<string, Promise<VideoSupport | null>>();
  let answered: { key: string; answer: VideoSupport | null } | null = null;

  const movingEls = () => [...el.exportMenu.querySelectorAll<HTMLElement>('[data-moving]')];
  const videoItem = () => el.exportMenu.querySelector<HTMLButtonElement>('[data-export="video"]');

  function showVideo(answer: VideoSupport | null | undefined): void {
    const b = videoItem();
    if (!b) return;
    const { text, disabled } = videoEntry(!!win.PimDocVideo, answer);
    const small = b.querySelector('small');
    if (small && small.textContent !== text) small.textContent = text;
    b.disabled = disabled;
  }

  /** Shows or hides the moving entries, and asks what this computer can make for the page. */
  function sync(): void {
    const doc = ctx.doc();
    const row = ctx.row();
    const moving = !!doc && hasMotion(doc.layers);
    for (const e of movingEls()) e.hidden = !moving;
    if (!moving || !row) return;
    const vid = win.PimDocVideo;
    if (!vid) {
      showVideo(undefined);
      return;
    }
    const key = `${row.w}x${row.h}${row.unit}`;
    if (answered?.key === key) {
      showVideo(answered.answer);
      return;
    }
    showVideo(undefined);
    let asked = support.get(key);
    if (!asked) {
      asked = vid.support({ w: row.w, h: row.h, unit: row.unit }).catch(() => null);
      support.set(key, asked);
    }
    void asked.then((answer) => {
      answered = { key, answer };
      const now = ctx.row();
      if (now && `${now.w}x${now.h}${now.unit}` === key) showVideo(answer);
    });
  }

  const strokes = (id: string) => ctx.fonts()?.strokes(id) ?? null;

  async function web(cap: Capture, base: string): Promise<Made> {
    const dx = win.PimDocExport;
    const pw = win.PimDocWeb;
    const clock = win.PimDocMotion;
    const row = ctx.row();
    if (!dx || !pw || !clock || !row) throw new Error(MOVING_TEXT.missing);
    await dx.prepare(cap.pages, { load: deps.loadMedia, scale: 2 });
    const o = deps.pageOptions();
    const blob = await pw.webPage(cap.pages, {
      title: o.title, w: o.w, h: o.h, paper: o.paper, k: row.scale,
      source: strokes,
      load: (id) => deps.loadMedia(id, false),
      motion: clock.source,
    });
    return { file: base + '.html', data: blob };
  }

  async function video(cap: Capture, base: string): Promise<Made> {
    const vid = win.PimDocVideo;
    const row = ctx.row();
    if (!vid || !row) throw new Error(MOVING_TEXT.missing);
    let stopped = false;
    let shown = -1;
    const progress = (fraction: number) => {
      const pct = Math.max(0, Math.min(100, Math.floor(fraction * 100)));
      if (stopped || pct === shown) return;
      shown = pct;
      ctx.say(`${MOVING_TEXT.making}${pct}%`, { stay: true, label: MOVING_TEXT.stop, action: () => (stopped = true) });
    };
    progress(0);
    try {
      const made = await vid.make(
        cap.pages,
        { ...deps.pageOptions(), k: row.scale, source: strokes, load: (id) => deps.loadMedia(id, false) },
        { progress, stopped: () => stopped },
      );
      return { file: `${base}.${made.ext}`, data: made.blob, pictures: made.left };
    } catch (err) {
      if (stopped || (err instanceof Error && err.message === vid.STOP)) throw new Error(MOVING_TEXT.stopped);
      throw err;
    }
  }

  el.exportBtn.addEventListener('click', sync);
  ctx.on('opened', sync);
  ctx.on('changed', sync);
  ctx.on('restored', sync);

  return { web, video, sync };
}
