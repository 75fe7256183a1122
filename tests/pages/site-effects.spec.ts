// Writing ink, the drawing pad and the tab icon, with pictures of the pad in
// the three lights kept in docs/site/.
import { test, expect } from '@playwright/test';
import { LIGHTS, openIn } from './page-list';

test('a heading writes itself in once per visit, and then its pixels are the plain text\'s', async ({ browser }) => {
  const ctx = await browser.newContext({ viewport: { width: 1100, height: 800 } });
  const page = await ctx.newPage();
  // The plain heading, as it is drawn without any ink
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto('/pricing.html');
  await page.evaluate(() => document.fonts.ready);
  const head = page.locator('#pricingTitle');
  const plain = await head.screenshot();
  await page.evaluate(() => sessionStorage.clear());

  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await page.addInitScript(() => {
    (window as unknown as { inked: number }).inked = 0;
    document.addEventListener('ink:done', () => { (window as unknown as { inked: number }).inked++; });
  });
  await page.reload();
  await expect(head).toHaveClass(/inking/);
  await page.waitForFunction(() => (window as unknown as { inked: number }).inked === 1);
  await expect(head).not.toHaveClass(/inking/);
  expect(await page.evaluate(() => sessionStorage.getItem('kernwell:inked:/pricing.html:pricingTitle'))).toBe('1');
  expect((await head.screenshot()).equals(plain)).toBe(true);

  // Seen again in the same visit: no writing
  await page.reload();
  await page.evaluate(() => document.fonts.ready);
  await expect(head).not.toHaveClass(/inking/);
  expect(await page.locator('.ink-layer').count()).toBe(0);
  await ctx.close();
});

test('a resize while a heading writes finishes it at once', async ({ page }) => {
  await page.goto('/pricing.html');
  const head = page.locator('#pricingTitle');
  await expect(head).toHaveClass(/inking/);
  await page.setViewportSize({ width: 900, height: 700 });
  await expect(head).not.toHaveClass(/inking/);
  await expect(page.locator('.ink-layer')).toHaveCount(0);
  await expect(head).toHaveText('Pricing');
});

test('the pad: opens with an "a", a light stylus draws thinner than a finger, one point is a dot, Undo and Clear', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto('/index.html');
  const svg = page.locator('[data-pad] .pad-svg');
  await svg.scrollIntoViewIfNeeded();
  await expect(page.locator('[data-pad] .pad-svg .pad-ink path').first()).toBeAttached();
  const opening = await page.locator('[data-pad] .pad-svg .pad-ink path').count();
  expect(opening).toBeGreaterThan(0);
  await expect(page.locator('.pad-label')).toHaveText(['Ascender 760', 'x-height 520', 'Baseline 0', 'Descender \u2212230']);
  await expect(page.locator('.pad-what')).toHaveText('Round pen, 1,000 units to the em');
  await expect(page.locator('.pad-sizes figcaption')).toHaveText(['20 px', '32 px', '56 px', '96 px']);

  const box = (await svg.boundingBox())!;
  const stroke = async (pointerType: string, pressure: number, points: number) => {
    await svg.dispatchEvent('pointerdown', { pointerType, pressure, pointerId: 7, button: 0, isPrimary: true, clientX: box.x + 100, clientY: box.y + 200 });
    for (let i = 1; i < points; i++) await svg.dispatchEvent('pointermove', { pointerType, pressure, pointerId: 7, clientX: box.x + 100 + i * 20, clientY: box.y + 200 + i * 10 });
    await svg.dispatchEvent('pointerup', { pointerType, pressure: 0, pointerId: 7, clientX: box.x + 100, clientY: box.y + 200 });
    return page.locator('[data-pad] .pad-svg .pad-ink path').last();
  };
  const light = await stroke('pen', 0.1, 4);
  const lightW = Number(await light.getAttribute('stroke-width'));
  const finger = await stroke('touch', 0.5, 4);
  const fingerW = Number(await finger.getAttribute('stroke-width'));
  expect([lightW, fingerW]).toEqual([42, 88]);
  expect(await finger.getAttribute('d')).toMatch(/^M[\d. ]+Q.+L[\d. ]+$/);
  const zero = await stroke('pen', 0, 1);
  expect(await zero.getAttribute('stroke-width')).toBe('80');
  expect(await zero.getAttribute('d')).toMatch(/^M[\d. ]+l0\.1 0$/);

  await page.keyboard.press('Control+z');
  await expect(page.locator('[data-pad] .pad-svg .pad-ink path')).toHaveCount(opening + 2);
  await page.getByRole('button', { name: 'Undo' }).click();
  await expect(page.locator('[data-pad] .pad-svg .pad-ink path')).toHaveCount(opening + 1);
  await page.getByRole('button', { name: 'Clear' }).click();
  await expect(page.locator('[data-pad] .pad-svg .pad-ink path')).toHaveCount(0);
  await expect(page.locator('.pad-sizes svg').first()).toHaveAttribute('viewBox', /^300 112 400 792$/);
});

test('the tab icon writes itself in 15 frames of 64 by 64 PNG, then rests on the usual icon', async ({ page }) => {
  await page.addInitScript(() => {
    const w = window as unknown as { icons: string[] };
    w.icons = [];
    new MutationObserver(() => {
      const href = document.querySelector('link[rel~="icon"]')?.getAttribute('href') ?? '';
      if (w.icons[w.icons.length - 1] !== href) w.icons.push(href);
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['href'] });
  });
  await page.goto('/values.html');
  await page.evaluate(() => new Promise((r) => document.addEventListener('kernwell:icon-rest', r, { once: true })));
  const icons = await page.evaluate(() => (window as unknown as { icons: string[] }).icons);
  const frames = icons.filter((h) => h.startsWith('data:image/png'));
  expect(new Set(frames).size).toBeGreaterThanOrEqual(10);
  expect(frames.length).toBe(15);
  expect(icons[icons.length - 1]).toBe('/favicon.svg');
  const sizes = await page.evaluate(async (list) => Promise.all(list.map(async (u) => {
    const b = await createImageBitmap(await (await fetch(u)).blob());
    return `${b.width}x${b.height}`;
  })), frames);
  expect(new Set(sizes)).toEqual(new Set(['64x64']));
});

test('the tab icon stays still with reduced motion and in a frame', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto('/values.html');
  await page.waitForLoadState('load');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 900))));
  await expect(page.locator('link[rel~="icon"]')).toHaveAttribute('href', '/favicon.svg');
});

test('pictures of the pad in the three lights', async ({ browser }) => {
  for (const light of LIGHTS) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 }, reducedMotion: 'reduce' });
    const page = await ctx.newPage();
    await openIn(page, '/index.html', light);
    await page.locator('.fr-pad').scrollIntoViewIfNeeded();
    await page.locator('.fr-pad').screenshot({ path: `docs/site/pad-${light}.png` });
    await ctx.close();
  }
});

test('the nib-path view draws each stroke with its marks and switches views; a heading with nothing to draw is left alone', async ({ page }) => {
  await page.goto('/styleguide.html');
  const el = page.locator('#sgInk');
  await expect(el.locator('.ink-path .ink-line').first()).toBeAttached();
  const lines = await el.locator('.ink-path .ink-line').count();
  expect(await el.locator('.ink-path .ink-mark').count()).toBeGreaterThanOrEqual(lines * 2);
  await page.locator('[data-ink-set="letters"]').click();
  await expect(el.locator('.ink-path')).toHaveCount(0);
  await expect(page.locator('[data-ink-set="letters"]')).toHaveAttribute('aria-pressed', 'true');
  await page.locator('[data-ink-set="path"]').click();
  await expect(el).toHaveAttribute('data-ink-view', 'path');
  await expect(el.locator('.ink-path .ink-line')).toHaveCount(lines);
  await expect(el).toHaveAttribute('aria-label', 'handwriting');

  const left = await page.evaluate(async () => {
    const h = document.createElement('h2');
    h.id = 'nothing';
    h.textContent = 'ÉÀ 👋';
    document.querySelector('main')!.append(h);
    await (window as unknown as { PimInk: { drawIn(e: Element): Promise<void> } }).PimInk.drawIn(h);
    return { text: h.textContent, inking: h.classList.contains('inking'), layers: h.querySelectorAll('svg').length };
  });
  expect(left).toEqual({ text: 'ÉÀ 👋', inking: false, layers: 0 });
});
