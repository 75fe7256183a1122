// Pim's chat: the panel and its focus, questions set as text, chips used once,
// the peeks once per visit and never while he rests, Off followed by every
// open page, and the studio's tip at the sixth new letter.
import { test, expect } from '@playwright/test';
import { openStep, type KW } from './steps-support';

test('the panel opens, answers as text, uses a chip once, and gives the focus back', async ({ page }) => {
  await page.goto('/values.html');
  const fab = page.locator('#tchatFab');
  await fab.click();
  await expect(page.locator('#tchatPanel')).toBeVisible();
  await expect(page.locator('#tchatIn')).toBeFocused();
  await expect(page.locator('#tchatLog .tchat-msg.pim').first()).toContainText('I am Pim. I keep the practa.');

  await page.locator('#tchatIn').fill('<img src=x onerror="window.hit=1"> (.*');
  await page.locator('#tchatIn').press('Enter');
  await expect(page.locator('#tchatLog .tchat-msg.me').last()).toHaveText('<img src=x onerror="window.hit=1"> (.*');
  await expect(page.locator('#tchatLog img')).toHaveCount(0);
  await expect(page.locator('#tchatLog .tchat-msg.pim').last()).toContainText('That I cannot answer');

  await page.locator('#tchatIn').fill('     ');
  await page.locator('#tchatIn').press('Enter');
  await expect(page.locator('#tchatLog .tchat-msg.me')).toHaveCount(1);

  const chip = page.locator('#tchatLog .tchat-msg.pim').nth(1).getByRole('button', { name: 'How long does it take?' });
  await chip.click();
  await chip.dispatchEvent('click');
  await expect(page.locator('#tchatLog .tchat-msg.pim').last()).toContainText('Four belts, by the time you have.');
  await expect(page.locator('#tchatLog .tchat-msg.me')).toHaveCount(2);
  await expect(page.locator('#tchatLog .tchat-msg.pim').nth(1).getByRole('button', { name: 'Fetch a page' })).toBeDisabled();

  await page.keyboard.press('Escape');
  await expect(page.locator('#tchatPanel')).toBeHidden();
  await expect(fab).toBeFocused();
  expect(await page.evaluate(() => (window as unknown as { hit?: number }).hit)).toBeUndefined();
});

test('a peek shows once per visit, and never while he rests', async ({ page }) => {
  // the page's clock stands still unless the test moves it
  await page.clock.install({ time: new Date('2026-03-04T10:00:00Z') });
  await page.clock.pauseAt(new Date('2026-03-04T10:00:01Z'));
  await page.goto('/pricing.html');
  const peek = page.locator('#tchatPeek');
  await page.clock.runFor(7_900);
  await expect(peek).toBeHidden();
  await page.clock.runFor(200);
  await expect(peek).toBeVisible();
  await expect(peek.locator('.tchat-open')).toHaveText('Everything you need to finish a font is free.');
  const box = (await peek.boundingBox())!;
  expect(box.width).toBeLessThanOrEqual(280);
  expect(box.y).toBeGreaterThanOrEqual(72);
  // beside the button, never over it
  expect(box.y + box.height).toBeLessThanOrEqual((await page.locator('#tchatFab').boundingBox())!.y);
  await page.clock.runFor(9_000);
  await expect(peek).toBeHidden();

  await page.reload();
  await page.clock.runFor(9_000);
  await expect(peek).toBeHidden();

  await page.evaluate(() => localStorage.setItem('kernwell:pim-muted', '1'));
  await page.goto('/licenses.html');
  await page.clock.runFor(9_000);
  await expect(peek).toBeHidden();
  await page.locator('#tchatFab').click();
  await page.locator('#tchatIn').fill('thanks');
  await page.locator('#tchatIn').press('Enter');
  await page.clock.runFor(400);
  await expect(page.locator('#tchatLog .tchat-msg.pim').last()).toHaveText('That is what the practa is for. Return tomorrow.');
});

test('Off on one page hides him on a second open page, and On brings him back', async ({ context }) => {
  const a = await context.newPage();
  const b = await context.newPage();
  await a.goto('/values.html');
  await b.goto('/pricing.html');
  await expect(b.locator('#tchatFab')).toBeVisible();
  await a.locator('.tsk-b').click();
  const sw = a.locator('[data-pim-switch]');
  await expect(sw.locator('[data-pim-state]')).toHaveText('on');
  await sw.click();
  await expect(sw.locator('[data-pim-state]')).toHaveText('off');
  await expect(a.locator('#tchatFab')).toBeHidden();
  await expect(b.locator('#tchatFab')).toBeHidden();
  await expect(b.locator('html')).toHaveClass(/pim-off/);
  await expect(b.locator('[data-pim-switch] [data-pim-state]')).toHaveText('off');
  await sw.click();
  await expect(b.locator('#tchatFab')).toBeVisible();
  await expect(b.locator('html')).not.toHaveClass(/pim-off/);
});

test('in the studio he sits in the top bar and peeks a tip at the sixth new letter', async ({ page }) => {
  await openStep(page, { step: 4 });
  await expect(page.locator('header.st-top #tchatFab.inbar')).toBeVisible();
  await expect(page.locator('#tchatFab + #tchatHush')).toHaveText('Rest Pim');
  await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
  const next = () => page.evaluate(() => {
    (window as unknown as KW).KERNWELL.drawNext();
    document.dispatchEvent(new CustomEvent('kernwell:step'));
  });
  await page.evaluate(() => document.dispatchEvent(new CustomEvent('kernwell:step')));
  for (let i = 0; i < 4; i++) await next();
  await expect(page.locator('#tchatPeek')).toBeHidden();
  await next();
  await expect(page.locator('#tchatPeek .tchat-open')).toHaveText('The pen does not hurry. Neither should you.');

  await page.locator('#tchatFab').click();
  await expect(page.locator('#tchatLog .tchat-msg.pim').first()).toHaveText(/Bow in\. Draw your first letter\.|You came back\./);
});

test('his pictures come from the rig and follow him; a narrow studio bar keeps his button', async ({ page }) => {
  await page.goto('/values.html');
  const face = page.locator('#tchatFab svg.pim-pic');
  await expect(face).toHaveAttribute('data-pose', 'idle');
  await page.locator('#tchatFab').click();
  await expect(face).toHaveAttribute('data-pose', 'answering');
  await expect(page.locator('#tchatPanel .tchat-face svg.pim-pic')).toHaveAttribute('data-pose', 'answering');
  await page.locator('#tchatMute').click();
  await expect(face).toHaveAttribute('data-pose', 'resting');
  await expect(page.locator('#tchatPeek svg.pim-pic')).toHaveAttribute('data-pose', 'peeking');

  for (const width of [390, 320]) {
    await openStep(page, { step: 4, width, height: 700 });
    const fab = page.locator('header.st-top #tchatFab');
    await expect(fab).toBeVisible();
    await expect(fab).toHaveAccessibleName('Ask Pim');
    const box = (await fab.boundingBox())!;
    expect(box.x + box.width).toBeLessThanOrEqual(width);
    await expect(page.locator('#tchatHush')).toBeHidden();
    await fab.click();
    await expect(page.locator('#tchatIn')).toBeFocused();
    await expect(page.locator('#tchatMute')).toBeVisible();
  }
});
