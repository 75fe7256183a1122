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
    // Storage refusing a write: said plainly, and what was typed stays in the field
    await page.evaluate(() => { Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); }; });
    await page.locator('#pfName').fill('Grace Hopper');
    await expect(page.locator('#pfSays')).toContainText('could not be kept on this computer');
    await page.locator('#pfName').blur();
    await expect(page.locator('#pfName')).toHaveValue('Grace Hopper');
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
    // With the maker every site page carries, ?face=1 opens it once the page is in, and so does the button
    const page2 = await page.context().newPage();
    await page2.goto('/profile.html?face=1');
    const dialog = page2.locator('dialog.avm');
    await expect(dialog).toBeVisible();
    await page2.keyboard.press('Escape');
    await expect(dialog).toHaveCount(0);
    await page2.locator('#pfMake').click();
    await expect(dialog).toBeVisible();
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

test('sign-in and sign-up: no input of any kind, and a sign-in fragment leaves the address and is never stored', async ({ page }) => {
  const cases = [
    ['/signin.html#access_token=SECRET-aaa&token_type=bearer&expires_in=3600', '/signin.html'],
    ['/signup.html#error=access_denied&error_description=SECRET-bbb', '/signup.html'],
    // Another page hands the fragment to the sign-up page, which drops it
    ['/values.html#access_token=SECRET-ccc&refresh_token=SECRET-ddd', '/signup.html'],
  ];
  for (const [from, to] of cases) {
    await page.goto(from);
    await expect(page).toHaveURL((u) => u.pathname === to && u.hash === '');
    await page.waitForLoadState('load');
    // No input at all, not even Pim's chat line, which every other page carries
    await expect(page.locator('input, textarea, select, form, [contenteditable]:not([contenteditable="false"])')).toHaveCount(0);
    await expect(page.locator('input[type="password"], input[type="email"], [autocomplete~="username"], [autocomplete~="email"], [autocomplete*="password"]')).toHaveCount(0);
    await expect(page.locator('.ac-list li')).toHaveCount(6);
    await expect(page.locator('main a[href="profile.html"]')).toBeVisible();
    const kept = await page.evaluate(() => {
      const all: string[] = [location.href, JSON.stringify(history.state)];
      for (const s of [localStorage, sessionStorage]) for (let i = 0; i < s.length; i++) all.push(s.key(i)!, s.getItem(s.key(i)!) ?? '');
      return all.join('\n');
    });
    expect(kept).not.toContain('SECRET');
  }
  // Going back does not bring the token back either
  await page.goBack();
  expect(page.url()).not.toContain('SECRET');
});

test('values: the commitment nearest the middle is at full strength and the rest dim, until the last is in', async ({ page }) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto('/values.html');
  const items = page.locator('[data-dim]');
  await expect(items).toHaveCount(6);
  const dimmed = () => items.evaluateAll((els) => els.map((e) => e.classList.contains('dim')));
  for (const i of [0, 2, 4]) {
    await items.nth(i).evaluate((e) => e.scrollIntoView({ block: 'center' }));
    await expect.poll(dimmed).toEqual([0, 1, 2, 3, 4, 5].map((j) => j !== i));
  }
  await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
  await expect.poll(dimmed).toEqual([false, false, false, false, false, false]);
});

test('values: the sticker "The rules" is earned after 8000 ms on the page, not before', async ({ page }) => {
  await page.clock.install();
  await page.goto('/values.html');
  await page.waitForLoadState('load');
  const earned = () => page.evaluate(() => Object.keys(JSON.parse(localStorage.getItem('kernwell:stickers') || '{}')));
  await page.clock.runFor(7500);
  expect(await earned()).not.toContain('rubric');
  await page.clock.runFor(4000);
  await expect.poll(earned).toContain('rubric');
});

test('licences: ten, each with its stable anchor, and the eight uses priced from the guide', async ({ page }) => {
  await page.goto('/licenses.html');
  const cards = page.locator('[data-licence]');
  expect(await cards.evaluateAll((els) => els.map((e) => e.id))).toEqual([
    'lic-personal', 'lic-desktop', 'lic-products', 'lic-brand', 'lic-web', 'lic-app', 'lic-broadcast', 'lic-publication', 'lic-ofl', 'lic-custom',
  ]);
  for (const id of ['personal', 'desktop', 'web']) await expect(page.locator(`#lic-${id} .lc-prices li`).first()).toBeVisible();
  await expect(page.locator('#lic-personal .lc-prices')).toHaveText(/One person\s*Free, or \$16/);
  await expect(page.locator('#lic-web .lc-prices li')).toHaveText([/10,000.*\$40/, /100,000.*\$100/, /1 million.*\$250/]);
  await expect(page.locator('#lic-ofl .lc-prices')).toHaveCount(0);
  // Every index link leads to a licence on the page
  for (const href of await page.locator('.lc-index a').evaluateAll((as) => as.map((a) => a.getAttribute('href')))) {
    await expect(page.locator(href!)).toHaveCount(1);
  }
});

test('pricing: free to finish a font, the comparison names no price, and the guide answers its base', async ({ page }) => {
  await page.goto('/pricing.html');
  await expect(page.locator('main')).toContainText('Everything you need to finish a font is free.');
  await expect(page.locator('#compare tbody tr').first()).toBeVisible();
  expect(await page.locator('#compare').innerText()).not.toMatch(/[$€£]\s*\d/);
  await page.locator('#calcBase').fill('1000');
  await expect(page.locator('[data-calc-base]')).toHaveText('$1,000');
  await expect(page.locator('[data-calc] tbody tr').nth(10)).toContainText('$6,250');
});

test('download on the web: each platform with the package latest.json names; only https packages; a missing file is said', async ({ page }) => {
  await page.route('**/downloads/latest.json', (r) => r.fulfill({
    contentType: 'application/json',
    body: JSON.stringify({ version: '0.4.2', platforms: {
      'linux-x86_64-bin': { url: 'https://example.com/rel/kernwell-0.4.2-linux-x86_64', signature: 'x' },
      'windows-x86_64': { url: 'http://example.com/rel/kernwell-0.4.2.msi', signature: 'x' },
      'darwin-aarch64': { url: 'https://example.com/rel/kernwell%200.4.2.dmg', signature: 'x' },
    } }),
  }));
  await page.goto('/download.html');
  await expect(page.locator('#dlLatest')).toHaveText('The newest release is version 0.4.2.');
  await expect(page.locator('[data-platform="linux"] .dl-pkg')).toHaveText('kernwell-0.4.2-linux-x86_64');
  await expect(page.locator('[data-platform="linux"] a.dl-get')).toHaveAttribute('href', 'https://example.com/rel/kernwell-0.4.2-linux-x86_64');
  await expect(page.locator('[data-platform="macos"] .dl-pkg')).toHaveText('kernwell 0.4.2.dmg');
  await expect(page.locator('[data-platform="windows"] .dl-pkg')).toHaveText('Not in this release.');
  await expect(page.locator('[data-platform="windows"] a')).toHaveCount(0);
  await expect(page.locator('#dlHere')).toBeHidden();

  await page.unroute('**/downloads/latest.json');
  await page.goto('/download.html');
  await expect(page.locator('#dlLatest')).toContainText('could not be found just now');
});

test('download in the application: the running version and a waiting update, without ever putting it in', async ({ page }) => {
  await page.addInitScript(() => {
    const asked: string[] = [];
    (window as unknown as { asked: string[] }).asked = asked;
    // The bridge marks the root before the page's scripts run
    document.addEventListener('readystatechange', () => document.documentElement.setAttribute('data-shell', 'desktop'), { once: true });
    Object.defineProperty(window, '__KERNWELL__', { value: { core: { invoke: async (name: string) => {
      asked.push(name);
      if (name === 'app_version') return '0.4.1';
      if (name === 'update_state') return { version: '0.4.2' };
      throw new Error('not here');
    } } } });
  });
  await page.goto('/download.html');
  await expect(page.locator('#dlVersion')).toHaveText('0.4.1');
  await expect(page.locator('#dlUpdate')).toHaveText(/Version 0\.4\.2 is ready\. Restart from the tab bar/);
  await expect(page.locator('#dlWeb')).toBeHidden();
  expect(await page.evaluate(() => (window as unknown as { asked: string[] }).asked.sort())).toEqual(['app_version', 'update_state']);
});

test('no request leaves the site, from any page of the build, with a face set in an open family', async ({ page, baseURL }) => {
  test.setTimeout(20 * 60_000);
  const own = new URL(baseURL!).origin;
  const outside: string[] = [];
  const errors: string[] = [];
  let at = '';
  await page.context().route('**/*', (r) => {
    const u = r.request().url();
    if (u.startsWith(own + '/') || u.startsWith('data:') || u.startsWith('blob:')) return r.continue();
    outside.push(`${at}: ${u}`);
    return r.abort();
  });
  page.on('websocket', (ws) => outside.push(`${at}: ${ws.url()}`));
  page.on('pageerror', (e) => errors.push(`${at}: ${e.message}`));
  await page.addInitScript(() => {
    localStorage.setItem('kernwell:avatar', JSON.stringify({ v: 4, font: 'Lora', wt: 700, hair: 4 }));
    localStorage.setItem('kernwell:profile', JSON.stringify({ name: 'Ada', handle: 'ada' }));
    localStorage.setItem('kernwell:desktop:welcomed', '1');
  });
  const pages = builtPages();
  expect(pages).toEqual(expect.arrayContaining(['/profile.html', '/signin.html', '/signup.html', '/download.html', '/licenses.html']));
  for (const path of pages) {
    at = path;
    await page.goto(path);
    await page.waitForLoadState('load');
    // Lazy parts (open families near the screen, the face's fonts) ask as they come into view
    await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
    await page.waitForLoadState('networkidle');
  }
  expect(outside).toEqual([]);
  expect(errors).toEqual([]);
});

test('the licences lesson runs on the licences page, on the eight uses and then the Open Font License', async ({ page }) => {
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto('/licenses.html?tour=licenses');
  const card = page.locator('.tour-card');
  await expect(card).toContainText('What you may do');
  await expect(page.locator('#lic-uses')).toBeInViewport({ ratio: 0.1 });
  await card.getByRole('button', { name: 'Next' }).click();
  await expect(card).toContainText('Open fonts');
  await expect(page.locator('#lic-ofl')).toBeInViewport();
  await card.getByRole('button', { name: 'Finish' }).click();
  await expect.poll(() => page.evaluate(() => localStorage.getItem('kernwell:ledger') ?? '')).toContain('licenses');
});
