// Pictures of the front page and of home, the studio's drawing step and its
// "Try and download" step, at both window sizes and in the three lights, kept
// in docs/newcomer/ to look at.
import { test } from '@playwright/test';
import { LIGHTS, openIn } from './page-list';

const SIZES = { wide: { width: 1440, height: 900 }, narrow: { width: 390, height: 844 } };
const PAGES = [
  { name: 'front', path: '/index.html' },
  { name: 'coming', path: '/daily.html' },
  { name: 'home', path: '/app/index.html' },
  { name: 'studio-draw', path: '/studio.html?mode=sketch' },
  { name: 'home-documents', path: '/app/index.html#documents' },
];

for (const p of PAGES) {
  for (const [size, viewport] of Object.entries(SIZES)) {
    test(`picture: ${p.name} ${size}`, async ({ browser }) => {
      test.setTimeout(120_000);
      for (const light of LIGHTS) {
        const ctx = await browser.newContext({ viewport, reducedMotion: 'reduce' });
        const page = await ctx.newPage();
        await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
        await openIn(page, p.path, light);
        await page.waitForTimeout(400);
        await page.screenshot({ path: `docs/newcomer/${p.name}-${size}-${light}.png` });
        await ctx.close();
      }
    });
  }
}
