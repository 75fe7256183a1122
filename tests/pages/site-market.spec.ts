// The marketplace, the font pages and the brand page: everything comes from
// the product's own files (no request leaves the site, even with every open
// family loaded), the person's own fonts are listed from the library and drawn
// from their strokes, and each font page's tester and downloads work.
import { expect, test, type Page } from '@playwright/test';
import type { PimLibraryApi } from '../../shared/library/types';

type W = Window & { PimLibrary: PimLibraryApi };

/** Logs every request that would leave the site, and refuses it. */
async function offline(page: Page): Promise<string[]> {
  const out: string[] = [];
  const own = new URL(test.info().project.use.baseURL!).origin;
  await page.context().route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(own) || url.startsWith('data:') || url.startsWith('blob:')) return route.continue();
    out.push(url);
    return route.abort('internetdisconnected');
  });
  return out;
}

/** Scrolls to the end in window steps, so every card near the screen loads its family. */
async function scrollThrough(page: Page) {
  await page.evaluate(async () => {
    for (let y = 0; y < document.documentElement.scrollHeight; y += innerHeight / 2) {
      scrollTo(0, y);
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    }
    await document.fonts.ready;
  });
}

test('the marketplace works offline: every family loads from the site, and your fonts are listed and drawn from their strokes', async ({ page }) => {
  const outside = await offline(page);
  await page.goto('/marketplace.html');
  await expect(page.locator('[data-yours-note]')).toContainText('No fonts of yours yet.');
  await page.evaluate(async () => {
    const w = window as unknown as W;
    const pen = (pts: number[][]) => ({ tool: 'pen', size: 60, pts });
    const glyphs: Record<string, { hand: ReturnType<typeof pen>[] }> = {
      72: { hand: [pen([[100, 0], [100, 700]]), pen([[400, 0], [400, 700]]), pen([[100, 350], [400, 350]])] },
      105: { hand: [pen([[100, 0], [100, 500]]), pen([[100, 650]])] },
    };
    await w.PimLibrary.put({ name: '<img src=x onerror=alert(1)>Hi', pid: 'p1', glyphs, lic: 'arr' });
    await w.PimLibrary.put({ name: 'Open one', pid: 'p2', glyphs });
    await w.PimLibrary.put({ name: 'Held back', pid: 'p3', glyphs, lic: 'ofl', publish: false });
  });
  await page.reload();
  const cards = page.locator('.mk-own');
  await expect(cards).toHaveCount(3);
  const seen = await cards.evaluateAll((els) => els.map((c) => ({
    name: c.querySelector('h3')!.textContent,
    tags: [...c.querySelectorAll('.chip')].map((t) => t.textContent),
    drawn: c.querySelectorAll('.mk-word svg path').length > 0,
  })).sort((a, b) => a.name!.localeCompare(b.name!)));
  expect(seen).toEqual([
    { name: '<img src=x onerror=alert(1)>Hi', tags: ['All rights reserved', 'Kept to yourself'], drawn: true },
    { name: 'Held back', tags: ['SIL Open Font License', 'Kept to yourself'], drawn: true },
    { name: 'Open one', tags: ['SIL Open Font License', 'Published when you download'], drawn: true },
  ]);
  await expect(page.locator('.mk-own img')).toHaveCount(0);

  // Every card, house and open, links to its own page; the count follows the chips
  const cardsAll = page.locator('.pv-card');
  const n = await cardsAll.count();
  expect(n).toBe(43);
  await expect(page.locator('[data-pv-count]')).toHaveText(`${n} fonts`);
  expect(await page.locator('.pv-card h3 a').evaluateAll((as) => as.filter((a) => !/^font-[a-z0-9-]+\.html$/.test(a.getAttribute('href') ?? '')).length)).toBe(0);

  await scrollThrough(page);
  await expect.poll(() => page.evaluate(() => document.querySelectorAll('[data-gf-failed]').length + ':' + [...document.querySelectorAll<HTMLElement>('[data-gf] [data-pv-line]')].filter((l) => !l.style.fontFamily).length)).toBe('0:0');
  // Each open card's words are set in its own family
  expect(await page.evaluate(() => [...document.querySelectorAll<HTMLElement>('[data-gf]')]
    .filter((c) => getComputedStyle(c.querySelector('[data-pv-line]')!).fontFamily.split(',')[0].trim().replace(/^"(.*)"$/, '$1') !== c.dataset.gf).map((c) => c.dataset.gf))).toEqual([]);
  expect(await page.evaluate(() => document.fonts.check('32px "Inter"') && document.fonts.check('32px "UnifrakturMaguntia"'))).toBe(true);
  expect(outside).toEqual([]);

  // Open in the studio: off the application, the font is opened in the library and the studio follows
  await page.locator('.mk-own', { hasText: 'Open one' }).getByRole('button', { name: 'Open in the studio' }).click();
  await page.waitForURL(/\/studio\.html$/);
  expect(await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:v1') ?? '{}').name)).toBe('Open one');
});

test('font pages: the tester, the characters, the specimen address of an open family, and the house fonts\' downloads', async ({ page }) => {
  const outside = await offline(page);
  await page.goto('/font-source-serif-4.html');
  await expect(page.locator('h1')).toHaveText('Source Serif 4');
  await page.getByLabel('Your words').fill('Quiet ink');
  await expect(page.locator('[data-pv-line]')).toHaveText('Quiet ink');
  await page.getByLabel(/Size/).fill('90');
  await expect(page.locator('[data-pv-px]')).toHaveText('90 px');
  await expect(page.locator('.fp-chars span')).toHaveCount(94);
  await expect(page.locator('.fp-spec a')).toHaveAttribute('href', 'https://fonts.google.com/specimen/Source+Serif+4');
  await expect.poll(() => page.evaluate(() => document.fonts.check('32px "Source Serif 4"'))).toBe(true);
  expect(outside).toEqual([]);

  await page.goto('/font-pim-textura.html');
  await expect(page.locator('[data-fp-count]')).toHaveText(/^\d+ characters\.$/);
  const links = await page.locator('[data-fp-download]').evaluateAll((as) => as.map((a) => [a.getAttribute('href'), a.getAttribute('download')]));
  expect(links).toEqual([['/app/pim-textura.otf', 'pim-textura.otf'], ['/app/pim-textura.woff2', 'pim-textura.woff2'], ['/app/pim-fonts-OFL.txt', 'pim-fonts-OFL.txt']]);
  for (const [href] of links) {
    const r = await page.request.get(href!);
    expect([href, r.status()]).toEqual([href, 200]);
  }
  expect(await (await page.request.get('/app/pim-fonts-OFL.txt')).text()).toContain('SIL OPEN FONT LICENSE Version 1.1');
  expect(outside).toEqual([]);
});

test('brand: the mark as an SVG file of the tab icon\'s three strokes, each light\'s own colours, and the sticker list shown whole and folded', async ({ page }) => {
  const outside = await offline(page);
  await page.goto('/brand.html');
  const href = await page.locator('[data-br-download]').getAttribute('href');
  expect(href).toMatch(/^data:image\/svg\+xml/);
  const svg = decodeURIComponent(href!.slice(href!.indexOf(',') + 1));
  expect(svg.match(/<path d="M6 38 L10 27 L50 18 L94 27"\/><path d="M50 24 L50 74"\/><path d="M50 74 L60 86 L92 82"\/>/)).not.toBeNull();
  await expect(page.locator('[data-br-mark] svg path')).toHaveCount(3);

  const paper = await page.locator('.br-light').evaluateAll((ps) => ps.map((p) => [p.getAttribute('data-theme'), p.querySelector('li code')!.textContent]));
  expect(paper).toEqual([['light', '#f5f1e8'], ['dark', '#171614'], ['mono', '#e6e6e3']]);
  await expect(page.locator('[data-br-fonts] .br-word svg')).toHaveCount(3);

  const list = page.locator('[data-stk-brand]');
  await expect(list.locator('.sbr-item')).toHaveCount(24);
  await list.getByRole('button', { name: 'Show all two hundred and thirteen' }).click();
  await expect(list.locator('.sbr-item')).toHaveCount(213);
  await list.getByRole('button', { name: 'Show fewer' }).click();
  await expect(list.locator('.sbr-item')).toHaveCount(24);
  await expect(page.locator('[data-br-pim] svg')).toHaveCount(1);
  expect(outside).toEqual([]);
});
