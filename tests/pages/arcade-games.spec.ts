// The arcade's word games and eye games in a real browser, with every request
// that leaves the site refused: the families come from the site's own files.
import { test, expect, type Page } from '@playwright/test';

async function open(page: Page, game: string, refuse: RegExp | null = null) {
  const left: string[] = [];
  await page.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.hostname !== '127.0.0.1') {
      left.push(url.href);
      return route.abort();
    }
    if (refuse && refuse.test(url.pathname)) return route.fulfill({ status: 404, body: 'missing' });
    return route.continue();
  });
  await page.goto('/arcade.html#game-' + game);
  await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
  await expect(page.locator('.ar-title')).toHaveText(await page.evaluate((g) => ({ ninja: 'Word Ninja', wordfall: 'Wordfall', spot: 'Spot the Font', pair: 'Pair Up', mevsme: 'Me vs Me' } as Record<string, string>)[g], game));
  return left;
}

/** Whether each family draws differently from the fallback face, i.e. in its own face. */
const ownFaces = (page: Page, families: string[]) => page.evaluate((fams) => fams.map((f) => {
  const draw = (font: string): string => {
    const c = document.createElement('canvas');
    c.width = 240;
    c.height = 80;
    const x = c.getContext('2d')!;
    x.font = font;
    x.fillText('Hgxa R', 4, 60);
    return c.toDataURL();
  };
  return [f, draw(`48px "${f}", monospace`) !== draw('48px monospace')];
}), families);

test('Wordfall by keys: a piece drops all the way and locks its four letters; typed letters are ignored', async ({ page }) => {
  await open(page, 'wordfall');
  await page.locator('.ar-go').click();
  await expect(page.locator('.wf-board .wf-c.cur')).toHaveCount(4);
  const box = page.locator('.ar-box');
  await box.press('x');
  await box.press('ArrowLeft');
  await box.press('Space');
  await expect(page.locator('.wf-c.on')).toHaveCount(4);
  expect(Number(await page.locator('.ar-score').getAttribute('aria-label') ?? await page.locator('.ar-score').textContent())).toBeGreaterThan(0);
  await expect(box).toHaveValue('');
  await page.locator('.ar-stage').screenshot({ path: 'test-results/wordfall.png' });
  // The pad does the same: holding "Move right" repeats until the wall.
  await page.locator('[data-act="right"]').dispatchEvent('pointerdown');
  await expect.poll(() => page.locator('.wf-board .wf-c.cur').evaluateAll((els) => Math.max(...els.map((e) => Number(getComputedStyle(e).getPropertyValue('--x')))))).toBe(7);
  await page.locator('[data-act="right"]').dispatchEvent('pointerup');
});

test('Word Ninja: a vertical swipe through the seam slices cleanly; a cancelled swipe cuts nothing', async ({ page }) => {
  await page.clock.install({ time: 0 });
  await open(page, 'ninja');
  await page.locator('.ar-go').click();
  // Let the first word rise, then stop the page's clock so it holds still.
  await page.clock.runFor(700);
  await page.clock.pauseAt(10_000);
  const word = page.locator('.nj-w:not(.nj-half)').first();
  await expect(word).toBeVisible();
  const seam = await word.evaluate((w) => {
    const a = w.querySelector('.nj-a')!.getBoundingClientRect();
    const r = w.getBoundingClientRect();
    return { x: a.right, top: r.top, bottom: r.bottom };
  });
  // A cancelled swipe first: nothing is cut.
  await page.mouse.move(seam.x, seam.top - 30);
  await page.mouse.down();
  await page.locator('.ar-play').dispatchEvent('pointercancel');
  await page.mouse.move(seam.x, seam.bottom + 30, { steps: 4 });
  await page.mouse.up();
  await expect(page.locator('.ar-score')).toHaveText('0');
  await page.mouse.move(seam.x, seam.top - 30);
  await page.mouse.down();
  await page.mouse.move(seam.x, seam.bottom + 30, { steps: 6 });
  await page.mouse.up();
  await expect(page.locator('.ar-score')).toHaveAttribute('aria-label', '10');
  await page.locator('.ar-stage').screenshot({ path: 'test-results/ninja.png' });
});

test('Spot the Font: a whole round, every family drawn in its own face; the x-height question answered by measure', async ({ page }) => {
  test.setTimeout(90_000);
  const left = await open(page, 'spot');
  await page.locator('.ar-go').click();
  const seen = new Set<string>();
  for (let n = 1; n <= 10; n++) {
    await expect(page.locator('.ar-v3')).toHaveText(n + ' of 10');
    await expect(page.locator('.ey-c').first()).toBeEnabled();
    for (const f of await page.locator('[data-family]').evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset.family!))) seen.add(f);
    const ask = await page.locator('.ey-ask').textContent();
    if (ask === 'Which has the taller x-height?') {
      const fams = await page.locator('.ey-xa').evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset.family!));
      const hs = await page.evaluate((fs) => fs.map((f) => {
        const x = document.createElement('canvas').getContext('2d')!;
        x.font = `400 200px "${f}"`;
        return x.measureText('x').actualBoundingBoxAscent;
      }), fams);
      const taller = fams[hs[0] > hs[1] ? 0 : 1];
      await page.locator(`.ey-c[data-choice="${taller}"]`).click();
      await expect(page.locator('.ey-line')).toContainText(taller + ' has the taller x-height.');
      await expect(page.locator('.ey-line')).not.toContainText('Not quite.');
    } else await page.locator('.ey-c').first().click();
    if (n === 1) await page.locator('.ar-stage').screenshot({ path: 'test-results/spot.png' });
    await page.locator('.ey-next').click();
  }
  await expect(page.locator('.ar-card-text')).toHaveText(/^\d+ of 10 right, best streak \d+\.$/);
  const faces = await ownFaces(page, [...seen]);
  expect(faces.filter(([, own]) => !own)).toEqual([]);
  expect(seen.size).toBeGreaterThan(10);
  expect(left).toEqual([]);
});

test('an x-height question of EB Garamond against Inter: Inter runs taller, by more than 6%', async ({ page }) => {
  await open(page, 'spot');
  const [eb, inter] = await page.evaluate(async () => {
    await Promise.all([window.PimOpenFonts!.load('EB Garamond'), window.PimOpenFonts!.load('Inter')]);
    return ['EB Garamond', 'Inter'].map((f) => {
      const x = document.createElement('canvas').getContext('2d')!;
      x.font = `400 200px "${f}", system-ui, sans-serif`;
      return x.measureText('x').actualBoundingBoxAscent / 200;
    });
  });
  expect(inter).toBeGreaterThan(eb / 0.94);
});

test('Pair Up: a whole round, every family drawn in its own face, scored on a dial', async ({ page }) => {
  test.setTimeout(60_000);
  const left = await open(page, 'pair');
  await page.locator('.ar-go').click();
  const seen = new Set<string>();
  for (let n = 1; n <= 5; n++) {
    await expect(page.locator('.ar-v3')).toHaveText(n + ' of 5');
    await expect(page.locator('.pu-c')).toHaveCount(8);
    for (const f of await page.locator('.pu-c').evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset.family!))) seen.add(f);
    await page.locator('.pu-list').nth(1).locator('.pu-c').last().click();
    await page.locator('.pu-go').click();
    await expect(page.locator('.pu-verdict')).toHaveText(/^(A good pairing\.|It works\.|They fight\.)$/);
    if (n === 1) await page.locator('.ar-stage').screenshot({ path: 'test-results/pair.png' });
    await page.locator('.pu-go').click();
  }
  await expect(page.locator('.ar-card-text')).toHaveText(/^Five pairings, \d+ points\. Best pair \d+\.$/);
  const faces = await ownFaces(page, [...seen]);
  expect(faces.filter(([, own]) => !own)).toEqual([]);
  expect(left).toEqual([]);
});

test('a family whose file answers 404 is replaced in the plan', async ({ page }) => {
  // With the page's chance fixed at 0 the first question asks the catalogue's first family, Inter.
  await page.addInitScript(() => { Math.random = () => 0; });
  await open(page, 'spot', /\/fonts\/open\/inter-/);
  await page.locator('.ar-go').click();
  await expect(page.locator('.ey-c').first()).toBeEnabled();
  const asked = await page.locator('.ey-spec [data-family]').first().getAttribute('data-family');
  expect(asked).not.toBe('Inter');
  expect(await page.locator('.ey-c').evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset.choice))).not.toContain('Inter');
  expect((await ownFaces(page, [asked!]))[0][1]).toBe(true);
});

test('with every font file refused, Pair Up stops with the sentence', async ({ page }) => {
  await open(page, 'pair', /\/fonts\/open\//);
  await page.locator('.ar-go').click();
  await expect(page.locator('.ar-card-text')).toHaveText('Some fonts could not be read, so this round stops here.');
});

test('Me vs Me: the past yous replay stroke for stroke, a drawn letter is scored and kept', async ({ page }) => {
  test.setTimeout(60_000);
  // One earlier try at every letter: a stroke down the square's middle, drawn over 1.2 s.
  await page.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    const fonts = ['Playfair Display', 'EB Garamond', 'Comfortaa', 'Roboto Slab', 'Lora', 'Work Sans', 'Libre Baskerville', 'Fraunces', 'Poppins', 'Space Mono', 'Jost', 'Abril Fatface', 'Pacifico'];
    const o: Record<string, unknown> = {};
    for (let i = 0; i < 26; i++) {
      const s = [Array.from({ length: 13 }, (_, k) => [500, 150 + k * 55, k * 100])];
      o[String.fromCharCode(97 + i) + '|' + fonts[(i * 7) % 13]] = [{ pts: 1, acc: 5, secs: 1.2, at: Date.now() - 3 * 86400000, s }];
    }
    localStorage.setItem('kernwell:mevsme', JSON.stringify(o));
    localStorage.setItem('kernwell:mevsme-mode', 'gauntlet');
  });
  const left = await open(page, 'mevsme');
  await expect(page.locator('.mm-mode')).toBeVisible();
  await expect(page.locator('.mm-mode [aria-checked="true"]')).toHaveText('The gauntlet');
  await page.locator('.ar-go').click();
  const ghostBar = page.locator('.mm-row').nth(1).locator('.mm-bar i');
  await expect(page.locator('.mm-row').nth(1).locator('.mm-n')).toHaveText('First try');
  const scale = () => ghostBar.evaluate((e) => new DOMMatrix(getComputedStyle(e).transform).a);
  // The ghost draws as the clock runs: part-way first, then whole.
  await expect.poll(scale).toBeGreaterThan(0);
  await expect.poll(scale, { timeout: 10_000 }).toBe(1);
  await page.locator('.ar-stage').screenshot({ path: 'test-results/mevsme.png' });
  const r = (await page.locator('.mm-cv').boundingBox())!;
  await page.mouse.move(r.x + r.width * 0.3, r.y + r.height * 0.3);
  await page.mouse.down();
  await page.mouse.move(r.x + r.width * 0.7, r.y + r.height * 0.7, { steps: 12 });
  await page.mouse.up();
  await page.locator('.mm-done').click();
  await expect(page.locator('.mm-call')).toContainText('% true in ');
  const tries = await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:mevsme')!));
  expect(Object.values(tries).filter((l) => (l as unknown[]).length === 2)).toHaveLength(1);
  await page.locator('.ar-stage').screenshot({ path: 'test-results/mevsme-done.png' });
  expect(left).toEqual([]);
});
