import { test, expect } from '@playwright/test';
import { letters, plain } from './library-support';

// kernwell.js carries Pim Display and the recipes; Pim Nib's and Pim
// Textura's strokes and the word interactions come from beside it, each once,
// when a word first needs them.

const parts = (urls: string[]) => urls.filter((u) => /\/kernwell\//.test(u)).map((u) => new URL(u).pathname).sort();

test('a page of Pim Display words fetches no part; nib, textura and an interaction each fetch theirs once', async ({ page }) => {
  const asked: string[] = [];
  page.on('request', (r) => asked.push(r.url()));
  await plain(page, `<h1 id="a" data-pim="write" data-pim-play="load">plain</h1><h2 id="b" data-pim="drift-up">recipe</h2>`);
  expect(await letters(page, 'a')).toBe(5);
  expect(await letters(page, 'b')).toBe(6);
  expect(parts(asked)).toEqual([]);
  const script = await (await page.request.get('/kernwell.js')).text();
  expect(script).not.toContain('Pim Nib');
  expect(script).not.toContain('Pim Textura');

  await page.evaluate(() => {
    document.body.insertAdjacentHTML('beforeend', `
      <h2 id="n1" data-pim="write" data-pim-font="nib" data-pim-play="load">nib</h2>
      <h2 id="n2" data-pim="ink" data-pim-font="nib" data-pim-play="load">nib too</h2>
      <h2 id="t" data-pim="drift-up" data-pim-shadow="textura 0.05em 0.05em">shadow</h2>
      <h2 id="i" data-pim-on="click">click</h2>`);
    (window as unknown as { kernwell: { scan(): void } }).kernwell.scan();
  });
  for (const [id, n] of [['n1', 3], ['n2', 6], ['t', 6], ['i', 5]] as const) expect(await letters(page, id), id).toBe(n);
  expect(await page.locator('#n1 .S').count()).toBeGreaterThan(0);
  expect(parts(asked)).toEqual(['/kernwell/interact.js', '/kernwell/nib.js', '/kernwell/textura.js']);
});

test('a part that cannot be fetched leaves the word as it was, says so, and is tried again', async ({ page }) => {
  let refuse = true;
  await page.route('**/kernwell/nib.js', (r) => (refuse ? r.fulfill({ status: 404, body: '' }) : r.fallback()));
  const p = await plain(page, `<h2 id="n" data-pim="write" data-pim-font="nib" data-pim-play="load">nib</h2>`);
  await expect.poll(() => p.warnings.join('\n')).toContain(`couldn't draw this word (the part "nib" of kernwell.js could not be loaded)`);
  expect(await page.locator('#n').textContent()).toBe('nib');
  refuse = false;
  await page.evaluate(() => (window as unknown as { kernwell: { scan(): void } }).kernwell.scan());
  expect(await letters(page, 'n')).toBe(3);
});
