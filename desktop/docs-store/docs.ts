// The document store: documents, the media placed in them and the built faces
// of the person's fonts, in IndexedDB "kernwell-docs"; documents fall back to
// local storage "kernwell:docs" when the database will not answer.

import type { DocRecord, FaceRecord, MediaFile, MediaRecord, PimDocsApi } from './types';
import { PAGES, ORDER } from './pages';
import { imageSize as pageImageSize, probeVideo as pageProbeVideo, scaledPicture, type VideoProbe } from './media';
import { makeId } from '../../shared/store-kit/ids';
import { sharedOpen, runTx, OPEN_LIMIT_MS, TX_LIMIT_MS, type TxWork, type StoreOptions } from '../../shared/store-kit/idb';
import { pageStorage, readList, writeJson, removeKey, isRecord, jsonCopy } from '../../shared/store-kit/storage';
import { purgeJournal, schedulePurge, PURGE_MS, DOCS_PURGE_KEY } from '../../shared/store-kit/undo';

export const DB_NAME = 'kernwell-docs';
export const DB_VERSION = 2;
export const LOCAL_KEY = 'kernwell:docs';
/** Documents deleted while the database did not answer: deleted from it at the next open. */
export const GONE_KEY = 'kernwell:docs:gone';
export const PURGE_KEY = DOCS_PURGE_KEY;
export const VIDEO_LIMIT = 200 * 1024 * 1024;

export const MSG_NO_ROOM = 'This computer is out of room for documents.';
export const MSG_SAVE_SLOW = 'Saving this document took too long. It stays open here and is saved again with the next change.';
export const MSG_TOO_LARGE_HERE = "The document store isn't answering, and this document is too large to keep without it. It stays open here.";
/** A document's write may take this much longer for every million characters it holds. */
const TX_PER_MILLION_MS = 1000;
/** Past this many characters a document is too large for the local list (a site's local storage holds a few million). */
const LOCAL_MOST = 1_000_000;
export const MSG_VIDEO_TOO_LARGE = 'That video is too large. A document can take one of up to 200 MB.';
export const MSG_VIDEO_WONT_PLAY = "That video won't play on this computer. MP4 and WebM videos are the surest.";

export const newDocId = (now = Date.now()) => makeId('d', 4, now);
export const newMediaId = (now = Date.now()) => makeId('m', 5, now);

export interface DocsOptions extends StoreOptions {  /** Where "pagehide" and "pageshow" arrive (the page's window); null for none. */
  target?: EventTarget | null;
  imageSize?: (file: Blob) => Promise<{ w: number; h: number }>;
  probeVideo?: (file: Blob) => Promise<VideoProbe>;
  /** Scales a picture larger than any export needs (null: kept as it is). */
  scalePicture?: (file: Blob, w: number, h: number) => Promise<{ blob: Blob; w: number; h: number } | null>;
}

type Doc = DocRecord;
const savedOf = (r: unknown) => (isRecord(r) && typeof r.savedAt === 'number' ? r.savedAt : 0);
const newestFirst = (a: Doc, b: Doc) => savedOf(b) - savedOf(a);
const isDoc = (v: unknown): v is Doc => isRecord(v) && typeof v.id === 'string' && v.id !== '';

export function createDocs(opts: DocsOptions = {}): PimDocsApi {
  const store = opts.storage === undefined ? pageStorage() : opts.storage;
  const now = opts.now ?? (() => Date.now());
  const txLimit = opts.txLimitMs ?? TX_LIMIT_MS;
  const purgeMs = opts.purgeMs ?? PURGE_MS;
  const measureImage = opts.imageSize ?? pageImageSize;
  const probe = opts.probeVideo ?? pageProbeVideo;
  const scalePicture = opts.scalePicture ?? (typeof document === 'undefined' ? async () => null : scaledPicture);
  const journal = purgeJournal(store, PURGE_KEY);
  let away = false;
  /** A document went to the local list on this page: merge it at the next call that reaches the database. */
  let localPending = false;

  const conn = sharedOpen({
    factory: opts.indexedDB ?? (() => (globalThis as { indexedDB?: IDBFactory }).indexedDB),
    name: DB_NAME,
    version: DB_VERSION,
    stores: ['docs', 'faces', 'media'],
    limitMs: opts.openLimitMs ?? OPEN_LIMIT_MS,
    ready: async (db) => {
      localPending = false;
      await mergeLocal(db).catch(() => (localPending = true));
      await sweep(db).catch(() => undefined);
    },
  });

  const target = opts.target === undefined ? (typeof window !== 'undefined' ? window : null) : opts.target;
  target?.addEventListener('pagehide', () => {
    away = true;
    conn.close();
  });
  target?.addEventListener('pageshow', () => {
    away = false;
  });

  async function database(): Promise<IDBDatabase> {
    if (away) throw new Error('away');
    const db = await conn.get();
    if (localPending) {
      localPending = false;
      await mergeLocal(db).catch(() => (localPending = true));
    }
    return db;
  }

  const tx = async <T>(name: string, mode: IDBTransactionMode, work: TxWork<T>, limit = txLimit): Promise<T> => runTx<T>(await database(), name, mode, work, limit);

  // ---- the local list ----

  const readLocal = (): Doc[] => readList(store, LOCAL_KEY).filter(isDoc);
  const writeLocal = (list: Doc[]) => (list.length ? writeJson(store, LOCAL_KEY, list) : removeKey(store, LOCAL_KEY));
  const readGone = (): string[] => readList(store, GONE_KEY).filter((x): x is string => typeof x === 'string');
  const writeGone = (ids: string[]) => (ids.length ? writeJson(store, GONE_KEY, ids) : removeKey(store, GONE_KEY));
  const dropGone = (id: string) => {
    const gone = readGone();
    if (gone.includes(id)) writeGone(gone.filter((g) => g !== id));
  };

  /**
   * Documents kept in the local list while the database did not answer go into
   * it (the newer `savedAt` wins; the database keeps a tie), and documents
   * deleted meanwhile are deleted from it.
   */
  async function mergeLocal(db: IDBDatabase): Promise<void> {
    const local = readLocal();
    const gone = readGone();
    if (!local.length && !gone.length) return;
    const goneSet = new Set(gone);
    await runTx(db, 'docs', 'readwrite', (os) => {
      for (const id of gone) os.delete(id);
      for (const doc of local) {
        if (goneSet.has(doc.id)) continue;
        const req = os.get(doc.id);
        req.onsuccess = () => {
          if (!isRecord(req.result) || savedOf(req.result) < savedOf(doc)) os.put(doc);
        };
      }
    }, txLimit);
    // Only what was merged leaves the local list (another page may have added since).
    const merged = new Set(local.map((d) => d.id + '@' + savedOf(d)));
    writeLocal(readLocal().filter((d) => !merged.has(d.id + '@' + savedOf(d))));
    writeGone(readGone().filter((g) => !goneSet.has(g)));
  }

  /** Clearings that fell due while no page was left to run them. */
  async function sweep(db: IDBDatabase): Promise<void> {
    for (const e of journal.due(now())) {
      if (e.kind === 'doc') {
        let back: boolean;
        try {
          back = isRecord(await runTx<unknown>(db, 'docs', 'readonly', (os) => os.get(e.id), txLimit));
        } catch {
          continue;
        }
        if (back || (await clearMedia(db, e.id, []))) journal.drop(e.kind, e.id);
      } else if (e.kind === 'face') {
        try {
          await runTx(db, 'faces', 'readwrite', (os) => os.delete(e.id), txLimit);
          journal.drop(e.kind, e.id);
        } catch {
          /* next open */
        }
      }
    }
  }

  async function clearMedia(db: IDBDatabase | null, docId: string, keep: readonly string[]): Promise<boolean> {
    try {
      const d = db ?? (await database());
      const keepSet = new Set(keep);
      await runTx(d, 'media', 'readwrite', (os) => {
        const req = os.openCursor();
        req.onsuccess = () => {
          const c = req.result;
          if (!c) return;
          const m = c.value as unknown;
          if (isRecord(m) && m.doc === docId && !keepSet.has(String(m.id))) c.delete();
          c.continue();
        };
      }, txLimit);
      return true;
    } catch {
      return false;
    }
  }

  // ---- documents ----

  async function all(): Promise<Doc[]> {
    let rows: Doc[];
    try {
      rows = (await tx<unknown[]>('docs', 'readonly', (os) => os.getAll())).filter(isDoc);
    } catch {
      rows = readLocal();
    }
    return rows.sort(newestFirst);
  }

  /** A document, or null when it is not kept; fails when the database cannot answer and the local list lacks it. */
  async function read(id: string): Promise<Doc | null> {
    try {
      const r = await tx<unknown>('docs', 'readonly', (os) => os.get(String(id)));
      return isDoc(r) ? r : null;
    } catch (err) {
      const local = readLocal().find((d) => d.id === id);
      if (local) return local;
      throw err;
    }
  }

  async function get(id: string): Promise<Doc | null> {
    try {
      return await read(id);
    } catch {
      return null;
    }
  }

  function keepLocally(copy: Doc): void {
    const list = readLocal().filter((d) => d.id !== copy.id);
    list.push(copy);
    if (!writeJson(store, LOCAL_KEY, list)) throw new Error(MSG_NO_ROOM);
    dropGone(copy.id);
    localPending = true;
  }

  /**
   * Keeps a document in the database, or in the local list when the database
   * fails. When both fail, the error says why the database failed: out of
   * room, too slow, or not answering with a document too large for the list.
   */
  async function put(doc: Partial<Doc> & Record<string, unknown>): Promise<Doc> {
    if (typeof doc.id !== 'string' || !doc.id) doc.id = newDocId(now());
    const text = JSON.stringify(doc);
    const copy = JSON.parse(text) as Doc;
    if (away) return copy;
    try {
      await tx('docs', 'readwrite', (os) => os.put(copy), txLimit + Math.floor(text.length / 1e6) * TX_PER_MILLION_MS);
      dropGone(copy.id);
    } catch (err) {
      try {
        keepLocally(copy);
      } catch {
        const name = (err as { name?: unknown } | null)?.name;
        const message = (err as { message?: unknown } | null)?.message;
        if (name === 'QuotaExceededError') throw new Error(MSG_NO_ROOM);
        if (message === 'slow') throw new Error(MSG_SAVE_SLOW);
        throw new Error(text.length > LOCAL_MOST ? MSG_TOO_LARGE_HERE : MSG_NO_ROOM);
      }
    }
    return copy;
  }

  async function rename(id: string, name: string): Promise<Doc | null> {
    const clean = String(name ?? '').trim().slice(0, 80) || 'Untitled';
    const rec = await get(id);
    if (!rec) return null;
    rec.name = clean;
    rec.named = true;
    return put(rec);
  }

  async function duplicate(id: string): Promise<Doc | null> {
    const rec = await get(id);
    if (!rec) return null;
    const copy = jsonCopy(rec);
    const t = now();
    copy.id = newDocId(t);
    copy.name = ((typeof rec.name === 'string' && rec.name) || 'Untitled') + ' copy';
    copy.named = true;
    copy.createdAt = t;
    copy.savedAt = t;
    const layers = Array.isArray(copy.layers) ? copy.layers : [];
    await Promise.all(
      layers.map(async (layer) => {
        if (!isRecord(layer) || typeof layer.media !== 'string' || !layer.media) return;
        const m = await media.get(layer.media);
        if (!m) return;
        const mid = newMediaId(now());
        layer.media = mid;
        try {
          await tx('media', 'readwrite', (os) => os.put({ ...m, id: mid, doc: copy.id }));
        } catch {
          /* the copy's picture shows as missing */
        }
      }),
    );
    return put(copy);
  }

  async function remove(id: string): Promise<() => Promise<void>> {
    const held = await get(id);
    try {
      await tx('docs', 'readwrite', (os) => os.delete(String(id)));
      const local = readLocal();
      if (local.some((d) => d.id === id)) writeLocal(local.filter((d) => d.id !== id));
    } catch {
      writeLocal(readLocal().filter((d) => d.id !== id));
      const gone = readGone();
      if (!gone.includes(id)) writeGone([...gone, id]);
      localPending = true;
    }
    const pending = schedulePurge(journal, { kind: 'doc', id }, purgeMs, now(), () => clearMedia(null, id, []));
    let undone = false;
    return async () => {
      pending.cancel();
      if (undone || !held) return;
      undone = true;
      await put(held);
    };
  }

  // ---- media and faces ----

  const media: PimDocsApi['media'] = {
    async put(file: MediaFile, docId: string): Promise<MediaRecord> {
      const type = file.type || 'application/octet-stream';
      const video = type.startsWith('video/');
      if (video && file.size > VIDEO_LIMIT) throw new Error(MSG_VIDEO_TOO_LARGE);
      const bytes = await file.arrayBuffer();
      const name = (typeof file.name === 'string' && file.name ? file.name : video ? 'video' : 'image').slice(0, 120);
      let rec: MediaRecord;
      if (video) {
        let p: VideoProbe;
        try {
          p = await probe(file);
        } catch {
          throw new Error(MSG_VIDEO_WONT_PLAY);
        }
        rec = { id: newMediaId(now()), doc: docId, type, name, w: p.w, h: p.h, bytes, at: now(), dur: Number.isFinite(p.dur) ? p.dur : 0, poster: p.poster, posterType: 'image/jpeg' };
      } else {
        let size = { w: 0, h: 0 };
        try {
          size = await measureImage(file);
        } catch {
          /* kept at 0 × 0 */
        }
        rec = { id: newMediaId(now()), doc: docId, type, name, w: size.w, h: size.h, bytes, at: now() };
        // A picture larger than any export needs is drawn from a scaled copy; its own file stays with it.
        const scaled = await scalePicture(file, size.w, size.h);
        if (scaled) rec = { ...rec, w: scaled.w, h: scaled.h, bytes: await scaled.blob.arrayBuffer(), original: { w: size.w, h: size.h, bytes } };
      }
      await tx('media', 'readwrite', (os) => os.put(rec));
      return rec;
    },
    async get(id: string): Promise<MediaRecord | null> {
      try {
        const r = await tx<unknown>('media', 'readonly', (os) => os.get(String(id)));
        return isRecord(r) && typeof r.id === 'string' ? (r as unknown as MediaRecord) : null;
      } catch {
        return null;
      }
    },
    async clear(docId: string, keep: readonly string[] = []): Promise<void> {
      await clearMedia(null, docId, Array.isArray(keep) ? keep : []);
    },
  };

  const faces: PimDocsApi['faces'] = {
    async get(pid: string, stamp: number): Promise<ArrayBuffer | null> {
      try {
        const r = await tx<unknown>('faces', 'readonly', (os) => os.get(String(pid)));
        return isRecord(r) && r.stamp === stamp && r.otf instanceof ArrayBuffer ? r.otf : null;
      } catch {
        return null;
      }
    },
    async put(pid: string, stamp: number, bytes: ArrayBuffer | ArrayBufferView): Promise<void> {
      try {
        const otf = ArrayBuffer.isView(bytes)
          ? (bytes.buffer as ArrayBuffer).slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)
          : bytes.slice(0);
        const rec: FaceRecord = { id: String(pid), stamp, otf, at: now() };
        await tx('faces', 'readwrite', (os) => os.put(rec));
      } catch {
        /* a face is only a cache */
      }
    },
  };

  return {
    PAGES,
    ORDER,
    newId: () => newDocId(now()),
    close: () => conn.close(),
    all,
    get,
    read,
    put,
    rename,
    duplicate,
    remove,
    media,
    faces,
  };
}

/** Publishes the document store on this page's window (once). */
export function installDocs(): PimDocsApi {
  const w = window as unknown as { PimDocs?: PimDocsApi };
  if (!w.PimDocs) w.PimDocs = createDocs();
  return w.PimDocs;
}
