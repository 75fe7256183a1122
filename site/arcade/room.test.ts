// Room messages: only the expected shapes pass, with numbers clamped and names
// cleaned; room codes as typed or from the address.
import { describe, expect, test } from 'vitest';
import { checkMessage, cleanName, normCode } from './room';

const person = (id: string, extra: Record<string, unknown> = {}) => ({ id, name: 'P ' + id, host: false, best: 40, ...extra });
const start = (extra: Record<string, unknown> = {}) => ({ type: 'start', from: 'host1', seed: 5, people: [person('host1', { host: true }), person('b')], cpus: [], kind: 'both', fair: false, ...extra });

describe('checkMessage', () => {
  test.each([
    ['not an object', 'hello'],
    ['an id with symbols', { type: 'hello', from: 'a<b>', id: 'a<b>' }],
    ['an id longer than 16', { type: 'bye', from: 'a'.repeat(17), id: 'a'.repeat(17) }],
    ['an id that is not the sender', { type: 'prog', from: 'a', id: 'b', c: 1, w: 1, t: 1 }],
    ['an unknown type', { type: 'boom', from: 'a', id: 'a' }],
    ['a cheer for a bad id', { type: 'cheer', from: 'a', to: '../x', name: 'x' }],
    ['a start without its sender among the people', start({ from: 'zz' })],
    ['a start whose lists are not lists', start({ people: 'x' })],
  ])('drops %s', (_, raw) => {
    expect(checkMessage(raw)).toBeNull();
  });

  test('names lose control characters, are cut to 32, or read "Someone"; markup stays text', () => {
    expect(cleanName('An\u0000na\u001b[31m\u202e')).toBe('Anna[31m');
    expect(cleanName('x'.repeat(50))).toHaveLength(32);
    expect(cleanName('\u0007\u0008')).toBe('Someone');
    expect(cleanName(42)).toBe('Someone');
    const m = checkMessage({ type: 'hello', from: 'a1', id: 'a1', name: '<img src=x onerror=alert(1)>', best: 40 });
    expect(m && m.type === 'hello' && m.name).toBe('<img src=x onerror=alert(1)>');
  });

  test('numbers that are NaN, negative or huge are clamped; a best below 1 reads as 35', () => {
    const p = checkMessage({ type: 'prog', from: 'a', id: 'a', c: Number.NaN, w: -4, t: 1e30 });
    expect(p).toMatchObject({ c: 0, w: 0, t: 3600000, final: false });
    expect(checkMessage({ type: 'prog', from: 'a', id: 'a', c: 1e9, w: 1e9, t: 5, final: true })).toMatchObject({ c: 100000, w: 10000, final: true });
    expect(checkMessage({ type: 'hello', from: 'a', id: 'a', best: 0 })).toMatchObject({ best: 35, host: false, kind: 'people' });
    expect(checkMessage({ type: 'hello', from: 'a', id: 'a', best: 9999 })).toMatchObject({ best: 300 });
    const s = checkMessage(start({ seed: -5, cpus: [{ id: 'c0', belt: 'black', wpm: 1e6, seed: 1e12 }] }));
    expect(s).toMatchObject({ seed: 0, cpus: [{ id: 'c0', belt: 'black', wpm: 300, seed: 1e9 }] });
  });

  test('a start keeps the first 8 people and the first 4 computers, dropping unknown belts and bad ids', () => {
    const people = [person('host1', { host: true }), ...Array.from({ length: 9 }, (_, i) => person('p' + i))];
    const cpus = [{ id: 'c0', belt: 'purple', wpm: 40, seed: 1 }, { id: 'x1', belt: 'green', wpm: 40, seed: 1 },
      ...Array.from({ length: 5 }, (_, i) => ({ id: 'c' + (i + 1), belt: 'white', wpm: 26, seed: i }))];
    const m = checkMessage(start({ people, cpus: cpus.slice(2) }));
    expect(m && m.type === 'start' && m.people.map((p) => p.id)).toEqual(['host1', 'p0', 'p1', 'p2', 'p3', 'p4', 'p5', 'p6']);
    expect(m && m.type === 'start' && m.cpus.map((c) => c.id)).toEqual(['c1', 'c2', 'c3', 'c4']);
    const bad = checkMessage(start({ cpus }));
    expect(bad && bad.type === 'start' && bad.cpus.map((c) => c.id)).toEqual(['c1', 'c2']);
  });

  test('a face is kept only after the avatar normaliser accepts it; without one it is dropped', () => {
    const raw = { type: 'hello', from: 'a', id: 'a', av: { v: 4, shade: 2 } };
    expect(checkMessage(raw)).toMatchObject({ av: undefined });
    expect(checkMessage(raw, (f) => ({ ...(f as object), ok: 1 }))).toMatchObject({ av: { v: 4, shade: 2, ok: 1 } });
    expect(checkMessage(raw, () => { throw new Error('bad face'); })).toMatchObject({ av: undefined });
  });
});

test.each([
  ['ink42', 'INK 42'],
  [' ink   42 ', 'INK 42'],
  ['glyph 99', 'GLYPH 99'],
  ['ABCD', 'ABCD'],
  ['ink', null],
  ['INK 4<2', null],
  ['ink 42 42 4', null],
  ['serifserif1', null],
  ['', null],
])('room code %j reads %j', (typed, want) => {
  expect(normCode(typed)).toBe(want);
});
