// The arcade's lobby, cabinet, statistics and effects in a real browser: runs
// played through the host, timed by the page's clock the test drives.
import { test, expect, type Page } from '@playwright/test';
import { LIGHTS, openIn } from './page-list';
import { typeAt, type Step } from './typing-support';

const PERIOD = 60000 / 92;
const ABC = 'abcdefghijklmnopqrstuvwxyz';
const KEYS = ['rain', 'sprint', 'echo', 'ladder', 'alphabet', 'beat', 'ninja', 'wordfall', 'spot', 'pair', 'mevsme'];

async function ready(page: Page) {
  await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
  await expect(page.locator('.ar-title')).not.toBeEmpty();
}

/** Plays A to Z in so many milliseconds of the page's clock. */
async function az(page: Page, ms: number) {
  await page.locator('.ar-go').click();
  await typeAt(page, '.ar-box', [['a', 1]]);
  await page.clock.runFor(ms);
  await typeAt(page, '.ar-box', Array.from(ABC.slice(1)).map((c, i) => [c, 2 + i] as Step));
  await expect(page.locator('.ar-go')).toHaveText('Play again');
}

test('two A to Z runs: the first shows "Your first run" and no sparkline; the faster second tops the board with a full bar and compares', async ({ page }) => {
  await page.clock.install({ time: new Date(2026, 2, 9, 15, 0).getTime() });
  await page.goto('/arcade.html#game-alphabet');
  await ready(page);
  await page.clock.runFor(100);
  await expect(page.locator('#arCab')).toBeVisible();
  await expect(page.locator('#arCabTitle')).toHaveText('A to Z');
  await page.clock.pauseAt(new Date(2026, 2, 9, 15, 5).getTime());

  await az(page, 20000);
  await expect(page.locator('.ars-title')).toHaveText('A to Z, 20.0 s');
  const tiles = page.locator('.ars-tile');
  await expect(tiles).toHaveCount(4);
  // Every numeric tile: "Your first run", and no sparkline anywhere.
  for (const key of ['secs', 'keys', 'back']) await expect(page.locator(`.ars-tile[data-tile="${key}"] .ars-cmp`)).toHaveText('Your first run');
  await expect(page.locator('.ars-tile[data-tile="last"] .ars-num')).toHaveText('z');
  await expect(page.locator('.ars-spark')).toHaveCount(0);
  await expect(page.locator('.ars-pic svg')).toHaveAttribute('width', '640');

  await az(page, 8000);
  await expect(page.locator('.ars-title')).toHaveText('A to Z, 8.0 s');
  await expect(page.locator('.ars-tile[data-tile="secs"] .ars-spark')).toHaveCount(1);
  await expect(page.locator('.ars-tile[data-tile="secs"] .ars-cmp')).toHaveText('Better than your average of 20.0');
  const rows = page.locator('.ars-row');
  await expect(rows).toHaveCount(2);
  await expect(rows.nth(0).locator('.ars-score')).toHaveText('8.0 s');
  await expect(rows.nth(1).locator('.ars-score')).toHaveText('20.0 s');
  await expect(rows.nth(0)).toHaveClass(/podium/);
  expect(await rows.locator('.ars-bar i').evaluateAll((els) => els.map((e) => parseFloat((e as HTMLElement).style.width)))).toEqual([100, 40]);
  await expect(rows.nth(0).locator('.ars-when')).toHaveText(/^Mar 9, 3:0\d PM$/);
  await expect(page.locator('.ars-note')).toHaveText('The global board opens with accounts. These are your runs on this device.');

  // What was kept: two runs, the flags of the day, the font and the time played, the stickers earned.
  const kept = await page.evaluate(() => [JSON.parse(localStorage.getItem('kernwell:game-runs')!), JSON.parse(localStorage.getItem('kernwell:flags')!)]);
  expect(kept[0].alphabet.map((r: { score: number }) => r.score)).toEqual([20000, 8000]);
  expect(kept[1].gameDays).toEqual({ '2026-03-09': 1 });
  expect(kept[1].gamesPlayed).toEqual({ alphabet: 1 });
  expect(Object.keys(kept[1].gameFonts)).toHaveLength(1);
  expect(kept[1].gameMs).toBeGreaterThanOrEqual(28000);
  expect(typeof kept[1].pangram).toBe('number');
  expect(typeof kept[1].efficient).toBe('number');
  expect(typeof kept[1].quickaz).toBe('number'); // the second run, 8 s
});

test('a Beat run with a mean offset of −5 ms shows "0" and "Dead on the beat"', async ({ page }) => {
  await page.goto('/arcade.html#game-beat');
  await ready(page);
  await expect(page.locator('#arCab')).toBeVisible();
  await page.evaluate(() => { window.PimArcade!.api.now = () => 1000; });
  await page.locator('.ar-go').click();
  const phrase = (await page.locator('.ar-phrase').textContent())!;
  const t0 = 1000 + 2 * PERIOD;
  await typeAt(page, '.ar-box', Array.from(phrase).map((c, k) => [c, t0 + k * PERIOD - 5] as Step));
  await expect(page.locator('.ars-tile[data-tile="timing"] .ars-num')).toHaveText('0');
  await expect(page.locator('.ars-tile[data-tile="timing"] .ars-label')).toHaveText('Dead on the beat');
  await expect(page.locator('.ars-tile[data-tile="perfect"] .ars-num')).toHaveText('100');
});

for (const [zone, hour] of [['America/New_York', 23], ['Asia/Tokyo', 23]] as const) {
  test.describe(`in ${zone}`, () => {
    test.use({ timezoneId: zone });
    test('today\'s game changes at local midnight, not at midnight UTC', async ({ page }) => {
      const localNoonDay = (y: number, m: number, d: number) => Date.UTC(y, m, d) / 86400000;
      const want = (y: number, m: number, d: number) => KEYS[localNoonDay(y, m, d) % 11];
      // Ten seconds before local midnight, in the page's own time zone.
      await page.goto('about:blank');
      const at = await page.evaluate((h) => new Date(2026, 2, 9, h, 59, 50).getTime(), hour);
      await page.clock.install({ time: at });
      await page.goto('/arcade.html');
      await ready(page);
      await expect(page.locator('#arSpot')).toHaveAttribute('data-game', want(2026, 2, 9));
      await expect(page.locator(`.arl-card[data-game="${want(2026, 2, 9)}"] .arl-marks`)).toContainText('Today');
      // The lobby turns the day over by itself at midnight.
      await page.clock.runFor(30000);
      await expect(page.locator('#arSpot')).toHaveAttribute('data-game', want(2026, 2, 10));
      expect(want(2026, 2, 9)).not.toBe(want(2026, 2, 10));
    });
  });
}

test('the lobby: best lines, marks, the tally; every card opens its game; the fragment names only the eleven', async ({ page }) => {
  await page.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('kernwell:games', JSON.stringify({ rain: 42, alphabet: 12345 }));
    localStorage.setItem('kernwell:flags', JSON.stringify({ gamesPlayed: { rain: 1, alphabet: 1, echo: 1 }, other: 'kept' }));
  });
  await page.goto('/arcade.html');
  await ready(page);
  const best = (k: string) => page.locator(`.arl-card[data-game="${k}"] .arl-best`);
  await expect(page.locator('.arl-card')).toHaveCount(11);
  expect(await page.locator('.arl-card').evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset.game))).toEqual(KEYS);
  await expect(page.locator('.arl-shelf h2')).toHaveText(['Type fast', 'Word play', 'Know your type', 'Draw']);
  await expect(best('rain')).toHaveText('Your best: 42');
  await expect(best('alphabet')).toHaveText('Your best: 12.3 s');
  await expect(best('echo')).toHaveText('Played');
  await expect(best('sprint')).toHaveText('Not played yet');
  await expect(page.locator('.arl-card[data-game="sprint"] .arl-marks')).toContainText('New');
  await expect(page.locator('.arl-card[data-game="rain"] .arl-marks')).not.toContainText('New');
  await expect(page.locator('.arl-tally-t')).toHaveText("You've tried 3 of 11.");
  await expect(page.locator('.arl-pips i.on')).toHaveCount(3);
  // Every preview's parts are numbered in order.
  const numbered = await page.locator('.arl-card .pv').evaluateAll((pvs) => pvs.every((pv) => [...pv.querySelectorAll('.pv-p')].every((p, i) => (p as HTMLElement).style.getPropertyValue('--i') === String(i))));
  expect(numbered).toBe(true);

  // Fragments that name nothing of the eleven are ignored.
  for (const h of ['#game-nothing', '#game-<b>x</b>']) {
    await page.evaluate((x) => { location.hash = x; }, h);
    await page.waitForFunction(() => true);
    await expect(page.locator('#arCab')).toBeHidden();
  }
  // A card opens its game; Escape (no game running) closes the cabinet, drops the fragment and gives the focus back.
  const open = page.locator('.arl-card[data-game="echo"] .arl-open');
  await open.focus();
  await page.keyboard.press('Enter');
  await expect(page.locator('#arCab')).toBeVisible();
  await expect(page.locator('.ar-go')).toBeFocused();
  expect(await page.evaluate(() => location.hash)).toBe('#game-echo');
  await page.locator('#arNext').click();
  await expect(page.locator('#arCabTitle')).toHaveText('Ladder');
  await page.locator('#arPrev').click();
  await page.locator('#arPrev').click();
  await expect(page.locator('#arCabTitle')).toHaveText('Sprint');
  await page.keyboard.press('Escape');
  await expect(page.locator('#arCab')).toBeHidden();
  await expect(open).toBeFocused();
  expect(await page.evaluate(() => location.hash)).toBe('');
  // A finished run repaints the lobby.
  await page.evaluate(() => {
    localStorage.setItem('kernwell:flags', JSON.stringify({ gamesPlayed: { rain: 1, alphabet: 1, echo: 1, beat: 1 } }));
    document.dispatchEvent(new CustomEvent('kernwell:game-done', { detail: { game: 'beat', score: 3, best: true } }));
  });
  await expect(page.locator('.arl-tally-t')).toHaveText("You've tried 4 of 11.");
  // A fragment change opens the game while none runs.
  await page.evaluate(() => { location.hash = '#game-beat'; });
  await expect(page.locator('#arCabTitle')).toHaveText('Beat');
  await page.locator('#arBack').click();
  await expect(page.locator('#arCab')).toBeHidden();
  // The games kept in their own files have registered: their cards open too.
  await expect(page.locator('.arl-card.shut')).toHaveCount(0);
  await page.locator('.arl-card[data-game="ninja"]').click();
  await expect(page.locator('#arCabTitle')).toHaveText('Word Ninja');
});

test('Surprise me, with every game played, never reopens the game that is open', async ({ page }) => {
  await page.addInitScript((keys) => {
    localStorage.setItem('kernwell:flags', JSON.stringify({ gamesPlayed: Object.fromEntries(keys.map((k) => [k, 1])) }));
  }, KEYS);
  await page.goto('/arcade.html#game-sprint');
  await ready(page);
  await expect(page.locator('.arl-tally-t')).toHaveText('Every game tried. Now beat your bests.');
  await expect(page.locator('#arCabTitle')).toHaveText('Sprint');
  let was = 'Sprint';
  for (let i = 0; i < 12; i++) {
    await page.locator('#arBack').click();
    await page.locator('#arSurprise').click();
    await expect(page.locator('#arCab')).toBeVisible();
    const now = (await page.locator('#arCabTitle').textContent())!;
    expect(now).not.toBe(was);
    was = now;
  }
});

test('the board writes a stored font name with markup as text; stored runs that are not numbers are skipped', async ({ page }) => {
  await page.addInitScript(() => {
    localStorage.setItem('kernwell:game-runs', JSON.stringify({
      rain: [{ score: 30, at: Date.now() - 1000, font: '<img src=x onerror="window.__hit=1">Bold', keys: 9, back: 0, dur: 9000 }, { score: 'lots', at: 1 }, 5, { popped: 'x' }],
      sprint: 'not a list',
    }));
  });
  await page.goto('/arcade.html#game-rain');
  await ready(page);
  const rows = page.locator('.ars-row');
  await expect(rows).toHaveCount(1);
  await expect(rows.locator('.ars-font')).toHaveText('<img src=x onerror="window.__hit=1">Bold');
  await expect(page.locator('.ars-row img')).toHaveCount(0);
  expect(await page.evaluate(() => (window as unknown as { __hit?: number }).__hit ?? null)).toBeNull();
  await page.evaluate(() => window.PimArcade!.select('sprint'));
  await expect(page.locator('.ars-note')).toHaveText('No runs yet. The first one tops the board.');
});

test('effects: the countdown counts 250 ms beats under reduced motion, in the fallback when Fraunces fails; no burst; digits roll', async ({ page }) => {
  await page.route(/fraunces/i, (r) => r.abort());
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.clock.install({ time: 0 });
  await page.goto('/arcade.html#game-rain');
  await ready(page);
  await page.evaluate(() => {
    const w = window as unknown as { __go?: boolean };
    void window.PimFX!.countdown(window.PimArcade!.api.stage).then(() => { w.__go = true; });
  });
  const layer = page.locator('.fx-count');
  await expect(layer).toHaveAttribute('data-beat', '250');
  // The count starts once the face fails, or after its wait of at most 1.5 s.
  await expect.poll(async () => {
    if ((await layer.textContent()) === '3') return true;
    await page.clock.runFor(100);
    return false;
  }).toBe(true);
  for (const next of ['2', '1', 'go.']) {
    await page.clock.runFor(250);
    await expect(layer).toHaveText(next);
  }
  expect(await page.evaluate(() => (window as unknown as { __go?: boolean }).__go)).toBe(true);
  expect(await layer.evaluate((e) => getComputedStyle(e).fontFamily)).toMatch(/Fraunces/);
  // No burst with reduced motion.
  await page.evaluate(() => window.PimFX!.burst(window.PimArcade!.api.play, '<span>a</span><span>b</span>', 10, 10));
  await expect(page.locator('.fx-burst')).toHaveCount(0);
  // Digits replace each other; the element's text is the number.
  const score = page.locator('.ar-score');
  await page.evaluate(() => window.PimFX!.odometer(document.querySelector('.ar-score')!, 19));
  await expect(score).toHaveText('19');
  await page.evaluate(() => window.PimFX!.odometer(document.querySelector('.ar-score')!, 24));
  await expect(score).toHaveText('24');
  // With less motion the digits are simply replaced.
  await expect(page.locator('.ar-score .fx-d')).toHaveCount(2);
  await expect(page.locator('.ar-score .roll')).toHaveCount(0);
});

test('effects with motion: 700 ms beats; a burst flies apart and is gone', async ({ page }) => {
  await page.clock.install({ time: 0 });
  await page.goto('/arcade.html#game-rain');
  await ready(page);
  await page.evaluate(() => window.PimOpenFonts?.load('Fraunces', 900));
  await page.evaluate(() => {
    const w = window as unknown as { __go?: boolean };
    void window.PimFX!.countdown(window.PimArcade!.api.stage).then(() => { w.__go = true; });
  });
  const layer = page.locator('.fx-count');
  await expect(layer).toHaveAttribute('data-beat', '700');
  // The face is waited for at most 1.5 s of the page's clock.
  await expect.poll(async () => {
    if ((await layer.textContent()) === '3') return true;
    await page.clock.runFor(100);
    return false;
  }).toBe(true);
  await page.clock.runFor(1400);
  await expect(page.locator('.fx-count')).toHaveText('1');
  expect(await page.evaluate(() => (window as unknown as { __go?: boolean }).__go ?? false)).toBe(false);
  await page.clock.runFor(700);
  await expect(page.locator('.fx-count')).toHaveText('go.');
  await page.evaluate(() => window.PimFX!.burst(window.PimArcade!.api.play, 'slice', 10, 10));
  await expect(page.locator('.fx-burst .fx-l')).toHaveCount(5);
  await page.clock.runFor(1000);
  await expect(page.locator('.fx-burst')).toHaveCount(0);
  // Digits of a number that keeps its length roll; only the changed ones.
  await page.evaluate(() => window.PimFX!.odometer(document.querySelector('.ar-score')!, 19));
  await page.evaluate(() => window.PimFX!.odometer(document.querySelector('.ar-score')!, 14));
  await expect(page.locator('.ar-score')).toHaveText('14');
  await expect(page.locator('.ar-score .roll')).toHaveCount(1);
  await expect(page.locator('.ar-score .roll')).toHaveAttribute('data-old', '9');
  // Writing on: one SVG line narrowed to the text; a wave moves every letter once.
  const written = await page.evaluate(() => {
    const el = document.querySelector<HTMLElement>('.ar-card-title')!;
    window.PimFX!.writeOn(el, 'Done.', 'ar-card-write');
    const svg = el.querySelector('svg')!;
    const w = Number(svg.getAttribute('viewBox')!.split(' ')[2]);
    const how = document.querySelector('.ar-how') as HTMLElement;
    how.textContent = 'wave';
    window.PimFX!.wave(how);
    return [el.textContent, w > 8 && w < 1000, svg.classList.contains('on'), how.querySelectorAll('.fx-l').length, how.getAnimations({ subtree: true }).length, how.textContent];
  });
  expect(written).toEqual(['Done.', true, true, 4, 4, 'wave']);
});

for (const light of LIGHTS) {
  test(`the lobby and the results in the ${light} light`, async ({ page }, info) => {
    await page.setViewportSize({ width: 1200, height: 1000 });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.clock.install({ time: new Date(2026, 2, 9, 15, 0).getTime() });
    await openIn(page, '/arcade.html', light);
    await page.screenshot({ path: info.outputPath(`lobby-${light}.png`), fullPage: true });
    await page.locator('.arl-card[data-game="alphabet"]').click();
    await page.clock.pauseAt(new Date(2026, 2, 9, 15, 1).getTime());
    await az(page, 14000);
    await az(page, 11000);
    await page.locator('.ars-res').scrollIntoViewIfNeeded();
    await page.screenshot({ path: info.outputPath(`results-${light}.png`), fullPage: false });
    await page.setViewportSize({ width: 380, height: 800 });
    await page.locator('.ars-res').scrollIntoViewIfNeeded();
    await page.screenshot({ path: info.outputPath(`results-narrow-${light}.png`), fullPage: false });
  });
}

// The picture helper comes from its own unit; here a small stand-in with the
// same operations draws the SVG on a real canvas, so the pictures' layout,
// names and share text are checked end to end.
const CARD_STANDIN = () => {
  const calls: unknown[] = [];
  (window as unknown as { __calls: unknown[] }).__calls = calls;
  (window as unknown as { PimCard: unknown }).PimCard = {
    word: (text: string, x: number, y: number, h: number) => ({ svg: `<text x="${x}" y="${y + h}" font-size="${h}">${text.replace(/[<&]/g, '')}</text>`, w: text.length * h * 0.6 }),
    frame: (w: number, h: number, inner: string) => `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}"><rect width="${w}" height="${h}" fill="#fff"/><g fill="#0a0a0a">${inner}</g></svg>`,
    png: (svg: string, w: number, h: number, scale = 2) => {
      if ((window as unknown as { __fail?: boolean }).__fail) return Promise.reject(new Error('no image'));
      return new Promise<Blob>((ok, no) => {
        const img = new Image();
        img.onload = () => {
          const c = document.createElement('canvas');
          c.width = w * scale;
          c.height = h * scale;
          const g = c.getContext('2d')!;
          g.fillStyle = '#fff';
          g.fillRect(0, 0, c.width, c.height);
          g.drawImage(img, 0, 0, c.width, c.height);
          c.toBlob((b) => (b ? ok(b) : no(new Error('no image'))), 'image/png');
        };
        img.onerror = () => no(new Error('no image'));
        img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);
      });
    },
    share: async (blob: Blob, name: string, text: string) => {
      const b = await createImageBitmap(blob);
      calls.push({ name, text, w: b.width, h: b.height, type: blob.type });
    },
  };
};

test('a Sprint run\'s wide and tall pictures: their names, sizes and share text; a picture that fails says so', async ({ page }) => {
  await page.addInitScript(CARD_STANDIN);
  await page.clock.install({ time: 0 });
  await page.goto('/arcade.html#game-sprint');
  await ready(page);
  await page.clock.pauseAt(1_000_000);
  await page.evaluate(() => { window.PimArcade!.api.words = ['stem', 'bowl', 'kern', 'jazz']; });
  await page.locator('.ar-go').click();
  let t = 10;
  for (let i = 0; i < 6; i++) {
    const w = (await page.locator('.ar-w.cur').textContent())!;
    await typeAt(page, '.ar-box', [...Array.from(w), ' '].map((c) => [c, t++] as Step));
  }
  await page.clock.runFor(31000);
  await expect(page.locator('.ars-title')).toHaveText('Sprint, 6');
  await page.locator('[data-share="wide"]').click();
  await page.locator('[data-share="tall"]').click();
  await expect.poll(() => page.evaluate(() => (window as unknown as { __calls: unknown[] }).__calls.length)).toBe(2);
  expect(await page.evaluate(() => (window as unknown as { __calls: unknown[] }).__calls)).toEqual([
    { name: 'kernwell-sprint-6.png', text: 'Sprint: 12 words a minute on kernwell.', w: 2400, h: 1260, type: 'image/png' },
    { name: 'kernwell-sprint-6-story.png', text: 'Sprint: 12 words a minute on kernwell.', w: 2160, h: 3840, type: 'image/png' },
  ]);
  // Six right words of four letters in 30 seconds: 12 words a minute.
  await page.evaluate(() => { (window as unknown as { __fail: boolean }).__fail = true; });
  await page.locator('[data-share="wide"]').click();
  await expect(page.locator('.ars-msg')).toHaveText("That picture didn't make it.");
});
