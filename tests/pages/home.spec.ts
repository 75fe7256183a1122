// Home in Chromium, shown on its own (no tab shell): the welcome, the lists,
// search, sort, the empty states, the item menu and the places.
import { test, expect, type Page } from '@playwright/test';
import type { PimLibraryApi } from '../../shared/library/types';
import type { PimDocsApi } from '../../desktop/docs-store/types';
import type { PimMotionsApi } from '../../desktop/motion-store/types';
import type { PimHomeApi } from '../../desktop/home/types';

type HomeWindow = Window & { PimHome: PimHomeApi; PimLibrary: PimLibraryApi; PimDocs: PimDocsApi; PimMotions: PimMotionsApi };

async function welcomed(page: Page) {
  await page.addInitScript(() => localStorage.setItem('kernwell:desktop:welcomed', '1'));
}

async function openHome(page: Page, hash = '') {
  await page.goto('/app/index.html' + hash);
  await page.waitForFunction(() => 'PimHome' in window);
}

/** Fonts in the library (oldest first), a document and an animation. */
async function seed(page: Page) {
  await page.evaluate(async () => {
    const w = window as unknown as HomeWindow;
    const fonts: [string, number, string?][] = [['Marigold', 26], ['quiet Hours', 84], ['Alder', 3, 'sketch'], ['A name of thirty characters!!', 1]];
    for (const [name, n, mode] of fonts) {
      const glyphs: Record<string, { hand: { tool: string; size: number; pts: number[][] }[] }> = {};
      for (let i = 0; i < n; i++) glyphs[String(0x41 + i)] = { hand: [{ tool: 'pen', size: 60, pts: [[0, 0], [100, 700]] }] };
      await w.PimLibrary.put({ name, pid: 'p' + name.length, mode, glyphs });
      await new Promise((r) => setTimeout(r, 5));
    }
    await w.PimDocs.put({ id: 'd1', name: 'Poster for Friday', page: 'poster', pageCount: 2, paper: '#ffeecc', thumb: 'javascript:alert(1)', savedAt: Date.now() });
    w.PimMotions.create({ name: '', words: 'Hello', preset: 'wave', font: 'nib' });
    await w.PimHome.refresh();
  });
}

const names = (page: Page, sel: string) => page.locator(sel).allTextContents();

test.beforeEach(async ({ page }) => {
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await welcomed(page);
});

test('the first start shows the welcome; the keys choose the lights and Return comes in', async ({ page }) => {
  await page.addInitScript(() => {
    if (sessionStorage.getItem('started')) return;
    sessionStorage.setItem('started', '1');
    localStorage.removeItem('kernwell:desktop:welcomed');
  });
  await openHome(page);
  await expect(page.locator('#welcome')).toBeVisible();
  await expect(page.locator('#home')).toBeHidden();
  await expect(page.locator('#welcome h1')).toHaveText('first, the lights.');
  await page.keyboard.press('2');
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
  await expect(page.locator('.wel-lights [data-light="dark"]')).toHaveAttribute('aria-checked', 'true');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');
  await page.keyboard.press('ArrowLeft');
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'mono');
  await page.keyboard.press('Enter');
  await expect(page.locator('#home')).toBeVisible();
  expect(await page.evaluate(() => [localStorage.getItem('kernwell:theme'), localStorage.getItem('kernwell:desktop:welcomed')])).toEqual(['mono', '1']);
  await expect(page.locator('.lights [data-light="mono"]')).toHaveAttribute('aria-pressed', 'true');
  await page.reload();
  await expect(page.locator('#home')).toBeVisible();
  await expect(page.locator('#welcome')).toBeHidden();
});

test('an empty home shows each section\'s empty state without the bar, and Return draws the letter A', async ({ page }) => {
  await openHome(page);
  await expect(page.locator('#empty')).toBeVisible();
  await expect(page.locator('#empty h2')).toHaveText('draw one letter.');
  await expect(page.locator('#bar')).toBeHidden();
  await expect(page.locator('#docCount')).toHaveText('new');
  await page.locator('.side-nav [data-section="animations"]').click();
  await expect(page.locator('#motionEmpty')).toBeVisible();
  await expect(page.locator('#newFontText')).toHaveText('New animation');
  await page.locator('.side-nav [data-section="documents"]').click();
  await expect(page.locator('#docEmpty')).toBeVisible();
  await expect(page.locator('#docEmpty .pick-group')).toHaveText(['To print', 'For screens']);
  await expect(page.locator('#docCount')).toHaveText('');
  expect(page.url()).toMatch(/#documents$/);
  await page.locator('.side-nav [data-section="fonts"]').click();
  await page.locator('body').click({ position: { x: 900, y: 700 } });
  await page.keyboard.press('Enter');
  await page.waitForURL(/\/studio\.html\?mode=sketch$/);
});

test('fonts show as cards with their details; search filters by name in any case', async ({ page }) => {
  await openHome(page);
  await seed(page);
  const cards = page.locator('#grid .fcard');
  await expect(cards).toHaveCount(4);
  await expect(page.locator('#fontCount')).toHaveText('4');
  await expect(page.locator('#motionCount')).toHaveText('1');
  const alder = cards.filter({ hasText: 'Alder' });
  await expect(alder.locator('.det')).toHaveText('3 of 26 letters');
  await expect(alder.locator('[role="progressbar"]')).toHaveAttribute('aria-valuenow', '12');
  await expect(cards.filter({ hasText: 'Marigold' }).locator('.det')).toHaveText('26 characters drawn');
  await expect(cards.filter({ hasText: 'thirty' }).locator('.det')).toHaveText('1 character drawn');
  // A long name is set smaller.
  const sizes = await page.locator('#grid .fname').evaluateAll((els) => Object.fromEntries(els.map((e) => [e.textContent, parseFloat(getComputedStyle(e).fontSize)])));
  expect(sizes['A name of thirty characters!!'] / sizes['Marigold']).toBeCloseTo(0.72, 2);
  await page.keyboard.press('/');
  await expect(page.locator('#find')).toBeFocused();
  await page.keyboard.type('QUIET');
  await expect(page.locator('#grid .name')).toHaveText(['quiet Hours']);
  await page.locator('#find').fill('zzz');
  await expect(page.locator('#none')).toBeVisible();
  await expect(page.locator('#noneText')).toHaveText('No font has that name.');
  await expect(page.locator('#grid')).toBeHidden();
  // Choosing a section clears the search.
  await page.locator('.side-nav [data-section="animations"]').click();
  await expect(page.locator('#find')).toHaveValue('');
  await expect(page.locator('#find')).toHaveAttribute('placeholder', 'Find an animation');
  await expect(page.locator('#grid .det')).toHaveText(['Wave, Pim Nib']);
  await expect(page.locator('#grid .name')).toHaveText(['Hello']);
  // The animation is drawn by the motion engine, lower-cased for a house font.
  await expect(page.locator('#grid .words svg')).toHaveAttribute('aria-label', 'hello');
});

test('the list sorts by a column, again reversed, newest first by default', async ({ page }) => {
  await openHome(page);
  await seed(page);
  await page.locator('#listBtn').click();
  const rows = '#list tbody tr .c-name .open span:not(.pic)';
  await expect(page.locator(rows)).toHaveText(['A name of thirty characters!!', 'Alder', 'quiet Hours', 'Marigold']);
  await page.locator('[data-sort="name"]').click();
  await expect(page.locator(rows)).toHaveText(['A name of thirty characters!!', 'Alder', 'Marigold', 'quiet Hours']);
  await page.locator('[data-sort="name"]').click();
  await expect(page.locator(rows)).toHaveText(['quiet Hours', 'Marigold', 'Alder', 'A name of thirty characters!!']);
  await page.locator('[data-sort="details"]').click();
  await expect(page.locator(rows)).toHaveText(['quiet Hours', 'Marigold', 'Alder', 'A name of thirty characters!!']);
  await expect(page.locator('#list th.c-det')).toHaveAttribute('aria-sort', 'descending');
  await expect(page.locator('#list tbody tr').first().locator('.pic')).toHaveText('qu');
  await expect(page.locator('#list tbody .c-ed').first()).toHaveText('Just now');
  // The view and the size are kept.
  await page.reload();
  await expect(page.locator('#list')).toBeVisible();
  await page.locator('#gridBtn').click();
  await page.locator('#size').fill('5');
  await expect(page.locator('#files')).toHaveCSS('--thumb', '340px');
  expect(await page.evaluate(() => [localStorage.getItem('kernwell:desktop:view'), localStorage.getItem('kernwell:desktop:size')])).toEqual(['grid', '5']);
});

test('documents: a thumbnail that is not a picture is refused, the paper colour shows, the fragment wins', async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('kernwell:desktop:section', 'fonts'));
  await openHome(page);
  await seed(page);
  await openHome(page, '#documents');
  await expect(page.locator('#barTitle')).toHaveText('documents');
  const card = page.locator('#grid .fcard');
  await expect(card.locator('.det')).toHaveText('Poster, 2 pages');
  await expect(card.locator('img')).toHaveCount(0);
  await expect(card.locator('.page')).toHaveCSS('background-color', 'rgb(255, 238, 204)');
});

test('rename, duplicate and delete with undo, through the item menu', async ({ page }) => {
  await openHome(page);
  await seed(page);
  await page.locator('#grid .fcard', { hasText: 'Marigold' }).locator('.more').click();
  await expect(page.locator('#menu')).toBeVisible();
  await expect(page.locator('#menu [data-act="rename"]')).toBeFocused();
  await page.locator('#menu [data-act="rename"]').click();
  await expect(page.locator('#renameLabel')).toHaveText("The font's name");
  await expect(page.locator('#renameField')).toHaveValue('Marigold');
  await page.locator('#renameField').fill('<b>Marigold</b> Two');
  await page.locator('#renameSave').click();
  await expect(page.locator('#grid .name', { hasText: 'Marigold' })).toHaveText('<b>Marigold</b> Two');
  await page.locator('#grid .fcard', { hasText: 'Alder' }).locator('.more').click();
  await page.locator('#menu [data-act="duplicate"]').click();
  await expect(page.locator('#toastText')).toHaveText('A copy of Alder is here.');
  await expect(page.locator('#grid .fcard')).toHaveCount(5);
  await page.locator('#grid .fcard', { hasText: 'quiet' }).locator('.more').click();
  await page.locator('#menu [data-act="delete"]').click();
  await expect(page.locator('#toastText')).toHaveText('quiet Hours is deleted.');
  await expect(page.locator('#grid .fcard')).toHaveCount(4);
  await page.locator('#toastUndo').click();
  await expect(page.locator('#toast')).toBeHidden();
  await expect(page.locator('#grid .fcard', { hasText: 'quiet Hours' })).toHaveCount(1);
});

test('places keep their page; the Arcade starts again when left; a page in no place is labelled by its title', async ({ page }) => {
  await openHome(page);
  await page.locator('a[data-place="market"]').click();
  const market = page.locator('iframe[data-place="market"]');
  await expect(market).toHaveAttribute('src', '../marketplace.html');
  await page.locator('.sub [data-goto="pricing.html"]').click();
  await expect.poll(() => page.evaluate(() => localStorage.getItem('kernwell:desktop:place'))).toBe('{"k":"market","p":"pricing.html"}');
  await page.locator('a[data-place="arcade"]').click();
  await expect(page.locator('iframe[data-place="arcade"]')).toHaveCount(1);
  await page.locator('a[data-place="market"]').click();
  await expect(page.locator('iframe[data-place="arcade"]')).toHaveCount(0);
  await expect(page.locator('.sub[data-sub="market"] [aria-current="page"]')).toHaveText('Pricing');
  // Routed from a place's page: the brand page goes to the place "page".
  const took = await page.evaluate(() => {
    const w = window as unknown as HomeWindow;
    const from = (document.querySelector('iframe[data-place="market"]') as HTMLIFrameElement).contentWindow;
    return [w.PimHome.route('/brand.html', from), w.PimHome.route('/licenses.html', from), w.PimHome.place()];
  });
  expect(took).toEqual([true, false, 'page']);
  // After a restart the place comes back on the page it was left on.
  await page.locator('a[data-place="market"]').click();
  await page.reload();
  await expect(page.locator('iframe[data-place="market"]')).toHaveAttribute('src', '../pricing.html');
  // Leaving for a section empties the stored place.
  await page.locator('.side-nav [data-section="fonts"]').click();
  await expect(page.locator('#placeView')).toBeHidden();
  expect(await page.evaluate(() => localStorage.getItem('kernwell:desktop:place'))).toBe('');
});
