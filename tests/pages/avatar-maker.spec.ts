// The face maker in a real browser: stored faces that are broken in every way
// open as faces in range, a whole session of changes (tiles, undo and redo,
// type, ready faces, stickers dragged on and moved), Escape asking before
// leaving, saving, and a face that follows the pointer letting go of the page
// when it is removed. Pictures of the maker in the three lights.
import { expect, test, type Page } from '@playwright/test';

const shot = (name: string): string => `docs/screenshots/avatar-maker-${name}.png`;
const KEY = 'kernwell:avatar';

async function page0(page: Page, path = '/ranks.html'): Promise<void> {
  await page.goto(path);
  await page.waitForFunction(() => !!window.PimAvatar && !!window.PIM_STK_IMG);
}
/** Opens the maker; its answer is kept on the window as `avmDone`. */
async function openMaker(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { avmDone: unknown };
    w.avmDone = 'open';
    window.PimAvatar!.open().then((f) => { w.avmDone = f; });
  });
  await expect(page.locator('dialog.avm')).toBeVisible();
}
const answer = (page: Page): Promise<unknown> => page.evaluate(() => (window as unknown as { avmDone: unknown }).avmDone);
const tile = (page: Page, field: string, value: number | string) => page.locator(`.avm-panel .avm-tile[data-field="${field}"][data-value="${value}"]`);
const tab = (page: Page, name: string) => page.getByRole('tab', { name, exact: true });

test('stored faces broken in every way open as faces in range, and leave untouched without changes', async ({ page }) => {
  await page0(page);
  const stk = await page.evaluate(() => Object.keys(window.PIM_STK_IMG!)[0]);
  const cases: Array<[string, string, { hair: number; shade: number; font: string; stk: number }]> = [
    ['not JSON', '{hair:', { hair: 2, shade: 3, font: 'Pim Display', stk: 0 }],
    ['an array', '[1,2,3]', { hair: 2, shade: 3, font: 'Pim Display', stk: 0 }],
    ['a first-version face', '{"hair":4,"shade":2}', { hair: 5, shade: 4, font: 'Pim Display', stk: 0 }],
    ['numbers as text, out of range, an unknown font and weight', '{"v":4,"hair":"7","shade":1e9,"font":"Comic Sans MS","wt":1000}', { hair: 7, shade: 7, font: 'Pim Display', stk: 0 }],
    ['inherited keys, unknown parts and ten stickers', JSON.stringify({ v: 4, hair: -5, shade: 'NaN', __proto__x: 1, pf: { constructor: { f: 'Lora' }, nose: { m: 99 } }, stk: Array.from({ length: 10 }, () => ({ n: stk, x: 5, y: -1, r: 400, z: 9 })) }).replace('__proto__x', '__proto__'), { hair: 0, shade: 3, font: 'Pim Display', stk: 3 }],
  ];
  for (const [what, raw, want] of cases) {
    await page.evaluate(([k, v]) => localStorage.setItem(k, v), [KEY, raw]);
    await openMaker(page);
    await tab(page, 'Hair').click();
    await expect(tile(page, 'hair', want.hair), what).toHaveAttribute('aria-pressed', 'true');
    await tab(page, 'Face').click();
    await expect(tile(page, 'shade', want.shade), what).toHaveAttribute('aria-pressed', 'true');
    await tab(page, 'Type and motion').click();
    await expect(page.locator('select[data-whole="font"]'), what).toHaveValue(want.font);
    await expect(page.locator('.avm-placed'), what).toHaveCount(want.stk);
    // Nothing changed: Escape leaves at once, and the stored text stays as it was.
    await page.keyboard.press('Escape');
    await expect(page.locator('dialog.avm')).toHaveCount(0);
    expect(await answer(page), what).toBeNull();
    expect(await page.evaluate((k) => localStorage.getItem(k), KEY), what).toBe(raw);
  }
});

test('a session in the maker: tiles, undo and redo, type, a ready face, stickers by dragging, Escape asking, saving', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 860 });
  await page0(page, '/profile.html');
  const keys = await page.evaluate(() => {
    const ks = Object.keys(window.PIM_STK_IMG!).slice(0, 5);
    const earned: Record<string, number> = {};
    ks.forEach((k, i) => { earned[k] = Date.now() - i * 1000; });
    localStorage.setItem('kernwell:stickers', JSON.stringify(earned));
    // The last one is hidden from the profile, so it is not offered.
    localStorage.setItem('kernwell:stk-hidden', JSON.stringify({ [ks[4]]: 1 }));
    localStorage.removeItem('kernwell:avatar');
    return ks;
  });
  await page0(page, '/profile.html');
  await openMaker(page);
  const undo = page.getByRole('button', { name: 'Undo', exact: true });
  const redo = page.getByRole('button', { name: 'Redo', exact: true });
  await expect(undo).toBeDisabled();

  await tab(page, 'Hair').click();
  await tile(page, 'hair', 7).click();
  await expect(tile(page, 'hair', 7)).toHaveAttribute('aria-pressed', 'true');
  await tile(page, 'hairc', 4).click();
  await undo.click();
  await expect(tile(page, 'hairc', 1)).toHaveAttribute('aria-pressed', 'true');
  await page.keyboard.press('Control+z');
  await expect(tile(page, 'hair', 2)).toHaveAttribute('aria-pressed', 'true');
  await expect(undo).toBeDisabled();
  await redo.click();
  await page.keyboard.press('Control+Shift+z');
  await expect(tile(page, 'hair', 7)).toHaveAttribute('aria-pressed', 'true');
  await expect(tile(page, 'hairc', 4)).toHaveAttribute('aria-pressed', 'true');
  await expect(redo).toBeDisabled();

  // Type and motion: the whole face in Lora Bold, the hair in Caveat and swaying.
  await tab(page, 'Type and motion').click();
  await page.locator('select[data-whole="font"]').selectOption('Lora');
  await page.locator('select[data-whole="wt"]').selectOption('700');
  const hair = page.locator('.avm-part[data-part="hair"]');
  await hair.locator('select[data-pf="f"]').selectOption('Caveat');
  await hair.locator('select[data-pf="m"]').selectOption({ label: 'Sway' });
  await expect(page.locator('select[data-whole="wt"]')).toHaveValue('700');

  // Stickers: four are offered (the hidden one is not); one dragged onto the face, one chosen, then moved.
  await tab(page, 'Stickers').click();
  await expect(page.locator('.avm-tray .avm-stk')).toHaveCount(4);
  await expect(page.locator(`.avm-stk[data-stk="${keys[4]}"]`)).toHaveCount(0);
  const pv = (await page.locator('.avm-pv').boundingBox())!;
  const from = (await page.locator(`.avm-stk[data-stk="${keys[1]}"]`).boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(pv.x + pv.width * 0.5, pv.y + pv.height * 0.5, { steps: 6 });
  await page.mouse.move(pv.x + pv.width * 0.25, pv.y + pv.height * 0.75, { steps: 6 });
  await page.mouse.up();
  await expect(page.locator('.avm-placed')).toHaveCount(1);
  await page.locator(`.avm-stk[data-stk="${keys[0]}"]`).click();
  await expect(page.locator('.avm-placed')).toHaveCount(2);
  const placed = page.locator('.avm-placed[data-i="1"]');
  const at = (await placed.boundingBox())!;
  await page.mouse.move(at.x + at.width / 2, at.y + at.height / 2);
  await page.mouse.down();
  await page.mouse.move(pv.x + pv.width * 0.7, pv.y + pv.height * 0.3, { steps: 8 });
  await page.mouse.up();

  // A ready face keeps the type, the motions and the stickers.
  await page.locator('.avm-tpl .avm-tile', { hasText: 'Captain' }).click();
  // Tiles are drawn a few at a time; the dialog is marked while it draws.
  await expect(page.locator('dialog.avm[data-drawing]')).toHaveCount(0);
  await page.locator('dialog.avm').screenshot({ path: shot('light') });

  // Escape asks; Escape again keeps editing; asked again, the changes are saved.
  await page.keyboard.press('Escape');
  const ask = page.getByRole('alertdialog');
  await expect(ask).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(ask).toBeHidden();
  await expect(page.locator('dialog.avm')).toBeVisible();
  expect(await answer(page)).toBe('open');
  await page.keyboard.press('Escape');
  await ask.getByRole('button', { name: 'Save and close' }).click();
  await expect(page.locator('dialog.avm')).toHaveCount(0);

  const saved = await page.evaluate((k) => JSON.parse(localStorage.getItem(k)!), KEY);
  expect(await answer(page)).toEqual(saved);
  expect(saved).toMatchObject({ v: 4, hair: 1, hairc: 6, beard: 4, hat: 1, font: 'Lora', wt: 700, pf: { hair: { f: 'Caveat', m: 1 } } });
  expect(saved.stk.map((s: { n: string }) => s.n)).toEqual([keys[1], keys[0]]);
  expect(saved.stk[0].x).toBeCloseTo(0.25, 1);
  expect(saved.stk[0].y).toBeCloseTo(0.75, 1);
  expect(saved.stk[1].x).toBeCloseTo(0.7, 1);
  expect(saved.stk[1].y).toBeCloseTo(0.3, 1);
  // The page's own face is drawn again from what was saved, with its stickers.
  await expect(page.locator('#pfFace .pav img')).toHaveCount(2);

  // Leaving with changes without saving keeps what was stored.
  await openMaker(page);
  await page.getByRole('button', { name: 'Surprise me' }).click();
  await page.getByRole('button', { name: 'Cancel' }).click();
  await ask.getByRole('button', { name: 'Leave without saving' }).click();
  await expect(page.locator('dialog.avm')).toHaveCount(0);
  expect(await answer(page)).toBeNull();
  expect(await page.evaluate((k) => JSON.parse(localStorage.getItem(k)!), KEY)).toEqual(saved);
});

test('the maker in the dark and mono lights, and stacked in a narrow window', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 860 });
  await page0(page);
  await page.evaluate((k) => localStorage.setItem(k, JSON.stringify({ v: 4, hair: 12, shade: 6, glass: 4, earring: 1 })), KEY);
  for (const [light, name] of [['dark', 'Eyes'], ['mono', 'Type and motion']] as const) {
    await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), light);
    await openMaker(page);
    await tab(page, name).click();
    await expect(page.locator('dialog.avm[data-drawing]')).toHaveCount(0);
    await page.locator('dialog.avm').screenshot({ path: shot(light) });
    await page.keyboard.press('Escape');
    await expect(page.locator('dialog.avm')).toHaveCount(0);
  }
  await page.setViewportSize({ width: 420, height: 820 });
  await openMaker(page);
  // The face follows its frame to the narrow size.
  await expect.poll(() => page.locator('.avm-pv canvas').evaluate((c) => (c as HTMLCanvasElement).style.width)).toBe('148px');
  await page.locator('dialog.avm').screenshot({ path: shot('narrow') });
});

test('a face that follows the pointer holds a document listener only while it is on the page', async ({ page }) => {
  await page0(page);
  const cdp = await page.context().newCDPSession(page);
  const listeners = async (): Promise<number> => {
    const { result } = await cdp.send('Runtime.evaluate', { expression: 'document' });
    const { listeners: ls } = await cdp.send('DOMDebugger.getEventListeners', { objectId: result.objectId! });
    return ls.filter((l) => l.type === 'pointermove' || l.type === 'visibilitychange').length;
  };
  const before = await listeners();
  await page.evaluate(() => {
    const el = window.PimAvatar!.el({ v: 4, ia: { follow: 1 } }, 200);
    el.id = 'follower';
    document.body.prepend(el);
  });
  expect(await listeners()).toBe(before + 2);
  // While on the page the eyes follow: the drawing changes when the pointer moves far off.
  const still = await page.locator('#follower canvas').evaluate((c) => (c as HTMLCanvasElement).toDataURL());
  await page.mouse.move(1200, 700, { steps: 3 });
  await expect.poll(() => page.locator('#follower canvas').evaluate((c) => (c as HTMLCanvasElement).toDataURL())).not.toBe(still);
  await page.evaluate(() => { (window as unknown as { kept: Element }).kept = document.getElementById('follower')!; document.getElementById('follower')!.remove(); });
  expect(await listeners()).toBe(before);
  // Put back, it listens again.
  await page.evaluate(() => document.body.append((window as unknown as { kept: Element }).kept));
  expect(await listeners()).toBe(before + 2);
});
