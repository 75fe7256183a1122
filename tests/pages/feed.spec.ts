// The daily edition: a heart drawn with the mouse reacts and survives a
// reload; five bad hearts rest the pad for 30 seconds, five more lock it
// until two other posts got reactions (on the page's own clock); pictures.
import { test, expect, type Page } from '@playwright/test';
import { LIGHTS, openIn } from './page-list';

/** Draws strokes (pad units) on a post's pad, the page's clock running between points. */
async function draw(page: Page, id: string, strokes: [number, number][][]) {
  const pad = page.locator(`[data-post="${id}"] .fd-pad`);
  await pad.scrollIntoViewIfNeeded();
  const box = (await pad.boundingBox())!;
  const to = (x: number, y: number) => [box.x + (x * box.width) / 100, box.y + (y * box.height) / 100] as const;
  for (const st of strokes) {
    await page.mouse.move(...to(...st[0]));
    await page.mouse.down();
    for (const p of st.slice(1)) {
      await page.mouse.move(...to(...p));
      await page.clock.runFor(20);
    }
    await page.mouse.up();
  }
  await page.clock.runFor(600);
}

const arc = (cx: number, cy: number, r: number, a0: number, a1: number, n: number): [number, number][] =>
  Array.from({ length: n }, (_, i) => {
    const a = a0 + ((a1 - a0) * i) / (n - 1);
    return [cx + r * Math.cos(a), cy + r * Math.sin(a)];
  });
const HEART: [number, number][] = [[50, 88], [32, 66], [14, 46], ...arc(30, 34, 20, 0.8 * Math.PI, 2 * Math.PI, 14), ...arc(70, 34, 20, Math.PI, 2.2 * Math.PI, 14), [68, 66], [50, 88]];
const OPEN_HEART = HEART.slice(0, -6);

test.beforeEach(async ({ page }) => {
  await page.clock.install({ time: new Date('2026-12-13T10:00:00') });
  await page.goto('/feed.html');
  await expect(page.locator('html')).toHaveAttribute('data-feed-ready', '1');
});

test('the edition shows at once; a heart drawn with the mouse reacts and stays for the day', async ({ page }) => {
  await expect(page.locator('#fdDate')).toHaveText('Sunday, December 13');
  await expect(page.locator('#fdCount')).toHaveText('5 posts today');
  await expect(page.locator('.fd-kata')).toHaveText(["Today's kata"]);
  await expect(page.locator('[data-post="quote-0003"] .fd-attr')).toHaveText('After Beatrice Warde, 1930');
  await expect(page.locator('.fd-visual svg').first()).toBeVisible();
  await draw(page, 'history-0002', [HEART]);
  const post = page.locator('[data-post="history-0002"]');
  await expect(post.locator('.fd-reacted')).toHaveText('You reacted. Comments are open.');
  await expect(post.locator('.fd-comments')).toContainText('Comments open once the feed is on accounts.');
  await expect(post.locator('.fd-landed')).toHaveCount(1);
  expect(await page.evaluate(() => [JSON.parse(localStorage.getItem('kernwell:feed')!).r, localStorage.getItem('kernwell:reacts')])).toEqual([{ 'history-0002': 'heart' }, '1']);
  await page.reload();
  await expect(page.locator('[data-post="history-0002"] .fd-reacted')).toBeVisible();
  await page.locator('[data-post="quote-0003"] .fd-button').click();
  await expect(page.locator('[data-post="quote-0003"] .fd-reacted')).toBeVisible();
});

test('five bad hearts rest the pad for 30 seconds; five more lock it until two other posts got reactions', async ({ page }) => {
  const id = 'language-0005';
  const tip = page.locator(`[data-post="${id}"] .fd-tip`);
  await draw(page, id, [OPEN_HEART]);
  await expect(tip).toHaveText('Nearly a heart. Bring the end back to where you started, so it closes.');
  for (let i = 0; i < 4; i++) await draw(page, id, [OPEN_HEART]);
  await expect(tip).toHaveText(/^Rest your hand\. Back in (30|29) seconds\.$/);
  await page.clock.runFor(10_000);
  await expect(tip).toHaveText(/^Rest your hand\. Back in (20|19) seconds\.$/);
  await draw(page, id, [HEART]);
  await expect(page.locator(`[data-post="${id}"] .fd-reacted`)).toBeHidden();
  await page.clock.runFor(21_000);
  await expect(tip).toHaveText('');
  for (let i = 0; i < 5; i++) await draw(page, id, [OPEN_HEART]);
  await expect(tip).toHaveText('This one can wait. Read on, react to a couple of others, and it will be ready again.');
  await page.locator('[data-post="kata-0001"] .fd-button').click();
  await draw(page, id, [HEART]);
  await expect(page.locator(`[data-post="${id}"] .fd-reacted`)).toBeHidden();
  await page.locator('[data-post="tools-0004"] .fd-button').click();
  await draw(page, id, [HEART]);
  await expect(page.locator(`[data-post="${id}"] .fd-reacted`)).toBeVisible();
  expect(await page.evaluate((k) => JSON.parse(localStorage.getItem('kernwell:feed-rest')!)[k] ?? null, id)).toBeNull();
});

test('pictures of the edition in the three lights', async ({ browser }) => {
  for (const light of LIGHTS) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 }, reducedMotion: 'reduce' });
    const page = await ctx.newPage();
    await openIn(page, '/feed.html', light);
    await page.screenshot({ path: `docs/feed/feed-${light}.png`, fullPage: true });
    await ctx.close();
  }
});

test('a line answered with a glyph by keyboard, kept for the day', async ({ page }) => {
  const line = page.locator('[data-post="tools-0004"] .fd-line').nth(1);
  await expect(line).toHaveText('Keep the handles there flat or upright.');
  await line.focus();
  await page.keyboard.press('Enter');
  await expect(page.locator('.fd-pop button').first()).toBeFocused();
  await page.keyboard.press('ArrowLeft');
  await expect(page.locator('.fd-pop button[data-glyph="underline"]')).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(line).toBeFocused();
  await page.keyboard.press(' ');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await expect(page.locator('.fd-pop')).toHaveCount(0);
  await expect(line).toBeFocused();
  await page.reload();
  await expect(page.locator('[data-post="tools-0004"] .fd-answer')).toHaveAttribute('data-glyph', 'star');
});
