// The sticker viewer: one sticker full size and lit, in the page's sheet, going
// round all of them with the arrow keys or the buttons. It shows the live
// drawing once the drawings are loaded, and the picture until then (or for good
// when they cannot be had).
import { LIST, stickerOf } from './list';
import { dayText, earnedTimes, stickerPicture } from './book';
import { loadDrawings, type StkWindow } from './pictures';
import type { KeyStore } from '../store-kit/storage';
import type { PimSheetApi } from '../tips/types';
import type { PimStickerViewApi } from './types';

export const VIEW_PX = 200;

const BOUND = new WeakSet<EventTarget>();

/** A drawing as a node of this document: our own file, parsed as SVG, with scripts and handlers taken out. */
export function drawingNode(doc: Document, svg: string): SVGSVGElement | null {
  try {
    const parsed = new DOMParser().parseFromString(svg, 'image/svg+xml');
    const root = parsed.documentElement;
    if (!root || root.nodeName !== 'svg' || parsed.querySelector('parsererror')) return null;
    root.querySelectorAll('script, foreignObject').forEach((n) => n.remove());
    for (const n of [root, ...Array.from(root.querySelectorAll('*'))]) {
      for (const a of Array.from(n.attributes)) if (/^on/i.test(a.name) || (/href$/i.test(a.name) && !a.value.startsWith('#'))) n.removeAttribute(a.name);
    }
    return doc.importNode(root, true) as unknown as SVGSVGElement;
  } catch {
    return null;
  }
}

export function createViewer(win: StkWindow & { PimSheet?: PimSheetApi }, store: () => KeyStore | null, lit: (root: HTMLElement) => void): PimStickerViewApi {
  const doc = win.document;
  let at = 0;
  let body: HTMLElement | null = null;

  const fill = (): void => {
    if (!body) return;
    const s = LIST[at];
    const earned = earnedTimes(store(), Date.now());
    const pic = stickerPicture(doc, s.key, win.PIM_STK_IMG?.[s.key], VIEW_PX, at);
    pic.classList.add('stv-pic');
    const live = win.PIM_STK?.[s.key];
    const node = live ? drawingNode(doc, live) : null;
    if (node) {
      node.setAttribute('width', String(VIEW_PX));
      node.setAttribute('height', String(VIEW_PX));
      pic.replaceChildren(node);
      pic.dataset.live = '1';
    }
    const title = doc.createElement('strong');
    title.className = 'stv-title';
    title.textContent = s.title;
    const when = doc.createElement('span');
    when.className = 'stv-date';
    when.textContent = Object.prototype.hasOwnProperty.call(earned, s.key) ? dayText(earned[s.key]) : 'Not yet';
    const how = doc.createElement('p');
    how.className = 'stv-how';
    how.textContent = s.how;
    const nav = doc.createElement('div');
    nav.className = 'stv-nav';
    for (const [label, d] of [['Previous', -1], ['Next', 1]] as const) {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = 'btn';
      b.textContent = label;
      b.addEventListener('click', () => go(d));
      nav.append(b);
    }
    body.replaceChildren(pic, title, when, how, nav);
    body.dataset.key = s.key;
    lit(body);
  };
  const go = (d: number): void => {
    at = (at + d + LIST.length) % LIST.length;
    fill();
  };

  return {
    open(key: string) {
      const sheet = win.PimSheet;
      if (!sheet || !stickerOf(key)) return;
      at = LIST.findIndex((s) => s.key === key);
      body = doc.createElement('div');
      body.className = 'stv';
      body.tabIndex = -1;
      // A swipe goes round too.
      let x0: number | null = null;
      body.addEventListener('pointerdown', (e) => (x0 = e.clientX));
      body.addEventListener('pointerup', (e) => {
        if (x0 !== null && Math.abs(e.clientX - x0) > 48) go(e.clientX < x0 ? 1 : -1);
        x0 = null;
      });
      fill();
      const dlg = sheet.open({ title: 'Sticker', node: body, onClose: () => (body = null) });
      if (dlg && !BOUND.has(dlg)) {
        BOUND.add(dlg);
        dlg.addEventListener('keydown', (e) => {
          if (!body || !body.isConnected || (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight')) return;
          e.preventDefault();
          e.stopPropagation();
          go(e.key === 'ArrowRight' ? 1 : -1);
        });
      }
      void loadDrawings(win).then((m) => {
        if (m && body) fill();
      });
    },
  };
}
