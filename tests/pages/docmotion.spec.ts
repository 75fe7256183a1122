// The motion stage as the editor plays it, on a fixture of three moving pages:
// Play fills the stage and ends by itself, Write on draws a person's font
// stroke by stroke, Play for one layer moves only that layer, and the stage at
// a time matches the exported web page at the same time.
import { expect, test, type Page } from '@playwright/test';
import { comparePictures, dataPng, exportFrom, openExported, openFixture, type Dm } from './fixtures/docmotion/support';

const dm = <T>(page: Page, fn: (d: Dm) => T | Promise<T>) => page.evaluate(`(${fn})(window.__dm)`) as Promise<T>;

test.describe('Play on the stage', () => {
  test.use({ viewport: { width: 1640, height: 420 } });
  test.describe.configure({ timeout: 60_000 });

  test('fills the stage with every page, writes a person\'s font on stroke by stroke, and ends once', async ({ page }, info) => {
    await openFixture(page);
    const started = await dm(page, (d) => d.play());
    // A wave plays two rounds (2 × 1400 ms): the longest motion on the pages.
    expect(started).toEqual({ length: 2800, loops: true });
    await expect(page.locator('#stage > .pg')).toHaveCount(3);
    await expect(page.locator('#spread')).toHaveClass(/playing/);
    const written = page.locator('#stage .ly[data-m*="write"]');
    await expect(written.locator('.st path').first()).toBeAttached();
    // Part way through the writing: the words hide while some strokes are half drawn.
    await page.waitForFunction(() => {
      const offs = [...document.querySelectorAll<SVGElement>('#stage .st path')].map((p) => parseFloat(p.style.strokeDashoffset));
      return offs.some((o) => o === 0) && offs.some((o) => o > 0 && o < 1);
    });
    expect(await written.locator('.tx').evaluate((e) => (e as HTMLElement).style.visibility)).toBe('hidden');
    await page.screenshot({ path: info.outputPath('play-mid.png') });
    // The clip plays while the stage runs.
    await page.waitForFunction(() => [...document.querySelectorAll<HTMLVideoElement>('#stage video')].some((v) => !v.paused && v.currentTime > 0));
    // Once, though a wave and a video loop: the stage empties and the spread shows again.
    await page.waitForFunction(() => (window as unknown as { __dm: Dm }).__dm.status().ended === 1, undefined, { timeout: 6000 });
    await expect(page.locator('#stage > .pg')).toHaveCount(0);
    await expect(page.locator('#spread')).not.toHaveClass(/playing/);
  });

  test('at rest every layer, letter and stroke has arrived; for one layer only that layer moves', async ({ page }) => {
    await openFixture(page);
    await dm(page, (d) => d.play(undefined, false));
    await dm(page, (d) => d.at(null));
    const rest = await page.evaluate(() => ({
      wrappers: [...document.querySelectorAll<HTMLElement>('#stage .ly[data-m]')].map((e) => [e.style.opacity, e.style.transform]),
      letters: [...document.querySelectorAll<HTMLElement>('#stage .c')].map((e) => [e.style.opacity, e.style.transform]),
      strokes: [...document.querySelectorAll<SVGElement>('#stage .st path')].map((e) => e.style.strokeDashoffset),
      st: [...document.querySelectorAll<HTMLElement>('#stage .st')].map((e) => e.style.visibility),
    }));
    expect(new Set(rest.wrappers.map(String))).toEqual(new Set(['1,none', '0.9,none']));
    expect(rest.letters.length).toBe('helloWaves'.length + 'bounceit'.length + 'thequiet'.length);
    expect(new Set(rest.letters.map(String))).toEqual(new Set(['1,none']));
    expect(rest.strokes.length).toBe(10);
    expect(new Set(rest.strokes)).toEqual(new Set(['0']));
    expect(rest.st).toEqual(['hidden']);
    // At 0, what is still to come in does not show.
    await dm(page, (d) => d.at(0));
    const start = await page.evaluate(() => [...document.querySelectorAll<HTMLElement>('#stage .ly[data-m]')].map((e) => e.style.opacity));
    expect(start.filter((o) => o === '0').length).toBeGreaterThanOrEqual(3);

    const one = await dm(page, (d) => d.play('star'));
    // The pages' videos play along, one round.
    expect(one).toEqual({ length: 1500, loops: true });
    expect(await page.locator('#stage .ly[data-m]').count()).toBe(1);
    await page.waitForFunction(() => (window as unknown as { __dm: Dm }).__dm.status().ended === 1, undefined, { timeout: 5000 });
  });

  test('matches the exported web page at the same time', async ({ page, browser }, info) => {
    await openFixture(page);
    const { text } = await exportFrom(page);
    const player = await page.evaluate(() => String(window.PimDocWeb!.player));
    expect(text).toContain(player);
    await dm(page, (d) => d.play(undefined, false));
    const out = await browser.newPage({ viewport: { width: 560, height: 420 }, reducedMotion: 'reduce' });
    await openExported(out, text);
    for (const t of [250, 700, 1300]) {
      await dm(page, (d) => d.at(0));
      await page.evaluate(`window.__dm.at(${t})`);
      const shots: string[] = [];
      for (let i = 0; i < 3; i++) {
        const box = (await page.locator('#stage > .pg').nth(i).boundingBox())!;
        shots.push(dataPng(await page.screenshot({ clip: box })));
      }
      const exported: string[] = [];
      for (let i = 0; i < 3; i++) {
        const sheet = out.locator('.sheet').nth(i);
        await sheet.scrollIntoViewIfNeeded();
        await out.evaluate(([p, i, t]) => {
          const make = new Function(`return (${p})`)();
          make(document.querySelectorAll('.sheet .pg')[i as number], { k: 1 }).at(t);
        }, [player, i, t] as const);
        exported.push(dataPng(await sheet.screenshot()));
      }
      for (let i = 0; i < 3; i++) {
        const diff = await comparePictures(browser, shots[i], exported[i], { fuzz: 40, reach: 1 });
        if (t === 700) await info.attach(`page ${i + 1} at ${t}`, { body: Buffer.from(shots[i].split(',')[1], 'base64'), contentType: 'image/png' });
        expect(diff.ratio, `page ${i + 1} at ${t} ms: ${JSON.stringify(diff)}`).toBeLessThan(0.004);
      }
    }
  });
});
