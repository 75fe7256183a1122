// Every new font asks how to work, offering the way chosen last first: the
// studio's own "+" and the window's New font alike, not only the first font.
import { test, expect, type Page, type Frame } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';
import type { PimStudioTabsApi } from '../../studio/tabs/types';

type W = Omit<Window, 'PimTabs'> & { KERNWELL: KernwellApi; PimTabs: PimStudioTabsApi };

test.describe.configure({ timeout: 90_000 });

const firstMode = (p: Page | Frame) => p.locator('#modeList .mode-row').first();

async function pickerOffers(p: Page | Frame, first: string): Promise<void> {
  await expect(p.locator('#modePicker')).toBeVisible();
  await expect(firstMode(p)).toHaveAttribute('data-mode', first);
  await expect(firstMode(p).locator('button')).toBeFocused();
}

test('the studio\'s "+" asks how to work for every new font, the last way first', async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html');
  await page.waitForFunction(() => 'PimTabs' in window && 'KERNWELL' in window);
  await pickerOffers(page, 'sketch');
  await page.locator('#modeList button[data-mode="draft"]').click();
  await expect(page.locator('#modePicker')).toBeHidden();
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.go(4);
    K.addStrokes([{ tool: 'pen', size: 70, pts: [[100, 0], [200, 600]] } as never]);
    K.flush();
  });

  for (const [i, next] of [[2, 'sketch'], [3, 'foundry']] as const) {
    expect(await page.evaluate(() => (window as unknown as W).PimTabs.fresh())).toBe(true);
    const last = i === 2 ? 'draft' : 'sketch';
    await pickerOffers(page, last);
    expect(await page.evaluate(() => ({ mode: (window as unknown as W).KERNWELL.state().mode ?? null, step: (window as unknown as W).KERNWELL.step() })))
      .toEqual({ mode: null, step: 0 });
    await page.locator(`#modeList button[data-mode="${next}"]`).click();
    await expect(page.locator('#modePicker')).toBeHidden();
    expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().mode)).toBe(next);
  }
});

test('the window\'s New font asks how to work each time, in the one studio the font tabs share', async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => {
    sessionStorage.setItem('kernwell:launched', '1');
    localStorage.setItem('kernwell:desktop:welcomed', '1');
    // the studio's desktop layer, as the page bridge adds it in the application
    if (!location.pathname.endsWith('/studio.html')) return;
    document.addEventListener('DOMContentLoaded', () => {
      document.documentElement.dataset.shell = 'desktop';
      const js = document.createElement('script');
      js.src = '/app/studio.js';
      document.head.append(js);
    });
  });
  await page.goto('/app/shell.html');
  await page.waitForFunction(() => 'PimTabs' in window);
  const studio = () => page.frameLocator('#frames iframe[data-tab="studio"]');
  const studioFrame = async (): Promise<Frame> => {
    const handle = await page.locator('#frames iframe[data-tab="studio"]').elementHandle();
    return (await handle!.contentFrame())!;
  };

  await page.evaluate(() => (window as unknown as { PimTabs: { openNew(k: string): void } }).PimTabs.openNew('font'));
  await expect(studio().locator('#modePicker')).toBeVisible({ timeout: 30_000 });
  await studio().locator('#modeList button[data-mode="studio"]').click();
  const f = await studioFrame();
  await f.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.go(4);
    K.addStrokes([{ tool: 'pen', size: 70, pts: [[100, 0], [200, 600]] } as never]);
    K.flush();
  });

  await page.evaluate(() => (window as unknown as { PimTabs: { openNew(k: string): void } }).PimTabs.openNew('font'));
  await expect.poll(() => page.evaluate(() => (window as unknown as { PimTabs: { list(): { kind: string; loading: boolean }[] } }).PimTabs.list()
    .filter((t) => t.kind === 'font' && !t.loading).length), { timeout: 30_000 }).toBe(2);
  await pickerOffers(await studioFrame(), 'studio');
  expect(await (await studioFrame()).evaluate(() => ({ mode: (window as unknown as W).KERNWELL.state().mode ?? null, step: (window as unknown as W).KERNWELL.step() })))
    .toEqual({ mode: null, step: 0 });
});
