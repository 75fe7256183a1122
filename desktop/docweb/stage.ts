// Play's stage: one page element per captured page, side by side at the
// spread's step, each holding the page's HTML, and one player over them all.
import type { CapturedPage } from '../docexport/types';
import { createBoxDrop } from './drop';
import { pageHTML, STAGE_CSS } from './page';
import { stagePlayer } from './player';
import type { PageHtmlOptions, PlayerOptions, StagePlayer } from './types';

export const STAGE_STYLE_ID = 'pim-stage-css';

export interface StageOptions extends Omit<PageHtmlOptions, 'drop'>, PlayerOptions {
  /** Where a word's baseline sits in its box; the page's own measure when not given. */
  drop?: PageHtmlOptions['drop'];
  /** Page width plus the gap between pages, in page units. */
  step: number;
  paper: string;
}

/** Fills the stage (emptied first) and gives its player, not yet playing. */
export function fillStage(stage: HTMLElement, pages: readonly CapturedPage[], o: StageOptions): StagePlayer {
  const doc = stage.ownerDocument;
  if (!doc.getElementById(STAGE_STYLE_ID)) {
    const style = doc.createElement('style');
    style.id = STAGE_STYLE_ID;
    style.textContent = STAGE_CSS;
    doc.head.append(style);
  }
  const html = { ...o, drop: o.drop ?? createBoxDrop(() => doc) };
  stage.replaceChildren();
  for (const page of pages) {
    const pg = doc.createElement('div');
    pg.className = 'pg';
    pg.style.left = `${page.index * o.step}px`;
    pg.style.width = `${o.w}px`;
    pg.style.height = `${o.h}px`;
    pg.style.background = o.paper;
    pg.innerHTML = pageHTML(page, html);
    stage.append(pg);
  }
  return stagePlayer(stage, { k: o.k, once: o.once, onEnd: o.onEnd, clock: o.clock });
}

/** Play's picture scale at a zoom: sharp on screen, never above 2. */
export const stageScale = (zoom: number) => Math.min(2, 2 / Math.max(0.1, Number(zoom) || 1));
