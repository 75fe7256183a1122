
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
  const pts = Number(await page.locator('.mm-row').first().locator('.mm-p').textContent());
  expect(pts).toBeGreaterThanOrEqual(0);
  const tries = await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:mevsme')!));
  expect(Object.values(tries).filter((l) => (l as unknown[]).length === 2)).toHaveLength(1);
  await page.locator('.ar-stage').screenshot({ path: 'test-results/mevsme-done.png' });
  expect(left).toEqual([]);
});
