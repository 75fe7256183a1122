// The drawings step: filters, sets, marks, the panel's lines and controls; pictures of steps 5 to 7.
import { test, expect, type Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { KernwellApi } from '../../studio/engine/types';

type W = Window & { KERNWELL: KernwellApi };
const HERE = dirname(fileURLToPath(import.meta.url));
const DOCS = join(HERE, '..', '..', 'docs', 'studio');
const fixture = (name: string): string => readFileSync(join(HERE, 'fixtures', 'import', name), 'utf8');

test.describe.configure({ timeout: 60_000 });

const ring = Array.from({ length: 25 }, (_, i) => [250 + 180 * Math.cos((i / 24) * 2 * Math.PI), 250 + 240 * Math.sin((i / 24) * 2 * Math.PI)]);

/** A studio with hand-drawn l and o, an imported O and a (fitted), a broken B, on the drawings step. */
async function studio(page: Page, theme = 'light'): Promise<void> {
  await page.setViewportSize({ width: 1400, height: 1000 });
  await page.addInitScript((t) => {
    sessionStorage.setItem('kernwell:launched', '1');
    localStorage.setItem('kernwell:theme', t);
  }, theme);
  await page.goto('/studio.html?mode=studio');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.evaluate(({ ring, o, a, bad }) => {
    const K = (window as unknown as W).KERNWELL;
    const S = K.state();
    S.name = 'Marigold';
    S.sets = { upper: true, lower: true, digits: true, l1letters: true };
    S.glyphs = {
      108: { hand: [{ tool: 'pen', size: 60, pts: [[250, 0], [250, 720]] }] } as never,
      111: { hand: [{ tool: 'pen', size: 60, pts: ring }] } as never,
      79: { svg: o },
      97: { svg: a, place: 'fit' },
      66: { svg: bad },
    };
    S.sel = 79;
    K.apply({});
    K.go(5);
  }, { ring, o: fixture('O.svg'), a: fixture('a.svg'), bad: fixture('stroke-only.svg') });
}

test('filters, sets and marks narrow and label the grid', async ({ page }) => {
  await studio(page);
  const tiles = page.locator('.dw-tile');
  await expect(page.locator('.dw-tile[data-cp="66"] .dw-bang')).toHaveText('!');
  await expect(page.locator('.dw-tile[data-cp="233"]')).toHaveClass(/waiting/);
  await expect(page.locator('.dw-head').first()).toHaveText('Capitals');
  const chips = page.locator('.dw-chips').nth(1);
  const cases: [string, number[], number[]][] = [
    ['Drawn', [108, 111, 79, 97, 66], [65, 233]],
    ['To draw', [65, 66], [108, 79]],
    ['Built from parts', [233], [108, 65]],
  ];
  for (const [name, shown, hidden] of cases) {
    await chips.getByRole('button', { name, exact: true }).click();
    for (const cp of shown) await expect(page.locator(`.dw-tile[data-cp="${cp}"]`), `${name} ${cp}`).toHaveCount(1);
    for (const cp of hidden) await expect(page.locator(`.dw-tile[data-cp="${cp}"]`), `${name} ${cp}`).toHaveCount(0);
  }
  await chips.getByRole('button', { name: 'All', exact: true }).click();
  await page.locator('.dw-set').selectOption({ label: 'Numbers' });
  await expect(tiles).toHaveCount(10);
  await chips.getByRole('button', { name: 'Drawn', exact: true }).click();
  await expect(page.locator('.dw-empty')).toHaveText('Nothing here. Try another filter.');
  // A set no longer present resets to every set.
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.state().filter = 'all';
    K.state().sets = { upper: true, lower: true };
    K.apply({});
  });
  await expect(page.locator('.dw-set')).toHaveValue('');
  await expect(tiles).toHaveCount(52);
});

test('a tile draws its outline once it comes on screen', async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 700 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html?mode=studio');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    const S = K.state();
    S.sets = { upper: true, lower: true, digits: true, l1letters: true };
    // every letter and digit drawn: a stem each
    S.glyphs = {};
    for (const c of 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ÀÿÇ') {
      S.glyphs[c.codePointAt(0)!] = { hand: [{ tool: 'pen', size: 60, pts: [[250, 0], [250, 700]] }] } as never;
    }
    S.filter = 'all';
    S.sel = 65;
    K.apply({});
    K.go(5);
  });
  const tile = (cp: number) => page.locator(`.dw-tile[data-cp="${cp}"]`);
  // on screen: drawn; far below the window: the record is known, the outline not yet drawn
  await expect(tile(65).locator('svg path')).toHaveCount(1);
  const below = await page.evaluate(() => {
    const b = document.querySelector<HTMLElement>('.dw-tile[data-cp="255"]')!;
    return { top: b.getBoundingClientRect().top - innerHeight, has: b.classList.contains('has'), svg: !!b.querySelector('svg') };
  });
  expect(below.top).toBeGreaterThan(400);
  expect([below.has, below.svg]).toEqual([true, false]);
  await tile(255).scrollIntoViewIfNeeded();
  await expect(tile(255).locator('svg path')).toHaveCount(1);
});

test('a grid drawn again measures nothing before the page is laid out, and its shown tiles are drawn before it is painted', async ({ page, browser }) => {
  await studio(page);
  await expect(page.locator('.dw-tile[data-cp="79"] svg path')).toHaveCount(1);
  await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'disabled-by-default-devtools.timeline.stack'] });
  // drawn again (as a change does), then what the first painted frame shows; the page's clock
  // stands still meanwhile, so the tiles it draws before painting are not cut short by a busy machine
  const shown = await page.evaluate(() => new Promise<boolean[]>((done) => {
    const now = performance.now.bind(performance);
    const still = now();
    performance.now = () => still;
    (window as unknown as W).KERNWELL.apply({});
    requestAnimationFrame(() => setTimeout(() => {
      performance.now = now;
      done([79, 108, 111].map((cp) => !!document.querySelector(`.dw-tile[data-cp="${cp}"] svg path`)));
    }, 0));
  }));
  const trace = JSON.parse((await browser.stopTracing()).toString()) as { traceEvents: { name: string; args?: { beginData?: { stackTrace?: { functionName: string }[] } } }[] };
  expect(shown).toEqual([true, true, true]);
  // a layout forced by the page's own script carries the script's stack
  const forced = trace.traceEvents.filter((e) => e.name === 'Layout' && e.args?.beginData?.stackTrace?.length)
    .map((e) => e.args!.beginData!.stackTrace!.map((f) => f.functionName).join(' < '));
  expect(forced).toEqual([]);
});

test('a grid of thousands of characters adds its tiles in slices, and one drawn again replaces it whole', async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 700 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html?mode=studio');
  await page.waitForFunction(() => 'KERNWELL' in window);
  const first = await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    const S = K.state();
    S.glyphs = {};
    for (let i = 0; i < 3000; i++) S.glyphs[0xe000 + i] = { hand: [{ tool: 'pen', size: 60, pts: [[250, 0], [250, 700]] }] } as never;
    S.filter = 'all';
    S.sel = 0xe000 + 2900;
    K.apply({});
    K.go(5);
    // what the first task put in the page, then a grid drawn again before the slices are done
    const seen = { tiles: document.querySelectorAll('.dw-tile').length, busy: !!document.querySelector('.dw-grid[aria-busy]') };
    K.apply({});
    return seen;
  });
  expect(first.busy).toBe(true);
  expect(first.tiles).toBeLessThan(3000);
  await expect(page.locator('.dw-grid')).not.toHaveAttribute('aria-busy', 'true', { timeout: 60_000 });
  const all = await page.evaluate(() => {
    const cps = [...document.querySelectorAll<HTMLElement>('.dw-tile')].map((t) => Number(t.dataset.cp));
    return { grids: document.querySelectorAll('.dw-grid').length, count: cps.length, unique: new Set(cps).size, pua: cps.filter((c) => c >= 0xe000).length, sorted: cps.every((c, i) => i === 0 || c > cps[i - 1] || c < 0xe000) };
  });
  expect(all).toMatchObject({ grids: 1, unique: all.count, pua: 3000, sorted: true });
  // the selected tile, added in a late slice, is there and marked
  await expect(page.locator(`.dw-tile[data-cp="${0xe000 + 2900}"]`)).toHaveAttribute('aria-current', 'true');
});

test('the panel: lines for each kind of glyph, placement, From and to, spacing, the standard spacing', async ({ page }) => {
  await studio(page);
  const panel = page.locator('.dw-panel');
  await expect(panel.locator('.dw-p-cp')).toHaveText('U+004F');
  await expect(panel.locator('.dw-p-name')).toHaveText('O');
  await expect(panel).toContainText(/Width \d+/);
  await page.locator('.dw-tile[data-cp="66"]').click();
  await expect(panel.locator('.msg')).toHaveText('This drawing only has lines, not filled shapes. Outline the strokes in your drawing app, then add it again.');
  await page.locator('.dw-tile[data-cp="108"]').click();
  await expect(panel).toContainText('Drawn by hand.');
  await page.locator('.dw-tile[data-cp="233"]').click();
  await expect(panel).toContainText(/This one builds itself once e . are drawn\./);
  await expect(panel.locator('.dw-link')).toHaveCount(2);
  await page.locator('.dw-tile[data-cp="65"]').click();
  await expect(panel).toContainText('Draw it by hand in step 5, draw it on the template from step 4 and export an SVG, or copy it as SVG from your drawing app and paste the code.');
  await expect(panel.getByRole('button', { name: 'Remove' })).toHaveCount(0);

  // A fitted drawing: From and to, Size and Raise; the project's placement clears the glyph's own.
  await page.locator('.dw-tile[data-cp="97"]').click();
  await expect(panel.getByText('From')).toBeVisible();
  await panel.locator('.dw-line-sel select').nth(1).selectOption('cap');
  const glyph = () => page.evaluate(() => (window as unknown as W).KERNWELL.state().glyphs?.['97']);
  expect((await glyph())?.top).toBe('cap');
  const size = panel.locator('.sk-slider').filter({ hasText: 'Size' }).locator('input');
  await size.fill('120');
  await expect(panel.locator('.sk-slider').filter({ hasText: 'Size' }).locator('output')).toHaveText('120 %');
  expect((await glyph())?.size).toBeCloseTo(1.2);
  const left = panel.locator('.sk-slider').filter({ hasText: 'Space on the left' }).locator('input');
  await left.fill('120');
  expect((await glyph())?.lsb).toBe(120);
  await panel.locator('.dw-chips').getByRole('button', { name: 'On the template', exact: true }).click();
  expect((await glyph())?.place).toBeUndefined();
  await expect(panel.getByText('From')).toHaveCount(0);
  await panel.getByRole('button', { name: 'Use the standard spacing and size' }).click();
  const g = await glyph();
  expect(Object.keys(g ?? {})).toEqual(['svg']);

  // Monospaced: no spacing sliders.
  await page.evaluate(() => (window as unknown as W).KERNWELL.apply({ mono: true, monoW: 640 }));
  await expect(page.locator('.dw-panel')).toContainText('Every character is 640 wide, set in step 9.');
  await expect(page.locator('.dw-panel .sk-slider').filter({ hasText: 'Space on the left' })).toHaveCount(0);

  // Another style: a generated glyph says where it comes from.
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.state().fam = { base: 400, weights: [400, 700], italic: true, slant: 12, delta: { 700: 40 } };
    K.state().edit = '700i';
    K.state().sel = 108;
    K.apply({ mono: false });
  });
  await expect(page.locator('.dw-panel')).toContainText('Generated from your Regular drawing, outlines grown by 40 and slanted 12°. Add a drawing to replace it for Bold Italic.');

  // Draw it goes to the drawing step on this character.
  await page.locator('.dw-panel').getByRole('button', { name: 'Draw it' }).click();
  expect(await page.evaluate(() => [(window as unknown as W).KERNWELL.step(), (window as unknown as W).KERNWELL.drawingCp()])).toEqual([4, 108]);
});

for (const theme of ['light', 'dark']) {
  test(`pictures of the drawings, check and Unicode steps in the ${theme} light`, async ({ page }) => {
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await studio(page, theme);
    await page.evaluate(() => {
      const K = (window as unknown as W).KERNWELL;
      K.state().names = { 111: 'o.round' };
      K.state().also = { 97: [0xaa] };
      K.state().custom = [{ cp: 0xe000, label: 'logo' }];
      K.apply({});
    });
    const suffix = theme === 'light' ? '' : '-dark';
    // Files that wait for a character show above the grid.
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.items.add(new File(['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="5" height="5"/></svg>'], 'Drawing 12.svg', { type: 'image/svg+xml' }));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    });
    await expect(page.locator('.imp-wait')).toBeVisible();
    await page.waitForTimeout(600);
    await page.screenshot({ path: join(DOCS, `step-5-drawings${suffix}.png`) });
    await page.evaluate(() => (window as unknown as W).KERNWELL.go(6));
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(DOCS, `step-6-check${suffix}.png`) });
    await page.evaluate(() => (window as unknown as W).KERNWELL.go(7));
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(DOCS, `step-7-unicode${suffix}.png`) });
    // The drop overlay.
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.items.add(new File(['x'], 'a.svg', { type: 'image/svg+xml' }));
      document.body.dispatchEvent(new DragEvent('dragenter', { dataTransfer: dt, bubbles: true }));
    });
    await expect(page.locator('#dropOverlay')).toBeVisible();
    if (theme === 'light') await page.screenshot({ path: join(DOCS, 'step-5-drop.png') });
    expect(errors).toEqual([]);
  });
}
