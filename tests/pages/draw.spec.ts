// The draw in Chromium, with a seeded random and a fake clock: pulling, the
// pad, keeping, the jar and its takes, stored data that is damaged, and
// building a font with each fill.
import { test, expect, type Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import {
  OFFERED, OPEN_FILE, SHIPPED_FILE, openDraw, seedJar, seedRandom, standInStudio, take, toastText, working, type DrawWindow,
} from './fixtures/draw/support';
import '../../shared/house/glyphs.js';
import type { StrokeFont } from '../../shared/house/types';

const HOUSE = (globalThis as unknown as { PIM_GLYPHS: StrokeFont }).PIM_GLYPHS;
const DAY1 = new Date(2026, 11, 10, 10, 0, 0);
const STROKE = [{ tool: 'pen', size: 90, pts: [[0, 0], [100, 450], [200, 0]] }];

test.beforeEach(async ({ page }) => {
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await seedRandom(page);
});

const lower = Array.from({ length: 26 }, (_, i) => 0x61 + i);

async function drawAndKeep(page: Page, cp: number): Promise<void> {
  await page.evaluate(async ([c, s]) => {
    const d = (window as unknown as DrawWindow).PimDraw;
    d.pull(c as number);
    d.strokes(s as never);
    await d.keep();
  }, [cp, STROKE] as const);
}

test.describe('pulling', () => {
  test('10,000 pulls follow the set weights, with about one rare pull in a hundred', async ({ page }) => {
    test.setTimeout(90_000);
    await openDraw(page);
    const counts = await page.evaluate(() => {
      const d = (window as unknown as DrawWindow).PimDraw;
      const sets: Record<string, number> = { upper: 0, lower: 0, digits: 0, punct: 0, pics: 0, rare: 0 };
      const setOf = (cp: number): string => (cp >= 0x41 && cp <= 0x5a ? 'upper' : cp >= 0x61 && cp <= 0x7a ? 'lower'
        : cp >= 0x30 && cp <= 0x39 ? 'digits' : [0x203d, 0xb6, 0xa7].includes(cp) ? 'rare' : cp > 0x2000 ? 'pics' : 'punct');
      let last = -1, repeats = 0;
      for (let i = 0; i < 10000; i++) {
        const p = d.pull();
        sets[setOf(p.cp)]++;
        if (p.cp === last) repeats++;
        last = p.cp;
      }
      return { sets, repeats };
    });
    expect(counts.repeats).toBe(0);
    const want: Record<string, number> = { lower: 0.3, upper: 0.25, digits: 0.12, punct: 0.13, pics: 0.2 };
    for (const [k, share] of Object.entries(want)) expect(Math.abs(counts.sets[k] / 10000 - 0.99 * share), k).toBeLessThan(0.015);
    expect(Math.abs(counts.sets.rare / 10000 - 0.01)).toBeLessThan(0.005);
  });

  test('with every lowercase letter drawn and the filter on Lowercase, pulls still come, never the one shown', async ({ page }) => {
    await seedJar(page, lower.map((cp, i) => take(cp, 1000 + i)));
    await page.locator('#filter').selectOption('lower');
    const pulled = await page.evaluate(() => {
      const d = (window as unknown as DrawWindow).PimDraw;
      return Array.from({ length: 300 }, () => d.pull().cp);
    });
    const rare = [0x203d, 0xb6, 0xa7];
    expect(pulled.every((cp, i) => i === 0 || cp !== pulled[i - 1])).toBe(true);
    expect(pulled.every((cp) => (cp >= 0x61 && cp <= 0x7a) || rare.includes(cp))).toBe(true);
    expect(new Set(pulled.filter((cp) => !rare.includes(cp))).size).toBe(26);
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('kernwell:draw')))!)).toMatchObject({ filter: 'lower', pulls: 301 });
  });

  test('a tool prompt switches the pen, and a character without takes is pulled at once from the jar', async ({ page }) => {
    await openDraw(page);
    const tools = await page.evaluate(() => {
      const d = (window as unknown as DrawWindow).PimDraw;
      const seen: Record<string, string> = {};
      for (let i = 0; i < 400; i++) {
        const p = d.pull();
        if (p.prompt.tool) seen[p.prompt.tool] = JSON.parse(localStorage.getItem('kernwell:draw')!).pen.tool;
      }
      return seen;
    });
    expect(tools).toEqual({ nib: 'nib', brush: 'brush' });
    await page.locator('#tabs [data-set="upper"]').click();
    await page.locator('#tiles [data-cp="81"]').click();
    await expect(page.locator('#name')).toHaveText('Capital Q');
    await expect(toastText(page).locator('.tt-title')).toHaveText('Draw capital Q.');
    await expect(page.locator('#line')).toHaveAttribute('data-text', 'QUIZ QUAY Qo');
  });
});

test.describe('the pad', () => {
  test('points are whole units at least 5 apart; the brush keeps the pressure, a mouse presses 1; coalesced points count', async ({ page }) => {
    await openDraw(page);
    const got = await page.evaluate(async () => {
      const d = (window as unknown as DrawWindow).PimDraw;
      const c = document.querySelector<HTMLCanvasElement>('#pad .pad-live')!;
      const r = c.getBoundingClientRect();
      const at = (x: number, y: number) => ({ clientX: r.left + ((x + 140) / 1080) * r.width, clientY: r.top + ((830 - y) / 1100) * r.height });
      const fire = (type: string, x: number, y: number, o: Record<string, unknown> = {}) =>
        c.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 7, isPrimary: true, button: 0, buttons: 1, ...at(x, y), ...o }));
      const out: unknown[] = [];
      // A mouse moving 2 units at a time.
      document.querySelector<HTMLButtonElement>('[data-tool="brush"]')!.click();
      fire('pointerdown', 0, 0, { pointerType: 'mouse' });
      for (let i = 1; i <= 30; i++) fire('pointermove', i * 2, 0, { pointerType: 'mouse' });
      fire('pointerup', 60, 0, { pointerType: 'mouse' });
      // A stylus reporting pressure, with three coalesced points in one event.
      fire('pointerdown', 0, 300, { pointerType: 'pen', pressure: 0.5 });
      const co = [[10, 300, 0.2], [20, 300, 0.4], [30, 300, 0.9]].map(([x, y, p]) => new PointerEvent('pointermove', { pointerId: 7, pointerType: 'pen', pressure: p, ...at(x, y) }));
      fire('pointermove', 30, 300, { pointerType: 'pen', pressure: 0.9, coalescedEvents: co });
      fire('pointerup', 30, 300, { pointerType: 'pen' });
      out.push(JSON.parse(JSON.stringify(d.strokes())));
      await new Promise((r) => requestAnimationFrame(() => r(null)));
      return out[0];
    });
    const [mouse, stylus] = got as { tool: string; size: number; pts: number[][] }[];
    expect(mouse.tool).toBe('brush');
    for (let i = 1; i < mouse.pts.length; i++) expect(Math.hypot(mouse.pts[i][0] - mouse.pts[i - 1][0], mouse.pts[i][1] - mouse.pts[i - 1][1])).toBeGreaterThanOrEqual(5);
    expect(mouse.pts.every((p) => Number.isInteger(p[0]) && Number.isInteger(p[1]) && p[2] === 1)).toBe(true);
    expect(mouse.pts.length).toBeGreaterThanOrEqual(9);
    expect(stylus.pts.map((p) => p[2])).toEqual([0.8, 0.5, 0.7, 1.2]);
    expect(stylus.pts.map((p) => Math.round(p[0] / 10))).toEqual([0, 1, 2, 3]);
  });

  test('keys: Enter keeps, Z takes back, R warns first and pulls on a second R within 2500 ms', async ({ page }) => {
    await page.clock.install({ time: DAY1 });
    await openDraw(page);
    const n = () => page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:draw')!).pull.n as number);
    const strokes = () => page.evaluate(() => (window as unknown as DrawWindow).PimDraw.strokes().length);
    const put = () => page.evaluate((s) => (window as unknown as DrawWindow).PimDraw.strokes([...s, ...s] as never), STROKE);
    await put();
    await page.locator('h1').click();
    await page.keyboard.press('z');
    expect(await strokes()).toBe(1);
    const first = await n();
    await page.keyboard.press('r');
    await expect(toastText(page).locator('.tt-title')).toHaveText('Press R again to pull a new one.');
    await expect(toastText(page).locator('.tt-body')).toHaveText("This drawing isn't kept yet.");
    expect(await n()).toBe(first);
    await page.clock.runFor(2600);
    await page.keyboard.press('r');
    expect(await n()).toBe(first);
    await page.clock.runFor(1000);
    await page.keyboard.press('r');
    expect(await n()).toBe(first + 1);
    expect(await strokes()).toBe(0);
    // Enter on a focused button does not keep; elsewhere it does.
    await put();
    await page.locator('#undo').focus();
    await page.keyboard.press('Enter');
    expect(await page.evaluate(() => (window as unknown as DrawWindow).PimDraw.jar.length)).toBe(0);
    await page.locator('h1').click();
    await page.keyboard.press('Enter');
    await expect.poll(() => page.evaluate(() => (window as unknown as DrawWindow).PimDraw.jar.length)).toBe(1);
    expect(await n()).toBe(first + 2);
  });
});

test.describe('keeping and the jar', () => {
  test('a second take takes the mark; deleting it hands the mark back, Undo within 6000 ms puts it back', async ({ page }) => {
    test.setTimeout(90_000);
    await page.clock.install({ time: DAY1 });
    await openDraw(page);
    await drawAndKeep(page, 0x61);
    await expect(toastText(page).locator('.tt-title')).toHaveText('Kept. Lowercase a is in your jar.');
    await page.clock.runFor(1000);
    await drawAndKeep(page, 0x61);
    await expect(toastText(page).locator('.tt-body')).toHaveText("Take 2. It's the one in your font now.");
    const stored = () => page.evaluate(async () => (await (window as unknown as DrawWindow).PimLibrary.jar.all()).sort((a, b) => a.at - b.at).map((t) => t.use));
    await expect.poll(stored).toEqual([false, true]);

    await page.locator('#tabs [data-set="lower"]').click();
    await expect(page.locator('#tiles [data-cp="97"] .dr-badge')).toHaveText('2');
    await page.locator('#tiles [data-cp="97"]').click();
    await expect(page.locator('#takesTitle')).toHaveText('two takes.');
    const items = page.locator('#takeList li');
    await expect(items.nth(0).locator('.dr-when')).toHaveText('Dec 10, 2026 · in your font');
    await expect(items.nth(0).locator('[data-act="use"]')).toHaveText('In your font');
    await expect(items.nth(1).locator('[data-act="use"]')).toHaveText('Use this one');
    // From here the clock moves only when told, however slow the machine (the
    // pause lies far enough ahead that the page's clock can't pass it first).
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 2000);
    await items.nth(0).locator('[data-act="delete"]').click();
    await expect(page.locator('#takesTitle')).toHaveText('one take.');
    await expect(items.nth(0).locator('.dr-when')).toHaveText('Dec 10, 2026 · in your font');
    await expect.poll(stored).toEqual([true]);

    await page.clock.runFor(5000);
    await toastText(page).getByRole('button', { name: 'Undo' }).click();
    await expect(page.locator('#takesTitle')).toHaveText('two takes.');
    await expect.poll(stored).toEqual([false, true]);

    // Past 6000 ms the Undo is gone.
    await items.nth(0).locator('[data-act="delete"]').click();
    // The toast just undone may still be leaving: the new one is the last.
    await expect(toastText(page).getByRole('button', { name: 'Undo' }).last()).toBeVisible();
    await page.clock.runFor(6500);
    await expect(toastText(page)).toHaveCount(0);
    await expect.poll(stored).toEqual([true]);

    // Choosing an older take moves the mark.
    await page.locator('#takesClose').click();
    await drawAndKeep(page, 0x61);
    await page.locator('#tiles [data-cp="97"]').click();
    await items.nth(1).locator('[data-act="use"]').click();
    await expect(items.nth(1).locator('.dr-when')).toContainText('· in your font');
    await expect.poll(stored).toEqual([true, false]);
  });

  test('the streak across days, the milestones and the count line', async ({ page }) => {
    await page.clock.install({ time: DAY1 });
    await seedJar(page, lower.slice(1).map((cp, i) => take(cp, 1000 + i)));
    const body = toastText(page).locator('.tt-body');
    await drawAndKeep(page, 0x61);
    await expect(toastText(page).locator('.tt-title')).toHaveText('Every lowercase letter is yours.');
    await expect(body).toHaveText('1 kept.');
    await page.clock.setSystemTime(new Date(2026, 11, 11, 9, 0, 0));
    await drawAndKeep(page, 0x41);
    await expect(body).toHaveText('2 kept. Day 2 in a row.');
    await expect(page.locator('#count')).toHaveText('27 of 102 drawn · day 2 in a row');
    await page.clock.setSystemTime(new Date(2026, 11, 13, 9, 0, 0));
    await drawAndKeep(page, 0xb6);
    await expect(toastText(page).locator('.tt-title')).toHaveText('Rare pull, kept.');
    await expect(body).toHaveText('3 kept.');
    await expect(page.locator('#count')).toHaveText('27 of 102 drawn, plus 1 rare');
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('kernwell:draw')))!)).toMatchObject({
      kept: 3, run: 3, days: { '2026-12-10': 1, '2026-12-11': 1, '2026-12-13': 1 },
    });
    await page.locator('#again').click();
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('kernwell:draw')))!).run).toBe(0);
  });

  test('an empty jar says so and cannot build', async ({ page }) => {
    await openDraw(page);
    await expect(page.locator('#empty')).toBeVisible();
    await expect(page.locator('#empty')).toContainText('Your jar is empty.');
    await expect(page.locator('#empty')).toContainText('Pull your first glyph above. What you draw stays on this device.');
    await expect(page.locator('#buildBtn')).toBeDisabled();
    const err = await page.evaluate(() => (window as unknown as DrawWindow).PimDraw.build().then(() => '', (e: Error) => e.message));
    expect(err).toBe('Draw a glyph first.');
  });
});

test.describe('stored data that is damaged', () => {
  test('an unreadable state and broken takes leave the page working with what can be read', async ({ page }) => {
    await page.addInitScript(() => localStorage.setItem('kernwell:draw', '{"pen": 12, "filter"'));
    await seedJar(page, [
      { id: 'jnohand', cp: 0x62, at: 1, prompt: 'x', use: true },
      { ...take(0x63, 2), id: 'jnan', hand: [{ tool: 'pen', size: 90, pts: [[NaN, 1], [Infinity, 2]] }] },
      { ...take(0x64, 3), id: 'jfar', cp: 0x110000 },
      { ...take(0x65, 4), id: 'jmixed', hand: [{ tool: 'pen', size: 90, pts: [[NaN, 0], [0, 0], [0, 400]] }] },
    ]);
    await expect(page.locator('#name')).not.toBeEmpty();
    await expect(page.locator('#count')).toHaveText('1 of 102 drawn');
    await page.locator('#tabs [data-set="lower"]').click();
    await expect(page.locator('#tiles .drawn')).toHaveCount(1);
    await expect(page.locator('#tiles [data-cp="101"]')).toHaveClass(/drawn/);
  });

  test('a take the browser has no room for offers "Try again" for 12000 ms, and trying again keeps it', async ({ page }) => {
    await page.clock.install({ time: DAY1 });
    await openDraw(page);
    await page.evaluate(() => {
      const jar = (window as unknown as DrawWindow).PimLibrary.jar;
      const put = jar.put.bind(jar);
      (window as unknown as { full: boolean }).full = true;
      jar.put = (t) => ((window as unknown as { full: boolean }).full ? Promise.reject(new Error('full')) : put(t));
    });
    await drawAndKeep(page, 0x78);
    await expect(toastText(page).locator('.tt-title')).toHaveText("That take isn't saved yet.");
    await expect(toastText(page).locator('.tt-body')).toHaveText("This browser is short on room. It's still here until you leave the page.");
    expect(await page.evaluate(() => (window as unknown as DrawWindow).PimDraw.jar.map((t) => t.cp))).toEqual([0x78]);
    await page.clock.runFor(11000);
    await page.evaluate(() => { (window as unknown as { full: boolean }).full = false; });
    await toastText(page).getByRole('button', { name: 'Try again' }).click();
    await expect.poll(() => page.evaluate(async () => (await (window as unknown as DrawWindow).PimLibrary.jar.all()).map((t) => t.cp))).toEqual([0x78]);
  });
});

test.describe('building a font', () => {
  test.beforeEach(async ({ page }) => standInStudio(page));

  test('a jar of only pictures builds with them in glyphs and in no set', async ({ page }) => {
    await seedJar(page, [take(0x2600, 1), take(0x2665, 2)]);
    await page.locator('#buildBtn').click();
    await expect(page.locator('#matched')).toHaveText('Matched to you: x-height 497, pen 90.');
    await expect(page.locator('#buildCounts')).toHaveText('2 glyphs drawn by you. 85 will be filled.');
    // The open families ship with the site, so the open fill is always offered.
    await expect(page.locator('#openPick')).toBeVisible();
    await page.locator('input[name="fill"][value="none"]').check();
    await expect(page.locator('#fontName')).toHaveValue('My Hand');
    await page.locator('#buildGo').click();
    const p = await working(page);
    expect(Object.keys(p.glyphs).sort()).toEqual(['9728', '9829']);
    expect(Object.values(p.sets).some(Boolean)).toBe(false);
    expect(p).toMatchObject({ v: 3, name: 'My Hand', step: 5, fromJar: { fill: 'none', drawn: 2 } });
    expect(typeof p.pid).toBe('string');
  });

  test('Pim Display: a filled capital is 0.88 as wide as it is stretched tall, and the name is remembered', async ({ page }) => {
    await page.addInitScript(() => localStorage.setItem('kernwell:profile', JSON.stringify({ name: 'Ada' })));
    await seedJar(page, [take(0x6f, 1, {}, 440, 80), take(0x78, 2, {}, 460, 100), take(0x2600, 3)]);
    await page.locator('#buildBtn').click();
    await expect(page.locator('#fontName')).toHaveValue('Ada Hand');
    await page.locator('#fontName').fill('Ada <b>Hand</b>');
    await page.locator('#buildGo').click();
    const p = await working(page);
    expect(p.name).toBe('Ada <b>Hand</b>');
    expect(p.designer).toBe('Ada');
    expect(p.m).toEqual({ asc: 760, cap: 700, x: 495, desc: -220 });
    expect(p.glyphs['65']).toMatchObject({ gen: true, from: 'Pim Display' });
    expect(p.glyphs['111'].gen).toBeUndefined();
    const ys = (pts: number[][]) => pts.map((q) => q[1]), xs = (pts: number[][]) => pts.map((q) => q[0]);
    const A = (p.glyphs['65'].hand as { pts: number[][]; size: number }[]).flatMap((s) => s.pts);
    const a = HOUSE.glyphs.a.map((s) => s as number[]).flatMap((s) => s.reduce<number[][]>((o, v, i) => (i % 2 ? (o[o.length - 1].push(v), o) : (o.push([v]), o)), []));
    const span = (v: number[]) => Math.max(...v) - Math.min(...v);
    expect(span(xs(A)) / span(xs(a)) / (span(ys(A)) / span(ys(a)))).toBeCloseTo(0.88, 2);
    expect(Math.max(...ys(A))).toBeGreaterThanOrEqual(700 - 45 - 2);
    expect(p.glyphs['96'].hand[0].pts).toEqual([[120, 720], [230, 600]]);
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('kernwell:draw')))!).fontName).toBe('Ada <b>Hand</b>');
  });

  test('an open font: its file ships with the site and is read at the matched weight; nothing leaves the site', async ({ page }) => {
    const asked: string[] = [];
    page.on('request', (r) => asked.push(r.url()));
    await seedJar(page, [take(0x61, 1), take(0x6f, 2)]);
    await page.locator('#buildBtn').click();
    await expect(page.locator('#openPick')).toBeVisible();
    await page.locator('input[name="fill"][value="open"]').check();
    // Every family of the catalogue but the blackletter one is offered.
    await expect(page.locator('#family option')).toHaveText(OFFERED);
    await expect(page.locator('#weightSays')).toHaveText('EB Garamond, weight 500.');
    // The weight line is shown in the family itself once it has loaded.
    await expect(page.locator('#weightSays')).toHaveCSS('font-family', /^"EB Garamond"/);
    await page.locator('#buildGo').click();
    const p = await working(page);
    const origin = new URL(page.url()).origin;
    expect(asked.filter((u) => !u.startsWith(origin + '/'))).toEqual([]);
    expect([...new Set(asked.filter((u) => u.includes('/fonts/')))]).toEqual([origin + OPEN_FILE]);
    for (const cp of [66, 113, 55]) expect(p.glyphs[String(cp)], String(cp)).toMatchObject({ gen: true, from: 'EB Garamond', place: 'template' });
    expect(p.glyphs['66'].svg).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" viewBox="0 0 \d+ 980"/);
    expect(p.glyphs['66'].svg.match(/[\d.]+/g).every((n: string) => !/\.\d\d/.test(n))).toBe(true);
    expect(p.glyphs['97'].hand).toHaveLength(1);
    expect(p.lic).toBe('ofl');
    expect(p.sets.symbols).toBe(true);
    expect(p.copyright).toMatch(/^Copyright \d{4} The EB Garamond Project Authors/);
    expect(p.description).toBe('Drawn by hand in the draw at kernwell. Gaps filled from EB Garamond by Georg Duffner, under the SIL Open Font License 1.1, so this font is shared under it too.');
  });

  const BAD: Array<[string, (r: import('@playwright/test').Route) => Promise<void>]> = [
    ['a 404', (r) => r.fulfill({ status: 404, body: 'not found' })],
    ['an HTML page', (r) => r.fulfill({ contentType: 'text/html', body: '<!doctype html><p>Moved</p>' })],
    ['truncated bytes', (r) => r.fulfill({ contentType: 'font/woff2', body: readFileSync(SHIPPED_FILE).subarray(0, 700) })],
    ['a failed read', (r) => r.abort('failed')],
  ];
  for (const [what, answer] of BAD) {
    test(`${what} for the family's file ends in the message, and Pim Display and the gaps still build`, async ({ page }) => {
      await page.route('**' + OPEN_FILE, answer);
      await seedJar(page, [take(0x61, 1)]);
      await page.locator('#buildBtn').click();
      await page.locator('input[name="fill"][value="open"]').check();
      await page.locator('#buildGo').click();
      await expect(page.locator('#buildMsg')).toHaveText("EB Garamond couldn't be fetched. Try another font, or Pim Display.");
      expect(await page.evaluate(async () => (await (window as unknown as DrawWindow).PimLibrary.all()).length)).toBe(0);
      await expect(page.locator('#buildGo')).toBeEnabled();
      if (what === 'a failed read') {
        await page.locator('input[name="fill"][value="none"]').check();
        await page.locator('#buildGo').click();
        expect(Object.keys((await working(page)).glyphs)).toEqual(['97']);
        await openDraw(page);
        await page.locator('#buildBtn').click();
      }
      await page.locator('input[name="fill"][value="pim"]').check();
      await page.locator('#buildGo').click();
      expect((await working(page)).fromJar.fill).toBe('pim');
    });
  }

  test('a family the site does not ship is never asked for: the message, nothing requested', async ({ page }) => {
    const asked: string[] = [];
    page.on('request', (r) => asked.push(r.url()));
    await seedJar(page, [take(0x61, 1)]);
    await expect(page.evaluate(() => (window as unknown as DrawWindow).PimDraw.build({ fill: 'open', family: '../Evil<b>Font' })))
      .rejects.toThrow("../Evil<b>Font couldn't be fetched. Try another font, or Pim Display.");
    expect(asked.filter((u) => /fonts|Evil/i.test(u))).toEqual([]);
  });

  test('a font that parses but whose glyphs cannot be read ends in the message, with nothing kept', async ({ page }) => {
    await page.addInitScript(() => {
      const w = window as unknown as DrawWindow & { pimLib: unknown; opentype: unknown };
      w.pimLib = async () => true;
      w.opentype = { parse: () => ({ unitsPerEm: 1000, tables: {}, names: {}, charToGlyph: () => { throw new Error('bad glyph table'); } }) };
    });
    await seedJar(page, [take(0x61, 1)]);
    await page.locator('#buildBtn').click();
    await page.locator('input[name="fill"][value="open"]').check();
    await page.locator('#buildGo').click();
    await expect(page.locator('#buildMsg')).toHaveText("EB Garamond couldn't be fetched. Try another font, or Pim Display.");
    expect(await page.evaluate(async () => (await (window as unknown as DrawWindow).PimLibrary.all()).length)).toBe(0);
  });

  test('font tools that do not load end in their message', async ({ page }) => {
    await seedJar(page, [take(0x61, 1)]);
    await page.route('**/assets/*.js', (r) => r.abort('internetdisconnected'));
    await page.locator('#buildBtn').click();
    await page.locator('input[name="fill"][value="open"]').check();
    await page.locator('#buildGo').click();
    await expect(page.locator('#buildMsg')).toHaveText("The font tools didn't load. Check your connection and try again.");
  });
});
