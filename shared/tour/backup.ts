// Setting the person's own studio keys aside for a practice lesson, and putting
// them back: at every page load that runs no lesson (or another one), on leaving
// and on finishing.
import { practiceOf } from '../library/project';
import type { TourBackup } from './types';

export const BACKUP_KEY = 'kernwell:tour-backup';
export const ASIDE_KEY = 'kernwell:backup:tour-backup';
export const PRACTICE_KEYS = ['kernwell:v1', 'kernwell:tabs', 'kernwell:tab', 'kernwell:versions', 'kernwell:step'] as const;

export function storageOf(win: Window): Storage | null {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}

/** The stored backup; "bad" when it is there but unreadable. */
export function readBackup(store: Storage | null): TourBackup | 'bad' | null {
  let text: string | null = null;
  try {
    text = store?.getItem(BACKUP_KEY) ?? null;
  } catch {
    return null;
  }
  if (text === null) return null;
  try {
    const b = JSON.parse(text) as Partial<TourBackup>;
    if (!b || typeof b !== 'object' || typeof b.id !== 'string' || !b.keys || typeof b.keys !== 'object') return 'bad';
    const keys: Record<string, string | null> = {};
    for (const k of PRACTICE_KEYS) {
      const v = (b.keys as Record<string, unknown>)[k];
      if (v !== null && typeof v !== 'string') return 'bad';
      keys[k] = v;
    }
    return { id: b.id, at: Number(b.at) || 0, keys };
  } catch {
    return 'bad';
  }
}

/** Puts every practice key back as the backup holds it (absent ones removed). */
export function putBack(store: Storage | null, b: TourBackup): void {
  if (!store) return;
  for (const k of PRACTICE_KEYS) {
    try {
      const v = b.keys[k];
      if (v === null || v === undefined) store.removeItem(k);
      else store.setItem(k, v);
    } catch {
      /* the next page load tries again: the backup stays until it works */
    }
  }
}

export function dropBackup(store: Storage | null): void {
  try {
    store?.removeItem(BACKUP_KEY);
  } catch {
    /* tried again at the next load */
  }
}

/** Saves the practice keys for lesson `id`, then reads them back; false when the copy is not whole. */
export function writeBackup(store: Storage | null, id: string, now: number): boolean {
  if (!store) return false;
  try {
    const keys: Record<string, string | null> = {};
    for (const k of PRACTICE_KEYS) keys[k] = store.getItem(k);
    const text = JSON.stringify({ id, at: now, keys } satisfies TourBackup);
    store.setItem(BACKUP_KEY, text);
    if (store.getItem(BACKUP_KEY) !== text) throw new Error('not kept');
    return true;
  } catch {
    dropBackup(store);
    return false;
  }
}

/**
 * At page load, before the studio reads storage: a backup left by a lesson that
 * this page does not run puts the person's keys back and goes. An unreadable one
 * is set aside, whole, and the keys are left as they are.
 */
export function restoreAtLoad(store: Storage | null, running: string | null): 'restored' | 'kept' | 'aside' | 'none' {
  const b = readBackup(store);
  if (b === null) return 'none';
  if (b === 'bad') {
    try {
      store?.setItem(ASIDE_KEY, store.getItem(BACKUP_KEY) ?? '');
    } catch {
      /* nothing more can be done with it */
    }
    dropBackup(store);
    return 'aside';
  }
  if (running && b.id === running) return 'kept';
  putBack(store, b);
  dropBackup(store);
  return 'restored';
}

/**
 * At a page's or the application's start: the person's keys are put back from a
 * backup the running lesson (if any) does not own, and a practice copy still in
 * the working key whose lesson is not running is dropped. The person's own font
 * was kept in the library before the lesson began.
 */
export function settleAtStart(store: Storage | null, running: string | null): void {
  restoreAtLoad(store, running);
  let text: string | null = null;
  try {
    text = store?.getItem(PRACTICE_KEYS[0]) ?? null;
  } catch {
    return;
  }
  if (text === null || !text.includes('"practice"')) return;
  let lesson: string | null = null;
  try {
    lesson = practiceOf(JSON.parse(text));
  } catch {
    return;
  }
  if (!lesson || lesson === running) return;
  try {
    store?.removeItem(PRACTICE_KEYS[0]);
  } catch {
    /* tried again at the next start */
  }
}
