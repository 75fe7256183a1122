// Helpers for the stores' unit tests: local storage in memory that can be told
// to refuse writes, as a full quota does.

import type { KeyStore } from './storage';

export class MemoryStorage implements KeyStore {
  map = new Map<string, string>();
  /** When true, every write throws as a full quota does. */
  full = false;
  /** When true, every access throws as storage that is switched off does. */
  broken = false;
  getItem(key: string): string | null {
    if (this.broken) throw new Error('SecurityError');
    return this.map.has(key) ? (this.map.get(key) as string) : null;
  }
  setItem(key: string, value: string): void {
    if (this.broken) throw new Error('SecurityError');
    if (this.full) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    this.map.set(key, String(value));
  }
  removeItem(key: string): void {
    if (this.broken) throw new Error('SecurityError');
    this.map.delete(key);
  }
}

/** An IndexedDB factory whose open never answers (an upgrade held up by another page). */
export function silentFactory(): IDBFactory {
  return {
    open() {
      return {} as IDBOpenDBRequest;
    },
  } as unknown as IDBFactory;
}

export const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));
