// The font's maker can be named in every mode: designer and copyright on
// Details (and on the last step where a mode skips Details). A field left blank
// writes no name record, never a space, and the unique name never starts with
// a blank maker.
import { test, expect, type Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { type KW, letterGlyphs, openStep } from './steps-support';

test.describe.configure({ timeout: 180_000 });

const NAMES = `
import json, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
print(json.dumps(sorted({(r.nameID, r.toUnicode()) for r in f['name'].names})))
`;
const files = (dir: string): string[] => readdirSync(dir).flatMap((n) => (statSync(join(dir, n)).isDirectory() ? files(join(dir, n)) : [join(dir, n)]));

/** Downloads the font; answers the name records of its .otf as [id, text] pairs. */
async function nameRecords(page: Page): Promise<[number, string][]> {
  await page.evaluate(() => (window as unknown as KW).KERNWELL.go(13));
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 150_000 }), page.click('#download')]);
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-credits-'));
  const zip = join(dir, download.suggestedFilename());
  await download.saveAs(zip);
  execFileSync('unzip', ['-q', zip, '-d', dir]);
  const otf = files(dir).find((f) => f.endsWith('.otf'))!;
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', NAMES, otf], { encoding: 'utf8' }));
}

const ONE_STYLE = { v: 3, name: 'Heron Hand', fam: { base: 400, weights: [400], italic: false, slant: 12, delta: {} }, fmt: { ttf: false, web: false, ufo: false, hint: false }, glyphs: letterGlyphs(['A', 'H', 'O']) };

test('Details names the designer in Studio mode; blank fields write no record and the unique name has no blank maker', async ({ page }) => {
  await openStep(page, { step: 12, project: ONE_STYLE });
  await expect(page.locator('#detDesigner')).toBeVisible();
  await expect(page.locator('#detCopyright')).toHaveAttribute('placeholder', /^Copyright \d{4} Heron Hand$/);
  await page.fill('#detDesigner', 'Ada Lane');
  await expect(page.locator('#detCopyright')).toHaveAttribute('placeholder', /^Copyright \d{4} Ada Lane$/);
  const names = await nameRecords(page);
  expect(names.filter(([, t]) => !t.trim())).toEqual([]);
  const of = (id: number) => names.filter(([n]) => n === id).map(([, t]) => t);
  expect(of(0)).toEqual([]);
  expect(of(9)).toEqual(['Ada Lane']);
  expect(of(8)).toEqual(['Ada Lane']);
  expect(of(3)).toEqual(['Ada Lane: Heron Hand Regular']);
  expect(of(10)).toEqual([]);
});

test('with no designer the font names none, and its unique name is the full name alone', async ({ page }) => {
  await openStep(page, { step: 12, project: { ...ONE_STYLE, copyright: 'Copyright 2026 Ada Lane' } });
  const names = await nameRecords(page);
  const of = (id: number) => names.filter(([n]) => n === id).map(([, t]) => t);
  expect(of(9)).toEqual([]);
  expect(of(0)).toEqual(['Copyright 2026 Ada Lane']);
  expect(of(3)).toEqual(['Heron Hand Regular']);
});

test('a mode without Details names the maker on its last step', async ({ page }) => {
  await openStep(page, { step: 13, project: { ...ONE_STYLE, mode: 'sketch' } });
  await page.evaluate(() => (window as unknown as { PimShell: { choose(m: string): boolean } }).PimShell.choose('sketch'));
  await page.evaluate(() => (window as unknown as KW).KERNWELL.go(13));
  await page.fill('#tryDesigner', 'Ada Lane');
  await page.fill('#tryCopyright', 'Copyright 2026 Ada Lane');
  expect(await page.evaluate(() => { const S = (window as unknown as KW).KERNWELL.state(); return [S.designer, S.copyright]; }))
    .toEqual(['Ada Lane', 'Copyright 2026 Ada Lane']);
});
