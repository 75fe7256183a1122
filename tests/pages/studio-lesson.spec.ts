// The stroke-order lesson beside the drawing frame, on the built studio page.
import { test, expect, type Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import type { KernwellApi } from '../../studio/engine/types';

const DOCS = fileURLToPath(new URL('../../docs/studio/', import.meta.url));
type W = Window & { KERNWELL: KernwellApi; PIM_GLYPHS?: { glyphs: Record<string, unknown[]> } };

test.describe.configure({ timeout: 60_000 });

/** The studio on the drawing step in a mode, with page errors collected. */
async function drawingStep(page: Page, mode: string, init: Record<string, string> = {}): Promise<string[]> {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript((stored) => {
    sessionStorage.setItem('kernwell:launched', '1');
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
  }, init);
  await page.goto('/studio.html?mode=' + mode);
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.evaluate(() => (window as unknown as W).KERNWELL.go(4));
  await expect(page.locator('#canvasBox svg')).toBeVisible();
  return errors;
}

const lesson = (page: Page) => page.locator('#lesson');
const numbers = (page: Page) => page.locator('#lesson .lesson-num text').allTextContents();

test('the lesson shows the letter on the frame, stroke by stroke, and follows it', async ({ page }) => {
  const errors = await drawingStep(page, 'sketch');
  await expect(lesson(page)).toBeVisible();
  await expect(page.locator('#lesson .lesson-t')).toHaveText('How to write A');
  expect(await numbers(page)).toEqual(['1', '2', '3']);
  await expect(page.locator('#lesson svg')).toHaveAttribute('aria-label', 'A, written in 3 strokes');
  expect(await page.locator('#lesson .lesson-arrow').count()).toBe(3);
  // the first number sits where the first stroke starts: on the apex
  const c1 = page.locator('#lesson .lesson-num circle').first();
  expect([await c1.getAttribute('cx'), await c1.getAttribute('cy'), await c1.getAttribute('r')]).toEqual(['270', '-658', '46']);

  await page.click('#dNext');
  await expect(page.locator('#lesson .lesson-t')).toHaveText('How to write B');
  expect((await numbers(page)).length).toBeGreaterThanOrEqual(2);

  await page.click('#dStrip .tile[data-cp="79"]');
  await expect(page.locator('#lesson .lesson-t')).toHaveText('How to write O');
  expect(await numbers(page)).toEqual(['1']);

  // away from the drawing step the lesson goes with the step
  await page.click('#fwd');
  await expect(lesson(page)).toBeHidden();
  expect(errors).toEqual([]);
});

test('a lower-case letter is shown with the house font’s strokes up to the x-height', async ({ page }) => {
  const errors = await drawingStep(page, 'draft');
  await page.click('#dStrip .tile[data-cp="97"]');
  await expect(page.locator('#lesson .lesson-t')).toHaveText('How to write a');
  const house = await page.evaluate(() => ((window as unknown as W).PIM_GLYPHS?.glyphs.a ?? []).length);
  expect(house).toBeGreaterThan(0);
  expect((await numbers(page)).length).toBe(house);
  expect(await page.locator('#lesson .lesson-top').getAttribute('y1')).toBe('-520');
  expect(errors).toEqual([]);
});

test('"Hide the lesson" hides it, keeps it off and says so', async ({ page }) => {
  const errors = await drawingStep(page, 'sketch');
  await expect(lesson(page)).toBeVisible();
  await page.getByRole('button', { name: 'Hide the lesson' }).click();
  await expect(lesson(page)).toBeHidden();
  await expect(page.locator('#toast')).toHaveText('Lesson hidden. Ask Pim for it any time.');
  expect(await page.evaluate(() => localStorage.getItem('kernwell:lesson-off'))).toBe('1');
  await page.click('#dNext');
  await page.waitForTimeout(200);
  await expect(lesson(page)).toBeHidden();
  expect(errors).toEqual([]);
});

test('with the lesson switched off before the page loads it never shows', async ({ page }) => {
  const errors = await drawingStep(page, 'sketch', { 'kernwell:lesson-off': '1' });
  await page.click('#dNext');
  await page.waitForTimeout(300);
  await expect(lesson(page)).toBeHidden();
  expect(errors).toEqual([]);
});

for (const light of ['light', 'dark']) {
  test(`a picture of the lesson in the ${light} light`, async ({ page }) => {
    const errors = await drawingStep(page, 'sketch', { 'kernwell:theme': light });
    await page.evaluate(() => {
      const K = (window as unknown as W).KERNWELL;
      K.state().name = 'Marigold';
      K.apply({});
    });
    await page.setViewportSize({ width: 1400, height: 1100 });
    await page.click('#dNext');
    await expect(page.locator('#lesson .lesson-t')).toHaveText('How to write B');
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.waitForTimeout(500);
    await page.screenshot({ path: DOCS + (light === 'light' ? 'lesson.png' : 'lesson-dark.png') });
    expect(errors).toEqual([]);
  });
}
