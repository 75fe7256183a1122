// One shared IndexedDB connection per page and store, opened with a give-up
// limit, stepping aside when another page opens a newer version; and
// transactions on one store that settle when they complete, fail with their
// own error, or fail with "slow" when they take too long.

import type { KeyStore } from './storage';

export const OPEN_LIMIT_MS = 3500;
export const TX_LIMIT_MS = 5000;

/** What a store over IndexedDB and local storage can be given (tests give fakes and short limits). */
export interface StoreOptions {
  indexedDB?: () => IDBFactory | null | undefined;
  storage?: KeyStore | null;
  now?: () => number;
  openLimitMs?: number;
  txLimitMs?: number;
  purgeMs?: number;
}

export interface SharedOpenOptions {
  /** The IndexedDB factory, or null when the page has none. */
  factory: () => IDBFactory | null | undefined;
  name: string;
  version: number;
  /** Object stores (key path "id") created when missing; never deleted or changed. */
  stores: readonly string[];
  limitMs?: number;
  /** Runs after each fresh open, before any caller receives the connection; its failures are ignored. */
  ready?: (db: IDBDatabase) => Promise<unknown>;
}

export interface SharedOpen {
  /** The open connection, opening it when none is held. */
  get(): Promise<IDBDatabase>;
  /** Lets go of the connection (and of an open in flight); the next get opens again. */
  close(): void;
  /** Whether a connection is held right now. */
  held(): boolean;
}

interface Attempt {
  promise: Promise<IDBDatabase>;
  cancelled: boolean;
}

export function sharedOpen(opts: SharedOpenOptions): SharedOpen {
  const limit = opts.limitMs ?? OPEN_LIMIT_MS;
  let attempt: Attempt | null = null;
  let conn: IDBDatabase | null = null;

  const forget = (a: Attempt) => {
    if (attempt === a) attempt = null;
  };

  function start(): Attempt {
    const a: Attempt = { promise: Promise.resolve(null as unknown as IDBDatabase), cancelled: false };
    a.promise = new Promise<IDBDatabase>((resolve, reject) => {
      let settled = false;
      let timer: ReturnType<typeof setTimeout> | undefined;
      const fail = (err: unknown) => {
        if (settled) return;
        settled = true;
        if (timer !== undefined) clearTimeout(timer);
        forget(a);
        reject(err);
      };
      let req: IDBOpenDBRequest;
      try {
        const f = opts.factory();
        if (!f) throw new Error('This browser keeps no database here.');
        req = f.open(opts.name, opts.version);
      } catch (err) {
        // Forget after the attempt is recorded (the executor runs before that).
        queueMicrotask(() => forget(a));
        settled = true;
        reject(err);
        return;
      }
      timer = setTimeout(() => fail(new Error('slow')), limit);
      req.onupgradeneeded = () => {
        const db = req.result;
        for (const name of opts.stores) {
          if (!db.objectStoreNames.contains(name)) db.createObjectStore(name, { keyPath: 'id' });
        }
      };
      req.onsuccess = () => {
        const db = req.result;
        if (settled || a.cancelled) {
          // Arrived after the give-up timer or after close(): never kept.
          db.close();
          if (!settled) fail(new Error('closed'));
          return;
        }
        settled = true;
        if (timer !== undefined) clearTimeout(timer);
        db.onversionchange = () => {
          db.close();
          if (conn === db) {
            conn = null;
            if (attempt === a) attempt = null;
          }
        };
        conn = db;
        const hand = () => {
          if (conn === db) resolve(db);
          else reject(new Error('closed'));
        };
        if (opts.ready) {
          let p: Promise<unknown>;
          try {
            p = opts.ready(db);
          } catch {
            p = Promise.resolve();
          }
          p.then(hand, hand);
        } else hand();
      };
      req.onerror = (ev) => {
        ev.preventDefault?.();
        fail(req.error ?? new Error('The database would not open.'));
      };
    });
    // Callers that drop the promise must not see an unhandled rejection.
    a.promise.catch(() => undefined);
    return a;
  }

  return {
    get() {
      if (!attempt) attempt = start();
      return attempt.promise;
    },
    close() {
      if (attempt) attempt.cancelled = true;
      attempt = null;
      if (conn) {
        try {
          conn.close();
        } catch {
          /* already closed */
        }
        conn = null;
      }
    },
    held() {
      return conn !== null;
    },
  };
}

/** What a transaction's work hands back: the request whose result is the answer, or a function giving it. */
export type TxWork<T> = (os: IDBObjectStore, tx: IDBTransaction) => IDBRequest<T> | (() => T) | void;

/**
 * Runs `work` in one transaction on one store. Resolves with the answer when the
 * transaction completes; rejects with its error on error or abort, and with
 * "slow" when it has not completed within the limit (it is left to finish).
 */
export function runTx<T>(db: IDBDatabase, store: string, mode: IDBTransactionMode, work: TxWork<T>, limitMs: number = TX_LIMIT_MS): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    let tx: IDBTransaction;
    try {
      tx = db.transaction(store, mode);
    } catch (err) {
      reject(err);
      return;
    }
    let out: ReturnType<TxWork<T>>;
    try {
      out = work(tx.objectStore(store), tx);
    } catch (err) {
      try {
        tx.abort();
      } catch {
        /* already finished */
      }
      reject(err);
      return;
    }
    let settled = false;
    const timer = setTimeout(() => {
      if (settled) return;
      settled = true;
      reject(new Error('slow'));
    }, limitMs);
    const fail = (err: unknown) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      reject(err ?? new Error('The transaction was aborted.'));
    };
    tx.oncomplete = () => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      try {
        if (typeof out === 'function') resolve(out());
        else if (out) resolve(out.result);
        else resolve(undefined as T);
      } catch (err) {
        reject(err);
      }
    };
    tx.onerror = (ev) => {
      const target = ev.target as { error?: unknown } | null;
      fail(target?.error ?? tx.error);
    };
    tx.onabort = () => fail(tx.error);
  });
}
