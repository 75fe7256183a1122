import { test, expect, type Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { storesScript } from './fixtures/stores/bundle';
import type { PimLibraryApi } from '../../shared/library/types';
import type { PimDocsApi } from '../../desktop/docs-store/types';
import type { PimMotionsApi } from '../../desktop/motion-store/types';

type StoresWindow = Window & { PimLibrary: PimLibraryApi; PimDocs: PimDocsApi; PimMotions: PimMotionsApi; __undo?: () => Promise<void> };

async function withStores(page: Page) {
  await page.goto('/index.html');
  await page.addScriptTag({ content: await storesScript() });
  await page.waitForFunction(() => 'PimLibrary' in window && 'PimDocs' in window && 'PimMotions' in window);
}

test.describe.configure({ timeout: 45_000 });

test('a newer version opened in another page does not hang this one', async ({ context }) => {
  const first = await context.newPage();
  await withStores(first);
  await first.evaluate(async () => {
    const w = window as unknown as StoresWindow;
    await w.PimLibrary.put({ name: 'Open here', pid: 'p1' });
    await w.PimDocs.put({ id: 'd1', name: 'Doc', savedAt: 1 });
  });
  const second = await context.newPage();
  await second.goto('/index.html');
  // A newer build upgrades both databases while the first page still holds them.
  const upgraded = await second.evaluate(() =>
    Promise.all(
      [['kernwell', 4], ['kernwell-docs', 3]].map(
        ([name, v]) =>
          new Promise<number>((res, rej) => {
            const r = indexedDB.open(name as string, v as number);
            const t = setTimeout(() => rej(new Error(`${name} upgrade waited`)), 5000);
            r.onsuccess = () => {
              clearTimeout(t);
              const got = r.result.version;
              r.result.close();
              res(got);
            };
            r.onerror = () => rej(r.error);
          }),
      ),
    ),
  );
  expect(upgraded).toEqual([4, 3]);
  // The first page's next calls answer at once (with the older version's failure), and nothing was lost.
  const after = await first.evaluate(async () => {
    const w = window as unknown as StoresWindow;
    const lib = await w.PimLibrary.get('p1').then(() => 'answered', (e: Error) => e.name || e.message);
    const docs = await w.PimDocs.all();
    return { lib, docs: docs.map((d) => d.id) };
  });
  expect(after.lib).toBe('VersionError');
  expect(after.docs).toEqual([]);
  const kept = await second.evaluate(
    () =>
      new Promise<string[]>((res) => {
        const r = indexedDB.open('kernwell');
        r.onsuccess = () => {
          const q = r.result.transaction('projects').objectStore('projects').getAllKeys();
          q.onsuccess = () => res(q.result as string[]);
        };
      }),
  );
  expect(kept).toEqual(['p1']);
});

test('a font deleted and undone within 9 s comes back with its working key and its versions', async ({ page }) => {
  await withStores(page);
  await page.evaluate(async () => {
    const w = window as unknown as StoresWindow;
    const lib = w.PimLibrary;
    const project = { name: 'Fern', pid: 'p1', savedAt: 1, glyphs: { 65: { hand: [{ tool: 'pen', size: 90, pts: [[0, 0]] }] } } };
    await lib.put(project);
    await lib.put({ name: 'Other', pid: 'p2', savedAt: 1 });
    localStorage.setItem('kernwell:v1', JSON.stringify(project));
    const db = await lib.db();
    await new Promise<void>((res) => {
      const t = db.transaction('versions', 'readwrite');
      t.objectStore('versions').put({ id: 'v1', pid: 'p1', name: 'Monday', at: 1, drawn: 1, data: JSON.stringify(project) });
      t.objectStore('versions').put({ id: 'v2', pid: 'p2', name: 'Tuesday', at: 1, drawn: 0, data: '{}' });
      t.oncomplete = () => res();
    });
    w.__undo = await lib.remove('p1');
    await lib.remove('p2');
  });
  expect(await page.evaluate(() => localStorage.getItem('kernwell:v1'))).toBeNull();
  await page.waitForTimeout(1000);
  await page.evaluate(() => (window as unknown as StoresWindow).__undo!());
  await page.waitForTimeout(9500);
  const state = await page.evaluate(async () => {
    const lib = (window as unknown as StoresWindow).PimLibrary;
    return {
      record: (await lib.get('p1'))?.name,
      working: lib.current()?.pid,
      versions: (await lib.versions('')).map((v) => v.id),
      other: await lib.get('p2'),
    };
  });
  expect(state).toEqual({ record: 'Fern', working: 'p1', versions: ['v1'], other: undefined });
});

test('a document store reopened after a quit sweeps the media its delete left behind', async ({ context }) => {
  const page = await context.newPage();
  await withStores(page);
  const ids = await page.evaluate(async () => {
    const docs = (window as unknown as StoresWindow).PimDocs;
    const canvas = document.createElement('canvas');
    canvas.width = 30;
    canvas.height = 20;
    canvas.getContext('2d')!.fillRect(0, 0, 30, 20);
    const png = await new Promise<Blob>((res) => canvas.toBlob((b) => res(b!), 'image/png'));
    await docs.put({ id: 'd1', name: 'Going', savedAt: 1 });
    await docs.put({ id: 'd2', name: 'Staying', savedAt: 1 });
    const gone = await docs.media.put(new File([png], 'dot.png', { type: 'image/png' }), 'd1');
    const kept = await docs.media.put(new File([png], 'dot.png', { type: 'image/png' }), 'd2');
    await docs.remove('d1');
    return { gone: gone.id, kept: kept.id, size: [gone.w, gone.h] };
  });
  expect(ids.size).toEqual([30, 20]);
  await page.close();
  // The application quits before the clearing; it starts again later.
  await new Promise((r) => setTimeout(r, 9500));
  const next = await context.newPage();
  await withStores(next);
  const after = await next.evaluate(async ({ gone, kept }) => {
    const docs = (window as unknown as StoresWindow).PimDocs;
    return { gone: await docs.media.get(gone), kept: (await docs.media.get(kept))?.doc, docs: (await docs.all()).map((d) => d.id), note: localStorage.getItem('kernwell:docs:purge') };
  }, ids);
  expect(after).toEqual({ gone: null, kept: 'd2', docs: ['d2'], note: null });
});

test('a video is probed in the page: size, length and a JPEG poster; a broken one is refused', async ({ page }) => {
  await withStores(page);
  const webm = readFileSync(fileURLToPath(new URL('./fixtures/stores/probe.webm', import.meta.url))).toString('base64');
  const out = await page.evaluate(async (b64) => {
    const docs = (window as unknown as StoresWindow).PimDocs;
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const m = await docs.media.put(new File([bytes], 'clip.webm', { type: 'video/webm' }), 'd1');
    const head = [...new Uint8Array(m.poster!).slice(0, 3)];
    const broken = await docs.media.put(new File([new Uint8Array(64)], 'bad.mp4', { type: 'video/mp4' }), 'd1').then(() => 'kept', (e: Error) => e.message);
    const stored = await docs.media.get(m.id);
    return { w: m.w, h: m.h, dur: Math.round(m.dur! * 10) / 10, head, type: m.posterType, broken, bytes: stored?.bytes.byteLength };
  }, webm);
  expect(out).toEqual({ w: 320, h: 240, dur: 0.5, head: [0xff, 0xd8, 0xff], type: 'image/jpeg', broken: "That video won't play on this computer. MP4 and WebM videos are the surest.", bytes: Buffer.from(webm, 'base64').length });
});

test('the animation store adopts the playground\'s records and other pages see them', async ({ context }) => {
  const page = await context.newPage();
  await withStores(page);
  const ids = await page.evaluate(() => {
    localStorage.setItem('kernwell:motions', JSON.stringify([{ words: 'one' }, { words: 'two' }]));
    return (window as unknown as StoresWindow).PimMotions.all().map((r) => r.id);
  });
  const other = await context.newPage();
  await withStores(other);
  const seen = await other.evaluate(() => (window as unknown as StoresWindow).PimMotions.all().map((r) => r.id));
  expect(seen.sort()).toEqual(ids.sort());
});
