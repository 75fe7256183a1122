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

test('the reference card floats below its button, or above when there is no room, and closes every way', async ({ page }) => {
  const post = page.locator('[data-post="tools-0004"]');
  const open = post.getByRole('button', { name: 'Sources' });
  const card = page.getByRole('dialog', { name: 'Reference bank' });
  const place = async () => {
    const [b, c] = [(await open.boundingBox())!, (await card.boundingBox())!];
    return { below: c.y >= b.y + b.height, above: c.y + c.height <= b.y, width: c.width };
  };
  await open.evaluate((b) => b.scrollIntoView({ block: 'start' }));
  await open.click();
  await expect(card).toBeFocused();
  await expect(card).toContainText('The rest of the story, from the sources.');
  await expect(card.getByRole('link', { name: 'Drawing good paths' })).toHaveAttribute('href', 'https://glyphsapp.com/learn/drawing-good-paths');
  expect(await place()).toMatchObject({ below: true });
  expect((await place()).width).toBeLessThanOrEqual(360);
  await page.keyboard.press('Escape');
  await expect(card).toHaveCount(0);
  await expect(open).toBeFocused();

  // At the window's foot the card goes above; its close button, a press elsewhere and a resize close it.
  await open.evaluate((b) => b.scrollIntoView({ block: 'end' }));
  await open.click();
  expect(await place()).toMatchObject({ above: true });
  await card.getByRole('button', { name: 'Close' }).click();
  await expect(card).toHaveCount(0);
  await expect(open).toHaveAttribute('aria-expanded', 'false');
  await open.click();
  await page.locator('h1').click();
  await expect(card).toHaveCount(0);
  await open.click();
  await page.setViewportSize({ width: 1000, height: 700 });
  await expect(card).toHaveCount(0);
});

test('each visual is drawn in the house font its post names', async ({ page }) => {
  // The paths of a word as the motion engine draws it in one house font, without their ids.
  const paths = (word: string, font: string) =>
    page.evaluate(([w, f]) => {
      const M = window.PimMotion!;
      const src = M.houseSource(f);
      if (!src) return null;
      const svg = new DOMParser().parseFromString(M.still(M.layout(w, src)), 'text/html').querySelector('svg')!;
      return [...svg.querySelectorAll('path')].map((p) => p.getAttribute('d'));
    }, [word, font]);
  const shown = (id: string) => page.locator(`[data-post="${id}"] .fd-visual path`).evaluateAll((ps) => ps.map((p) => p.getAttribute('d')));
  const textura = await paths('Mm', 'textura');
  expect(textura).not.toBeNull();
  expect(textura).not.toEqual(await paths('Mm', 'display'));
  expect(await shown('history-0002')).toEqual(textura);
  expect(await shown('tools-0004')).toEqual(await paths('ab', 'nib'));
});

test.describe('by touch', () => {
  test.use({ hasTouch: true });

  /** Touch points in pad units, on the page's clock; `cancel` ends the last stroke with a cancel. */
  async function touch(page: Page, id: string) {
    const pad = page.locator(`[data-post="${id}"] .fd-pad`);
    await pad.scrollIntoViewIfNeeded();
    const box = (await pad.boundingBox())!;
    const cdp = await page.context().newCDPSession(page);
    const at = (p: [number, number], n: number) => ({ x: box.x + (p[0] * box.width) / 100, y: box.y + (p[1] * box.height) / 100, id: n });
    const send = (type: 'touchStart' | 'touchMove' | 'touchEnd' | 'touchCancel', points: ReturnType<typeof at>[]) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    return { at, send };
  }

  test('a second finger adds nothing to the stroke under way; a cancelled stroke is dropped, never judged', async ({ page }) => {
    const id = 'history-0002';
    const post = page.locator(`[data-post="${id}"]`);
    const { at, send } = await touch(page, id);
    // One finger draws a heart while another drags straight across the pad.
    await send('touchStart', [at(HEART[0], 1)]);
    await send('touchStart', [at(HEART[0], 1), at([5, 5], 2)]);
    for (let i = 1; i < HEART.length; i++) {
      await send('touchMove', [at(HEART[i], 1), at([5 + (90 * i) / HEART.length, 5], 2)]);
      await page.clock.runFor(20);
    }
    await expect(post.locator('.fd-ink polyline')).toHaveCount(1);
    await send('touchEnd', [at([95, 5], 2)]);
    await send('touchEnd', []);
    await page.clock.runFor(600);
    await expect(post.locator('.fd-reacted')).toBeVisible();

    // A stroke cancelled halfway: no ink left, no tip, no miss counted.
    const other = 'language-0005';
    const t = await touch(page, other);
    await t.send('touchStart', [t.at(OPEN_HEART[0], 1)]);
    for (const p of OPEN_HEART.slice(1, 12)) {
      await t.send('touchMove', [t.at(p, 1)]);
      await page.clock.runFor(20);
    }
    await t.send('touchCancel', []);
    await page.clock.runFor(600);
    const pad = page.locator(`[data-post="${other}"]`);
    await expect(pad.locator('.fd-ink polyline')).toHaveCount(0);
    await expect(pad.locator('.fd-tip')).toHaveText('');
    expect(await page.evaluate((k) => JSON.parse(localStorage.getItem('kernwell:feed-rest') ?? '{}')[k] ?? null, other)).toBeNull();
    // A whole heart, then a stroke cancelled: the heart alone is judged.
    await t.send('touchStart', [t.at(HEART[0], 1)]);
    for (const p of HEART.slice(1)) {
      await t.send('touchMove', [t.at(p, 1)]);
      await page.clock.runFor(20);
    }
    await t.send('touchEnd', []);
    await t.send('touchStart', [t.at([10, 90], 1)]);
    await t.send('touchMove', [t.at([60, 95], 1)]);
    await t.send('touchCancel', []);
    await page.clock.runFor(600);
    await expect(pad.locator('.fd-reacted')).toBeVisible();
  });
});
