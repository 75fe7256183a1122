// @vitest-environment happy-dom
// The stickers as a page has them: the globals, the pill, the page's events.
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { isShown } from '../shown/shown';

const w = window;

beforeAll(async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'requestAnimationFrame'] });
  vi.setSystemTime(new Date('2026-03-10T12:00:00'));
  localStorage.setItem('kernwell:rank', JSON.stringify({ white: 1 }));
  await import('../ranks/index');
  await import('./index');
});
afterAll(() => vi.useRealTimers());

describe('on a page', () => {
  test('PimStickers and PimRanks are published; the rank comes from the ranks', () => {
    expect(w.PimStickers?.LIST).toHaveLength(213);
    expect(w.PimRanks?.current().id).toBe('white');
    expect(w.PimStickers?.facts()?.rank).toBe('white');
  });

  test('a flag earns at the check: the pill links to the book, says the sticker and leaves after 6000 ms; the page event carries the keys', () => {
    const heard: unknown[] = [];
    document.addEventListener('kernwell:stickers', (e) => heard.push((e as CustomEvent).detail));
    vi.advanceTimersByTime(1200);
    heard.length = 0;
    w.PimStickers!.flag('pim');
    vi.advanceTimersByTime(250);
    expect(heard).toEqual([['pim']]);
    const pill = document.querySelector<HTMLAnchorElement>('a.stk-new')!;
    expect(pill.getAttribute('href')).toBe('profile.html#stickers');
    expect(pill.getAttribute('role')).toBe('status');
    expect(pill.textContent).toBe('New stickerHello, PimAsk Pim a question in his chat.See it');
    vi.advanceTimersByTime(6000);
    vi.advanceTimersByTime(400);
    expect(document.querySelector('a.stk-new')).toBeNull();
  });

  test('with the viewer on the page, the pill opens it instead of following the link', () => {
    const opened: string[] = [];
    w.PimStickerView = { open: (k) => opened.push(k) };
    w.PimStickers!.flag('typed');
    vi.advanceTimersByTime(250);
    const pill = document.querySelector<HTMLAnchorElement>('a.stk-new')!;
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    pill.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(opened).toEqual(['keycap']);
    delete w.PimStickerView;
  });

  test('`earned` follows another page\'s writes through storage events', () => {
    const before = { ...w.PimStickers!.earned };
    const stored = JSON.parse(localStorage.getItem('kernwell:stickers') ?? '{}');
    localStorage.setItem('kernwell:stickers', JSON.stringify({ ...stored, zen: 5 }));
    expect(w.PimStickers!.earned).toEqual(before);
    w.dispatchEvent(new StorageEvent('storage', { key: 'kernwell:stickers' }));
    expect(w.PimStickers!.earned).toEqual({ ...before, zen: 5 });
  });

  test('a page left with a check pending earns quietly and keeps it unsaid', () => {
    w.PimStickers!.flag('brush');
    w.dispatchEvent(new Event('pagehide'));
    expect(JSON.parse(localStorage.getItem('kernwell:stickers-unsaid') ?? '[]')).toEqual(['brush']);
    expect(document.querySelectorAll('a.stk-new')).toHaveLength(1);
  });

  test('a studio save is heard: the check follows 1500 ms later', () => {
    localStorage.setItem('kernwell:v1', JSON.stringify({ glyphs: { 65: { hand: [{ pts: [[0, 0]] }] } } }));
    document.dispatchEvent(new CustomEvent('kernwell:saved'));
    vi.advanceTimersByTime(1499);
    expect(w.PimStickers!.earned.first).toBeUndefined();
    vi.advanceTimersByTime(1);
    expect(w.PimStickers!.earned.first).toBe(Date.now());
  });

  test('a page is shown only when visible and bigger than 0 by 0', () => {
    const fake = (state: string, width: number, height: number) => ({ innerWidth: width, innerHeight: height, document: { visibilityState: state } });
    expect(isShown(fake('visible', 800, 600))).toBe(true);
    expect(isShown(fake('visible', 0, 0))).toBe(false);
    expect(isShown(fake('visible', 800, 0))).toBe(false);
    expect(isShown(fake('hidden', 800, 600))).toBe(false);
    // A frame inside a hidden frame keeps its last size in WebKit: the frame elements up the chain decide.
    const top = fake('visible', 1200, 900);
    const frameIn = (parent: object, boxes: number) => ({ getClientRects: () => ({ length: boxes }), ownerDocument: { defaultView: parent } });
    const hiddenTab = { ...fake('visible', 1044, 814), frameElement: frameIn(top, 0) };
    expect(isShown({ ...fake('visible', 1044, 814), frameElement: frameIn(hiddenTab, 1) } as never)).toBe(false);
    const shownTab = { ...fake('visible', 1044, 814), frameElement: frameIn(top, 1) };
    expect(isShown({ ...fake('visible', 1044, 814), frameElement: frameIn(shownTab, 1) } as never)).toBe(true);
  });
});
