// The sticker viewer: one sticker full size and lit, in the page's sheet, with
// its title, how it is earned, its day (or "Not yet") and whether it is hidden
// from the profile. Previous and Next, the arrow keys and a horizontal swipe go
// round all of them in the book's current order, wrapping. It shows the live
// drawing once the drawings are loaded, and the picture until then (or for good
// when they cannot be had). Closing gives the focus back to where it was.
import { stickerOf } from './list';
import { bookOrder, dayText, earnedTimes, readCounts, readHidden, readShow, readSort, stickerPicture } from './book';
import { loadDrawings, type StkWindow } from './pictures';
import type { KeyStore } from '../store-kit/storage';
import type { PimSheetApi } from '../tips/types';
import type { PimStickerViewApi } from './types';

export const VIEW_PX = 240;
/** A swipe: this far across, and more across than down. */
export const SWIPE_PX = 48;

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

/** What the viewer says of a sticker's place on the profile: only an earned sticker is ever on it. */
export function profileLine(earned: boolean, show: boolean, hidden: boolean): string {
  if (!earned) return '';
  return show && !hidden ? 'Shown on your profile' : 'Hidden from your profile';
}

export function createViewer(win: StkWindow & { PimSheet?: PimSheetApi }, store: () => KeyStore | null, lit: (root: HTMLElement) => void): PimStickerViewApi {
  const doc = win.document;
  /** The book's order when the viewer opened, kept while it is open so going round is steady. */
  let order: string[] = [];
  let at = 0;
  let body: HTMLElement | null = null;

  const fill = (): void => {
    if (!body) return;
    const s = stickerOf(order[at]);
    if (!s) return;
    const st = store();
    const earned = earnedTimes(st, Date.now());
    const has = Object.prototype.hasOwnProperty.call(earned, s.key);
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
    if (!has) pic.classList.add('stv-not-yet');
    const text = (tag: 'strong' | 'span' | 'p', cls: string, t: string): HTMLElement => {
      const e = doc.createElement(tag);
      e.className = cls;
      e.textContent = t;
      return e;
    };
    const where = text('span', 'stv-place', `${at + 1} of ${order.length}`);
    const title = text('strong', 'stv-title', s.title);
    title.id = 'stvTitle';
    const when = text('span', 'stv-date', has ? dayText(earned[s.key]) : 'Not yet');
    const how = text('p', 'stv-how', s.how);
    const profile = text('span', 'stv-profile', profileLine(has, readShow(st), readHidden(st).has(s.key)));
    profile.hidden = !profile.textContent;
    const nav = doc.createElement('div');
    nav.className = 'stv-nav';
    for (const [label, d] of [['Previous', -1], ['Next', 1]] as const) {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = 'btn';
      b.textContent = label;
      b.dataset.go = String(d);
      b.addEventListener('click', () => go(d));
      nav.append(b);
    }
    // The button pressed keeps the focus when the sticker changes.
    const pressed = (doc.activeElement as HTMLElement | null)?.dataset?.go;
    body.replaceChildren(pic, where, title, when, how, profile, nav);
    body.dataset.key = s.key;
    body.setAttribute('aria-labelledby', title.id);
    if (pressed) nav.querySelector<HTMLElement>(`[data-go="${pressed}"]`)?.focus();
    lit(body);
  };
  const go = (d: number): void => {
    if (!order.length) return;
    at = (at + d + order.length) % order.length;
    fill();
  };

  return {
    open(key: string) {
      const sheet = win.PimSheet;
      if (!sheet || !stickerOf(key)) return;
      const st = store();
      const now = Date.now();
      order = bookOrder(readSort(st), earnedTimes(st, now), readCounts(st, now)).map((s) => s.key);
      at = Math.max(0, order.indexOf(key));
      // Where the focus goes back to: the element that had it, else the sticker's own button on the page.
      const had = doc.activeElement as HTMLElement | null;
      const opener = had && had !== doc.body && had.isConnected ? had : null;
      const button = (): HTMLElement | null => doc.querySelector<HTMLElement>(`[data-focus-key="open-${CSS.escape(key)}"], .sbr-item[data-key="${CSS.escape(key)}"] .sbr-open`);
      const mine = doc.createElement('div');
      body = mine;
      body.className = 'stv';
      body.tabIndex = -1;
      body.setAttribute('role', 'group');
      body.setAttribute('aria-roledescription', 'sticker');
      // A horizontal swipe goes round too (left for the next one).
      let from: { x: number; y: number; id: number } | null = null;
      body.addEventListener('pointerdown', (e) => {
        from = e.isPrimary ? { x: e.clientX, y: e.clientY, id: e.pointerId } : null;
      });
      body.addEventListener('pointerup', (e) => {
        if (!from || e.pointerId !== from.id) return;
        const dx = e.clientX - from.x;
        const dy = e.clientY - from.y;
        from = null;
        if (Math.abs(dx) > SWIPE_PX && Math.abs(dx) > Math.abs(dy)) go(dx < 0 ? 1 : -1);
      });
      body.addEventListener('pointercancel', () => (from = null));
      fill();
      const dlg = sheet.open({
        title: 'Sticker',
        node: body,
        onClose: () => {
          // A viewer opened over this one has its own sticker: only this one's is let go.
          if (body === mine) body = null;
          // After the sheet gave the focus back: when it had nowhere to go (a click that focuses nothing), the sticker's button takes it.
          win.setTimeout(() => {
            const a = doc.activeElement;
            if (a && a !== doc.body) return;
            (opener && opener.isConnected ? opener : button())?.focus({ preventScroll: true });
          }, 0);
        },
      });
      if (dlg && !BOUND.has(dlg)) {
        BOUND.add(dlg);
        dlg.addEventListener('keydown', (e) => {
          if (!body || !body.isConnected || (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight')) return;
          if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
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
