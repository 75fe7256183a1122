// The exported web page on its own: it asks for nothing beyond itself, rests on
// the PNG export's pictures with reduced motion, plays each page once as it
// comes into view, and "Play again" replays the pages in view. Names and
// words that look like markup stay words.
import { expect, test, type Page } from '@playwright/test';
import { comparePictures, exportFrom, openExported, openFixture, type Dm } from './fixtures/docmotion/support';

const opacities = (page: Page, i: number) =>
  page.evaluate((i) => [...document.querySelectorAll('.sheet')[i].querySelectorAll<HTMLElement>('.ly[data-m]')].map((e) => Number(e.style.opacity)), i);

test.describe('the exported web page', () => {
  test.use({ viewport: { width: 800, height: 400 } });
  test.describe.configure({ timeout: 60_000 });

  test('asks for nothing but itself, data and blob addresses, and shows fonts, pictures and videos', async ({ page, browser }) => {
    await openFixture(page);
    const { type, text } = await exportFrom(page, 'Motion');
    expect(type).toBe('text/html');
    const out = await browser.newPage({ viewport: { width: 800, height: 900 } });
    const asked = await openExported(out, text);
    await out.waitForFunction(() => [...document.querySelectorAll<HTMLVideoElement>('video.vd')].every((v) => v.src.startsWith('blob:') && v.readyState >= 2));
    const seen = await out.evaluate(() => ({
      fonts: [...document.fonts].map((f) => [f.family.replace(/"/g, ''), f.status]),
      pictures: [...document.querySelectorAll<HTMLImageElement>('img.im')].map((i) => [i.src.slice(0, 15), i.complete && i.naturalWidth > 0]),
      posters: [...document.querySelectorAll<HTMLVideoElement>('video.vd')].map((v) => v.poster.slice(0, 10)),
      refs: [...document.querySelectorAll('video.vd')].map((v) => v.getAttribute('data-src')),
      sources: [...document.querySelectorAll('[src], [href], [poster]')].flatMap((e) => ['src', 'href', 'poster'].map((a) => e.getAttribute(a)).filter((v): v is string => !!v && !/^(data|blob):/.test(v))),
    }));
    expect(seen.fonts.sort()).toEqual([['f0', 'loaded'], ['f1', 'loaded'], ['f2', 'loaded'], ['f3', 'loaded']]);
    expect(seen.pictures).toEqual([['data:image/jpeg', true]]);
    expect(seen.posters).toEqual(['data:image', 'data:image']);
    // One file on two layers, embedded once.
    expect(seen.refs).toEqual(['v0', 'v0']);
    expect(text.match(/type="application\/octet-stream"/g)).toHaveLength(1);
    expect(seen.sources).toEqual([]);
    await out.waitForTimeout(500);
    expect(asked).toEqual([]);
  });

  test('with reduced motion, every page rests as the PNG export draws it, with no Play again', async ({ page, browser }, info) => {
    await openFixture(page);
    const { text } = await exportFrom(page);
    const pngs = await page.evaluate(() => (window as unknown as { __dm: Dm }).__dm.png(1));
    const out = await browser.newPage({ viewport: { width: 800, height: 1200 }, reducedMotion: 'reduce' });
    await openExported(out, text);
    await expect(out.locator('.again')).toHaveCount(0);
    await out.waitForFunction(() => [...document.querySelectorAll<HTMLVideoElement>('video.vd')].every((v) => v.readyState >= 2));
    await out.waitForTimeout(300);
    expect(await out.evaluate(() => [...document.querySelectorAll<HTMLElement>('.sheet')].map((s) => Math.round(s.getBoundingClientRect().width)))).toEqual([480, 480, 480]);
    for (let i = 0; i < 3; i++) {
      const shot = await out.locator('.sheet').nth(i).screenshot();
      await info.attach(`page ${i + 1} at rest`, { body: shot, contentType: 'image/png' });
      const diff = await comparePictures(browser, `data:image/png;base64,${shot.toString('base64')}`, pngs[i], { fuzz: 96, reach: 1 });
      // Words differ only at edges, where the page snaps its text to whole pixels and the PNG draws exact outlines.
      expect(diff.ratio, `page ${i + 1}: ${JSON.stringify(diff)}`).toBeLessThan(0.005);
    }
  });

  test('plays a page once as it comes into view, and Play again replays only the pages in view', async ({ page, browser }, info) => {
    await openFixture(page);
    const { text } = await exportFrom(page);
    const out = await browser.newPage({ viewport: { width: 800, height: 400 } });
    await openExported(out, text);
    // The first page is in view and plays; the third waits at its start, where its fade has not begun.
    await expect.poll(() => out.evaluate(() => document.querySelector<HTMLElement>('.sheet .ly[data-m*="pop"]')!.style.opacity), { timeout: 5000 }).toBe("0.9");
    expect((await opacities(out, 2))[1]).toBe(0);
    await expect(out.locator('.again')).toHaveClass(/on/, { timeout: 5000 });
    await out.waitForTimeout(450);
    await out.screenshot({ path: info.outputPath('play-again.png') });
    await out.locator('.sheet').nth(2).scrollIntoViewIfNeeded();
    await out.waitForFunction(() => {
      const v = document.querySelectorAll<HTMLElement>('.sheet')[2].querySelector<HTMLVideoElement>('video');
      return !!v && !v.paused;
    });
    await expect.poll(async () => (await opacities(out, 2))[1], { timeout: 4000 }).toBe(1);
    // Back to the first page: it played once and stays at rest.
    await out.locator('.sheet').nth(0).scrollIntoViewIfNeeded();
    await out.waitForTimeout(400);
    expect(new Set(await opacities(out, 0))).toEqual(new Set([1, 0.9]));
    // Play again: the page in view starts over, the others go back to their start until seen.
    await expect(out.locator('.again')).toHaveClass(/on/, { timeout: 5000 });
    await out.locator('.again').click();
    await expect(out.locator('.again')).not.toHaveClass(/on/);
    expect((await opacities(out, 2))[1]).toBe(0);
    await expect.poll(async () => Math.min(...(await opacities(out, 0))), { timeout: 2000 }).toBeLessThan(1);
    await expect.poll(async () => Math.min(...(await opacities(out, 0))), { timeout: 4000 }).toBe(0.9);
    expect((await opacities(out, 2))[1]).toBe(0);
  });

  test('keeps a name that looks like markup as text', async ({ page, browser }) => {
    await openFixture(page);
    const evil = `</script><img src=x onerror="window.__hit=1">&amp;"' <b>`;
    const { text } = await exportFrom(page, evil);
    const out = await browser.newPage();
    await openExported(out, text);
    const dom = await out.evaluate(() => ({
      title: document.title,
      tags: [...document.querySelectorAll('*')].reduce<Record<string, number>>((n, e) => ((n[e.tagName.toLowerCase()] = (n[e.tagName.toLowerCase()] ?? 0) + 1), n), {}),
      hit: (window as unknown as { __hit?: number }).__hit,
    }));
    expect(dom.title).toBe(evil);
    expect(dom.hit).toBeUndefined();
    expect(dom.tags.img).toBe(1);
    expect(dom.tags.b).toBeUndefined();
    expect(dom.tags.script).toBe(3);
  });

  test('a page with only a video loops in the page and plays one round on the stage', async ({ page }) => {
    await openFixture(page);
    const run = (once: boolean) =>
      page.evaluate(async (once) => {
        const video = document.querySelector<HTMLVideoElement>('#stage video') ?? (await (window as unknown as { __dm: Dm }).__dm.play(undefined, false), document.querySelector<HTMLVideoElement>('#stage video'))!;
        const holder = document.createElement('div');
        holder.innerHTML = `<div class="pg"><div class="ly" data-o="1"><video class="vd" muted playsinline loop preload="auto" src="${video.src}" data-start="0" data-dur="1500"></video></div></div>`;
        document.body.append(holder);
        let ended = 0;
        const p = window.PimDocWeb!.player(holder, { k: 1, once, onEnd: () => ended++ });
        p.play();
        // past the round's end by the clock; a starved machine may give its frames late, so a single round waits for its end
        await new Promise((r) => setTimeout(r, 2600));
        for (let i = 0; once && i < 200 && !ended; i++) await new Promise((r) => setTimeout(r, 100));
        const v = holder.querySelector('video')!;
        // once over, the video goes back to its first picture: on a busy machine that seek may still be landing
        for (let i = 0; once && i < 100 && !(v.paused && !v.seeking && v.currentTime === 0); i++) await new Promise((r) => setTimeout(r, 100));
        const out = { length: p.length, loops: p.loops, ended, playing: !v.paused, at: v.currentTime };
        p.stop();
        holder.remove();
        return out;
      }, once);
    expect(await run(true)).toEqual({ length: 1500, loops: true, ended: 1, playing: false, at: 0 });
    const looping = await run(false);
    expect([looping.ended, looping.playing]).toEqual([0, true]);
  });
});
