import { describe, it, expect, beforeEach } from 'vitest';
import { IDBFactory } from 'fake-indexeddb';
import { createLibrary, WORKING_KEY, JAR_KEY, PURGE_KEY, FACE_PURGE_KEY } from './library';
import type { FontProject, JarRecord, PimLibraryApi } from './types';
import { MemoryStorage, silentFactory, sleep } from '../store-kit/test-helpers';

const stroke = { tool: 'pen', size: 90, pts: [[0, 0], [10, 10]] };
const drawnProject = (extra: Partial<FontProject> = {}): FontProject => ({
  name: 'Fern',
  glyphs: { '65': { hand: [stroke] }, '66': { svg: '<svg/>' }, '67': { hand: [stroke], gen: true }, '68': { hand: [] } },
  ...extra,
});

let idb: IDBFactory;
let ls: MemoryStorage;
let lib: PimLibraryApi;
const make = (o: Partial<Parameters<typeof createLibrary>[0]> = {}) => createLibrary({ indexedDB: () => idb, storage: ls, ...o });
const working = () => JSON.parse(ls.getItem(WORKING_KEY) ?? 'null') as FontProject | null;
const setWorking = (p: unknown) => ls.setItem(WORKING_KEY, JSON.stringify(p));

beforeEach(() => {
  idb = new IDBFactory();
  ls = new MemoryStorage();
  lib = make();
});

describe('drawn count and the working key', () => {
  it.each([
    [{}, 0],
    [{ glyphs: null }, 0],
    [drawnProject(), 2],
    [{ glyphs: { '65': null, '66': { svg: '' }, '67': { hand: [stroke] } } }, 1],
  ])('counts %j as %i', (p, n) => expect(lib.drawn(p as FontProject)).toBe(n));

  it.each([['not json {'], ['[1,2]'], ['"text"']])('reads %s as no working project', (text) => {
    ls.setItem(WORKING_KEY, text);
    expect(lib.current()).toBeNull();
  });

  it('reads nothing when storage itself fails', () => {
    ls.broken = true;
    expect(lib.current()).toBeNull();
  });
});

describe('put', () => {
  it('writes nothing for a project with no drawings and a blank name', async () => {
    expect(await lib.put({ name: '   ', glyphs: {} })).toBeNull();
    expect(await lib.all()).toEqual([]);
  });

  it('keeps a project with only a name, giving the caller object its new id', async () => {
    const p: FontProject = { name: 'Named only' };
    const rec = await lib.put(p);
    expect(p.pid).toMatch(/^p[0-9a-z]+$/);
    expect(rec).toMatchObject({ id: p.pid, name: 'Named only', drawn: 0 });
    expect((await lib.get(p.pid!))?.data.name).toBe('Named only');
  });

  it('fails with the transaction error when the record cannot be stored', async () => {
    const p = drawnProject({ bad: () => 1 });
    await expect(lib.put(p)).rejects.toBeTruthy();
  });
});

describe('all: working copy against stored copy', () => {
  it('gives an unkept working project an id, writes it back and lists it', async () => {
    setWorking(drawnProject({ savedAt: 5 }));
    const rows = await lib.all();
    expect(rows).toHaveLength(1);
    const pid = working()!.pid!;
    expect(pid).toMatch(/^p/);
    expect(rows[0]).toMatchObject({ id: pid, name: 'Fern', drawn: 2 });
  });

  it.each([
    ['tie: the working copy wins', 100, 100, 'working'],
    ['stored older: the working copy wins and is kept', 50, 100, 'working'],
    ['stored newer: the stored copy stays', 200, 100, 'stored'],
  ])('%s', async (_label, storedAt, workingAt, winner) => {
    await lib.put(drawnProject({ pid: 'p1', name: 'stored', savedAt: storedAt }));
    setWorking(drawnProject({ pid: 'p1', name: 'working', savedAt: workingAt }));
    const rows = await lib.all();
    expect(rows).toHaveLength(1);
    expect(rows[0].name).toBe(winner);
    await sleep(20);
    const kept = await lib.get('p1');
    expect(kept?.name).toBe(storedAt < workingAt ? 'working' : 'stored');
  });

  it('sorts newest first with a missing savedAt last, and repairs damaged records on read', async () => {
    await lib.put(drawnProject({ pid: 'pa', name: 'a', savedAt: 10 }));
    await lib.put(drawnProject({ pid: 'pb', name: 'b', savedAt: 30 }));
    const db = await lib.db();
    await new Promise<void>((res) => {
      const t = db.transaction('projects', 'readwrite');
      t.objectStore('projects').put({ id: 'pdamaged' });
      t.objectStore('projects').put({ id: 'pc', name: 'c', data: { name: 'c', savedAt: 20 } });
      t.oncomplete = () => res();
    });
    const rows = await lib.all();
    expect(rows.map((r) => r.id)).toEqual(['pb', 'pc', 'pa', 'pdamaged']);
    expect(rows[3]).toMatchObject({ name: 'Untitled', savedAt: 0, drawn: 0, data: {} });
  });

  it('lists the working project alone when the database cannot be read', async () => {
    const broken = make({ indexedDB: () => null });
    expect(await broken.all()).toEqual([]);
    setWorking(drawnProject({ savedAt: 9 }));
    const rows = await broken.all();
    expect(rows.map((r) => r.id)).toEqual(['local']);
    setWorking(drawnProject({ pid: 'p9' }));
    expect((await broken.all())[0].id).toBe('p9');
  });
});

describe('open, startNew: the working project is kept first', () => {
  it('opens a stored project into the working key, keeping the one it replaces', async () => {
    await lib.put(drawnProject({ pid: 'p1', name: 'One' }));
    setWorking(drawnProject({ pid: 'p2', name: 'Two' }));
    const rec = await lib.open('p1');
    expect(rec.id).toBe('p1');
    expect(working()).toMatchObject({ pid: 'p1', name: 'One' });
    expect((await lib.get('p2'))?.name).toBe('Two');
  });

  it('rejects an id that is not stored', async () => {
    await expect(lib.open('pnone')).rejects.toThrow('That font is not on this device.');
  });

  it('rejects when the working key cannot be written, leaving the working project', async () => {
    await lib.put(drawnProject({ pid: 'p1' }));
    setWorking(drawnProject({ pid: 'p2', name: 'Two' }));
    ls.full = true;
    await expect(lib.open('p1')).rejects.toThrow('This browser is out of room.');
    expect(working()?.pid).toBe('p2');
  });

  it.each([
    ['open', (l: PimLibraryApi) => l.open('p1')],
    ['startNew', (l: PimLibraryApi) => l.startNew()],
  ])('%s stops and leaves the working key when the working project cannot be kept', async (_n, call) => {
    const before = JSON.stringify(drawnProject({ pid: 'p2', name: 'Only copy' }));
    ls.setItem(WORKING_KEY, before);
    const broken = make({ indexedDB: () => null });
    await expect(call(broken)).rejects.toBeTruthy();
    expect(ls.getItem(WORKING_KEY)).toBe(before);
  });

  it('startNew keeps the working project and empties the key', async () => {
    setWorking(drawnProject({ name: 'Kept' }));
    await lib.startNew();
    expect(ls.getItem(WORKING_KEY)).toBeNull();
    expect((await lib.all()).map((r) => r.name)).toEqual(['Kept']);
  });
});

describe('rename and duplicate', () => {
  it.each([
    ['x'.repeat(70), 'x'.repeat(60)],
    ['   ', 'Untitled'],
    ['  Serif  ', 'Serif'],
  ])('renames to %j as %j, in the record and in the open project', async (input, expected) => {
    await lib.put(drawnProject({ pid: 'p1' }));
    setWorking(drawnProject({ pid: 'p1' }));
    await lib.rename('p1', input);
    const rec = await lib.get('p1');
    expect([rec?.name, rec?.data.name, working()?.name]).toEqual([expected, expected, expected]);
  });

  it('resolves with nothing for a missing record', async () => {
    await expect(lib.rename('pnone', 'x')).resolves.toBeUndefined();
    expect(await lib.duplicate('pnone')).toBeNull();
  });

  it('duplicates under a new id with " copy", leaving the original whole', async () => {
    await lib.put(drawnProject({ pid: 'p1', name: 'Fern', savedAt: 1 }));
    const copy = await lib.duplicate('p1');
    expect(copy?.id).not.toBe('p1');
    expect(copy).toMatchObject({ name: 'Fern copy', drawn: 2 });
    expect(copy!.data.pid).toBe(copy!.id);
    copy!.data.glyphs!['65'] = null;
    expect((await lib.get('p1'))?.drawn).toBe(2);
  });
});

describe('remove and undo', () => {
  const addVersion = async (l: PimLibraryApi, id: string, pid: string) => {
    const db = await l.db();
    await new Promise<void>((res) => {
      const t = db.transaction('versions', 'readwrite');
      t.objectStore('versions').put({ id, pid, name: id, at: 1, drawn: 1, data: '{}' });
      t.oncomplete = () => res();
    });
  };

  it('deleting the open project empties the working key; undo brings back record, key and versions', async () => {
    const l = make({ purgeMs: 150 });
    await l.put(drawnProject({ pid: 'p1', savedAt: 1 }));
    await addVersion(l, 'v1', 'p1');
    setWorking(drawnProject({ pid: 'p1', savedAt: 1 }));
    const undo = await l.remove('p1');
    expect(ls.getItem(WORKING_KEY)).toBeNull();
    expect(await l.get('p1')).toBeUndefined();
    await undo();
    await sleep(250);
    expect((await l.get('p1'))?.id).toBe('p1');
    expect(working()?.pid).toBe('p1');
    expect((await l.versions('p1')).map((v) => v.id)).toEqual(['v1']);
    expect(ls.getItem(PURGE_KEY)).toBeNull();
  });

  it('clears the versions once the delay has passed, and notes the face for the document store', async () => {
    const l = make({ purgeMs: 50 });
    await l.put(drawnProject({ pid: 'p1' }));
    await addVersion(l, 'v1', 'p1');
    await addVersion(l, 'v2', 'p2');
    await l.remove('p1');
    await sleep(200);
    expect((await l.versions('')).map((v) => v.id)).toEqual(['v2']);
    expect(JSON.parse(ls.getItem(FACE_PURGE_KEY)!)).toMatchObject([{ kind: 'face', id: 'p1' }]);
    expect(ls.getItem(PURGE_KEY)).toBeNull();
  });

  it('undo holds the freshest copy: the working key\'s newer content', async () => {
    await lib.put(drawnProject({ pid: 'p1', name: 'old', savedAt: 1 }));
    setWorking(drawnProject({ pid: 'p1', name: 'new', savedAt: 2 }));
    const undo = await lib.remove('p1');
    await undo();
    expect((await lib.get('p1'))?.name).toBe('new');
    expect(working()?.name).toBe('new');
  });

  it('undo never overwrites another project that became the working one', async () => {
    await lib.put(drawnProject({ pid: 'p1', name: 'gone' }));
    setWorking(drawnProject({ pid: 'p1' }));
    const undo = await lib.remove('p1');
    setWorking(drawnProject({ pid: 'p2', name: 'newer work' }));
    await undo();
    expect(working()?.name).toBe('newer work');
    expect((await lib.get('p1'))?.name).toBe('gone');
  });

  it('a clearing whose timer never ran is done at the next open', async () => {
    await lib.put(drawnProject({ pid: 'p1' }));
    await addVersion(lib, 'v1', 'p1');
    const l = make({ purgeMs: 60_000 });
    await l.remove('p1');
    // The page quits: its timer never fires. Make the note fall due.
    const notes = JSON.parse(ls.getItem(PURGE_KEY)!);
    notes[0].due = 0;
    ls.setItem(PURGE_KEY, JSON.stringify(notes));
    const next = make();
    expect(await next.versions('p1')).toEqual([]);
    expect(ls.getItem(PURGE_KEY)).toBeNull();
  });
});

describe('versions and restore', () => {
  const version = (id: string, pid: string, name: string, data: FontProject, at = 1) => ({ id, pid, name, at, drawn: 1, data: JSON.stringify(data) });
  const putVersion = async (v: object) => {
    const db = await lib.db();
    await new Promise<void>((res) => {
      const t = db.transaction('versions', 'readwrite');
      t.objectStore('versions').put(v);
      t.oncomplete = () => res();
    });
  };

  it('lists one project\'s versions newest first, or all of them', async () => {
    await putVersion(version('va', 'p1', 'a', {}, 1));
    await putVersion(version('vb', 'p1', 'b', {}, 3));
    await putVersion(version('vc', 'p2', 'c', {}, 2));
    expect((await lib.versions('p1')).map((v) => v.id)).toEqual(['vb', 'va']);
    expect((await lib.versions('')).map((v) => v.id)).toEqual(['vb', 'vc', 'va']);
    await lib.removeVersion('vb');
    expect((await lib.versions('p1')).map((v) => v.id)).toEqual(['va']);
  });

  it('keeps "Before restoring …" with the freshest copy when the project is in the library', async () => {
    await lib.put(drawnProject({ pid: 'p1', name: 'stored', savedAt: 1 }));
    setWorking(drawnProject({ pid: 'p1', name: 'fresh', savedAt: 2 }));
    await putVersion(version('v1', 'p1', 'Monday', drawnProject({ name: 'monday' })));
    const rec = await lib.restore('v1');
    expect(rec).toMatchObject({ id: 'p1', name: 'monday' });
    expect(working()).toMatchObject({ pid: 'p1', name: 'monday' });
    const before = (await lib.versions('p1')).find((v) => v.name === 'Before restoring Monday');
    expect(JSON.parse(before!.data).name).toBe('fresh');
    expect(before!.id).toMatch(/^v[0-9a-z]+$/);
  });

  it('keeps no "Before restoring" version for a project the library does not hold', async () => {
    await putVersion(version('v1', 'p7', '', drawnProject({ name: 'x' })));
    await lib.restore('v1');
    expect((await lib.versions('p7')).map((v) => v.name)).toEqual(['']);
  });

  it('keeps another working project before replacing it', async () => {
    setWorking(drawnProject({ pid: 'p2', name: 'other' }));
    await putVersion(version('v1', 'p1', 'x', drawnProject()));
    await lib.restore('v1');
    expect((await lib.get('p2'))?.name).toBe('other');
  });

  it.each([['vnone', null], ['vbad', 'not json']])('rejects a version that is gone or unreadable (%s)', async (id, data) => {
    if (data) await putVersion({ id, pid: 'p1', name: 'x', at: 1, drawn: 0, data });
    await expect(lib.restore(id)).rejects.toThrow('That version is gone.');
  });

  it('rejects when the working key cannot be written, leaving it as it was', async () => {
    setWorking(drawnProject({ pid: 'p1', name: 'mine', savedAt: 1 }));
    await putVersion(version('v1', 'p1', 'x', drawnProject({ name: 'old' })));
    ls.full = true;
    await expect(lib.restore('v1')).rejects.toThrow('This browser is out of room.');
    expect(working()?.name).toBe('mine');
  });

  it('two versions taken in one millisecond never overwrite each other', async () => {
    const frozen = make({ now: () => 1_000_000 });
    await frozen.put(drawnProject({ pid: 'p1', savedAt: 1 }));
    await putVersion(version('v1', 'p1', 'x', drawnProject()));
    await frozen.restore('v1');
    await frozen.restore('v1');
    const before = (await frozen.versions('p1')).filter((v) => v.name === 'Before restoring x');
    expect(before).toHaveLength(2);
    expect(before[0].id).not.toBe(before[1].id);
  });
});

describe('the jar', () => {
  const take = (id: string, cp = 65): JarRecord => ({ id, cp, at: 1, hand: [stroke], prompt: 'One stroke, no lifting.', m: { asc: 760, cap: 700, x: 500, desc: -220 }, use: true });

  it('keeps takes locally while the database is away and moves them in when it answers', async () => {
    const away = make({ indexedDB: () => null });
    await away.jar.put(take('j1'));
    await away.jar.put(take('j1', 66));
    expect((await away.jar.all()).map((t) => [t.id, t.cp])).toEqual([['j1', 66]]);
    await lib.jar.put(take('j0'));
    expect((await lib.jar.all()).map((t) => t.id).sort()).toEqual(['j0', 'j1']);
    expect(ls.getItem(JAR_KEY)).toBeNull();
    expect((await lib.jar.all()).map((t) => t.id).sort()).toEqual(['j0', 'j1']);
  });

  it('rejects with "full" when it can be written nowhere', async () => {
    ls.full = true;
    await expect(make({ indexedDB: () => null }).jar.put(take('j1'))).rejects.toThrow('full');
  });

  it.each([['{"a":1}'], ['nope']])('reads a local key holding %s as no takes', async (text) => {
    ls.setItem(JAR_KEY, text);
    expect(await make({ indexedDB: () => null }).jar.all()).toEqual([]);
  });

  it('del removes a take from both places', async () => {
    await make({ indexedDB: () => null }).jar.put(take('j1'));
    await lib.jar.put(take('j2'));
    await lib.jar.del('j1');
    await lib.jar.del('j2');
    expect(await lib.jar.all()).toEqual([]);
  });
});

describe('opening the database', () => {
  it('fails with "slow" when the open never answers, and the next operation tries again', async () => {
    let factory: IDBFactory = silentFactory();
    const l = make({ indexedDB: () => factory, openLimitMs: 60 });
    await expect(l.get('p1')).rejects.toThrow('slow');
    factory = idb;
    await expect(l.get('p1')).resolves.toBeUndefined();
  });

  it('steps aside when another page opens a newer version', async () => {
    await lib.put(drawnProject({ pid: 'p1' }));
    const newer = await new Promise<IDBDatabase>((res, rej) => {
      const r = idb.open('kernwell', 4);
      r.onsuccess = () => res(r.result);
      r.onerror = () => rej(r.error);
      r.onblocked = () => rej(new Error('blocked'));
    });
    expect(newer.version).toBe(4);
    newer.close();
  });

  it('creates the three stores and keeps existing data on upgrade from an older version', async () => {
    await new Promise<void>((res) => {
      const r = idb.open('kernwell', 2);
      r.onupgradeneeded = () => r.result.createObjectStore('versions', { keyPath: 'id' }).put({ id: 'vold', pid: 'p1', name: 'old', at: 1, drawn: 0, data: '{}' });
      r.onsuccess = () => {
        r.result.close();
        res();
      };
    });
    const db = await lib.db();
    expect([...db.objectStoreNames].sort()).toEqual(['jar', 'projects', 'versions']);
    expect((await lib.versions('p1')).map((v) => v.id)).toEqual(['vold']);
  });
});
