// Honest progress in the studio: the ring counts only letters the person
// drew, a mode change lands where the person left off and ticks only steps
// they have been to, and the application without an account publishes nothing.
import { test, expect, type Page } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';

type W = Window & { KERNWELL: KernwellApi };

async function sketch(page: Page) {
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html');
  await page.click('#modeList button[data-mode="sketch"]');
  await expect(page.locator('#modePicker')).toBeHidden();
}

/** Draws the given capitals with one stroke each. */
async function draw(page: Page, letters: string) {
  await page.evaluate((ls) => {
    const K = (window as unknown as W).KERNWELL;
    const g = K.state().glyphs ?? {};
    for (const ch of ls) g[String(ch.codePointAt(0))] = { hand: [{ tool: 'pen', size: 70, pts: [[100, 0], [300, 700], [500, 0]] }] } as never;
    K.state().glyphs = g;
    K.refresh();
  }, letters);
}

test('the ring counts only what the person drew, not the punctuation made for them', async ({ page }) => {
  await sketch(page);
  await expect(page.locator('#ringText')).toHaveText('0%');
  await draw(page, 'ABC');
  await expect(page.locator('#ringText')).toHaveText('12%'); // 3 of 26
  await draw(page, 'DEFGHIJKLMNOPQRSTUVWXYZ');
  await expect(page.locator('#ringText')).toHaveText('100%');
});

test('a mode change lands on the step the person was on and ticks only visited steps', async ({ page }) => {
  await sketch(page);
  await page.click('#changeMode');
  await page.click('#modeList button[data-mode="studio"]');
  await expect(page.locator('section.kstep.on')).toHaveAttribute('data-step', '4');
  const ticked = await page.locator('#railList .rail-step.done .rail-name').allTextContents();
  expect(ticked).toEqual([]);
  await expect(page.locator('#railList .rail-step.here .rail-name')).toHaveText('Draw');
  // a step gone to and left is ticked; steps never opened are not
  const first = page.locator('#railList .rail-step').first();
  const firstName = await first.locator('.rail-name').textContent();
  await first.click();
  // shown first (the rail is drawn after the step changes), then left
  await expect(page.locator('#railList .rail-step.here .rail-name')).toHaveText(firstName!);
  await page.evaluate(() => (window as unknown as W).KERNWELL.go(4));
  await expect(page.locator('#railList .rail-step.done .rail-name')).toHaveText([firstName!]);
});

test('without an account publishing is off and cannot be switched on', async ({ page }) => {
  await sketch(page);
  // as the application's page bridge marks its pages
  await page.evaluate(() => document.documentElement.setAttribute('data-shell', 'desktop'));
  await draw(page, 'A');
  const sw = page.locator('#publishSw');
  await expect(sw).toBeDisabled();
  await expect(sw).not.toBeChecked();
  await expect(page.locator('#publishNote')).toContainText('Publishing needs an account');
});
