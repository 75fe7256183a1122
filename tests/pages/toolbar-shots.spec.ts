// Pictures of the drawing toolbar, its trays, a turned shape with its handles and
// the layout grid, light and dark, for the docs folder; fails on any page error.
import { test, expect, type Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { type W, drag, openStudio, toClient } from './toolbar-support';

const DOCS = fileURLToPath(new URL('../../docs/studio/', import.meta.url));

async function letterA(page: Page): Promise<void> {
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.apply({ name: 'Marigold' });
    K.addStrokes([
      { tool: 'brush', size: 80, angle: 0, pts: [[110, 0, 0.5], [200, 260, 0.9], [330, 690, 1], [460, 260, 0.9], [560, 0, 0.5]] },
      { tool: 'pen', size: 44, angle: 0, pts: [[200, 250], [470, 250]] },
    ] as never);
  });
}

/** The frame, the pill and what opens above it. */
async function shot(page: Page, name: string): Promise<void> {
  await page.waitForTimeout(350);
  const clip = await page.evaluate(() => {
    const r = document.querySelector('.d-stage')!.getBoundingClientRect();
    return { x: Math.max(0, r.left - 12), y: Math.max(0, r.top - 12), width: r.width + 24, height: r.height + 24 };
  });
  await page.screenshot({ path: DOCS + name + '.png', clip });
}

for (const dark of [false, true]) {
  const tail = dark ? '-dark' : '';
  const keys: Record<string, string> = dark ? { 'kernwell:theme': 'dark' } : {};

  test(`the pill and its trays${dark ? ', dark' : ''}`, async ({ page }) => {
    const errors = await openStudio(page, { tool: 'brush', size: 80 }, keys);
    await letterA(page);
    await shot(page, 'toolbar-pill' + tail);
    for (const tray of ['size', 'more', 'view'] as const) {
      await page.locator({ size: '#dSizeBtn', more: '#dMoreBtn', view: '#dViewBtn' }[tray]).click();
      await expect(page.locator('#dPill')).toHaveAttribute('data-tray', tray);
      await shot(page, 'toolbar-tray-' + tray + tail);
    }
    await page.keyboard.press('Escape');
    await page.locator('#dHead').click();
    await shot(page, 'toolbar-letters' + tail);
    expect(errors).toEqual([]);
  });

  test(`a turned rectangle with its handles, and the layout grid${dark ? ', dark' : ''}`, async ({ page }) => {
    const errors = await openStudio(page, { tool: 'shape', size: 60 }, { ...keys, 'kernwell:shapes': '{"kind":"rect","op":"sub","sides":6}', 'kernwell:guides': '{"lines":true,"grid":true,"step":50}' });
    await letterA(page);
    await drag(page, [[230, 300], [430, 420]]);
    const turn = await page.evaluate(() => {
      const b = document.querySelector('.dShapeUI circle.shp-turn')!.getBoundingClientRect();
      return [b.left + b.width / 2, b.top + b.height / 2];
    });
    const [c] = await toClient(page, [[330, 360]]);
    await page.mouse.move(turn[0], turn[1]);
    await page.mouse.down();
    await page.mouse.move(c[0] + 90, c[1] - 150, { steps: 6 });
    await page.mouse.up();
    await shot(page, 'shapes-turned' + tail);
    await page.keyboard.press('Enter');
    await page.locator('#dViewBtn').click();
    await page.locator('#dTray-view [data-step="100"]').click();
    await page.keyboard.press('Escape');
    await page.mouse.move(5, 5);
    await shot(page, 'frame-grid' + tail);
    expect(errors).toEqual([]);
  });
}
