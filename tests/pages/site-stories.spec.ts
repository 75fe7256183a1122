// The story "How a letter becomes a font": every step shows its own stage,
// finished at once with reduced motion and at the end of its motion without;
// the story is `live` only while its stage is pinned.
import { expect, test, type Page } from '@playwright/test';

const STEPS = ['stroke', 'outline', 'spacing', 'kerning', 'word'] as const;

/** What a shown stage looks like at rest: for each step, values read from its pictures. */
async function restingState(page: Page, step: string) {
  await expect(page.locator('[data-stage]')).toHaveAttribute('data-at', step);
  return page.evaluate((s) => {
    const g = document.querySelector(`[data-stage] .st-g[data-g="${s}"]`)!;
    const css = (sel: string) => { const e = g.querySelector(sel); return e ? getComputedStyle(e) : null; };
    return {
      shown: g.classList.contains('on'),
      opacity: getComputedStyle(g).opacity,
      dash: css('.st-sk path')?.strokeDashoffset ?? null,
      pen: css('.st-ink path')?.strokeWidth ?? null,
      hole: css('.st-hole path')?.strokeWidth ?? null,
      box: css('.st-boxes rect')?.opacity ?? null,
      kern: css('.st-kern')?.transform ?? null,
      word: g.querySelectorAll('path').length > 0,
    };
  }, step);
}

const running = (page: Page, step: string) => page.evaluate((s) => document.querySelector(`[data-stage] .st-g[data-g="${s}"]`)!
  .getAnimations({ subtree: true }).filter((a) => a.playState === 'running').length, step);

test('with reduced motion, each step shows its finished stage at once; with motion, each stage comes to rest in the same state', async ({ browser }) => {
  const rest: Record<string, unknown> = {};
  for (const motion of ['reduce', 'no-preference'] as const) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 860 }, reducedMotion: motion });
    const page = await ctx.newPage();
    await page.goto('/story-letter.html');
    for (const step of STEPS) {
      // The keyboard's way: each step is a plain section that takes the focus
      await page.locator(`[data-step="${step}"]`).focus();
      await expect(page.locator('[data-stage]')).toHaveAttribute('data-at', step);
      if (motion === 'reduce') {
        expect(await running(page, step)).toBe(0);
      } else {
        expect(await running(page, step)).toBeGreaterThan(0);
        await page.evaluate((s) => Promise.all(document.querySelector(`[data-stage] .st-g[data-g="${s}"]`)!
          .getAnimations({ subtree: true }).filter((a) => a.effect?.getComputedTiming().iterations !== Infinity).map((a) => a.finished)), step);
      }
      const state = await restingState(page, step);
      expect(state.shown).toBe(true);
      if (motion === 'reduce') rest[step] = state;
      else expect([step, state]).toEqual([step, rest[step]]);
    }
    await ctx.close();
  }
  // The finished stages themselves: the stroke whole, the outline at the pen's width, the kern moved
  expect(rest.stroke).toMatchObject({ opacity: '1', dash: '0px' });
  expect(rest.outline).toMatchObject({ pen: '104px', hole: '88px' });
  expect(rest.spacing).toMatchObject({ box: '1' });
  expect(rest.kerning).toMatchObject({ kern: 'matrix(1, 0, 0, 1, -40, 0)' });
  expect(rest.word).toMatchObject({ word: true });
});

test('the story is live only while its stage is pinned, and every step is a plain section with a heading', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 860 });
  await page.goto('/story-letter.html');
  const story = page.locator('[data-story]');
  await expect(story).not.toHaveClass(/\blive\b/);
  await page.locator('[data-step="spacing"]').scrollIntoViewIfNeeded();
  await page.evaluate(() => { const s = document.querySelector('[data-step="spacing"]')!.getBoundingClientRect(); scrollBy(0, s.top - 200); });
  await expect(story).toHaveClass(/\blive\b/);
  await expect(page.locator('[data-stage]')).toHaveAttribute('data-at', 'spacing');
  await page.evaluate(() => scrollTo(0, document.body.scrollHeight));
  await expect(story).not.toHaveClass(/\blive\b/);
  const sections = await page.locator('section[data-step]').evaluateAll((els) => els.map((e) => [e.getAttribute('tabindex'), e.querySelector('h2')?.textContent]));
  expect(sections).toEqual([['0', 'A stroke'], ['0', 'Its outline'], ['0', 'Spacing'], ['0', 'Kerning'], ['0', 'A built word']]);
  await expect(page.locator('[data-stage]')).toHaveAttribute('aria-hidden', 'true');
});
