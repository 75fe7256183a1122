// Keeping the writing while it is typed, on the page's own clock: a pause keeps
// it 450 ms later, and steady typing that never pauses is kept all the same,
// never more than two seconds of it unkept; the first page's picture for home
// waits until the typing rests.
import { test, expect, type Page } from '@playwright/test';

type Put = { at: number; text: string };
type SteadyWin = {
  PimDocs: { put(r: { flow: { t?: string }[] }): Promise<unknown> };
  PimDocExport: { png(...a: unknown[]): Promise<unknown> };
  __puts: Put[];
  __pictures: number;
};

async function openOnClock(page: Page) {
  await page.clock.install({ time: 1_000_000 });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/app/doc.html?new=letter');
  await page.waitForFunction(() => document.documentElement.getAttribute('data-doc-ready') === '1', null, { timeout: 20000 });
  // Let the first save of the new document land, then hold the clock.
  await expect(page.locator('#saved')).toHaveText('Saved');
  await page.clock.pauseAt(1_100_000);
  // Every write is noted with the page's time and the words it keeps; pictures for home are counted.
  await page.evaluate(() => {
    const w = window as unknown as SteadyWin;
    w.__puts = [];
    w.__pictures = 0;
    const put = w.PimDocs.put.bind(w.PimDocs);
    w.PimDocs.put = (r) => {
      w.__puts.push({ at: Date.now(), text: r.flow.map((p) => p.t ?? '').join('\n') });
      return put(r);
    };
    const png = w.PimDocExport.png.bind(w.PimDocExport);
    w.PimDocExport.png = (...a) => {
      w.__pictures++;
      return png(...a);
    };
  });
}

const puts = (page: Page) => page.evaluate(() => (window as unknown as SteadyWin).__puts);

test('a pause keeps the words 450 ms after the last key', async ({ page }) => {
  await openOnClock(page);
  await page.keyboard.type('ab');
  await page.clock.runFor(449);
  expect(await puts(page)).toEqual([]);
  await page.clock.runFor(1);
  await expect.poll(async () => (await puts(page)).map((p) => p.text)).toEqual(['ab']);
  await expect(page.locator('#saved')).toHaveText('Saved');
});

test('steady typing without a pause is kept at least every two seconds, and home\'s picture waits for a rest', async ({ page }) => {
  await openOnClock(page);
  const words = 'Forty letters typed at an even pace now.';
  expect(words).toHaveLength(40);
  // One key every 125 ms for five seconds: never the pause of 450 ms the save waits for.
  const typedAt: number[] = [];
  for (const ch of words) {
    await page.keyboard.type(ch);
    typedAt.push(await page.evaluate(() => Date.now()));
    await page.clock.runFor(125);
  }
  const kept = await puts(page);
  // Each letter typed is in a write that began within two seconds of it.
  const end = typedAt[typedAt.length - 1];
  for (let i = 0; i < words.length; i++) {
    if (typedAt[i] + 2000 > end) break;
    const landed = kept.find((p) => p.text.length > i && p.at <= typedAt[i] + 2000);
    expect(landed, `letter ${i + 1} kept within two seconds`).toBeTruthy();
    expect(landed!.text).toBe(words.slice(0, landed!.text.length));
  }
  expect(await page.evaluate(() => (window as unknown as SteadyWin).__pictures)).toBe(0);
  // The typing rests: the words are kept, then the picture is made.
  await page.clock.runFor(450);
  await expect.poll(async () => (await puts(page)).at(-1)?.text).toBe(words);
  await expect(page.locator('#saved')).toHaveText('Saved');
  await page.clock.runFor(1200);
  await expect.poll(() => page.evaluate(() => (window as unknown as SteadyWin).__pictures)).toBe(1);
});
