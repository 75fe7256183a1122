import { beforeAll, describe, expect, test } from 'vitest';
import { Window } from 'happy-dom';
import { headScripts, injectHead, APP_THEME_LINE } from './head';
import type { Face, PimUpgradeApi } from './types';

// The head scripts are tested as they ship: compiled, minified, and run in a page.
let scripts: { theme: string; upgrade: string };
beforeAll(async () => { scripts = await headScripts('29-7e5e868899'); });

type Page = Window & Record<string, any>;
interface Device { local?: Record<string, string>; session?: Record<string, string>; url?: string; failWrites?: (key: string) => boolean; before?: (w: Page) => void }

/** Local storage as a page sees it, with writes that can be made to fail (storage full). */
class DeviceStorage {
  private m = new Map<string, string>();
  constructor(init: Record<string, string>, private fail: (key: string) => boolean = () => false) { for (const [k, v] of Object.entries(init)) this.m.set(k, v); }
  get length(): number { return this.m.size; }
  key(i: number): string | null { return [...this.m.keys()][i] ?? null; }
  getItem(k: string): string | null { return this.m.has(String(k)) ? this.m.get(String(k))! : null; }
  setItem(k: string, v: string): void { if (this.fail(String(k))) throw new Error('The quota has been exceeded.'); this.m.set(String(k), String(v)); }
  removeItem(k: string): void { this.m.delete(String(k)); }
  clear(): void { this.m.clear(); }
}

/** Loads a page on a device holding the given storage, running both head scripts. */
function load(d: Device = {}): Page {
  const win = new Window({ url: d.url ?? 'https://kernwell.test/studio.html', settings: { timer: { maxTimeout: 0 } } }) as unknown as Page;
  Object.defineProperty(win, 'localStorage', { configurable: true, value: new DeviceStorage(d.local ?? {}, d.failWrites) });
  for (const [k, v] of Object.entries(d.session ?? {})) win.sessionStorage.setItem(k, v);
  d.before?.(win);
  win.eval(scripts.theme);
  win.eval(scripts.upgrade);
  return win;
}
const dump = (s: Storage | DeviceStorage): Record<string, string> => { const o: Record<string, string> = {}; for (let i = 0; i < s.length; i++) { const k = s.key(i)!; o[k] = s.getItem(k)!; } return o; };
const json = (w: Page, k: string): any => JSON.parse(w.localStorage.getItem('kernwell:' + k) ?? 'null');
const api = (w: Page): PimUpgradeApi => w.PimUpgrade;
const settle = async (w: Page): Promise<void> => { await w.happyDOM.waitUntilComplete(); };
const STEPS = ['2026-10-03-no-photo-portrait', '2026-10-03-face-v2', '2026-10-04-face-v4'];

describe('upgrade steps', () => {
  test('a new device: every step is only marked, every note seen, no note shown', async () => {
    const shown: unknown[] = [];
    const w = load({ before: (p) => { p.PimTip = { toast: (o: unknown) => shown.push(o) }; } });
    expect(json(w, 'upgraded')).toEqual(Object.fromEntries(STEPS.map((id) => [id, '29-7e5e868899'])));
    expect(Object.keys(json(w, 'news-seen'))).toEqual(api(w).news.map((n) => n.id));
    await settle(w);
    expect(shown).toEqual([]);
  });

  test.each([
    ['a face alone', { 'kernwell:avatar': JSON.stringify({ hair: 4, eyes: 5, brows: 4, shade: 2 }) }],
    ['a face and a photo portrait', { 'kernwell:avatar': JSON.stringify({ v: 1, hair: 4, eyes: 5, brows: 4, shade: 2 }), 'kernwell:portrait': 'data:image/png;base64,AAAA' }],
  ])('a version-1 face (%s) becomes version 4 in one load', (_name, local) => {
    const w = load({ local });
    expect(json(w, 'avatar')).toEqual({ v: 4, hair: 5, eyes: 8, brows: 5, shade: 4, hairc: 1 });
    expect(w.localStorage.getItem('kernwell:avatar-pending')).toBe('1');
    expect(w.localStorage.getItem('kernwell:portrait')).toBeNull();
    expect(Object.keys(json(w, 'upgraded'))).toEqual(STEPS);
  });

  test('a step whose write fails puts back what it touched, is logged, and runs again on the next load', () => {
    const face = JSON.stringify({ v: 1, hair: 7, shade: 1 });
    const first = load({ local: { 'kernwell:profile': '{}', 'kernwell:avatar': face }, failWrites: (k) => k === 'kernwell:avatar-pending' });
    expect(first.localStorage.getItem('kernwell:avatar')).toBe(face);
    expect(first.localStorage.getItem('kernwell:avatar-pending')).toBeNull();
    expect(Object.keys(json(first, 'upgraded'))).toEqual([STEPS[0]]);
    expect(json(first, 'errlog').map((e: { m: string; s: string }) => [e.m.split(':')[0], e.s]))
      .toEqual([['upgrade step 2026-10-03-face-v2 failed', 'upgrade'], ['upgrade step 2026-10-04-face-v4 failed', 'upgrade']]);
    const again = load({ local: dump(first.localStorage), session: dump(first.sessionStorage) });
    expect(json(again, 'avatar')).toMatchObject({ v: 4, hair: 13 });
    expect(Object.keys(json(again, 'upgraded'))).toEqual(STEPS);
  });

  test.each([['null', 'null'], ['a number', '7'], ['a list', '[1,2]']])('a stored face that is %s is nothing to upgrade and no error', (_n, raw) => {
    const w = load({ local: { 'kernwell:avatar': raw } });
    expect(w.localStorage.getItem('kernwell:avatar')).toBe(raw);
    expect(w.localStorage.getItem('kernwell:errlog')).toBeNull();
    expect(Object.keys(json(w, 'upgraded'))).toEqual(STEPS);
  });

  test('a device holding only an old portrait is not fresh: the step runs', () => {
    const w = load({ local: { 'kernwell:portrait': 'data:image/jpeg;base64,AAAA' } });
    expect(w.localStorage.getItem('kernwell:portrait')).toBeNull();
    expect(w.localStorage.getItem('kernwell:news-seen')).toBeNull();
  });

  test.each<[string, Face, Face]>([
    ['maps each part', { v: 1, hair: 11, eyes: 4, brows: 4, shade: 4 }, { v: 2, hair: 21, eyes: 9, brows: 5, shade: 5 }],
    ['sends unknown values to their defaults', { hair: 99, eyes: 'x', shade: -1 }, { v: 2, hair: 2, eyes: 0, shade: 2 }],
    ['leaves absent parts absent', { brows: 2 }, { v: 2, brows: 2 }],
  ])('the version-2 rule %s', (_n, face, want) => {
    const w = load();
    const copy = { ...face };
    expect(api(w).faceV2(face)).toEqual(want);
    expect(face).toEqual(copy);
  });

  test.each<[string, Face, Face]>([
    ['shifts a version-2 shade up by one', { v: 2, shade: 6.6, hairc: 3 }, { v: 4, shade: 7, hairc: 3 }],
    ['keeps a version-3 shade within 1 to 7', { v: 3, shade: 0 }, { v: 4, shade: 1, hairc: 1 }],
    ['reads a shade that is not a number as 0', { v: 2, shade: 'dark' }, { v: 4, shade: 1, hairc: 1 }],
  ])('the version-4 rule %s', (_n, face, want) => {
    expect(api(load()).faceV4(face)).toEqual(want);
  });
});

describe('healing and trimming', () => {
  const long = '{"not json'.padEnd(30000, 'x');

  test('an unreadable value is set aside in its backup (first 20000 characters), removed and logged, once per visit', () => {
    const w = load({ local: { 'kernwell:profile': '{}', 'kernwell:stickers': long, 'kernwell:daily': '{"ok":1}' } });
    expect(w.localStorage.getItem('kernwell:backup:stickers')).toBe(long.slice(0, 20000));
    expect(w.localStorage.getItem('kernwell:stickers')).toBeNull();
    expect(w.localStorage.getItem('kernwell:daily')).toBe('{"ok":1}');
    expect(json(w, 'errlog').map((e: { m: string }) => e.m)).toEqual(['set aside an unreadable stickers']);
    expect(w.sessionStorage.getItem('kernwell:checked')).toBe('1');
    // Later in the same visit a new unreadable value waits for the next visit.
    const later = load({ local: { ...dump(w.localStorage), 'kernwell:feed': 'oops' }, session: dump(w.sessionStorage) });
    expect(later.localStorage.getItem('kernwell:feed')).toBe('oops');
  });

  test('when the backup cannot be written the unreadable value stays where it is', () => {
    const w = load({ local: { 'kernwell:profile': '{}', 'kernwell:stickers': 'half{' }, failWrites: (k) => k.startsWith('kernwell:backup:') });
    expect(w.localStorage.getItem('kernwell:stickers')).toBe('half{');
    expect(w.localStorage.getItem('kernwell:backup:stickers')).toBeNull();
  });

  test.each([
    ['over the limit', 1_760_000, true],
    ['under the limit', 1_600_000, false],
  ])('storage %s: caches go first', (_n, chars, dropped) => {
    const local = { 'kernwell:profile': '{}', 'kernwell:feed': JSON.stringify('x'.repeat(chars)), 'kernwell:stk-counts': '{"a":1}', 'kernwell:feed-rest': '[]', 'kernwell:tour-backup': '{}' };
    const w = load({ local });
    for (const k of ['stk-counts', 'feed-rest']) expect(w.localStorage.getItem('kernwell:' + k) === null).toBe(dropped);
    expect(w.localStorage.getItem('kernwell:tour-backup')).toBe('{}');
    expect(w.localStorage.getItem('kernwell:feed')).toBe(local['kernwell:feed']);
    expect((json(w, 'errlog') ?? []).some((e: { m: string }) => e.m === 'storage was low: caches dropped')).toBe(dropped);
  });

  test('without local storage nothing is read or written and the page still gets its interface', () => {
    const w = load({ before: (p) => { Object.defineProperty(p, 'localStorage', { get() { throw new Error('denied'); } }); } });
    expect(api(w).size()).toBe(0);
    expect(api(w).steps).toEqual(STEPS);
  });
});

describe('the error log', () => {
  test('page errors and rejections are logged; missing parts and a declined save are not; 20 entries kept', () => {
    const w = load({ local: { 'kernwell:profile': '{}' } });
    w.dispatchEvent(new w.ErrorEvent('error', { message: 'boom', filename: 'https://kernwell.test/assets/studio-abc.js?v=1', lineno: 42 }));
    const reject = (reason: unknown): void => { const e = new w.Event('unhandledrejection') as any; e.reason = reason; w.dispatchEvent(e); };
    reject(Object.assign(new Error('declined'), { code: 'declined' }));
    reject({ code: 'missing' });
    reject(new Error('quota'));
    reject(undefined);
    const log = json(w, 'errlog').map((e: { m: string; s: string; p: string; b: string }) => [e.m, e.s, e.p, e.b]);
    expect(log).toEqual([
      ['boom', 'studio-abc.js:42', 'studio.html', '29-7e5e868899'],
      ['quota', 'promise', 'studio.html', '29-7e5e868899'],
      ['rejected', 'promise', 'studio.html', '29-7e5e868899'],
    ]);
    for (let i = 0; i < 25; i++) api(w).log('x'.repeat(300) + i, 's'.repeat(80));
    const all = json(w, 'errlog');
    expect(all).toHaveLength(20);
    expect(all[19].m).toHaveLength(200);
    expect(all[19].s).toHaveLength(60);
  });
});

describe("what's new and the fresh build", () => {
  const old = { 'kernwell:profile': '{}', 'kernwell:upgraded': JSON.stringify(Object.fromEntries(STEPS.map((s) => [s, '1-a']))) };
  const withTip = (shown: any[]) => (p: Page) => { p.PimTip = { toast: (o: unknown) => shown.push(o) }; };

  test('someone who was here before sees the first unseen note once, with its action', async () => {
    const shown: any[] = [];
    const w = load({ local: old, before: withTip(shown) });
    await settle(w);
    expect(shown.map((o) => [o.title, o.action.label, o.ms])).toEqual([['Study before the quiz.', 'Study today', 14000]]);
    expect(json(w, 'news-seen')).toEqual({ '2026-10-study': 1 });
  });

  test('the desktop application never shows the note about the desktop application', async () => {
    const shown: any[] = [];
    const seen = { '2026-10-study': 1, '2026-10-faces': 1, '2026-10-draw': 1, '2026-10-faces-light': 1, '2026-10-motion': 1 };
    const app = load({ local: { ...old, 'kernwell:news-seen': JSON.stringify(seen) }, before: (p) => { withTip(shown)(p); p.document.documentElement.setAttribute('data-shell', 'desktop'); } });
    await settle(app);
    expect(shown).toEqual([]);
    const web = load({ local: { ...old, 'kernwell:news-seen': JSON.stringify(seen) }, before: withTip(shown) });
    await settle(web);
    expect(shown.map((o) => o.title)).toEqual(['New: kernwell on your desktop.']);
  });

  test.each([
    ['a different build is offered once', { build: '30-0000000000' }, 1],
    ['the same build is not', { build: '29-7e5e868899' }, 0],
  ])('%s', async (_n, answer, offers) => {
    const shown: any[] = [];
    const events: unknown[] = [];
    let asked = 0;
    const w = load({
      local: { ...old, 'kernwell:news-seen': JSON.stringify(Object.fromEntries(['2026-10-study', '2026-10-faces', '2026-10-draw', '2026-10-faces-light', '2026-10-motion', '2026-11-desktop'].map((id) => [id, 1]))) },
      before: (p) => {
        withTip(shown)(p);
        Object.defineProperty(p, 'fetch', { configurable: true, value: async (url: string) => { asked++; expect(url).toMatch(/^\/version\.json\?t=\d+$/); return { ok: true, json: async () => answer }; } });
        p.document.addEventListener('kernwell:update', (e: any) => events.push(e.detail));
      },
    });
    await settle(w);
    expect(asked).toBe(1);
    expect(events).toEqual(offers ? [answer] : []);
    expect(shown.map((o) => o.title)).toEqual(offers ? ['A fresh kernwell is ready.'] : []);
    w.dispatchEvent(new w.Event('focus'));
    await settle(w);
    expect(asked).toBe(1); // checked less than ten minutes ago
  });
});

describe('the build puts the scripts in every head', () => {
  test('after the charset line and before any other script; the application pages get the one-line read', () => {
    const page = '<!doctype html><html><head><meta charset="utf-8"><title>x</title><script type="module" src="/a.js"></script></head><body></body></html>';
    const out = injectHead(page, [scripts.theme, scripts.upgrade]);
    const order = [out.indexOf('<meta charset'), out.indexOf('data-head="0"'), out.indexOf('data-head="1"'), out.indexOf('type="module"')];
    expect([...order].sort((a, b) => a - b)).toEqual(order);
    expect(order[0]).toBeGreaterThanOrEqual(0);
    expect(scripts.upgrade).toContain('29-7e5e868899');
    expect(scripts.upgrade).not.toContain('__KERNWELL_BUILD__');
    const app = new Window({ url: 'https://kernwell.test/app/index.html' }) as unknown as Page;
    for (const [stored, want] of [['dark', 'dark'], ['<b>', null], [null, null]] as const) {
      if (stored) app.localStorage.setItem('kernwell:theme', stored); else app.localStorage.clear();
      app.document.documentElement.removeAttribute('data-theme');
      app.eval(APP_THEME_LINE);
      expect(app.document.documentElement.getAttribute('data-theme')).toBe(want);
    }
  });
});
