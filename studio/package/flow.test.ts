// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import * as opentype from 'opentype.js';
import { gzipSync } from 'node:zlib';
import { createGlyphEngine } from '../glyphs';
import { familyProject } from '../builder/test-family';
import type { Serialiser } from '../builder/types';
import { wireDownload } from './download';
import { createPimLib, LIB_TYPE, warmLibs } from './lazy';
import { WorkerUnavailable } from './off-thread';

const ot = opentype as unknown as Serialiser;

function declare(id: string, attrs: Record<string, string>, text = ''): void {
  const s = document.createElement('script');
  s.type = LIB_TYPE;
  s.id = 'lib-' + id;
  for (const [k, v] of Object.entries(attrs)) s.setAttribute(k, v);
  s.textContent = text;
  document.body.appendChild(s);
}

describe('lazy libraries', () => {
  it('runs a gzipped inline library once and answers the same promise every time', async () => {
    declare('one', {}, gzipSync('window.__ranOne = (window.__ranOne || 0) + 1;').toString('base64'));
    const lib = createPimLib(document);
    const a = lib('one');
    expect(lib('one')).toBe(a);
    expect(await a).toBe(true);
    expect(await lib('one')).toBe(true);
    // the decoded script is added to the page once (the browser runs it; see the page checks)
    const added = [...document.head.querySelectorAll('script')].filter((x) => x.textContent?.includes('__ranOne'));
    expect(added.map((x) => x.textContent)).toEqual(['window.__ranOne = (window.__ranOne || 0) + 1;']);
  });

  it('answers false for an unknown library, broken data or a failing loader', async () => {
    declare('bad', {}, 'not base64 gzip');
    const lib = createPimLib(document, { fails: async () => { throw new Error('no'); }, ok: async () => 1 });
    expect(await lib('missing')).toBe(false);
    expect(await lib('bad')).toBe(false);
    expect(await lib('fails')).toBe(false);
    expect(await lib('ok')).toBe(true);
    expect(await lib('toString')).toBe(false);
  });
});

describe('warm libraries', () => {
  it.each([
    ['without an idle callback, 3000 ms after load', false, 3000],
    ['when the page is idle, within 6000 ms', true, 6000],
  ])('are asked for %s', (_, idle, wait) => {
    vi.useFakeTimers();
    try {
      declare('warm', { 'data-warm': '' });
      const asked: string[] = [];
      const win = {
        document: { querySelectorAll: (sel: string) => document.querySelectorAll(sel), readyState: 'complete' },
        setTimeout: (f: () => void, ms: number) => setTimeout(f, ms),
        addEventListener: () => undefined,
        ...(idle ? { requestIdleCallback: (f: () => void, o: { timeout: number }) => setTimeout(f, o.timeout) } : {}),
      } as unknown as Window;
      warmLibs(win, async (n) => { asked.push(n); return true; });
      vi.advanceTimersByTime(wait - 1);
      expect(asked).toEqual([]);
      vi.advanceTimersByTime(1);
      expect(asked).toEqual(['warm']);
    } finally {
      document.getElementById('lib-warm')?.remove();
      vi.useRealTimers();
    }
  });
});

describe('the download button', () => {
  function setup(overrides: Partial<Parameters<typeof wireDownload>[0]> = {}) {
    const p = familyProject();
    p.fmt = { ttf: false, web: false, ufo: false, hint: false };
    const button = document.createElement('button');
    const toasts: string[] = [];
    const events: [string, unknown][] = [];
    const saved: string[] = [];
    const press = wireDownload({
      button,
      project: () => p,
      engine: () => createGlyphEngine(p as never),
      serialiser: () => ot,
      toast: (t) => toasts.push(t),
      save: async (name) => { saved.push(name); return true; },
      send: (type, detail) => events.push([type, detail]),
      pause: async () => {},
      lib: async () => true,
      ...overrides,
    });
    return { button, toasts, events, saved, press };
  }

  it('shows progress and Ready., saves, and tells the page; presses during a build do nothing', async () => {
    const s = setup();
    const first = s.press();
    expect(s.button.disabled).toBe(true);
    expect(await s.press()).toBeNull();
    const pkg = await first;
    expect(pkg?.name).toBe('TestHand.zip');
    expect(s.toasts).toEqual(['Building Regular, 1 of 4', 'Building Italic, 2 of 4', 'Building Bold, 3 of 4', 'Building Bold Italic, 4 of 4', 'Ready.']);
    expect(s.saved).toEqual(['TestHand.zip']);
    expect(s.events).toEqual([['kernwell:building', { styles: 4 }], ['kernwell:downloaded', { ok: true }], ['kernwell:built', undefined]]);
    expect(s.button.disabled).toBe(false);
  });

  it('reports a declined save as not ok, and a failed build with its message', async () => {
    const declined = setup({ save: async () => false });
    await declined.press();
    expect(declined.events[1]).toEqual(['kernwell:downloaded', { ok: false }]);
    const broken = setup({ serialiser: () => null });
    expect(await broken.press()).toBeNull();
    expect(broken.toasts.at(-1)).toBe("The font engine didn't load. Check your connection and reload the page.");
    expect(broken.saved).toEqual([]);
    expect(broken.events.at(-1)).toEqual(['kernwell:built', undefined]);
    expect(broken.button.disabled).toBe(false);
  });

  it.each([
    ['cannot build at all, the page builds and saves the package', new WorkerUnavailable('stopped'), ['TestHand.zip'], 'Ready.'],
    ['fails a style, the page shows why and saves nothing', new Error('The font couldn\'t be built.'), [], "The font couldn't be built."],
  ])('when the package worker %s', async (_, why, saved, last) => {
    const s = setup({ worker: () => ({ build: async () => { throw why; }, warm: async () => false, stop: () => {} }) });
    await s.press();
    expect(s.saved).toEqual(saved);
    expect(s.toasts.at(-1)).toBe(last);
  });
});
