// The coach's studio tour: run through to its end it earns the sticker and
// says so; skipped, it is seen and earns nothing.
import { test, expect, type Page } from '@playwright/test';
import { openStep } from './steps-support';

const flags = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:flags') ?? '{}') as Record<string, unknown>);
const seen = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:tips') ?? '{}') as Record<string, unknown>);

test('the studio tour: to its end, then skipped after its second step', async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('kernwell:tips-test', '1'));
  await openStep(page, { step: 4 });
  const card = page.locator('.tt.on').filter({ hasNotText: "That's the studio." });
  const titles = ['Name it whenever you like', 'Draw here', 'Pens, shapes and an eraser', 'Letter by letter', 'The next step'];
  for (const [i, t] of titles.entries()) {
    await expect(card.locator('.tt-title')).toHaveText(t);
    await expect(card.locator('.tt-step')).toHaveText(`${i + 1} of 5`);
    await card.getByRole('button', { name: i === 4 ? 'Done' : 'Next' }).click();
  }
  await expect(page.locator('.tt-toast')).toContainText("That's the studio.");
  await expect(page.locator('.tt-toast')).toContainText("Pim is in the top bar if you're stuck.");
  expect(await seen(page)).toHaveProperty('studio-tour');
  expect(await flags(page)).toHaveProperty('tour');

  // A fresh device: skipped after the second step
  await page.evaluate(() => { localStorage.removeItem('kernwell:tips'); localStorage.removeItem('kernwell:flags'); });
  await page.reload();
  await card.getByRole('button', { name: 'Next' }).click();
  await expect(card.locator('.tt-title')).toHaveText('Draw here');
  await card.getByRole('button', { name: 'Skip' }).click();
  await expect.poll(() => seen(page)).toHaveProperty('studio-tour');
  expect(await flags(page)).not.toHaveProperty('tour');
  await expect(page.locator('.tt-toast')).toHaveCount(0);
});

test('a room tip shows once its stage is in view, once only; every look is marked', async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('kernwell:tips-test', '1'));
  await page.goto('/typing.html');
  await page.locator('#tyStage').scrollIntoViewIfNeeded();
  await expect(page.locator('.tt.on .tt-title')).toHaveText('Fingers on the home row');
  await page.locator('.tt.on').getByRole('button', { name: 'Got it' }).click();
  expect(await seen(page)).toHaveProperty('type-home');

  await page.evaluate(() => {
    for (const s of ['black', 'holo', 'black', 'paper']) document.documentElement.setAttribute('data-skin', s);
  });
  await expect.poll(async () => Object.keys(((await flags(page)).skins ?? {}) as object).sort()).toEqual(expect.arrayContaining(['black', 'holo', 'paper']));

  await page.reload();
  await page.locator('#tyStage').scrollIntoViewIfNeeded();
  await page.locator('#tyBox').focus();
  await expect(page.locator('.tt.on')).toHaveCount(0);
});
