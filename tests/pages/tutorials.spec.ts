// The tutorials page: the lessons' search, kind chips, the address's q and
// Escape, the ledger's marks, and the type families each in its own face.
import { test, expect } from '@playwright/test';

test('the lessons: search, chips, q, Escape and the ledger', async ({ page }) => {
  await page.addInitScript(() => {
    localStorage.setItem('kernwell:ledger', JSON.stringify({
      spacing: { at: Date.UTC(2026, 2, 4, 12), t: 'Spacing', steps: 2, ms: 1, n: 1 },
      'gone-lesson': { at: 1, t: 'Gone', steps: 1, ms: 1, n: 1 },
    }));
  });
  await page.goto('/tutorials.html?q=Kern%20PAIRS');
  const cards = page.locator('#tuList > li:not([hidden])');
  await expect(page.locator('#tuSearch')).toHaveValue('Kern PAIRS');
  await expect(cards).toHaveCount(1);
  await expect(cards.locator('h3')).toHaveText('Kerning');
  await expect(page.locator('#tuCount')).toHaveText('1 lesson');

  await page.locator('#tuSearch').press('Escape');
  await expect(page.locator('#tuSearch')).toHaveValue('');
  await expect(page.locator('#tuCount')).toHaveText('27 lessons');
  await expect(page.locator('#tuLedger')).toHaveText('1 of 27 lessons in your ledger');
  await expect(page.locator('[data-lesson="spacing"] .tu-done')).toHaveText('Done Mar 4');

  await page.locator('#tuKinds [data-kind="motion"]').click();
  await expect(page.locator('#tuKinds [data-kind="motion"]')).toHaveAttribute('aria-pressed', 'true');
  await expect(cards).toHaveCount(3);
  await page.locator('#tuSearch').fill('spacing');
  await expect(page.locator('#tuNone')).toBeVisible();
  await expect(page.locator('#tuCount')).toHaveText('0 lessons');
  await page.locator('#tuKinds [data-kind="all"]').click();
  await expect(cards).toHaveCount(1);
  await page.locator('#tuSearch').fill('!?*');
  await expect(page.locator('#tuNone')).toBeVisible();
});

test('the families: arrows wrap, each specimen in its own face, nothing asked of another server', async ({ page }) => {
  const away: string[] = [];
  page.on('request', (r) => { if (!r.url().startsWith('http://127.0.0.1')) away.push(r.url()); });
  await page.goto('/tutorials.html');
  const box = page.locator('#tuFam');
  await box.scrollIntoViewIfNeeded();
  await expect(box).toHaveAttribute('data-family', 'blackletter');
  await page.locator('#tuPrev').click();
  await expect(box).toHaveAttribute('data-family', 'neo-grotesque');
  await page.locator('#tuNext').click();
  await expect(box).toHaveAttribute('data-family', 'blackletter');
  for (let k = 0; k < 9; k++) {
    await expect(box).toHaveAttribute('data-face', 'ready');
    const font = await page.locator('#tuRag').evaluate((e) => getComputedStyle(e).fontFamily.split(',')[0].replace(/"/g, ''));
    expect(await page.evaluate((f) => [...document.fonts].some((x) => x.family.replace(/"/g, '') === f && x.status === 'loaded'), font)).toBe(true);
    await box.focus();
    await page.keyboard.press('ArrowRight');
  }
  await expect(box).toHaveAttribute('data-family', 'blackletter');
  const seen = await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:fam-seen') ?? '[]') as string[]);
  expect(seen).toHaveLength(9);
  await expect(page.locator('#tuContrast')).toHaveAttribute('min', '0');
  expect(away).toEqual([]);
});

test('a family whose face does not load says its specimen stands in another face', async ({ page }) => {
  await page.route('**/fonts/open/**', (r) => r.fulfill({ status: 200, contentType: 'font/woff2', body: 'not a font' }));
  await page.goto('/tutorials.html');
  const box = page.locator('#tuFam');
  await box.scrollIntoViewIfNeeded();
  await expect(box).toHaveAttribute('data-face', 'stand-in');
  const font = await page.locator('#tuRag').evaluate((e) => getComputedStyle(e).fontFamily.split(',')[0].replace(/"/g, ''));
  await expect(page.locator('#tuFamFace')).toHaveText(font + ' did not load, so this is a stand-in face.');
  await page.locator('#tuNext').click();
  await expect(box).toHaveAttribute('data-face', 'stand-in');
  await expect(page.locator('#tuFamFace')).not.toHaveText(new RegExp('^' + font));
});
