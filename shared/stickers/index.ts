// The site's stickers (window.PimStickers and window.PimStickerSync), on every
// page: the check 1200 ms after load, the moments every page marks, the pill,
// and the quiet check when the page is left. Also the pictures (PIM_STK_IMG, and
// PIM_STK when first needed), their light, and the collection where a page
// places it: the book (with its viewer, PimStickerView), the brand list, the
// lessons ledger and invite buttons.
import './stickers.css';
import { isShown, onShownChange } from '../shown/shown';
import { pageStorage } from '../store-kit/storage';
import { START_MS, createStickers, markMoments, type StickerPage } from './engine';
import { createPill } from './pill';
import { createSync } from './sync';
import { installPictures } from './pictures';
import { createLight } from './light';
import { booksIn, paintBook, COUNTS_KEY, HIDDEN_KEY, SHOW_KEY, SORT_KEY } from './book';
import { LEDGER_KEY, invite, paintBrand, paintLedger } from './extras';
import { createViewer } from './viewer';
import { KEYS } from './facts';
import { STICKER_ATTRS } from './types';

const win = window;
const doc = document;
installPictures(win);
const pill = createPill(win);
const light = createLight(win);

const page: StickerPage = {
  store: pageStorage,
  rankOf: (rec) => {
    const ranks = win.PimRanks;
    return ranks && typeof ranks.current === 'function' ? ranks.current(rec).id : null;
  },
  // The studio's working project as the studio holds it: every check follows its save.
  project: () => (doc.getElementById('canvasBox') ? win.KERNWELL?.state?.() : undefined),
  // The studio's drawing frame: nothing may interrupt the pen there.
  isStudio: () => !!doc.getElementById('canvasBox'),
  isShown: () => isShown(win),
  say: (keys) => {
    pill.say(keys);
  },
  announce: (keys) => {
    doc.dispatchEvent(new CustomEvent('kernwell:stickers', { detail: keys.slice() }));
  },
};

const stickers = createStickers(page);
win.PimStickers = stickers;
win.PimStickerSync = createSync({
  config: () => win.KERNWELL_SUPABASE,
  // No sign-in exists in this build: there is never an account session.
  session: () => null,
});

win.addEventListener('storage', (e) => stickers.storageChanged(e.key));
win.addEventListener('pagehide', () => stickers.leave());
doc.addEventListener('kernwell:saved', () => stickers.saved());
onShownChange((shown) => {
  if (shown) stickers.shownChanged();
}, win);

const standalone = (): boolean => {
  try {
    return win.matchMedia('(display-mode: standalone)').matches || (navigator as Navigator & { standalone?: boolean }).standalone === true;
  } catch {
    return false;
  }
};

markMoments(stickers, page, {
  path: location.pathname,
  search: location.search,
  standalone: standalone(),
  session: () => {
    try {
      return win.sessionStorage;
    } catch {
      return null;
    }
  },
  toast: (title, body, sticker, ms) => {
    const tip = win.PimTip;
    if (tip && typeof tip.toast === 'function') tip.toast({ title, body, sticker, ms });
  },
});
stickers.start();

// ---- the collection, where the page places it ----

const lit = (root: HTMLElement): void => light.refresh(root);
const pictures = (): Record<string, string> => win.PIM_STK_IMG ?? {};
const hasViewer = booksIn(doc).length > 0 || !!doc.querySelector(`[${STICKER_ATTRS.brand}]`);
if (hasViewer && !win.PimStickerView) win.PimStickerView = createViewer(win, pageStorage, lit);
const view = (key: string): void => win.PimStickerView?.open(key);

const paintAll = (): void => {
  const store = pageStorage();
  const now = Date.now();
  for (const b of booksIn(doc)) {
    paintBook(b, {
      store: pageStorage,
      now: Date.now,
      pictures,
      painted: lit,
      view,
    });
  }
  doc.querySelectorAll<HTMLElement>(`[${STICKER_ATTRS.brand}]`).forEach((el) => paintBrand(el, store, now, pictures(), lit, win.PimStickerView ? view : undefined));
  doc.querySelectorAll<HTMLElement>(`[${STICKER_ATTRS.ledger}]`).forEach((el) => paintLedger(el, store, now, pictures(), lit));
  light.refresh();
};
paintAll();
// Painted again after the start's check (its timer was set first, so it has run).
win.setTimeout(paintAll, START_MS);
doc.addEventListener('kernwell:stickers', paintAll);
const PAINTED_KEYS: ReadonlyArray<string | null> = [null, KEYS.stickers, HIDDEN_KEY, SHOW_KEY, SORT_KEY, COUNTS_KEY, LEDGER_KEY];
win.addEventListener('storage', (e) => {
  if (PAINTED_KEYS.includes(e.key)) paintAll();
});
doc.addEventListener('click', (e) => {
  const b = (e.target as Element | null)?.closest?.(`[${STICKER_ATTRS.invite}]`);
  if (!b) return;
  e.preventDefault();
  void invite({
    store: pageStorage,
    location: win.location,
    share: () => win.PimShare,
    flag: (name) => stickers.flag(name),
  });
});

// The account's copy: looked at with the book on the page or after an hour (nothing without an account).
win.setTimeout(() => {
  let last = 0;
  try {
    last = Number(JSON.parse(localStorage.getItem('kernwell:stk-synced') ?? '0')) || 0;
  } catch {
    last = 0;
  }
  const sync = win.PimStickerSync;
  if (sync && (doc.querySelector('[data-sbook]') || Date.now() - last > 3600000)) {
    void sync.sync();
    void sync.counts();
  }
}, START_MS);
