// A tab whose page never reports still finishes loading after a bounded wait,
// and a page that reports in time ends the loading at once.
import { test, expect } from '@playwright/test';

test('a font tab whose studio never answers stops loading after the wait', async ({ page }) => {
  await page.clock.install();
  // the studio page that never says it is ready
  await page.route('**/studio.html*', (r) => r.fulfill({ contentType: 'text/html', body: '<!doctype html><title>silent</title><p>silent</p>' }));
  await page.addInitScript(() => localStorage.setItem('kernwell:desktop:welcomed', '1'));
  await page.goto('/app/shell.html');
  await page.waitForFunction(() => 'PimTabs' in window);
  await page.evaluate(() => (window as unknown as { PimTabs: { openNew(k: string): void } }).PimTabs.openNew('font'));
  const loading = () => page.evaluate(() => (window as unknown as { PimTabs: { list(): { kind: string; loading: boolean }[] } }).PimTabs.list().find((t) => t.kind === 'font')?.loading);
  await page.clock.runFor(2000);
  expect(await loading()).toBe(true);
  await expect(page.locator('.tab.loading')).toHaveCount(1);
  await page.clock.runFor(12_000);
  expect(await loading()).toBe(false);
  await expect(page.locator('.tab.loading')).toHaveCount(0);
  await expect(page.locator('#frames iframe[data-tab="studio"]')).toBeVisible();
});
