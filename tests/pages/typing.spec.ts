// The typing room in a real browser: a round measured from the input events'
// own time stamps, its results, the stored record, and the type fonts.
import { test, expect, type Page } from '@playwright/test';
import { LIGHTS, openIn } from './page-list';
import { steady, typeAt, type Step } from './typing-support';

const SPHINX = 'Sphinx of black quartz, judge my vow.';

/** Chooses a passage by the index the room's random pick lands on. */
async function choose(page: Page, long: boolean, index: number, count: number) {
  await page.evaluate(([l, i, n]) => {
    const r = Math.random;
    Math.random = () => (i + 0.5) / n;
    try { (document.querySelector(`[data-length="${l ? 'long' : 'short'}"]`) as HTMLElement).click(); } finally { Math.random = r; }
  }, [long, index, count] as const);
}

const passage = (page: Page) => page.locator('#tyPassage').evaluate((e) => (e.textContent ?? '').replace(/\u00a0/g, ' '));

test('Sphinx at 150 ms a key with one mistake fixed: 97%, very even, 78 words a minute, one round kept', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto('/typing.html');
  await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
  await choose(page, false, 1, 6);
  expect(await passage(page)).toBe(SPHINX);
  await expect(page.locator('#tyHint')).toHaveText('Tap here and start typing. The clock starts with your first key.');
  const keys: Step[] = [];
  let t = 1000;
  for (const [i, c] of Array.from(SPHINX).entries()) {
    if (i === 10) { keys.push(['x', t], ['Backspace', t + 150]); t += 300; }
    keys.push([c, t, { hold: 90 }]);
    t += 150;
  }
  await typeAt(page, '#tyBox', keys.slice(0, 5));
  await expect(page.locator('#tyHint')).toHaveText('Keep going. Mistakes count, but you can fix them.');
  await typeAt(page, '#tyBox', keys.slice(5));
  await expect(page.locator('#tyHint')).toHaveText('Done. Your results are below.');
  await expect(page.locator('dialog.tsheet[open] .tsheet-title')).toHaveText('Your round');
  const sheet = page.locator('dialog.tsheet[open]');
  await expect(sheet.locator('#tyRWpm')).toHaveText('78');
  await expect(sheet.locator('#tyRAcc')).toHaveText('97%');
  await expect(sheet.locator('#tyRSteady')).toHaveText('Very even');
  await expect(sheet.locator('#tyRBest')).toHaveText('78 wpm');
  await expect(sheet.locator('#tyVerdict')).toHaveText('a new best.');
  await expect(sheet.locator('#tyGaps')).toHaveText('average 154 ms between keys, held 90 ms');
  expect(await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:typing')!))).toEqual({ best: 78, rounds: 1 });
});

for (const light of LIGHTS) {
  test(`the results in the ${light} light`, async ({ page }, info) => {
    await page.setViewportSize({ width: 1100, height: 900 });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await openIn(page, '/typing.html', light);
    await choose(page, false, 0, 6);
    const text = await passage(page);
    await typeAt(page, '#tyBox', steady(text.slice(0, 20), 100, 170));
    await page.screenshot({ path: info.outputPath(`typing-live-${light}.png`) });
    await typeAt(page, '#tyBox', steady(text.slice(20), 100 + 20 * 170, 130).map(([c, t], i) => [i === 3 ? 'q' : c, t + (i % 3) * 40] as Step));
    await expect(page.locator('dialog.tsheet[open]')).toBeVisible();
    await page.screenshot({ path: info.outputPath(`typing-results-${light}.png`) });
  });
}
