// Play in the editor: every page captured, its pictures prepared, and the
// stage filled with the pages' HTML and one player, once, over the spread;
// any change of the document, Escape, Shift Space or the button stops it.
import type { Capture, MediaDraw } from '../../docexport/types';
import type { StagePlayer } from '../../docweb/types';
import { emptyStage, fillStage, stageScale } from '../../docweb/stage';
import { hasMotion, TEXT } from '../../docmotion/editing';
import type { EditorCtx } from '../types';
import { bounded } from './bounded';

/** What Play needs of the editor beyond its context. */
export interface PlayDeps {
  el: { playBtn: HTMLElement; spread: HTMLElement; stage: HTMLElement; flow: HTMLElement };
  captureAll(firstPage: boolean, onlyId: string | null): Capture | null;
  loadMedia(id: string, poster: boolean): Promise<Blob | null>;
  /** Closes every menu but the motion menu. */
  closeMenus(): void;
}

/** Pictures that take longer than this to be read and scaled are left out of Play. */
export const PREPARE_MS = 20000;
export const PLAY_MSG = { slow: "The pictures on these pages took too long to load, so Play shows the pages without them." } as const;

const PLAY_ICON = 'M6.5 4.8v10.4L15 10z';
const STOP_ICON = 'M5.5 5.5h9v9h-9z';

export function createPlay(ctx: EditorCtx, deps: PlayDeps) {
  const { el } = deps;
  const d = ctx.win.document;
  let player: StagePlayer | null = null;
  /** Which Play is current: each Play and Stop moves it on, so a late preparation is dropped. */
  let current = 0;
  /** Play is on its way or running: the whole document (null) or one layer's id. */
  let on: { only: string | null } | null = null;
  const urls: string[] = [];

  function showButton(playing: boolean): void {
    const label = el.playBtn.querySelector('.pl-label');
    if (label) label.textContent = playing ? TEXT.stop : TEXT.play;
    el.playBtn.querySelector('path')?.setAttribute('d', playing ? STOP_ICON : PLAY_ICON);
    el.playBtn.setAttribute('aria-pressed', String(playing));
  }

  /** The Play button shows only when the document has motion. */
  function sync(): void {
    const doc = ctx.doc();
    el.playBtn.title = TEXT.playTitle;
    el.playBtn.hidden = !doc || !hasMotion(doc.layers);
  }

  function stop(): void {
    current++;
    on = null;
    player?.stop();
    player = null;
    emptyStage(el.stage, urls.splice(0));
    holdStart(null, false);
    el.stage.hidden = true;
    el.spread.classList.remove('playing');
    showButton(false);
  }

  /**
   * While Play gets its pictures ready, the layers whose motion brings them in
   * (written, typed, faded from nothing) are hidden in the editor already, so
   * the finished words never show before they are written on.
   */
  function holdStart(only: string | null, on: boolean): void {
    for (const n of Array.from(el.spread.querySelectorAll('.play-hold'))) n.classList.remove('play-hold');
    const clock = ctx.win.PimDocMotion;
    const doc = ctx.doc();
    if (!on || !clock || !doc) return;
    for (const l of doc.layers) {
      if (l.kind === 'flow') continue;
      const m = l.motion;
      if (!m || l.hidden === true || (only !== null && l.id !== only)) continue;
      if (clock.look(m, 0).o > 0 && clock.letter(m, 0, 1, 0).o > 0 && m.type !== 'write') continue;
      el.spread.querySelector(`.lay[data-id="${CSS.escape(l.id)}"]`)?.classList.add('play-hold');
    }
  }

  /** A text layer being edited stops being edited, as its Escape does. */
  function leaveEditing(): void {
    const a = d.activeElement as HTMLElement | null;
    if (!a || a === el.flow || !el.spread.contains(a) || !a.isContentEditable) return;
    a.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true }));
    if (d.activeElement === a && a.isContentEditable) a.blur();
  }

  /** The videos' files, each once, as object URLs. */
  async function videoUrls(cap: Capture): Promise<Map<string, string>> {
    const ids = new Set<string>();
    for (const p of cap.pages) for (const dr of p.draws) if (dr.type === 'video') ids.add(dr.media);
    const out = new Map<string, string>();
    await Promise.all(
      [...ids].map(async (id) => {
        const blob = await deps.loadMedia(id, false).catch(() => null);
        if (!blob) return;
        out.set(id, URL.createObjectURL(blob));
      }),
    );
    return out;
  }

  /** Plays the whole document, or one layer alone (its motion the only one). */
  async function play(only: string | null = null): Promise<void> {
    const doc = ctx.doc();
    const row = ctx.row();
    const dx = ctx.win.PimDocExport;
    if (!doc || !row || !dx || !ctx.win.PimDocWeb) return;
    if (only === null && on) {
      stop();
      return;
    }
    if (only === null && !hasMotion(doc.layers)) return;
    stop();
    leaveEditing();
    if (only === null) deps.closeMenus();
    const mine = current;
    on = { only };
    showButton(true);
    const cap = deps.captureAll(false, only);
    holdStart(only, !!cap);
    if (!cap) {
      stop();
      return;
    }
    const layout = ctx.layout;
    const [ready, videos] = await Promise.all([
      bounded(dx.prepare(cap.pages, { load: deps.loadMedia, scale: stageScale(layout.zoom) }), PREPARE_MS).then(
        () => true,
        () => false,
      ),
      videoUrls(cap),
    ]);
    if (mine !== current) {
      // A newer Play or a Stop came first.
      for (const u of videos.values()) URL.revokeObjectURL(u);
      return;
    }
    urls.push(...videos.values());
    if (!ready) ctx.say(PLAY_MSG.slow);
    const fonts = ctx.fonts();
    player = fillStage(el.stage, cap.pages, {
      family: (f) => f.css,
      source: (id) => fonts?.strokes(id) ?? null,
      video: (dr: MediaDraw) => (videos.has(dr.media) ? { name: 'src', value: videos.get(dr.media)! } : null),
      k: row.scale,
      w: row.w,
      h: row.h,
      step: layout.geo.step,
      paper: doc.paper,
      once: true,
      onEnd: () => stop(),
    });
    el.spread.classList.add('playing');
    el.stage.hidden = false;
    player.play();
  }

  el.playBtn.addEventListener('mousedown', (e) => e.preventDefault());
  el.playBtn.addEventListener('click', () => void play(null));

  // Escape and Shift Space, ahead of the editor's and the layers' own keys (a menu's Escape is the menu's).
  ctx.win.addEventListener(
    'keydown',
    (e) => {
      if (!ctx.doc() || e.defaultPrevented) return;
      if (e.key === 'Escape' && on && !d.querySelector('.dmenu:not([hidden])')) {
        e.preventDefault();
        e.stopImmediatePropagation();
        stop();
        return;
      }
      if ((e.key === ' ' || e.code === 'Space') && e.shiftKey && !e.metaKey && !e.ctrlKey && !e.altKey) {
        const t = e.target as HTMLElement | null;
        if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT' || t.isContentEditable)) return;
        e.preventDefault();
        e.stopImmediatePropagation();
        void play(null);
      }
    },
    true,
  );

  // Any change of the document stops Play, and may show or hide the button.
  ctx.on('changed', () => {
    if (on) stop();
    sync();
  });
  ctx.on('opened', sync);
  ctx.on('restored', sync);

  return { play, stop, sync, playing: () => on !== null, only: () => on?.only ?? null };
}

export type Play = ReturnType<typeof createPlay>;
