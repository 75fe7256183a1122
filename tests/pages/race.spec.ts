// Sprint races in a real browser: against the computer, and rooms of several
// pages of one browser talking over the same-device channel. The pages' clock
// is Playwright's and moves only when the test moves it, so every page races
// the same computers on the same clock.
import { test, expect, type Page, type BrowserContext } from '@playwright/test';
import { typeAt, type Step } from './typing-support';

const SHOTS = process.env.KERNWELL_RACE_SHOTS ?? null;

async function open(page: Page, path: string) {
  await page.goto(path);
  await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
  // The countdown's face loaded first, so that every page's countdown begins the moment its race does.
  await page.evaluate(() => (window as unknown as { PimOpenFonts?: { load(f: string, w: number): Promise<boolean> } }).PimOpenFonts?.load('Fraunces', 900));
}

/** Stored choices (and optionally a best Sprint speed) before any page loads. */
async function prepare(ctx: BrowserContext, choice: object, best?: number) {
  await ctx.addInitScript(([c, b]) => {
    if (sessionStorage.getItem('prepared')) return;
    sessionStorage.setItem('prepared', '1');
    localStorage.setItem('kernwell:race', JSON.stringify(c));
    if (b) localStorage.setItem('kernwell:game-runs', JSON.stringify({ sprint: [{ score: 20, keys: 100, back: 0, dur: 30000, wpm: b, at: 1, font: '' }] }));
  }, [choice, best ?? 0] as const);
}

/** Stops the pages' clock a moment from now (however long loading took). */
const pauseSoon = async (ctx: BrowserContext, page: Page) => ctx.clock.pauseAt((await page.evaluate(() => Date.now())) + 500);

/** Resolves when the race's clock starts on a page. */
const whenGo = (page: Page) => page.evaluate(() => new Promise<number>((r) => document.addEventListener('kernwell:race', (e) => r((e as CustomEvent).detail.t0), { once: true })));

/** Types the current word and a space, each key `gap` ms apart from `t`. */
async function typeWord(page: Page, t: number, gap = 40): Promise<number> {
  const w = (await page.locator('.rc-line .ar-w.cur').textContent())!;
  const steps = [...Array.from(w), ' '].map((c, i) => [c, t + i * gap] as Step);
  await typeAt(page, '.ar-box', steps);
  return t + steps.length * gap;
}

const cpuBars = (page: Page) => page.locator('.rc-bar.cpu').evaluateAll((rows) => rows.map((r) => r.textContent));

test('against the computer: the bars, the podium, places over time and the fingerprint; the run ends through the host', async ({ page }) => {
  test.setTimeout(90_000);
  await page.clock.install({ time: 0 });
  await prepare(page.context(), { count: 'two', with: 'computer', belt: 'black', fair: false });
  await open(page, '/arcade.html#game-sprint');
  await expect(page.locator('.rc-who [aria-pressed="true"]')).toHaveText(['Two of us', 'The computer', 'Black belt']);
  await pauseSoon(page.context(), page);
  const go = whenGo(page);
  await page.locator('.ar-go').click();
  await expect(page.locator('.fx-count')).toBeVisible();
  await page.clock.runFor(5000);
  await go;
  let t = 6000;
  for (let i = 0; i < 6; i++) t = await typeWord(page, t);
  await page.clock.runFor(2000);
  await expect(page.locator('.rc-bar')).toHaveCount(2);
  await expect(page.locator('.rc-bar.cpu .rc-name')).toHaveText('Computer, black belt');
  await expect(page.locator('.rc-bar.lead')).toHaveCount(1);
  if (SHOTS) await page.locator('.ar-stage').screenshot({ path: `${SHOTS}/race-bars.png` });
  const done = page.evaluate(() => new Promise((r) => document.addEventListener('kernwell:game-done', (e) => r((e as CustomEvent).detail), { once: true })));
  await page.clock.runFor(29000);
  expect(await done).toMatchObject({ game: 'sprint', score: 6 });
  // Six four-to-eight letter words cannot beat a black belt over thirty seconds.
  await expect(page.locator('.ar-card-text')).toHaveText(/^Place 2 of 2\. 6 words, \d+ words a minute\.$/);
  await expect(page.locator('.rc-place')).toHaveText('Place 2 of 2.');
  await expect(page.locator('.rc-pod')).toHaveCount(2);
  await expect(page.locator('.rc-pod.me .rc-pod-name')).toHaveText('You');
  await expect(page.locator('.rc-pod .rc-pod-val').first()).toHaveText(/^\d+ wpm$/);
  await expect(page.locator('.rc-chart polyline')).toHaveCount(2);
  await expect(page.locator('.rc-chart .rc-axis')).toHaveText(['1', '2']);
  // 6 words of keys give more than 8 gaps: one spoke each.
  expect(await page.locator('.rc-fp line').count()).toBeGreaterThan(8);
  await expect(page.locator('.rc-print figcaption')).toContainText('Your rhythm fingerprint.');
  await expect(page.getByRole('button', { name: 'Rematch' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Cheer everyone' })).toHaveCount(0);
  expect(await page.evaluate(() => localStorage.getItem('kernwell:race-wins'))).toBe('0');
  if (SHOTS) {
    await page.locator('.rc-podium').screenshot({ path: `${SHOTS}/race-podium.png` });
    await page.locator('.rc-print').screenshot({ path: `${SHOTS}/race-fingerprint.png` });
    await page.locator('.rc-res').screenshot({ path: `${SHOTS}/race-result.png` });
  }
  // "Just me" is the host's own Sprint again.
  await page.getByRole('button', { name: 'Just me' }).click();
  await page.locator('.ar-go').click();
  await expect(page.locator('.rc-bars')).toHaveCount(0);
  await expect(page.locator('.ar-line')).toBeVisible();
});

/** Makes a room on the first page; the others open its address. Answers the address. */
async function room(pages: Page[]): Promise<string> {
  const [host, ...guests] = pages;
  await open(host, '/arcade.html#game-sprint');
  await host.getByRole('button', { name: 'Make a room' }).click();
  await expect(host.locator('.rc-roomcode')).toHaveText(/^[A-Z]+ \d\d$/);
  const url = new URL(host.url());
  expect(url.hash).toBe('#sprint');
  const address = url.pathname + url.search + url.hash;
  for (const g of guests) await open(g, address);
  for (const p of pages) await expect(p.locator('.rc-person')).toHaveCount(pages.length);
  await expect(host.locator('.rc-person.me')).toHaveText(/\(you\) · host$/);
  return address;
}

test('a room of three with computers filling seats: one computer, the same computer bars every second, the same podium; hostile messages change nothing; a guest asks the host for a rematch', async ({ context }) => {
  test.setTimeout(180_000);
  await context.clock.install({ time: 0 });
  await prepare(context, { count: 'room', with: 'both', belt: 'white', fair: false });
  const pages = [await context.newPage(), await context.newPage(), await context.newPage()];
  const [host, b, c] = pages;
  const address = await room(pages);
  expect(new URL(address, 'http://x').searchParams.get('room')).toMatch(/^[A-Z]+\d\d$/);
  await expect(b.locator('.rc-badge')).toHaveText('Computers fill empty seats');
  // The guests are ready first; the host's start begins every screen at the same moment of the paused clock.
  await pauseSoon(context, host);
  for (const g of [b, c]) {
    await g.locator('.ar-go').click();
    await expect(g.locator('.rc-msg')).toHaveText('Ready. The race starts when the host starts it.');
  }
  const gos = pages.map(whenGo);
  await host.locator('.ar-go').click();
  for (const p of pages) await expect(p.locator('.fx-count')).toBeVisible();
  await context.clock.runFor(3000);
  await Promise.all(gos);
  for (const p of pages) await expect(p.locator('.rc-bar')).toHaveCount(4);
  await expect(host.locator('.rc-bar.cpu .rc-name')).toHaveText('Computer, white belt');
  let t = 64_000;
  for (let s = 1; s <= 30; s++) {
    if (s <= 8) t = await typeWord(s % 2 ? host : b, t + 200);
    if (s === 5) {
      // A page sending hostile messages on the room's channel.
      await c.evaluate(([code, ids]) => {
        const ch = new BroadcastChannel('kernwell-room-' + code);
        const bad: unknown[] = [
          { type: 'hello', from: 'a<b>', id: 'a<b>', name: 'x', host: true },
          { type: 'hello', from: 'x'.repeat(17), id: 'x'.repeat(17), name: 'long', host: true },
          { type: 'hello', from: 'intruder', id: 'other', name: '<img src=x onerror="window.__pwned=1">' },
          { type: 'start', from: 'intruder', seed: Number.NaN, kind: 'both', fair: true,
            people: Array.from({ length: 9 }, (_, i) => ({ id: i ? 'p' + i : 'intruder', name: '\u0000<b>p</b>', best: -1 })),
            cpus: Array.from({ length: 5 }, (_, i) => ({ id: 'c' + i, belt: i ? 'black' : 'purple', wpm: 1e12, seed: -1 })) },
          { type: 'start', from: ids[1], seed: 1, kind: 'both', fair: true, people: [{ id: ids[1], name: 'not the host' }], cpus: [] },
          { type: 'prog', from: 'ghost', id: 'ghost', c: 1e9, w: 1e9, t: 1 },
          { type: 'prog', from: ids[1], id: ids[0], c: 99999, w: 999, t: 1 },
          { type: 'cheer', from: 'ghost', to: ids[0], name: '<script>window.__pwned=1</script>' },
          { type: 'bye', from: ids[0] + '!', id: ids[0] + '!' },
        ];
        for (const m of bad) ch.postMessage(m);
        for (let i = 0; i < 1000; i++) ch.postMessage({ type: i % 2 ? 'prog' : 'hello', from: 'burst' + (i % 7) + '$', id: 'x', c: i, name: '<i>' + i });
        ch.close();
      }, [new URL(address, 'http://x').searchParams.get('room'), await Promise.all([host, b].map((p) => p.evaluate(() => document.querySelector('.rc-bar.me')!.getAttribute('data-id'))))] as const);
    }
    await context.clock.runFor(1000);
    const seen = await Promise.all(pages.map(cpuBars));
    expect(seen[1], `second ${s}`).toEqual(seen[0]);
    expect(seen[2], `second ${s}`).toEqual(seen[0]);
  }
  for (const p of pages) {
    await expect(p.locator('.rc-bar')).toHaveCount(4);
    await expect(p.locator('.rc-person')).toHaveCount(3);
  }
  const dones = pages.map((p) => p.evaluate(() => new Promise((r) => document.addEventListener('kernwell:game-done', () => r(1), { once: true }))));
  await context.clock.runFor(1300);
  await Promise.all(dones);
  const podiums = await Promise.all(pages.map((p) => p.locator('.rc-pod').evaluateAll((li) => li.map((l) => (l as HTMLElement).dataset.id))));
  expect(podiums[0]).toHaveLength(4);
  expect(podiums[1]).toEqual(podiums[0]);
  expect(podiums[2]).toEqual(podiums[0]);
  for (const p of pages) {
    expect(await p.evaluate(() => (window as { __pwned?: number }).__pwned)).toBeUndefined();
    await expect(p.locator('.rc-res img, .rc-res script, .rc-who img, .rc-bars img')).toHaveCount(0);
  }
  // A guest's Rematch asks the host instead of starting.
  await b.getByRole('button', { name: 'Rematch' }).click();
  await expect(b.getByRole('button', { name: 'Asked the host' })).toBeDisabled();
  await expect(b.locator('.ar-card')).toBeVisible();
  await expect(b.locator('.fx-count')).toHaveCount(0);
  await expect(host.locator('.rc-note')).toContainText('wants a rematch.');
  await expect(host.locator('.rc-note')).toContainText('Press Play again to start it.');
  // A cheer reaches the others.
  await host.getByRole('button', { name: 'Cheer everyone' }).click();
  await expect(host.getByRole('button', { name: 'Cheered' })).toBeDisabled();
  await expect(c.locator('.rc-note')).toContainText('cheered for you.');
});

test('a people-only room never gets a computer; racing fair at one\'s own best shows 100%', async ({ context }) => {
  test.setTimeout(90_000);
  await context.clock.install({ time: 0 });
  // A best of 60 words a minute is 300 characters a minute: one key every 200 ms.
  await prepare(context, { count: 'room', with: 'people', belt: 'green', fair: true }, 60);
  const pages = [await context.newPage(), await context.newPage()];
  const [host, guest] = pages;
  await room(pages);
  await expect(host.locator('.rc-badge')).toHaveText('People only');
  await expect(host.locator('.rc-fair input')).toBeChecked();
  await pauseSoon(context, host);
  const gos = pages.map(whenGo);
  await host.locator('.ar-go').click();
  // The guest had not pressed Start: a start that arrives while Sprint is chosen starts it 30 ms later.
  await expect.poll(async () => {
    await context.clock.runFor(10);
    return guest.locator('.fx-count').count();
  }).toBe(1);
  await context.clock.runFor(3000);
  const [t0] = await Promise.all(gos);
  for (const p of pages) {
    await expect(p.locator('.rc-bar')).toHaveCount(2);
    await expect(p.locator('.rc-bar.cpu')).toHaveCount(0);
  }
  // Fair racing measures from the race's start: 30 right keys by 6000 ms is 300 a minute, exactly the best.
  const lag = await host.evaluate((go) => performance.now() - go, t0);
  await context.clock.runFor(5900 - lag);
  const keys: Step[] = [];
  while (keys.length < 30) {
    const w = (await host.locator('.rc-line .ar-w.cur').textContent())!;
    const part = [...Array.from(w), ' '].slice(0, 30 - keys.length).map((ch, i) => [ch, keys.length + i] as Step);
    await typeAt(host, '.ar-box', part);
    keys.push(...part);
  }
  await context.clock.runFor(100);
  const shown = await host.locator('.rc-bar.me .rc-val').textContent();
  expect(shown).toBe('100%');
});
