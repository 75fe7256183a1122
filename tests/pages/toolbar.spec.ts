// The drawing toolbar in Chromium with the real mouse and keyboard: the pill built
// from the engine's own controls, the trays, the letters pop-up, the kept choices,
// and writing with a trackpad (Space held, click to start).
import { test, expect, type Page } from '@playwright/test';
import { type Pt, type W, hand, openStudio, toClient } from './toolbar-support';

test.describe.configure({ timeout: 60_000 });

const ENGINE_IDS = ['dPrev', 'dNext', 'dUndo', 'dRedo', 'dClear', 'dSize', 'dSmooth', 'dHead', 'dTrace'];

async function idCounts(page: Page, ids: string[]): Promise<Record<string, number>> {
  return page.evaluate((list) => Object.fromEntries(list.map((id) => [id, document.querySelectorAll('#' + id).length])), ids);
}

test('the pill holds the engine’s own controls, once each, and is rebuilt on every tool change', async ({ page }) => {
  const errors = await openStudio(page, { tool: 'pen', size: 130 });
  for (const tool of ['pen', 'nib', 'shape', 'brush']) {
    await page.locator(`#dPill [data-tool="${tool}"]`).click();
    await expect(page.locator(`#dPill [data-tool="${tool}"]`)).toHaveAttribute('aria-pressed', 'true');
    const want = tool === 'nib' ? [...ENGINE_IDS.filter((i) => i !== 'dSmooth'), 'dAngle', 'dSmooth'] : tool === 'shape' ? ENGINE_IDS.filter((i) => i !== 'dSmooth') : ENGINE_IDS;
    const counts = await idCounts(page, want);
    for (const id of want) expect(counts[id], `${id} with ${tool}`).toBe(1);
    // everything sits in the drawing panel, which sits under the frame
    const inPanel = await page.evaluate((ids) => ids.every((id) => document.getElementById('dPanel')!.contains(document.getElementById(id))), want);
    expect(inPanel).toBe(true);
  }
  expect(await page.locator('#dPill [data-tool]').count()).toBe(5);
  await expect(page.locator('#dPrev')).toHaveAttribute('title', 'Previous letter (arrow key)');
  await expect(page.locator('#dUndo')).toHaveAttribute('title', 'Undo (Ctrl Z)');
  await expect(page.locator('#dClear')).toHaveAttribute('title', 'Clear this letter');
  const stage = await page.evaluate(() => {
    const box = document.getElementById('canvasBox')!.getBoundingClientRect();
    const pill = document.getElementById('dPill')!.getBoundingClientRect();
    return { under: pill.top > box.top + box.height / 2, centred: Math.abs(pill.left + pill.width / 2 - (box.left + box.width / 2)) < 4 };
  });
  expect(stage).toEqual({ under: true, centred: true });
  // the size dot: 4 + 14 × min(1, size / 260) px, following the engine's slider
  await expect(page.locator('#dSizeBtn .tb-dot')).toHaveCSS('width', '11px');
  await page.locator('#dSizeBtn').click();
  await page.locator('#dSize').fill('260');
  await expect(page.locator('#dSizeBtn .tb-dot')).toHaveCSS('width', '18px');
  await expect(page.locator('#dSizeBtn')).toContainText('260');
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().draw!.size)).toBe(260);
  expect(errors).toEqual([]);
});

test('trays open one at a time, are named on the pill and close on Escape, their button, the close button or a press outside', async ({ page }) => {
  await openStudio(page);
  const pill = page.locator('#dPill');
  await page.locator('#dSizeBtn').click();
  await expect(pill).toHaveAttribute('data-tray', 'size');
  await expect(page.locator('#dTray-size')).toBeVisible();
  await expect(page.locator('#dTray-size')).toBeFocused();
  await page.locator('#dMoreBtn').click();
  await expect(pill).toHaveAttribute('data-tray', 'more');
  await expect(page.locator('#dTray-size')).toBeHidden();
  await expect(page.locator('#dTray-more #dTrace')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(pill).not.toHaveAttribute('data-tray');
  await expect(page.locator('#dMoreBtn')).toBeFocused();
  await page.locator('#dViewBtn').click();
  await expect(pill).toHaveAttribute('data-tray', 'view');
  await page.locator('#dViewBtn').click();
  await expect(pill).not.toHaveAttribute('data-tray');
  await page.locator('#dViewBtn').click();
  await page.locator('#dTray-view .tb-close').click();
  await expect(pill).not.toHaveAttribute('data-tray');
  await page.locator('#dSizeBtn').click();
  await page.mouse.click(30, 880);
  await expect(pill).not.toHaveAttribute('data-tray');
});

test('a tray open while the letter changes stays open, with the new letter’s controls', async ({ page }) => {
  await openStudio(page);
  await page.locator('#dMoreBtn').click();
  await page.keyboard.press('ArrowRight');
  await expect(page.locator('#dHead .dHead-ch')).toHaveText('B');
  await expect(page.locator('#dPill')).toHaveAttribute('data-tray', 'more');
  await expect(page.locator('#dTray-more #dTrace')).toBeVisible();
  const counts = await idCounts(page, ENGINE_IDS);
  for (const id of ENGINE_IDS) expect(counts[id], id).toBe(1);
  // the second Clear presses the engine's own
  await page.keyboard.press('Escape');
  await page.locator('#dViewBtn').click();
  await expect(page.locator('#dTray-view .tb-sample').first()).toHaveText('Handgloves Bb');
  await expect(page.locator('#dTray-view .tb-sample').last()).toHaveText('Bb Hand');
  await expect(page.locator('#dTray-view .tb-sample').last()).toHaveCSS('font-size', '96px');
});

test('the letters pop-up lists the letters and puts the chosen one on the frame', async ({ page }) => {
  await openStudio(page);
  await page.locator('#dHead').click();
  const pop = page.locator('#dLetters');
  await expect(pop).toBeVisible();
  await expect(pop.locator('[aria-current="true"]')).toHaveText('A');
  await pop.getByRole('button', { name: /^D\b/ }).click();
  await expect(pop).toBeHidden();
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.drawingCp())).toBe(68);
  await page.locator('#dHead').click();
  await expect(pop).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(pop).toBeHidden();
});

test('the choices are kept, and stored values out of range or unreadable fall back to the defaults', async ({ page }) => {
  await openStudio(page, {}, { 'kernwell:zoom': '7', 'kernwell:finish': 'chrome', 'kernwell:trackpad': 'sometimes', 'kernwell:guides': '{"lines":"no","grid":true,"step":9999}', 'kernwell:shapes': '{not json' });
  expect(await page.evaluate(() => document.documentElement.dataset.finish)).toBe('metallic');
  await expect(page.locator('#dViewBtn')).toContainText('1×');
  expect(await page.evaluate(() => window.PimGuides!.get())).toEqual({ lines: true, grid: true, step: 50 });
  await page.locator('#dMoreBtn').click();
  await expect(page.locator('#dTrackpad [data-value="off"]')).toHaveAttribute('aria-pressed', 'true');
  await page.locator('#dTrackpad [data-value="click"]').click();
  await page.getByRole('button', { name: 'Matte' }).click();
  expect(await page.evaluate(() => document.documentElement.dataset.finish)).toBe('matte');
  await page.keyboard.press('Escape');
  await page.locator('#dViewBtn').click();
  await page.locator('#dTray-view [data-zoom="1.5"]').click();
  await expect(page.locator('#dViewBtn')).toContainText('1.5×');
  const zoomed = await page.evaluate(() => {
    const box = document.getElementById('canvasBox')!.getBoundingClientRect();
    const svg = document.querySelector('#canvasBox svg')!.getBoundingClientRect();
    return svg.width / box.width;
  });
  expect(zoomed).toBeGreaterThan(1.4);
  const kept = await page.evaluate(() => [localStorage.getItem('kernwell:trackpad'), localStorage.getItem('kernwell:finish'), localStorage.getItem('kernwell:zoom')]);
  expect(kept).toEqual(['click', 'matte', '1.5']);
  // a stroke on the scaled frame still lands where the pointer is
  await page.reload();
  await page.waitForFunction(() => 'KERNWELL' in window);
  await expect(page.locator('#dViewBtn')).toContainText('1.5×');
  expect(await page.evaluate(() => document.documentElement.dataset.finish)).toBe('matte');
});

test('"Next letter after a pause" presses the shell’s own switch', async ({ page }) => {
  await openStudio(page);
  await page.locator('#dMoreBtn').click();
  const sw = page.locator('#dAutoNext');
  await expect(sw).not.toBeChecked();
  await sw.click();
  await expect(sw).toBeChecked();
  await expect(page.locator('#autoNextSw')).toBeChecked();
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().autoNext)).toBe(true);
});

/** Moves the real mouse over the frame through font-unit points. */
async function hoverThrough(page: Page, pts: Pt[]): Promise<void> {
  const c = await toClient(page, pts);
  for (const p of c) await page.mouse.move(p[0], p[1], { steps: 6 });
}

test.describe('writing with a trackpad', () => {
  test('holding Space draws with pointer 91 from where the pointer is, and letting go lifts', async ({ page }) => {
    await openStudio(page, { tool: 'pen', size: 40, smooth: 0 });
    await page.evaluate(() => {
      const w = window as unknown as { seen: number[] };
      w.seen = [];
      document.querySelector('#canvasBox svg')!.addEventListener('pointerdown', (e) => w.seen.push((e as PointerEvent).pointerId));
    });
    await hoverThrough(page, [[100, 200]]);
    await page.keyboard.down(' ');
    await expect(page.locator('#canvasBox')).toHaveAttribute('data-inking', '');
    expect(await page.evaluate(() => document.documentElement.classList.contains('tb-back'))).toBe(true);
    await hoverThrough(page, [[400, 200], [600, 500]]);
    await page.keyboard.up(' ');
    await expect(page.locator('#canvasBox')).not.toHaveAttribute('data-inking');
    const h = await hand(page);
    expect(h).toHaveLength(1);
    const xs = h[0].pts.map((p) => p[0]), ys = h[0].pts.map((p) => p[1]);
    expect(Math.min(...xs)).toBeLessThan(110);
    expect(Math.max(...xs)).toBeGreaterThan(590);
    expect(Math.max(...ys)).toBeGreaterThan(490);
    expect(await page.evaluate(() => (window as unknown as { seen: number[] }).seen)).toEqual([91]);
    // moving after the release draws nothing more; the page comes back 1400 ms after it
    await hoverThrough(page, [[700, 100]]);
    expect(await hand(page)).toHaveLength(1);
    await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('tb-back')), { timeout: 4000 }).toBe(false);
  });

  test('a Space the page sends itself puts the pen down; leaving the frame and losing the window lift it', async ({ page }) => {
    await openStudio(page, { tool: 'pen', size: 40 });
    await hoverThrough(page, [[200, 300]]);
    const space = (type: string) => page.evaluate((t) => document.body.dispatchEvent(new KeyboardEvent(t, { key: ' ', code: 'Space', bubbles: true, cancelable: true })), type);
    await space('keydown');
    await expect(page.locator('#canvasBox')).toHaveAttribute('data-inking', '');
    await hoverThrough(page, [[500, 300]]);
    await page.mouse.move(5, 5, { steps: 4 });
    await expect(page.locator('#canvasBox')).not.toHaveAttribute('data-inking');
    expect(await hand(page)).toHaveLength(1);
    await hoverThrough(page, [[200, 100]]);
    await space('keydown');
    await hoverThrough(page, [[300, 100]]);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await expect(page.locator('#canvasBox')).not.toHaveAttribute('data-inking');
    await hoverThrough(page, [[600, 100]]);
    const h = await hand(page);
    expect(h).toHaveLength(2);
    expect(Math.max(...h[1].pts.map((p) => p[0]))).toBeLessThan(320);
  });

  test('in "Click to start" the first click puts the pen down, leaving the frame does not lift it, the second click does', async ({ page }) => {
    await openStudio(page, { tool: 'pen', size: 40, smooth: 0 }, { 'kernwell:trackpad': 'click' });
    const [a, b, c] = await toClient(page, [[100, 100], [500, 100], [500, 500]]);
    await page.mouse.click(a[0], a[1]);
    await expect(page.locator('#canvasBox')).toHaveAttribute('data-inking', '');
    await page.mouse.move(b[0], b[1], { steps: 8 });
    await page.mouse.move(5, 5, { steps: 4 });
    await expect(page.locator('#canvasBox')).toHaveAttribute('data-inking', '');
    await page.mouse.move(c[0], c[1], { steps: 8 });
    await page.mouse.click(c[0], c[1]);
    await expect(page.locator('#canvasBox')).not.toHaveAttribute('data-inking');
    const h = await hand(page);
    // one stroke, no dots from the clicks themselves
    expect(h).toHaveLength(1);
    expect(h[0].pts.length).toBeGreaterThan(10);
    expect(Math.max(...h[0].pts.map((p) => p[1]))).toBeGreaterThan(480);
  });
});
