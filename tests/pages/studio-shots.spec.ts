// Pictures of the studio for the docs folder, taken from the built page; fails on any page error.
import { test, expect, type Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import type { KernwellApi } from '../../studio/engine/types';

const DOCS = fileURLToPath(new URL('../../docs/studio/', import.meta.url));
type W = Window & { KERNWELL: KernwellApi };

async function open(page: Page, search: string): Promise<string[]> {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html' + search);
  await page.waitForFunction(() => 'KERNWELL' in window);
  return errors;
}

async function letter(page: Page, strokes: [number, number][][]): Promise<void> {
  for (const pts of strokes) {
    const c = await page.evaluate((list) => {
      const svg = document.querySelector('#canvasBox svg') as SVGSVGElement;
      const r = svg.getBoundingClientRect();
      const vb = svg.viewBox.baseVal;
      const s = Math.min(r.width / vb.width, r.height / vb.height);
      const ox = (r.width - vb.width * s) / 2, oy = (r.height - vb.height * s) / 2;
      return list.map(([x, y]) => [r.left + ox + (x - vb.x) * s, r.top + oy + (-y - vb.y) * s]);
    }, pts);
    await page.mouse.move(c[0][0], c[0][1]);
    await page.mouse.down();
    for (const p of c.slice(1)) await page.mouse.move(p[0], p[1], { steps: 8 });
    await page.mouse.up();
  }
}

test('the mode picker', async ({ page }) => {
  const errors = await open(page, '');
  await expect(page.locator('#modePicker')).toBeVisible();
  await page.waitForTimeout(400);
  await page.screenshot({ path: DOCS + 'mode-picker.png' });
  expect(errors).toEqual([]);
});

test('the drawing step', async ({ page }) => {
  const errors = await open(page, '?mode=sketch');
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.state().name = 'Marigold';
    Object.assign(K.state().draw!, { tool: 'brush', size: 70, smooth: 60 });
    K.go(4);
    K.setTool('brush');
  });
  await letter(page, [[[90, 0], [330, 700], [560, 0]], [[190, 260], [470, 260]]]);
  await page.click('#dNext');
  await letter(page, [[[100, 0], [100, 700]], [[100, 700], [380, 680], [420, 540], [330, 380], [100, 370]], [[330, 380], [460, 290], [470, 120], [330, 10], [100, 0]]]);
  await page.click('#dNext');
  await letter(page, [[[560, 580], [430, 690], [240, 680], [110, 520], [90, 250], [200, 50], [400, 0], [570, 110]]]);
  await page.click('#dNext');
  await letter(page, [[[110, 0], [110, 700]], [[110, 700], [330, 680], [500, 520], [520, 250], [400, 60], [200, 0], [110, 0]]]);
  await page.waitForTimeout(900);
  await page.screenshot({ path: DOCS + 'drawing-step.png' });
  expect(errors).toEqual([]);
});
