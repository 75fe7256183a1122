// The challenge runner in a real browser: parts, the clock (the page's own,
// driven by the test), drawing with the pointer, spacing with the keys, and
// the day's record.
import { test, expect, type Page } from '@playwright/test';

const DAY = new Date(2026, 2, 9, 15, 0);
const DATE = '2026-03-09';

interface Ch { kind: string; text: string; font: string; sec: number; title: string; how: string; stems?: number }
const ch = (kind: string, text: string, font: string, sec: number, stems?: number): Ch => ({ kind, text, font, sec, title: 'Title ' + text, how: 'How ' + text, stems });

async function open(page: Page) {
  await page.clock.install({ time: DAY.getTime() });
  await page.goto('/daily.html');
  await page.waitForFunction(() => !!window.PimChallengeRunner && !!(globalThis as { PIM_TEXTURA?: unknown }).PIM_TEXTURA);
  // the page's time moves only when the test moves it
  await page.clock.pauseAt(DAY.getTime() + 60_000);
}

const runIt = (page: Page, c: Ch | Record<string, unknown>, slot = 'quick', tier = 'initiate') =>
  page.evaluate(([c, slot, tier]) => {
    (window as unknown as { dones: number }).dones ??= 0;
    return (window.PimChallengeRunner!.open as (c: unknown, s: string, o: unknown) => boolean)(c, slot as string, {
      tier,
      daily: 7,
      onDone: () => (window as unknown as { dones: number }).dones++,
    });
  }, [c, slot, tier] as const);

const record = (page: Page, slot: string) =>
  page.evaluate(([d, s]) => JSON.parse(localStorage.getItem('kernwell:daily') || '{}')?.[d]?.ch?.[s] ?? null, [DATE, slot]);

/** Draws strokes given in the stage's units with the mouse. */
async function draw(page: Page, strokes: number[][][]) {
  const pts = await page.evaluate((strokes) => {
    const svg = document.querySelector('.chr-svg') as SVGSVGElement;
    const m = svg.getScreenCTM()!;
    return strokes.map((s) => s.map(([x, y]) => [m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f]));
  }, strokes);
  for (const s of pts) {
    await page.mouse.move(s[0][0], s[0][1]);
    await page.mouse.down();
    for (const p of s.slice(1)) await page.mouse.move(p[0], p[1], { steps: 2 });
    await page.mouse.up();
  }
}

const templateOf = (page: Page, text: string, font: string) =>
  page.evaluate(([t, f]) => {
    const M = window.PimMotion!;
    return M.layout(t, M.houseSource(f)).letters.flatMap((l) => l.strokes);
  }, [text, font]);

test('bad challenges do not start; a long trace runs as 13 parts, Done twice is two parts, and nothing drawn scores 0', async ({ page }) => {
  await open(page);
  for (const bad of [ch('paint', 'o', 'display', 8), ch('trace', 'o', 'comic', 8), ch('trace', '', 'display', 8), ch('trace', 'o', 'display', -1), { kind: 'trace' }]) {
    expect(await runIt(page, bad)).toBe(false);
  }
  await expect(page.locator('dialog.chr')).toHaveCount(0);

  expect(await runIt(page, ch('trace', 'abcdefghijklm', 'display', 150), 'long')).toBe(true);
  const dlg = page.locator('dialog.chr');
  await expect(dlg).toBeVisible();
  await expect(dlg.locator('.chr-label')).toHaveText('Long · 10 to 15 minutes or more · Initiate');
  await expect(dlg.locator('.chr-time')).toHaveText('3:15');
  await expect(dlg.locator('.chr-part')).toHaveText('1 of 13: a');
  await expect(dlg.locator('.chr-svg')).toHaveAttribute('aria-label', 'Drawing surface. Draw a.');
  expect(await runIt(page, ch('trace', 'o', 'display', 8))).toBe(false);
  expect(await page.evaluate(() => getComputedStyle(document.documentElement).overflow)).toBe('hidden');
  await dlg.getByRole('button', { name: 'Done' }).dblclick();
  await expect(dlg.locator('.chr-part')).toHaveText('3 of 13: c');
  for (let i = 3; i <= 13; i++) await dlg.getByRole('button', { name: 'Done' }).click();
  await expect(dlg.locator('.chr-score')).toHaveText('0%');
  await expect(dlg.locator('.chr-bar')).toHaveText('80% passes at Initiate.');
  await expect(dlg.locator('.chr-bd li')).toHaveCount(13);
  await expect(dlg.locator('.chr-bd-v').first()).toHaveText('not drawn');
  await expect(dlg.locator('.chr-avg')).toHaveText('Your average 0% over 1 try');
  expect(await record(page, 'long')).toMatchObject({ tries: 1, best: 0, pass: false, hist: [{ s: 0, t: 'initiate' }] });
  expect(await page.evaluate(() => (window as unknown as { dones: number }).dones)).toBe(1);
});

test('a time-out with nothing drawn says so; frames after closing change nothing; closing early records nothing', async ({ page }) => {
  await open(page);
  await runIt(page, ch('trace', 'o', 'display', 8));
  const dlg = page.locator('dialog.chr');
  await expect(dlg.locator('.chr-time')).toHaveText('0:10');
  await page.clock.fastForward(8500);
  await expect(dlg.locator('.chr-timer')).toHaveClass(/late/);
  await page.clock.fastForward(2000);
  await expect(dlg.locator('.chr-sentence')).toHaveText('Time ran out before the pen moved.');
  await expect(dlg.locator('.chr-score')).toHaveText('0%');
  await dlg.getByRole('button', { name: 'Back to today' }).click();
  await expect(dlg).toBeHidden();
  expect(await record(page, 'quick')).toMatchObject({ tries: 1 });

  // closed early: no try, and later frames do nothing
  await runIt(page, ch('trace', 'a', 'display', 10), 'steady');
  await page.keyboard.press('Escape');
  await expect(dlg).toBeHidden();
  await page.clock.fastForward(30_000);
  await expect(dlg).toBeHidden();
  expect(await record(page, 'steady')).toBeNull();
  expect(await page.evaluate(() => getComputedStyle(document.documentElement).overflow)).not.toBe('hidden');
});

test('a trace drawn with the pointer gets a score; a cancelled stroke ends where it was cancelled; Try again counts a second try', async ({ page }) => {
  await open(page);
  await runIt(page, ch('trace', 'o', 'display', 8));
  const dlg = page.locator('dialog.chr');
  // a stroke cancelled half way: the moves after it draw nothing
  const box = (await dlg.locator('.chr-svg').boundingBox())!;
  await page.mouse.move(box.x + 20, box.y + 20);
  await page.mouse.down();
  await page.mouse.move(box.x + 60, box.y + 40, { steps: 3 });
  await page.locator('.chr-svg').dispatchEvent('pointercancel', { pointerId: 1, pointerType: 'mouse', isPrimary: true });
  const before = await dlg.locator('.chr-ink path').getAttribute('d');
  await page.mouse.move(box.x + 200, box.y + 200, { steps: 3 });
  expect(await dlg.locator('.chr-ink path').getAttribute('d')).toBe(before);
  await page.mouse.up();
  await dlg.getByRole('button', { name: 'Undo' }).click();
  await expect(dlg.locator('.chr-ink path')).toHaveCount(0);

  await draw(page, await templateOf(page, 'o', 'display'));
  await dlg.getByRole('button', { name: 'Done' }).click();
  const score = Number((await dlg.locator('.chr-score').textContent())!.replace('%', ''));
  expect(score).toBeGreaterThanOrEqual(80);
  await expect(dlg.locator('.chr-bar')).toHaveText('Passed. 80% passes at Initiate.');
  expect(await record(page, 'quick')).toMatchObject({ tries: 1, pass: true, passTier: 'initiate', best: score });
  await dlg.screenshot({ path: 'docs/practice/challenge-result.png' });

  await dlg.getByRole('button', { name: 'Try again' }).click();
  await expect(dlg.locator('.chr-tools')).toBeVisible();
  await dlg.getByRole('button', { name: 'Done' }).click();
  await expect(dlg.locator('.chr-avg')).toContainText('over 2 tries');
  await expect(dlg.locator('.chr-try')).toHaveCount(2);
  expect(await record(page, 'quick')).toMatchObject({ tries: 2, best: score, passTier: 'initiate' });

  // the day's card reads the slot's record and opens the runner for its slot again
  await page.reload();
  const card = page.locator('[data-slot="quick"]');
  await expect(card.locator('.dy-go')).toHaveText('Again');
  await card.locator('.dy-go').click();
  await expect(dlg.locator('.chr-label')).toHaveText('Quick · about a minute · Initiate');
});

test('spacing: the letters start out of place, the arrow keys move a letter and those after it, Start over puts them back', async ({ page }) => {
  await open(page);
  await runIt(page, ch('space', 'minimum', 'display', 150), 'steady', 'practitioner');
  const dlg = page.locator('dialog.chr');
  await expect(dlg.locator('.chr-svg')).toHaveAttribute('aria-label', 'The letters of minimum. Drag them, or use the arrow keys.');
  await expect(dlg.locator('.chr-letter')).toHaveCount(7);
  await expect(dlg.locator('.chr-letter').first()).toHaveAttribute('aria-label', 'Letter m, fixed. Move the letters after it.');
  const shifts = () => dlg.locator('.chr-letter').evaluateAll((gs) => gs.map((g) => g.getAttribute('transform')));
  const start = await shifts();
  expect(new Set(start).size).toBeGreaterThan(2);
  await dlg.locator('.chr-letter').nth(3).focus();
  await page.keyboard.press('Shift+ArrowRight');
  const moved = await shifts();
  expect(moved.slice(0, 3)).toEqual(start.slice(0, 3));
  expect(moved.slice(3)).not.toEqual(start.slice(3));
  await dlg.getByRole('button', { name: 'Start over' }).click();
  expect(await shifts()).toEqual(start);
  await dlg.getByRole('button', { name: 'Done' }).click();
  await expect(dlg.locator('.chr-bd-title')).toHaveText('Each gap');
  await expect(dlg.locator('.chr-bd li')).toHaveCount(6);
  await expect(dlg.locator('.chr-gapbar')).toHaveCount(6);
});

test('minims: the stems found are ticked and the count asked for is named; a storage that fails still shows the result', async ({ page }) => {
  await page.addInitScript(() => {
    Storage.prototype.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
  });
  await open(page);
  await runIt(page, ch('minims', 'un', 'textura', 45, 4), 'personal');
  const dlg = page.locator('dialog.chr');
  await draw(page, [0, 200, 400].map((x) => [[x, 0], [x, -520]]));
  await dlg.getByRole('button', { name: 'Done' }).click();
  await expect(dlg.locator('.chr-sentence')).toHaveText('Four minims make it. You drew 3.');
  // about 65: how many pointer moves arrive along each stroke shifts it by a point on a busy machine
  await expect(dlg.locator('.chr-score')).toHaveText(/^6[3-7]%$/);
  await expect(dlg.locator('.chr-tick')).toHaveCount(3);
  await expect(dlg.locator('.chr-bd-title')).toHaveText('Each gap between minims');
});

test("the master's seal is marked given only once the ranks helper took it, and given once", async ({ page }) => {
  await open(page);
  await page.evaluate(() => {
    (window as unknown as { seals: string[] }).seals = [];
    (window as unknown as { PimRanks?: unknown }).PimRanks = undefined;
  });
  const pass = async () => {
    await runIt(page, ch('trace', 'l', 'display', 20), 'master', 'initiate');
    const dlg = page.locator('dialog.chr');
    await expect(dlg.locator('.chr-label')).toHaveText("Master's seal · Master");
    await draw(page, await templateOf(page, 'l', 'display'));
    await dlg.getByRole('button', { name: 'Done' }).click();
    await expect(dlg.locator('.chr-bar')).toHaveText('Passed. 94% passes at Master.');
    await dlg.getByRole('button', { name: 'Back to today' }).click();
    return record(page, 'master');
  };
  expect(await pass()).toMatchObject({ tries: 1, passTier: 'master', sealed: false });
  await page.evaluate(() => {
    (window as unknown as { PimRanks: unknown }).PimRanks = { seal: (id: string) => (window as unknown as { seals: string[] }).seals.push(id) };
  });
  expect(await pass()).toMatchObject({ tries: 2, sealed: true });
  expect(await pass()).toMatchObject({ tries: 3, sealed: true });
  expect(await page.evaluate(() => (window as unknown as { seals: string[] }).seals)).toEqual(['master']);
});
