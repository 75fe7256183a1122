// The front page's first screen, the page a place not built yet shows, the
// site icon, and the header's menu on a narrow window.
import { test, expect } from '@playwright/test';

test('the front page says what kernwell is, its three things, and leads into the studio', async ({ page }) => {
  await page.goto('/');
  await expect(page.locator('html')).toHaveAttribute('data-page', 'front');
  await expect(page.locator('#frTitle')).toHaveText('Your handwriting, as a real font.');
  await expect(page.locator('.fr-card h2')).toHaveText(['Draw a font', 'Set pages in it', 'Make words move']);
  await expect(page.locator('#coming')).toBeHidden();
  await page.click('#frStudio');
  await expect(page).toHaveURL(/\/studio(\.html)?$/);
});

const COMING = [
  { path: '/no-such-place.html', title: 'This page is on its way.' },
];
for (const c of COMING) {
  test(`a place not built yet shows what is coming: ${c.path}`, async ({ page }) => {
    await page.goto(c.path);
    await expect(page.locator('html')).toHaveAttribute('data-page', 'coming');
    await expect(page.locator('#front')).toBeHidden();
    await expect(page.locator('#soonTitle')).toHaveText(c.title);
    await expect(page.locator('#coming .chip')).toHaveText('Coming soon');
    await expect(page).toHaveTitle(/coming soon · kernwell$/);
  });
}

test('a name from the address is set as text, never as markup', async ({ page }) => {
  await page.goto('/%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E.html');
  await expect(page.locator('#soonTitle')).toHaveText('This page is on its way.');
  await expect(page.locator('#coming img')).toHaveCount(0);
});

test('the site icon is served, as SVG and as an .ico', async ({ request }) => {
  const svg = await request.get('/favicon.svg');
  expect(svg.headers()['content-type']).toContain('image/svg+xml');
  const ico = await request.get('/favicon.ico');
  expect(ico.status()).toBe(200);
  const b = await ico.body();
  expect([...b.subarray(0, 4)]).toEqual([0, 0, 1, 0]);
});

test('on a narrow window the header folds its places behind a menu', async ({ browser }) => {
  const ctx = await browser.newContext({ viewport: { width: 390, height: 844 } });
  const page = await ctx.newPage();
  await page.goto('/values.html');
  const menu = page.locator('.hdr-menu');
  const links = page.locator('.hdr .hdr-place');
  await expect(menu).toBeVisible();
  await expect(links.first()).toBeHidden();
  await menu.click();
  await expect(menu).toHaveAttribute('aria-expanded', 'true');
  await expect(links).toHaveCount(5);
  await expect(links.first()).toBeFocused();
  for (const a of await links.all()) await expect(a).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(links.first()).toBeHidden();
  await expect(menu).toBeFocused();
  await page.setViewportSize({ width: 1440, height: 900 });
  await expect(menu).toBeHidden();
  await expect(links.first()).toBeVisible();
  await ctx.close();
});
