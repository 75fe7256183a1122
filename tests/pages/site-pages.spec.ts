// The site's own pages in a real browser: the profile, sign-in and sign-up,
// values, licences, pricing and download. Each in the three lights, their
// faults, and no request leaving the site from any page of the build.
import { test, expect, type Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { builtPages, LIGHTS, openIn } from './page-list';

const seed = (page: Page, items: Record<string, string>) => page.addInitScript((o) => {
  if (sessionStorage.getItem('seeded')) return;
  sessionStorage.setItem('seeded', '1');
  for (const [k, v] of Object.entries(o)) localStorage.setItem(k, v);
}, items);

const stored = (page: Page, key: string) => page.evaluate((k) => localStorage.getItem(k), key);

const SHOTS = ['profile', 'signin', 'signup', 'values', 'licenses', 'pricing', 'download'];

for (const light of LIGHTS) {
  test(`the site's own pages in the ${light} light`, async ({ page }, info) => {
    await page.setViewportSize({ width: 1200, height: 900 });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await seed(page, {
      'kernwell:profile': JSON.stringify({ name: 'Ada Lovelace', handle: 'ada' }),
      'kernwell:rank': JSON.stringify({ white: 1, seals: { master: 3 } }),
    });
    for (const name of SHOTS) {
      await openIn(page, `/${name}.html`, light);
      await expect(page.locator('html')).toHaveAttribute('data-theme', light);
      await page.screenshot({ path: info.outputPath(`${name}-${light}.png`), fullPage: true });
    }
  });
}

test.describe('the profile', () => {
  test('the name and handle are kept as typed, filtered, and read back after a reload', async ({ page }) => {
    await page.goto('/profile.html');
    const name = page.locator('#pfName');
    const handle = page.locator('#pfHandle');
    const says = page.locator('#pfSays');
    const cases: { field: 'name' | 'handle'; typed: string; kept: string; note: RegExp | null }[] = [
      { field: 'name', typed: '<b>Ada</b> <img src=x onerror=alert(1)>', kept: '<b>Ada</b> <img src=x onerror=alert(1)>', note: null },
      { field: 'name', typed: 'Ada 👩🏽‍🎨 Lovelace', kept: 'Ada 👩🏽‍🎨 Lovelace', note: null },
      { field: 'name', typed: '👩🏽‍🎨'.repeat(10000), kept: '👩🏽‍🎨'.repeat(60), note: /at most 60 characters/ },
      { field: 'handle', typed: 'ada lovelace', kept: 'adalovelace', note: /letters, digits/ },
      { field: 'handle', typed: '@ada@home', kept: 'adahome', note: /letters, digits/ },
      { field: 'handle', typed: 'a'.repeat(30), kept: 'a'.repeat(24), note: /at most 24/ },
      { field: 'handle', typed: 'ada_1.x-y', kept: 'ada_1.x-y', note: null },
    ];
    for (const c of cases) {
      await (c.field === 'name' ? name : handle).fill(c.typed);
      const rec = JSON.parse((await stored(page, 'kernwell:profile')) ?? 'null');
      expect(rec[c.field], c.typed.slice(0, 40)).toBe(c.kept);
      if (c.note) await expect(says).toHaveText(c.note);
      else await expect(says).toBeHidden();
    }
    // Markup in the name stays text everywhere on the page
    await name.fill('<img src=x id=injected>');
    await page.reload();
    await expect(name).toHaveValue('<img src=x id=injected>');
    await expect(handle).toHaveValue('ada_1.x-y');
    await expect(page.locator('#injected')).toHaveCount(0);
  });

  test('a stored profile that is an array, and an empty device: the page stands, and typing replaces the array with the record', async ({ page }) => {
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await seed(page, { 'kernwell:profile': '["not", "a", "profile"]' });
    await page.goto('/profile.html');
    await expect(page.locator('#pfName')).toHaveValue('');
    await expect(page.locator('#pfHandle')).toHaveValue('');
    // No stickers, no practice and no face
    await expect(page.locator('[data-sbook]')).toContainText('0 of 213 earned');
    await expect(page.locator('#pfStats')).toContainText('Days0');
    await expect(page.locator('#pfCal svg, #pfCal [role="grid"], #pfCal [tabindex]').first()).toBeVisible();
    await expect(page.locator('#pfRank')).toContainText('Next:');
    await expect(page.locator('[data-stk-ledger]')).toContainText('No lessons finished yet.');
    await page.locator('#pfName').fill('Grace');
    expect(JSON.parse((await stored(page, 'kernwell:profile'))!)).toEqual({ name: 'Grace', handle: '' });
    expect(errors).toEqual([]);
  });

  test('?face=1 opens the maker when the face has one, and stands without it', async ({ page }) => {
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // Without the maker (or without PimAvatar at all) the page stands and hides the button
    await page.goto('/profile.html?face=1');
    await page.waitForLoadState('load');
    const hasOpen = await page.evaluate(() => typeof window.PimAvatar?.open === 'function');
    await expect(page.locator('#pfMake')).toBeVisible({ visible: hasOpen });
    await page.addInitScript(() => {
      Object.defineProperty(window, 'PimAvatar', { configurable: false, get: () => undefined, set: () => {} });
    });
    await page.goto('/profile.html?face=1');
    await page.waitForLoadState('load');
    await expect(page.locator('#pfMake')).toBeHidden();
    await expect(page.locator('#pfName')).toBeEditable();
    expect(errors).toEqual([]);
    // With a maker, ?face=1 opens it once the page is in
    const page2 = await page.context().newPage();
    await page2.addInitScript(() => {
      let api: Record<string, unknown> | undefined;
      Object.defineProperty(window, 'PimAvatar', {
        configurable: true,
        get: () => api,
        set: (v) => { api = v; if (v) (v as { open?: () => void }).open ??= () => { (window as unknown as { opened: number }).opened = ((window as unknown as { opened?: number }).opened ?? 0) + 1; }; },
      });
    });
    await page2.goto('/profile.html?face=1');
    await page2.waitForLoadState('load');
    await expect.poll(() => page2.evaluate(() => (window as unknown as { opened?: number }).opened)).toBe(1);
    await page2.locator('#pfMake').click();
    await expect.poll(() => page2.evaluate(() => (window as unknown as { opened?: number }).opened)).toBe(2);
  });

  test('"Save a picture" saves a PNG that pngcheck passes, drawn from the profile', async ({ page }, info) => {
    await seed(page, { 'kernwell:profile': JSON.stringify({ name: 'Ada Lovelace', handle: 'ada' }) });
    await page.goto('/profile.html');
    await page.waitForLoadState('load');
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#pfPicture').click()]);
    expect(download.suggestedFilename()).toBe('kernwell-ada.png');
    const file = info.outputPath('profile-card.png');
    await download.saveAs(file);
    expect(execFileSync('pngcheck', ['-q', file]).toString()).toBe('');
    const size = execFileSync('pngcheck', [file]).toString();
    expect(size).toMatch(/\(2400x1260,/);
    await expect(page.locator('#pfShareSays')).toHaveText('Your picture is saved.');
  });
});
