// The coach's studio tour: run through to its end it earns the sticker and
// says so; skipped, it is seen and earns nothing.
import { test, expect, type Page } from '@playwright/test';
import { openStep } from './steps-support';

const flags = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:flags') ?? '{}') as Record<string, unknown>);
const seen = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:tips') ?? '{}') as Record<string, unknown>);

test('the studio tour: to its end, then skipped after its second step', async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('kernwell:tips-test', '1'));
  await openStep(page, { step: 4 });
  const card = page.locator('.tt.on').filter({ hasNotText: "That's the studio." });
  const titles = ['Name it whenever you like', 'Draw here', 'Pens, shapes and an eraser', 'Letter by letter', 'The next step'];
  for (const [i, t] of titles.entries()) {
    await expect(card.locator('.tt-title')).toHaveText(t);
    await expect(card.locator('.tt-step')).toHaveText(`${i + 1} of 5`);
    await card.getByRole('button', { name: i === 4 ? 'Done' : 'Next' }).click();
  }
  await expect(page.locator('.tt-toast')).toContainText("That's the studio.");
  await expect(page.locator('.tt-toast')).toContainText("Pim is in the top bar if you're stuck.");
  expect(await seen(page)).toHaveProperty('studio-tour');
  expect(await flags(page)).toHaveProperty('tour');

  // A fresh device: skipped after the second step
  await page.evaluate(() => { localStorage.removeItem('kernwell:tips'); localStorage.removeItem('kernwell:flags'); });
  await page.reload();
  await card.getByRole('button', { name: 'Next' }).click();
  await expect(card.locator('.tt-title')).toHaveText('Draw here');
  await card.getByRole('button', { name: 'Skip' }).click();
  await expect.poll(() => seen(page)).toHaveProperty('studio-tour');
  expect(await flags(page)).not.toHaveProperty('tour');
  await expect(page.locator('.tt-toast')).toHaveCount(0);
});

test('a room tip shows once its stage is in view, once only; every look is marked', async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('kernwell:tips-test', '1'));
  await page.goto('/typing.html');
  await page.locator('#tyStage').scrollIntoViewIfNeeded();
  await expect(page.locator('.tt.on .tt-title')).toHaveText('Fingers on the home row');
  await page.locator('.tt.on').getByRole('button', { name: 'Got it' }).click();
  expect(await seen(page)).toHaveProperty('type-home');

  await page.evaluate(() => {
    for (const s of ['black', 'holo', 'black', 'paper']) document.documentElement.setAttribute('data-skin', s);
  });
  await expect.poll(async () => Object.keys(((await flags(page)).skins ?? {}) as object).sort()).toEqual(expect.arrayContaining(['black', 'holo', 'paper']));

  await page.reload();
  await page.locator('#tyStage').scrollIntoViewIfNeeded();
  await page.locator('#tyBox').focus();
  await expect(page.locator('.tt.on')).toHaveCount(0);
});

test('the pen tutorial\'s tip points at its Corner button', async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('kernwell:tips-test', '1'));
  // room below the button for the whole card
  await page.setViewportSize({ width: 1280, height: 1100 });
  await page.goto('/pen.html');
  const card = page.locator('.tt.on');
  await expect(card.locator('.tt-title')).toHaveText('Smooth or corner');
  await expect(card).toHaveClass(/\bbelow\b/);
  // placed (before any entrance motion) 14 px below the button
  const gap = await card.evaluate((e) => parseFloat((e as HTMLElement).style.top) - document.getElementById('pnCorner')!.getBoundingClientRect().bottom);
  expect(Math.abs(gap - 14)).toBeLessThanOrEqual(1);
});

test('the studio counts its small moments: pens, fingers and tools, its buttons, keys and the motion sheet', async ({ page }) => {
  await openStep(page, { step: 4 });
  const stroke = (pointerType: string, moves: number, tool = 'pen') => page.evaluate(([pointerType, moves, tool]) => {
    (window as unknown as { KERNWELL: { setTool(t: string): void } }).KERNWELL.setTool(tool as string);
    const svg = document.querySelector('#canvasBox svg')!;
    const r = svg.getBoundingClientRect();
    const ev = (type: string, i: number) => svg.dispatchEvent(new PointerEvent(type, {
      pointerId: 5, pointerType: pointerType as string, isPrimary: true, button: 0, buttons: type === 'pointerup' ? 0 : 1,
      clientX: r.left + r.width * (0.3 + 0.04 * i), clientY: r.top + r.height * (0.4 + 0.02 * i), bubbles: true,
    }));
    ev('pointerdown', 0);
    for (let i = 1; i <= (moves as number); i++) ev('pointermove', i);
    ev('pointerup', moves as number);
  }, [pointerType, moves, tool] as const);
  const flags = () => page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:flags') ?? '{}') as Record<string, number>);
  const click = (id: string) => page.evaluate((i) => document.getElementById(i)!.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true })), id);

  // [what, then the flags that must be set, and those that must not yet be]
  const strokes: [string, () => Promise<unknown>, string[], string[]][] = [
    ['three moves of a finger', () => stroke('touch', 3), [], ['fingertip']],
    ['four moves of a finger', () => stroke('touch', 4), ['fingertip'], ['stylus']],
    ['a pen', () => stroke('pen', 6), ['stylus'], ['eraser', 'brush']],
    ['the eraser', () => stroke('mouse', 5, 'eraser'), ['eraser'], ['brush']],
    ['the brush', () => stroke('mouse', 5, 'brush'), ['brush'], []],
  ];
  for (const [what, run, set, unset] of strokes) {
    await run();
    const f = await flags();
    for (const k of set) expect(f[k], what + ' sets ' + k).toEqual(expect.any(Number));
    for (const k of unset) expect(f[k], what + ' leaves ' + k).toBeUndefined();
  }

  for (const [id, flag] of [['dUndo', 'undoN'], ['dClear', 'fresh'], ['proofBtn', 'proofed'], ['verSave', 'version'], ['whereFile', 'backup']]) {
    await click(id);
    expect((await flags())[flag], id).toEqual(expect.any(Number));
    await page.keyboard.press('Escape');
  }
  expect((await flags()).undoN).toBe(1);

  // keys outside fields: Ctrl Z counts an undo and a key, an arrow a key; in the name field nothing
  await page.locator('#topName').focus();
  await page.keyboard.press('Control+z');
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  await page.keyboard.press('Control+z');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Shift+ArrowRight');
  let f = await flags();
  expect([f.undoN, f.keysN]).toEqual([2, 2]);

  // every opening of the motion sheet counts a lesson
  await page.waitForFunction(() => typeof (window as unknown as { KERNWELL_MOTION?: unknown }).KERNWELL_MOTION === 'function');
  await page.evaluate(() => (window as unknown as { KERNWELL_MOTION(): void }).KERNWELL_MOTION());
  f = await flags();
  expect(f.lessonsN).toBe(1);

  // Start a new font counts only once armed
  await click('newFont');
  expect((await flags()).second).toBeUndefined();
  await page.evaluate(() => document.getElementById('newFont')!.classList.add('armed'));
  await click('newFont');
  await expect.poll(async () => (await flags()).second).toEqual(expect.any(Number));
});

test('a studio opened while he is off starts its tour once he is switched on on another page', async ({ context }) => {
  const studio = await context.newPage();
  await studio.addInitScript(() => {
    localStorage.setItem('kernwell:tips-test', '1');
    if (!sessionStorage.getItem('off-once')) {
      sessionStorage.setItem('off-once', '1');
      localStorage.setItem('kernwell:pim-off', '1');
    }
  });
  await openStep(studio, { step: 4 });
  await expect(studio.locator('#tchatFab')).toBeHidden();
  await expect(studio.locator('.tt.on')).toHaveCount(0);
  // the first step's anchor, the name, of no width: its card stands free rather than pointing at nothing
  await studio.evaluate(() => { document.getElementById('topName')!.style.display = 'none'; });
  const site = await context.newPage();
  await site.goto('/values.html');
  await site.locator('.tsk-b').click();
  await site.locator('[data-pim-switch]').click();
  await expect(studio.locator('#tchatFab')).toBeVisible();
  await expect(studio.locator('.tt.on .tt-title').filter({ hasText: 'Name it whenever you like' })).toBeVisible();
  const first = studio.locator('.tt.on').filter({ has: studio.locator('.tt-step', { hasText: '1 of 5' }) });
  await expect(first).toHaveClass(/\bfree\b/);
});
