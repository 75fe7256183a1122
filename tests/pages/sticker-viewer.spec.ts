// The sticker viewer on the profile's book and on a brand list: round all 213
// by the arrow keys in the book's current order, wrapping; what it says of a
// sticker; a swipe; the focus given back; the light held still with reduced motion.
import { test, expect, type Page } from '@playwright/test';

const DAY = 86400000;

async function seed(page: Page, items: Record<string, unknown>): Promise<void> {
  await page.addInitScript((o) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [k, v] of Object.entries(o)) localStorage.setItem(k, JSON.stringify(v));
  }, items);
}

/** The book's stickers as its pages show them, page after page. */
async function bookKeys(page: Page): Promise<string[]> {
  const book = page.locator('[data-sbook]');
  const keys: string[] = [];
  for (;;) {
    const page0 = await book.getAttribute('data-page');
    keys.push(...(await book.locator('.sbk-item').evaluateAll((li) => li.map((l) => (l as HTMLElement).dataset.key!))));
    const next = book.locator('.sbk-next');
    if (await next.isDisabled()) break;
    await next.click();
    await expect(book).not.toHaveAttribute('data-page', page0!);
  }
  await book.getByRole('button', { name: 'Page 1', exact: true }).click();
  return keys;
}

test('the viewer goes round all 213 stickers by keys in the book\'s order and wraps; what it says; Escape gives the focus back', async ({ page }) => {
  const now = Date.now();
  await seed(page, {
    'kernwell:stickers': { pim: now - 3 * DAY, zen: now - DAY, year: now - 2 * DAY },
    'kernwell:sbook-sort': 'az',
    'kernwell:stk-hidden': { zen: 1 },
  });
  await page.goto('/profile.html');
  const order = await bookKeys(page);
  expect(order).toHaveLength(213);
  expect(new Set(order).size).toBe(213);

  const view = page.locator('.stv');
  // What it says: an earned sticker hidden from the profile, one shown, one not yet earned.
  const day = (t: number) => new Date(t).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
  const visit = async (key: string) => {
    await page.evaluate((k) => window.PimStickerView!.open(k), key);
    await expect(view).toHaveAttribute('data-key', key);
  };
  await visit('zen');
  await expect(view.locator('.stv-title')).toHaveText('Zen');
  await expect(view.locator('.stv-how')).toHaveText('Draw five unbroken minutes of zen.');
  await expect(view.locator('.stv-date')).toHaveText(day(now - DAY));
  await expect(view.locator('.stv-profile')).toHaveText('Hidden from your profile');
  await visit('pim');
  await expect(view.locator('.stv-profile')).toHaveText('Shown on your profile');
  await visit('t');
  await expect(view.locator('.stv-date')).toHaveText('Not yet');
  await expect(view.locator('.stv-profile')).toBeHidden();
  await expect(view.locator('.stv-pic[data-live="1"] > svg')).toBeVisible();

  await page.keyboard.press('Escape');
  await expect(view).toHaveCount(0);

  const opener = page.locator('[data-sbook] .sbk-open').first();
  await opener.focus();
  await page.keyboard.press('Enter');
  await expect(view).toHaveAttribute('data-key', order[0]);
  await expect(view.locator('.stv-place')).toHaveText('1 of 213');
  // Every sticker the viewer shows, as it shows it.
  await view.evaluate((v) => {
    const seen = [v.dataset.key];
    (window as unknown as { seen: unknown }).seen = seen;
    new MutationObserver(() => seen.push(v.dataset.key)).observe(v, { attributes: true, attributeFilter: ['data-key'] });
  });
  for (let i = 0; i < 213; i++) await page.keyboard.press('ArrowRight');
  await expect.poll(() => page.evaluate(() => (window as unknown as { seen: string[] }).seen.length)).toBe(214);
  expect(await page.evaluate(() => (window as unknown as { seen: string[] }).seen)).toEqual([...order, order[0]]);
  // Round once: back at the first; left from the first is the last.
  await expect(view).toHaveAttribute('data-key', order[0]);
  await page.keyboard.press('ArrowLeft');
  await expect(view).toHaveAttribute('data-key', order[212]);
  await expect(view.locator('.stv-place')).toHaveText('213 of 213');
  await view.getByRole('button', { name: 'Next' }).click();
  await expect(view).toHaveAttribute('data-key', order[0]);
  await view.getByRole('button', { name: 'Previous' }).click();
  await expect(view).toHaveAttribute('data-key', order[212]);

  await page.keyboard.press('Escape');
  await expect(view).toHaveCount(0);
  await expect(opener).toBeFocused();
  // The book's own arrow keys are its pages again.
  await page.keyboard.press('ArrowRight');
  await expect(page.locator('[data-sbook]')).toHaveAttribute('data-page', '2');
});

test.describe('by touch, with reduced motion', () => {
  test.use({ hasTouch: true, reducedMotion: 'reduce' });

  test('a horizontal swipe goes round, a vertical one does not; the light holds still', async ({ page }) => {
    await page.clock.install();
    await page.goto('/profile.html');
    // A brand list on the same page opens the same viewer.
    await page.evaluate(() => {
      const el = document.createElement('div');
      el.setAttribute('data-stk-brand', '');
      document.querySelector('main')!.append(el);
      document.dispatchEvent(new CustomEvent('kernwell:stickers', { detail: [] }));
    });
    await page.locator('[data-stk-brand] .sbr-open').first().click();
    const view = page.locator('.stv');
    const first = (await view.getAttribute('data-key'))!;
    await expect(view.locator('.stv-place')).toHaveText('1 of 213');
    const box = (await view.boundingBox())!;
    const cdp = await page.context().newCDPSession(page);
    const swipe = async (dx: number, dy: number) => {
      const x = box.x + box.width / 2;
      const y = box.y + box.height / 3;
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x + dx / 2, y: y + dy / 2 }] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x + dx, y: y + dy }] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    await swipe(-120, 10);
    await expect(view.locator('.stv-place')).toHaveText('2 of 213');
    await swipe(20, 120);
    await expect(view.locator('.stv-place')).toHaveText('2 of 213');
    await swipe(120, -10);
    await swipe(120, -10);
    await expect(view.locator('.stv-place')).toHaveText('213 of 213');
    await swipe(-120, 0);
    await expect(view).toHaveAttribute('data-key', first);

    const pic = view.locator('.stv-pic');
    const r = (await pic.boundingBox())!;
    await page.mouse.move(r.x + 1, r.y + 1);
    await page.mouse.move(r.x + 3, r.y + 3);
    await page.clock.runFor(1000);
    expect(await pic.evaluate((e) => [getComputedStyle(e).getPropertyValue('--lx'), getComputedStyle(e).getPropertyValue('--ly')].map(Number))).toEqual([0.5, 0.42]);
  });
});
