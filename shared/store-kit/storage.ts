// Guarded access to local storage: a failure reads as nothing stored, and a
// write reports whether it happened instead of throwing.

/** The part of the Web Storage interface the stores use. */
export interface KeyStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** The page's local storage, or null when the page may not reach it. */
export function pageStorage(): KeyStore | null {
  try {
    const s = (globalThis as { localStorage?: KeyStore }).localStorage;
    return s ?? null;
  } catch {
    return null;
  }
}

export function readText(store: KeyStore | null, key: string): string | null {
  if (!store) return null;
  try {
    return store.getItem(key);
  } catch {
    return null;
  }
}

/** The parsed JSON under `key`; undefined when absent or unreadable. */
export function readJson(store: KeyStore | null, key: string): unknown {
  const text = readText(store, key);
  if (text == null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** The JSON array under `key`; an empty list when absent, unreadable or not an array. */
export function readList(store: KeyStore | null, key: string): unknown[] {
  const v = readJson(store, key);
  return Array.isArray(v) ? v : [];
}

export function writeText(store: KeyStore | null, key: string, value: string): boolean {
  if (!store) return false;
  try {
    store.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function writeJson(store: KeyStore | null, key: string, value: unknown): boolean {
  let text: string;
  try {
    text = JSON.stringify(value);
  } catch {
    return false;
  }
  return writeText(store, key, text);
}

export function removeKey(store: KeyStore | null, key: string): boolean {
  if (!store) return false;
  try {
    store.removeItem(key);
    return true;
  } catch {
    return false;
  }
}

export function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** A deep copy through JSON (the stores' records are plain JSON data). */
export function jsonCopy<T>(v: T): T {
  return JSON.parse(JSON.stringify(v)) as T;
}
