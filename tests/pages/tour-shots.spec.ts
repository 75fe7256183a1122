// Pictures of the studio tabs with the "+" menu, the stroke-order playback in the
// "Make it move" sheet, and a lesson's card (beside its element and docked on a
// narrow window), light and dark, for the docs folder; fails on any page error.
import { test, expect, type Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import type { KernwellApi } from '../../studio/engine/types';
import type { PimLibraryApi } from '../../shared/library/types';

type W = Window & { KERNWELL: KernwellApi; PimLibrary: PimLibraryApi; KERNWELL_MOTION: () => void };
const DOCS = fileURLToPath(new URL('../../docs/studio/', import.meta.url));

test.describe.configure({ timeout: 60_000 });

async function studio(page: Page, dark: boolean, width: number, query: string): Promise<string[]> {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewportSize({ width, height: 820 });
  await page.emulateMedia({ colorScheme: dark ? 'dark' : 'light' });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html' + query);
  await page.waitForFunction(() => 'KERNWELL' in window && 'PimMotion' in window);
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.apply({ name: 'Marigold' });
    K.state().glyphs = { ...(K.state().glyphs ?? {}), 97: { hand: [
      { tool: 'pen', size: 80, pts: [[380, 420], [300, 470], [230, 420], [220, 250], [280, 20], [380, 60], [420, 200]] },
      { tool: 'pen', size: 80, pts: [[420, 480], [420, 120], [460, 0]] },
    ] } } as never;
    K.flush();
  });
  return errors;
}

for (const dark of [false, true]) {
  const tone = dark ? 'dark' : 'light';

  test(`tabs and the + menu, ${tone}`, async ({ page }) => {
    const errors = await studio(page, dark, 1280, '?mode=sketch');
    await page.evaluate(async () => {
      const w = window as unknown as W;
      for (const [id, name, n] of [['pShot1', 'Fernway', 12], ['pShot2', 'Quillo', 26]] as const) {
        const p = w.KERNWELL.blank();
        p.pid = id;
        p.name = name;
        p.glyphs = Object.fromEntries(Array.from({ length: n }, (_, i) => [65 + i, { hand: [{ tool: 'pen', size: 70, pts: [[0, 0], [10, 10]] }] }])) as never;
        await w.PimLibrary.put(p);
      }
      await (window as unknown as { PimTabs: { fresh(): Promise<boolean> } }).PimTabs.fresh();
      (w.KERNWELL as KernwellApi).apply({ name: 'Second draft' });
    });
    // A new font asks how to work; the picture is of the tabs, so the first way is taken.
    const picker = page.locator('#modePicker[open]');
    await page.evaluate(() => document.querySelectorAll<HTMLDialogElement>('dialog[open]').forEach((d) => d.close()));
    await expect(picker).toHaveCount(0);
    await page.locator('[data-studio-tab-add]').click();
    await expect(page.locator('.st-menu')).toContainText('Your fonts');
    await page.waitForTimeout(300);
    await page.screenshot({ path: DOCS + `tabs-menu-${tone}.png`, clip: { x: 0, y: 0, width: 1280, height: 340 } });
    expect(errors).toEqual([]);
  });

  test(`stroke-order playback, ${tone}`, async ({ page }) => {
    const errors = await studio(page, dark, 1100, '?mode=sketch');
    await page.evaluate(() => {
      const K = (window as unknown as W).KERNWELL;
      K.state().playback = { on: true, speed: 1.25, human: 0.6 };
      (window as unknown as W).KERNWELL_MOTION();
    });
    await expect(page.locator('#pbPlay svg')).toBeVisible();
    await page.evaluate(() => (window as unknown as { PimMotion: { scrub(e: Element, t: number): void } }).PimMotion.scrub(document.getElementById('pbPlay')!, 900));
    await page.locator('.pb').scrollIntoViewIfNeeded();
    await page.locator('.pb').screenshot({ path: DOCS + `playback-${tone}.png` });
    expect(errors).toEqual([]);
  });

  for (const width of [1280, 480]) {
    test(`a lesson card at ${width} px, ${tone}`, async ({ page }) => {
      const errors = await studio(page, dark, width, '?mode=studio&step=13&tour=try-download');
      await expect(page.locator('.tour-card')).toBeVisible({ timeout: 10_000 });
      await page.waitForTimeout(400);
      const place = await page.locator('.tour-card').getAttribute('data-place');
      if (width < 640) expect(place).toBe('docked');
      await page.screenshot({ path: DOCS + `lesson-${place}-${tone}.png` });
      expect(errors).toEqual([]);
    });
  }
}
