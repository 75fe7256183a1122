// The ranks page in a real browser: the ladder, the seals, the honesty list and
// where the person stands, in the three lights.
import { test, expect, type Page } from '@playwright/test';
import { LIGHTS, openIn } from './page-list';

const seed = (page: Page, o: Record<string, unknown>) => page.addInitScript((items) => {
  for (const [k, v] of Object.entries(items)) localStorage.setItem(k, JSON.stringify(v));
}, o);

const today = (back: number): string => {
  const d = new Date();
  d.setHours(12, 0, 0, 0);
  d.setDate(d.getDate() - back);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};

for (const light of LIGHTS) {
  test(`the ranks page in the ${light} light`, async ({ page }, info) => {
    await page.setViewportSize({ width: 1200, height: 900 });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await seed(page, { 'kernwell:rank': { white: 1, green: 2, seals: { master: 10, motion: 12 } } });
    await openIn(page, '/ranks.html', light);
    await expect(page.locator('[data-rank-ladder] .rk-rung.now')).toHaveAttribute('data-rank', 'green');
    await page.screenshot({ path: info.outputPath(`ranks-${light}.png`), fullPage: true });
  });
}

test('the ladder: one rung per rank, tagged and in its state; "compact" shows the ranks without a degree and the first and fifth', async ({ page }) => {
  await seed(page, { 'kernwell:rank': { green: 5 } });
  await page.goto('/ranks.html');
  const rungs = page.locator('[data-rank-ladder] > li');
  await expect(rungs).toHaveCount(9);
  expect(await rungs.evaluateAll((els) => els.map((e) => [e.getAttribute('data-rank'), e.className.replace('rk-rung ', ''), e.querySelector('.rk-tag')?.textContent ?? '']))).toEqual([
    ['initiate', 'done', 'Earned'], ['white', 'done', 'Earned'], ['green', 'now', 'Your rank'], ['brown', 'next', 'Next'],
    ['black1', 'later', ''], ['black2', 'later', ''], ['black3', 'later', ''], ['black4', 'later', ''], ['black5', 'later', ''],
  ]);
  await expect(rungs.nth(3).locator('.rk-takes li')).toHaveText(['Two styles or more, with spacing and kerning checked', '30 days of practice since green belt', '10 daily challenges passed at Practitioner or Master']);
  await expect(rungs.nth(2).locator('svg')).toHaveAttribute('aria-label', 'Green belt');
  const compact = await page.evaluate(() => {
    const ol = document.createElement('ol');
    ol.setAttribute('data-rank-ladder', 'compact');
    document.querySelector('[data-rank-ladder]')!.replaceWith(ol);
    window.dispatchEvent(new StorageEvent('storage', { key: 'kernwell:rank' }));
    return [...ol.children].map((li) => [(li as HTMLElement).dataset.rank, li.querySelectorAll('.rk-takes').length]);
  });
  expect(compact).toEqual([['initiate', 0], ['white', 0], ['green', 0], ['brown', 0], ['black1', 0], ['black5', 0]]);
});

test('the belts tie on as the ladder scrolls into view; with less motion they rest tied', async ({ page }) => {
  await page.setViewportSize({ width: 1000, height: 500 });
  await page.goto('/ranks.html');
  const ladder = page.locator('[data-rank-ladder]');
  await expect(ladder).toHaveClass(/untied/);
  await ladder.scrollIntoViewIfNeeded();
  await expect(ladder).toHaveClass(/\btie\b/);
  const anim = await page.locator('.rk-rung').nth(1).locator('.rk-knot').evaluate((e) => getComputedStyle(e).animationName);
  expect(anim).toBe('rk-knot');

  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.reload();
  await expect(ladder).not.toHaveClass(/untied|tie/);
  expect(await page.locator('.rk-rung .rk-band-l').first().evaluate((e) => [getComputedStyle(e).opacity, getComputedStyle(e).animationName])).toEqual(['1', 'none']);
});

test('the seals: two groups, the art at the tier reached, the tier counts in US format with the reached ones marked', async ({ page }) => {
  await seed(page, { 'kernwell:rank': { seals: { master: 10, liked: 1200 } } });
  await page.goto('/ranks.html');
  await expect(page.locator('.rk-seal-group-title')).toHaveText(['from your craft', 'from other people']);
  const master = page.locator('[data-seal="master"]');
  await expect(master.locator('svg')).toHaveAttribute('aria-label', "Master's seal, earned");
  await expect(master.locator('svg .rk-ring')).toHaveCount(1);
  await expect(master.locator('.rk-tiers li')).toHaveText(['1', '10', '25', '100']);
  await expect(master.locator('.rk-tiers li.reached')).toHaveText(['1', '10']);
  await expect(page.locator('[data-seal="liked"] .rk-tiers li')).toHaveText(['100', '1,000', '10,000']);
  await expect(page.locator('[data-seal="steady"] svg')).toHaveAttribute('aria-label', 'Steady hand, not yet');
  await expect(page.locator('[data-honest] li')).toHaveCount(5);
});

test.describe('where you stand', () => {
  test('at Initiate, with the days of practice from the calendar and the older list', async ({ page }) => {
    await seed(page, { 'kernwell:practice': { [today(1)]: { m: 4, last: 1 }, [today(3)]: { m: 0, last: 1 } }, 'kernwell:days': [today(1), today(2)] });
    await page.goto('/ranks.html');
    const me = page.locator('[data-my-rank]');
    await expect(me.locator('.rk-me-title')).toHaveText('Where you stand');
    await expect(me.locator('.rk-me-rank')).toHaveText('initiate.');
    await expect(me.locator('.rk-me-line')).toHaveText('Everyone begins here. Finish one font of any kind, a five-minute Sketch included, and your white belt follows.');
    await expect(me.locator('.rk-me-next')).toHaveText('Next: White belt. Finish a font and download it. A five-minute Sketch counts.');
    await expect(me.locator('.rk-me-days')).toHaveText('2 days of practice on this device');
  });

  test('on the web: the account line; in the application it ends at "On this device."', async ({ page }) => {
    await seed(page, { 'kernwell:rank': { white: 1 }, 'kernwell:days': [today(0)] });
    await page.goto('/ranks.html');
    const me = page.locator('[data-my-rank]');
    await expect(me.locator('.rk-me-line')).toHaveText('On this device. Sign in and the practa confirms it, then keeps it with your account.');
    await expect(me.locator('.rk-me-next')).toHaveText('Next: Green belt. Capitals, lowercase, numbers and basic punctuation, every check passed. 7 days of practice since white belt.');
    await expect(me.locator('.rk-me-days')).toHaveText('1 day of practice on this device');
    // The page bridge marks the application's pages; the page is drawn again when the record changes.
    await page.evaluate(() => {
      document.documentElement.setAttribute('data-shell', 'desktop');
      window.dispatchEvent(new StorageEvent('storage', { key: 'kernwell:rank' }));
    });
    await expect(me.locator('.rk-me-line')).toHaveText('On this device.');
  });

  test('after the fifth degree there is no next line', async ({ page }) => {
    await seed(page, { 'kernwell:rank': { black5: 1 } });
    await page.goto('/ranks.html');
    await expect(page.locator('[data-my-rank] .rk-me-rank')).toHaveText('black belt, 5th degree.');
    await expect(page.locator('[data-my-rank] .rk-me-next')).toHaveCount(0);
  });
});
