import { describe, expect, it, vi } from 'vitest';
import { isMacSystem, placeIndex, tabKeyOf } from './keys';
import { routeOf } from './route';
import { readSaved, writeSaved } from './saved';
import { within } from './wait';
import { versionOf } from './tabs';

describe('the tab keys', () => {
  const cases: [string, Parameters<typeof tabKeyOf>[0], boolean, ReturnType<typeof tabKeyOf>][] = [
    ['Control 3 elsewhere', { key: '3', code: 'Digit3', ctrlKey: true }, false, { go: 'nth', n: 3 }],
    ['Command 3 on a Mac', { key: '3', code: 'Digit3', metaKey: true }, true, { go: 'nth', n: 3 }],
    ['Control 3 on a Mac is not a tab key', { key: '3', code: 'Digit3', ctrlKey: true }, true, null],
    ['a digit typed with Shift on its layout', { key: '&', code: 'Digit1', ctrlKey: true }, false, { go: 'nth', n: 1 }],
    ['Shift with a digit', { key: '!', code: 'Digit1', ctrlKey: true, shiftKey: true }, false, null],
    ['Alt with the modifier', { key: '2', code: 'Digit2', ctrlKey: true, altKey: true }, false, null],
    ['T', { key: 't', code: 'KeyT', ctrlKey: true }, false, { go: 'menu' }],
    ['W', { key: 'W', code: 'KeyW', ctrlKey: true }, false, { go: 'close' }],
    ['Shift T is not the menu', { key: 'T', code: 'KeyT', ctrlKey: true, shiftKey: true }, false, null],
    ['Shift ]', { key: '}', code: 'BracketRight', metaKey: true, shiftKey: true }, true, { go: 'next' }],
    ['Shift [ where the key types something else', { key: '¨', code: 'BracketLeft', ctrlKey: true, shiftKey: true }, false, { go: 'prev' }],
    ['Control Tab', { key: 'Tab', ctrlKey: true }, true, { go: 'next' }],
    ['Control Shift Tab', { key: 'Tab', ctrlKey: true, shiftKey: true }, false, { go: 'prev' }],
    ['Control Alt Tab', { key: 'Tab', ctrlKey: true, altKey: true }, false, null],
    ['no modifier', { key: '1', code: 'Digit1' }, false, null],
  ];
  it.each(cases)('%s', (_name, event, mac, want) => {
    expect(tabKeyOf(event, mac)).toEqual(want);
  });

  it('places 1 to 8 are their place, 9 the last, beyond the bar none', () => {
    expect([1, 3, 5, 9].map((n) => placeIndex(n, 3))).toEqual([0, 2, -1, 2]);
  });

  it('tells a Mac by its platform or user agent', () => {
    expect(isMacSystem({ platform: 'MacIntel' })).toBe(true);
    expect(isMacSystem({ platform: '', userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X)' })).toBe(true);
    expect(isMacSystem({ platform: 'Linux x86_64', userAgent: 'X11' })).toBe(false);
  });
});

describe('where links go', () => {
  const base = 'kernwell://localhost/app/index.html';
  const origin = 'kernwell://localhost';
  const cases: [string, ReturnType<typeof routeOf>][] = [
    ['../studio.html?mode=sketch', { to: 'font', mode: 'sketch' }],
    ['/studio.html?step=3', { to: 'font', step: 3 }],
    ['/studio.html?step=x', { to: 'font' }],
    ['/studio.html?mode=studio&step=9&tour=kerning', { to: 'font', step: 9, tour: 'kerning' }],
    ['/studio.html?mode=sketch&tour=%3Cb%3E', { to: 'font', mode: 'sketch' }],
    ['doc.html?id=d1', { to: 'doc', id: 'd1', page: 'letter' }],
    ['doc.html?new=a4', { to: 'doc', page: 'a4' }],
    ['doc.html', { to: 'doc', page: 'letter' }],
    ['motion.html?id=a1', { to: 'motion', id: 'a1' }],
    ['motion.html', { to: 'motion' }],
    ['shell.html', { to: 'home' }],
    ['/', { to: 'home' }],
    ['/index.html#documents', { to: 'home', section: 'documents' }],
    ['index.html#nothing', { to: 'home' }],
    ['/fonts.html', { to: 'home', section: 'fonts' }],
    ['/animation.html', { to: 'home', section: 'animations' }],
    ['/pricing.html?x=1#top', { to: 'place', href: 'kernwell://localhost/pricing.html?x=1#top' }],
    ['https://example.com/studio.html', null],
  ];
  it.each(cases)('%s', (address, want) => {
    expect(routeOf(address, base, origin)).toEqual(want);
  });
});

describe('the kept tabs', () => {
  it('keeps only tabs with an id, and the active key only when it is kept', () => {
    const text = writeSaved(
      [
        { kind: 'font', id: 'p1', title: 'Alder' },
        { kind: 'doc', id: null, title: '' },
        { kind: 'motion', id: 'a1', title: '' },
      ],
      'd:new1',
    );
    expect(JSON.parse(text)).toEqual({ v: 1, tabs: [{ kind: 'font', id: 'p1', title: 'Alder' }, { kind: 'motion', id: 'a1', title: '' }], active: 'home' });
    expect(readSaved(text)).toEqual({ tabs: [{ kind: 'font', id: 'p1', title: 'Alder' }, { kind: 'motion', id: 'a1', title: '' }], active: 'home' });
  });

  it('reads aliases, drops duplicates and shapeless entries', () => {
    const saved = readSaved(JSON.stringify({ v: 1, tabs: [{ kind: 'document', id: 'd1' }, { kind: 'doc', id: 'd1' }, { kind: 'sheet', id: 'x' }, { kind: 'font' }, null, 3], active: 'd:d1' }));
    expect(saved).toEqual({ tabs: [{ kind: 'doc', id: 'd1', title: '' }], active: 'd:d1' });
  });

  it.each([null, '', 'nope', '{}', '{"tabs":5}', '[]'])('%j reads as home alone', (text) => {
    expect(readSaved(text as string | null)).toEqual({ tabs: [], active: 'home' });
  });
});

describe('waiting on pages', () => {
  it('answers whether the work finished, and gives up after the limit', async () => {
    vi.useFakeTimers();
    try {
      const never = within(() => new Promise(() => {}), 5000);
      const failing = within(() => Promise.reject(new Error('x')), 5000);
      const throwing = within(() => {
        throw new Error('x');
      }, 5000);
      const fine = within(() => Promise.resolve(1), 5000);
      await vi.advanceTimersByTimeAsync(4999);
      expect(await Promise.race([never.then(() => 'settled'), Promise.resolve('waiting')])).toBe('waiting');
      await vi.advanceTimersByTimeAsync(1);
      expect(await Promise.all([never, failing, throwing, fine])).toEqual([false, false, false, true]);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('update answers', () => {
  it.each([
    ['0.5.0', '0.5.0'],
    [{ version: '0.5.0' }, '0.5.0'],
    [null, null],
    ['', null],
    [{ version: 5 }, null],
  ])('%j gives %j', (answer, want) => {
    expect(versionOf(answer)).toBe(want);
  });
});
