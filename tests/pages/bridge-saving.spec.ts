import { test, expect, type Page } from '@playwright/test';
import { APP, OTHER, SHELL_SCRIPT, html, serve, withBridge, calls, type Call } from './fixtures/bridge/harness';
import type { OstraApi } from '../../host/bridge/types';

type W = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

test.beforeEach(async ({ page }) => {
  await withBridge(page, { bridge: 'app', host: true });
});

const warnings = (page: Page): string[] => {
  const seen: string[] = [];
  page.on('console', (m) => { if (m.type() === 'warning') seen.push(m.text()); });
  return seen;
};
const saves = async (page: Page): Promise<Call[]> => (await calls(page)).filter((c) => c.name === 'save_file');

test.describe('saving through ostra', () => {
  test('turns every kind of data into the bytes the host receives', async ({ page }) => {
    await serve(page, { [`${APP}/page.html`]: html('page') });
    await page.goto(`${APP}/page.html`);
    const answers = await page.evaluate(async () => {
      const ostra = (window as unknown as { ostra: OstraApi }).ostra;
      const d = await ostra.use('downloads');
      const whole = new Uint8Array([0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
      const forms: unknown[] = [
        new Blob([new Uint8Array([1, 2, 3]), 'é']),
        new Uint8Array([4, 5, 250]).buffer,
        whole.subarray(2, 5),
        new DataView(whole.buffer, 7, 2),
        new Uint16Array([0x0102]),
        'é€', 42, null, undefined, { a: 1 },
      ];
      const out = [];
      for (const data of forms) out.push(await d.save({ filename: 'f.bin', data }));
      return out;
    });
    expect(answers.every((a) => a === '/saved/f.bin')).toBe(true);
    const te = (s: string) => [...new TextEncoder().encode(s)];
    expect((await saves(page)).map((c) => c.bytes)).toEqual([
      [1, 2, 3, 0xc3, 0xa9], [4, 5, 250], [2, 3, 4], [7, 8], [2, 1],
      te('é€'), te('42'), [], [], te('[object Object]'),
    ]);
    expect((await saves(page)).every((c) => c.json === null && c.topRealm)).toBe(true);
  });

  test('sends the name percent-encoded, whole and well-formed', async ({ page }) => {
    await serve(page, { [`${APP}/page.html`]: html('page') });
    await page.goto(`${APP}/page.html`);
    const names: (string | null | undefined)[] = ['my font.otf', 'Éclair 字体.woff2', 'a/b\\..\\c: d?.txt', 'x\uD800y.txt', 'z\uDC00', '', null, undefined];
    const answers = await page.evaluate(async (list) => {
      const d = await (window as unknown as { ostra: OstraApi }).ostra.use('downloads');
      const out = [];
      for (const filename of list) out.push(await d.save(filename === null ? { filename: null as unknown as string, data: 'x' } : { filename, data: 'x' }));
      out.push(await (d.save as (r?: unknown) => Promise<string>)());
      return out;
    }, names);
    const headers = (await saves(page)).map((c) => c.headers?.['x-filename']);
    expect(headers).toEqual([
      'my%20font.otf', encodeURIComponent('Éclair 字体.woff2'), 'a%2Fb%5C..%5Cc%3A%20d%3F.txt',
      'x%EF%BF%BDy.txt', 'z%EF%BF%BD', 'kernwell', 'kernwell', 'kernwell', 'kernwell',
    ]);
    expect(answers.slice(0, 2)).toEqual(['/saved/my font.otf', '/saved/Éclair 字体.woff2']);
  });

  test('a closed Save dialog rejects with "declined"; a host failure with its text', async ({ page }) => {
    await serve(page, { [`${APP}/page.html`]: html('page') });
    await page.goto(`${APP}/page.html`);
    const outcome = await page.evaluate(async () => {
      const w = window as W;
      const d = await (w.ostra as OstraApi).use('downloads');
      const attempt = async (answer: unknown) => {
        w.__answers.save_file = answer;
        try { return ['saved', await d.save({ filename: 'a.txt', data: 'a' })]; } catch (e) { return ['failed', (e as Error).message, (e as { code?: string }).code ?? null, e instanceof Error]; }
      };
      return [
        await attempt({ value: null }),
        await attempt({ value: '' }),
        await attempt({ error: "couldn't save /nowhere/a.txt: No such file or directory" }),
        await attempt({ value: '/home/me/Downloads/a.txt' }),
      ];
    });
    expect(outcome).toEqual([
      ['failed', 'declined', 'declined', true],
      ['failed', 'declined', 'declined', true],
      ['failed', "couldn't save /nowhere/a.txt: No such file or directory", null, true],
      ['saved', '/home/me/Downloads/a.txt'],
    ]);
  });

  test('anything but downloads is not available', async ({ page }) => {
    await serve(page, { [`${APP}/page.html`]: html('page') });
    await page.goto(`${APP}/page.html`);
    expect(await page.evaluate(() => (window as unknown as { ostra: OstraApi }).ostra.use('camera').then(() => 'given', (e: Error) => e.message))).toBe('not available');
  });

  test('a page in a frame saves through the top page, with bytes the top page owns', async ({ page }) => {
    await serve(page, {
      [`${APP}/app/shell.html`]: html('<iframe data-tab="d:d1" src="/app/doc.html"></iframe>', SHELL_SCRIPT),
      [`${APP}/app/doc.html`]: html('doc'),
    });
    await page.goto(`${APP}/app/shell.html`);
    const doc = page.frame({ url: /doc\.html$/ })!;
    const answer = await doc.evaluate(async () => {
      const d = await (window as unknown as { ostra: OstraApi }).ostra.use('downloads');
      return d.save({ filename: 'Letter.pdf', data: new Uint8Array([37, 80, 68, 70]) });
    });
    expect(answer).toBe('/saved/Letter.pdf');
    expect(await saves(page)).toEqual([{ name: 'save_file', headers: { 'x-filename': 'Letter.pdf' }, json: null, bytes: [37, 80, 68, 70], topRealm: true }]);
  });
});

test.describe('links', () => {
  const LINKS = `
    <a id="away" href="https://example.org/x?y=1#z">away</a>
    <a id="proto" href="//example.org/p">protocol-relative</a>
    <a id="mail" href="mailto:someone@example.org">mail</a>
    <a id="stubborn" href="https://example.org/s"><span id="inner">stops its clicks</span></a>
    <a id="doc" href="/app/doc.html?id=d1">doc</a>
    <a id="handled" href="/app/doc.html?id=d2">handled by the page</a>
    <a id="hash" href="#below">below</a>
    <a id="dl" download="notes.txt" href="/files/notes.txt">notes</a>
    <a id="dl2" download href="/files/some%20name.bin">unnamed</a>
    <a id="gone" download="gone.txt" href="/files/gone.txt">gone</a>
    <p id="below">below</p>`;
  const PAGE_HANDLERS = `<script>
    document.addEventListener('DOMContentLoaded', function () {
      document.getElementById('inner').addEventListener('click', function (e) { e.stopPropagation(); });
      document.getElementById('handled').addEventListener('click', function (e) { e.preventDefault(); window.__handled = true; });
    });
  </script>`;
  const served = (shell: boolean) => ({
    [`${APP}/app/page.html`]: html(LINKS, (shell ? SHELL_SCRIPT : '') + PAGE_HANDLERS),
    [`${APP}/app/doc.html`]: html('doc'),
    [`${APP}/app/index.html`]: html('home'),
    [`${APP}/files/notes.txt`]: 'the notes',
    [`${APP}/files/some%20name.bin`]: 'unnamed bytes',
  });
  const opened = async (page: Page) => (await calls(page)).filter((c) => c.name === 'open_external').map((c) => (c.json as { url: string }).url);

  test('links that leave open in the browser and the page stays, even when the page stops the click', async ({ page }) => {
    await serve(page, served(true));
    await page.goto(`${APP}/app/page.html`);
    for (const id of ['away', 'proto', 'mail', 'inner']) await page.click('#' + id);
    expect(await opened(page)).toEqual(['https://example.org/x?y=1#z', 'http://example.org/p', 'mailto:someone@example.org', 'https://example.org/s']);
    expect(page.url()).toBe(`${APP}/app/page.html`);
    expect(await page.evaluate(() => (window as W).__routes)).toEqual([]);
  });

  test('a refused leaving link does nothing at all', async ({ page }) => {
    await serve(page, served(true));
    await page.goto(`${APP}/app/page.html`);
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.evaluate(() => { (window as W).__answers.open_external = { error: 'only web and mail links open outside kernwell' }; });
    await page.click('#away');
    await page.waitForTimeout(50);
    expect(await opened(page)).toEqual(['https://example.org/x?y=1#z']);
    expect(errors).toEqual([]);
    expect(page.url()).toBe(`${APP}/app/page.html`);
  });

  test('in the tab shell, own links go to the shell after the page\'s own handlers', async ({ page }) => {
    await serve(page, served(true));
    await page.goto(`${APP}/app/page.html`);
    await page.click('#doc');
    await page.click('#handled');
    await page.click('#hash');
    expect(await page.evaluate(() => [(window as W).__routes, (window as W).__handled])).toEqual([
      [{ address: `${APP}/app/doc.html?id=d1`, fromTop: true, fromHref: `${APP}/app/page.html` }], true,
    ]);
    expect(page.url()).toBe(`${APP}/app/page.html#below`);
    // A link the shell does not take is followed as usual.
    await page.evaluate(() => { (window as W).__take = false; });
    await page.click('#doc');
    await expect(page).toHaveURL(`${APP}/app/doc.html?id=d1`);
  });

  test('in a tab frame, own links go to the shell with the frame\'s window', async ({ page }) => {
    await serve(page, { ...served(false), [`${APP}/app/shell.html`]: html('<iframe data-tab="x" src="/app/page.html"></iframe>', SHELL_SCRIPT) });
    await page.goto(`${APP}/app/shell.html`);
    await page.frameLocator('iframe').locator('#doc').click();
    expect(await page.evaluate(() => (window as W).__routes)).toEqual([{ address: `${APP}/app/doc.html?id=d1`, fromTop: false, fromHref: `${APP}/app/page.html` }]);
    expect(page.frame({ url: /page\.html/ })).not.toBeNull();
  });

  for (const href of ['/', '/index.html', '/index.html?from=header']) {
    test(`without a tab shell, a link to the site's front page (${href}) goes to the application's home`, async ({ page }) => {
      await serve(page, { [`${APP}/page.html`]: html(`<a id="front" href="${href}">front</a>`), [`${APP}/app/index.html`]: html('home') });
      await page.goto(`${APP}/page.html`);
      await page.click('#front');
      await expect(page).toHaveURL(`${APP}/app/index.html`);
    });
  }

  test('download links ask where to save, named by the link or its address', async ({ page }) => {
    await serve(page, served(true));
    await page.goto(`${APP}/app/page.html`);
    const seen = warnings(page);
    await page.click('#dl');
    await page.click('#dl2');
    await expect.poll(async () => (await saves(page)).length).toBe(2);
    expect((await saves(page)).map((c) => [c.headers?.['x-filename'], String.fromCharCode(...c.bytes!)])).toEqual([
      ['notes.txt', 'the notes'], ['some%20name.bin', 'unnamed bytes'],
    ]);
    expect(await page.evaluate(() => (window as W).__routes)).toEqual([]);
    expect(page.url()).toBe(`${APP}/app/page.html`);
    // Declining is no error.
    await page.evaluate(() => { (window as W).__answers.save_file = { value: null }; });
    await page.click('#dl');
    await expect.poll(async () => (await saves(page)).length).toBe(3);
    await page.waitForTimeout(50);
    expect(seen).toEqual([]);
  });

  test('a download link to a missing file warns and saves nothing', async ({ page }) => {
    await serve(page, served(true));
    await page.goto(`${APP}/app/page.html`);
    const seen = warnings(page);
    await page.click('#gone');
    await expect.poll(() => seen.length).toBe(1);
    expect(seen[0]).toMatch(/^kernwell: that file couldn't be saved\. .*that file isn't there/);
    expect(await saves(page)).toEqual([]);
    expect(page.url()).toBe(`${APP}/app/page.html`);
  });

  test('a download link never put on the page saves its file, even when its address is released at once', async ({ page }) => {
    await serve(page, { [`${APP}/page.html`]: html('page') });
    await page.goto(`${APP}/page.html`);
    await page.evaluate(() => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob(['made in the page']));
      a.download = 'made.txt';
      a.click();
      URL.revokeObjectURL(a.href);
    });
    await expect.poll(async () => (await saves(page)).length).toBe(1);
    const [call] = await saves(page);
    expect([call.headers?.['x-filename'], String.fromCharCode(...call.bytes!)]).toEqual(['made.txt', 'made in the page']);
    // Other clicks click as before.
    const plain = await page.evaluate(() => {
      const a = document.createElement('a');
      a.href = '#clicked';
      let heard = 0;
      a.addEventListener('click', (e) => { heard++; e.preventDefault(); });
      a.click();
      const b = document.createElement('a');
      b.download = 'no-address.txt';
      b.addEventListener('click', (e) => { heard++; e.preventDefault(); });
      b.click();
      return heard;
    });
    expect(plain).toBe(2);
    expect((await saves(page)).length).toBe(1);
  });

  test('a link in a foreign frame is left alone', async ({ page }) => {
    await serve(page, {
      [`${APP}/app/shell.html`]: html(`<iframe src="${OTHER}/page.html"></iframe>`, SHELL_SCRIPT),
      [`${OTHER}/page.html`]: html('<a id="out" href="/elsewhere.html">out</a>'),
      [`${OTHER}/elsewhere.html`]: html('elsewhere'),
    });
    await page.goto(`${APP}/app/shell.html`);
    await page.frameLocator('iframe').locator('#out').click();
    await expect.poll(() => page.frames().some((f) => f.url() === `${OTHER}/elsewhere.html`)).toBe(true);
    expect(await calls(page)).toEqual([]);
  });
});
