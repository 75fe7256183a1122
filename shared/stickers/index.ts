// The site's stickers (window.PimStickers and window.PimStickerSync), on every
// page: the check 1200 ms after load, the moments every page marks, the pill,
// and the quiet check when the page is left.
import './stickers.css';
import { isShown, onShownChange } from '../shown/shown';
import { pageStorage } from '../store-kit/storage';
import { START_MS, createStickers, markMoments, type StickerPage } from './engine';
import { createPill } from './pill';
import { createSync } from './sync';

const win = window;
const doc = document;
const pill = createPill(win);

const page: StickerPage = {
  store: pageStorage,
  rankOf: (rec) => {
    const ranks = win.PimRanks;
    return ranks && typeof ranks.current === 'function' ? ranks.current(rec).id : null;
  },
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
