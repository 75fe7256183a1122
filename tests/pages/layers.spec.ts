// One stacking order: a toast stands above an open modal dialog, and a text
// box behind a modal offers no resize grip while the modal is open.
import { test, expect } from '@playwright/test';

test('a toast shown over the open mode dialog is the thing on top', async ({ page }) => {
  await page.goto('/studio.html');
  await page.waitForFunction(() => 'PimTip' in window);
  await page.evaluate(() => {
    const d = document.getElementById('modePicker') as HTMLDialogElement;
    d.showModal();
    (window as unknown as { PimTip: { toast(t: string): HTMLElement } }).PimTip.toast('Zen practice is not on this page yet.');
  });
  const toast = page.locator('.tt-toast');
  await expect(toast).toHaveClass(/\bon\b/);
  const onTop = await toast.evaluate((el) => {
    // The toast lets presses through to the page; hit-test it as if it took them, to see what stands on top.
    (el as HTMLElement).style.pointerEvents = 'auto';
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!hit && el.contains(hit);
  });
  expect(onTop).toBe(true);
});

test('a text box behind a modal loses its grip only while the modal is open', async ({ page }) => {
  await page.goto('/styleguide.html');
  await page.evaluate(() => {
    const t = document.createElement('textarea');
    t.id = 'behind';
    document.body.prepend(t);
    const d = document.createElement('dialog');
    d.id = 'dlgT';
    d.innerHTML = '<textarea id="inside"></textarea>';
    document.body.append(d);
  });
  const resize = (id: string) => page.locator('#' + id).evaluate((el) => getComputedStyle(el).resize);
  expect(await resize('behind')).not.toBe('none');
  await page.evaluate(() => (document.getElementById('dlgT') as HTMLDialogElement).showModal());
  expect(await resize('behind')).toBe('none');
  expect(await resize('inside')).not.toBe('none');
  await page.evaluate(() => (document.getElementById('dlgT') as HTMLDialogElement).close());
  expect(await resize('behind')).not.toBe('none');
});
