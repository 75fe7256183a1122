// Zen in a real browser, on the studio and daily pages that offer it, timed
// by the page's clock the test drives.
import { test, expect, type Page } from '@playwright/test';

const DAY = new Date(2026, 2, 9, 15, 0);
const DATE = '2026-03-09';

async function open(page: Page, where = '/studio.html') {
  await page.clock.install({ time: DAY.getTime() });
  await page.goto(where);
  await page.waitForFunction(() => !!window.PimZen && !!window.PimMotion && !!(globalThis as { PIM_TEXTURA?: unknown }).PIM_TEXTURA);
}

/** Draws one stroke across the stage and lifts the pen. */
async function stroke(page: Page) {
  const box = (await page.locator('.zen-svg').boundingBox())!;
  await page.mouse.move(box.x + box.width * 0.3, box.y + box.height * 0.3);
  await page.mouse.down();
  for (let i = 1; i <= 6; i++) await page.mouse.move(box.x + box.width * (0.3 + i * 0.05), box.y + box.height * (0.3 + i * 0.05));
  await page.mouse.up();
}

const stored = (page: Page) =>
  page.evaluate((d) => {
    const read = (k: string) => JSON.parse(localStorage.getItem(k) || 'null');
    return { zen: read('kernwell:daily')?.[d]?.zen ?? null, m: read('kernwell:practice')?.[d]?.m ?? null };
  }, DATE);

test('the studio\'s zen row begins zen; junk options read as the defaults; a second start keeps the one session', async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('kernwell:zen-opts', '{"font":"<b>","tips":"yes"'));
  await open(page);
  await page.evaluate(() => (document.getElementById('changeMode') as HTMLButtonElement | null)?.click());
  await page.locator('#modePicker .mode-row[data-mode="zen"] button').click();
  const dlg = page.locator('dialog.zen');
  await expect(dlg).toBeVisible();
  await expect(dlg.locator('.zen-title')).toHaveText('Zen · 5 minutes');
  await expect(dlg.locator('[data-font="display"]')).toHaveAttribute('aria-checked', 'true');
  await expect(dlg.locator('.zen-switch')).toHaveAttribute('aria-checked', 'false');
  await expect(dlg.locator('.zen-count')).toHaveText('Lift the pen and wait a moment for the next.');
  await expect(dlg.locator('.zen-svg')).toHaveAttribute('aria-label', /^Draw [a-z]+$/);
  await page.evaluate(() => window.PimZen!.start());
  await expect(page.locator('dialog.zen')).toHaveCount(1);
  await stroke(page);
  await expect(dlg.locator('.zen-count')).toHaveText('The first.');
  // closing is a break: it says so and writes nothing
  await page.keyboard.press('Escape');
  await expect(dlg).toBeHidden();
  await expect(dlg.locator('.zen-endline')).toHaveText(/^You stopped\. 0:\d\d of 5:00, 1 letter\. Begin again when you are ready\.$/);
  expect((await stored(page)).zen).toBeNull();
});

test('a whole session writes the day once; a second keeps zen at 300 and brings the minutes to 10; a blur at 4:59 writes nothing', async ({ page }) => {
  await open(page, '/daily.html');
  await page.evaluate(() => {
    (window as unknown as { zenEvents: number }).zenEvents = 0;
    document.addEventListener('kernwell:zen', () => (window as unknown as { zenEvents: number }).zenEvents++);
    window.PimZen!.start({ back: 'Back to today' });
  });
  const dlg = page.locator('dialog.zen');
  await stroke(page);
  await page.clock.runFor(1200);
  await expect(dlg.locator('.zen-count')).toHaveText('The first.');
  await stroke(page);
  await expect(dlg.locator('.zen-count')).toHaveText('2 so far.');
  await page.clock.fastForward(300_000);
  await expect(dlg.locator('.zen-endhead')).toHaveText('five minutes, unbroken.');
  await expect(dlg.locator('.zen-endline')).toHaveText('2 letters and words. Today counts.');
  await expect(dlg.getByRole('button', { name: 'Begin again' })).toBeFocused();
  await expect(dlg.getByRole('button', { name: 'Back to today' })).toBeVisible();
  expect(await stored(page)).toEqual({ zen: 300, m: 5 });
  expect(await page.evaluate(() => (window as unknown as { zenEvents: number }).zenEvents)).toBe(1);
  await dlg.getByRole('button', { name: 'See your score' }).click();
  await expect(dlg.locator('.zen-rows dt')).toContainText(['Letters and words', 'Closeness', 'Time each', 'Fastest', 'Slowest', 'Closest']);
  await expect(dlg.locator('.zen-scorefig')).toHaveText(/^\d+$/);
  await dlg.screenshot({ path: 'docs/practice/zen-end.png' });

  await dlg.getByRole('button', { name: 'Begin again' }).click();
  await page.clock.fastForward(300_000);
  await expect(dlg.locator('.zen-endline')).toHaveText('0 letters and words. Today counts.');
  await expect(dlg.getByRole('button', { name: 'See your score' })).toBeHidden();
  expect(await stored(page)).toEqual({ zen: 300, m: 10 });

  await dlg.getByRole('button', { name: 'Begin again' }).click();
  await page.clock.fastForward(299_000);
  const before3 = await stored(page);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await expect(dlg.locator('.zen-endhead')).toHaveText('zen ends when you look away.');
  await expect(dlg.locator('.zen-endline')).toHaveText('You left the window. 4:59 of 5:00, 0 letters. Begin again when you are ready.');
  expect(await stored(page)).toEqual(before3);
  expect(await page.evaluate(() => (window as unknown as { zenEvents: number }).zenEvents)).toBe(2);
});
