import { expect, test, type Page } from '@playwright/test';

// Screenshots of the motion maker's panes and Mine, and of the library page in
// both lights, kept under docs/motion/ to look at.

test.use({ viewport: { width: 1360, height: 980 } });

async function maker(page: Page): Promise<void> {
  await page.route('https://fonts.googleapis.com/**', (r) => r.fulfill({ status: 200, contentType: 'text/css', body: '' }));
  await page.goto('/make.html');
  await expect(page.locator('#mkStage svg').first()).toBeVisible();
}

test('each pane of the maker, and Mine', async ({ page }) => {
  await maker(page);
  await page.click('#mkTab-shape');
  await page.click('#mkPane button[data-value="tilt"]');
  await page.screenshot({ path: 'docs/motion/maker-shape.png' });
  await page.click('#mkTab-timing');
  await page.screenshot({ path: 'docs/motion/maker-timing.png' });
  await page.click('#mkTab-shadow');
  await page.check('#mkShadowOn');
  await page.click('#mkPane .mk-tile:has-text("Pim Textura")');
  await expect(page.locator('#mkStage .pim-shadow')).toBeAttached();
  await page.waitForTimeout(300);
  await page.screenshot({ path: 'docs/motion/maker-shadow.png' });
  await page.click('#mkTab-answers');
  await page.click('#mkPane button:has-text("Add an answer")');
  await page.click('#mkPane button:has-text("Add an answer")');
  await page.screenshot({ path: 'docs/motion/maker-answers.png' });
  await page.click('#mkTab-check');
  await page.screenshot({ path: 'docs/motion/maker-check.png' });
  await page.click('#mkSave');
  await page.fill('#mkWord', 'swing');
  await page.click('#mkFromOpen');
  await page.click('#mkFrom .mk-card:has-text("Swing in")');
  await page.click('#mkSave');
  await page.click('#mkMineOpen');
  await expect(page.locator('#mkMine .mk-item')).toHaveCount(1);
  await page.waitForTimeout(300);
  await page.screenshot({ path: 'docs/motion/maker-mine.png' });
  await page.click('#mkMine [data-close]');
  await page.click('#mkUseOpen');
  await page.screenshot({ path: 'docs/motion/maker-use.png' });
  await page.click('#mkUse [data-close]');
  await page.click('#mkTestOpen');
  await page.waitForTimeout(300);
  await page.screenshot({ path: 'docs/motion/maker-test.png' });
});

for (const scheme of ['light', 'dark'] as const) {
  test(`library.html in the ${scheme}`, async ({ page }) => {
    await page.emulateMedia({ colorScheme: scheme, reducedMotion: 'reduce' });
    await page.route('https://fonts.googleapis.com/**', (r) => r.fulfill({ status: 200, contentType: 'text/css', body: '' }));
    await page.goto('/library.html');
    for (const el of await page.locator('[data-pim],[data-pim-on]').all()) await el.evaluate((e) => e.scrollIntoView({ block: 'center' }));
    await page.evaluate(() => window.scrollTo(0, 0));
    await expect(page.locator('[data-pim-on="press:pop-out"] svg').first()).toBeAttached();
    await page.waitForTimeout(300);
    await page.screenshot({ path: `docs/motion/library-${scheme}.png`, fullPage: true });
  });
}
