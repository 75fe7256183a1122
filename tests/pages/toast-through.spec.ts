// A toast is a small message near the bottom that lets presses through to what
// is under it, everywhere but its own buttons: a stroke drawn under the draw's
// "Kept" message is recorded.
import { test, expect, type Page } from '@playwright/test';
import { openDraw, seedRandom, type DrawWindow } from './fixtures/draw/support';

const STROKE = [{ tool: 'pen', size: 90, pts: [[0, 0], [100, 450], [200, 0]] }];

/** The toast's box, what a press at its middle reaches, and what a press on its first button reaches. */
const probe = (page: Page) => page.evaluate(() => {
  const el = document.querySelector('.tt-toast.on') as HTMLElement;
  const b = el.getBoundingClientRect();
  const hit = document.elementFromPoint(b.left + b.width / 2, b.top + 8);
  const btn = el.querySelector('button')?.getBoundingClientRect();
  const onBtn = btn ? document.elementFromPoint(btn.left + btn.width / 2, btn.top + btn.height / 2) : null;
  return { height: b.height, width: b.width, bottom: innerHeight - b.bottom, inToast: !!hit && el.contains(hit), button: onBtn?.textContent ?? null };
});

for (const size of [{ width: 390, height: 844 }, { width: 1440, height: 900 }]) {
  test(`the draw's "Kept" message at ${size.width} × ${size.height} is small and a stroke under it draws`, async ({ page }) => {
    await seedRandom(page);
    await page.setViewportSize(size);
    await openDraw(page);
    await page.evaluate(async (s) => {
      const d = (window as unknown as DrawWindow).PimDraw;
      d.pull(0x41);
      d.strokes(s as never);
      await d.keep();
    }, STROKE);
    await expect(page.locator('.tt-toast.on')).toContainText('Kept.');
    // measured where it rests, once its rise has run out
    await page.locator('.tt-toast.on').evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
    const t = await probe(page);
    expect(t.height).toBeLessThan(160);
    expect(t.bottom).toBeGreaterThanOrEqual(20);
    expect(t.inToast).toBe(false);

    // bring the pad under the message and draw across it
    await page.evaluate(() => document.getElementById('pad')!.scrollIntoView({ block: 'end' }));
    const box = await page.evaluate(() => {
      const tb = document.querySelector('.tt-toast.on')!.getBoundingClientRect();
      const pb = document.getElementById('pad')!.getBoundingClientRect();
      return { top: Math.max(tb.top, pb.top) + 6, bottom: Math.min(tb.bottom, pb.bottom) - 6, left: Math.max(tb.left, pb.left) + 6, right: Math.min(tb.right, pb.right) - 6 };
    });
    expect(box.bottom).toBeGreaterThan(box.top);
    await page.mouse.move(box.left, box.top);
    await page.mouse.down();
    await page.mouse.move((box.left + box.right) / 2, box.bottom, { steps: 8 });
    await page.mouse.move(box.right, box.top, { steps: 8 });
    await page.mouse.up();
    expect(await page.evaluate(() => (window as unknown as DrawWindow).PimDraw.strokes().length)).toBe(1);
  });
}

test('a toast with a button still takes a press on the button, and nowhere else', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/draw.html');
  await page.waitForFunction(() => 'PimTip' in window);
  let ran = false;
  await page.exposeFunction('ranAction', () => { ran = true; });
  await page.evaluate(() => (window as unknown as { PimTip: { toast(o: object): void } }).PimTip.toast({
    title: "That take isn't saved yet.", body: 'Still here until you leave the page.', ms: 20000,
    action: { label: 'Try again', run: () => (window as unknown as { ranAction(): void }).ranAction() },
  }));
  await expect(page.locator('.tt-toast.on')).toBeVisible();
  const t = await probe(page);
  expect([t.inToast, t.button]).toEqual([false, 'Try again']);
  await page.locator('.tt-toast button', { hasText: 'Try again' }).click();
  expect(ran).toBe(true);
});
