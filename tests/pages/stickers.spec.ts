// The stickers in a real browser: loaded on every site page and the studio from
// the one list of site scripts, a first letter drawn in the studio said on the
// next page, and a page in a frame that is not shown keeping the queue unsaid.
import { test, expect, type Page } from '@playwright/test';
import { layoutPages } from './page-list';
import { drag, openStudio } from './toolbar-support';

test.describe.configure({ timeout: 60_000 });

const read = (page: Page, key: string) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key);

test('every site page and the studio have the tips, the ranks and the stickers; the application\'s own pages have none', async ({ page }) => {
  const pages = layoutPages().filter((p) => p.endsWith('.html'));
  expect(pages).toContain('/ranks.html');
  for (const path of pages) {
    await page.goto(path);
    await page.waitForLoadState('load');
    const has = await page.evaluate(() => ['PimTip', 'PimRanks', 'PimStickers', 'PimStickerSync'].map((k) => k in window));
    const app = path.startsWith('/app/');
    expect(has, path).toEqual(app ? [false, false, false, false] : [true, true, true, true]);
    await page.goto('about:blank');
  }
});

test('a first letter in the studio queues "t" and "first" with no pill there; the next site page says "Bowed in and 1 other"', async ({ page }) => {
  await page.addInitScript(() => {
    const heard: string[] = [];
    (window as unknown as { heard: string[] }).heard = heard;
    document.addEventListener('kernwell:stickers', (e) => heard.push(...(e as CustomEvent<string[]>).detail));
  });
  // an afternoon: a letter kept after midnight would earn the night owl too
  await page.clock.install({ time: new Date('2026-06-15T14:00:00') });
  await page.clock.resume();
  await openStudio(page);
  await drag(page, [[200, 100], [300, 500], [400, 100]]);
  // Choosing the mode saved already, which counts as a day practised: "t" may come first, "first" with the letter.
  await page.waitForFunction(() => (window as unknown as { heard: string[] }).heard.includes('first'), null, { timeout: 10_000 });
  expect(await page.evaluate(() => (window as unknown as { heard: string[] }).heard)).toEqual(['t', 'first']);
  expect(await read(page, 'kernwell:stickers-unsaid')).toEqual(['t', 'first']);
  await expect(page.locator('.stk-new')).toHaveCount(0);

  await page.goto('/values.html');
  const pill = page.locator('a.stk-new');
  await expect(pill).toBeVisible();
  await expect(pill.locator('.stk-new-title')).toHaveText('Bowed in and 1 other');
  await expect(pill.locator('.stk-new-count')).toHaveText('2 new stickers');
  await expect(pill).toHaveAttribute('href', 'profile.html#stickers');
  expect(await read(page, 'kernwell:stickers-unsaid')).toEqual([]);
});

test('a page in a frame that is not shown keeps the queue unsaid until its frame is shown', async ({ page }) => {
  await page.clock.install();
  await page.goto('/values.html');
  await page.waitForFunction(() => 'PimStickers' in window);
  // The top page's start has passed before anything waits to be said.
  await page.clock.runFor(1300);
  await page.evaluate(() => {
    localStorage.setItem('kernwell:stickers-unsaid', JSON.stringify(['pim']));
    const f = document.createElement('iframe');
    f.id = 'hid';
    f.style.display = 'none';
    f.src = '/challenge.html';
    document.body.append(f);
  });
  await expect.poll(() => page.frames().some((f) => f.url().endsWith('/challenge.html'))).toBe(true);
  const inner = page.frames().find((f) => f.url().endsWith('/challenge.html'))!;
  await inner.waitForFunction(() => 'PimStickers' in window);
  // The hidden frame reports "visible", and its window is 0 by 0.
  expect(await inner.evaluate(() => [document.visibilityState, innerWidth, innerHeight])).toEqual(['visible', 0, 0]);
  await page.clock.runFor(1300);
  expect(await read(page, 'kernwell:stickers-unsaid')).toEqual(['pim']);
  const frame = page.frameLocator('#hid');
  await expect(frame.locator('.stk-new')).toHaveCount(0);
  await page.evaluate(() => { (document.getElementById('hid') as HTMLIFrameElement).style.cssText = 'display:block;width:600px;height:400px'; });
  await expect(frame.locator('a.stk-new .stk-new-title')).toHaveText('Hello, Pim');
  expect(await read(page, 'kernwell:stickers-unsaid')).toEqual([]);
});
