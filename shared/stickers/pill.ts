// Saying new stickers: one pill at the bottom of the page that links to the
// sticker book, slides in and leaves after 6000 ms. Titles and sentences are set
// as text.
import { stickerOf } from './list';
import type { PimStickerViewApi } from './types';

export const PILL_MS = 6000;
export const BOOK_HREF = 'profile.html#stickers';

type PillWindow = Window & { PIM_STK_IMG?: Record<string, string>; PimStickerView?: PimStickerViewApi };

/** The pill's lines for these keys: the count line, the title line, the sentence and the link's last words. */
export function pillText(keys: string[]): { count: string; title: string; how: string; see: string } | null {
  const known = keys.filter((k) => stickerOf(k));
  if (!known.length) return null;
  const first = stickerOf(known[0])!;
  const others = known.length - 1;
  return {
    count: others ? `${known.length} new stickers` : 'New sticker',
    title: others ? `${first.title} and ${others} ${others === 1 ? 'other' : 'others'}` : first.title,
    how: first.how,
    see: others ? 'See them' : 'See it',
  };
}

export function createPill(win: PillWindow = window as PillWindow): { say(keys: string[]): HTMLElement | null } {
  const doc = win.document;
  let shown: HTMLElement | null = null;
  const reduced = (): boolean => {
    try {
      return win.matchMedia('(prefers-reduced-motion: reduce)').matches;
    } catch {
      return false;
    }
  };
  const el = (tag: string, cls: string, text?: string): HTMLElement => {
    const e = doc.createElement(tag);
    e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  };
  return {
    say(keys) {
      const t = pillText(keys);
      if (!t || !doc.body) return null;
      const first = keys.find((k) => stickerOf(k))!;
      shown?.remove();
      const a = doc.createElement('a');
      a.className = 'stk-new';
      a.href = BOOK_HREF;
      a.setAttribute('role', 'status');
      a.dataset.keys = keys.join(' ');
      const src = win.PIM_STK_IMG && win.PIM_STK_IMG[first];
      if (typeof src === 'string' && src) {
        const img = doc.createElement('img');
        img.className = 'stk-new-img';
        img.src = src;
        img.alt = '';
        img.width = 56;
        img.height = 56;
        a.append(img);
      }
      const words = el('span', 'stk-new-words');
      words.append(el('span', 'stk-new-count', t.count), el('strong', 'stk-new-title', t.title));
      if (t.how) words.append(el('span', 'stk-new-how', t.how));
      words.append(el('span', 'stk-new-see', t.see));
      a.append(words);
      a.addEventListener('click', (e) => {
        const view = win.PimStickerView;
        if (view && typeof view.open === 'function') {
          e.preventDefault();
          try {
            view.open(first);
          } catch {
            /* the viewer's failure leaves the pill as it is */
          }
        }
      });
      doc.body.append(a);
      shown = a;
      if (reduced()) a.classList.add('on');
      else win.requestAnimationFrame(() => win.requestAnimationFrame(() => a.classList.add('on')));
      win.setTimeout(() => {
        a.classList.remove('on');
        win.setTimeout(() => {
          a.remove();
          if (shown === a) shown = null;
        }, reduced() ? 0 : 320);
      }, PILL_MS);
      return a;
    },
  };
}
