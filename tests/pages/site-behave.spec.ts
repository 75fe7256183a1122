// The site's shared behaviour: the header that slides away and its menu sheet,
// the font previews (lazy open families, fitting, faint characters), the price
// guide, and their pictures in the three lights, kept in docs/site/.
import { test, expect, type Page } from '@playwright/test';
import { LIGHTS, openIn } from './page-list';

const cls = (page: Page, sel: string) => page.locator(sel).getAttribute('class');

/** Scrolls, then waits two frames: a frame's scroll event comes before its frame callbacks, so
 * the page has seen this position before the next one (two scrolls in one frame make one event). */
const scrollAndSee = (page: Page, y: number) => page.evaluate((y) => new Promise<void>((r) => {
  scrollTo(0, y);
  requestAnimationFrame(() => requestAnimationFrame(() => r()));
}), y);

test('the header slides away going down, comes back going up or on focus, and its sheet keeps the focus right', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 700 });
  await page.goto('/licenses.html');
  // The pointer well below the header: a pointer resting on it holds it in place (the browser
  // sends a resting pointer's moves again after a scroll, sooner or later on a busy machine).
  await page.mouse.move(640, 650);
  await page.evaluate(() => { document.body.style.minHeight = '4000px'; });
  const hdr = page.locator('.hdr');
  await expect(hdr).toHaveClass(/flat/);
  await scrollAndSee(page, 400);
  await scrollAndSee(page, 600);
  await expect(hdr).toHaveClass(/away/);
  await expect(page.locator('html')).toHaveClass(/hdr-away/);
  await scrollAndSee(page, 580);
  await expect(hdr).not.toHaveClass(/away/);
  await scrollAndSee(page, 900);
  await expect(hdr).toHaveClass(/away/);
  await page.locator('.hdr .brand').focus();
  await expect(hdr).not.toHaveClass(/away/);
  expect(await cls(page, 'html')).not.toMatch(/hdr-away/);

  // The sheet, below 1181 pixels
  await page.setViewportSize({ width: 900, height: 700 });
  const btn = page.locator('.hdr-menu');
  await btn.click();
  await expect(page.locator('#hdrNav')).toHaveClass(/open/);
  await expect(page.locator('html')).toHaveClass(/nav-open/);
  await expect(btn).toHaveAttribute('aria-expanded', 'true');
  await expect(page.locator('.hdr-place').first()).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(btn).toBeFocused();
  await expect(btn).toHaveAttribute('aria-expanded', 'false');
  await btn.click();
  await page.setViewportSize({ width: 1181, height: 700 });
  await expect(page.locator('#hdrNav')).not.toHaveClass(/open/);
  await expect(page.locator('html')).not.toHaveClass(/nav-open/);
});

test('the price guide rewrites its rows on every input, and bad bases read as 0', async ({ page }) => {
  await page.goto('/pricing.html');
  const field = page.locator('[data-calc] input');
  const cells = page.locator('[data-calc] tbody tr td:last-child');
  await field.fill('1000');
  await expect(page.locator('[data-calc-base]')).toHaveText('$1,000');
  await expect(cells.nth(1)).toHaveText('$1,000');
  await expect(cells.nth(10)).toHaveText('$6,250');
  for (const bad of ['', '-5', '1e400']) {
    await field.fill(bad);
    await expect(cells.nth(1)).toHaveText('$5');
    await expect(page.locator('[data-calc] tbody')).not.toContainText('NaN');
  }
});

test('previews: only cards near the screen ask for their family, once each, nothing leaves the site, and a too-wide card steps down alone', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  const fonts: string[] = [];
  const away: string[] = [];
  page.on('request', (r) => {
    const u = new URL(r.url());
    if (u.hostname !== '127.0.0.1') away.push(r.url());
    if (u.pathname.startsWith('/fonts/open/')) fonts.push(u.pathname);
  });
  await page.goto('/marketplace.html');
  await page.evaluate(() => document.fonts.ready);
  const near = await page.evaluate(() => [...document.querySelectorAll<HTMLElement>('[data-gf]')]
    .filter((c) => c.getBoundingClientRect().top < innerHeight + 400).map((c) => c.dataset.gf!));
  const total = await page.locator('[data-gf]').count();
  expect(near.length).toBeGreaterThan(0);
  expect(near.length).toBeLessThan(total);
  await expect.poll(() => fonts.length).toBeGreaterThanOrEqual(near.length);
  const fileId = (f: string) => f.toLowerCase().replace(/ /g, '-');
  const asked = new Set(fonts.map((f) => f.replace(/^\/fonts\/open\//, '').replace(/-(latin|latin-ext).*$/, '')));
  for (const f of near) expect([...asked].some((a) => a.startsWith(fileId(f)))).toBe(true);
  expect(asked.size).toBeLessThanOrEqual(near.length);

  // Typing: capitals lowered in the house fonts, and faint characters named
  await page.locator('[data-pv-text]').fill('Hello é');
  await expect(page.locator('[data-font="display"]')).toHaveText('hello é');
  await expect(page.locator('[data-font="display"] .pv-miss')).toHaveText('é');
  await expect(page.locator('[data-pv-note]')).toContainText('The house fonts are lowercase for now, so capitals are set in lowercase.');
  await expect(page.locator('[data-pv-note]')).toContainText('Not drawn yet, so shown faint: Pim Display: é');

  // One long word: only the card it overflows steps down
  await page.locator('[data-pv-size]').fill('140');
  await page.locator('[data-pv-text]').fill('mm');
  await page.evaluate(() => { const l = document.querySelector<HTMLElement>('[data-font="display"]')!; l.closest<HTMLElement>('.pv-card')!.style.width = '120px'; dispatchEvent(new Event('resize')); });
  await expect(page.locator('[data-font="display"]')).toHaveClass(/fitted/);
  const sizes = await page.evaluate(() => [...document.querySelectorAll<HTMLElement>('[data-pv-line]')].filter((l) => l.offsetParent).slice(0, 3).map((l) => l.style.fontSize));
  expect(sizes[0]).not.toBe('140px');
  expect(Number.parseFloat(sizes[0])).toBeGreaterThanOrEqual(14);
  expect(sizes.slice(1)).toEqual(['140px', '140px']);

  // Each family once, even after scrolling back and forth
  await page.evaluate(() => scrollTo(0, document.body.scrollHeight));
  await page.evaluate(() => scrollTo(0, 0));
  await expect.poll(() => fonts.length).toBeGreaterThan(0);
  const counts = new Map<string, number>();
  for (const f of fonts) counts.set(f, (counts.get(f) ?? 0) + 1);
  expect([...counts.values()].every((n) => n === 1)).toBe(true);
  expect(away).toEqual([]);
});

test('a family whose file fails shows the text face and says so', async ({ page }) => {
  await page.route('**/fonts/open/**', (r) => r.abort());
  await page.goto('/marketplace.html');
  const first = page.locator('[data-gf]').first();
  await first.scrollIntoViewIfNeeded();
  await expect(first.locator('[data-gf-note]')).toBeVisible();
  await expect(first.locator('[data-gf-note]')).toContainText("didn't load, so the text face stands in.");
});

test('pictures of the header, the previews and the price guide in the three lights', async ({ browser }) => {
  test.setTimeout(90_000);
  for (const light of LIGHTS) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 }, reducedMotion: 'reduce' });
    const page = await ctx.newPage();
    await openIn(page, '/marketplace.html', light);
    await page.locator('[data-pv-text]').fill('Quick wafting zephyrs & é');
    await page.locator('.pv').screenshot({ path: `docs/site/previews-${light}.png` });
    await page.locator('.hdr-pl').first().hover();
    await page.screenshot({ path: `docs/site/header-${light}.png`, clip: { x: 0, y: 0, width: 1280, height: 360 } });
    await openIn(page, '/pricing.html', light);
    await page.locator('[data-calc] input').fill('1000');
    await page.locator('[data-calc]').screenshot({ path: `docs/site/price-guide-${light}.png` });
    await ctx.close();
  }
});

test('on a wide touch screen a place opens its menu on the first tap; a tap elsewhere or Escape closes it', async ({ browser }) => {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 }, hasTouch: true });
  const page = await ctx.newPage();
  await page.goto('/licenses.html');
  const place = page.locator('.hdr-pl').nth(1);
  await place.locator('.hdr-place').tap();
  await expect(place).toHaveClass(/open/);
  await expect(place.locator('.hdr-sub')).toBeVisible();
  expect(new URL(page.url()).pathname).toBe('/licenses.html');
  await page.locator('main h1').tap();
  await expect(place).not.toHaveClass(/open/);
  await place.locator('.hdr-place').tap();
  await expect(place).toHaveClass(/open/);
  await page.keyboard.press('Escape');
  await expect(place).not.toHaveClass(/open/);
  await expect(place.locator('.hdr-place')).toBeFocused();
  await ctx.close();
});
