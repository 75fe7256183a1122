// The SVG import on the studio page: lists, drops, waiting files, hostile and bad files.
import { test, expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { drop, glyph, studio, type W } from './import-support';

const FIX = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'import');
const fixture = (name: string): string => readFileSync(join(FIX, name), 'utf8');

test.describe.configure({ timeout: 60_000 });

test('a list through the file input: an even-odd O, a stroke-only file counted, an unnamed file typed', async ({ page }) => {
  await studio(page);
  await page.locator('.dw-top input[type=file]').setInputFiles([
    { name: 'O.svg', mimeType: 'image/svg+xml', buffer: Buffer.from(fixture('O.svg')) },
    { name: 'B.svg', mimeType: 'image/svg+xml', buffer: Buffer.from(fixture('stroke-only.svg')) },
    { name: 'Drawing 3.svg', mimeType: 'image/svg+xml', buffer: Buffer.from(fixture('star.svg')) },
  ]);
  await expect(page.locator('#toast')).toHaveText('Added 1 drawing. 1 file has no filled shapes.');
  expect((await glyph(page, 79))?.svg).toContain('evenodd');
  expect(await glyph(page, 66)).toBeNull();
  // The O's counter is a hole: the tile's outline has two contours wound apart.
  await expect(page.locator('.dw-tile[data-cp="79"] path')).toHaveAttribute('d', /Z.*M.*Z/);
  const wait = page.locator('.imp-wait');
  await expect(wait).toContainText("These files didn't name a character.");
  await expect(wait).toContainText('Type the character each one is for.');
  await expect(wait.locator('.imp-wait-name')).toHaveText('Drawing 3.svg');
  const typed = wait.locator('input');
  await expect(typed).toHaveAttribute('maxlength', '8');
  // A text naming no character does nothing.
  await typed.fill('  ');
  await wait.getByRole('button', { name: 'Use' }).click();
  await expect(wait).toBeVisible();
  await typed.fill('S');
  await wait.getByRole('button', { name: 'Use' }).click();
  await expect(page.locator('.imp-wait')).toHaveCount(0);
  expect((await glyph(page, 83))?.svg).toContain('polygon');
  await expect(page.locator('.dw-tile[data-cp="83"]')).toHaveAttribute('aria-current', 'true');
  await expect(page.locator('.dw-p-cp')).toHaveText('U+0053');
});

test('a dropped list: the overlay, hostile files never run, impossible names wait, PNGs refused, one .json opens', async ({ page }) => {
  await studio(page, 0);
  const over = page.locator('#dropOverlay');
  // Entering nested elements is counted: leaving one of them keeps the overlay.
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(['x'], 'a.svg', { type: 'image/svg+xml' }));
    const fire = (t: string, el: Element) => el.dispatchEvent(new DragEvent(t, { dataTransfer: dt, bubbles: true }));
    fire('dragenter', document.body);
    fire('dragenter', document.querySelector('main')!);
    fire('dragleave', document.body);
  });
  await expect(over).toBeVisible();
  await expect(over).toHaveText('Drop your SVG files');
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(['x'], 'a.svg', { type: 'image/svg+xml' }));
    document.body.dispatchEvent(new DragEvent('dragleave', { dataTransfer: dt, bubbles: true }));
  });
  await expect(over).toBeHidden();

  await drop(page, [
    { name: 'A.svg', text: fixture('script.svg') },
    { name: 'uniD800.svg', text: fixture('a.svg') },
    { name: 'uni110000.svg', text: fixture('a.svg') },
    { name: 'l.svg', text: fixture('a.svg') },
    { name: 'broken.svg', text: '<svg' },
  ]);
  await expect(page.locator('#toast')).toHaveText('Added 2 drawings.');
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.step())).toBe(5);
  await expect(over).toBeHidden();
  await expect(page.locator('.imp-wait-name')).toHaveText(['uniD800.svg', 'uni110000.svg', 'broken.svg']);
  // The drawing shows only as its placed outline; its script and handlers never run.
  await page.locator('.dw-tile[data-cp="65"]').click();
  await page.waitForTimeout(300);
  expect(await page.evaluate(() => (window as unknown as W).__pwned)).toBeUndefined();
  expect(await page.locator('main script, main foreignObject, main [onload], main [onclick]').count()).toBe(0);
  // Typed surrogates and code points past U+10FFFF are refused.
  for (const bad of ['U+D800', '110000', ' ']) {
    await page.locator('.imp-wait input').first().fill(bad);
    await page.locator('.imp-wait').getByRole('button', { name: 'Use' }).first().click();
    await expect(page.locator('.imp-wait-name')).toHaveCount(3);
  }

  const before = await page.evaluate(() => (window as unknown as W).KERNWELL.snapshot());
  await drop(page, [{ name: 'a.png', text: 'PNG', type: 'image/png' }, { name: 'b.png', text: 'PNG', type: 'image/png' }]);
  await expect(page.locator('#toast')).toHaveText('Only SVG files can be added.');
  expect(JSON.parse(await page.evaluate(() => (window as unknown as W).KERNWELL.snapshot())).glyphs).toEqual(JSON.parse(before).glyphs);

  // A single project file is opened, not imported.
  const project = await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    const p = K.blank();
    p.name = 'Dropped Project';
    p.glyphs = { 72: { hand: [{ tool: 'pen', size: 60, pts: [[100, 0], [100, 700]] }] } };
    return JSON.stringify({ kernwell: 1, fontBuilder: 3, project: p });
  });
  await drop(page, [{ name: 'mine.json', text: project, type: 'application/json' }]);
  await expect(page.locator('#toast')).toHaveText('Opened Dropped Project.');
});

test('a re-import keeps "fit", and a style of its own takes the drawing', async ({ page }) => {
  await studio(page);
  await drop(page, [{ name: 'a.svg', text: fixture('a.svg') }]);
  await expect(page.locator('#toast')).toHaveText('Added 1 drawing.');
  await page.locator('.dw-tile[data-cp="97"]').click();
  await page.locator('.dw-panel').getByRole('button', { name: 'Not on the template' }).click();
  expect((await glyph(page, 97))?.place).toBe('fit');
  await expect(page.locator('.dw-panel')).toContainText('From');
  await drop(page, [{ name: 'a.svg', text: fixture('a.svg').replace('420', '400') }]);
  await expect(page.locator('#toast')).toHaveText('Added 1 drawing.');
  const g = await glyph(page, 97);
  expect(g?.place).toBe('fit');
  expect(g?.svg).toContain('400');

  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    const S = K.state();
    S.fam = { base: 400, weights: [400, 700], italic: false, slant: 10, delta: { 700: 40 } };
    K.apply({});
    S.edit = '700';
    K.apply({});
  });
  await drop(page, [{ name: 'O.svg', text: fixture('O.svg') }]);
  await expect(page.locator('#toast')).toHaveText('Added 1 drawing for Bold.');
  expect((await glyph(page, 79, '700'))?.svg).toContain('evenodd');
  expect(await glyph(page, 79)).toBeNull();
});

test('an import over strokes keeps them: Undo on the drawing step brings them back', async ({ page }) => {
  await studio(page, 4);
  const strokes = [{ tool: 'pen', size: 60, pts: [[100, 0], [100, 700]] }];
  await page.evaluate((s) => {
    const K = (window as unknown as W).KERNWELL;
    K.state().draw!.cp = 72;
    K.go(4);
    K.addStrokes(s as never);
  }, strokes);
  await drop(page, [{ name: 'H.svg', text: fixture('a.svg') }]);
  await expect(page.locator('#toast')).toHaveText('Added 1 drawing.');
  expect((await glyph(page, 72))?.svg).toBeTruthy();
  // replaceGlyph with an imported record goes the same way.
  await page.evaluate(() => (window as unknown as W).KERNWELL.go(4));
  await page.locator('#dUndo').click();
  await expect.poll(async () => (await glyph(page, 72))?.hand?.length ?? 0).toBe(1);
  expect((await glyph(page, 72))?.svg).toBeUndefined();
});

test('one drawing for a chosen character: a file, pasted code, the reader\'s message, a 5 MB drawing, a two-tap Remove', async ({ page }) => {
  await studio(page);
  await page.locator('.dw-tile[data-cp="120"]').click();
  const panel = page.locator('.dw-panel');
  await panel.getByRole('button', { name: 'Paste SVG code' }).click();
  await panel.locator('textarea').fill(fixture('stroke-only.svg'));
  await panel.getByRole('button', { name: 'Use this code' }).click();
  await expect(page.locator('#toast')).toHaveText('This drawing only has lines, not filled shapes. Outline the strokes in your drawing app, then add it again.');
  expect(await glyph(page, 120)).toBeNull();
  await panel.locator('textarea').fill(fixture('a.svg'));
  await panel.getByRole('button', { name: 'Use this code' }).click();
  await expect(panel.getByRole('button', { name: 'Replace drawing' })).toBeVisible();
  expect((await glyph(page, 120))?.svg).toContain('M420');

  // A 5 MB drawing: many small squares, read within bounds or refused with the reader's words.
  const rects = Array.from({ length: 70000 }, (_, i) => `<rect x="${i % 900}" y="${(i * 7) % 900}" width="3" height="3"/>`).join('');
  const big = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000">${rects}</svg>`.padEnd(5_000_000, ' ');
  await panel.locator('input[type=file]').setInputFiles({ name: 'x.svg', mimeType: 'image/svg+xml', buffer: Buffer.from(big) });
  await expect(page.locator('#toast')).toHaveText(/too many shapes/, { timeout: 20_000 });
  expect((await glyph(page, 120))?.svg).toContain('M420');

  const remove = panel.getByRole('button', { name: 'Remove' });
  await remove.click();
  expect(await glyph(page, 120)).not.toBeNull();
  await panel.getByRole('button', { name: 'Tap again to remove' }).click();
  expect(await glyph(page, 120)).toBeNull();
});
