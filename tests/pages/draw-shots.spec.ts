// Pictures of the draw for the docs (docs/draw/): the pad, the jar, a
// character's takes and the build dialog, in the light and dark lights.
// Run with KERNWELL_SHOTS=1 to write them.
import { test, expect } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { JAR, seedJar, seedRandom, type DrawWindow } from './fixtures/draw/support';

const OUT = fileURLToPath(new URL('../../docs/draw/', import.meta.url));

test.skip(!process.env.KERNWELL_SHOTS, 'pictures are written on request');

for (const light of ['light', 'dark']) {
  test(`the draw in the ${light} light`, async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 900 });
    await seedRandom(page);
    await page.clock.install({ time: new Date(2026, 11, 12, 10, 0, 0) });
    await page.addInitScript((l) => {
      localStorage.setItem('kernwell:theme', l);
      localStorage.setItem('kernwell:draw', JSON.stringify({ days: { '2026-12-10': 1, '2026-12-11': 1, '2026-12-12': 1 }, kept: 9, pulls: 14 }));
    }, light);
    const later = JAR.map((t, i) => ({ ...t, id: t.id + 'b', at: t.at + 100 + i, use: false }));
    await seedJar(page, [...JAR, later[0], later[3], { ...later[0], id: 'jthird', at: later[0].at + 50 }]);
    await page.evaluate(() => {
      const d = (window as unknown as DrawWindow).PimDraw;
      d.pull(0x67);
    });
    await page.evaluate((s) => (window as unknown as DrawWindow).PimDraw.strokes(s as never), [
      { tool: 'brush', size: 96, pts: [[330, 430, 1], [240, 470, 1.1], [140, 420, 1.2], [110, 300, 1.1], [170, 200, 1], [280, 200, 0.9], [330, 280, 0.8]] },
      { tool: 'brush', size: 96, pts: [[340, 470, 0.8], [340, 100, 1.1], [320, -100, 1.2], [220, -170, 1], [100, -140, 0.7]] },
    ]);
    await page.locator('.dr-play').screenshot({ path: OUT + `pad-${light}.png` });
    await page.locator('#tabs [data-set="lower"]').click();
    await page.locator('.dr-jar').screenshot({ path: OUT + `jar-${light}.png` });
    await page.locator('#tiles [data-cp="111"]').click();
    await expect(page.locator('#takesTitle')).toHaveText('3 takes.');
    await page.screenshot({ path: OUT + `takes-${light}.png` });
    await page.locator('#takesClose').click();
    await page.locator('#buildBtn').click();
    await page.locator('input[name="fill"][value="open"]').check();
    await page.screenshot({ path: OUT + `build-${light}.png` });
  });
}
