// Borrowing a letter from another of the person's fonts, with the real library in
// IndexedDB: what is listed, "Use it" and Z, "Add to mine", and the messages when
// the library is missing or cannot be opened.
import { test, expect, type Page } from '@playwright/test';
import { type W, hand, openStudio } from './toolbar-support';

test.describe.configure({ timeout: 60_000 });

const MINE = [{ tool: 'pen', size: 40, angle: 0, pts: [[100, 100], [100, 600]] }];
const OAK = [{ tool: 'brush', size: 90, angle: 0, pts: [[200, 0, 1], [350, 700, 1], [500, 0, 1]] }, { tool: 'pen', size: 30, angle: 0, pts: [[260, 250], [440, 250]] }];

/** Other fonts in the library: one with strokes for A, one with a generated A, one with only B, one with an imported A. */
async function seed(page: Page): Promise<void> {
  await page.evaluate(async ({ mine, oak }) => {
    const K = (window as unknown as W).KERNWELL;
    const L = window.PimLibrary!;
    const base = K.blank();
    const font = (pid: string, name: string, glyphs: Record<string, unknown>) => ({ ...base, pid, name, glyphs, savedAt: Date.now() });
    await L.put(font('pOak', 'Oakwood <b>bold</b>', { 65: { hand: oak, lsb: 20 } }) as never);
    await L.put(font('pGen', 'Made for me', { 65: { hand: oak, gen: true } }) as never);
    await L.put(font('pOnlyB', 'Just B', { 66: { hand: oak } }) as never);
    await L.put(font('pInk', 'Inkwell', { 65: { svg: '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect x="10" y="10" width="80" height="80"/></svg>' } }) as never);
    K.addStrokes(mine as never);
    K.apply({ name: 'Open font' });
    K.flush();
    await L.put(K.state());
  }, { mine: MINE, oak: OAK });
}

test('borrowing lists neither generated glyphs nor the open font, and "Use it", then Z, gives the strokes back', async ({ page }) => {
  const errors = await openStudio(page);
  await seed(page);
  await page.locator('#dMoreBtn').click();
  await page.locator('#dBorrowBtn').click();
  const panel = page.locator('#dBorrow');
  await expect(panel).toBeVisible();
  await expect(panel.locator('.borrow-row')).toHaveCount(2);
  const names = await panel.locator('.borrow-name').allTextContents();
  expect(names.sort()).toEqual(['Inkwell', 'Oakwood <b>bold</b>']);
  // names are text, pictures are outlines
  expect(await panel.locator('b').count()).toBe(0);
  await expect(panel.locator('.borrow-row', { hasText: 'Inkwell' })).toContainText('imported');
  await expect(panel.locator('.borrow-row', { hasText: 'Inkwell' }).getByRole('button', { name: 'Add to mine' })).toHaveCount(0);
  expect(await panel.locator('.borrow-row', { hasText: 'Oakwood' }).locator('svg path').getAttribute('d')).toMatch(/^M/);

  await panel.locator('.borrow-row', { hasText: 'Oakwood' }).getByRole('button', { name: 'Use it' }).click();
  await expect(panel).toBeHidden();
  await expect(page.locator('#toast')).toHaveText('Borrowed from Oakwood <b>bold</b>.');
  expect(await hand(page)).toEqual(OAK);
  await page.keyboard.press('Control+z');
  expect(await hand(page)).toEqual(MINE);

  // an imported drawing: the letter's own strokes go onto its undo list
  await page.locator('#dMoreBtn').click();
  await page.locator('#dBorrowBtn').click();
  await panel.locator('.borrow-row', { hasText: 'Inkwell' }).getByRole('button', { name: 'Use it' }).click();
  expect(await page.evaluate(() => typeof (window as unknown as W).KERNWELL.state().glyphs!['65']!.svg)).toBe('string');
  expect(await hand(page)).toEqual([]);
  await page.keyboard.press('Control+z');
  expect(await hand(page)).toEqual(MINE);
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().glyphs!['65']!.svg)).toBeUndefined();

  await page.locator('#dMoreBtn').click();
  await page.locator('#dBorrowBtn').click();
  await panel.locator('.borrow-row', { hasText: 'Oakwood' }).getByRole('button', { name: 'Add to mine' }).click();
  await expect(page.locator('#toast')).toHaveText('Added on top of yours.');
  expect(await hand(page)).toEqual([...MINE, ...OAK]);
  expect(errors).toEqual([]);
});

test('a letter no other font has, Escape and a press elsewhere', async ({ page }) => {
  await openStudio(page, { cp: 90 });
  await seed(page);
  await page.evaluate(() => window.PimShapes!.borrow());
  const panel = page.locator('#dBorrow');
  await expect(panel.locator('.borrow-msg')).toHaveText('None of your other fonts has a Z yet.');
  await page.keyboard.press('Escape');
  await expect(panel).toBeHidden();
  await page.evaluate(() => window.PimShapes!.borrow());
  await expect(panel).toBeVisible();
  await page.mouse.click(700, 300);
  await expect(panel).toBeHidden();
});

test('without the library, and with IndexedDB failing, borrowing says so', async ({ page }) => {
  await page.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => ({ open: () => { throw new Error('closed'); } }) });
  });
  await openStudio(page);
  await page.evaluate(() => window.PimShapes!.borrow());
  await expect(page.locator('#dBorrow .borrow-msg')).toHaveText('Your fonts could not be opened here.');
  await page.keyboard.press('Escape');
  await page.evaluate(() => {
    delete (window as { PimLibrary?: unknown }).PimLibrary;
    window.PimShapes!.borrow();
  });
  await expect(page.locator('#dBorrow .borrow-msg')).toHaveText('Your fonts live on this device. Save one first.');
});
