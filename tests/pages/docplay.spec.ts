// The document editor's motion in Chromium: the Play button and its keys, the
// stage it fills, the Export menu's moving entries with what this computer can
// make, the web page and video exports through the menu, and Stop while the
// video is made. The motion menu needs the layers' selection: it runs once the
// page offers `PimDoc.select`.
import { test, expect, type Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

type DocWin = Window & {
  PimDoc: { doc: { layers: { id: string; motion: unknown }[] }; exportAs(k: string): Promise<void>; select?(id: string): void };
  PimDocs: { put(r: unknown): Promise<unknown> };
};

const shape = (id: string, motion: unknown, p = 0, extra: Record<string, unknown> = {}) => ({
  id, kind: 'shape', shape: 'star', p, x: 200, y: 200, w: 160, h: 160, fill: '#f6c453', stroke: '#3a2a10', sw: 4, radius: 0, opacity: 1, hidden: false, motion, ...extra,
});

async function open(page: Page, layers: unknown[], rec: Record<string, unknown> = {}) {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/app/doc.html?id=none');
  await page.waitForFunction(() => 'PimDocs' in window);
  await page.evaluate(
    (r) => (window as unknown as DocWin).PimDocs.put(r),
    { v: 2, id: 'm1', name: 'Moving pages', named: true, page: 'slide', flow: [{ s: 'body', t: 'Words' }], layers: [{ id: 'flow', kind: 'flow' }, ...layers], ...rec },
  );
  await page.goto('/app/doc.html?id=m1');
  await page.waitForFunction(() => document.documentElement.getAttribute('data-doc-ready') === '1', null, { timeout: 20000 });
}

const playing = (page: Page) => page.evaluate(() => document.getElementById('spread')!.classList.contains('playing'));

test.describe('Play', () => {
  test('shows only when a layer that is not hidden moves', async ({ page }) => {
    await open(page, [shape('a', null), shape('b', { type: 'pop', start: 0, dur: 650 }, 0, { hidden: true })]);
    await expect(page.locator('#playBtn')).toBeHidden();
    await page.keyboard.press('Escape');
    await page.keyboard.press('Shift+Space');
    expect(await playing(page)).toBe(false);

    await open(page, [shape('a', null), shape('b', { type: 'pop', start: 0, dur: 650 })]);
    await expect(page.locator('#playBtn')).toBeVisible();
    await expect(page.locator('#playBtn')).toHaveAttribute('title', 'Play the motion (Shift Space)');
    await expect(page.locator('#playBtn')).toHaveText('Play');
  });

  test('the button fills the stage with every page, says Stop, and the pages rest again when it ends', async ({ page }) => {
    await open(page, [shape('a', { type: 'fade', start: 0, dur: 2500 }), shape('b', { type: 'slide', start: 2000, dur: 600 }, 1)], { flow: [{ s: 'body', t: 'One' }, { s: 'break' }, { s: 'body', t: 'Two' }] });
    await page.locator('#playBtn').click();
    await expect(page.locator('#playBtn')).toHaveText('Stop');
    await expect(page.locator('#stage > .pg')).toHaveCount(2);
    expect(await playing(page)).toBe(true);
    await expect(page.locator('#stage')).toBeVisible();
    await expect(page.locator('#flow')).toBeHidden();
    const lefts = await page.$$eval('#stage > .pg', (els) => els.map((e) => (e as HTMLElement).style.left));
    const step = await page.evaluate(() => 1920 + Math.max(36, Math.round(1920 * 0.06)));
    expect(lefts).toEqual(['0px', `${step}px`]);
    expect(await page.locator('#stage .ly[data-m]').count()).toBe(2);
    // the fade is under way while the slide has not come in yet
    await page.waitForTimeout(300);
    const o = await page.evaluate(() => [...document.querySelectorAll<HTMLElement>('#stage .ly[data-m]')].map((e) => Number(e.style.opacity)));
    expect(o[0]).toBeGreaterThan(0);
    expect(o[0]).toBeLessThan(1);
    expect(o[1]).toBe(0);
    await page.screenshot({ path: test.info().outputPath('play.png') });
    await expect(page.locator('#playBtn')).toHaveText('Play', { timeout: 8000 });
    await expect(page.locator('#stage > .pg')).toHaveCount(0);
    expect(await playing(page)).toBe(false);
    await expect(page.locator('#flow')).toBeVisible();
  });

  for (const [how, act] of [
    ['the button', (p: Page) => p.locator('#playBtn').click()],
    ['Escape', (p: Page) => p.keyboard.press('Escape')],
    ['Shift Space', (p: Page) => p.keyboard.press('Shift+Space')],
    ['a change of the name', async (p: Page) => { await p.locator('#docName').fill('Renamed'); }],
  ] as const) {
    test(`${how} stops Play`, async ({ page }) => {
      await open(page, [shape('c', { type: 'pop', start: 0, dur: 20000 })]);
      await page.locator('#flow').blur();
      await page.keyboard.press('Shift+Space');
      await expect(page.locator('#playBtn')).toHaveText('Stop');
      await expect(page.locator('#stage > .pg')).toHaveCount(1);
      await act(page);
      await expect(page.locator('#playBtn')).toHaveText('Play');
      await expect(page.locator('#stage > .pg')).toHaveCount(0);
      expect(await playing(page)).toBe(false);
    });
  }

  test('from the press of Play, the layers it brings in are hidden in the editor, so the finished words never show first', async ({ page }) => {
    const words = { id: 'w', kind: 'text', p: 0, x: 100, y: 300, w: 600, font: 'house:display', size: 60, lead: 1.1, a: 'left', t: 'Hello there', color: null, opacity: 1, hidden: false, motion: { type: 'write', start: 0, dur: 1200 } };
    await open(page, [words, shape('still', null), shape('wave', { type: 'wave', start: 0, dur: 800 })]);
    const seen = await page.evaluate(() => {
      const vis = (id: string) => getComputedStyle(document.querySelector(`.lay[data-id="${id}"]`)!).visibility;
      document.getElementById('playBtn')!.click();
      // in the same turn as the press, before the stage is filled
      return { stage: document.querySelectorAll('#stage > .pg').length, words: vis('w'), still: vis('still'), wave: vis('wave') };
    });
    expect(seen).toEqual({ stage: 0, words: 'hidden', still: 'visible', wave: 'visible' });
    await expect(page.locator('#playBtn')).toHaveText('Play', { timeout: 30_000 });
    await expect(page.locator('.lay[data-id="w"]')).toBeVisible();
    expect(await page.locator('.play-hold').count()).toBe(0);
  });

  test('Shift Space in the writing types; Escape with a menu open closes the menu and Play runs on', async ({ page }) => {
    await open(page, [shape('c', { type: 'pop', start: 0, dur: 20000 })]);
    await page.locator('#flow').click();
    await page.keyboard.press('End');
    await page.keyboard.press('Shift+Space');
    expect(await playing(page)).toBe(false);
    await expect(page.locator('#flow')).toContainText('Words ');

    await page.locator('#playBtn').click();
    await expect(page.locator('#playBtn')).toHaveText('Stop');
    await page.locator('#exportBtn').click();
    await expect(page.locator('#exportMenu')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(page.locator('#exportMenu')).toBeHidden();
    expect(await playing(page)).toBe(true);
    await page.keyboard.press('Escape');
    expect(await playing(page)).toBe(false);
  });

  test('Play closes an open menu', async ({ page }) => {
    await open(page, [shape('c', { type: 'pop', start: 0, dur: 20000 })]);
    await page.locator('#exportBtn').click();
    await expect(page.locator('#exportMenu')).toBeVisible();
    await page.keyboard.press('Shift+Space');
    await expect(page.locator('#exportMenu')).toBeHidden();
    await expect(page.locator('#playBtn')).toHaveText('Stop');
  });
});

test('a menu button\'s tooltip is put away while its menu is open, so it never covers the first entries', async ({ page }) => {
  await open(page, [shape('c', { type: 'pop', start: 0, dur: 20000 })]);
  await page.evaluate(() => (window as unknown as { PimDoc: { select(id: string): void } }).PimDoc.select('c'));
  const btn = page.locator('#motionBtn');
  await expect(btn).toHaveAttribute('title', 'Motion');
  await btn.click();
  await expect(page.locator('#motionMenu')).toBeVisible();
  expect(await btn.getAttribute('title')).toBeNull();
  await page.keyboard.press('Escape');
  await expect(page.locator('#motionMenu')).toBeHidden();
  await expect(btn).toHaveAttribute('title', 'Motion');
});

test.describe('the Export menu\'s moving entries', () => {
  test('hidden without motion; with it the heading, the web page, the video as this computer makes it, and the note', async ({ page }) => {
    await open(page, [shape('a', null)]);
    await page.locator('#exportBtn').click();
    await expect(page.locator('#exportMenu [data-export="web"]')).toBeHidden();
    await expect(page.locator('#exportMenu [data-export="video"]')).toBeHidden();
    await expect(page.locator('#exportMenu .dmenu-head')).toBeHidden();

    await open(page, [shape('a', { type: 'rise', start: 0, dur: 800 })]);
    await page.locator('#exportBtn').click();
    await expect(page.locator('#exportMenu .dmenu-head')).toHaveText('Moving');
    await expect(page.locator('#exportMenu [data-export="web"]')).toHaveText(/Web page\s*The pages and their motion, in any browser/);
    const video = page.locator('#exportMenu [data-export="video"]');
    await expect(video).toHaveText(/^Video\s*The pages playing, as (an MP4|a WebM) file$/);
    await expect(video).toBeEnabled();
    await expect(page.locator('#exportMenu .dmenu-note')).toHaveText('PDF, PNG, and SVG show each page once everything has settled.');
    await page.screenshot({ path: test.info().outputPath('export-menu.png') });
  });

  test('without an encoder the entry says so and is disabled; without the video part it keeps its plain words, disabled', async ({ page }) => {
    await page.addInitScript(() => {
      delete (window as { VideoEncoder?: unknown }).VideoEncoder;
    });
    await open(page, [shape('a', { type: 'rise', start: 0, dur: 800 })]);
    await page.locator('#exportBtn').click();
    const video = page.locator('#exportMenu [data-export="video"]');
    await expect(video).toHaveText(/This computer can't make videos$/);
    await expect(video).toBeDisabled();

    await page.evaluate(() => {
      delete (window as { PimDocVideo?: unknown }).PimDocVideo;
    });
    await page.keyboard.press('Escape');
    await page.locator('#exportBtn').click();
    await expect(video).toHaveText(/The pages playing, as a video file$/);
    await expect(video).toBeDisabled();
  });

  test('Web page: saved as the name and .html, a page of its own that plays', async ({ page }) => {
    await open(page, [shape('a', { type: 'pop', start: 0, dur: 650 }), shape('b', null, 0, { shape: 'rect', x: 40, y: 40 })]);
    const event = page.evaluate(() => new Promise((ok) => window.addEventListener('kernwell:exported', (e) => ok((e as CustomEvent).detail), { once: true })));
    const download = page.waitForEvent('download');
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="web"]').click();
    const file = await download;
    expect(file.suggestedFilename()).toBe('Moving pages.html');
    expect(await event).toMatchObject({ file: 'Moving pages.html', kind: 'web', pages: 1, left: 0 });
    await expect(page.locator('#toastSays')).toHaveText('Saved Moving pages.html.');
    const dir = mkdtempSync(join(tmpdir(), 'docplay-'));
    try {
      const path = join(dir, 'page.html');
      await file.saveAs(path);
      const other = await page.context().newPage();
      await other.goto('file://' + path);
      await expect(other).toHaveTitle('Moving pages');
      await expect(other.locator('.sheet')).toHaveCount(1);
      await expect(other.locator('.ly[data-m]')).toHaveCount(1);
      await expect(other.locator('.again')).toHaveClass(/on/, { timeout: 5000 });
      await other.close();
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

test.describe('Video', () => {
  test.setTimeout(120_000);

  test('through the menu: the progress toast counts, the file is the name and its extension, and ffprobe reads it', async ({ page }) => {
    await open(page, [shape('a', { type: 'fade', start: 0, dur: 700 })], { page: 'square' });
    const seen: string[] = [];
    await page.exposeFunction('__toast', (t: string) => seen.push(t));
    await page.evaluate(() => new MutationObserver(() => (window as unknown as { __toast(t: string): void }).__toast(document.getElementById('toastSays')!.textContent!)).observe(document.getElementById('toastSays')!, { childList: true, characterData: true, subtree: true }));
    const download = page.waitForEvent('download', { timeout: 100000 });
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="video"]').click();
    const file = await download;
    const name = file.suggestedFilename();
    expect(name).toMatch(/^Moving pages\.(mp4|webm)$/);
    await expect(page.locator('#toastSays')).toHaveText(`Saved ${name}.`);
    expect(seen.filter((t) => t.startsWith('Making the video: ')).length).toBeGreaterThan(3);
    expect(seen).toContain('Making the video: 0%');
    const dir = mkdtempSync(join(tmpdir(), 'docplay-'));
    try {
      const path = join(dir, name);
      await file.saveAs(path);
      const probe = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-of', 'json', path], { encoding: 'utf8' }));
      const s = probe.streams[0];
      expect([s.width, s.height]).toEqual([1080, 1080]);
      // a fade of 700 ms rests 1500 ms more: 2200 ms, 66 frames
      expect(Number(s.nb_read_frames)).toBe(66);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('Stop in the toast: no file, and it says so', async ({ page }) => {
    await open(page, [shape('a', { type: 'fade', start: 0, dur: 60000 })], { page: 'square' });
    let downloads = 0;
    page.on('download', () => downloads++);
    const event = page.evaluate(() => new Promise((ok) => window.addEventListener('kernwell:exported', (e) => ok((e as CustomEvent).detail), { once: true })));
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="video"]').click();
    await expect(page.locator('#toastSays')).toHaveText(/^Making the video: \d+%$/);
    await expect(page.locator('#toastUndo')).toHaveText('Stop');
    await page.locator('#toastUndo').click();
    expect(await event).toEqual({ error: 'Stopped. No video was saved.' });
    await expect(page.locator('#toastSays')).toHaveText('Stopped. No video was saved.');
    await page.waitForTimeout(300);
    expect(downloads).toBe(0);
  });
});

test.describe('the motion menu', () => {
  test('a layer\'s types by group, its times in seconds, one undo step each, and Play for that layer', async ({ page }) => {
    await open(page, [shape('a', null), { id: 't', kind: 'text', p: 0, x: 100, y: 100, w: 600, font: 'house:display', size: 72, lead: 1.2, a: 'left', t: 'Hello', color: null, opacity: 1, hidden: false, motion: null }]);
    test.skip(!(await page.evaluate(() => typeof (window as unknown as DocWin).PimDoc.select === 'function')), 'the page selects no layers yet');
    const select = (id: string) => page.evaluate((i) => (window as unknown as DocWin).PimDoc.select!(i), id);
    const motionOf = (id: string) => page.evaluate((i) => (window as unknown as DocWin).PimDoc.doc.layers.find((l) => l.id === i)!.motion, id);

    await select('a');
    await expect(page.locator('#motionName')).toHaveText('No motion');
    await page.locator('#motionBtn').click();
    const menu = page.locator('#motionMenu');
    await expect(menu.locator('.dmenu-head')).toHaveText(['Comes in']);
    await expect(menu.locator('[role="menuitemradio"]')).toHaveText(['No motion', 'Fade in', 'Rise', 'Pop', 'Slide in']);
    await expect(menu.locator('#mStart')).toHaveCount(0);
    // what the stage held while the chosen motion played (it may be over before a look)
    await page.evaluate(() => {
      const w = window as unknown as { __moving: number[] };
      w.__moving = [];
      new MutationObserver(() => w.__moving.push(document.querySelectorAll('#stage .ly[data-m]').length)).observe(document.getElementById('stage')!, { childList: true });
    });
    await menu.getByText('Pop').click();
    await expect(menu).toBeVisible();
    expect(await motionOf('a')).toEqual({ type: 'pop', start: 0, dur: 650 });
    await expect(page.locator('#motionName')).toHaveText('Pop');
    await expect.poll(() => page.evaluate(() => (window as unknown as { __moving: number[] }).__moving)).toContain(1);
    await expect(menu.locator('#mStart')).toHaveValue('0');
    await expect(menu.locator('#mDur')).toHaveValue('0.7');
    await expect(menu.locator('#mStart')).toHaveAttribute('title', 'When it starts, in seconds from the beginning');
    await page.screenshot({ path: test.info().outputPath('motion-menu-times.png') });

    await menu.locator('#mStart').fill('1.25');
    await menu.locator('#mStart').press('Enter');
    expect(await motionOf('a')).toEqual({ type: 'pop', start: 1250, dur: 650 });
    await menu.locator('#mDur').fill('abc');
    await menu.locator('#mDur').press('Shift+Tab');
    await expect(menu.locator('#mStart')).toBeFocused();
    expect(await motionOf('a')).toEqual({ type: 'pop', start: 1250, dur: 100 });
    await expect(menu.locator('#mDur')).toHaveValue('0.1');
    await menu.getByText('Rise').click();
    expect(await motionOf('a')).toEqual({ type: 'rise', start: 1250, dur: 800 });
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+z');
    expect(await motionOf('a')).toEqual({ type: 'pop', start: 1250, dur: 100 });

    await select('t');
    await page.locator('#motionBtn').click();
    await expect(menu.locator('.dmenu-head')).toHaveText(['Comes in', 'Letters']);
    await expect(menu.locator('[role="menuitemradio"]')).toHaveText(['No motion', 'Fade in', 'Rise', 'Pop', 'Slide in', 'Write on', 'Wave', 'Bounce', 'Typewriter']);
    await page.screenshot({ path: test.info().outputPath('motion-menu.png') });
  });
});
