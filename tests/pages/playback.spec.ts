import { test, expect, type Page } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';

type W = Window & { KERNWELL: KernwellApi; KERNWELL_MOTION: () => void };

test.describe.configure({ timeout: 60_000 });

async function sheet(page: Page, strokes: number[][][], playback: unknown): Promise<void> {
  await page.setViewportSize({ width: 1200, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html?mode=sketch');
  await page.waitForFunction(() => 'KERNWELL' in window && 'PimMotion' in window);
  await page.evaluate(([s, p]) => {
    const K = (window as unknown as W).KERNWELL;
    K.state().playback = p as never;
    K.state().glyphs = { ...(K.state().glyphs ?? {}), 97: { hand: (s as number[][][]).map((pts) => ({ tool: 'pen', size: 80, pts })) } } as never;
    K.flush();
    (window as unknown as W).KERNWELL_MOTION();
  }, [strokes, playback] as const);
  await expect(page.locator('#motionSheet')).toHaveAttribute('open', '');
}

/** The longest end time of the animations in the playback. */
const lasts = (page: Page) => page.evaluate(() => Math.max(...document.getElementById('pbPlay')!.getAnimations({ subtree: true }).map((a) => Number(a.effect!.getComputedTiming().endTime))));

test('one stroke at speed 3 plays round(1400 / 3) ms; the strokes show numbered, fainter first', async ({ page }) => {
  await sheet(page, [[[100, 0], [100, 500]]], { on: true, speed: 3, human: 0.2 });
  await expect(page.locator('#pbSpeed + output')).toHaveText('3.0×');
  await expect(page.locator('#pbHuman + output')).toHaveText('20%');
  expect(await lasts(page)).toBe(Math.round(1400 / 3));
  await expect(page.locator('#pbReplay')).toBeVisible();

  // three strokes: 1400 × 1.5 at speed 1
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.state().glyphs![97] = { hand: [[[0, 0], [0, 400]], [[0, 400], [200, 400]], [[300, 0]]].map((pts) => ({ tool: 'pen', size: 80, pts })) } as never;
  });
  await page.locator('#pbSpeed').fill('1');
  expect(await lasts(page)).toBe(2100);
  const marks = page.locator('.pb-drawn .pb-mark text');
  await expect(marks).toHaveText(['1', '2', '3']);
  const ops = await page.locator('.pb-drawn path').evaluateAll((ps) => ps.map((p) => Number(p.getAttribute('opacity'))));
  expect(ops.map((o) => o.toFixed(3))).toEqual([0.35 + 0.65 / 3, 0.35 + 0.65 * 2 / 3, 1].map((o) => o.toFixed(3)));
  // pen 90 (the project's own): width 45, circles radius 38
  expect(await page.locator('.pb-drawn g[stroke-width]').first().getAttribute('stroke-width')).toBe('45');
  expect(await page.locator('.pb-drawn circle').first().getAttribute('r')).toBe('38');

  // the change is kept in the project's working key
  await page.locator('#pbHuman').fill('0.75');
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('kernwell:v1') ?? '{}').playback?.human === 0.75);
  await expect(page.locator('#pbHuman + output')).toHaveText('75%');
});

test('a letter without strokes says so', async ({ page }) => {
  await sheet(page, [[[100, 0], [100, 500]]], { on: true, speed: 1, human: 0.5 });
  await page.locator('#pbLetter').fill('Q');
  await expect(page.locator('.pb-msg')).toHaveText('Draw Q first. Its strokes show here.');
  await expect(page.locator('#pbReplay')).toBeHidden();
});

test.describe('reduced motion', () => {
  test.use({ reducedMotion: 'reduce' });
  test('shows the finished letter and no Replay', async ({ page }) => {
    await sheet(page, [[[100, 0], [100, 500]], [[0, 300], [200, 300]]], { on: true, speed: 1, human: 0.5 });
    await expect(page.locator('#pbPlay svg')).toBeVisible();
    await expect(page.locator('#pbReplay')).toBeHidden();
    const running = await page.evaluate(() => document.getElementById('pbPlay')!.getAnimations({ subtree: true }).filter((a) => a.playState === 'running').length);
    expect(running).toBe(0);
  });
});
