// The Unicode step: names, extra code points, moves and custom characters; and the
// downloaded package of an imported font checked by real validators.
import { test, expect, type Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { KernwellApi } from '../../studio/engine/types';
import { decodePng, iou } from '../../studio/svg/raster-check';

type W = Window & { KERNWELL: KernwellApi };
const FIX = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'import');
const O_SVG = readFileSync(join(FIX, 'O.svg'), 'utf8');
const A_SVG = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000"><path d="M100 800 L300 100 L500 800 L400 800 L300 400 L200 800 Z"/></svg>';
const V_SVG = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000"><path d="M100 100 L300 800 L500 100 L400 100 L300 500 L200 100 Z"/></svg>';

test.describe.configure({ timeout: 90_000 });

async function studio(page: Page): Promise<void> {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html?mode=studio');
  await page.waitForFunction(() => 'KERNWELL' in window);
}

const row = (page: Page, cp: number) => page.locator(`.un-row[data-cp="${cp}"]`);
const state = (page: Page) => page.evaluate(() => JSON.parse((window as unknown as W).KERNWELL.snapshot()));

/** Types into a row's field and leaves it. */
async function edit(page: Page, cp: number, cls: string, text: string): Promise<void> {
  const f = row(page, cp).locator('.' + cls);
  await f.fill(text);
  await f.press('Tab');
}

test('names and extra code points apply when the field is left, with their rules', async ({ page }) => {
  await studio(page);
  await page.evaluate(() => (window as unknown as W).KERNWELL.go(7));
  const err = row(page, 97).locator('.un-err');
  const cases: [string, string | null, string][] = [
    ['1abc', null, 'Glyph names use letters, numbers, periods and underscores, and start with a letter.'],
    ['a' + 'b'.repeat(63), null, 'Glyph names use letters, numbers, periods and underscores, and start with a letter.'],
    ['b', null, 'b is already the name of b.'],
    ['alpha.alt_1', 'alpha.alt_1', ''],
    ['a', undefined as never, ''],
  ];
  for (const [typed, stored, message] of cases) {
    await edit(page, 97, 'un-name', typed);
    if (message) await expect(err).toHaveText(message);
    else await expect(err).toBeHidden();
    const names = (await state(page)).names ?? {};
    if (stored) expect(names['97']).toBe(stored);
    else if (stored === undefined) expect(names['97']).toBeUndefined();
  }
  // 63 characters is the longest name.
  await edit(page, 97, 'un-name', 'a' + 'b'.repeat(62));
  await expect(err).toBeHidden();
  expect((await state(page)).names['97']).toHaveLength(63);
  // Also types: every part must be a code point a font can hold.
  await edit(page, 98, 'un-also', 'U+D800, 20, xyz');
  await expect(row(page, 98).locator('.un-err')).toHaveText('Write extra code points like U+00B5, separated by spaces.');
  expect((await state(page)).also?.['98']).toBeUndefined();
  await edit(page, 98, 'un-also', 'U+00DF, b 00B6 , ');
  await expect(row(page, 98).locator('.un-err')).toBeHidden();
  expect((await state(page)).also['98']).toEqual([0xdf, 0xb6]);
  await expect(row(page, 98).locator('.un-also')).toHaveValue('U+00DF U+00B6');
  await expect(row(page, 0x2d).locator('.un-also')).toHaveValue('U+00AD');
  await expect(row(page, 0x2d).locator('.un-also')).toHaveAttribute('readonly', '');
  // The search and the Changed filter.
  await page.locator('.un-search').fill('u+0062');
  await expect(page.locator('.un-row')).toHaveCount(1);
  await page.locator('.un-search').fill('zzzz');
  await expect(page.locator('section[data-step="7"]')).toContainText('Nothing matches.');
  await page.locator('.un-search').fill('');
  await page.getByRole('button', { name: 'Changed' }).click();
  await expect(page.locator('.un-row')).toHaveCount(2);
});

test('a move to U+E001 carries kerning and the Bold Italic drawing; a move onto a drawing is refused; custom characters', async ({ page }) => {
  await studio(page);
  await page.evaluate(({ a, v, o }) => {
    const K = (window as unknown as W).KERNWELL;
    const S = K.state();
    S.name = 'Moved Test';
    S.sets = { upper: true };
    S.fam = { base: 400, weights: [400, 700], italic: true, slant: 10, delta: { 700: 30 } };
    S.glyphs = { 65: { svg: a }, 86: { svg: v }, 79: { svg: o } };
    S.over = { '700i': { 65: { svg: o, place: 'fit' } } };
    S.kern = [{ a: 65, b: 86, v: -80 }];
    K.apply({});
    K.go(7);
  }, { a: A_SVG, v: V_SVG, o: O_SVG });
  await edit(page, 65, 'un-cp', 'U+0056');
  await expect(row(page, 65).locator('.un-err')).toHaveText('U+0056 already has a drawing.');
  await edit(page, 65, 'un-cp', 'U+D800');
  await expect(row(page, 65).locator('.un-err')).toHaveText('Write a code point like U+E001.');
  // A custom character takes U+E000, so the move goes to U+E001.
  await page.getByRole('button', { name: 'Add a custom character' }).click();
  await expect(page.locator('#toast')).toHaveText('Added U+E000. Draw it in step 5 or 6.');
  await edit(page, 65, 'un-cp', 'U+E001');
  await expect(page.locator('#toast')).toHaveText('Moved to U+E001.');
  const s = await state(page);
  expect(s.glyphs['57345'].svg).toBe(A_SVG);
  expect(s.glyphs['65']).toBeUndefined();
  expect(s.over['700i']['57345'].place).toBe('fit');
  expect(s.over['700i']['65']).toBeUndefined();
  expect(s.kern).toEqual([{ a: 0xe001, b: 86, v: -80 }]);
  expect(s.extra).toContain('\u{E001}');
  await expect(row(page, 0xe001)).toBeVisible();

  // Remove of a custom character needs a second tap.
  const remove = row(page, 0xe000).getByRole('button', { name: 'Remove' });
  await remove.click();
  expect((await state(page)).custom).toHaveLength(1);
  await row(page, 0xe000).getByRole('button', { name: 'Tap again to remove' }).click();
  expect((await state(page)).custom).toEqual([]);

  // The downloaded package passes the validators and keeps U+E001 in cmap and GPOS.
  await page.evaluate(() => (window as unknown as W).KERNWELL.go(13));
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#download').click()]);
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-imp-'));
  const zip = join(dir, 'font.zip');
  await download.saveAs(zip);
  const listing = execFileSync('unzip', ['-Z1', zip], { encoding: 'utf8' }).split('\n').filter(Boolean);
  const otfs = listing.filter((f) => f.endsWith('.otf'));
  expect(otfs).toHaveLength(4);
  execFileSync('unzip', ['-q', zip, '-d', dir]);
  for (const f of otfs) execFileSync('ots-sanitize', [join(dir, f)]);
  const regular = join(dir, otfs.find((f) => /-Regular\.otf$/.test(f)) ?? otfs[0]);
  const py = [
    'import sys', 'from fontTools.ttLib import TTFont', 'f = TTFont(sys.argv[1])', 'cmap = f.getBestCmap()', 'g = cmap.get(0xE001)',
    'v = cmap.get(0x56)', 'found = False',
    'for lk in f["GPOS"].table.LookupList.Lookup:',
    '  for st in lk.SubTable:',
    '    st = getattr(st, "ExtSubTable", st)',
    '    if st.Format == 1 and g in st.Coverage.glyphs:',
    '      ps = st.PairSet[st.Coverage.glyphs.index(g)]',
    '      found = found or any(r.SecondGlyph == v for r in ps.PairValueRecord)',
    '    elif st.Format == 2 and g in st.Coverage.glyphs:',
    '      found = True',
    'print(g is not None, found)',
  ].join('\n');
  expect(execFileSync('/usr/bin/python3', ['-c', py, regular], { encoding: 'utf8' }).trim()).toBe('True True');
  // The Bold Italic drawing (an O: two contours) moved with it; the other styles grow the A (one contour).
  const contours = [
    'import sys', 'from fontTools.ttLib import TTFont', 'from fontTools.pens.recordingPen import RecordingPen',
    'f = TTFont(sys.argv[1])', 'p = RecordingPen()', 'f.getGlyphSet()[f.getBestCmap()[0xE001]].draw(p)',
    'print(sum(1 for op, _ in p.value if op == "closePath"))',
  ].join('\n');
  const count = (f: string): string => execFileSync('/usr/bin/python3', ['-c', contours, join(dir, f)], { encoding: 'utf8' }).trim();
  expect(count(otfs.find((f) => /-BoldItalic\.otf$/.test(f))!)).toBe('2');
  expect(count(otfs.find((f) => /-Bold\.otf$/.test(f))!)).toBe('1');

  // The built O against the source drawing: ink masks cropped to their bounds, IoU at least 0.98.
  const src = execFileSync('rsvg-convert', ['-w', '600', '-h', '800', '-f', 'png'], { input: O_SVG });
  const built = execFileSync('hb-view', ['--font-size=1000', '--margin=40', '--background=#ffffff', '--foreground=#000000', '-O', 'svg', regular, 'O']);
  const a = cropMask(src), b = cropMask(execFileSync('rsvg-convert', ['-f', 'png'], { input: built }));
  const score = iou(a, b);
  writeFileSync(join(dir, 'iou.txt'), String(score));
  expect(score).toBeGreaterThanOrEqual(0.98);
});

/** The ink of a PNG, cropped to its bounds and sampled onto a 200 × 200 grid. */
function cropMask(buf: Buffer): Uint8Array {
  const { w, h, rgba } = decodePng(buf);
  const ink = (x: number, y: number): boolean => {
    const i = (y * w + x) * 4;
    const a = rgba[i + 3] / 255;
    return a * (1 - (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 765) > 0.5;
  };
  let x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) if (ink(x, y)) {
    x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
  }
  const N = 200, out = new Uint8Array(N * N);
  for (let j = 0; j < N; j++) for (let i = 0; i < N; i++) {
    const x = Math.min(x1, Math.round(x0 + ((i + 0.5) / N) * (x1 - x0 + 1) - 0.5));
    const y = Math.min(y1, Math.round(y0 + ((j + 0.5) / N) * (y1 - y0 + 1) - 0.5));
    out[j * N + i] = ink(x, y) ? 1 : 0;
  }
  return out;
}
