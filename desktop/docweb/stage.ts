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

/** A video still being set up when its stage is emptied is kept this long at most before it is let go. */
export const PARK_MS = 30000;

/**
 * Empties a stage, then lets go of the object URLs its videos played from.
 * Videos still being set up or seeking are not dropped at once: in WebKitGTK,
 * tearing down a media pipeline that is still adding its streams or waiting to
 * show a picture can lock the page's thread. They wait, hidden, until they
 * show a picture (or fail, or a while has passed), and only then go with
 * their files.
 */
export function emptyStage(stage: HTMLElement, urls: readonly string[] = []): void {
  const doc = stage.ownerDocument;
  const busy = (v: HTMLVideoElement) => (v.readyState < 2 || v.seeking) && !v.error;
  const waiting = Array.from(stage.querySelectorAll('video')).filter(busy);
  let timer: ReturnType<typeof setTimeout> | undefined;
  let gone = false;
  const letGo = () => {
    if (gone) return;
    gone = true;
    clearTimeout(timer);
    for (const v of waiting) v.remove();
    for (const u of urls) URL.revokeObjectURL(u);
  };
  if (!waiting.length) {
    stage.replaceChildren();
    return letGo();
  }
  let park = doc.getElementById(PARK_ID);
  if (!park) {
    park = doc.createElement('div');
    park.id = PARK_ID;
    // Out of sight but still drawn, so that its videos can show their picture.
    park.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;overflow:hidden;opacity:0;pointer-events:none';
    park.setAttribute('aria-hidden', 'true');
    doc.body.append(park);
  }
  park.append(...waiting);
  stage.replaceChildren();
  const settled = () => {
    if (!waiting.some(busy)) letGo();
  };
  for (const v of waiting) for (const type of ['loadeddata', 'seeked', 'error']) v.addEventListener(type, settled);
  timer = setTimeout(letGo, PARK_MS);
}

const PARK_ID = 'pim-stage-park';

/** Play's picture scale at a zoom: sharp on screen, never above 2. */
export const stageScale = (zoom: number) => Math.min(2, 2 / Math.max(0.1, Number(zoom) || 1));
