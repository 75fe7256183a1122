// The open families as they ship: every family loads from the site's own files
// and draws in its own face, with every request that would leave the site
// refused; bad names ask for nothing; many loads share one request; a file that
// fails or never answers resolves false (the clock driven, not timed).
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test, expect, type Page } from '@playwright/test';
import { OPEN_FONTS } from '../../shared/openfonts/catalogue';
import type { PimOpenFontsApi } from '../../shared/openfonts/types';
import type { KernwellLibraryApi } from '../../site/library/types';
import { GUIDES } from '../../studio/steps/data';

type W = Window & { PimOpenFonts: PimOpenFontsApi; kernwell: KernwellLibraryApi; made: Record<string, number>; settled: unknown[] };

interface Watch { left: string[]; fonts: string[]; errors: string[] }

/** Refuses every request that leaves the site, and notes them, the font files asked for, and page errors. */
async function offline(page: Page, path = '/licenses.html'): Promise<Watch> {
  const w: Watch = { left: [], fonts: [], errors: [] };
  page.on('pageerror', (e) => w.errors.push(e.message));
  page.on('request', (r) => { if (r.url().includes('/fonts/open/')) w.fonts.push(new URL(r.url()).pathname); });
  const site = new URL(test.info().project.use.baseURL!).origin;
  await page.context().route('**/*', (r) => {
    const url = new URL(r.request().url());
    if (url.origin === site) return r.fallback();
    w.left.push(url.href);
    return r.abort('internetdisconnected');
  });
  // Counts the faces the page makes, by family.
  await page.addInitScript(() => {
    const w = window as unknown as W;
    const Real = window.FontFace;
    w.made = {};
    w.settled = [];
    window.addEventListener('unhandledrejection', (e) => w.settled.push('unhandled: ' + String(e.reason)));
    window.FontFace = function (family: string, source: string, d?: FontFaceDescriptors) {
      w.made[family] = (w.made[family] ?? 0) + 1;
      return new Real(family, source, d);
    } as unknown as typeof FontFace;
  });
  await page.goto(path);
  await page.waitForFunction(() => !!(window as unknown as W).PimOpenFonts);
  return w;
}

test('every family of the catalogue loads from the site and draws "Handgloves" unlike the fallback face; nothing leaves the site', async ({ page }) => {
  test.setTimeout(90_000);
  const w = await offline(page);
  const results = await page.evaluate(async (families) => {
    const fonts = (window as unknown as W).PimOpenFonts;
    const pixels = (font: string): Uint8ClampedArray => {
      const c = document.createElement('canvas');
      c.width = 320;
      c.height = 64;
      const g = c.getContext('2d', { willReadFrequently: true })!;
      g.font = font;
      g.textBaseline = 'alphabetic';
      g.fillText('Handgloves', 4, 48);
      return g.getImageData(0, 0, c.width, c.height).data;
    };
    const out: Array<{ family: string; loaded: boolean; ready: boolean; differs: boolean }> = [];
    await Promise.all(families.map((f) => fonts.load(f)));
    for (const family of families) {
      const weight = fonts.file(family)!.weight;
      const own = pixels(`${weight} 40px "${family}", monospace`), fallback = pixels(`${weight} 40px monospace`);
      let differs = false;
      for (let i = 3; i < own.length && !differs; i += 4) differs = own[i] !== fallback[i];
      out.push({ family, loaded: await fonts.load(family), ready: fonts.ready(family), differs });
    }
    return out;
  }, OPEN_FONTS.map((f) => f.family));
  expect(results.filter((r) => !r.loaded || !r.ready || !r.differs)).toEqual([]);
  expect(results).toHaveLength(40);
  // Only each family's Latin file of its regular weight was asked for, once, and nothing else.
  const files = await page.evaluate((families) => families.map((f) => (window as unknown as W).PimOpenFonts.file(f)!.url), OPEN_FONTS.map((f) => f.family));
  expect([...w.fonts].sort()).toEqual([...files].sort());
  expect(w.left).toEqual([]);
  expect(w.errors).toEqual([]);
});

test('names with markup, paths, addresses or 10,000 characters ask for nothing and resolve false', async ({ page }) => {
  const w = await offline(page);
  const got = await page.evaluate(async () => {
    const fonts = (window as unknown as W).PimOpenFonts;
    const names = ['<img src=x onerror=alert(1)>', '"Inter"', '../Inter', '../../fonts/open/inter-latin-wght-normal.woff2',
      'https://fonts.googleapis.com/css2?family=Inter', '/fonts/open/LICENSES.txt', 'Inter'.repeat(2000), 'x'.repeat(10_000)];
    return Promise.all(names.map(async (n) => [await fonts.load(n, 700), fonts.has(n), fonts.css(n), fonts.file(n)]));
  });
  for (const g of got) expect(g).toEqual([false, false, '', null]);
  expect(await page.evaluate(() => (window as unknown as W).made)).toEqual({});
  expect(w.fonts).toEqual([]);
  expect(w.left).toEqual([]);
});

test('load called 100 times at once: one face per file, one request per file, every call true', async ({ page }) => {
  const w = await offline(page);
  const got = await page.evaluate(async () => {
    const fonts = (window as unknown as W).PimOpenFonts;
    const marker = await Promise.all(Array.from({ length: 100 }, () => fonts.load('Permanent Marker')));
    const inter = await Promise.all(Array.from({ length: 100 }, (_, i) => fonts.load('Inter', i % 2 ? 400 : '400')));
    return { marker: marker.every(Boolean), inter: inter.every(Boolean), made: (window as unknown as W).made };
  });
  // Permanent Marker ships one Latin file; Inter one variable file per subset, and only the Latin one is needed.
  expect(got).toEqual({ marker: true, inter: true, made: { 'Permanent Marker': 1, Inter: 2 } });
  expect(w.fonts.sort()).toEqual(['/fonts/open/inter-latin-wght-normal.woff2', '/fonts/open/permanent-marker-latin-400-normal.woff2']);
});

test('a weight a family lacks loads the nearest one it has', async ({ page }) => {
  const w = await offline(page);
  const got = await page.evaluate(async () => {
    const fonts = (window as unknown as W).PimOpenFonts;
    return [await fonts.load('Courier Prime', 650), fonts.ready('Courier Prime', 700), fonts.ready('Courier Prime', 400),
      await fonts.load('Pacifico', 900), fonts.ready('Pacifico', 100), await fonts.load('Spectral', 100), fonts.file('Spectral', 100)!.weight];
  });
  expect(got).toEqual([true, true, false, true, true, true, 200]);
  expect(w.fonts.sort()).toEqual([
    '/fonts/open/courier-prime-latin-700-normal.woff2', '/fonts/open/pacifico-latin-400-normal.woff2', '/fonts/open/spectral-latin-200-normal.woff2',
  ]);
});

test.describe('a file that fails', () => {
  const settle = (page: Page, family: string): Promise<void> => page.evaluate((f) => {
    const w = window as unknown as W;
    void w.PimOpenFonts.load(f).then((v) => w.settled.push(v), (e) => w.settled.push('rejected: ' + String(e)));
  }, family);
  /** Stops the page's clock, so only runFor moves it. */
  const pause = async (page: Page): Promise<void> => page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  const settled = (page: Page): Promise<unknown[]> => page.evaluate(() => (window as unknown as W).settled);

  test('a 404 resolves false within 2.5 s, rejects nothing, and the next call answers false too', async ({ page }) => {
    await page.clock.install();
    await page.route('**/fonts/open/lora-latin-wght-normal.woff2', (r) => r.fulfill({ status: 404, body: 'not found' }));
    const w = await offline(page);
    await pause(page);
    await settle(page, 'Lora');
    await page.clock.runFor(2500);
    await expect.poll(() => settled(page)).toEqual([false]);
    await settle(page, 'Lora');
    await page.clock.runFor(2500);
    await expect.poll(() => settled(page)).toEqual([false, false]);
    expect(await page.evaluate(() => (window as unknown as W).PimOpenFonts.ready('Lora'))).toBe(false);
    expect(w.errors).toEqual([]);
  });

  test('a file that never answers resolves false at 2.5 s on the page\'s clock, not before', async ({ page }) => {
    await page.clock.install();
    await page.route('**/fonts/open/oswald-latin-wght-normal.woff2', () => { /* never answered */ });
    const w = await offline(page);
    await pause(page);
    await settle(page, 'Oswald');
    await page.clock.runFor(2499);
    expect(await settled(page)).toEqual([]);
    await page.clock.runFor(1);
    await expect.poll(() => settled(page)).toEqual([false]);
    expect(w.errors).toEqual([]);
  });
});

test('on the product\'s pages the motion library sets open families from the shipped files and never asks the web font service', async ({ page }) => {
  const w = await offline(page, '/library.html');
  await page.waitForFunction(() => !!(window as unknown as W).kernwell);
  const got = await page.evaluate(async () => {
    const k = (window as unknown as W).kernwell;
    const add = (id: string, font: string): HTMLElement => {
      const el = document.createElement('h2');
      el.id = id;
      el.dataset.pim = 'drift-up';
      el.dataset.pimFont = font;
      el.textContent = 'Handgloves';
      document.body.append(el);
      return el;
    };
    const known = add('known', 'open:DM+Serif+Display'), unknown = add('unknown', 'open:Comic+Neue');
    k.scan(document.body);
    await Promise.all([k.ready(known), k.ready(unknown)]);
    const span = known.querySelector<HTMLElement>('.pim-live span:not(.pim-base)');
    for (let i = 0; i < 50 && !(window as unknown as W).PimOpenFonts.ready('DM Serif Display'); i++) await new Promise((r) => setTimeout(r, 50));
    return {
      family: span?.style.fontFamily,
      ready: (window as unknown as W).PimOpenFonts.ready('DM Serif Display'),
      links: [...document.querySelectorAll('link[rel=stylesheet]')].map((l) => (l as HTMLLinkElement).href).filter((h) => !h.startsWith(location.origin)),
    };
  });
  expect(got).toEqual({ family: '"DM Serif Display", serif', ready: true, links: [] });
  expect(w.fonts).toEqual(['/fonts/open/dm-serif-display-latin-400-normal.woff2']);
  expect(w.left).toEqual([]);
});

test('the studio\'s Style step loads its samples\' families from the site, and no other server is asked', async ({ page }) => {
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  const w = await offline(page, '/studio.html?mode=studio&step=1');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.evaluate(() => { const K = (window as unknown as { KERNWELL: { step(): number; go(n: number): void } }).KERNWELL; if (K.step() !== 1) K.go(1); });
  await expect(page.locator('.guideCard')).toHaveCount(GUIDES.length);
  const guides = GUIDES.map((g) => [g.font, g.weight] as const);
  await expect.poll(() => page.evaluate((list) => list.filter(([f, wt]) => !(window as unknown as W).PimOpenFonts.ready(f, wt)), guides)).toEqual([]);
  expect(w.left).toEqual([]);
  expect(w.errors).toEqual([]);
});

test('the licences page lists every shipped family with its designer and licence, and the licence texts are served', async ({ page }) => {
  await offline(page);
  const rows = await page.locator('[data-open-fonts] tr').evaluateAll((trs) => trs.map((tr) => [...tr.children].map((c) => c.textContent)));
  expect(rows).toEqual(OPEN_FONTS.map((f) => [f.family, f.style, f.designer, f.license]));
  await page.locator('.of-list').first().screenshot({ path: test.info().outputPath('licences.png') });
  const text = await (await page.request.get('/fonts/open/LICENSES.txt')).text();
  for (const f of OPEN_FONTS) expect(text, f.family).toContain(`${f.family}, by ${f.designer}: ${f.license}`);
  expect(text.match(/SIL OPEN FONT LICENSE Version 1\.1/g)!.length).toBe(38);
  expect(text.match(/Apache License\s+Version 2\.0, January 2004/g)!.length).toBe(2);
});

test('the licences page lists the stand-in faces the document pages ship, and their licence texts are served', async ({ page }) => {
  await offline(page);
  const rows = await page.locator('[data-standins] tbody tr').evaluateAll((trs) => trs.map((tr) => [tr.children[0].textContent, tr.children[3].textContent]));
  expect(rows).toEqual([
    ['Recursive Casual', 'SIL Open Font License 1.1'],
    ['DejaVu Sans', 'Bitstream Vera licence; DejaVu changes in the public domain'],
  ]);
  // Every face shipped is one of the rows.
  const shipped = readdirSync(join(import.meta.dirname, '../../public/app/standin')).filter((f) => f.endsWith('.ttf'));
  expect(shipped.length).toBeGreaterThan(1);
  for (const f of shipped) expect(f, f).toMatch(/^(recursive-casual|dejavu-sans)-/);
  const text = await (await page.request.get('/app/standin/LICENSES.txt')).text();
  expect(text).toContain('SIL OPEN FONT LICENSE Version 1.1');
  expect(text).toContain('Copyright 2019 The Recursive Project Authors');
  expect(text).toContain('Bitstream Vera is a trademark of Bitstream, Inc.');
  expect(text).toContain('DejaVu changes are in public domain.');
});
