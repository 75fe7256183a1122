// The step screens in the real page: guides, presets, kerning, features, the family
// rows, the summary, names set as text, and starting a new font.
import { test, expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { type KW, letterGlyphs, openStep } from './steps-support';

const FAM = { base: 400, weights: [400, 700], italic: true, slant: 12, delta: {} };
const state = (page: import('@playwright/test').Page) => page.evaluate(() => JSON.parse((window as unknown as KW).KERNWELL.snapshot()));

test.describe('style guides', () => {
  test('the serif guide on an empty project sets its lines, room and nib at once', async ({ page }) => {
    const errors = await openStep(page, { step: 1, project: { v: 3, fam: FAM } });
    await page.click('[data-guide="serif"]');
    await expect(page.locator('#toast')).toHaveText('Set up for serif.');
    const s = await state(page);
    expect(s.m).toEqual({ asc: 760, cap: 660, x: 430, desc: -230 });
    expect([s.side, s.mono, s.draw.tool, s.draw.size, s.draw.angle, s.guide]).toEqual([45, false, 'nib', 110, 30, 'serif']);
    await expect(page.locator('[data-guide="serif"]')).toHaveAttribute('aria-pressed', 'true');
    await expect(page.locator('#guideDetail')).toContainText('It sets up an x-height of 430 and a cap height of 660, 45 units of space beside each letter, and a flat nib at 30 degrees.');
    await expect(page.locator('#guideDetail')).toContainText('Applied. Change any of it later.');
    // Its tip takes the drawing panel's place.
    await page.evaluate(() => (window as unknown as KW).KERNWELL.go(4));
    await expect(page.locator('#dTip')).toHaveText(/^Hold the nib at about 30 degrees/);
    expect(errors).toEqual([]);
  });

  test('with drawings, a guide changes nothing until it is applied; no particular style clears it', async ({ page }) => {
    await openStep(page, { step: 1, project: { v: 3, fam: FAM, glyphs: letterGlyphs(['A']) } });
    const before = await state(page);
    await page.click('[data-guide="mono"]');
    let s = await state(page);
    expect(s.guide).toBe('mono');
    expect([s.m, s.side, s.mono, s.draw.tool]).toEqual([before.m, before.side, before.mono, before.draw.tool]);
    await expect(page.locator('#guideDetail')).toContainText(', every character 600 wide, and a round pen.');
    await page.click('#guideApply');
    await expect(page.locator('#toast')).toHaveText('Set up for monospaced.');
    s = await state(page);
    expect([s.m, s.side, s.mono, s.monoW, s.draw.size]).toEqual([{ asc: 760, cap: 660, x: 480, desc: -220 }, 40, true, 600, 80]);
    await page.click('#guideNone');
    s = await state(page);
    expect([s.guide, s.mono]).toEqual([null, false]);
    await expect(page.locator('#guideDetail')).toHaveCount(0);
  });
});

test('a preset is pressed only while exactly its sets are on, and sets never rebuild the preview', async ({ page }) => {
  await page.addInitScript(() => {
    (window as unknown as { builds: number }).builds = 0;
    document.addEventListener('kernwell:preview', () => (window as unknown as { builds: number }).builds++);
  });
  await openStep(page, { step: 2, project: { v: 3, fam: FAM, glyphs: letterGlyphs(['A', 'V']) } });
  const english = page.locator('[data-preset="en"]');
  await expect(english.locator('.chip-n')).toHaveText('112');
  // the opening's own preview first (late on a busy machine), then the count starts
  await page.waitForFunction(() => (window as unknown as { builds: number }).builds >= 1);
  await page.evaluate(() => { (window as unknown as { builds: number }).builds = 0; });
  await english.click();
  await expect(english).toHaveAttribute('aria-pressed', 'true');
  expect(Object.entries((await state(page)).sets).filter(([, v]) => v).map(([k]) => k).sort()).toEqual(['digits', 'lower', 'pim', 'punct', 'symbols', 'upper']);
  await page.click('#set-math');
  await expect(english).toHaveAttribute('aria-pressed', 'false');
  await page.click('#set-math');
  await expect(english).toHaveAttribute('aria-pressed', 'true');
  await page.click('#set-pim');
  await expect(english).toHaveAttribute('aria-pressed', 'false');
  await page.fill('#extraChars', 'ŋ😀');
  await expect(page.locator('#charCount')).toContainText(' characters, plus the space.');
  await page.waitForTimeout(700);
  expect(await page.evaluate(() => (window as unknown as { builds: number }).builds)).toBe(0);
  expect((await state(page)).extra).toBe('ŋ😀');
});

test.describe('kerning', () => {
  const project = { v: 3, fam: FAM, glyphs: letterGlyphs() };

  test('typed pairs: three refusals, then at the top with -40 by Enter', async ({ page }) => {
    await openStep(page, { step: 9, project: { ...project, kern: [{ a: 84, b: 111, v: -60 }] } });
    const cases: [string, string][] = [
      ['AVA', 'Type two characters, like AV.'],
      ['A\uD800', 'Type two characters, like AV.'],
      ['AZ', 'Draw both characters first.'],
      ['To', 'That pair is already in the list.'],
    ];
    for (const [typed, said] of cases) {
      await page.evaluate((t) => {
        const i = document.getElementById('kernIn') as HTMLInputElement;
        i.value = t;
      }, typed);
      await page.click('#kernAdd');
      await expect(page.locator('#kernMsg')).toHaveText(said);
    }
    await page.fill('#kernIn', 'AV');
    await page.press('#kernIn', 'Enter');
    await expect(page.locator('#kernHead')).toHaveText('2 pairs');
    expect((await state(page)).kern).toEqual([{ a: 65, b: 86, v: -40 }, { a: 84, b: 111, v: -60 }]);
    await expect(page.locator('#kernPreview')).toHaveText('AV To');
  });

  test('the common pairs added twice add nothing the second time; Remove empties the list', async ({ page }) => {
    await openStep(page, { step: 9, project });
    await expect(page.locator('#kernHead')).toHaveText('Pairs');
    await expect(page.locator('#kernPreview')).toHaveText('AVATAR Today Yoyo');
    await page.click('#kernCommon');
    await expect(page.locator('#kernMsg')).toHaveText(/^Added \d+ pairs, each pulled in by 40\. Adjust them one by one\.$/);
    const first = (await state(page)).kern;
    expect(first.length).toBeGreaterThan(10);
    expect(first.every((k: { v: number }) => k.v === -40)).toBe(true);
    await page.click('#kernCommon');
    await expect(page.locator('#kernMsg')).toHaveText('Draw capitals and lowercase first, then add these.');
    expect((await state(page)).kern).toEqual(first);
    await expect(page.locator('#kernHead')).toHaveText(first.length + ' pairs');
    await page.locator('.kernRow').first().getByRole('button', { name: 'Remove' }).click();
    await expect(page.locator('#kernHead')).toHaveText(first.length - 1 + ' pairs');
  });
});

test('features: refusals, lines, and removing a drawn one takes a second tap', async ({ page }) => {
  const svg = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000"><rect x="100" y="200" width="500" height="500"/></svg>';
  await openStep(page, { step: 10, project: { v: 3, fam: FAM, glyphs: letterGlyphs(['f']) } });
  await expect(page.locator('.kstep.on')).toContainText('None yet. Common ones are fi, fl, ff, ffi and ffl.');
  for (const [typed, said] of [['ﬁ', 'Type two to four letters, like fi.'], ['fiffl', 'Type two to four letters, like fi.']]) {
    await page.fill('#ligIn', typed);
    await page.click('#ligAdd');
    await expect(page.locator('#ligMsg')).toHaveText(said);
  }
  await page.fill('#ligIn', 'fi');
  await page.press('#ligIn', 'Enter');
  await expect(page.locator('.featRow').first()).toContainText('f_i. Replaces fi; draw its letters first.');
  await page.fill('#ligIn', 'fi');
  await page.click('#ligAdd');
  await expect(page.locator('#ligMsg')).toHaveText('That ligature is already here.');
  await page.fill('#altIn', 'ab');
  await page.click('#altAdd');
  await expect(page.locator('#altMsg')).toHaveText('Type one letter.');
  await page.fill('#altIn', 'g');
  await page.click('#altAdd');
  await expect(page.locator('.featRow').nth(1)).toContainText('g alternate');
  await expect(page.locator('.featRow').nth(1)).toContainText('g.ss01. Switched on with stylistic set 1.');
  const ids = (await state(page)).ligs.map((l: { id: string }) => l.id).concat((await state(page)).alts.map((a: { id: string }) => a.id));
  for (const id of ids) expect(id).toMatch(/^[0-9a-z]{7}$/);
  // A pasted drawing for the alternate, then Remove asks twice.
  page.once('dialog', (d) => void d.accept(svg));
  await page.locator('.featRow').nth(1).getByRole('button', { name: 'Paste' }).click();
  await expect(page.locator('.featRow').nth(1).locator('svg.featRow-pic')).toHaveCount(1);
  const rm = page.locator('.featRow').nth(1).locator('[data-remove]');
  await rm.click();
  await expect(rm).toHaveText('Tap again to remove');
  expect((await state(page)).alts).toHaveLength(1);
  await rm.click();
  await expect(page.locator('.featRow')).toHaveCount(1);
  expect((await state(page)).alts).toHaveLength(0);
  // An undrawn ligature goes at once.
  await page.locator('.featRow').first().locator('[data-remove]').click();
  await expect(page.locator('.kstep.on')).toContainText('None yet. A single-story a or a looped g are classic alternates.');
});

test('the family rows are redrawn once per slider run, 180 ms after it', async ({ page }) => {
  // The page's timers run on a clock the test holds still while the keys go in,
  // so a busy machine can't space two presses more than 180 ms apart.
  await page.clock.install();
  await openStep(page, { step: 11, project: { v: 3, fam: FAM, glyphs: letterGlyphs() } });
  const rows = page.locator('#famRows');
  await expect(rows.locator('.famRow')).toHaveCount(4);
  await expect(rows.locator('.famRow-n').nth(2)).toHaveText('Bold, 700');
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  const before = Number(await rows.getAttribute('data-draws'));
  await page.locator('#famDelta-700').focus();
  for (let i = 0; i < 8; i++) await page.keyboard.press('ArrowRight');
  await page.clock.runFor(170);
  expect(Number(await rows.getAttribute('data-draws'))).toBe(before);
  await page.clock.runFor(430);
  await page.clock.resume();
  expect(Number(await rows.getAttribute('data-draws'))).toBe(before + 1);
  expect((await state(page)).fam.delta['700']).toBe(46);
  await expect(page.locator('label:has(#famDelta-700)')).toContainText('Bold: grow outlines by');
  // Weight 300 thinned by 80 with italics at 20 degrees still draws every row.
  await page.click('[data-weight="300"]');
  await page.locator('#famDelta-300').fill('-80');
  await page.locator('#famSlant').fill('20');
  await page.waitForTimeout(500);
  await expect(rows.locator('.famRow')).toHaveCount(6);
  expect((await state(page)).fam).toMatchObject({ weights: [300, 400, 700], slant: 20, delta: { 300: -80 } });
  for (const r of await rows.locator('.famRow path').all()) expect((await r.getAttribute('d'))!.length).toBeGreaterThan(100);
});

test.describe('try and download', () => {
  test('one character left says isn\'t and it; a name with markup and a right-to-left mark is shown as text', async ({ page }) => {
    const name = '<b>Bold</b>\u200F';
    const glyphs = letterGlyphs(['A', 'V']);
    await openStep(page, { step: 13, project: { v: 3, fam: { ...FAM, weights: [400], italic: false }, name, sets: {}, extra: 'AVT', auto: false, glyphs } });
    const sum = page.locator('#trySummary');
    await expect(sum).toContainText('1 of the characters you picked isn\'t drawn yet. Apps will show a standard font for it.');
    await expect(sum.locator('p').first()).toHaveText('<b>Bold</b>\u200F: 1 style (Regular).');
    await expect(sum.locator('b')).toHaveCount(0);
    await expect(page.locator('#download')).toBeEnabled();
    await page.evaluate(() => {
      (window as unknown as { KERNWELL_STEPS?: number[] }).KERNWELL_STEPS = undefined;
      (window as unknown as KW).KERNWELL.go(0);
    });
    await page.fill('#fName', '😀'.repeat(45));
    expect((await state(page)).name).toBe('😀'.repeat(40));
  });

  test('nothing drawn: the download is disabled and the missing characters are listed', async ({ page }) => {
    await openStep(page, { step: 13, project: { v: 3, fam: FAM, tryText: 'abc abc' } });
    await expect(page.locator('#download')).toBeDisabled();
    await expect(page.locator('#tryMissing')).toHaveText('Not in the font yet, so shown in a standard font: a b c');
    await page.click('[data-sample="Numbers"]');
    await expect(page.locator('#tryText')).toHaveValue('0123456789 ½ ¾ ² ³ $1,024.50 €99 £12 ±3° 100%');
  });

  test('start a new font keeps the open one first, then starts on step 0', async ({ page }) => {
    await openStep(page, { step: 13, project: { v: 3, fam: FAM, name: 'Kept Face', glyphs: letterGlyphs(['A']) } });
    await page.click('#tryNew');
    await expect(page.locator('#tryNew')).toHaveText('Tap again for a new font. This one stays in Your fonts.');
    await page.click('#tryNew');
    await expect(page.locator('#toast')).toHaveText('Kept Face is kept in Your fonts.');
    const s = await state(page);
    expect([s.name, s.step, Object.keys(s.glyphs).length]).toEqual(['', 0, 0]);
    const kept = await page.evaluate(async () => (await window.PimLibrary!.all()).map((r) => r.name));
    expect(kept).toContain('Kept Face');
  });

  test('with the library failing, start a new font leaves the font open and says so', async ({ page }) => {
    await page.addInitScript(() => {
      Object.defineProperty(window, 'indexedDB', { value: { open() { throw new Error('broken'); } }, configurable: true });
    });
    await openStep(page, { step: 13, project: { v: 3, fam: FAM, name: 'Open Face', glyphs: letterGlyphs(['A']) } });
    await page.click('#tryNew');
    await page.click('#tryNew');
    await expect(page.locator('#toast')).toHaveText("Couldn't keep this font on this device, so it stays open. Save the project to a file first.");
    await page.waitForTimeout(200);
    const s = await state(page);
    expect([s.name, s.step, Object.keys(s.glyphs)]).toEqual(['Open Face', 13, ['65']]);
    await expect(page.locator('#toast')).not.toContainText('is kept in Your fonts');
  });
});

test('lines and spacing: the sliders set the project, the template follows the lines, monospacing swaps the sliders', async ({ page }) => {
  await openStep(page, { step: 3, project: { v: 3, name: 'Line Test', fam: FAM, glyphs: letterGlyphs() } });
  await page.locator('#line-x').fill('460');
  await page.locator('#line-desc').fill('-250');
  expect((await state(page)).m).toEqual({ asc: 800, cap: 700, x: 460, desc: -250 });
  await expect(page.locator('.linesDia')).toContainText('x-height 460');
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#templateBtn')]);
  expect(file.suggestedFilename()).toBe('LineTest-template.svg');
  const text = readFileSync((await file.path())!, 'utf8');
  expect(text).toContain('viewBox="0 0 1000 1050"');
  await page.evaluate(() => (window as unknown as KW).KERNWELL.go(8));
  await expect(page.locator('#sideW')).toBeVisible();
  await page.click('#monoSw');
  await expect(page.locator('#monoW')).toBeVisible();
  await expect(page.locator('#sideW')).toHaveCount(0);
  await page.locator('#monoW').fill('700');
  expect([(await state(page)).mono, (await state(page)).monoW]).toEqual([true, 700]);
  await page.getByRole('button', { name: 'Numbers' }).click();
  await expect(page.locator('#spaceSample')).toHaveText('0123456789 1,024.50');
  expect((await state(page)).spaceSample).toBe(2);
});

test('the last step: feature chips switch the preview, the size, the formats, the project file and the motion sheet', async ({ page }) => {
  await openStep(page, { step: 13, project: { v: 3, name: 'Chip Face', fam: FAM, glyphs: letterGlyphs(), ligs: [{ id: 'abcdefg', seq: [102, 105], g: null }], alts: [{ id: 'hijklmn', cp: 97, g: null }] } });
  await expect(page.locator('#tryText')).toHaveCSS('font-family', /FB Preview/, { timeout: 15000 });
  await page.click('[data-feature="ss01"]');
  await expect(page.locator('#tryText')).toHaveCSS('font-feature-settings', /"ss01"( 1)?/);
  expect((await state(page)).ss01).toBe(true);
  await page.click('[data-feature="liga"]');
  await expect(page.locator('#tryText')).toHaveCSS('font-feature-settings', /"liga" 0/);
  await page.locator('#trySize').fill('120');
  await expect(page.locator('#tryText')).toHaveCSS('font-size', '120px');
  await expect(page.locator('#fmt-otf')).toBeDisabled();
  await page.click('#fmt-web');
  expect((await state(page)).fmt).toEqual({ ttf: true, web: false, ufo: false, hint: true });
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#trySave')]);
  expect(file.suggestedFilename()).toBe('ChipFace-project.json');
  await page.click('#tryMove');
  await expect(page.locator('#motionSheet')).toBeVisible();
});
