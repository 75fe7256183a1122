// The check step: line checks for hand and template drawings, none for fitted ones; waiting characters.
import { test, expect, type Page } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';

type W = Window & { KERNWELL: KernwellApi };

test.describe.configure({ timeout: 60_000 });

async function studio(page: Page): Promise<void> {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html?mode=studio');
  await page.waitForFunction(() => 'KERNWELL' in window);
}

/** A pen ring for "o" centred at (250, cy). */
const ring = (cy: number): number[][] => Array.from({ length: 25 }, (_, i) => [250 + 180 * Math.cos((i / 24) * 2 * Math.PI), cy + 200 * Math.sin((i / 24) * 2 * Math.PI)]);
const RING_SVG = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 500 500"><circle cx="250" cy="250" r="200"/><circle cx="250" cy="250" r="120" fill="#fff"/></svg>';

test('a low hand-drawn o is worth a look; the same drawing fitted is not line-checked', async ({ page }) => {
  await studio(page);
  await page.evaluate((pts) => {
    const K = (window as unknown as W).KERNWELL;
    K.state().glyphs = { 111: { hand: [{ tool: 'pen', size: 60, pts }] } as never };
    K.apply({});
    K.go(6);
  }, ring(100));
  const row = page.locator('.ck-row[data-cp="111"]');
  await expect(row).toHaveCount(2);
  await expect(row.first()).toContainText(/The top sits at \d+; the x-height is \d+\./);
  await expect(row.nth(1)).toContainText(/The bottom sits at -\d+, not on the baseline\./);
  await expect(row.first()).toContainText('worth a look');
  await expect(page.locator('.ck-count').nth(4)).toContainText('1');

  // Fitted and pushed down by the raise: outside the lines, yet no line check applies.
  await page.evaluate((svg) => {
    const K = (window as unknown as W).KERNWELL;
    K.state().glyphs = { 111: { svg, place: 'fit', raise: -300 } };
    K.apply({});
  }, RING_SVG);
  await expect(page.locator('.ck-row')).toHaveCount(0);
  await expect(page.locator('section[data-step="6"]')).toContainText('Every drawing looks clean.');

  // Open goes to the drawings step on the base style, the character selected.
  await page.evaluate((pts) => {
    const K = (window as unknown as W).KERNWELL;
    K.state().glyphs = { 111: { hand: [{ tool: 'pen', size: 60, pts }] } as never };
    K.state().filter = 'built';
    K.apply({});
  }, ring(100));
  await row.first().getByRole('button', { name: 'Open' }).click();
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.step())).toBe(5);
  await expect(page.locator('.dw-tile[data-cp="111"]')).toHaveAttribute('aria-current', 'true');
  await expect(page.locator('.dw-chips').nth(1).getByRole('button', { name: 'All' })).toHaveAttribute('aria-pressed', 'true');
});

test('needs-a-fix rows come first; waiting characters are skipped and their parts listed once', async ({ page }) => {
  await studio(page);
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.state().sets = { upper: true, lower: true, l1letters: true };
    K.state().auto = true;
    K.state().glyphs = {
      // placed on the template, the top well off the cap height
      72: { svg: '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000"><rect x="100" y="600" width="300" height="400"/></svg>' },
      // lines only: the reader's message
      73: { svg: '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><line x1="0" y1="0" x2="5" y2="5" stroke="#000"/></svg>' },
    };
    K.apply({});
    K.go(6);
  });
  const rows = page.locator('.ck-row');
  await expect(rows.first()).toContainText('needs a fix');
  await expect(rows.first()).toContainText('This drawing only has lines, not filled shapes.');
  await expect(page.locator('.ck-row[data-cp="72"]').first()).toContainText('the cap height is');
  // Accented letters wait for their base letters and accents: counted, not checked.
  const waitLine = page.locator('.ck-links').first();
  await expect(waitLine.locator('b')).toHaveText(/^\d+ characters build themselves$/);
  await expect(waitLine).toContainText(' once these are drawn: ');
  const parts = await waitLine.locator('button').allTextContents();
  expect(new Set(parts).size).toBe(parts.length);
  expect(parts).toContain('A');
  await expect(page.locator('.ck-links').nth(1)).toContainText('Not drawn yet:');
  const todo = await page.locator('.ck-links').nth(1).locator('button').allTextContents();
  expect(todo.filter((c) => parts.includes(c))).toEqual([]);
});
