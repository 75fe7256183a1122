// The animation store: one local storage list, "kernwell:motions", shared with
// the motion playground, which adds records without ids; the store adopts them
// the first time it reads the list.

import type { MotionRecord, PimMotionsApi } from './types';
import { makeId } from '../../shared/store-kit/ids';
import { type KeyStore, pageStorage, readList, writeJson, isRecord, jsonCopy } from '../../shared/store-kit/storage';

export const KEY = 'kernwell:motions';
export const MSG_NO_ROOM = 'This computer is out of room for animations.';

export const newMotionId = (now = Date.now()) => makeId('a', 4, now);

export function motionDefaults(): Omit<MotionRecord, 'id' | 'at' | 'savedAt'> {
  return { name: '', words: 'move', preset: 'write', duration: 1600, stagger: 60, ease: 'smooth', loop: false, font: 'display' };
}

/** Name trimmed, else words trimmed, else "Untitled". */
export function titleOf(record: Partial<MotionRecord> | null | undefined): string {
  const name = record && typeof record.name === 'string' ? record.name.trim() : '';
  if (name) return name;
  const words = record && typeof record.words === 'string' ? record.words.trim() : '';
  return words || 'Untitled';
}

export interface MotionsOptions {
  storage?: KeyStore | null;
  now?: () => number;
}

type Rec = MotionRecord;

export function createMotions(opts: MotionsOptions = {}): PimMotionsApi {
  const store = opts.storage === undefined ? pageStorage() : opts.storage;
  const now = opts.now ?? (() => Date.now());

  /**
   * The stored list as it stands (entries that are not objects stay where they
   * are, unread), with its records adopted: an id for each record without one
   * (written back at once), and a `savedAt` taken from `at` or now.
   */
  function read(): { list: unknown[]; recs: Rec[] } {
    const list = readList(store, KEY);
    const recs: Rec[] = [];
    let gaveIds = false;
    const t = now();
    for (const e of list) {
      if (!isRecord(e)) continue;
      if (typeof e.id !== 'string' || !e.id) {
        e.id = newMotionId(t);
        gaveIds = true;
      }
      if (typeof e.savedAt !== 'number') e.savedAt = typeof e.at === 'number' ? e.at : t;
      recs.push(e as Rec);
    }
    if (gaveIds) writeJson(store, KEY, list);
    return { list, recs };
  }

  const write = (list: unknown[]) => writeJson(store, KEY, list);
  const indexOf = (list: unknown[], id: string) => list.findIndex((e) => isRecord(e) && e.id === id);

  return {
    KEY,
    titleOf,
    all() {
      return read()
        .recs.map((r) => jsonCopy(r))
        .sort((a, b) => (typeof b.savedAt === 'number' ? b.savedAt : 0) - (typeof a.savedAt === 'number' ? a.savedAt : 0));
    },
    get(id) {
      const r = read().recs.find((x) => x.id === id);
      return r ? jsonCopy(r) : null;
    },
    create(fields = {}) {
      const { list } = read();
      const t = now();
      const given = isRecord(fields) ? jsonCopy(fields) : {};
      const rec: Rec = { ...motionDefaults(), ...given, id: newMotionId(t), at: t, savedAt: t } as Rec;
      list.unshift(rec);
      if (!write(list)) throw new Error(MSG_NO_ROOM);
      return jsonCopy(rec);
    },
    put(record) {
      if (!isRecord(record) || typeof record.id !== 'string' || !record.id) return false;
      const { list } = read();
      const copy = jsonCopy(record) as Rec;
      copy.savedAt = now();
      const i = indexOf(list, copy.id);
      if (i >= 0) list[i] = copy;
      else list.unshift(copy);
      return write(list);
    },
    rename(id, name) {
      const { list } = read();
      const i = indexOf(list, id);
      if (i < 0) return false;
      (list[i] as Rec).name = String(name ?? '').trim().slice(0, 80);
      return write(list);
    },
    duplicate(id) {
      const { list, recs } = read();
      const src = recs.find((r) => r.id === id);
      if (!src) return null;
      const t = now();
      const copy: Rec = { ...jsonCopy(src), id: newMotionId(t), name: titleOf(src) + ' copy', at: t, savedAt: t };
      list.unshift(copy);
      return write(list) ? jsonCopy(copy) : null;
    },
    remove(id) {
      const { list } = read();
      const i = indexOf(list, id);
      if (i < 0) return () => false;
      const held = jsonCopy(list[i] as Rec);
      list.splice(i, 1);
      write(list);
      return () => {
        const now2 = read().list;
        if (indexOf(now2, id) >= 0) return true;
        now2.unshift(jsonCopy(held));
        return write(now2);
      };
    },
  };
}

/** Publishes the animation store on this page's window (once). */
export function installMotions(): PimMotionsApi {
  const w = window as unknown as { PimMotions?: PimMotionsApi };
  if (!w.PimMotions) w.PimMotions = createMotions();
  return w.PimMotions;
}
