import { describe, it, expect } from 'vitest';
import { IDBFactory } from 'fake-indexeddb';
import { makeId, randomTail } from './ids';
import { sharedOpen, runTx } from './idb';
import { purgeJournal } from './undo';
import { readJson, readList, writeText } from './storage';
import { MemoryStorage, sleep } from './test-helpers';

describe('ids', () => {
  it.each([['p', 4], ['d', 4], ['m', 5], ['j', 3]])('%s ids carry the base-36 time and %i random characters', (prefix, n) => {
    const id = makeId(prefix, n, 1_700_000_000_000);
    expect(id).toBe(prefix + (1_700_000_000_000).toString(36) + id.slice(-n));
    expect(id.slice(-n)).toMatch(new RegExp(`^[0-9a-z]{${n}}$`));
  });

  it('ids made in the same millisecond differ', () => {
    const ids = new Set(Array.from({ length: 500 }, () => makeId('v', 4, 42)));
    expect(ids.size).toBeGreaterThan(495);
    expect(randomTail(0)).toBe('');
  });
});

describe('guarded storage', () => {
  it('reads nothing and writes nothing, without throwing, when storage fails', () => {
    const s = new MemoryStorage();
    s.broken = true;
    expect(readJson(s, 'k')).toBeUndefined();
    expect(writeText(s, 'k', 'v')).toBe(false);
    expect(readList(null, 'k')).toEqual([]);
  });
});

describe('the shared open', () => {
  it('closes a connection that arrives after the limit, and forgets the attempt', async () => {
    const idb = new IDBFactory();
    let delay = true;
    // An open whose success is held back past the limit.
    const slowFactory = {
      open(name: string, v: number) {
        const req = idb.open(name, v);
        const proxy = {} as IDBOpenDBRequest & { onsuccess: ((e: Event) => void) | null };
        Object.defineProperty(proxy, 'result', { get: () => req.result });
        Object.defineProperty(proxy, 'error', { get: () => req.error });
        req.onupgradeneeded = (e) => (proxy.onupgradeneeded as ((e: Event) => void) | null)?.(e);
        req.onerror = (e) => (proxy.onerror as ((e: Event) => void) | null)?.(e);
        req.onsuccess = (e) => {
          setTimeout(() => proxy.onsuccess?.(e), delay ? 80 : 0);
        };
        return proxy;
      },
    } as unknown as IDBFactory;
    const opened = sharedOpen({ factory: () => slowFactory, name: 'x', version: 1, stores: ['s'], limitMs: 30 });
    await expect(opened.get()).rejects.toThrow('slow');
    await sleep(120);
    expect(opened.held()).toBe(false);
    delay = false;
    const db = await opened.get();
    expect(opened.held()).toBe(true);
    expect([...db.objectStoreNames]).toEqual(['s']);
    opened.close();
  });

  it('steps aside on a version change and opens afresh on the next call', async () => {
    const idb = new IDBFactory();
    const opened = sharedOpen({ factory: () => idb, name: 'y', version: 1, stores: ['s'] });
    const first = await opened.get();
    await new Promise<void>((res, rej) => {
      const r = idb.open('y', 2);
      r.onsuccess = () => {
        r.result.close();
        res();
      };
      r.onblocked = () => rej(new Error('blocked'));
    });
    expect(opened.held()).toBe(false);
    // The page asks for version 1 again: the database is newer now, so it fails rather than hangs.
    await expect(opened.get()).rejects.toBeTruthy();
    expect(first).toBeTruthy();
  });
});

describe('transactions', () => {
  it('resolve with the request result, and reject with the error of a failed one', async () => {
    const idb = new IDBFactory();
    const db = await sharedOpen({ factory: () => idb, name: 'z', version: 1, stores: ['s'] }).get();
    await runTx(db, 's', 'readwrite', (os) => os.add({ id: 'a', n: 1 }));
    expect(await runTx(db, 's', 'readonly', (os) => os.get('a'))).toEqual({ id: 'a', n: 1 });
    await expect(runTx(db, 's', 'readwrite', (os) => os.add({ id: 'a', n: 2 }))).rejects.toMatchObject({ name: 'ConstraintError' });
    await expect(runTx(db, 'missing', 'readonly', (os) => os.get('a'))).rejects.toBeTruthy();
    expect(await runTx(db, 's', 'readonly', (os) => os.get('a'))).toEqual({ id: 'a', n: 1 });
  });

  it('fail with "slow" when they do not complete in time', async () => {
    const idb = new IDBFactory();
    const db = await sharedOpen({ factory: () => idb, name: 'w', version: 1, stores: ['s'] }).get();
    // A transaction kept busy by a chain of requests outlives a tiny limit.
    const p = runTx(db, 's', 'readwrite', (os) => {
      let n = 0;
      const step = () => {
        if (n++ < 400) os.put({ id: 'k' + n }).onsuccess = step;
      };
      step();
    }, 1);
    await expect(p).rejects.toThrow('slow');
  });
});

describe('the purge journal', () => {
  it('keeps entries until dropped and lists those due', () => {
    const s = new MemoryStorage();
    const j = purgeJournal(s, 'k');
    j.add({ kind: 'doc', id: 'd1', due: 10 });
    j.add({ kind: 'doc', id: 'd2', due: 30 });
    j.add({ kind: 'doc', id: 'd1', due: 20 });
    expect(j.due(25).map((e) => [e.id, e.due])).toEqual([['d1', 20]]);
    j.drop('doc', 'd1');
    j.drop('doc', 'd2');
    expect(s.getItem('k')).toBeNull();
    s.setItem('k', '{broken');
    expect(j.due(Infinity)).toEqual([]);
  });
});
