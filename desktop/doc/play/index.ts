// The editor's motion: Play over the spread, the selected layer's motion menu,
// and the Export menu's web page and video.
import type { EditorCtx } from '../types';
import type { createExporting } from '../exporting';
import { createMotionMenu } from './motion-menu';
import { createMoving } from './moving';
import { createPlay } from './play';
import './play.css';

type Exporting = ReturnType<typeof createExporting>;

export function createMotion(ctx: EditorCtx, exporting: Exporting) {
  const d = ctx.win.document;
  const $ = (id: string) => d.getElementById(id) as HTMLElement;
  const el = {
    playBtn: $('playBtn'), spread: $('spread'), stage: $('stage'), flow: $('flow'),
    motionBtn: $('motionBtn'), motionName: $('motionName'), motionMenu: $('motionMenu'),
    exportBtn: $('exportBtn'), exportMenu: $('exportMenu'),
  };
  let motionMenu: ReturnType<typeof createMotionMenu> | null = null;
  const play = createPlay(ctx, {
    el,
    captureAll: (first, only) => exporting.captureAll(first, only),
    loadMedia: exporting.loadMedia,
    closeMenus() {
      exporting.closeMenus();
      motionMenu?.close();
      // Every other menu closes as on Escape, which each menu takes itself.
      for (const m of d.querySelectorAll<HTMLElement>('.dmenu:not([hidden])')) {
        m.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
      }
    },
  });
  if (el.motionBtn && el.motionName && el.motionMenu) motionMenu = createMotionMenu(ctx, { el, playLayer: (id) => void play.play(id) });
  const moving = createMoving(ctx, { el, loadMedia: exporting.loadMedia, pageOptions: exporting.pageOptions });
  exporting.addKind('web', moving.web);
  exporting.addKind('video', moving.video);
  ctx.on('leaving', () => play.stop());
  return { play: play.play, stop: play.stop, playing: play.playing };
}
