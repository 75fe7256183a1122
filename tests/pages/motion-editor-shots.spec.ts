// Pictures of the animation editor (light and dark, each menu open), the
// site's motion page and the studio's "Make it move" sheet, for the docs
// (docs/motion/). Run with KERNWELL_SHOTS=1 to write them.
import { test, type Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';

const OUT = fileURLToPath(new URL('../../docs/motion/', import.meta.url));

test.skip(!process.env.KERNWELL_SHOTS, 'pictures are written on request');
test.describe.configure({ timeout: 60_000 });

const pen = (pts: number[][]) => ({ tool: 'pen', size: 70, pts });
const HAND = {
  v: 1, name: 'Sunday Hand', pid: 'psunday', mode: 'sketch', m: { asc: 760, cap: 700, x: 500, desc: -220 }, side: 40, word: 260,
  draw: { tool: 'pen', size: 70, angle: 30, smooth: 0.5, trace: false, skipBuilt: false, cp: 104 },
  glyphs: {
    '104': { hand: [pen([[0, 740], [0, 0]]), pen([[0, 300], [40, 420], [150, 480], [260, 420], [300, 300], [300, 0]])] },
    '105': { hand: [pen([[0, 480], [0, 0]]), pen([[0, 650]])] },
    '108': { hand: [pen([[0, 740], [10, 80], [60, 0]])] },
    '111': { hand: [pen([[160, 480], [40, 400], [0, 240], [40, 80], [160, 0], [280, 80], [320, 240], [280, 400], [160, 480]])] },
    '101': { hand: [pen([[20, 250], [300, 250], [260, 420], [150, 480], [40, 400], [0, 240], [40, 80], [160, 0], [290, 60]])] },
    '83': { hand: [pen([[320, 620], [200, 700], [60, 640], [40, 520], [150, 400], [300, 300], [330, 140], [200, 10], [40, 60]])] },
  },
};

async function editor(page: Page, light: string): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 760 });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.addInitScript((l) => localStorage.setItem('kernwell:theme', l), light);
  await page.goto('/index.html');
  await page.evaluate(async (hand) => {
    localStorage.setItem('kernwell:motions', JSON.stringify([{ id: 'ashot', name: 'Sunday greeting', words: 'hello there', preset: 'write', duration: 1800, stagger: 80, ease: 'snappy', loop: false, font: 'nib', at: 1, savedAt: 1 }]));
    await new Promise((r) => {
      const req = indexedDB.deleteDatabase('kernwell');
      req.onsuccess = req.onerror = req.onblocked = () => r(null);
    });
    localStorage.setItem('kernwell:v1', JSON.stringify(hand));
  }, HAND);
  await page.goto('/app/motion.html?id=ashot');
  await page.waitForFunction(() => document.getElementById('cover')!.hidden);
  await page.evaluate(async (hand) => {
    await (window as unknown as { PimLibrary: { put(p: unknown): Promise<unknown> } }).PimLibrary.put(hand);
  }, HAND);
}

for (const light of ['light', 'dark']) {
  test(`the editor in the ${light} light, with each menu open`, async ({ page }) => {
    await editor(page, light);
    await page.screenshot({ path: `${OUT}editor-${light}.png` });
    await page.locator('#fontBtn').click();
    await page.locator('#fontMenu [data-font="mine:psunday"]').waitFor();
    await page.screenshot({ path: `${OUT}editor-${light}-font-menu.png` });
    await page.keyboard.press('Escape');
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu').waitFor();
    await page.screenshot({ path: `${OUT}editor-${light}-export-menu.png` });
  });
}

test('the site motion page', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto('/animation.html');
  await page.waitForSelector('#play [data-mp-stage] svg');
  await page.screenshot({ path: `${OUT}motion-page.png`, fullPage: true });
});

test('the studio sheet', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.addInitScript((hand) => {
    sessionStorage.setItem('kernwell:launched', '1');
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('kernwell:v1', JSON.stringify(hand));
    }
  }, HAND);
  await page.goto('/studio.html');
  await page.waitForFunction(() => 'KERNWELL_MOTION' in window);
  await page.evaluate(() => (window as unknown as { KERNWELL_MOTION(): void }).KERNWELL_MOTION());
  await page.locator('#motionText').fill('Sole hello');
  await page.waitForTimeout(400);
  await page.screenshot({ path: `${OUT}studio-sheet.png` });
});
