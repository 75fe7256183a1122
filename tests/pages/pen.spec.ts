// The pen tutorial by mouse: closing a triangle, a smooth and a corner point
// dragged with Alt, Delete and Undo, the step kept across a reload, the
// drawing's SVG checked by xmllint and rsvg-convert, and its pictures.
import { test, expect, type Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { LIGHTS, openIn } from './page-list';

/** The pen at a step, with a mouse that speaks in the drawing area's units. */
async function pen(page: Page, at = 0) {
  await page.addInitScript((a) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('kernwell:pen', JSON.stringify({ at: a, done: [] }));
  }, at);
  await page.goto('/pen.html');
  await expect(page.locator('html')).toHaveAttribute('data-pen-ready', '1');
  await page.setViewportSize({ width: 1280, height: 1000 });
  await page.locator('#pnArea').evaluate((el) => el.scrollIntoView({ block: 'center' }));
  const box = (await page.locator('#pnArea').boundingBox())!;
  const to = (x: number, y: number) => [box.x + (x * box.width) / 1000, box.y + (y * box.height) / 680] as const;
  return {
    click: async (x: number, y: number) => page.mouse.click(...to(x, y)),
    drag: async (x: number, y: number, x2: number, y2: number) => {
      await page.mouse.move(...to(x, y));
      await page.mouse.down();
      await page.mouse.move(...to((x + x2) / 2, (y + y2) / 2));
      await page.mouse.move(...to(x2, y2));
      await page.mouse.up();
    },
  };
}

test('three clicks and a click on the first point close the triangle; a click after adds nothing', async ({ page }) => {
  const m = await pen(page);
  await expect(page.locator('#pnStepNo')).toHaveText('Step 1 of 6');
  await expect(page.locator('#pnList button')).toHaveText(['1click, click, click', '2drag for a curve', '3a smooth point', '4a corner point', '5points at the extremes', '6a letter']);
  await m.click(300, 520);
  await m.click(500, 180);
  await expect(page.locator('#pnSay')).toHaveText('Place three points.');
  await m.click(700, 520);
  await expect(page.locator('#pnSay')).toHaveText('Now click the first point to close the triangle.');
  await expect(page.locator('#pnNext')).toBeDisabled();
  await m.click(302, 518);
  await expect(page.locator('#pnSay')).toHaveText('That is it.');
  await m.click(600, 300);
  await expect(page.locator('[data-point]')).toHaveCount(3);
  await expect(page.locator('#pnPath')).toHaveAttribute('d', /Z$/);
  await expect(page.locator('#pnList button').first()).toHaveClass(/done/);
  await page.click('#pnNext');
  await expect(page.locator('#pnStepNo')).toHaveText('Step 2 of 6');
  await expect(page.locator('[data-point]')).toHaveCount(0);
  await page.reload();
  await expect(page.locator('#pnStepNo')).toHaveText('Step 2 of 6');
  expect(await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:pen')!))).toEqual({ at: 1, done: [0] });
});

test('a smooth point by dragging, then a corner by dragging its handle with Alt', async ({ page }) => {
  const m = await pen(page, 2);
  await m.click(180, 440);
  await m.drag(500, 340, 600, 340);
  await m.click(820, 240);
  await expect(page.locator('[data-point="1"]')).toHaveAttribute('data-kind', 'smooth');
  await expect(page.locator('#pnSay')).toHaveText('That is it.');
  await expect.poll(() => page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:flags') ?? 'null')?.anchor ?? null)).not.toBeNull();
  await page.click('#pnNext');
  await expect(page.locator('#pnTitle')).toHaveText('a corner point.');
  await m.drag(500, 220, 600, 220);
  await expect(page.locator('#pnSay')).toHaveText('Give a point two handles, then drag one of them with Corner on, so they no longer line up.');
  const inAt = await page.locator('[data-handle="0:in"]').getAttribute('cx');
  await page.keyboard.down('Alt');
  await m.drag(600, 220, 580, 300);
  await page.keyboard.up('Alt');
  await expect(page.locator('[data-point="0"]')).toHaveAttribute('data-kind', 'corner');
  await expect(page.locator('#pnSay')).toHaveText('That is it.');
  // the in-handle stayed where it was
  await expect(page.locator('[data-handle="0:in"]')).toHaveAttribute('cx', inAt!);
});

test('Delete opens a closed shape, then takes the last point; Undo brings it back', async ({ page }) => {
  const m = await pen(page);
  for (const [x, y] of [[300, 520], [500, 180], [700, 520], [300, 520]]) await m.click(x, y);
  await expect(page.locator('#pnSay')).toHaveText('That is it.');
  await page.keyboard.press('Delete');
  await expect(page.locator('#pnSay')).toHaveText('Now click the first point to close the triangle.');
  await page.keyboard.press('Backspace');
  await expect(page.locator('[data-point]')).toHaveCount(2);
  await page.click('#pnUndo');
  await expect(page.locator('[data-point]')).toHaveCount(3);
  await page.keyboard.press('Control+z');
  await expect(page.locator('#pnSay')).toHaveText('That is it.');
  await page.click('#pnClear');
  await expect(page.locator('[data-point]')).toHaveCount(0);
  await page.keyboard.press('Control+z');
  await expect(page.locator('[data-point]')).toHaveCount(3);
});

test('the last step: the n, its SVG read by xmllint and drawn by rsvg-convert, and the studio', async ({ page }) => {
  const m = await pen(page, 5);
  await expect(page.locator('#pnNext')).toHaveText('Finish the letter');
  for (const [x, y] of [[300, 560], [300, 200], [380, 200]]) await m.click(x, y);
  await m.drag(700, 360, 700, 420);
  for (const [x, y] of [[700, 560], [620, 560]]) await m.click(x, y);
  await m.drag(620, 370, 620, 320);
  for (const [x, y] of [[380, 400], [380, 560], [300, 560]]) await m.click(x, y);
  await expect(page.locator('#pnSay')).toHaveText('That is it.');
  await expect(page.locator('#pnNext')).toHaveText('Done. Open the studio');
  const svg = await page.evaluate(() => new XMLSerializer().serializeToString(document.getElementById('pnArea')!));
  const dir = mkdtempSync(join(tmpdir(), 'pen-'));
  writeFileSync(join(dir, 'n.svg'), svg);
  execFileSync('xmllint', ['--noout', join(dir, 'n.svg')]);
  const png = execFileSync('rsvg-convert', [join(dir, 'n.svg')]);
  expect(png.subarray(1, 4).toString()).toBe('PNG');
  await page.click('#pnNext');
  await expect(page).toHaveURL(/\/studio(\.html)?$/);
});

test('pictures of the pen in the three lights', async ({ browser }) => {
  for (const light of LIGHTS) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 }, reducedMotion: 'reduce' });
    const page = await ctx.newPage();
    await page.addInitScript(() => localStorage.setItem('kernwell:pen', '{"at":2,"done":[0,1]}'));
    await openIn(page, '/pen.html', light);
    await page.locator('#pnArea').evaluate((el) => el.scrollIntoView({ block: 'end' }));
    const m = await (async () => {
      const box = (await page.locator('#pnArea').boundingBox())!;
      return (x: number, y: number) => [box.x + (x * box.width) / 1000, box.y + (y * box.height) / 680] as const;
    })();
    await page.mouse.click(...m(180, 440));
    await page.mouse.move(...m(500, 340));
    await page.mouse.down();
    await page.mouse.move(...m(560, 340));
    await page.mouse.move(...m(600, 340));
    await page.mouse.up();
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: `docs/pen/pen-${light}.png`, fullPage: true });
    await ctx.close();
  }
});

test.describe('by touch', () => {
  test.use({ hasTouch: true });

  test('a press the system cancels leaves the drawing as it was before it; a finished one stays', async ({ page }) => {
    const m = await pen(page, 1);
    const box = (await page.locator('#pnArea').boundingBox())!;
    const cdp = await page.context().newCDPSession(page);
    const at = (x: number, y: number) => [{ x: box.x + (x * box.width) / 1000, y: box.y + (y * box.height) / 680 }];
    const press = async (path: [number, number][], end: 'touchEnd' | 'touchCancel') => {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(...path[0]) });
      for (const p of path.slice(1)) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(...p) });
      await cdp.send('Input.dispatchTouchEvent', { type: end, touchPoints: [] });
    };
    await m.click(220, 470);
    // A new point dragged out, then cancelled: gone again, with nothing to undo for it.
    await press([[780, 470], [800, 420], [840, 380]], 'touchCancel');
    await expect(page.locator('[data-point]')).toHaveCount(1);
    await expect(page.locator('#pnSay')).toHaveText('Place two points. Drag on the second one.');
    // The same press finished: the point and its handle stay.
    await press([[780, 470], [800, 420], [840, 380]], 'touchEnd');
    await expect(page.locator('[data-point]')).toHaveCount(2);
    await expect(page.locator('#pnSay')).toHaveText('That is it.');
    // A point moved, then cancelled: back where it was.
    const cx = await page.locator('[data-point="0"]').getAttribute('x');
    await press([[220, 470], [300, 400], [400, 300]], 'touchCancel');
    await expect(page.locator('[data-point="0"]')).toHaveAttribute('x', cx!);
    await expect(page.locator('[data-point]')).toHaveCount(2);
    // Undo still steps back through the finished presses only.
    await page.click('#pnUndo');
    await expect(page.locator('[data-point]')).toHaveCount(1);
  });
});
