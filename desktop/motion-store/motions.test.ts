import { describe, it, expect, beforeEach } from 'vitest';
import { createMotions, KEY } from './motions';
import type { PimMotionsApi } from './types';
import { MemoryStorage } from '../../shared/store-kit/test-helpers';

let ls: MemoryStorage;
let clock: number;
let store: PimMotionsApi;
const stored = () => JSON.parse(ls.getItem(KEY) ?? 'null') as unknown[];

beforeEach(() => {
  ls = new MemoryStorage();
  clock = 1000;
  store = createMotions({ storage: ls, now: () => clock });
});

describe('titles', () => {
  it.each([
    [{ name: '  Hello ', words: 'x' }, 'Hello'],
    [{ name: '', words: '  hi  ' }, 'hi'],
    [{ name: ' ', words: ' ' }, 'Untitled'],
    [{}, 'Untitled'],
    [null, 'Untitled'],
  ])('the title of %j is %s', (rec, title) => expect(store.titleOf(rec as never)).toBe(title));
});

describe('reading the list', () => {
  it('adopts the playground\'s id-less records once: ids written back, the same on the next read', () => {
    ls.setItem(KEY, JSON.stringify([{ words: 'a', at: 5 }, { words: 'b' }, { words: 'c', at: 7 }]));
    const first = store.all();
    expect(first.map((r) => r.id).every((id) => /^a[0-9a-z]+$/.test(id))).toBe(true);
    expect(new Set(first.map((r) => r.id)).size).toBe(3);
    clock = 2000;
    const again = store.all();
    expect(again.map((r) => r.id)).toEqual(first.map((r) => r.id));
    expect((stored() as { id: string }[]).map((r) => r.id).sort()).toEqual(first.map((r) => r.id).sort());
  });

  it('sorts newest savedAt first, a record without one taking its at, or now', () => {
    ls.setItem(KEY, JSON.stringify([{ id: 'a1', at: 5 }, { id: 'a2', savedAt: 50 }, { id: 'a3' }, { id: 'a4', savedAt: 3000 }]));
    expect(store.all().map((r) => [r.id, r.savedAt])).toEqual([['a4', 3000], ['a3', 1000], ['a2', 50], ['a1', 5]]);
  });

  it.each([['not json'], ['{"id":"a1"}'], ['null']])('reads %s as an empty list', (text) => {
    ls.setItem(KEY, text);
    expect(store.all()).toEqual([]);
    expect(store.get('a1')).toBeNull();
  });

  it('skips entries that are not objects without losing them', () => {
    ls.setItem(KEY, JSON.stringify([7, { id: 'a1', savedAt: 1 }, 'x']));
    expect(store.all().map((r) => r.id)).toEqual(['a1']);
    store.rename('a1', 'n');
    expect(stored()).toEqual([7, { id: 'a1', savedAt: 1, name: 'n' }, 'x']);
  });

  it('hands out copies: changing them changes nothing stored', () => {
    const made = store.create({ words: 'hi' });
    made.words = 'changed';
    const got = store.get(made.id)!;
    got.words = 'changed too';
    expect(store.get(made.id)!.words).toBe('hi');
  });
});

describe('create, put, rename, duplicate', () => {
  it('creates from the defaults and the given fields, first in the list', () => {
    store.create({ words: 'first' });
    clock = 1500;
    const r = store.create({ words: 'wave', preset: 'wave', id: 'ignored', at: 1 });
    expect(r).toMatchObject({ name: '', words: 'wave', preset: 'wave', duration: 1600, stagger: 60, ease: 'smooth', loop: false, font: 'display', at: 1500, savedAt: 1500 });
    expect(r.id).not.toBe('ignored');
    expect((stored()[0] as { id: string }).id).toBe(r.id);
  });

  it('create fails with the out-of-room message when storage refuses', () => {
    ls.full = true;
    expect(() => store.create({})).toThrow('This computer is out of room for animations.');
  });

  it('put replaces the record with the same id with savedAt now, or puts a new one first; refuses one without id', () => {
    const a = store.create({ words: 'a' });
    store.create({ words: 'b' });
    clock = 9000;
    expect(store.put({ ...a, words: 'a2' })).toBe(true);
    expect(store.get(a.id)).toMatchObject({ words: 'a2', savedAt: 9000 });
    expect(stored()).toHaveLength(2);
    expect(store.put({ id: 'aNew', words: 'n' })).toBe(true);
    expect((stored()[0] as { id: string }).id).toBe('aNew');
    expect(store.put({ words: 'no id' })).toBe(false);
    ls.full = true;
    expect(store.put({ ...a, words: 'a3' })).toBe(false);
    expect(store.get(a.id)!.words).toBe('a2');
  });

  it('rename trims and cuts to 80; false for a missing record or a full storage', () => {
    const a = store.create({});
    expect(store.rename(a.id, '  ' + 'z'.repeat(90))).toBe(true);
    expect(store.get(a.id)!.name).toBe('z'.repeat(80));
    expect(store.rename('anone', 'x')).toBe(false);
    ls.full = true;
    expect(store.rename(a.id, 'other')).toBe(false);
    expect(store.get(a.id)!.name).toBe('z'.repeat(80));
  });

  it.each([
    [{ name: 'Hello' }, 'Hello copy'],
    [{ words: 'move' }, 'move copy'],
  ])('duplicates %j as %s, first in the list', (fields, name) => {
    const src = store.create(fields);
    clock = 5000;
    const d = store.duplicate(src.id)!;
    expect(d).toMatchObject({ name, at: 5000, savedAt: 5000 });
    expect(d.id).not.toBe(src.id);
    expect((stored()[0] as { id: string }).id).toBe(d.id);
  });

  it('duplicate gives null for a missing record or when it cannot be kept', () => {
    const src = store.create({});
    expect(store.duplicate('anone')).toBeNull();
    ls.full = true;
    expect(store.duplicate(src.id)).toBeNull();
    expect(stored()).toHaveLength(1);
  });
});

describe('remove', () => {
  it('takes the record out at once; undoing twice puts it back once', () => {
    const a = store.create({ words: 'a' });
    store.create({ words: 'b' });
    const undo = store.remove(a.id);
    expect(store.get(a.id)).toBeNull();
    expect(undo()).toBe(true);
    expect(undo()).toBe(true);
    expect((stored() as { id: string }[]).filter((r) => r.id === a.id)).toHaveLength(1);
    expect((stored()[0] as { id: string }).id).toBe(a.id);
  });

  it('undo of nothing removed answers false', () => {
    expect(store.remove('anone')()).toBe(false);
  });
});
