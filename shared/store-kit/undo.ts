// Undoable delete. A store hands back an undo function instead of asking, and
// clears what belonged to the deleted record a while later unless undone. The
// pending clearings are also noted in local storage, so that a clearing whose
// timer never ran (the page or the application closed) is done by the next
// page that opens the store.

import { type KeyStore, isRecord, readList, writeJson, removeKey } from './storage';

export const PURGE_MS = 9000;

export interface PurgeEntry {
  /** What is to be cleared ("versions", "doc", "face"). */
  kind: string;
  /** The record whose belongings are cleared. */
  id: string;
  /** When the clearing falls due, ms since the epoch. */
  due: number;
}

export interface PurgeJournal {
  add(entry: PurgeEntry): void;
  drop(kind: string, id: string): void;
  /** Entries due at `now` (all entries when now is Infinity). */
  due(now: number): PurgeEntry[];
}

export function purgeJournal(store: KeyStore | null, key: string): PurgeJournal {
  const read = (): PurgeEntry[] =>
    readList(store, key).filter(
      (e): e is PurgeEntry => isRecord(e) && typeof e.kind === 'string' && typeof e.id === 'string' && typeof e.due === 'number',
    );
  const write = (list: PurgeEntry[]) => {
    if (list.length) writeJson(store, key, list);
    else removeKey(store, key);
  };
  return {
    add(entry) {
      const list = read().filter((e) => !(e.kind === entry.kind && e.id === entry.id));
      list.push(entry);
      write(list);
    },
    drop(kind, id) {
      const list = read();
      const left = list.filter((e) => !(e.kind === kind && e.id === id));
      if (left.length !== list.length) write(left);
    },
    due(now) {
      return read().filter((e) => e.due <= now);
    },
  };
}

export interface Pending {
  /** Cancels the clearing; true when it had not run yet. */
  cancel(): boolean;
}

/**
 * Schedules `clear` after `ms`, noted in the journal until it has run
 * successfully (a failed clearing stays noted for the next open).
 */
export function schedulePurge(journal: PurgeJournal, entry: Omit<PurgeEntry, 'due'>, ms: number, now: number, clear: () => Promise<boolean>): Pending {
  let live = true;
  journal.add({ ...entry, due: now + ms });
  const timer = setTimeout(() => {
    if (!live) return;
    live = false;
    clear().then(
      (ok) => {
        if (ok) journal.drop(entry.kind, entry.id);
      },
      () => undefined,
    );
  }, ms);
  return {
    cancel() {
      if (!live) return false;
      live = false;
      clearTimeout(timer);
      journal.drop(entry.kind, entry.id);
      return true;
    },
  };
}

/** The document store's pending clearings: its deleted documents' media, and the built faces of deleted fonts. */
export const DOCS_PURGE_KEY = 'kernwell:docs:purge';
