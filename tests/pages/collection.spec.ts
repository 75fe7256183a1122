// The sticker collection, the practice calendar and the share cards in a real
// browser: the book's orders, pages, eye and tools; the brand list and the
// lessons ledger; the light; the viewer with and without the drawings; invites;
// the calendar's edge cases and keys; a card's PNG checked by pngcheck.
import { test, expect, type Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

test.describe.configure({ timeout: 60_000 });

const DAY = 86400000;

/** Serves a built page with markup added at the end of its body. */
async function withMarkup(page: Page, path: string, markup: string): Promise<void> {
  await page.route(`**${path}`, async (route) => {
    const res = await route.fetch();
    const html = (await res.text()).replace('</body>', `${markup}</body>`);
    await route.fulfill({ response: res, body: html, headers: { ...res.headers(), 'content-type': 'text/html; charset=utf-8' } });
  });
}

/** Local storage before the first page's scripts run (not again on a reload). */
async function seed(page: Page, items: Record<string, unknown>): Promise<void> {
  await page.addInitScript((o) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [k, v] of Object.entries(o)) localStorage.setItem(k, JSON.stringify(v));
  }, items);
}

const titles = (page: Page) => page.locator('.sbk-item .sbk-title').allTextContents();
const read = (page: Page, key: string) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key);

test('the book: its orders, 22 pages with "many", the arrow keys, the eye and its notes, the tools', async ({ page }) => {
  const now = Date.now();
  await seed(page, {
    // times as text, negative or in the future; a key that is not a sticker
    'kernwell:stickers': { pim: now - 3 * DAY, year: now - 2 * DAY, zen: now - DAY, t: 'yesterday', first: -5, dawn: now + 50 * DAY, 'gone-key': now },
    'kernwell:sbook-sort': 'zz',
    'kernwell:stk-hidden': ['pim'],
  });
  await page.goto('/profile.html');
  const book = page.locator('[data-sbook]');
  await expect(book.locator('.sbk-item')).toHaveCount(10);
  await expect(book.locator('.sbk-count')).toHaveText('4 of 213 earned');
  await expect(book.locator('select')).toHaveValue('new');
  // Newest first: the one from the future counts as now.
  expect((await titles(page)).slice(0, 5)).toEqual(['Early bird', 'Zen', 'A year', 'Hello, Pim', 'Bowed in']);
  await expect(book.locator('.sbk-item').nth(1).locator('.sbk-date')).toHaveText(new Date(now - DAY).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' }));
  await expect(book.locator('.sbk-item').nth(4).locator('.sbk-date')).toHaveText('Not yet');
  await expect(book.locator('.sbk-note')).toBeHidden();
  await expect(book.locator('.sbk-pct')).toHaveCount(0);

  // The pager: 22 pages, a "many" gap, Back and Next, and the arrow keys.
  const pager = book.locator('.sbk-pager');
  await expect(pager.locator('.sbk-num')).toHaveText(['1', '2', '3', '4', '5', '22']);
  await expect(pager.locator('[data-many]')).toHaveCount(1);
  await expect(pager.locator('.sbk-back')).toBeDisabled();
  await pager.getByRole('button', { name: 'Page 22', exact: true }).click();
  await expect(book.locator('.sbk-item')).toHaveCount(3);
  await expect(pager.locator('.sbk-next')).toBeDisabled();
  await expect(pager.locator('.sbk-num')).toHaveText(['1', '18', '19', '20', '21', '22']);
  await page.keyboard.press('ArrowLeft');
  await expect(book).toHaveAttribute('data-page', '21');
  // The keys never act while a field has the focus.
  await page.evaluate(() => document.querySelector('h1')!.after(Object.assign(document.createElement('input'), { id: 'field', value: 'abc' })));
  await page.locator('#field').focus();
  await page.keyboard.press('ArrowRight');
  await expect(book).toHaveAttribute('data-page', '21');
  await page.locator('h1').click();
  await page.keyboard.press('ArrowRight');
  await expect(book).toHaveAttribute('data-page', '22');
  await pager.getByRole('button', { name: 'Page 1', exact: true }).click();
  await pager.getByRole('button', { name: 'Page 5', exact: true }).click();
  await expect(pager.locator('.sbk-num')).toHaveText(['1', '4', '5', '6', '22']);
  await expect(pager.locator('[data-many]')).toHaveCount(2);
  await pager.getByRole('button', { name: 'Page 1', exact: true }).click();

  // The eye: hides a sticker, the note counts, the stored object keeps other keys.
  await page.evaluate(() => localStorage.setItem('kernwell:stk-hidden', JSON.stringify({ 'old-key': 1 })));
  const zenEye = book.locator('.sbk-item[data-key="zen"] .sbk-eye');
  await expect(zenEye).toHaveAttribute('aria-label', 'Hide Zen from your profile');
  await zenEye.click();
  await expect(book.locator('.sbk-item[data-key="zen"] .sbk-eye')).toHaveAttribute('aria-label', 'Show Zen on your profile');
  await expect(book.locator('.sbk-note')).toHaveText('1 sticker is hidden from your profile.');
  await book.locator('.sbk-item[data-key="year"] .sbk-eye').click();
  await expect(book.locator('.sbk-note')).toHaveText('2 stickers are hidden from your profile.');
  expect(await read(page, 'kernwell:stk-hidden')).toEqual({ 'old-key': 1, zen: 1, year: 1 });
  await expect(book.locator('.sbk-item[data-key="t"] .sbk-eye')).toHaveCount(0);

  // The tools: the whole collection's showing, and the order.
  await book.getByLabel('Show stickers on my profile').uncheck();
  await expect(book.locator('.sbk-note')).toHaveText('Your stickers are hidden from your profile.');
  expect(await read(page, 'kernwell:stk-show')).toBe(false);
  await book.locator('select').selectOption('az');
  expect(await read(page, 'kernwell:sbook-sort')).toBe('az');
  expect((await titles(page)).slice(0, 2)).toEqual(['A family', 'A good pairing']);
  await book.locator('select').selectOption('rare');
  // By rarity rank without counts: the earned rarest ("A year") first.
  expect((await titles(page))[0]).toBe('A year');

  // All 213 earned, then none.
  await page.evaluate(() => {
    const all: Record<string, number> = {};
    for (const s of window.PimStickers!.LIST) all[s.key] = Date.now() - 1000;
    localStorage.setItem('kernwell:stickers', JSON.stringify(all));
  });
  await page.reload();
  await expect(book.locator('.sbk-count')).toHaveText('213 of 213 earned');
  await expect(book.locator('.sbk-eye')).toHaveCount(10);
  await page.evaluate(() => localStorage.setItem('kernwell:stickers', '{}'));
  await page.reload();
  await expect(book.locator('.sbk-count')).toHaveText('0 of 213 earned');
  await expect(book.locator('.sbk-eye')).toHaveCount(0);
});

test('the viewer shows the live drawing, or the picture when the drawings cannot be had; tips show the picture at 64 pixels', async ({ page }) => {
  await page.goto('/profile.html');
  expect(await page.evaluate(() => Object.keys(window.PIM_STK_IMG ?? {}).length)).toBe(213);
  await page.locator('.sbk-item').first().locator('.sbk-open').click();
  const view = page.locator('.stv');
  await expect(view.locator('.stk-pic[data-live="1"] > svg')).toBeVisible();
  await expect(view.locator('.stv-title')).toHaveText('Bowed in');
  await page.keyboard.press('ArrowRight');
  await expect(view.locator('.stv-title')).toHaveText('Flat nib');
  await page.keyboard.press('Escape');

  await page.route('**/stickers/stk.json', (r) => r.fulfill({ status: 404, body: 'not found' }));
  await page.reload();
  const failed = page.waitForResponse('**/stickers/stk.json');
  await page.locator('.sbk-item').first().locator('.sbk-open').click();
  expect((await failed).status()).toBe(404);
  const img = view.locator('.stk-pic img');
  await expect(img).toHaveAttribute('src', '/stickers/t.webp');
  await expect.poll(() => img.evaluate((i: HTMLImageElement) => i.naturalWidth)).toBe(400);
  await expect(view.locator('.stk-pic[data-live]')).toHaveCount(0);
  expect(await page.evaluate(() => 'PIM_STK' in window)).toBe(false);
  await page.keyboard.press('Escape');

  await page.evaluate(() => window.PimTip!.toast({ title: 'Hi', sticker: 'zen' }));
  const pic = page.locator('.tt-toast img');
  await expect(pic).toHaveAttribute('src', '/stickers/zen.webp');
  await expect(pic).toHaveAttribute('width', '64');
  await expect.poll(() => pic.evaluate((i: HTMLImageElement) => i.naturalWidth)).toBe(400);
});

test('the brand list, the lessons ledger and an invite', async ({ page, context }) => {
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const now = Date.now();
  await seed(page, {
    'kernwell:stickers': { pim: now - DAY, zen: now - 2 * DAY },
    'kernwell:ledger': {
      'first-letter': { at: now - 3 * DAY, t: 'Draw your first letter', steps: 3, ms: 9000, n: 2 },
      'points-curves': { at: now - DAY, steps: 2, ms: 4000, n: 0 },
      kerning: { t: 'No time', steps: 4, n: 1 },
    },
    'kernwell:profile': { name: 'Ann', handle: 'ann.b' },
  });
  await withMarkup(page, '/values.html', '<div data-stk-brand></div><div data-stk-ledger></div><button data-stk-invite>Invite</button>');
  await page.goto('/values.html');

  const brand = page.locator('[data-stk-brand]');
  await expect(brand.locator('.sbr-line')).toHaveText('Yours first: 2 of 213 earned.');
  await expect(brand.locator('.sbr-title')).toHaveCount(24);
  await expect(brand.locator('.sbr-title').first()).toHaveText('Hello, Pim');
  await brand.getByRole('button', { name: 'Show all two hundred and thirteen' }).click();
  await expect(brand.locator('.sbr-title')).toHaveCount(213);
  await brand.getByRole('button', { name: 'Show fewer' }).click();
  await expect(brand.locator('.sbr-title')).toHaveCount(24);

  const day = (t: number) => new Date(t).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
  const ledger = page.locator('[data-stk-ledger] .sld-item');
  await expect(ledger.locator('.sld-title')).toHaveText(['Points, then curves', 'Draw your first letter']);
  await expect(ledger.locator('.sld-line')).toHaveText([`${day(now - DAY)} · 2 steps`, `${day(now - 3 * DAY)} · 3 steps · 2 times`]);
  await expect(ledger.first().locator('img')).toHaveAttribute('src', '/stickers/les-points-curves.webp');

  await page.getByRole('button', { name: 'Invite' }).click();
  await expect(page.locator('.tt-toast')).toContainText('Invite copied.');
  await expect(page.locator('.tt-toast')).toContainText('Paste it to a friend. When they join, you both get a sticker.');
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
    `Come draw letters with me at kernwell. One letter a day, and a real font at the end. ${new URL(page.url()).origin}/?from=ann.b`,
  );
  expect(typeof (await read(page, 'kernwell:flags')).invite).toBe('number');
});

test('the light follows the pointer, rests after 20 seconds, and holds still with reduced motion', async ({ page }) => {
  await page.clock.install();
  await page.goto('/profile.html');
  await page.waitForSelector('.sbk-item .stk-lit');
  // Past the start's check, which paints the book again.
  await page.clock.runFor(1500);
  const lit = page.locator('.sbk-item .stk-lit').first();
  const light = () => lit.evaluate((e) => [Number(getComputedStyle(e).getPropertyValue('--lx')), Number(getComputedStyle(e).getPropertyValue('--ly'))]);
  await lit.scrollIntoViewIfNeeded();
  const box = (await lit.boundingBox())!;
  // The pointer at the sticker's top left corner: the light eases there.
  await page.mouse.move(box.x + 1, box.y + 1);
  await page.clock.runFor(600);
  const [x, y] = await light();
  expect(x).toBeLessThan(0.05);
  expect(y).toBeLessThan(0.05);
  // Without the pointer it drifts...
  await page.clock.runFor(3000);
  const drifting = await light();
  await page.clock.runFor(500);
  expect(await light()).not.toEqual(drifting);
  // ...and rests 20 seconds after the pointer last moved.
  await page.clock.runFor(20_000);
  await expect(page.locator('html')).not.toHaveAttribute('data-stk-light', 'on');
  const resting = await light();
  await page.clock.runFor(2000);
  expect(await light()).toEqual(resting);

  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.reload();
  await page.waitForSelector('.sbk-item .stk-lit');
  await page.clock.runFor(1500);
  await lit.scrollIntoViewIfNeeded();
  const still = (await lit.boundingBox())!;
  await page.mouse.move(still.x + 1, still.y + 1);
  await page.clock.runFor(1000);
  expect(await light()).toEqual([0.5, 0.42]);
});

test('the calendar: the weeks that fit, the older list alone, minutes as text, the keys and the line', async ({ page }) => {
  const iso = (t: number) => {
    const d = new Date(t);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  };
  const now = Date.now();
  await seed(page, { 'kernwell:days': [iso(now - DAY)] });
  await withMarkup(page, '/values.html', ' <div id="cal"></div><div id="narrow" style="width:150px"></div><div id="zero" style="display:inline-block;width:0"></div><div id="wide" style="width:5000px"></div><div id="text"></div>');
  await page.setViewportSize({ width: 300, height: 700 });
  await page.goto('/values.html');
  await page.evaluate(() => {
    const P = window.PimPractice!;
    P.calendar(document.getElementById('cal')!);
    P.calendar(document.getElementById('narrow')!);
    P.calendar(document.getElementById('zero')!);
    P.calendar(document.getElementById('wide')!);
    P.calendar(document.getElementById('text')!, { days: { [P.iso(new Date())]: '30' }, hint: 'Your days.' });
  });
  // A window 300 pixels wide: the weeks that fit (never below 13).
  const fit = Math.floor(((await page.locator('#cal').boundingBox())!.width - 30) / 15);
  await expect(page.locator('#cal')).toHaveAttribute('data-weeks', String(Math.max(13, fit)));
  await expect(page.locator('#narrow')).toHaveAttribute('data-weeks', '13');
  await expect(page.locator('#zero')).toHaveAttribute('data-weeks', '44');
  await expect(page.locator('#wide')).toHaveAttribute('data-weeks', '53');
  // Minutes given as text count as none.
  await expect(page.locator('#text .pc-today')).toHaveClass(/pc-l0/);
  await expect(page.locator('#text .pc-line')).toHaveText('Your days.');
  await expect(page.locator('#text .pc-cal')).toHaveAttribute('aria-label', '0 days of practice in the last year. Use the arrow keys to read each day.');

  const cal = page.locator('#cal');
  await expect(cal.locator('.pc-cal')).toHaveAttribute('aria-label', '1 day of practice in the last year. Use the arrow keys to read each day.');
  await expect(cal.locator('.pc-line')).toHaveText('Each square is a day. Darker, longer.');
  await expect(cal.locator(`[data-date="${iso(now - DAY)}"]`)).toHaveClass(/pc-l1/);
  await expect(cal.locator('.pc-legend')).toHaveText('LessMore');
  await expect(cal.locator('.pc-legend .pc-key')).toHaveCount(5);
  const long = (t: number) => new Date(t).toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric', year: 'numeric' });
  // Focusing chooses the last square (today); up and down walk days, left and right weeks.
  await cal.locator('.pc-cal').focus();
  await expect(cal.locator('.pc-line')).toHaveText(`No practice · ${long(now)}`);
  await page.keyboard.press('ArrowUp');
  await expect(cal.locator('.pc-line')).toHaveText(`1 minute of practice · ${long(now - DAY)}`);
  await page.keyboard.press('ArrowLeft');
  await expect(cal).toHaveAttribute('data-chosen', iso(now - 8 * DAY));
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  // Nothing after today: the move is refused.
  await expect(cal).toHaveAttribute('data-chosen', iso(now - DAY));
  await expect(cal.locator('.pc-ring')).toBeVisible();
  await cal.locator(`[data-date="${iso(now - 2 * DAY)}"]`).hover();
  await expect(cal.locator('.pc-line')).toHaveText(`No practice · ${long(now - 2 * DAY)}`);
  // Month and day names.
  await expect(page.locator('#wide .pc-day')).toHaveText(['Mon', 'Wed', 'Fri']);
  expect(await page.locator('#wide .pc-month').count()).toBeGreaterThanOrEqual(11);
});

test('a card: words as paths only, a PNG at twice its size that pngcheck passes, "no image", and a confined file name', async ({ page }) => {
  await page.goto('/animation.html');
  await page.waitForFunction(() => !!window.PimMotion && !!window.PimCard && !!(window as unknown as { PIM_GLYPHS?: unknown }).PIM_GLYPHS);
  const out = await page.evaluate(async () => {
    const C = window.PimCard!;
    const a = C.word('kernwell', 40, 60, 90, 'display');
    const b = C.word('seven days', 40, 180, 60, 'nib');
    const svg = C.frame(600, 315, a.svg + b.svg);
    const blob = await C.png(svg, 600, 315);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let bin = '';
    for (const x of bytes) bin += String.fromCharCode(x);
    const bad = await C.png('<svg', 10, 10).then(() => 'drawn', (e: Error) => e.message);
    return { svg, w: a.w, type: blob.type, b64: btoa(bin), bad };
  });
  expect(out.w).toBeGreaterThan(100);
  expect(out.svg).not.toMatch(/<text|href=|url\(/);
  expect(out.svg).toContain('#0a0a0a');
  expect(out.type).toBe('image/png');
  expect(out.bad).toBe('no image');
  const file = join(mkdtempSync(join(tmpdir(), 'kernwell-card-')), 'card.png');
  const png = Buffer.from(out.b64, 'base64');
  writeFileSync(file, png);
  execFileSync('pngcheck', [file]);
  expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([1200, 630]);

  // A plain download flags "shared"; a name of 300 characters with slashes arrives as one confined file.
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.evaluate(async () => {
      const C = window.PimCard!;
      await C.save(await C.png(C.frame(20, 10, ''), 20, 10), '../' + 'a/'.repeat(150));
    }),
  ]);
  expect(download.suggestedFilename()).toBe('a-'.repeat(40).slice(0, 79) + '.png');
  expect(typeof (await read(page, 'kernwell:flags')).shared).toBe('number');

  // A browser that cannot share files saves instead, and that flags too.
  await page.evaluate(() => localStorage.removeItem('kernwell:flags'));
  const [shared] = await Promise.all([
    page.waitForEvent('download'),
    page.evaluate(async () => {
      Object.defineProperty(navigator, 'canShare', { value: () => false, configurable: true });
      const C = window.PimCard!;
      return C.share(await C.png(C.frame(20, 10, ''), 20, 10), 'my day', 'Seven days');
    }),
  ]);
  expect(shared.suggestedFilename()).toBe('my day.png');
  expect(typeof (await read(page, 'kernwell:flags')).shared).toBe('number');
});
