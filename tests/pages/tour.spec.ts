import { test, expect, type Page } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';
import type { PimLibraryApi } from '../../shared/library/types';

type W = Window & { KERNWELL: KernwellApi; PimLibrary: PimLibraryApi };

test.describe.configure({ timeout: 60_000 });

/** A studio holding a named font with one drawn letter, kept in the library; answers its id and working key. */
async function myFont(page: Page): Promise<{ pid: string; v1: string; rec: string }> {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html?mode=sketch');
  await page.waitForFunction(() => 'KERNWELL' in window);
  return page.evaluate(async () => {
    const w = window as unknown as W;
    const K = w.KERNWELL;
    K.apply({ name: 'Mine' });
    K.go(4);
    K.addStrokes([{ tool: 'pen', size: 70, pts: [[100, 0], [200, 600]] } as never]);
    K.flush();
    const rec = await w.PimLibrary.put(K.state());
    return { pid: K.state().pid!, v1: localStorage.getItem('kernwell:v1')!, rec: JSON.stringify(rec!.data) };
  });
}

const card = (page: Page) => page.locator('.tour-card');

test('a practice lesson works on a copy; the page closed mid-lesson with a save queued puts the font back', async ({ page, context }) => {
  const mine = await myFont(page);
  await page.goto('/studio.html?mode=sketch&step=4&tour=first-letter');
  await expect(card(page)).toContainText('Draw your first letter · step 1 of 3');
  // the person's font, kept in the library before the copy was made
  const kept = await page.evaluate(async (pid) => JSON.stringify((await (window as unknown as W).PimLibrary.get(pid))!.data), mine.pid);
  expect(JSON.parse(kept).glyphs).toEqual(JSON.parse(mine.rec).glyphs);
  const setAside = await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:tour-backup')!).keys['kernwell:v1'] as string);
  expect(JSON.parse(setAside).pid).toBe(mine.pid);
  const copy = await page.evaluate(() => (window as unknown as W).KERNWELL.state().pid);
  expect(copy).not.toBe(mine.pid);
  expect(await page.evaluate(() => (window as unknown as Window).PIM_TOUR)).toBe('first-letter');
  // the copy shows alone in the tabs, and switching away is refused while the lesson runs
  expect(await page.evaluate(() => (window as unknown as { PimTabs: { list(): { id: string }[] } }).PimTabs.list().map((t) => t.id))).toEqual([copy]);
  expect(await page.evaluate((id) => (window as unknown as { PimTabs: { go(id: string): Promise<boolean> } }).PimTabs.go(id), mine.pid)).toBe(false);
  // the lesson draws into the copy; the save is still queued when the page goes
  await page.evaluate(() => (window as unknown as W).KERNWELL.addStrokes([{ tool: 'pen', size: 70, pts: [[400, 0], [500, 600]] } as never]));
  const other = await context.newPage();
  await page.close({ runBeforeUnload: true });
  await other.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      (window as unknown as { v1: string | null }).v1 = localStorage.getItem('kernwell:v1');
    });
  });
  await other.goto('/studio.html');
  await other.waitForFunction(() => 'KERNWELL' in window);
  // the working key as the page found it, once the restore had run
  expect(await other.evaluate(() => (window as unknown as { v1: string }).v1)).toBe(setAside);
  expect(await other.evaluate(() => localStorage.getItem('kernwell:tour-backup'))).toBeNull();
  await other.waitForTimeout(1500); // past the shell's mirror delay
  const after = await other.evaluate(async (pid) => {
    const w = window as unknown as W;
    const all = await w.PimLibrary.all();
    return { pid: w.KERNWELL.state().pid, rec: JSON.stringify((await w.PimLibrary.get(pid))!.data), ids: all.map((r) => r.id) };
  }, mine.pid);
  expect(after.pid).toBe(mine.pid);
  // the studio mirrors the person's own font again on opening: only its save time moves
  const bare = (t: string) => ({ ...JSON.parse(t), savedAt: 0 });
  expect(bare(after.rec)).toEqual(bare(kept));
  expect(after.rec).not.toContain('[400,0]');
  expect(after.ids).toEqual([mine.pid]);
});

test('the restore at load puts the keys back byte for byte, before the studio reads them', async ({ page }) => {
  await page.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    sessionStorage.setItem('kernwell:launched', '1');
    localStorage.setItem('kernwell:v1', '{"name":"practice"}');
    localStorage.setItem('kernwell:tab', 'practice-tab');
    localStorage.setItem('kernwell:tour-backup', JSON.stringify({ id: 'kerning', at: 1, keys: { 'kernwell:v1': '{"name":"Own",  "glyphs":{}}', 'kernwell:tabs': null, 'kernwell:tab': 'own-tab', 'kernwell:versions': null, 'kernwell:step': '7' } }));
    (window as unknown as { seen: string | null }).seen = null;
    document.addEventListener('kernwell:ready', () => {
      (window as unknown as { seen: string | null }).seen = localStorage.getItem('kernwell:tab');
    });
  });
  // another lesson's backup: put back even though this page runs a (non-practice) lesson
  await page.goto('/studio.html?tour=licenses');
  await page.waitForFunction(() => 'KERNWELL' in window);
  expect(await page.evaluate(() => (window as unknown as { seen: string }).seen)).toBe('own-tab');
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().name)).toBe('Own');
  expect(await page.evaluate(() => localStorage.getItem('kernwell:tour-backup'))).toBeNull();
});

test('an unreadable backup is set aside whole; an unknown lesson runs nothing', async ({ page }) => {
  await page.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('kernwell:tour-backup', '{"id": "kerning", "keys": ');
  });
  await page.goto('/studio.html?tour=unknown');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.waitForTimeout(800);
  expect(await page.evaluate(() => [localStorage.getItem('kernwell:tour-backup'), localStorage.getItem('kernwell:backup:tour-backup'), (window as unknown as Window).PIM_TOUR ?? null])).toEqual([null, '{"id": "kerning", "keys": ', null]);
  await expect(card(page)).toHaveCount(0);
});

test('storage full at the backup: the lesson does not start and the font stays', async ({ page }) => {
  const mine = await myFont(page);
  await page.addInitScript(() => {
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k: string, v: string) {
      if (k === 'kernwell:tour-backup') throw new DOMException('full', 'QuotaExceededError');
      return set.call(this, k, v);
    };
  });
  await page.goto('/studio.html?mode=sketch&step=4&tour=first-letter');
  await expect(page.locator('#toast')).toHaveText("Your font couldn't be set aside, so the lesson didn't start. Save the project to a file first.");
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().pid)).toBe(mine.pid);
  expect(new URL(page.url()).searchParams.get('tour')).toBeNull();
  await expect(card(page)).toHaveCount(0);
});

test('a reading lesson walks its steps; finishing counts passes in the ledger', async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  for (const pass of [1, 2]) {
    await page.goto('/studio.html?mode=studio&step=12&tour=details');
    await expect(card(page)).toContainText('The details · step 1 of 2');
    const next = card(page).getByRole('button', { name: 'Next' });
    await expect(next).toBeDisabled();
    await expect(next).toBeEnabled({ timeout: 3000 });
    await next.click();
    await card(page).getByRole('button', { name: 'Finish' }).click({ timeout: 4000 });
    const done = page.locator('dialog.tour-done');
    await expect(done).toContainText('Lesson done, every step right');
    await expect(done).toContainText('The details ·');
    await expect(done).toContainText('only you can see this');
    const ledger = await page.evaluate(() => [window.PimLedger!.has('details'), window.PimLedger!.all().details.n, window.PimLedger!.has('kerning')]);
    expect(ledger).toEqual([true, pass, false]);
  }
});

test('a missing element lights the whole page after 60 tries', async ({ page }) => {
  await page.setViewportSize({ width: 1000, height: 700 });
  // the stroke-order panel stays hidden: its step's element never shows
  await page.addInitScript(() => localStorage.setItem('kernwell:lesson-off', '1'));
  await page.goto('/studio.html?mode=sketch&step=4&tour=stroke-order');
  await page.waitForFunction(() => window.PIM_TOUR === 'stroke-order');
  await page.waitForTimeout(4000);
  await expect(card(page)).toBeHidden();
  await expect(card(page)).toBeVisible({ timeout: 15_000 });
  await expect(page.locator('.tour-spot.whole')).toHaveCount(1);
  expect(await page.locator('.tour-spot').boundingBox()).toEqual({ x: 0, y: 0, width: 1000, height: 700 });
  // Escape leaves: the practice copy goes and the page opens again without the lesson
  const copy = await page.evaluate(() => (window as unknown as W).KERNWELL.state().pid);
  await page.keyboard.press('Escape');
  await page.waitForURL((u) => !u.searchParams.has('tour'));
  await page.waitForFunction(() => 'KERNWELL' in window);
  await expect(card(page)).toHaveCount(0);
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().pid)).not.toBe(copy);
  expect(await page.evaluate(() => localStorage.getItem('kernwell:tour-backup'))).toBeNull();
});
