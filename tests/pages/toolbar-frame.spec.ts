// The frame helpers at the top of "See it at its size": the line labels and the
// layout grid drawn into the frame's lowest layer, and `PimGuides`.
import { test, expect, type Page } from '@playwright/test';
import { openStudio } from './toolbar-support';

/** The grid's hairlines as vertical x and horizontal y positions, and the frame's view box. */
async function grid(page: Page) {
  return page.evaluate(() => {
    const g = document.getElementById('dGrid')!;
    const svg = g.closest('svg')!;
    const vb = svg.viewBox.baseVal;
    const lines = Array.from(g.querySelectorAll('line'));
    return {
      xs: lines.filter((l) => l.getAttribute('x1') === l.getAttribute('x2')).map((l) => Number(l.getAttribute('x1'))),
      ys: lines.filter((l) => l.getAttribute('y1') === l.getAttribute('y2')).map((l) => Number(l.getAttribute('y1'))),
      vb: { x: vb.x, y: vb.y, w: vb.width, h: vb.height },
      lowest: svg.firstElementChild === g,
    };
  });
}

const multiples = (lo: number, hi: number, s: number) => {
  const out: number[] = [];
  for (let v = Math.ceil(lo / s) * s; v <= hi; v += s) out.push(v + 0);
  return out;
};

test('the layout grid: hairlines at every multiple of the spacing inside the frame, from the baseline', async ({ page }) => {
  const errors = await openStudio(page);
  expect((await grid(page)).xs).toEqual([]);
  await page.locator('#dViewBtn').click();
  await expect(page.locator('#dTray-view .gd-helpers')).toBeVisible();
  await page.getByRole('switch', { name: /Layout grid/ }).check();
  let g = await grid(page);
  expect(g.lowest).toBe(true);
  expect(g.xs).toEqual(multiples(g.vb.x, g.vb.x + g.vb.w, 50));
  expect(g.ys).toEqual(multiples(g.vb.y, g.vb.y + g.vb.h, 50));
  expect(g.ys).toContain(0);
  await page.locator('#dTray-view [data-step="200"]').click();
  g = await grid(page);
  expect(g.xs).toEqual(multiples(g.vb.x, g.vb.x + g.vb.w, 200));
  for (const [typed, held] of [['3', 10], ['9999', 500], ['125', 125]] as const) {
    await page.locator('#dGridStep').fill(typed);
    await page.locator('#dGridStep').press('Enter');
    expect(await page.evaluate(() => window.PimGuides!.get().step), typed).toBe(held);
    await expect(page.locator('#dGridStep')).toHaveValue(String(held));
  }
  g = await grid(page);
  expect(g.ys).toEqual(multiples(g.vb.y, g.vb.y + g.vb.h, 125));
  expect(JSON.parse((await page.evaluate(() => localStorage.getItem('kernwell:guides'))) ?? '{}')).toEqual({ lines: true, grid: true, step: 125 });
  // the grid survives the letter and the tool changing, and comes back after a reload
  await page.keyboard.press('Escape');
  await page.keyboard.press('ArrowRight');
  await page.locator('#dPill [data-tool="brush"]').click();
  expect((await grid(page)).ys.length).toBe(g.ys.length);
  await page.reload();
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.evaluate(() => window.KERNWELL!.go(4));
  expect((await grid(page)).ys).toEqual(g.ys);
  expect(errors).toEqual([]);
});

test('line labels off hides the five labelled lines; PimGuides sets and hands back a copy', async ({ page }) => {
  await openStudio(page);
  await expect(page.locator('.dGuides')).toBeVisible();
  await page.locator('#dViewBtn').click();
  await page.getByRole('switch', { name: 'Line labels' }).uncheck();
  await expect(page.locator('.dGuides')).toBeHidden();
  await page.evaluate(() => {
    const G = window.PimGuides!;
    const copy = G.get();
    copy.grid = true;
    G.set('lines', true);
    G.set('step', 7);
  });
  await expect(page.locator('.dGuides')).toBeVisible();
  await expect(page.getByRole('switch', { name: 'Line labels' })).toBeChecked();
  expect(await page.evaluate(() => window.PimGuides!.get())).toEqual({ lines: true, grid: false, step: 10 });
  expect((await grid(page)).xs).toEqual([]);
});
