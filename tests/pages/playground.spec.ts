// The motion playground in Chromium: the demo words and the player on the
// site's motion page, and the player in the studio's "Make it move" sheet with
// a project in the studio's working key.
import { test, expect, type Page } from '@playwright/test';
import { readStrokesFile } from '../../shared/house/lookup';
import type { PimMotionApi } from '../../shared/motion/types';

type PgWindow = Window & { PimMotion: PimMotionApi; KERNWELL_MOTION: () => void; __saved?: unknown[] };

const KEY = 'kernwell:motions';
const player = '#play [data-motion]';
const stageLabel = (page: Page, root = player) => page.locator(`${root} [data-mp-stage] svg`).getAttribute('aria-label');
const list = (page: Page) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) || 'null'), KEY);

async function openPage(page: Page): Promise<void> {
  await page.goto('/animation.html');
  await page.waitForFunction(() => !!document.querySelector('#play [data-mp-stage] svg, #play [data-mp-stage] p'));
}

/** How far every stroke of the element is drawn (0 drawn in full); and whether anything still plays. */
function finished(page: Page, sel: string) {
  return page.evaluate((s) => {
    const root = document.querySelector(s)!;
    const offsets = [...root.querySelectorAll('path.S')].map((p) => parseFloat(getComputedStyle(p).strokeDashoffset));
    const playing = root.getAnimations({ subtree: true }).filter((a) => a.playState === 'running').length;
    return { drawn: offsets.length > 0 && offsets.every((o) => Math.abs(o) < 1e-6), playing };
  }, sel);
}

test.beforeEach(async ({ page }) => {
  page.on('pageerror', (e) => console.log('page error:', e.message));
});

test.describe('the motion page', () => {
  test('demo words show finished first; the player draws the words in lower case and names what is left out', async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 500 });
    await openPage(page);
    // Below the fold, a demo rests finished.
    expect(await finished(page, '.mpg-demo [data-word="type"]')).toEqual({ drawn: true, playing: 0 });
    expect(await page.locator('.mpg-demo [data-word="weight"] svg').innerHTML()).toContain('infinite');
    // Scrolled into view, it plays again.
    await page.locator('.mpg-demo [data-word="ink"]').scrollIntoViewIfNeeded();
    await expect.poll(async () => (await finished(page, '.mpg-demo [data-word="ink"]')).playing).toBeGreaterThan(0);

    const text = page.locator(`${player} [data-mp-text]`);
    await text.fill('Hello');
    await expect.poll(() => stageLabel(page)).toBe('hello');
    await expect(page.locator(`${player} [data-mp-miss]`)).toBeHidden();
    await text.fill('héllo & co');
    await expect(page.locator(`${player} [data-mp-miss]`)).toHaveText("Pim Display doesn't have these yet, so they're left out: é &");
    await text.fill('&&& ###');
    await expect(page.locator(`${player} [data-mp-stage]`)).toHaveText('Type a few lowercase letters.');
    await expect(page.locator(`${player} [data-mp-note]`)).toHaveText('');
    await expect(page.locator(`${player} [data-mp-strokes]`)).toBeHidden();
  });

  test('preset chips are one tab stop; the arrow keys choose and move the focus, wrapping round', async ({ page }) => {
    await openPage(page);
    const chips = page.locator(`${player} [data-mp-presets] [role="radio"]`);
    await expect(chips).toHaveText(['Write on', 'Ink', 'Weight', 'Wave', 'Bounce', 'Rise', 'Typewriter']);
    await expect(page.locator(`${player} [data-mp-presets] [tabindex="0"]`)).toHaveText('Write on');
    await chips.first().focus();
    const checked = () => page.locator(`${player} [data-mp-presets] [aria-checked="true"]`).textContent();
    for (const [key, want] of [['ArrowLeft', 'Typewriter'], ['ArrowDown', 'Write on'], ['ArrowRight', 'Ink'], ['ArrowUp', 'Write on']]) {
      await page.keyboard.press(key);
      expect(await checked()).toBe(want);
      await expect(page.locator(`${player} [data-mp-presets] [aria-checked="true"]`)).toBeFocused();
      await expect(page.locator(`${player} [data-mp-presets] [tabindex="0"]`)).toHaveCount(1);
    }
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await expect(page.locator(`${player} [data-mp-note]`)).toHaveText('Copy HTML and CSS to move live text in any font. SVG keeps your exact strokes.');
    await expect(page.locator(`${player} [data-mp-copy="css"]`)).toBeEnabled();
    await page.keyboard.press('ArrowLeft');
    await expect(page.locator(`${player} [data-mp-note]`)).toHaveText('Weight moves the strokes themselves, so it exports as SVG.');
    await expect(page.locator(`${player} [data-mp-copy="css"]`)).toBeDisabled();
  });

  test('on a fake clock: the words wait 160 ms, ranges and selects 120 ms, after the last change', async ({ page }) => {
    await page.clock.install({ time: 1_000_000 });
    await openPage(page);
    await page.clock.pauseAt(1_100_000);
    const text = page.locator(`${player} [data-mp-text]`);
    await text.fill('abc');
    await page.clock.runFor(159);
    expect(await stageLabel(page)).toBe('helloworld');
    await page.clock.runFor(1);
    expect(await stageLabel(page)).toBe('abc');

    await page.locator(`${player} [data-mp="duration"]`).fill('2500');
    await expect(page.locator(`${player} [data-mp-out="duration"]`)).toHaveText('2.5 s');
    await page.clock.runFor(100);
    await page.locator(`${player} [data-mp="font"]`).selectOption('nib');
    await page.clock.runFor(119);
    expect(await page.locator(`${player} [data-mp-stage] svg .L`).first().getAttribute('stroke-width')).not.toBe('26');
    await page.clock.runFor(1);
    expect(await page.locator(`${player} [data-mp-stage] svg .L`).first().getAttribute('stroke-width')).toBe('26');
    expect(await page.locator(`${player} [data-mp-stage] svg`).innerHTML()).toMatch(/animation:kwm\w+k0 \d+ms linear 1 both/);
  });

  test('write on with Loop plays again and again, holding the finished word for 1100 ms', async ({ page }) => {
    await openPage(page);
    await page.locator(`${player} [data-mp-loop]`).click();
    await expect(page.locator(`${player} [data-mp-loop]`)).toHaveAttribute('aria-checked', 'true');
    const timing = await page.evaluate((sel) => {
      const M = (window as unknown as PgWindow).PimMotion;
      const plan = M.svg(M.layout('hello world', M.houseSource('display')), { preset: 'write', duration: 1600, stagger: 60, ease: 'smooth', loop: false });
      const a = document.querySelector(sel + ' [data-mp-stage]')!.getAnimations({ subtree: true })[0].effect!.getComputedTiming();
      return { end: plan.end, duration: a.duration, iterations: a.iterations };
    }, player);
    expect(timing.iterations).toBe(Infinity);
    expect(timing.duration).toBe(Math.round(timing.end + 1100));
  });

  test('with reduced motion nothing plays by itself; Play draws again, the word still finished', async ({ page }) => {
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await openPage(page);
    expect(await finished(page, player + ' [data-mp-stage]')).toEqual({ drawn: true, playing: 0 });
    expect(await finished(page, '.mpg-hero-word')).toEqual({ drawn: true, playing: 0 });
    expect(await page.locator('.mpg-demo [data-word="weight"] svg').innerHTML()).not.toContain('infinite');
    const first = await page.locator(`${player} [data-mp-stage] svg`).getAttribute('class');
    await page.locator(`${player} [data-mp="stagger"]`).fill('200');
    await expect(page.locator(`${player} [data-mp-out="stagger"]`)).toHaveText('200 ms');
    await expect.poll(() => page.locator(`${player} [data-mp-stage] svg`).getAttribute('class')).not.toBe(first);
    expect(await finished(page, player + ' [data-mp-stage]')).toEqual({ drawn: true, playing: 0 });
    const before = await page.locator(`${player} [data-mp-stage] svg`).getAttribute('class');
    await page.locator(`${player} [data-mp-play]`).click();
    expect(await page.locator(`${player} [data-mp-stage] svg`).getAttribute('class')).not.toBe(before);
    expect(await finished(page, player + ' [data-mp-stage]')).toEqual({ drawn: true, playing: 0 });
  });

  test('copying goes to the clipboard, or to the code box, selected, when refused', async ({ page, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await openPage(page);
    await page.locator(`${player} [data-mp-text]`).fill('Hi <there> & "you"');
    await page.locator(`${player} [data-mp-loop]`).click();
    await page.locator(`${player} [data-mp-copy="svg"]`).click();
    await expect(page.locator(`${player} [data-mp-note]`)).toHaveText('SVG copied. Paste it into your page.');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg"[^>]*aria-label="hithere&quot;you&quot;"/);
    await page.locator(`${player} [data-mp-copy="lib"]`).click();
    await expect(page.locator(`${player} [data-mp-note]`)).toHaveText('The kernwell.js snippet copied. Paste it into your page.');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      '<script src="https://kernwell.app/kernwell.js" defer></script>\n<h1 data-pim="write" data-pim-duration="1600" data-pim-stagger="60" data-pim-loop>hi &lt;there&gt; &amp; &quot;you&quot;</h1>',
    );

    await page.evaluate(() => Object.defineProperty(navigator.clipboard, 'writeText', { value: () => Promise.reject(new Error('denied')) }));
    await page.locator(`${player} [data-mp-copy="lib"]`).click();
    const code = page.locator(`${player} [data-mp-code]`);
    await expect(page.locator(`${player} [data-mp-codewrap]`)).toBeVisible();
    await expect(code).toBeFocused();
    expect(await code.evaluate((t: HTMLTextAreaElement) => t.selectionEnd - t.selectionStart === t.value.length && t.value.startsWith('<script'))).toBe(true);
    await expect(page.locator(`${player} [data-mp-note]`), 'the last copy is not reported as this one').toHaveText(
      "This browser didn't let the page copy, so the kernwell.js snippet is in the box below, selected: copy it from there.",
    );
  });

  test('Save puts the motion first and keeps every entry: a 61st save keeps 61', async ({ page }) => {
    await page.goto('/index.html');
    await page.evaluate((k) => {
      const old = Array.from({ length: 60 }, (_, i) => ({ id: 'a' + i, words: 'w' + i, preset: 'write', font: 'display', at: i, savedAt: i }));
      localStorage.setItem(k, JSON.stringify(old));
    }, KEY);
    await openPage(page);
    await page.locator(`${player} [data-mp-text]`).fill('  Fresh Words ');
    await page.locator(`${player} [data-mp="font"]`).selectOption('textura');
    await page.locator(`${player} [data-mp-save]`).click();
    await expect(page.locator(`${player} [data-mp-note]`)).toHaveText('Saved. Find it on Your fonts, under Motions.');
    const saved = await list(page);
    expect(saved).toHaveLength(61);
    expect(saved[0]).toEqual({ words: 'Fresh Words', preset: 'write', duration: 1600, stagger: 60, ease: 'smooth', loop: false, font: 'textura', at: expect.any(Number) });
    expect(saved[60].id).toBe('a59');

    // A list that is not a list starts again; a storage that refuses says so.
    await page.evaluate((k) => localStorage.setItem(k, '{"not":"a list"}'), KEY);
    await page.locator(`${player} [data-mp-save]`).click();
    expect(await list(page)).toHaveLength(1);
    await page.evaluate(() => { Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); }; });
    await page.locator(`${player} [data-mp-save]`).click();
    await expect(page.locator(`${player} [data-mp-note]`)).toHaveText("This browser won't save here. Copy the snippet instead.");
  });

  test('Download SVG: an ordinary download, or through the host once it answers', async ({ page }) => {
    await openPage(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator(`${player} [data-mp-dl]`).click()]);
    expect(download.suggestedFilename()).toBe('hello-world-write.svg');
    await expect(page.locator(`${player} [data-mp-note]`)).toHaveText('Saved hello-world-write.svg.');

    await page.addInitScript(() => {
      const w = window as unknown as { __saved: unknown[]; ostra: unknown; __answer: (v: unknown) => void; __fail?: boolean };
      w.__saved = [];
      const ready = new Promise((r) => (w.__answer = r));
      w.ostra = {
        use: async () => {
          await ready;
          return {
            save: async (req: { filename: string; data: Blob }) => {
              if (w.__fail) throw new Error('disk full');
              w.__saved.push([req.filename, await req.data.text()]);
              return '/tmp/' + req.filename;
            },
          };
        },
      };
    });
    await openPage(page);
    const dl = page.locator(`${player} [data-mp-dl]`);
    await expect(dl).toBeHidden();
    await page.evaluate(() => (window as unknown as { __answer: (v: unknown) => void }).__answer(1));
    await expect(dl).toBeVisible();
    await page.locator(`${player} [data-mp-text]`).fill('Ünï code');
    await page.locator(`${player} [data-mp-presets] [data-preset="rise"]`).click();
    await dl.click();
    await expect(page.locator(`${player} [data-mp-note]`)).toHaveText('Saved n-code-rise.svg.');
    const saved = (await page.evaluate(() => (window as unknown as PgWindow).__saved)) as [string, string][];
    expect(saved[0][0]).toBe('n-code-rise.svg');
    await page.evaluate(() => ((window as unknown as { __fail: boolean }).__fail = true));
    await dl.click();
    await expect(page.locator(`${player} [data-mp-codewrap]`)).toBeVisible();
    expect(await page.locator(`${player} [data-mp-code]`).inputValue()).toMatch(/^<svg xmlns=/);
  });
});

test.describe('the studio sheet', () => {
  const pen = (pts: number[][]) => ({ tool: 'pen', size: 70, pts });
  const PROJECT = {
    v: 1, name: 'Hand Test Family With A Long Name', pid: 'pfix1', mode: 'sketch',
    m: { asc: 760, cap: 700, x: 500, desc: -220 }, side: 40, word: 260,
    draw: { tool: 'pen', size: 70, angle: 30, smooth: 0.5, trace: false, skipBuilt: false, cp: 97 },
    glyphs: {
      '72': { hand: [pen([[0, 700], [0, 0]]), pen([[400, 700], [400, 0]]), pen([[0, 350], [400, 350]])] },
      '97': { hand: [pen([[300, 450], [300, 0]]), pen([[300, 250], [150, 300], [40, 200], [80, 40], [300, 60]])] },
      '110': { hand: [pen([[0, 480], [0, 0]]), { tool: 'brush', size: 80, pts: [[0, 400, 0.5], [100, 480, 1], [200, 400, 0.8], [200, 0, 0.3]] }] },
      '100': { hand: [{ tool: 'shape', size: 0, op: 'add', kind: 'poly', poly: [[0, 0], [300, 0], [300, 400], [0, 400]] }, { tool: 'shape', size: 0, op: 'sub', kind: 'poly', poly: [[100, 100], [200, 100], [200, 300], [100, 300]] }] },
    },
  };

  async function openSheet(page: Page, project: Record<string, unknown> = PROJECT): Promise<void> {
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.addInitScript((p) => {
      sessionStorage.setItem('kernwell:launched', '1');
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('kernwell:v1', JSON.stringify(p));
    }, project);
    await page.goto('/studio.html');
    await page.waitForFunction(() => 'KERNWELL' in window && 'KERNWELL_MOTION' in window);
    await page.evaluate(() => (window as unknown as PgWindow).KERNWELL_MOTION());
    await expect(page.locator('#motionSheet')).toBeVisible();
  }

  const root = '#motionPlayer';

  test('draws the person\'s drawings as typed, naming capitals not drawn', async ({ page }) => {
    await openSheet(page);
    await expect(page.locator('#motionTitle')).toHaveText('Hand Test Family With A Long Name, moving');
    await expect(page.locator('#motionText')).toHaveValue('Hand Test Family With A Long');
    await expect(page.locator(`${root} [data-mp="font"] option`).first()).toHaveText('Your drawings');
    expect(await stageLabel(page, root)).toBe('Handan');
    await expect(page.locator(`${root} [data-mp-miss]`)).toHaveText('Not drawn yet, so left out: T e s t F m i l y W h A L o g');
    await expect(page.locator(`${root} [data-mp-strokes]`)).toBeVisible();
    await page.locator('#motionText').fill('zz');
    await expect(page.locator(`${root} [data-mp-stage]`)).toHaveText('Draw a few letters first, then make them move.');
    await page.locator(`${root} [data-mp="font"]`).selectOption('display');
    await expect.poll(() => stageLabel(page, root)).toBe('zz');
    await expect(page.locator(`${root} [data-mp-strokes]`)).toBeHidden();
  });

  test('Save records the font by its library id, or by its name without one', async ({ page }) => {
    await openSheet(page);
    await page.locator(`${root} [data-mp-save]`).click();
    await expect(page.locator(`${root} [data-mp-note]`)).toHaveText('Saved. Find it on Your fonts, under Motions.');
    expect((await list(page))[0]).toMatchObject({ words: 'Hand Test Family With A Long', font: 'mine:pfix1' });
    for (const [name, font] of [['  ', 'your font'], ['Alder', 'Alder']]) {
      // In one go, before the studio's mirror into the library gives the project an id again.
      await page.evaluate((n) => {
        const K = (window as unknown as { KERNWELL: { state(): Record<string, unknown> } }).KERNWELL;
        delete K.state().pid;
        K.state().name = n;
        document.querySelector<HTMLElement>('#motionPlayer [data-mp-save]')!.click();
      }, name);
      expect((await list(page))[0].font).toBe(font);
    }
    expect(await list(page)).toHaveLength(3);
  });

  test('the strokes file of the working project reads back, and the line points at it', async ({ page, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await openSheet(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator(`${root} [data-mp-strokes]`).click()]);
    expect(download.suggestedFilename()).toBe('hand-test-family-with-a-long-name.strokes.json');
    const text = await (await download.createReadStream()).toArray().then((parts) => Buffer.concat(parts).toString('utf8'));
    const font = readStrokesFile(text);
    expect(font.name).toBe('Hand Test Family With A Long Name');
    expect(Object.keys(font.glyphs).sort()).toEqual(['H', 'a', 'd', 'n']);
    expect(font.glyphs.n[1]).toEqual([0, 400, 100, 480, 200, 400, 200, 0]);
    await expect(page.locator(`${root} [data-mp-note]`)).toHaveText('Host hand-test-family-with-a-long-name.strokes.json next to your page and point data-pim-font at it.');
    await page.locator(`${root} [data-mp-copy="lib"]`).click();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toContain('data-pim-font="your-font.strokes.json"');
  });
});
