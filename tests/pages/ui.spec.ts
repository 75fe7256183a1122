import { test, expect, type Page } from '@playwright/test';

// The site's frame: the lights before the first paint, device data upgrades,
// what's new, a tour, the sheet and copying. All on the design-system page.
const SG = '/styleguide.html';

/** Puts storage on the device before any site page runs (version.json runs no script). */
async function device(page: Page, local: Record<string, string>): Promise<void> {
  await page.goto('/version.json');
  await page.evaluate((l) => { localStorage.clear(); for (const [k, v] of Object.entries(l)) localStorage.setItem(k, v); }, local);
}

/** Records the root's light and the page colour in the first animation frame, before the first paint. */
async function watchFirstFrame(page: Page): Promise<void> {
  await page.addInitScript(() => {
    requestAnimationFrame(() => {
      const root = document.documentElement;
      (window as unknown as { firstFrame: unknown }).firstFrame = { theme: root.getAttribute('data-theme'), skin: root.getAttribute('data-skin'), bg: getComputedStyle(document.body ?? root).backgroundColor };
    });
  });
}
const firstFrame = (page: Page) => page.evaluate(() => (window as unknown as { firstFrame: { theme: string | null; skin: string | null; bg: string } }).firstFrame);

test('the lights apply before the first paint, change with the sticker, and survive a reload', async ({ page }) => {
  await device(page, { 'kernwell:theme': 'dark' });
  await watchFirstFrame(page);
  await page.goto(SG);
  expect(await firstFrame(page)).toEqual({ theme: 'dark', skin: 'black', bg: 'rgb(23, 22, 20)' });

  await page.locator('.tsk-b').focus();
  await page.keyboard.press('Enter');
  await expect(page.locator('.tsk')).toHaveClass(/open/);
  await expect(page.locator('.tsk-menu [data-t="dark"]')).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'mono');
  await expect(page.locator('.tsk-menu [data-t="mono"]')).toHaveAttribute('aria-pressed', 'true');
  await expect(page.locator('.tsk-b')).toHaveAttribute('aria-label', 'Color mode: mono. Change it, or let Pim rest');
  await page.keyboard.press('Escape');
  await expect(page.locator('.tsk')).not.toHaveClass(/open/);
  await expect(page.locator('.tsk-b')).toBeFocused();

  await page.reload();
  expect(await firstFrame(page)).toEqual({ theme: 'mono', skin: 'holo', bg: 'rgb(230, 230, 227)' });
});

test('choosing the system\'s own light forgets the choice', async ({ page }) => {
  await page.emulateMedia({ colorScheme: 'dark' });
  await device(page, { 'kernwell:theme': 'mono' });
  await page.goto(SG);
  await page.locator('.tsk-b').click();
  await page.locator('.tsk-menu [data-t="dark"]').click();
  await expect(page.locator('html')).not.toHaveAttribute('data-theme', /./);
  expect(await page.evaluate(() => localStorage.getItem('kernwell:theme'))).toBeNull();
  await expect(page.locator('html')).toHaveAttribute('data-skin', 'black');
});

test('an old device comes out upgraded, with its unreadable value backed up', async ({ page }) => {
  await device(page, { 'kernwell:avatar': JSON.stringify({ v: 1, hair: 8, eyes: 4, shade: 3 }), 'kernwell:stickers': '{"seal":tr' });
  await page.goto(SG);
  const s = await page.evaluate(() => ({ ...localStorage }));
  expect(JSON.parse(s['kernwell:avatar'])).toEqual({ v: 4, hair: 17, eyes: 9, shade: 5, hairc: 1 });
  expect(s['kernwell:avatar-pending']).toBe('1');
  expect(s['kernwell:backup:stickers']).toBe('{"seal":tr');
  expect(s['kernwell:stickers']).toBeUndefined();
  expect(Object.keys(JSON.parse(s['kernwell:upgraded']))).toEqual(['2026-10-03-no-photo-portrait', '2026-10-03-face-v2', '2026-10-04-face-v4']);
  expect(JSON.parse(s['kernwell:errlog']).map((e: { m: string; s: string; p: string }) => [e.m, e.s, e.p])).toEqual([['set aside an unreadable stickers', 'upgrade', 'styleguide.html']]);
  const build = await page.evaluate(() => (window as unknown as { PimUpgrade: { build: string } }).PimUpgrade.build);
  const served = await (await page.request.get('/version.json')).json();
  expect(served.build).toBe(build);
});

for (const [who, local, notes] of [
  ['a fresh device shows no what\'s-new note', {}, []],
  ['someone who was here before sees one', { 'kernwell:profile': '{}' }, ['Study before the quiz.']],
] as const) {
  test(who, async ({ page }) => {
    await device(page, local);
    await page.clock.install();
    await page.goto(SG);
    await page.clock.runFor(5000);
    await expect(page.locator('.tt-toast .tt-title')).toHaveText([...notes]);
  });
}

test('a three-step tour: spotlight, Escape, and the focus comes back', async ({ page }) => {
  await device(page, { 'kernwell:tips-test': '1' });
  await page.goto(SG);
  await page.locator('#tourBtn').click();
  const tip = page.locator('.tt.on');
  await expect(tip.locator('.tt-step')).toHaveText('1 of 3');
  await expect(page.locator('.tt-veil.on')).toHaveCount(1);
  await expect(page.locator('#lights h2')).toHaveClass(/tt-lit/);
  await expect(tip.getByRole('button', { name: 'Next' })).toBeFocused();
  await tip.getByRole('button', { name: 'Next' }).click();
  await expect(tip.locator('.tt-step')).toHaveText('2 of 3');
  await expect(page.locator('#lights h2')).not.toHaveClass(/tt-lit/);
  // The card's pointer sits under the anchor's centre, the card 14 pixels from it and inside the window.
  await expect(async () => {
    const [card, arrow, anchor] = await Promise.all([tip.boundingBox(), tip.locator('.tt-arrow').boundingBox(), page.locator('#buttons .btn.ink').boundingBox()]);
    expect(Math.abs(arrow!.x + arrow!.width / 2 - (anchor!.x + anchor!.width / 2))).toBeLessThan(2);
    expect(card!.x).toBeGreaterThanOrEqual(12);
    const gap = card!.y > anchor!.y ? card!.y - (anchor!.y + anchor!.height) : anchor!.y - (card!.y + card!.height);
    expect(Math.abs(gap - 14)).toBeLessThan(2);
  }).toPass();
  await page.keyboard.press('Escape');
  await expect(page.locator('.tt')).toHaveCount(0);
  await expect(page.locator('.tt-veil')).toHaveCount(0);
  await expect(page.locator('#formSays')).toHaveText('Tour skipped.');
  await expect(page.locator('#tourBtn')).toBeFocused();
});

test('under automation without the test key, tips and tours stay away', async ({ page }) => {
  await page.goto(SG);
  expect(await page.evaluate(() => (window as unknown as { PimTip: { show(o: object): boolean } }).PimTip.show({ id: 'x', title: 'Hi' }))).toBe(false);
  await page.locator('#tourBtn').click();
  await expect(page.locator('.tt')).toHaveCount(0);
});

test('the sheet borrows a hidden node and gives it back hidden, in its place', async ({ page }) => {
  await page.goto(SG);
  const node = page.locator('#sheetNode');
  await expect(node).toBeHidden();
  await page.locator('#sheetBtn').click();
  const sheet = page.locator('dialog.tsheet');
  await expect(sheet).toBeVisible();
  await expect(sheet).toHaveAttribute('aria-label', 'Marigold, in detail');
  await expect(sheet.locator('#sheetNode')).toBeVisible();
  await expect(page.locator('html')).toHaveClass(/tsheet-on/);
  await expect(sheet.getByRole('button', { name: 'Close' })).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(sheet).toBeHidden();
  await expect(page.locator('html')).not.toHaveClass(/tsheet-on/);
  expect(await page.evaluate(() => {
    const n = document.getElementById('sheetNode')!;
    return [n.hidden, n.parentElement?.id, n.previousElementSibling?.className];
  })).toEqual([true, 'overlays', 'row']);
  await expect(page.locator('#sheetBtn')).toBeFocused();
  // Opened again, closed with its button.
  await page.locator('#sheetBtn').click();
  await sheet.getByRole('button', { name: 'Close' }).click();
  await expect(node).toBeHidden();
  await expect(page.locator('#overlays > #sheetNode')).toHaveCount(1);
});

test('Copy says "Copied." and the link is on the clipboard', async ({ page, context }) => {
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.goto(SG);
  await page.locator('#copyBtn').click();
  const toast = page.locator('.tt-toast');
  await expect(toast.locator('.tt-title')).toHaveText('Copied.');
  await expect(toast.locator('.tt-body')).toHaveText('Paste it anywhere.');
  const origin = new URL(page.url()).origin;
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(`The kernwell design system ${origin}/styleguide.html`);
});

test('a field warning points at the field and leaves when the person types', async ({ page }) => {
  await page.goto(SG);
  await page.locator('#nameForm button[type="submit"]').click();
  const field = page.locator('#fontName');
  await expect(field).toHaveAttribute('aria-invalid', 'true');
  await expect(field).toBeFocused();
  await expect(page.locator('.tt.on .tt-title')).toHaveText('A name, first.');
  await page.keyboard.type('M');
  await expect(field).not.toHaveAttribute('aria-invalid', /./);
  await expect(page.locator('.tt')).toHaveCount(0);
});
