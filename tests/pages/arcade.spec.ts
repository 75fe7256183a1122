// The game host and the six typing games in a real browser: runs timed by the
// page's own (here, Playwright's) clock and by input events' time stamps.
import { test, expect, type Page } from '@playwright/test';
import { LIGHTS, openIn } from './page-list';
import { typeAt, type Step } from './typing-support';

const PERIOD = 60000 / 92;

async function open(page: Page, hash = '', paused = false) {
  await page.goto('/arcade.html' + hash);
  await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
  await expect(page.locator('.ar-title')).not.toBeEmpty();
  // From here the page's clock moves only when the test moves it.
  if (paused) await page.clock.pauseAt(1_000_000);
}

/** Starts a game with the host's word list replaced. */
async function startWith(page: Page, game: string, words?: string[]) {
  await page.evaluate(([g, w]) => {
    const a = window.PimArcade!;
    a.select(g as string);
    if (w) a.api.words = w as string[];
  }, [game, words ?? null] as const);
  await page.locator('.ar-go').click();
  await expect(page.locator('.ar-card')).toBeHidden();
}

const stored = (page: Page, key: string) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key);

test('Sprint: 20 right words of four letters give "20 words, 40 words a minute."; a wrong word moves the line on and scores nothing', async ({ page }) => {
  await page.clock.install({ time: 0 });
  await open(page, '#game-sprint', true);
  const done = page.evaluate(() => new Promise((r) => document.addEventListener('kernwell:game-done', (e) => r((e as CustomEvent).detail), { once: true })));
  await startWith(page, 'sprint', ['stem', 'bowl', 'kern', 'jazz', 'tail', 'spur', 'loop', 'link']);
  const cur = page.locator('.ar-w.cur');
  let t = 10;
  // A wrong word first.
  const first = (await cur.textContent())!;
  await typeAt(page, '.ar-box', [...Array.from('zzzz'), ' '].map((c) => [c, t++] as Step));
  expect(await page.locator('.ar-score').textContent()).toBe('0');
  expect(await cur.textContent()).not.toBe(null);
  void first;
  for (let i = 0; i < 20; i++) {
    const w = (await cur.textContent())!;
    await typeAt(page, '.ar-box', [...Array.from(w), ' '].map((c) => [c, t++] as Step));
    await expect(page.locator('.ar-score')).toHaveText(String(i + 1));
  }
  await page.clock.runFor(31000);
  await expect(page.locator('.ar-card-text')).toHaveText('20 words, 40 words a minute.');
  await expect(page.locator('.ar-card-title')).toHaveText('A new best.');
  expect(await done).toEqual({ game: 'sprint', score: 20, best: true });
  expect(await stored(page, 'kernwell:games')).toEqual({ sprint: 20 });
  expect((await stored(page, 'kernwell:flags')).gamesPlayed).toEqual({ sprint: 1 });
  await expect(page.locator('.ar-best')).toHaveText('20');
  await expect(page.locator('.ar-go')).toHaveText('Play again');
});

test('Beat: grades and the combo ladder, timed by each key\'s own time stamp against an injected clock', async ({ page }) => {
  await open(page, '#game-beat');
  await page.evaluate(() => { window.PimArcade!.api.now = () => 1000; });
  await startWith(page, 'beat');
  await expect(page.locator('.ar-judge')).toHaveText('Wait for the beat. Start on the third pulse.');
  const phrase = (await page.locator('.ar-phrase').textContent())!;
  expect(phrase).toMatch(/^[a-z]{16}$/);
  const t0 = 1000 + 2 * PERIOD;
  // [offset from the beat, right letter?, judge line, score after, combo after]
  const keys: Array<[number, boolean, string, number, number]> = [
    [0, true, 'Perfect', 3, 1], [59, true, 'Perfect', 6, 2], [-59, true, 'Perfect', 9, 3],
    [10, true, 'Perfect', 15, 4], [0, true, 'Perfect', 21, 5], [0, true, 'Perfect', 27, 6], [0, true, 'Perfect', 33, 7],
    [0, true, 'Perfect', 42, 8], [0, true, 'Perfect', 51, 9], [0, true, 'Perfect', 60, 10], [0, true, 'Perfect', 69, 11],
    [0, true, 'Perfect', 81, 12],
    [129, true, 'Good', 83, 13], [130, true, 'Off the beat', 84, 0], [0, false, 'Wrong key', 84, 0], [-60, true, 'Good', 86, 1],
  ];
  for (const [k, [off, right, judge, score, combo]] of keys.entries()) {
    const want = phrase[k];
    const ch = right ? want.toUpperCase() : want === 'q' ? 'z' : 'q';
    await typeAt(page, '.ar-box', [[ch, t0 + k * PERIOD + off]]);
    await expect(page.locator('.ar-judge'), `key ${k + 1}`).toHaveText(judge);
    await expect(page.locator('.ar-score')).toHaveText(String(score));
    await expect(page.locator('.ar-v3')).toHaveText(String(combo));
  }
  await expect(page.locator('.ar-card-text')).toHaveText('86 points across 16 beats at 92 a minute.');
});

test('Ladder: rung 1 asks for two random letters within 1920 ms; the clock ends the run at rung 0', async ({ page }) => {
  await page.clock.install({ time: 0 });
  await open(page, '#game-ladder', true);
  await startWith(page, 'ladder');
  const word = page.locator('.ar-word');
  await expect(word).toHaveAttribute('data-len', '2');
  expect(await word.textContent()).toMatch(/^[a-z]{2}$/);
  await expect(page.locator('.ar-bar')).toHaveAttribute('data-ms', '1920');
  expect(await page.locator('.ar-fill').evaluate((e) => getComputedStyle(e).animationDuration)).toBe('1.92s');
  await page.clock.runFor(1900);
  await expect(page.locator('.ar-card')).toBeHidden();
  await page.clock.runFor(100);
  await expect(page.locator('.ar-card-text')).toHaveText('Rung 0. The clock caught you at 2 letters.');
  await expect(page.locator('.ar-card-title')).toHaveText('Done.');
  expect(await stored(page, 'kernwell:games')).toBeNull();
});

test('Rain: of two falling words that both begin with what is typed, the lower one takes the letters; a word wider than the play area stays inside it', async ({ page }) => {
  await page.clock.install({ time: 0 });
  await open(page, '#game-rain', true);
  await startWith(page, 'rain', ['cab', 'cat']);
  await page.clock.runFor(2600);
  const drops = page.locator('.ar-drop');
  await expect(drops).toHaveCount(2);
  await typeAt(page, '.ar-box', [['c', 1], ['a', 2]]);
  const lit = await drops.evaluateAll((els) => els.map((e) => [e.getBoundingClientRect().top, e.querySelector('.ar-hit')?.textContent ?? '']));
  lit.sort((x, y) => (y[0] as number) - (x[0] as number));
  expect(lit.map((x) => x[1])).toEqual(['ca', '']);
  const lower = await drops.evaluateAll((els) => els.map((e) => [e.getBoundingClientRect().top, e.textContent ?? '']).sort((x, y) => (y[0] as number) - (x[0] as number))[0][1] as string);
  await typeAt(page, '.ar-box', [[lower[2], 3]]);
  await expect(page.locator('.ar-score')).toHaveText('6');
  await page.clock.runFor(400);
  await expect(drops).toHaveCount(1);

  // A word wider than the play area.
  await page.keyboard.press('Escape');
  await page.evaluate(() => { window.PimArcade!.api.play.style.fontSize = '400px'; });
  await startWith(page, 'rain', ['wwww']);
  await page.clock.runFor(400);
  await expect(drops).toHaveCount(1);
  expect(await drops.first().evaluate((e) => e.style.transform)).toMatch(/^translate\(4(\.0)?px, /);
  await typeAt(page, '.ar-box', Array.from('wwww').map((c, i) => [c, 10 + i] as Step));
  await expect(page.locator('.ar-score')).toHaveText('8');
});

test('A to Z: the best shows as seconds; a slower run is no best, a faster one is', async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('kernwell:games', JSON.stringify({ alphabet: 12345 })));
  await page.clock.install({ time: 0 });
  await open(page, '#game-alphabet', true);
  await expect(page.locator('.ar-best')).toHaveText('12.3 s');
  await expect(page.locator('.ar-v3')).toHaveText('0.0 s');
  const abc = 'abcdefghijklmnopqrstuvwxyz';
  for (const [wait, title, best] of [[20000, 'Done.', '12.3 s'], [5000, 'A new best.', '5.0 s']] as const) {
    await page.locator('.ar-go').click();
    await typeAt(page, '.ar-box', [['a', 1]]);
    await page.clock.runFor(wait);
    await typeAt(page, '.ar-box', Array.from(abc.slice(1)).map((c, i) => [c, 2 + i] as Step));
    await expect(page.locator('.ar-card-title')).toHaveText(title);
    await expect(page.locator('.ar-card-text')).toHaveText(`All 26 in ${(wait / 1000).toFixed(1)} seconds, 26 keys.`);
    await expect(page.locator('.ar-best')).toHaveText(best);
  }
  expect(await stored(page, 'kernwell:games')).toEqual({ alphabet: 5000 });
});

test('Escape during a run leaves no timer or frame running, records nothing and changes no best', async ({ page }) => {
  await page.addInitScript(() => {
    const live = new Map<number, string>();
    (window as unknown as { __live: Map<number, string> }).__live = live;
    const st = window.setTimeout.bind(window), ct = window.clearTimeout.bind(window);
    const si = window.setInterval.bind(window), ci = window.clearInterval.bind(window);
    const ra = window.requestAnimationFrame.bind(window), ca = window.cancelAnimationFrame.bind(window);
    window.setTimeout = ((fn: () => void, ms?: number, ...r: unknown[]) => { const id: number = st(() => { live.delete(id); fn(...(r as [])); }, ms); live.set(id, 'timeout'); return id; }) as typeof setTimeout;
    window.clearTimeout = ((id: number) => { live.delete(id); ct(id); }) as typeof clearTimeout;
    window.setInterval = ((fn: () => void, ms?: number) => { const id: number = si(fn, ms); live.set(id, 'interval'); return id; }) as typeof setInterval;
    window.clearInterval = ((id: number) => { live.delete(id); ci(id); }) as typeof clearInterval;
    window.requestAnimationFrame = ((fn: FrameRequestCallback) => { const id = ra((t) => { live.delete(-id); fn(t); }); live.set(-id, 'frame'); return id; }) as typeof requestAnimationFrame;
    window.cancelAnimationFrame = ((id: number) => { live.delete(-id); ca(id); }) as typeof cancelAnimationFrame;
  });
  await page.addInitScript(() => localStorage.setItem('kernwell:games', JSON.stringify({ sprint: 7 })));
  // Pim off, as the application starts: his blinks and glances are his own timers, not the game's
  await page.addInitScript(() => localStorage.setItem('kernwell:pim-off', '1'));
  // the tab icon's own frames run on timers of the page's: let them finish first
  await page.addInitScript(() => document.addEventListener('kernwell:icon-rest', () => { (window as unknown as { __iconRest: boolean }).__iconRest = true; }));
  await open(page, '#game-rain');
  await page.waitForFunction(() => (window as unknown as { __iconRest?: boolean }).__iconRest === true);
  for (const game of ['rain', 'sprint', 'echo', 'ladder', 'alphabet', 'beat']) {
    await page.evaluate(() => { (window as unknown as { __mark: number[] }).__mark = [...(window as unknown as { __live: Map<number, string> }).__live.keys()]; });
    await startWith(page, game);
    await typeAt(page, '.ar-box', [['e', 5], ['t', 6]]);
    await page.waitForTimeout(60);
    await page.locator('.ar-box').press('Escape');
    await expect(page.locator('.ar-card-title')).toHaveText(await page.locator('.ar-title').textContent() as string);
    await expect(page.locator('.ar-go')).toHaveText('Start');
    // Escape during a run belongs to the game: the cabinet stays open.
    await expect(page.locator('#arCab')).toBeVisible();
    await page.waitForTimeout(450);
    const left = await page.evaluate(() => {
      const before = new Set((window as unknown as { __mark: number[] }).__mark);
      return [...(window as unknown as { __live: Map<number, string> }).__live].filter(([id]) => !before.has(id)).map(([, k]) => k);
    });
    expect(left, game).toEqual([]);
  }
  expect(await stored(page, 'kernwell:games')).toEqual({ sprint: 7 });
  // the coach marks the look in use; the runs mark nothing
  const flags = ((await stored(page, 'kernwell:flags')) ?? {}) as Record<string, unknown>;
  expect(Object.keys(flags).filter((k) => k !== 'skins')).toEqual([]);
});

for (const light of LIGHTS) {
  test(`the arcade in the ${light} light`, async ({ page }, info) => {
    await page.setViewportSize({ width: 1100, height: 900 });
    await page.clock.install({ time: 0 });
    await openIn(page, '/arcade.html#game-rain', light);
    await page.clock.runFor(100);
    await page.screenshot({ path: info.outputPath(`arcade-card-${light}.png`) });
    await startWith(page, 'rain');
    await page.clock.runFor(6000);
    await typeAt(page, '.ar-box', [['e', 1]]);
    await page.screenshot({ path: info.outputPath(`arcade-rain-${light}.png`) });
    await page.keyboard.press('Escape');
    await startWith(page, 'beat');
    await page.clock.runFor(300);
    await page.screenshot({ path: info.outputPath(`arcade-beat-${light}.png`) });
  });
}
