// A font set up through the screens (two weights with italics, kerning, a ligature,
// an alternate, the details and every format) downloads as a zip whose fonts pass
// the real validators and carry exactly what was typed.
import { test, expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { type KW, letterGlyphs, openStep } from './steps-support';

test.describe.configure({ timeout: 240_000 });

const SVG = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000"><path d="M100 900 L100 240 L400 240 L400 900 Z M600 900 L600 240 L700 240 L700 900 Z"/></svg>';
const ALT = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000"><circle cx="300" cy="700" r="220"/></svg>';

const go = (page: import('@playwright/test').Page, k: number) => page.evaluate((n) => (window as unknown as KW).KERNWELL.go(n), k);
const files = (dir: string): string[] => readdirSync(dir).flatMap((n) => (statSync(join(dir, n)).isDirectory() ? files(join(dir, n)) : [join(dir, n)]));

const FONTTOOLS = `
import json, sys
from fontTools.ttLib import TTFont
out = []
for p in sys.argv[1:]:
    f = TTFont(p)
    n = f['name']
    g = lambda i: (n.getName(i, 3, 1, 0x409) or n.getName(i, 1, 0, 0))
    s = lambda i: g(i).toUnicode() if g(i) else None
    out.append({'path': p, 'weight': f['OS/2'].usWeightClass, 'italic': f['post'].italicAngle,
      'ulPos': f['post'].underlinePosition, 'ulThick': f['post'].underlineThickness,
      'stPos': f['OS/2'].yStrikeoutPosition, 'stSize': f['OS/2'].yStrikeoutSize,
      'copyright': s(0), 'version': s(5), 'designer': s(9), 'description': s(10), 'url': s(12), 'family': s(16) or s(1)})
print(json.dumps(out))
`;

test('a font set up through the screens downloads and passes the validators', async ({ page }) => {
  const errors = await openStep(page, { step: 11, project: { v: 3, name: 'Fixture Sans', designer: 'Ada Lane', glyphs: letterGlyphs() } });

  // Family: 400 and 700, italics at 12 degrees.
  await page.selectOption('#famBase', '400');
  for (const w of [100, 200, 300, 500, 600, 800, 900]) expect(await page.locator(`[data-weight="${w}"]`).getAttribute('aria-pressed')).toBe('false');
  if ((await page.locator('[data-weight="700"]').getAttribute('aria-pressed')) !== 'true') await page.click('[data-weight="700"]');
  if (!(await page.locator('#famItalic').isChecked())) await page.click('#famItalic');
  await page.locator('#famSlant').fill('12');

  // Kerning: AV by -40, then the common pairs.
  await go(page, 9);
  await page.fill('#kernIn', 'AV');
  await page.press('#kernIn', 'Enter');
  await page.click('#kernCommon');

  // Features: fi and an alternate a, each with a pasted drawing.
  await go(page, 10);
  await page.fill('#ligIn', 'fi');
  await page.press('#ligIn', 'Enter');
  await page.fill('#altIn', 'a');
  await page.press('#altIn', 'Enter');
  page.once('dialog', (d) => void d.accept(SVG));
  await page.locator('.featRow').nth(0).getByRole('button', { name: 'Paste' }).click();
  await expect(page.locator('.featRow').nth(0).locator('svg.featRow-pic')).toHaveCount(1);
  page.once('dialog', (d) => void d.accept(ALT));
  await page.locator('.featRow').nth(1).getByRole('button', { name: 'Paste' }).click();
  await expect(page.locator('.featRow').nth(1).locator('svg.featRow-pic')).toHaveCount(1);

  // Details, at their limits; the copyright typed with control characters.
  await go(page, 12);
  await page.locator('#det-ulPos').fill('-150');
  await page.locator('#det-ulThick').fill('60');
  await page.locator('#det-stPos').fill('300');
  await page.locator('#det-stThick').fill('40');
  await page.fill('#detVersion', '2.005.extra.long');
  const copyright = ('© 2026 Ada\u0007 Lane\u0001, ' + 'all the letters drawn by hand. ').repeat(5);
  await page.fill('#detCopyright', copyright);
  await page.fill('#detURL', 'https://example.org/' + 'a'.repeat(130));
  await page.fill('#detDescription', 'Ünïcode & <markup> stays text. '.repeat(8));
  const S = await page.evaluate(() => JSON.parse((window as unknown as KW).KERNWELL.snapshot()));
  expect(S.version).toBe('2.005.extra.');
  expect(Array.from(S.copyright as string)).toHaveLength(120);
  expect(S.copyright).not.toMatch(/[\u0000-\u001f]/);
  expect(Array.from(S.designerURL as string)).toHaveLength(120);
  expect(Array.from(S.description as string)).toHaveLength(200);

  // Every format.
  await go(page, 13);
  if (!(await page.locator('#fmt-ufo').isChecked())) await page.click('#fmt-ufo');
  for (const k of ['ttf', 'web', 'hint']) expect(await page.locator('#fmt-' + k).isChecked()).toBe(true);
  await expect(page.locator('#trySummary')).toContainText('1 ligature, 1 alternate.');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 200_000 }), page.click('#download')]);
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-screens-'));
  const zip = join(dir, download.suggestedFilename());
  await download.saveAs(zip);
  execFileSync('unzip', ['-q', zip, '-d', dir]);
  const all = files(dir);
  const fonts = all.filter((f) => /\.(otf|ttf|woff2?)$/.test(f));
  expect(fonts.filter((f) => f.endsWith('.otf'))).toHaveLength(4);
  expect(fonts.filter((f) => f.endsWith('.ttf'))).toHaveLength(4);
  expect(fonts.filter((f) => f.endsWith('.woff2'))).toHaveLength(4);
  expect(all.some((f) => f.includes('.ufo/'))).toBe(true);
  for (const f of fonts) execFileSync('ots-sanitize', [f], { stdio: 'pipe' });
  for (const plist of all.filter((f) => f.endsWith('.plist') || f.endsWith('.glif'))) execFileSync('xmllint', ['--noout', plist], { stdio: 'pipe' });

  const otfs = fonts.filter((f) => f.endsWith('.otf') || f.endsWith('.ttf'));
  const facts = JSON.parse(execFileSync('/usr/bin/python3', ['-c', FONTTOOLS, ...otfs], { encoding: 'utf8' })) as Record<string, unknown>[];
  expect(facts.map((f) => f.weight).sort()).toEqual([400, 400, 400, 400, 700, 700, 700, 700]);
  expect(facts.filter((f) => f.italic === -12)).toHaveLength(4);
  expect(facts.filter((f) => f.italic === 0)).toHaveLength(4);
  for (const f of facts) {
    expect([f.ulPos, f.ulThick, f.stPos, f.stSize]).toEqual([-150, 60, 300, 40]);
    expect(f.copyright).toBe(S.copyright);
    expect(f.designer).toBe('Ada Lane');
    expect(f.description).toBe(S.description);
    expect(f.url).toBe(S.designerURL);
    expect(String(f.version)).toContain('2.005');
  }

  // Shaping: AV kerned by -40, fi formed, a swapped by ss01.
  const regular = otfs.find((f) => /Regular\.otf$/.test(f)) ?? otfs.find((f) => f.endsWith('.otf'))!;
  const adv = (text: string, feats = ''): { g: string; ax: number }[] =>
    JSON.parse(execFileSync('hb-shape', ['--output-format=json', ...(feats ? ['--features=' + feats] : []), regular, text], { encoding: 'utf8' }));
  const av = adv('AV'), a = adv('A');
  expect(av[0].ax - a[0].ax).toBe(-40);
  expect(adv('fi').map((x) => x.g)).toEqual(['f_i']);
  expect(adv('a', 'ss01').map((x) => x.g)).toEqual(['a.ss01']);
  expect(adv('a').map((x) => x.g)).toEqual(['a']);
  expect(errors).toEqual([]);
});
