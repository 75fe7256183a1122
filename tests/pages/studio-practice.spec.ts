// A lesson's practice copy never joins the person's fonts: it is marked, kept out
// of every list and count, and dropped at the next start that does not run its
// lesson. The lessons are offered from the studio itself.
import { test, expect, type Page } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';
import type { PimLibraryApi } from '../../shared/library/types';

type W = Window & { KERNWELL: KernwellApi; PimLibrary: PimLibraryApi };

test.describe.configure({ timeout: 60_000 });

const stroke = (x: number) => ({ tool: 'pen', size: 70, pts: [[x, 0], [x + 100, 600]] });
const OAK = { pid: 'poak', name: 'Oak', mode: 'studio', step: 4, savedAt: 1, glyphs: { 65: { hand: [stroke(100)] } } };
const COPY = { ...OAK, pid: 'pcopy', practice: 'first-letter', savedAt: 2, glyphs: { 65: { hand: [stroke(100)] }, 66: { hand: [stroke(300)] } } };

/** A page of the site with the person's font Oak in the library and, optionally, a working key. */
async function seeded(page: Page, path: string, working?: unknown): Promise<void> {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript((w) => {
    sessionStorage.setItem('kernwell:launched', '1');
    localStorage.setItem('kernwell:desktop:welcomed', '1');
    if (w !== undefined && !sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('kernwell:v1', JSON.stringify(w));
    }
  }, working);
  await page.goto('/index.html?stay');
  await page.waitForFunction(() => 'PimLibrary' in window || document.readyState === 'complete');
  await page.goto(path);
}

const listed = (page: Page) => page.evaluate(async () => (await (window as unknown as W).PimLibrary.all()).map((r) => r.id));

test('during a lesson the practice copy is listed nowhere and is never kept, even by opening another font', async ({ page }) => {
  await seeded(page, '/studio.html?mode=studio');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.evaluate(async (oak) => {
    const w = window as unknown as W;
    w.KERNWELL.load(JSON.stringify(oak));
    w.KERNWELL.flush();
    await w.PimLibrary.put(w.KERNWELL.state());
  }, OAK);
  await page.goto('/studio.html?mode=sketch&step=4&tour=first-letter');
  await expect(page.locator('.tour-card')).toContainText('Draw your first letter');
  const copy = await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.addStrokes([{ tool: 'pen', size: 70, pts: [[400, 0], [500, 600]] } as never]);
    K.flush();
    return { pid: K.state().pid, practice: K.state().practice };
  });
  expect(copy).toEqual({ pid: expect.not.stringMatching(/^poak$/), practice: 'first-letter' });
  expect(await listed(page)).toEqual(['poak']);
  // what home and the tab shell do at a start: open a font, keeping the working one first
  const after = await page.evaluate(async () => {
    const lib = (window as unknown as W).PimLibrary;
    await lib.open('poak');
    return (await lib.all()).map((r) => r.id);
  });
  expect(after).toEqual(['poak']);
});

test('a practice copy left in the working key without its backup is dropped at the next start', async ({ page }) => {
  await seeded(page, '/studio.html?mode=studio', COPY);
  await page.waitForFunction(() => 'KERNWELL' in window);
  const s = await page.evaluate(() => ({ pid: (window as unknown as W).KERNWELL.state().pid ?? null, v1: localStorage.getItem('kernwell:v1') }));
  expect(s.pid).not.toBe('pcopy');
  expect(s.v1 ?? '').not.toContain('"practice"');
  expect(await listed(page)).toEqual([]);
});

test('home counts only the person\'s fonts while a practice copy holds the working key', async ({ page }) => {
  await seeded(page, '/studio.html?mode=studio');
  await page.waitForFunction(() => 'PimLibrary' in window);
  await page.evaluate(async (oak) => { await (window as unknown as W).PimLibrary.put(oak); }, OAK);
  await page.evaluate((c) => localStorage.setItem('kernwell:v1', JSON.stringify(c)), COPY);
  await page.goto('/app/index.html');
  await expect(page.locator('#fontCount')).toHaveText('1');
  expect(await listed(page)).toEqual(['poak']);
});

test('a project file saved during a lesson opens as a font of the person\'s own, kept like any other', async ({ page }) => {
  await seeded(page, '/studio.html?mode=studio');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.setInputFiles('#projIn', { name: 'Copy-project.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify({ kernwell: 1, project: COPY })) });
  await expect(page.locator('#toast')).toHaveText('Opened Oak.');
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().practice)).toBeUndefined();
  await expect.poll(() => listed(page), { timeout: 5000 }).toHaveLength(1);
});

test('the studio offers its lessons, each a link that runs it', async ({ page }) => {
  await seeded(page, '/studio.html?mode=studio');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.locator('#lessonsBtn').click();
  const sheet = page.locator('#lessonSheet');
  await expect(sheet).toBeVisible();
  const links = sheet.locator('a.lesson-link');
  expect(await links.count()).toBeGreaterThanOrEqual(15);
  await expect(links.first()).toContainText('Draw your first letter');
  await Promise.all([page.waitForURL(/tour=first-letter/), links.first().click()]);
  await expect(page.locator('.tour-card')).toContainText('Draw your first letter · step 1 of 3', { timeout: 15_000 });
});
