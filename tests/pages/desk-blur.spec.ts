// The studio's desktop layer when the window loses focus in the middle of a stroke.
import { test, expect } from '@playwright/test';
import { hand, toClient } from './toolbar-support';
import { openDesk } from './desk-support';

test('blur mid-stroke: the live press is released, the stroke kept, and the next move draws nothing', async ({ page }) => {
  await openDesk(page);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
  const c = await toClient(page, [[150, 200], [350, 450], [600, 300]]);
  await page.mouse.move(c[0][0], c[0][1]);
  await page.mouse.down();
  await page.mouse.move(c[1][0], c[1][1], { steps: 5 });
  type BW = Window & { blurred?: boolean | null };
  await page.evaluate(() => {
    (window as BW).blurred = null;
    window.addEventListener('blur', (e) => { (window as BW).blurred = e.isTrusted; }, { once: true });
  });
  const popup = await page.context().newPage();
  await popup.bringToFront();
  await expect.poll(() => page.evaluate(() => (window as BW).blurred)).toBe(true);
  await expect.poll(() => hand(page).then((h) => h.length)).toBe(1);
  await page.bringToFront();
  await page.mouse.move(c[2][0], c[2][1], { steps: 5 });
  await page.mouse.up();
  expect(await hand(page)).toHaveLength(1);
});
