// Opening project files in the studio: a hostile file never holds the page up
// and opens cut to the limits (or is refused with the reason); a file opens in
// a tab of its own, and at the three-tab limit nothing is opened or kept unseen.
import { test, expect, type Page } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';
import type { PimLibraryApi } from '../../shared/library/types';
import type { PimStudioTabsApi } from '../../studio/tabs/types';

type W = Omit<Window, 'PimTabs'> & { KERNWELL: KernwellApi; PimLibrary: PimLibraryApi; PimTabs: PimStudioTabsApi };

test.describe.configure({ timeout: 60_000 });

const A = { hand: [{ tool: 'pen', size: 70, angle: 30, pts: [[60, 0], [300, 700], [540, 0]] }] };
const fileOf = (project: Record<string, unknown>): Buffer => Buffer.from(JSON.stringify({ kernwell: 1, fontBuilder: 3, project }));

async function open(page: Page, seed?: Record<string, unknown>): Promise<void> {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript((s) => {
    sessionStorage.setItem('kernwell:launched', '1');
    if (s && !sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('kernwell:v1', JSON.stringify(s));
    }
  }, seed);
  await page.goto('/studio.html?mode=studio');
  await page.waitForFunction(() => 'PimTabs' in window && 'KERNWELL' in window);
}

const pick = (page: Page, name: string, buffer: Buffer) => page.setInputFiles('#projIn', { name, mimeType: 'application/json', buffer });
const state = (page: Page) => page.evaluate(() => {
  const K = (window as unknown as W).KERNWELL;
  return { name: K.state().name ?? '', pid: K.state().pid, step: K.step(), tabs: (window as unknown as W).PimTabs.list().map((t) => t.id) };
});

test('a file with a 5 MB name opens cut to 40 characters, is saved small, and stays cut after a reload', async ({ page }) => {
  await open(page);
  await pick(page, 'Heron-project.json', fileOf({ name: 'Heron Hand '.repeat(480_000), glyphs: { 65: A } }));
  await expect(page.locator('#toast')).toHaveText('Opened Heron Hand Heron Hand Heron Hand Heron H. It was past the studio’s limits, so it was cut: the name (to 40 characters).');
  const s = await state(page);
  expect(s.name).toBe('Heron Hand Heron Hand Heron Hand Heron H');
  expect(Array.from(s.name)).toHaveLength(40);
  await expect(page.locator('#topName')).toHaveValue(s.name);
  // the page answers at once, and what it keeps is small
  await page.evaluate(() => (window as unknown as W).KERNWELL.flush());
  const kept = await page.evaluate(() => localStorage.getItem('kernwell:v1')?.length ?? 0);
  expect(kept).toBeLessThan(20_000);
  await page.reload();
  await page.waitForFunction(() => 'KERNWELL' in window);
  expect((await state(page)).name).toBe(s.name);
});

test('a working key holding a name of a million characters from an earlier build opens cut', async ({ page }) => {
  await open(page, { mode: 'studio', name: 'x'.repeat(1_000_000), glyphs: { 65: A } });
  expect(Array.from((await state(page)).name)).toHaveLength(40);
});

test('a file over 8 MB and a file that is no project are refused with the reason, and nothing changes', async ({ page }) => {
  await open(page);
  await page.locator('#topName').fill('Kept');
  const before = await state(page);
  await pick(page, 'huge.json', Buffer.alloc(8 * 1024 * 1024 + 10, 32));
  await expect(page.locator('#toast')).toHaveText('That project file is over 8 MB, more than a font here can hold, so it was not opened.');
  await pick(page, 'list.json', Buffer.from('{"project":{"glyphs":[1,2]}}'));
  await expect(page.locator('#toast')).toHaveText("That file isn't a kernwell project.");
  expect(await state(page)).toEqual(before);
});

test('a file opens in a tab of its own; the open font stays in its tab; at three tabs nothing opens', async ({ page }) => {
  await open(page);
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.go(4);
    K.addStrokes([{ tool: 'pen', size: 70, pts: [[100, 0], [200, 600]] } as never]);
    K.flush();
  });
  await page.locator('#topName').fill('Oak');
  const oak = (await state(page)).pid!;

  await pick(page, 'Heron-project.json', fileOf({ name: 'Heron Hand', pid: 'pheron1', glyphs: { 65: A } }));
  await expect(page.locator('#toast')).toHaveText('Opened Heron Hand.');
  const heron = await state(page);
  expect(heron.name).toBe('Heron Hand');
  expect(heron.step).toBe(5);
  expect(heron.tabs).toEqual([oak, heron.pid]);
  await expect(page.locator('.st-tab[aria-selected="false"] .st-tab-go')).toHaveText('Oak');
  // the open font was kept before the file took the studio
  const oakKept = await page.evaluate(async (id) => (await (window as unknown as W).PimLibrary.get(id))?.data.glyphs?.['65']?.hand?.length ?? 0, oak);
  expect(oakKept).toBe(1);

  // a third tab, then a fourth file is refused and no copy of it is kept
  await pick(page, 'Ash-project.json', fileOf({ name: 'Ash', glyphs: { 65: A } }));
  await expect(page.locator('#toast')).toHaveText('Opened Ash.');
  await pick(page, 'Elm-project.json', fileOf({ name: 'Elm', glyphs: { 65: A } }));
  await expect(page.locator('#toast')).toHaveText('Three at a time. Close one to open another.');
  expect((await state(page)).name).toBe('Ash');
  await page.waitForTimeout(1700); // past the mirror into the library
  const names = await page.evaluate(async () => (await (window as unknown as W).PimLibrary.all()).map((r) => r.name).sort());
  expect(names).toEqual(['Ash', 'Heron Hand', 'Oak']);
});

test('an empty new font is simply replaced by the file, in its own tab', async ({ page }) => {
  await open(page);
  const blank = (await state(page)).pid;
  await pick(page, 'Heron-project.json', fileOf({ name: 'Heron Hand', glyphs: { 65: A } }));
  await expect(page.locator('#toast')).toHaveText('Opened Heron Hand.');
  const s = await state(page);
  expect([s.pid, s.tabs]).toEqual([blank, [blank]]);
});

test('a file of dense letters opens with every letter, count and tile as the page outlines them itself', async ({ page }) => {
  const wave = (cp: number, s: number) => ({ tool: 'pen', size: 60, angle: 30, pts: Array.from({ length: 150 }, (_, i) => [80 + i * 3, 80 + s * 150 + Math.round(40 * Math.sin(i / 20 + cp))]) });
  const glyphs: Record<string, unknown> = {};
  for (const cp of [65, 66, 67, 68, 97, 98]) glyphs[cp] = { hand: [0, 1, 2].map((s) => wave(cp, s)) };
  // one letter with a hole cut by a shape, one whose strokes are another's
  glyphs[69] = { hand: [wave(69, 0), { tool: 'shape', op: 'sub', pts: [[150, 0], [300, 0], [300, 300], [150, 300]] }] };
  glyphs[70] = glyphs[65];
  await open(page);
  await pick(page, 'Heron-project.json', fileOf({ name: 'Heron Hand', glyphs }));
  await expect(page.locator('#toast')).toHaveText('Opened Heron Hand.');
  const shown = async () => {
    const tiles = page.locator('.dw-grid .dw-tile:is([data-cp="65"],[data-cp="66"],[data-cp="67"],[data-cp="68"],[data-cp="69"],[data-cp="70"],[data-cp="97"],[data-cp="98"])');
    await expect(tiles.locator('svg path')).toHaveCount(8);
    return {
      counts: await page.evaluate(() => (window as unknown as W).KERNWELL.counts()),
      tiles: await tiles.evaluateAll((l) => l.map((t) => t.querySelector('path')!.getAttribute('d'))),
    };
  };
  const opened = await shown();
  expect(opened.counts.drawn).toBe(8);
  // after a reload the page outlines the saved project on its own thread
  await page.evaluate(() => (window as unknown as W).KERNWELL.flush());
  await page.reload();
  await page.waitForFunction(() => 'KERNWELL' in window);
  expect(await shown()).toEqual(opened);
});
