import { describe, it, expect, beforeEach } from 'vitest';
import { IDBFactory } from 'fake-indexeddb';
import { createDocs, LOCAL_KEY, GONE_KEY, PURGE_KEY, VIDEO_LIMIT, type DocsOptions } from './docs';
import type { DocRecord, PimDocsApi } from './types';
import { MemoryStorage, silentFactory, sleep } from '../../shared/store-kit/test-helpers';

let idb: IDBFactory;
let ls: MemoryStorage;
let page: EventTarget;
let docs: PimDocsApi;
const probed: Blob[] = [];
const make = (o: DocsOptions = {}) =>
  createDocs({
    indexedDB: () => idb,
    storage: ls,
    target: page,
    imageSize: async () => ({ w: 40, h: 30 }),
    probeVideo: async (f) => {
      probed.push(f);
      return { w: 640, h: 360, dur: 2.5, poster: new Uint8Array([0xff, 0xd8, 0xff]).buffer };
    },
    ...o,
  });
const doc = (id: string, savedAt: number, extra: Partial<DocRecord> = {}) => ({ id, name: id, savedAt, ...extra }) as DocRecord;
const local = () => JSON.parse(ls.getItem(LOCAL_KEY) ?? '[]') as DocRecord[];
const file = (bytes: number | BlobPart[], type: string, name?: string) => {
  const parts = typeof bytes === 'number' ? [new Uint8Array(bytes)] : bytes;
  return Object.assign(new Blob(parts, { type }), name ? { name } : {});
};
const down = () => make({ indexedDB: () => null });
/** A second connection to the documents' database (after the store made it). */
const openRaw = () =>
  new Promise<IDBDatabase>((ok, fail) => {
    const req = idb.open('kernwell-docs');
    req.onsuccess = () => ok(req.result);
    req.onerror = () => fail(req.error);
  });

beforeEach(() => {
  idb = new IDBFactory();
  ls = new MemoryStorage();
  page = new EventTarget();
  docs = make();
  probed.length = 0;
});

describe('keeping and reading documents', () => {
  it('gives a document without an id one, on the caller\'s object, and keeps a copy', async () => {
    const d: Record<string, unknown> = { name: 'Letter to Ann', savedAt: 1 };
    const kept = await docs.put(d);
    expect(d.id).toMatch(/^d[0-9a-z]+$/);
    expect(kept).toEqual(d);
    expect(kept).not.toBe(d);
    expect(await docs.get(d.id as string)).toEqual(d);
  });

  it('lists newest first, a document without savedAt last', async () => {
    for (const d of [doc('da', 5), doc('db', 9), { id: 'dc', name: 'c' } as DocRecord]) await docs.put(d);
    expect((await docs.all()).map((d) => d.id)).toEqual(['db', 'da', 'dc']);
  });

  it('gives null for a missing document', async () => {
    expect(await docs.get('dnone')).toBeNull();
  });

  it('falls back to the local list when the database cannot be opened, in the same order', async () => {
    const d = down();
    await d.put(doc('d1', 1));
    await d.put(doc('d2', 2));
    await d.put(doc('d1', 3, { name: 'again' }));
    expect(local().map((x) => x.id)).toEqual(['d2', 'd1']);
    expect((await d.all()).map((x) => [x.id, x.name])).toEqual([['d1', 'again'], ['d2', 'd2']]);
    expect((await d.get('d2'))?.id).toBe('d2');
  });

  it('a database that cannot answer: read fails where get answers null, unless a local copy is kept', async () => {
    const d = down();
    await expect(d.read('dnone')).rejects.toThrow();
    expect(await d.get('dnone')).toBeNull();
    await d.put(doc('d1', 1));
    expect((await d.read('d1'))?.id).toBe('d1');
    await docs.put(doc('d2', 2));
    expect((await docs.read('d2'))?.id).toBe('d2');
    expect(await docs.read('dnone')).toBeNull();
  });

  it('fails with the out-of-room message when local storage refuses too', async () => {
    ls.full = true;
    await expect(down().put(doc('d1', 1))).rejects.toThrow('This computer is out of room for documents.');
  });

  describe('a save that fails in both places says why the database failed', () => {
    it('the database out of room: out of room', async () => {
      ls.full = true;
      const store = make();
      await store.all();
      // The database itself refuses the write as a full disk does.
      const proto = Object.getPrototypeOf((await openRaw()).transaction('docs', 'readonly').objectStore('docs'));
      const put = proto.put;
      proto.put = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
      try {
        await expect(store.put(doc('d1', 1))).rejects.toThrow('This computer is out of room for documents.');
      } finally {
        proto.put = put;
      }
    });

    it('the database slower than its limit: too long, not out of room', async () => {
      ls.full = true;
      const store = make({ txLimitMs: 60 });
      await store.all();
      // Another connection holds the documents' store for a while, so the write waits past its limit.
      const db = await openRaw();
      const tx = db.transaction('docs', 'readwrite');
      const until = Date.now() + 400;
      const spin = () => {
        if (Date.now() < until) tx.objectStore('docs').get('x').onsuccess = spin;
      };
      spin();
      await expect(store.put(doc('d1', 1))).rejects.toThrow('Saving this document took too long. It stays open here and is saved again with the next change.');
    });

    it('the database not answering and a document past what the local list holds: too large to keep without it', async () => {
      ls.full = true;
      const big = doc('d1', 1, { flow: [{ s: 'body', a: 'left', t: 'w '.repeat(600_000) }] } as Partial<DocRecord>);
      await expect(down().put(big)).rejects.toThrow("The document store isn't answering, and this document is too large to keep without it. It stays open here.");
    });
  });

  it.each([['{"not":"a list"}'], ['not json'], ['[1,"x",null]']])('reads a local list holding %s as empty', async (text) => {
    ls.setItem(LOCAL_KEY, text);
    expect(await down().all()).toEqual([]);
  });
});

describe('the local list meets the database again', () => {
  it('merges documents kept locally at the next open, the newer savedAt winning', async () => {
    await docs.put(doc('d1', 10, { name: 'db copy' }));
    await docs.put(doc('d2', 50, { name: 'db newer' }));
    docs.close();
    const d = down();
    await d.put(doc('d1', 20, { name: 'local newer' }));
    await d.put(doc('d2', 40, { name: 'local older' }));
    await d.put(doc('d3', 30, { name: 'local only' }));
    const next = make();
    const rows = await next.all();
    expect(rows.map((r) => [r.id, r.name])).toEqual([
      ['d2', 'db newer'],
      ['d3', 'local only'],
      ['d1', 'local newer'],
    ]);
    expect(ls.getItem(LOCAL_KEY)).toBeNull();
  });

  it('a document deleted while the database was away stays deleted', async () => {
    await docs.put(doc('d1', 10));
    docs.close();
    await down().remove('d1');
    expect(JSON.parse(ls.getItem(GONE_KEY)!)).toEqual(['d1']);
    const next = make();
    expect(await next.all()).toEqual([]);
    expect(ls.getItem(GONE_KEY)).toBeNull();
  });

  it('an open that times out falls back for that call only', async () => {
    let factory: IDBFactory = silentFactory();
    await docs.put(doc('d1', 1));
    const d = make({ indexedDB: () => factory, openLimitMs: 50 });
    ls.setItem(LOCAL_KEY, JSON.stringify([doc('dl', 2)]));
    expect((await d.all()).map((x) => x.id)).toEqual(['dl']);
    factory = idb;
    expect((await d.all()).map((x) => x.id)).toEqual(['dl', 'd1']);
  });

  it('merges a document kept locally after a failed write once the same page reaches the database', async () => {
    let factory: IDBFactory | null = null;
    const d = make({ indexedDB: () => factory });
    await d.put(doc('d1', 5));
    factory = idb;
    expect((await d.all()).map((x) => x.id)).toEqual(['d1']);
    expect(ls.getItem(LOCAL_KEY)).toBeNull();
    expect((await make().get('d1'))?.id).toBe('d1');
  });
});

describe('the away state', () => {
  it('while away, put writes nothing and resolves with a copy; reads use the local list; media reads absent', async () => {
    await docs.put(doc('d1', 1));
    page.dispatchEvent(new Event('pagehide'));
    const kept = await docs.put(doc('d2', 2));
    expect(kept.id).toBe('d2');
    expect(await docs.all()).toEqual([]);
    expect(await docs.media.get('m1')).toBeNull();
    expect(await docs.faces.get('p1', 1)).toBeNull();
    await expect(docs.media.put(file(3, 'image/png'), 'd1')).rejects.toThrow('away');
    page.dispatchEvent(new Event('pageshow'));
    expect((await docs.all()).map((d) => d.id)).toEqual(['d1']);
  });

  it('closes its connection on pagehide, so another page can upgrade the database', async () => {
    await docs.put(doc('d1', 1));
    page.dispatchEvent(new Event('pagehide'));
    const other = await new Promise<IDBDatabase>((res, rej) => {
      const r = idb.open('kernwell-docs', 3);
      r.onsuccess = () => res(r.result);
      r.onblocked = () => rej(new Error('blocked'));
    });
    other.close();
  });
});

describe('rename and duplicate', () => {
  it.each([
    ['   ', 'Untitled'],
    ['y'.repeat(90), 'y'.repeat(80)],
    [' Notes ', 'Notes'],
  ])('renames to %j as %j and marks it named', async (input, expected) => {
    await docs.put(doc('d1', 1, { named: false }));
    const r = await docs.rename('d1', input);
    expect(r).toMatchObject({ name: expected, named: true });
    expect((await docs.get('d1'))?.name).toBe(expected);
  });

  it('renaming a missing document gives null', async () => {
    expect(await docs.rename('dnone', 'x')).toBeNull();
  });

  it('a duplicate has its own media: deleting the original leaves every picture of the copy', async () => {
    const d = make({ purgeMs: 30 });
    const m = await d.media.put(file([new Uint8Array([1, 2, 3])], 'image/png', 'a.png'), 'd1');
    await d.put(doc('d1', 1, { thumb: 'data:image/png;base64,AA', pageCount: 3, layers: [{ id: 'flow', kind: 'flow' }, { id: 'b1', kind: 'image', media: m.id } as never, { id: 'b2', kind: 'image', media: 'mmissing' } as never] }));
    const copy = (await d.duplicate('d1'))!;
    expect(copy).toMatchObject({ name: 'd1 copy', named: true, thumb: 'data:image/png;base64,AA', pageCount: 3 });
    expect(copy.id).not.toBe('d1');
    const [, l1, l2] = copy.layers as { media: string }[];
    expect(l1.media).not.toBe(m.id);
    expect(l2.media).toBe('mmissing');
    await d.remove('d1');
    await sleep(120);
    expect(await d.media.get(m.id)).toBeNull();
    const theirs = await d.media.get(l1.media);
    expect(theirs).toMatchObject({ doc: copy.id, name: 'a.png' });
    expect([...new Uint8Array(theirs!.bytes)]).toEqual([1, 2, 3]);
  });
});

describe('remove and undo', () => {
  it('undo within the delay brings back the record and all its media', async () => {
    const d = make({ purgeMs: 80 });
    await d.put(doc('d1', 1));
    const m = await d.media.put(file(4, 'image/png'), 'd1');
    const undo = await d.remove('d1');
    expect(await d.get('d1')).toBeNull();
    await undo();
    await sleep(150);
    expect((await d.get('d1'))?.id).toBe('d1');
    expect((await d.media.get(m.id))?.id).toBe(m.id);
    expect(ls.getItem(PURGE_KEY)).toBeNull();
  });

  it('after the delay the media are gone; undo still brings back the document', async () => {
    const d = make({ purgeMs: 30 });
    await d.put(doc('d1', 1));
    const m = await d.media.put(file(4, 'image/png'), 'd1');
    const undo = await d.remove('d1');
    await sleep(100);
    await undo();
    expect((await d.get('d1'))?.id).toBe('d1');
    expect(await d.media.get(m.id)).toBeNull();
  });

  it('undo runs even when the record was already missing', async () => {
    const undo = await docs.remove('dnone');
    await expect(undo()).resolves.toBeUndefined();
    expect(await docs.all()).toEqual([]);
  });

  it('media and faces left by a clearing that never ran are swept at the next open', async () => {
    const d = make({ purgeMs: 60_000 });
    await d.put(doc('d1', 1));
    await d.put(doc('d2', 1));
    const gone = await d.media.put(file(4, 'image/png'), 'd1');
    const kept = await d.media.put(file(4, 'image/png'), 'd2');
    await d.faces.put('p1', 7, new Uint8Array([1]));
    await d.remove('d1');
    d.close();
    // The application quits before the timer; the notes fall due.
    const notes = JSON.parse(ls.getItem(PURGE_KEY)!) as { due: number }[];
    notes.forEach((n) => (n.due = 0));
    notes.push({ kind: 'face', id: 'p1', due: 0 } as never);
    ls.setItem(PURGE_KEY, JSON.stringify(notes));
    const next = make();
    expect(await next.media.get(gone.id)).toBeNull();
    expect((await next.media.get(kept.id))?.id).toBe(kept.id);
    expect(await next.faces.get('p1', 7)).toBeNull();
    expect(ls.getItem(PURGE_KEY)).toBeNull();
  });
});

describe('media intake', () => {
  it('keeps an image with its size, type and name, and a nameless typeless file as "image"', async () => {
    const m = await docs.media.put(file([new Uint8Array([9, 8])], 'image/png', 'x'.repeat(130)), 'd1');
    expect(m).toMatchObject({ doc: 'd1', type: 'image/png', w: 40, h: 30, name: 'x'.repeat(120) });
    expect(m.id).toMatch(/^m[0-9a-z]+$/);
    const bare = await docs.media.put(file(1, ''), 'd1');
    expect(bare).toMatchObject({ type: 'application/octet-stream', name: 'image' });
    expect((await docs.media.get(m.id))?.bytes.byteLength).toBe(2);
  });

  it('keeps an image that will not decode at 0 × 0', async () => {
    const d = make({ imageSize: async () => Promise.reject(new Error('bad')) });
    expect(await d.media.put(file(2, 'image/png'), 'd1')).toMatchObject({ w: 0, h: 0 });
  });

  it('keeps a video with its probe: size, length and JPEG poster', async () => {
    const m = await docs.media.put(file(8, 'video/webm'), 'd1');
    expect(m).toMatchObject({ w: 640, h: 360, dur: 2.5, posterType: 'image/jpeg', name: 'video' });
    expect([...new Uint8Array(m.poster!)]).toEqual([0xff, 0xd8, 0xff]);
  });

  it('accepts a video of exactly 200 MiB and refuses one byte more, before reading it', async () => {
    // A stand-in with the size of a large file, without holding 200 MiB in the test.
    const sized = (size: number) => ({ type: 'video/mp4', size, name: 'v.mp4', arrayBuffer: async () => new ArrayBuffer(8) }) as unknown as Blob;
    await expect(docs.media.put(sized(VIDEO_LIMIT + 1), 'd1')).rejects.toThrow('That video is too large. A document can take one of up to 200 MB.');
    expect(probed).toHaveLength(0);
    await expect(docs.media.put(sized(VIDEO_LIMIT), 'd1')).resolves.toMatchObject({ w: 640 });
  });

  it('refuses a video that will not play', async () => {
    const d = make({ probeVideo: async () => Promise.reject(new Error('slow')) });
    await expect(d.media.put(file(8, 'video/mp4'), 'd1')).rejects.toThrow("That video won't play on this computer. MP4 and WebM videos are the surest.");
  });

  it('media.put fails with the database\'s error when it cannot open', async () => {
    await expect(down().media.put(file(1, 'image/png'), 'd1')).rejects.toThrow();
  });

  it('clear deletes a document\'s media except those kept', async () => {
    const a = await docs.media.put(file(1, 'image/png'), 'd1');
    const b = await docs.media.put(file(1, 'image/png'), 'd1');
    const c = await docs.media.put(file(1, 'image/png'), 'd2');
    await docs.media.clear('d1', [b.id]);
    expect([await docs.media.get(a.id), (await docs.media.get(b.id))?.id, (await docs.media.get(c.id))?.id]).toEqual([null, b.id, c.id]);
    await expect(down().media.clear('d1', [])).resolves.toBeUndefined();
  });
});

describe('faces', () => {
  it('gives the bytes back only for the same stamp, copying only the view\'s own range', async () => {
    const whole = new Uint8Array([0, 1, 2, 3, 4, 5]);
    await docs.faces.put('p1', 100, whole.subarray(2, 5));
    const got = await docs.faces.get('p1', 100);
    expect([...new Uint8Array(got!)]).toEqual([2, 3, 4]);
    expect(await docs.faces.get('p1', 99)).toBeNull();
    expect(await docs.faces.get('p2', 100)).toBeNull();
  });

  it('never rejects when the database is away', async () => {
    const d = down();
    await expect(d.faces.put('p1', 1, new ArrayBuffer(2))).resolves.toBeUndefined();
    await expect(d.faces.get('p1', 1)).resolves.toBeNull();
  });
});

describe('the page table', () => {
  it('lists the kinds in order with their sizes', () => {
    expect(docs.ORDER).toEqual(['letter', 'a4', 'card', 'poster', 'square', 'story', 'slide']);
    expect(docs.ORDER.map((k) => [docs.PAGES[k].w, docs.PAGES[k].h, docs.PAGES[k].design])).toEqual([
      [612, 792, false], [595, 842, false], [360, 504, true], [1296, 1728, true], [1080, 1080, true], [1080, 1920, true], [1920, 1080, true],
    ]);
  });
});
