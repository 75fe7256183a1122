// Running a lesson on its page: the spotlight and card walking through the
// steps, the waits, leaving and finishing. A studio lesson works on a practice
// copy: the person's font is kept in the library and its keys backed up first.
import { makeId } from '../store-kit/ids';
import { dropBackup, putBack, readBackup, storageOf, writeBackup } from './backup';
import { recordPass } from './ledger';
import { setPractice } from './state';
import type { Lesson, LessonStep } from './types';

export const MSG_NOT_STARTED = "Your font couldn't be set aside, so the lesson didn't start. Save the project to a file first.";
export const START_MS = 600;
export const TRIES = 60;
export const TRY_MS = 150;
export const NEXT_WAKE_MS = 1600;
export const DONE_MS = 750;
export const CLICK_MS = 120;
export const EVENT_MS = 300;
export const POLL_MS = 500;
export const DOCK_W = 640;
const GAP = 12;
const TOP_MIN = 76;

export type Place = 'below' | 'above' | 'right' | 'left' | 'corner' | 'docked';

type Box = { left: number; top: number; right: number; bottom: number };

/** Where the card goes for a lit box: below, above, right, left, else the bottom right corner; docked under 640 px. */
export function cardPlace(r: Box, card: { w: number; h: number }, view: { w: number; h: number }): { place: Place; left: number; top: number } {
  if (view.w < DOCK_W) return { place: 'docked', left: GAP, top: view.h - GAP - card.h };
  const clampX = (x: number): number => Math.max(GAP, Math.min(x, view.w - GAP - card.w));
  const clampY = (y: number): number => Math.max(TOP_MIN, Math.min(y, view.h - GAP - card.h));
  if (r.bottom + GAP + card.h <= view.h - GAP) return { place: 'below', left: clampX(r.left), top: clampY(r.bottom + GAP) };
  if (r.top - GAP - card.h >= TOP_MIN) return { place: 'above', left: clampX(r.left), top: clampY(r.top - GAP - card.h) };
  if (r.right + GAP + card.w <= view.w - GAP) return { place: 'right', left: clampX(r.right + GAP), top: clampY(r.top) };
  if (r.left - GAP - card.w >= GAP) return { place: 'left', left: clampX(r.left - GAP - card.w), top: clampY(r.top) };
  return { place: 'corner', left: clampX(view.w - GAP - card.w), top: clampY(view.h - GAP - card.h) };
}

/** The page's address without the lesson in it. */
export function withoutTour(href: string): string {
  const u = new URL(href);
  u.searchParams.delete('tour');
  return u.href;
}

interface Studio {
  K?: { state(): { pid?: string; practice?: string }; flush(): void; apply(p: object): void; toast(t: string, ms?: number): void; load(text: string): void };
  lib?: { put(p: unknown): Promise<unknown> };
}
const studioOf = (win: Window): Studio => ({
  K: (win as unknown as { KERNWELL?: Studio['K'] }).KERNWELL,
  lib: (win as unknown as { PimLibrary?: Studio['lib'] }).PimLibrary,
});

const say = (win: Window, text: string): void => {
  const { K } = studioOf(win);
  if (K) K.toast(text, 8000);
  else win.alert(text);
};

/**
 * Sets the person's font aside: kept in the library, its keys backed up and read
 * back, and only then the working project given an id of its own.
 */
export async function setAside(win: Window, lesson: Lesson): Promise<boolean> {
  const store = storageOf(win);
  const have = readBackup(store);
  if (have && have !== 'bad' && have.id === lesson.id) {
    // the lesson's page again (a reload): the working project is already the copy
    setPractice(true, win);
    return true;
  }
  const { K, lib } = studioOf(win);
  if (!K || !lib) return false;
  try {
    K.flush();
    await lib.put(K.state());
  } catch {
    return false;
  }
  K.flush();
  if (!writeBackup(store, lesson.id, Date.now())) return false;
  setPractice(true, win);
  // the copy is marked, so no page keeps or lists it, and the next start drops it
  K.state().pid = makeId('p', 4);
  K.state().practice = lesson.id;
  K.apply({});
  return true;
}

/** Puts the person's keys back; the backup stays for the next page load. */
export function putBackNow(win: Window): void {
  const store = storageOf(win);
  const b = readBackup(store);
  if (b && b !== 'bad') putBack(store, b);
}

export interface RunOptions {
  /** the step to start at */
  from?: number;
  now?: () => number;
}

export interface Run {
  /** ends the lesson's card and spotlight; nothing is put back */
  end(): void;
}

function el<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, cls: string, text?: string): HTMLElementTagNameMap[K] {
  const e = doc.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

export function runLesson(win: Window, lesson: Lesson, opt: RunOptions = {}): Run {
  const doc = win.document;
  const now = opt.now ?? (() => Date.now());
  const started = now();
  let index = opt.from ?? 0;
  let target: Element | null = null;
  let ended = false;
  const timers = new Set<ReturnType<typeof setTimeout>>();
  let cleanup: (() => void)[] = [];
  const later = (fn: () => void, ms: number): void => {
    const t = setTimeout(() => {
      timers.delete(t);
      if (!ended) fn();
    }, ms);
    timers.add(t);
  };

  const spot = el(doc, 'div', 'tour-spot');
  spot.setAttribute('aria-hidden', 'true');
  const card = el(doc, 'section', 'tour-card card');
  card.setAttribute('role', 'dialog');
  card.setAttribute('aria-live', 'polite');
  card.setAttribute('aria-labelledby', 'tourTitle');
  const eyebrow = el(doc, 'p', 'tour-eyebrow eyebrow');
  const title = el(doc, 'h3', 'tour-title');
  title.id = 'tourTitle';
  const text = el(doc, 'p', 'tour-text');
  const leave = el(doc, 'button', 'tour-leave linkish', 'Leave the lesson');
  leave.type = 'button';
  const go = el(doc, 'button', 'btn sm ink tour-go');
  go.type = 'button';
  const acts = el(doc, 'div', 'tour-acts');
  acts.append(leave, go);
  card.append(eyebrow, title, text, acts);
  doc.body.append(spot, card);
  doc.documentElement.classList.add('tour-on');

  // ---- following the element ----
  let last = '';
  let frame = 0;
  function follow(): void {
    if (ended) return;
    const vw = win.innerWidth, vh = win.innerHeight;
    const r = target && target.isConnected ? target.getBoundingClientRect() : null;
    const box = r ? { left: r.left - 6, top: r.top - 6, right: r.right + 6, bottom: r.bottom + 6 } : { left: 0, top: 0, right: vw, bottom: vh };
    const p = cardPlace(box, { w: card.offsetWidth, h: card.offsetHeight }, { w: vw, h: vh });
    const key = [box.left, box.top, box.right, box.bottom, p.place, p.left, p.top].map((n) => (typeof n === 'number' ? Math.round(n) : n)).join(',');
    if (key !== last) {
      last = key;
      spot.style.cssText = `left:${Math.round(box.left)}px;top:${Math.round(box.top)}px;width:${Math.round(box.right - box.left)}px;height:${Math.round(box.bottom - box.top)}px`;
      spot.classList.toggle('whole', !r);
      card.dataset.place = p.place;
      if (p.place === 'docked') card.style.cssText = '';
      else card.style.cssText = `left:${Math.round(p.left)}px;top:${Math.round(p.top)}px`;
    }
    frame = win.requestAnimationFrame(follow);
  }

  // ---- steps ----
  function unwire(): void {
    for (const f of cleanup) f();
    cleanup = [];
  }

  function done(): void {
    go.textContent = 'Done';
    go.disabled = false;
    go.classList.add('done');
    go.onclick = null;
    later(next, DONE_MS);
  }

  function wait(step: LessonStep, elNow: Element): void {
    const w = step.wait!;
    let fired = false;
    const once = (ms: number): void => {
      if (fired) return;
      fired = true;
      unwire();
      if (ms) later(done, ms);
      else done();
    };
    if ('click' in w) {
      const on = (e: Event): void => {
        if (w.click === true || (e.target instanceof Element && e.target.closest(w.click) && elNow.contains(e.target.closest(w.click)))) once(CLICK_MS);
      };
      elNow.addEventListener('click', on, true);
      cleanup.push(() => elNow.removeEventListener('click', on, true));
    } else if ('input' in w) {
      const on = (): void => once(0);
      elNow.addEventListener('input', on, true);
      cleanup.push(() => elNow.removeEventListener('input', on, true));
    } else if ('event' in w) {
      const on = (): void => once(EVENT_MS);
      doc.addEventListener(w.event, on);
      cleanup.push(() => doc.removeEventListener(w.event, on));
    } else {
      const read = (): unknown => {
        if ('check' in w) {
          try {
            return w.check(win);
          } catch {
            return false;
          }
        }
        try {
          return (JSON.parse(storageOf(win)?.getItem('kernwell:flags') ?? '{}') as Record<string, unknown>)[w.flag] ?? null;
        } catch {
          return null;
        }
      };
      const first = JSON.stringify(read());
      const t = setInterval(() => {
        const v = read();
        if ('check' in w ? v === true : JSON.stringify(v) !== first) once(0);
      }, POLL_MS);
      cleanup.push(() => clearInterval(t));
    }
  }

  function show(step: LessonStep, found: Element | null): void {
    target = found;
    card.hidden = spot.hidden = false;
    last = '';
    if (found) {
      try {
        found.scrollIntoView({ block: win.innerWidth < DOCK_W ? 'start' : 'center', inline: 'nearest' });
      } catch {
        /* an element that cannot scroll stays where it is */
      }
    }
    eyebrow.textContent = lesson.title + ' · step ' + (index + 1) + ' of ' + lesson.steps.length;
    title.textContent = step.title;
    text.textContent = step.text;
    go.classList.remove('done');
    if (step.wait && found) {
      go.textContent = 'Your turn';
      go.disabled = true;
      go.onclick = null;
      wait(step, found);
    } else {
      go.textContent = index === lesson.steps.length - 1 ? 'Finish' : 'Next';
      go.disabled = true;
      go.onclick = () => next();
      later(() => {
        go.disabled = false;
      }, NEXT_WAKE_MS);
    }
  }

  function find(step: LessonStep, tries: number): void {
    // nothing is lit while the step's element is being looked for
    if (tries === 0) card.hidden = spot.hidden = true;
    let found: Element | null = null;
    try {
      found = doc.querySelector(step.sel);
    } catch {
      found = null;
    }
    const visible = found && (found as HTMLElement).getClientRects().length > 0;
    if (visible || tries >= TRIES - 1) {
      show(step, visible ? found : null);
      return;
    }
    later(() => find(step, tries + 1), TRY_MS);
  }

  function next(): void {
    unwire();
    index++;
    if (index >= lesson.steps.length) finish();
    else find(lesson.steps[index], 0);
  }

  // ---- leaving and finishing ----
  function end(): void {
    if (ended) return;
    ended = true;
    unwire();
    for (const t of timers) clearTimeout(t);
    timers.clear();
    win.cancelAnimationFrame(frame);
    spot.remove();
    card.remove();
    doc.documentElement.classList.remove('tour-on');
    doc.removeEventListener('keydown', onKey);
  }

  function away(href: string): void {
    if (lesson.practice) {
      putBackNow(win);
      win.location.replace(href);
    } else {
      try {
        win.history.replaceState(win.history.state, '', href);
      } catch {
        /* the address keeps the lesson */
      }
    }
  }

  function leaveNow(): void {
    end();
    away(withoutTour(win.location.href));
  }

  function finish(): void {
    const at = now();
    const entry = recordPass(storageOf(win), lesson.id, { at, t: lesson.title, steps: lesson.steps.length, ms: at - started });
    let fresh: boolean | null = null;
    const stickers = (win as unknown as { PimStickers?: { flag?: (name: string) => unknown } }).PimStickers;
    if (stickers && typeof stickers.flag === 'function') {
      try {
        const r = stickers.flag('lesson-' + lesson.id);
        fresh = typeof r === 'boolean' ? r : null;
        if (lesson.flag) stickers.flag(lesson.flag);
      } catch {
        fresh = null;
      }
    }
    end();
    doneDialog(entry.at, fresh);
  }

  function doneDialog(at: number, fresh: boolean | null): void {
    const d = el(doc, 'dialog', 'tsheet tour-done');
    d.setAttribute('aria-labelledby', 'tourDoneTitle');
    const inner = el(doc, 'div', 'dlg-in');
    const h = el(doc, 'h2', '', 'now do it for real.');
    h.id = 'tourDoneTitle';
    inner.append(el(doc, 'p', 'eyebrow', 'Lesson done, every step right'), h, el(doc, 'p', '', 'Saved to your ledger.'));
    const date = new Date(at).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
    inner.append(el(doc, 'p', 'muted tour-ledger', lesson.title + ' · ' + date + ' · only you can see this'));
    if (fresh !== null) inner.append(el(doc, 'p', 'tour-sticker', fresh ? 'New sticker for your book.' : 'You have this sticker already. The ledger counts every pass.'));
    const real = el(doc, 'button', 'btn ink', 'Do it for real');
    real.type = 'button';
    const back = el(doc, 'button', 'btn', 'Back to tutorials');
    back.type = 'button';
    const row = el(doc, 'div', 'dlg-actions');
    row.append(back, real);
    inner.append(row);
    d.append(inner);
    doc.body.append(d);
    real.addEventListener('click', () => away(withoutTour(win.location.href)));
    back.addEventListener('click', () => {
      if (lesson.practice) putBackNow(win);
      win.location.assign(new URL('/tutorials.html', win.location.href).href);
    });
    try {
      d.showModal();
    } catch {
      d.setAttribute('open', '');
    }
    if (!lesson.practice) away(withoutTour(win.location.href));
  }

  function onKey(e: KeyboardEvent): void {
    if (e.key === 'Escape' && !doc.querySelector('dialog[open]')) leaveNow();
  }
  leave.addEventListener('click', leaveNow);
  doc.addEventListener('keydown', onKey);

  frame = win.requestAnimationFrame(follow);
  find(lesson.steps[index], 0);
  return { end };
}

/** Ends a practice lesson in place: the person's keys back, their font loaded, the backup gone. */
export function stopPractice(win: Window, run: Run | null): boolean {
  const store = storageOf(win);
  const b = readBackup(store);
  if (!b || b === 'bad') return false;
  run?.end();
  putBack(store, b);
  const { K } = studioOf(win);
  const text = b.keys['kernwell:v1'];
  setPractice(false, win);
  if (K) {
    try {
      K.load(text ?? JSON.stringify((K as unknown as { blank(): unknown }).blank()));
      win.document.dispatchEvent(new CustomEvent('kernwell:tab'));
    } catch {
      /* the key holds the font for the next load */
    }
  }
  dropBackup(store);
  try {
    win.history.replaceState(win.history.state, '', withoutTour(win.location.href));
  } catch {
    /* the address keeps the lesson */
  }
  return true;
}
