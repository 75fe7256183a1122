// The coach: a room's few tips the first time a person is there, the phone's
// home-screen tip, the looks the stickers count, the studio's small moments,
// and the studio's first-run tour. Nothing runs while a lesson runs.
import type { PimTipApi, TipOptions } from '../tips/types';
import { keys } from '../ui/keys';
import { STICKER_ATTRS } from '../stickers/types';

type Stickers = { flag(name: string, v?: unknown): boolean; bump(name: string, by?: number): number; mark(group: string, key: string): boolean };
interface Engine { state?(): { draw?: { tool?: string }; name?: string; mode?: string } }
type CoachWindow = Window & { PimTip?: PimTipApi; PimStickers?: Stickers; KERNWELL?: Engine };

export const ROOM_WAIT_MS = 900;
export const SKIN_AFTER_MS = 1500;
export const HOME_AFTER_MS = 6000;
export const NAME_AFTER_MS = 2500;
export const TOUR_TRIES = 120;
export const TOUR_AFTER_MS = 900;
const OFF_KEY = 'kernwell:pim-off';
const TIPS_TEST_KEY = 'kernwell:tips-test';

interface RoomTip { id: string; sel: string; coarse?: boolean; side: 'below' | 'above'; title: string; body: string; sticker: string; wait?: number }
export const ROOM_TIPS: readonly RoomTip[] = [
  { id: 'pen-touch', sel: '#pnArea', coarse: true, side: 'above', title: 'Tap for a point, drag for a curve', body: 'Drag a handle to bend the line; tap the first point to close.', sticker: 'anchor' },
  { id: 'pen-corner', sel: '#pnCorner, #pnArea', coarse: false, side: 'below', title: 'Smooth or corner', body: 'Hold Alt, or press Corner, to move each handle on its own.', sticker: 'anchor' },
  { id: 'type-touch', sel: '#tyStage', coarse: true, side: 'below', title: "Your phone's keyboard works", body: 'The clock starts at your first key. Steady beats fast.', sticker: 'keycap' },
  { id: 'type-home', sel: '#tyStage', coarse: false, side: 'below', title: 'Fingers on the home row', body: 'asdf and jkl;. Steady beats fast.', sticker: 'homerow' },
  { id: 'daily-share', sel: '#dyCopy', side: 'below', title: 'Share it without spoilers', body: 'Dots and stamps, never the answers.', sticker: 'sharer', wait: 1400 },
  { id: 'invite', sel: `[${STICKER_ATTRS.invite}]`, side: 'below', title: 'Bring a friend', body: 'When they join, you each earn a sticker.', sticker: 'invited', wait: 1200 },
];

function local(win: Window): Storage | null {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}
function read(win: Window, key: string): string | null {
  try {
    return local(win)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** A tour can show: he is not off, and automation asked for tips. */
export function tourCanShow(win: Window): boolean {
  if (read(win, OFF_KEY) === '1') return false;
  if (win.navigator.webdriver && read(win, TIPS_TEST_KEY) === null) return false;
  return true;
}

/** An anchor a tip can point at: present and with a size; otherwise the tip stands free. */
export function usable(el: Element | null): Element | null {
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return r.width > 0 && r.height > 0 ? el : null;
}

export function startCoach(win: CoachWindow = window as CoachWindow): void {
  const doc = win.document;
  const root = doc.documentElement;
  try {
    if (new URLSearchParams(win.location.search).has('tour')) return;
  } catch {
    /* an address that cannot be read runs no lesson */
  }
  const stickers = (): Stickers | null => win.PimStickers ?? null;
  const safe = (f: () => void): void => {
    try {
      f();
    } catch {
      /* a moment missed, never a failure */
    }
  };
  const coarse = (): boolean => {
    try {
      return win.matchMedia('(pointer: coarse)').matches;
    } catch {
      return false;
    }
  };
  const studio = !!doc.getElementById('canvasBox');
  const desktop = (): boolean => root.getAttribute('data-shell') === 'desktop';

  // ---- the looks ----
  const markSkin = (s: string | null = root.getAttribute('data-skin')): void => {
    if (s) safe(() => stickers()?.mark('skins', s));
  };
  // Changes in quick succession come in one batch: each change's value is the next one's old value
  new MutationObserver((records) => {
    records.slice(1).forEach((r) => markSkin(r.oldValue));
    markSkin();
  }).observe(root, { attributes: true, attributeFilter: ['data-skin'], attributeOldValue: true });
  win.setTimeout(() => markSkin(), SKIN_AFTER_MS);

  // ---- room tips ----
  // A page that builds its parts in its own script has them by the time it has loaded
  const watch = (t: RoomTip): boolean => {
    const el = doc.querySelector(t.sel);
    if (!el) return false;
    let timer = 0;
    const io = new IntersectionObserver((es) => {
      const half = es.some((e) => e.intersectionRatio > 0.5);
      win.clearTimeout(timer);
      if (!half) return;
      timer = win.setTimeout(() => {
        const tip = win.PimTip;
        if (!tip || tip.seen(t.id)) return io.disconnect();
        // Shown only when the helper says so; while he is off it answers nothing and the tip waits
        if (tip.show({ id: t.id, anchor: el, side: t.side, title: t.title, body: t.body, sticker: t.sticker }) === true) io.disconnect();
      }, t.wait ?? ROOM_WAIT_MS);
    }, { threshold: [0, 0.5, 0.51, 1] });
    io.observe(el);
    return true;
  };
  if ('IntersectionObserver' in win) {
    const later = ROOM_TIPS.filter((t) => (t.coarse === undefined || t.coarse === coarse()) && !watch(t));
    if (later.length && doc.readyState !== 'complete') win.addEventListener('load', () => later.forEach(watch), { once: true });
  }

  // ---- the phone's home screen (never in the application, where it cannot be followed) ----
  if (!studio && !desktop() && coarse()) {
    let standalone = false;
    try {
      standalone = win.matchMedia('(display-mode: standalone)').matches || (win.navigator as Navigator & { standalone?: boolean }).standalone === true;
    } catch {
      standalone = false;
    }
    let days = 0;
    try {
      const v = JSON.parse(read(win, 'kernwell:days') ?? '[]') as unknown;
      days = Array.isArray(v) ? v.length : v && typeof v === 'object' ? Object.keys(v).length : 0;
    } catch {
      days = 0;
    }
    if (!standalone && days >= 2) {
      win.setTimeout(() => {
        const apple = /iPhone|iPad|iPod/.test(win.navigator.userAgent);
        win.PimTip?.show({ id: 'homescreen', title: 'Put the practa on your home screen', body: apple ? 'Tap Share, then Add to Home Screen.' : 'Open the browser menu, then Add to Home screen.', sticker: 'homescreen', actions: [['Got it', () => {}]] });
      }, HOME_AFTER_MS);
    }
  }

  if (studio) startStudio(win, stickers, safe, coarse);
}

function startStudio(win: CoachWindow, stickers: () => Stickers | null, safe: (f: () => void) => void, coarse: () => boolean): void {
  const doc = win.document;
  const $ = (id: string): HTMLElement | null => doc.getElementById(id);
  const frameShown = (): boolean => {
    const c = $('canvasBox');
    return !!c && c.getClientRects().length > 0 && c.getBoundingClientRect().width > 0;
  };

  // ---- the counters ----
  let moves = 0;
  let kind = '';
  const box = $('canvasBox');
  box?.addEventListener('pointerdown', (e) => { moves = 0; kind = e.pointerType; });
  box?.addEventListener('pointermove', () => { moves++; });
  box?.addEventListener('pointerup', () => {
    if (moves >= 4) {
      if (kind === 'pen') safe(() => stickers()?.flag('stylus'));
      if (kind === 'touch') safe(() => stickers()?.flag('fingertip'));
      safe(() => {
        const tool = win.KERNWELL?.state?.()?.draw?.tool;
        if (tool === 'eraser' || tool === 'brush') stickers()?.flag(tool);
      });
    }
    moves = 0;
  });
  doc.addEventListener('click', (e) => {
    const b = (e.target as Element | null)?.closest?.('button');
    if (!b) return;
    const s = stickers();
    if (!s) return;
    safe(() => {
      switch (b.id) {
        case 'dUndo': s.bump('undoN'); break;
        case 'dClear': case 'dClear2': s.flag('fresh'); break;
        case 'proofBtn': s.flag('proofed'); break;
        case 'verSave': s.flag('version'); break;
        case 'saveProject': case 'whereFile': s.flag('backup'); break;
        case 'newFont': if (b.classList.contains('armed')) s.flag('second'); break;
        case 'pbReplay': s.bump('lessonsN'); break;
      }
    });
  }, true);
  doc.addEventListener('keydown', (e) => {
    if (!frameShown()) return;
    const t = e.target as Element | null;
    if (t?.closest?.('input, textarea, select, [contenteditable="true"]')) return;
    const s = stickers();
    if (!s) return;
    const mod = e.ctrlKey || e.metaKey;
    safe(() => {
      if (mod && !e.shiftKey && !e.altKey && e.key.toLowerCase() === 'z') {
        s.bump('undoN');
        s.bump('keysN');
      } else if (!mod && !e.shiftKey && !e.altKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight')) s.bump('keysN');
    });
  });
  // Every opening of the motion sheet counts as a lesson watched
  const motion = (win as Window & { KERNWELL_MOTION?: () => void });
  let wrapped = false;
  const wrapMotion = (): void => {
    const f = motion.KERNWELL_MOTION;
    if (wrapped || typeof f !== 'function') return;
    wrapped = true;
    motion.KERNWELL_MOTION = function (this: unknown, ...a: unknown[]) {
      safe(() => stickers()?.bump('lessonsN'));
      return (f as (...x: unknown[]) => void).apply(this, a);
    };
  };
  doc.addEventListener('kernwell:ready', () => win.setTimeout(wrapMotion, 0));
  win.addEventListener('load', wrapMotion);

  // ---- the name tip and the tour ----
  const tip = (): PimTipApi | null => win.PimTip ?? null;
  const name = (): string => {
    try {
      return String(win.KERNWELL?.state?.()?.name ?? ($('topName') as HTMLInputElement | null)?.value ?? '').trim();
    } catch {
      return '';
    }
  };
  const zen = (): boolean => {
    try {
      return win.KERNWELL?.state?.()?.mode === 'zen' || new URLSearchParams(win.location.search).get('mode') === 'zen' || doc.documentElement.classList.contains('zen-lock');
    } catch {
      return false;
    }
  };
  const begin = (): void => {
    const t = tip();
    if (!t) return;
    if (t.seen('studio-tour')) {
      win.setTimeout(() => {
        if (!name()) t.show({ id: 'name-font', anchor: usable($('topName')), side: 'below', title: 'Your font is Untitled', body: 'Tap the name to name it and earn the Named sticker.', sticker: 'named' });
      }, NAME_AFTER_MS);
      return;
    }
    // A tour that cannot show would never call back: it is not started at all, and
    // waits for him to be switched on (on this page or another) to start then
    if (zen()) return;
    if (!tourCanShow(win)) {
      const wake = (e: StorageEvent): void => {
        if ((e.key !== OFF_KEY && e.key !== null) || !tourCanShow(win)) return;
        win.removeEventListener('storage', wake);
        doc.removeEventListener('click', wakeHere, true);
        begin();
      };
      // the switch on this page writes the key without a storage event here
      const wakeHere = (e: Event): void => {
        if (!(e.target as Element | null)?.closest?.('[data-pim-switch]')) return;
        win.setTimeout(() => { if (tourCanShow(win)) wake(new StorageEvent('storage', { key: OFF_KEY })); }, 0);
      };
      win.addEventListener('storage', wake);
      doc.addEventListener('click', wakeHere, true);
      return;
    }
    let tries = 0;
    const poll = (): void => {
      if (++tries > TOUR_TRIES) return;
      const ready = frameShown() && !!$('dPanel')?.childElementCount && !doc.querySelector('dialog[open]') && !zen();
      if (!ready) {
        win.setTimeout(poll, 1000);
        return;
      }
      win.setTimeout(() => runTour(win, coarse()), TOUR_AFTER_MS);
    };
    poll();
  };
  if (doc.readyState === 'complete') begin();
  else win.addEventListener('load', begin, { once: true });
}

export function tourSteps(doc: Document, coarse: boolean): TipOptions[] {
  const at = (id: string): Element | null => usable(doc.getElementById(id));
  return [
    { anchor: at('topName'), side: 'below', title: 'Name it whenever you like', body: 'Tap it any time; it shows in your own letters as you draw.', sticker: 'named' },
    { anchor: at('canvasBox'), side: 'below', title: 'Draw here', body: coarse ? 'Finger or stylus; each earns a sticker.' : 'Mouse, stylus or trackpad (hold Space to put the pen down).', sticker: coarse ? 'fingertip' : 'stylus' },
    { anchor: at('dPanel'), side: 'above', title: 'Pens, shapes and an eraser', body: 'Shapes add, cut out or keep the overlap.', sticker: 'shapes' },
    { anchor: at('dHead'), side: 'above', title: 'Letter by letter', body: coarse ? 'Back and Next move along; tap the letter to see all.' : 'Back and Next, or the arrow keys. ' + keys('Mod Z') + ' undoes.', sticker: 'shortcut' },
    { anchor: at('fwd'), side: 'below', title: 'The next step', body: 'It turns solid once every letter is done. The arrows below only change the letter.', sticker: 'tour' },
  ];
}

function runTour(win: CoachWindow, coarse: boolean): void {
  const t = win.PimTip;
  if (!t) return;
  t.tour(tourSteps(win.document, coarse), (skipped) => {
    t.mark('studio-tour');
    if (skipped) return;
    try {
      win.PimStickers?.flag('tour');
    } catch {
      /* the toast still says so */
    }
    const off = read(win, OFF_KEY) === '1';
    t.toast({ title: "That's the studio.", body: off ? 'Draw your first letter. The pen does not hurry.' : "Draw your first letter. Pim is in the top bar if you're stuck." });
  });
}
