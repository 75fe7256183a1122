import { expect, test } from '@playwright/test';
import type { LibWin } from './library-support';

// The library's own pages: live headings drawn by /kernwell.js, and the docs.

test('library.html draws its headings and words with kernwell.js, without a warning', async ({ page }) => {
  const warnings: string[] = [];
  const errors: string[] = [];
  page.on('console', (m) => { if (m.type() === 'warning' || m.type() === 'error') warnings.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.route('https://fonts.googleapis.com/**', (r) => r.fulfill({ status: 200, contentType: 'text/css', body: '' }));
  await page.goto('/library.html');
  const hero = page.locator('h1[data-pim="write"]');
  await expect(hero.locator('svg g.L')).toHaveCount('kernwell.js'.length);
  await expect(hero).toHaveAttribute('aria-label', 'kernwell.js');
  expect(await hero.locator('svg').getAttribute('aria-hidden')).toBe('true');
  // Every heading and word is drawn once it has come into view.
  const live = page.locator('[data-pim],[data-pim-on]');
  const n = await live.count();
  for (let i = 0; i < n; i++) {
    const el = live.nth(i);
    await el.evaluate((e) => e.scrollIntoView({ block: 'center' }));
    await expect(el.locator('svg').first()).toBeAttached();
    const label = await el.getAttribute('aria-label');
    expect(label && label.length > 0).toBe(true);
  }
  // 3D recipes draw letter boxes; a shadow draws the word behind.
  await expect(page.locator('[data-pim="swing-in"] .pim-box')).toHaveCount(5);
  await expect(page.locator('[data-pim="echo-in"] .pim-shadow')).toHaveCount(1);
  // An answer fires by the keyboard.
  const fired = page.evaluate(() => new Promise<string>((res) => document.addEventListener('pim:fire', (e) => res((e as CustomEvent).detail.when), { once: true })));
  await page.locator('[data-pim-on="click:shiver"]').focus();
  await page.keyboard.press('Enter');
  expect(await fired).toBe('click');
  expect(warnings.filter((w) => !/Failed to load resource/.test(w))).toEqual([]);
  expect(errors).toEqual([]);
});

test('docs.html lists the attributes and events in place of a placeholder', async ({ page }) => {
  await page.goto('/docs.html');
  await expect(page.locator('main')).not.toContainText('Coming soon');
  const attrs = await page.locator('#kdAttrs + .kd-table tbody td:first-child').allTextContents();
  for (const a of ['data-pim', 'data-pim-recipe', 'data-pim-font', 'data-pim-shadow', 'data-pim-on', 'data-pim-input', 'data-pim-play', 'data-pim-motion']) {
    expect(attrs.join(' ')).toContain(a);
  }
  const events = await page.locator('#kdEvents + .kd-table tbody td:first-child').allTextContents();
  expect(events.join(' ')).toMatch(/hover.*press.*click.*dbl.*hold.*drag.*focus.*view.*open.*key-.*every-/s);
  await expect(page.locator('#kdFire + p + .kd-table')).toContainText('via');
});

test('every example on docs.html works when pasted into a blank page, and the recipe list is the market\'s', async ({ page, context }) => {
  await page.goto('/docs.html');
  const examples = await page.locator('pre[data-example]').evaluateAll((pres) =>
    pres.map((p) => ({ kind: (p as HTMLElement).dataset.example!, path: (p as HTMLElement).dataset.path ?? '', text: p.textContent! })));
  expect(examples.filter((e) => e.kind === 'html').length).toBeGreaterThanOrEqual(7);
  const listed = await page.locator('#kdRecipeList tbody td:first-child').allTextContents();
  for (const e of examples.filter((x) => x.kind === 'file')) {
    await context.route(`**${e.path}`, (r) => r.fulfill({ contentType: 'application/json', body: e.text }));
  }
  await context.route('https://fonts.googleapis.com/**', (r) => r.fulfill({ status: 200, contentType: 'text/css', body: '' }));
  const failures: string[] = [];
  for (const [n, e] of examples.filter((x) => x.kind === 'html').entries()) {
    const tab = await context.newPage();
    const said: string[] = [];
    tab.on('console', (m) => {
      if (m.type() === 'warning' || (m.type() === 'error' && !/Failed to load resource/.test(m.text()))) said.push(m.text());
    });
    tab.on('pageerror', (err) => said.push(err.message));
    const name = `/docs-example-${n}.html`;
    const body = e.text.replace('https://kernwell.app/kernwell.js', '/kernwell.js');
    await tab.route(`**${name}`, (r) => r.fulfill({ contentType: 'text/html', body: `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>mine</title></head><body>${body}</body></html>` }));
    await tab.goto(name);
    await tab.waitForFunction(() => document.readyState === 'complete' && !!(window as unknown as LibWin).kernwell);
    const drawn = await tab.evaluate(async () => {
      const k = (window as unknown as LibWin).kernwell;
      const words = [...document.querySelectorAll('[data-pim],[data-pim-on],[data-pim-recipe],[data-pim-shadow],.pim-mounted')];
      const timeout = new Promise<null>((r) => setTimeout(() => r(null), 5000));
      return Promise.all(words.map(async (w) => ((await Promise.race([k.ready(w), timeout])) ?? []).length));
    });
    if (!drawn.length || drawn.some((c) => c === 0)) failures.push(`example ${n + 1}: letters drawn ${JSON.stringify(drawn)}\n${e.text}`);
    if (said.length) failures.push(`example ${n + 1} said: ${said.join(' | ')}`);
    if (n === 0) expect(listed.sort()).toEqual(await tab.evaluate(() => (window as unknown as LibWin).kernwell.recipes().map((r) => r.id).sort()));
    await tab.close();
  }
  expect(failures).toEqual([]);
});
