import { test, expect, type Page } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';
import type { PimLibraryApi } from '../../shared/library/types';
import type { PimStudioTabsApi } from '../../studio/tabs/types';

type W = Omit<Window, 'PimTabs'> & { KERNWELL: KernwellApi; PimLibrary: PimLibraryApi; PimTabs: PimStudioTabsApi };

test.describe.configure({ timeout: 60_000 });

async function open(page: Page, tabs?: unknown): Promise<void> {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript((t) => {
    sessionStorage.setItem('kernwell:launched', '1');
    if (t !== undefined && !sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('kernwell:tabs', JSON.stringify(t));
    }
  }, tabs);
  await page.goto('/studio.html?mode=sketch');
  await page.waitForFunction(() => 'PimTabs' in window && 'KERNWELL' in window);
}

/** Draws one stroke into the open font's "A" through the engine. */
const ink = (page: Page, x: number) => page.evaluate((x0) => {
  const K = (window as unknown as W).KERNWELL;
  K.go(4);
  K.addStrokes([{ tool: 'pen', size: 70, pts: [[x0, 0], [x0 + 100, 600]] } as never]);
  K.flush();
}, x);

const list = (page: Page) => page.evaluate(() => (window as unknown as W).PimTabs.list());

test('switching and new fonts keep each font, a fourth is refused, closing shows the first left', async ({ page }) => {
  await open(page);
  await ink(page, 100);
  const first = await page.evaluate(() => (window as unknown as W).KERNWELL.state().pid!);
  await page.locator('#topName').fill('Alpha');
  expect(await page.evaluate(() => (window as unknown as W).PimTabs.fresh())).toBe(true);
  // a new font asks how to work, the way chosen last first
  await page.locator('#modeList .mode-row[data-mode="sketch"]:first-child button').click();
  await ink(page, 300);
  const second = await page.evaluate(() => (window as unknown as W).KERNWELL.state().pid!);
  expect(second).not.toBe(first);
  expect((await list(page)).map((t) => t.id)).toEqual([first, second]);
  await expect(page.locator('[data-studio-tab]')).toHaveCount(2);
  await expect(page.locator('[data-studio-tab][aria-selected="true"] #topName')).toHaveCount(1);
  await expect(page.locator('[data-studio-tab-add]')).toHaveAttribute('aria-label', '2 fonts open. Open another');

  // switching back: the first font's stroke is there, the second's kept in the library
  await page.locator(`[data-studio-tab="${first}"] .st-tab-go`).click();
  await page.waitForFunction((id) => (window as unknown as W).KERNWELL.state().pid === id, first);
  const back = await page.evaluate(() => (window as unknown as W).KERNWELL.hand().map((s) => s.pts![0][0]));
  expect(back).toEqual([100]);
  await expect(page.locator('#topName')).toHaveValue('Alpha');
  const kept = await page.evaluate((id) => (window as unknown as W).PimLibrary.get(id), second);
  expect(Object.values(kept!.data.glyphs ?? {}).some((g) => JSON.stringify(g).includes('300'))).toBe(true);

  await page.evaluate(() => (window as unknown as W).PimTabs.fresh());
  await page.locator('#modeList .mode-row button').first().click();
  expect(await list(page)).toHaveLength(3);
  await page.locator('[data-studio-tab-add]').click();
  await expect(page.locator('.st-menu')).toContainText('Three at a time. Close one to open another.');
  await expect(page.locator('.st-menu')).not.toContainText('New font');
  await page.keyboard.press('Escape');
  await expect(page.locator('.st-menu')).toHaveCount(0);
  expect(await page.evaluate(() => (window as unknown as W).PimTabs.fresh())).toBe(false);
  expect(await list(page)).toHaveLength(3);

  // closing the active (third) tab shows the first
  const third = await page.evaluate(() => (window as unknown as W).KERNWELL.state().pid!);
  await page.locator(`[data-studio-tab-close="${third}"]`).click();
  await page.waitForFunction((id) => (window as unknown as W).KERNWELL.state().pid === id, first);
  expect((await list(page)).map((t) => t.id)).toEqual([first, second]);
});

test('the menu lists library fonts not open; a deleted font leaves the list with its message', async ({ page }) => {
  await open(page);
  await ink(page, 100);
  await page.evaluate(async () => {
    const w = window as unknown as W;
    const p = w.KERNWELL.blank();
    p.pid = 'pOther1';
    p.name = 'Library One';
    p.glyphs = { 65: { hand: [{ tool: 'pen', size: 70, pts: [[0, 0], [10, 10]] }] } } as never;
    await w.PimLibrary.put(p);
  });
  await page.locator('[data-studio-tab-add]').click();
  const menu = page.locator('.st-menu');
  await expect(menu.getByRole('menuitem', { name: /Library One/ })).toContainText('1 drawn');
  const box = await menu.boundingBox();
  const add = await page.locator('[data-studio-tab-add]').boundingBox();
  expect(box!.width).toBe(280);
  expect(Math.round(box!.x + box!.width)).toBe(Math.round(add!.x + add!.width));
  expect(Math.round(box!.y)).toBe(Math.round(add!.y + add!.height + 8));
  await menu.getByRole('menuitem', { name: /Library One/ }).click();
  await page.waitForFunction(() => (window as unknown as W).KERNWELL.state().pid === 'pOther1');
  expect(await list(page)).toHaveLength(2);

  // the other tab's font is deleted from the library behind the studio's back
  const mine = (await list(page))[0].id;
  await page.evaluate(async (id) => {
    const db = await (window as unknown as W).PimLibrary.db();
    await new Promise<void>((res) => {
      const tx = db.transaction('projects', 'readwrite');
      tx.objectStore('projects').delete(id);
      tx.oncomplete = () => res();
    });
  }, mine);
  expect(await page.evaluate((id) => (window as unknown as W).PimTabs.go(id), mine)).toBe(false);
  await expect(page.locator('#toast')).toHaveText("That font isn't on this device any more.");
  expect((await list(page)).map((t) => t.id)).toEqual(['pOther1']);
  await expect(page.locator('[data-studio-tab-close]')).toHaveCount(0);
});

test('a stored list is cleaned: five entries, repeats and ids that are not strings', async ({ page }) => {
  await open(page, [{ id: 'a1', name: 'One' }, { id: 7, name: 'Bad' }, { id: 'a1', name: 'Again' }, null, { id: 'b2' }, { id: 'c3', name: 'Three' }, { id: 'd4' }]);
  const tabs = await list(page);
  const pid = await page.evaluate(() => (window as unknown as W).KERNWELL.state().pid);
  expect(tabs.map((t) => t.id)).toEqual([pid, 'a1', 'b2']);
  expect(JSON.parse((await page.evaluate(() => localStorage.getItem('kernwell:tabs')))!)).toHaveLength(3);
});

test('switching stops when the open font cannot be kept', async ({ page }) => {
  await open(page);
  await ink(page, 100);
  await page.evaluate(() => (window as unknown as W).PimTabs.fresh());
  const pid = await page.evaluate(() => (window as unknown as W).KERNWELL.state().pid!);
  const other = (await list(page))[0].id;
  await page.evaluate(() => {
    (window as unknown as W).PimLibrary.put = () => Promise.reject(new Error('full'));
  });
  expect(await page.evaluate((id) => (window as unknown as W).PimTabs.go(id), other)).toBe(false);
  expect(await page.evaluate((id) => (window as unknown as W).PimTabs.close(id), pid)).toBe(false);
  await expect(page.locator('#toast')).toContainText("Couldn't keep this font on this device");
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().pid)).toBe(pid);
  expect(await list(page)).toHaveLength(2);
});
