// The font library: every font project on this computer (IndexedDB "kernwell"),
// the working project the studio edits (local storage "kernwell:v1"), named
// versions, and the jar of takes from the draw.

import type { FontProject, JarRecord, LibraryRecord, PimLibraryApi, VersionRecord } from './types';
import { drawnCount, practiceOf } from './project';
import { makeId } from '../store-kit/ids';
import { sharedOpen, runTx, OPEN_LIMIT_MS, TX_LIMIT_MS, type StoreOptions } from '../store-kit/idb';
import { pageStorage, readText, readList, writeJson, removeKey, isRecord, jsonCopy } from '../store-kit/storage';
import { purgeJournal, schedulePurge, PURGE_MS, DOCS_PURGE_KEY } from '../store-kit/undo';

export const DB_NAME = 'kernwell';
export const DB_VERSION = 3;
export const WORKING_KEY = 'kernwell:v1';
export const JAR_KEY = 'kernwell:jar';
/** Version clearings still to run after a delete. */
export const PURGE_KEY = 'kernwell:library:purge';
/** Built faces the document store drops for deleted fonts (read by the document store). */
export const FACE_PURGE_KEY = DOCS_PURGE_KEY;

export const MSG_GONE_FONT = 'That font is not on this device.';
export const MSG_GONE_VERSION = 'That version is gone.';
export const MSG_NO_ROOM = 'This browser is out of room.';

export const newPid = (now = Date.now()) => makeId('p', 4, now);
export const newVersionId = (now = Date.now()) => makeId('v', 4, now);
export const newTakeId = (now = Date.now()) => makeId('j', 3, now);

export type LibraryOptions = StoreOptions;

/** The library record a project is kept as. */
export function recordOf(project: FontProject, id: string, now: number): LibraryRecord {
  const name = typeof project.name === 'string' && project.name.trim() ? project.name : 'Untitled';
  return {
    id,
    name,
    savedAt: typeof project.savedAt === 'number' ? project.savedAt : now,
    drawn: drawnCount(project),
    data: project,
  };
}

/** A stored record as callers may use it; damaged fields are read as their defaults, never written back. */
function readRecord(raw: unknown): LibraryRecord | null {
  if (!isRecord(raw) || typeof raw.id !== 'string') return null;
  const data = (isRecord(raw.data) ? raw.data : {}) as FontProject;
  const name = typeof raw.name === 'string' && raw.name ? raw.name : typeof data.name === 'string' && data.name.trim() ? data.name : 'Untitled';
  const savedAt = typeof raw.savedAt === 'number' ? raw.savedAt : typeof data.savedAt === 'number' ? data.savedAt : 0;
  const drawn = typeof raw.drawn === 'number' && Number.isFinite(raw.drawn) ? raw.drawn : drawnCount(data);
  return { ...raw, id: raw.id, name, savedAt, drawn, data } as LibraryRecord;
}

function readVersion(raw: unknown): VersionRecord | null {
  if (!isRecord(raw) || typeof raw.id !== 'string') return null;
  return {
    ...raw,
    id: raw.id,
    pid: typeof raw.pid === 'string' ? raw.pid : '',
    name: typeof raw.name === 'string' ? raw.name : '',
    at: typeof raw.at === 'number' ? raw.at : 0,
    drawn: typeof raw.drawn === 'number' ? raw.drawn : 0,
    data: typeof raw.data === 'string' ? raw.data : '',
  } as VersionRecord;
}

const savedOf = (r: { savedAt?: unknown } | null | undefined) => (r && typeof r.savedAt === 'number' ? r.savedAt : 0);

export function createLibrary(opts: LibraryOptions = {}): PimLibraryApi {
  const store = opts.storage === undefined ? pageStorage() : opts.storage;
  const now = opts.now ?? (() => Date.now());
  const txLimit = opts.txLimitMs ?? TX_LIMIT_MS;
  const purgeMs = opts.purgeMs ?? PURGE_MS;
  const journal = purgeJournal(store, PURGE_KEY);
  const faceJournal = purgeJournal(store, FACE_PURGE_KEY);

  const conn = sharedOpen({
    factory: opts.indexedDB ?? (() => (globalThis as { indexedDB?: IDBFactory }).indexedDB),
    name: DB_NAME,
    version: DB_VERSION,
    stores: ['versions', 'projects', 'jar'],
    limitMs: opts.openLimitMs ?? OPEN_LIMIT_MS,
    ready: (db) => sweep(db),
  });

  const tx = async <T>(name: string, mode: IDBTransactionMode, work: Parameters<typeof runTx<T>>[3]): Promise<T> =>
    runTx<T>(await conn.get(), name, mode, work, txLimit);

  // ---- the working key ----

  function current(): FontProject | null {
    const text = readText(store, WORKING_KEY);
    if (text == null) return null;
    try {
      const v: unknown = JSON.parse(text);
      return isRecord(v) ? (v as FontProject) : null;
    } catch {
      return null;
    }
  }

  const writeWorking = (project: FontProject) => writeJson(store, WORKING_KEY, project);

  /** The freshest copy of a stored project: the working copy when it is this project and at least as new. */
  function freshest(rec: LibraryRecord | null, id: string): LibraryRecord | null {
    const cur = current();
    if (!cur || cur.pid !== id || practiceOf(cur)) return rec;
    if (!rec) return drawnCount(cur) > 0 || (cur.name ?? '').trim() ? recordOf(cur, id, now()) : null;
    return savedOf(cur) >= savedOf(rec) ? recordOf(cur, id, now()) : rec;
  }

  // ---- clearing versions of deleted projects ----

  async function clearVersions(db: IDBDatabase | null, pid: string): Promise<boolean> {
    try {
      const d = db ?? (await conn.get());
      await runTx(d, 'versions', 'readwrite', (os) => {
        const req = os.openCursor();
        req.onsuccess = () => {
          const c = req.result;
          if (!c) return;
          if (isRecord(c.value) && c.value.pid === pid) c.delete();
          c.continue();
        };
      }, txLimit);
      faceJournal.add({ kind: 'face', id: pid, due: now() });
      return true;
    } catch {
      return false;
    }
  }

  /** At each fresh open: clearings that fell due while no page was left to run them. */
  async function sweep(db: IDBDatabase): Promise<void> {
    const due = journal.due(now()).filter((e) => e.kind === 'versions');
    for (const e of due) {
      let back = false;
      try {
        back = (await runTx<unknown>(db, 'projects', 'readonly', (os) => os.get(e.id), txLimit)) !== undefined;
      } catch {
        continue;
      }
      if (back || (await clearVersions(db, e.id))) journal.drop(e.kind, e.id);
    }
  }

  // ---- projects ----

  async function put(project: FontProject | null | undefined): Promise<LibraryRecord | null> {
    if (!isRecord(project) || practiceOf(project)) return null;
    if (drawnCount(project) === 0 && !(typeof project.name === 'string' && project.name.trim())) return null;
    if (typeof project.pid !== 'string' || !project.pid) project.pid = newPid(now());
    const rec = recordOf(project, project.pid, now());
    await tx('projects', 'readwrite', (os) => os.put(rec));
    return rec;
  }

  async function get(id: string): Promise<LibraryRecord | undefined> {
    const raw = await tx<unknown>('projects', 'readonly', (os) => os.get(String(id)));
    return readRecord(raw) ?? undefined;
  }

  async function all(): Promise<LibraryRecord[]> {
    let rows: LibraryRecord[];
    try {
      const raw = await tx<unknown[]>('projects', 'readonly', (os) => os.getAll());
      rows = [];
      for (const r of raw) {
        const rec = readRecord(r);
        if (rec && !practiceOf(rec.data)) rows.push(rec);
      }
    } catch {
      const cur = current();
      if (!cur || drawnCount(cur) === 0 || practiceOf(cur)) return [];
      return [recordOf(cur, typeof cur.pid === 'string' && cur.pid ? cur.pid : 'local', now())];
    }
    const cur = current();
    if (cur && drawnCount(cur) > 0 && !practiceOf(cur)) {
      if (typeof cur.pid !== 'string' || !cur.pid) {
        cur.pid = newPid(now());
        writeWorking(cur);
      }
      const rec = recordOf(cur, cur.pid, now());
      const i = rows.findIndex((r) => r.id === cur.pid);
      if (i < 0) rows.push(rec);
      else if (savedOf(rows[i]) < rec.savedAt) {
        rows[i] = rec;
        put(cur).catch(() => undefined);
      } else if (savedOf(rows[i]) === rec.savedAt) rows[i] = rec;
    }
    rows.sort((a, b) => savedOf(b) - savedOf(a));
    return rows;
  }

  /** Keeps the working project before it is replaced; a failure stops the caller. */
  async function keepWorking(): Promise<void> {
    const cur = current();
    if (cur) await put(cur);
  }

  async function open(id: string): Promise<LibraryRecord> {
    await keepWorking();
    const rec = await get(id);
    if (!rec) throw new Error(MSG_GONE_FONT);
    rec.data.pid = rec.id;
    if (!writeWorking(rec.data)) throw new Error(MSG_NO_ROOM);
    return rec;
  }

  async function rename(id: string, name: string): Promise<void> {
    const clean = String(name ?? '').trim().slice(0, 60) || 'Untitled';
    const rec = await get(id);
    if (!rec) return;
    rec.name = clean;
    rec.data.name = clean;
    const cur = current();
    if (cur && cur.pid === id) {
      cur.name = clean;
      writeWorking(cur);
    }
    await tx('projects', 'readwrite', (os) => os.put(rec));
  }

  async function duplicate(id: string): Promise<LibraryRecord | null> {
    const rec = freshest((await get(id)) ?? null, id);
    if (!rec) return null;
    const data = jsonCopy(rec.data);
    data.pid = newPid(now());
    data.name = (rec.name || 'Untitled') + ' copy';
    data.savedAt = now();
    return put(data);
  }

  async function remove(id: string): Promise<() => Promise<void>> {
    const wasWorking = current()?.pid === id;
    const held = freshest((await get(id)) ?? null, id);
    await tx('projects', 'readwrite', (os) => os.delete(id));
    if (wasWorking) removeKey(store, WORKING_KEY);
    const pending = schedulePurge(journal, { kind: 'versions', id }, purgeMs, now(), () => clearVersions(null, id));
    let undone = false;
    return async () => {
      pending.cancel();
      if (undone || !held) return;
      undone = true;
      if (wasWorking) {
        // Never overwrite another project that became the working one meanwhile.
        const cur = current();
        if (!cur || cur.pid === id) writeWorking(held.data);
      }
      await tx('projects', 'readwrite', (os) => os.put(held));
    };
  }

  async function startNew(): Promise<void> {
    await keepWorking();
    removeKey(store, WORKING_KEY);
  }

  async function versions(pid?: string): Promise<VersionRecord[]> {
    const raw = await tx<unknown[]>('versions', 'readonly', (os) => os.getAll());
    const out: VersionRecord[] = [];
    for (const r of raw) {
      const v = readVersion(r);
      if (v && (!pid || v.pid === pid)) out.push(v);
    }
    out.sort((a, b) => b.at - a.at);
    return out;
  }

  async function restore(versionId: string): Promise<LibraryRecord> {
    const ver = readVersion(await tx<unknown>('versions', 'readonly', (os) => os.get(String(versionId))));
    if (!ver) throw new Error(MSG_GONE_VERSION);
    let data: FontProject;
    try {
      const parsed: unknown = JSON.parse(ver.data);
      if (!isRecord(parsed)) throw new Error('not a project');
      data = parsed as FontProject;
    } catch {
      throw new Error(MSG_GONE_VERSION);
    }
    const pid = ver.pid || (typeof data.pid === 'string' && data.pid) || newPid(now());
    data.pid = pid;
    data.savedAt = now();

    const cur = current();
    // Another working project is kept before it is replaced.
    if (cur && cur.pid !== pid) await put(cur);
    const stored = (await get(pid)) ?? null;
    const before = stored ? freshest(stored, pid) : null;
    if (before) {
      const keep: VersionRecord = {
        id: newVersionId(now()),
        pid,
        name: 'Before restoring ' + (ver.name || 'a version'),
        at: now(),
        drawn: drawnCount(before.data),
        data: JSON.stringify(before.data),
      };
      await tx('versions', 'readwrite', (os) => os.put(keep));
    } else if (cur && cur.pid === pid && (drawnCount(cur) > 0 || (cur.name ?? '').trim())) {
      // The working copy was never kept: keep it before the restore replaces it.
      await put(cur);
      const keep: VersionRecord = {
        id: newVersionId(now()),
        pid,
        name: 'Before restoring ' + (ver.name || 'a version'),
        at: now(),
        drawn: drawnCount(cur),
        data: JSON.stringify(cur),
      };
      await tx('versions', 'readwrite', (os) => os.put(keep));
    }
    if (!writeWorking(data)) throw new Error(MSG_NO_ROOM);
    return (await put(data)) ?? recordOf(data, pid, now());
  }

  async function removeVersion(versionId: string): Promise<void> {
    await tx('versions', 'readwrite', (os) => os.delete(String(versionId)));
  }

  // ---- the jar ----

  const readJarLocal = (): JarRecord[] => readList(store, JAR_KEY).filter((t): t is JarRecord => isRecord(t) && typeof t.id === 'string');

  const jar = {
    async all(): Promise<JarRecord[]> {
      let inDb: JarRecord[];
      try {
        inDb = (await tx<unknown[]>('jar', 'readonly', (os) => os.getAll())).filter((t): t is JarRecord => isRecord(t) && typeof t.id === 'string');
      } catch {
        return readJarLocal();
      }
      const local = readJarLocal();
      if (!local.length) return inDb;
      const have = new Set(inDb.map((t) => t.id));
      const moved = local.filter((t) => !have.has(t.id));
      let ok = true;
      try {
        await tx('jar', 'readwrite', (os) => {
          for (const t of moved) os.put(t);
        });
      } catch {
        ok = false;
      }
      if (ok) removeKey(store, JAR_KEY);
      return inDb.concat(moved);
    },
    async put(take: JarRecord): Promise<JarRecord> {
      try {
        await tx('jar', 'readwrite', (os) => os.put(take));
        return take;
      } catch {
        const list = readJarLocal().filter((t) => t.id !== take.id);
        list.push(take);
        if (!writeJson(store, JAR_KEY, list)) throw new Error('full');
        return take;
      }
    },
    async del(id: string): Promise<void> {
      const list = readJarLocal();
      const left = list.filter((t) => t.id !== id);
      if (left.length !== list.length) {
        if (left.length) writeJson(store, JAR_KEY, left);
        else removeKey(store, JAR_KEY);
      }
      try {
        await tx('jar', 'readwrite', (os) => os.delete(String(id)));
      } catch {
        /* ignored */
      }
    },
  };

  return {
    drawn: (project) => drawnCount(project),
    current,
    put,
    all,
    get,
    open,
    rename,
    duplicate,
    remove,
    startNew,
    versions,
    restore,
    removeVersion,
    db: () => conn.get(),
    jar,
  };
}

/** Publishes the library on this page's window (once). */
export function installLibrary(): PimLibraryApi {
  const w = window as unknown as { PimLibrary?: PimLibraryApi };
  if (!w.PimLibrary) w.PimLibrary = createLibrary();
  return w.PimLibrary;
}

