// The animation editor in Chromium: opening (a new record, odd records
// repaired, fonts settled), keeping on a fake clock, the controls and their
// keys, the menus, the exports (saving through a stand-in host, copying with
// the clipboard allowed and refused), a full storage, and the tab shell's
// calls from a parent page.
import { test, expect, type Page } from '@playwright/test';
import type { PimMotionsApi, MotionRecord } from '../../desktop/motion-store/types';
import type { PimLibraryApi } from '../../shared/library/types';
import type { PimMotionPageApi } from '../../desktop/shell/types';
import { letters, plain } from './library-support';

type EdWindow = Window & { PimMotions: PimMotionsApi; PimLibrary: PimLibraryApi; PimMotionPage: PimMotionPageApi; __saved?: unknown[] };

const KEY = 'kernwell:motions';
const GONE = "That animation isn't on this computer any more.";
const NO_ROOM = 'This computer is out of room for animations. Export this one to keep it.';

const record = (fields: Record<string, unknown>) => ({
  id: 'a1', name: '', words: 'move', preset: 'write', duration: 1600, stagger: 60, ease: 'smooth', loop: false, font: 'display', at: 1000, savedAt: 1000, ...fields,
});

/** Puts the list under the store's key (as text, so it may be anything) before the editor opens. */
async function seed(page: Page, list: unknown, raw = false): Promise<void> {
  await page.goto('/index.html');
  await page.evaluate(([k, v, r]) => { localStorage.clear(); localStorage.setItem(k as string, r ? (v as string) : JSON.stringify(v)); }, [KEY, list, raw] as const);
}

async function open(page: Page, id: string | null = 'a1'): Promise<void> {
  await page.goto('/app/motion.html' + (id ? '?id=' + id : ''));
  await page.waitForFunction(() => 'PimMotionPage' in window || document.getElementById('coverText')!.textContent !== '');
  await page.waitForFunction(() => document.getElementById('cover')!.hidden || document.getElementById('coverText')!.textContent !== '');
}

const stored = (page: Page, id = 'a1') => page.evaluate(([k, i]) => (JSON.parse(localStorage.getItem(k) || '[]') as MotionRecord[]).find((r) => r && r.id === i) ?? null, [KEY, id]);
const label = (page: Page) => page.locator('#stage svg').getAttribute('aria-label');

/** Two fonts named Alder and one named Birch in the library, each with a drawn l and o; their ids in the library's order. */
async function withFonts(page: Page): Promise<string[]> {
  await page.goto('/app/motion.html?id=none');
  await page.waitForFunction(() => 'PimLibrary' in window);
  return page.evaluate(async () => {
    const w = window as unknown as EdWindow;
    const glyphs = { '108': { hand: [{ tool: 'pen', size: 70, pts: [[0, 700], [0, 0]] }] }, '111': { hand: [{ tool: 'pen', size: 70, pts: [[150, 500], [0, 250], [150, 0], [300, 250], [150, 500]] }] } };
    for (const [name, pid] of [['Alder', 'pA1'], ['Birch', 'pB'], ['Alder', 'pA2']]) {
      await w.PimLibrary.put({ name, pid, glyphs: JSON.parse(JSON.stringify(glyphs)) });
      await new Promise((r) => setTimeout(r, 5));
    }
    return (await w.PimLibrary.all()).map((r) => r.id);
  });
}

test.beforeEach(async ({ page }) => {
  page.on('pageerror', (e) => console.log('page error:', e.message));
});

test('without an id a new animation is made with the defaults, and the address holds its id', async ({ page }) => {
  await seed(page, []);
  await open(page, null);
  const id = new URL(page.url()).searchParams.get('id');
  expect(id).toMatch(/^a[0-9a-z]+$/);
  expect(await stored(page, id!)).toMatchObject({ words: 'move', preset: 'write', duration: 1600, stagger: 60, ease: 'smooth', loop: false, font: 'display', name: '' });
  await expect(page.locator('#cover')).toBeHidden();
  await expect(page.locator('#mName')).toHaveAttribute('placeholder', 'move');
  await expect(page.locator('#fontBtn')).toHaveText('Pim Display');
  expect(await label(page)).toBe('move');
  await expect(page.locator('#presetSeg [role="radio"]')).toHaveText(['Write on', 'Ink', 'Weight', 'Wave', 'Bounce', 'Rise', 'Typewriter']);
  await expect(page.locator('#loopBtn')).toBeDisabled();
  await expect(page.locator('#loopBtn')).toHaveAttribute('title', 'Write on plays once');
  await expect(page.locator('#durOut')).toHaveText('1.6 s');
  await expect(page.locator('#stagOut')).toHaveText('60 ms');
  await expect(page.locator('#note')).toHaveText('Write on moves the strokes themselves, so it goes out as an SVG or with kernwell.js.');
});

test('a wrong id, or a list that is not a list, shows that the animation is gone', async ({ page }) => {
  for (const [list, raw] of [[[record({})], false], ['{"not":"a list"}', true], ['not json', true]] as const) {
    await seed(page, list, raw);
    await open(page, 'a404');
    await expect(page.locator('#coverText')).toHaveText(GONE);
    await expect(page.locator('#cover')).toBeVisible();
  }
});

test('odd records open repaired, and only a settled font is kept at once', async ({ page }) => {
  const odd = [
    { fields: { preset: 'spin', ease: 'bouncy', duration: 'long', stagger: -40 }, shows: { preset: 'Write on', ease: 'Smooth', dur: '1.6 s', stag: '0 ms' } },
    { fields: { preset: 'wave', ease: 'linear', duration: 0, stagger: 999, loop: true }, shows: { preset: 'Wave', ease: 'Linear', dur: '1.6 s', stag: '300 ms' } },
  ];
  for (const { fields, shows } of odd) {
    await seed(page, [record(fields)]);
    await open(page);
    await expect(page.locator('#presetSeg [aria-checked="true"]')).toHaveText(shows.preset);
    await expect(page.locator('#easeSeg [aria-checked="true"]')).toHaveText(shows.ease);
    await expect(page.locator('#durOut')).toHaveText(shows.dur);
    await expect(page.locator('#stagOut')).toHaveText(shows.stag);
    // Repairs wait for the next change.
    expect(await stored(page)).toMatchObject(fields);
  }
  // Loop pressed only for a loopable preset that loops.
  await expect(page.locator('#loopBtn')).toHaveAttribute('aria-pressed', 'true');
  await page.locator('#presetSeg [data-value="write"]').click();
  await expect(page.locator('#loopBtn')).toHaveAttribute('aria-pressed', 'false');
  await expect(page.locator('#loopBtn')).toBeDisabled();
  expect(await page.locator('#stage svg').innerHTML()).not.toContain('infinite');

  // An empty font becomes Pim Display, kept at once; long words show cut to 40 and are drawn cut.
  await seed(page, [record({ font: '', words: 'x'.repeat(5000) })]);
  await open(page);
  expect((await stored(page))!.font).toBe('display');
  expect((await stored(page))!.words.length).toBe(5000);
  await expect(page.locator('#mWords')).toHaveValue('x'.repeat(40));
  expect(await label(page)).toBe('x'.repeat(40));
});

test('a font named by the playground opens in the first font of that name; a deleted font opens in Pim Display', async ({ page }) => {
  const ids = await withFonts(page);
  const firstAlder = ids.find((id) => id.startsWith('pA'))!;
  for (const [font, settled, shown] of [
    ['Alder', 'mine:' + firstAlder, 'Alder'],
    ['Birch', 'mine:pB', 'Birch'],
    ['Cedar', 'display', 'Pim Display'],
    ['mine:pGone', 'display', 'Pim Display'],
    ['mine:pB', 'mine:pB', 'Birch'],
  ]) {
    await page.evaluate(([k, f]) => localStorage.setItem(k, JSON.stringify([{ id: 'a1', words: 'Lo lo', preset: 'write', font: f, at: 1, savedAt: 1 }])), [KEY, font]);
    await open(page);
    expect((await stored(page))!.font).toBe(settled);
    await expect(page.locator('#fontBtn')).toHaveText(shown);
  }
  // A font of the person's own: words as typed, the capital L is not drawn and is named.
  await expect(page.locator('#note')).toHaveText('Not drawn yet, so left out: L');
  expect(await label(page)).toBe('olo');
  await expect(page.locator('#exportMenu [data-export="strokes"]')).toBeAttached();
  await page.locator('#exportBtn').click();
  await expect(page.locator('#exportMenu [data-export="strokes"]')).toBeVisible();
});

test('without the font library a font of the person\'s own is left as it is', async ({ page }) => {
  await seed(page, [record({ font: 'mine:p1', words: 'Hello' })]);
  await page.addInitScript(() => Object.defineProperty(window, 'PimLibrary', { get: () => undefined, set: () => {}, configurable: false }));
  await open(page);
  await expect(page.locator('#fontBtn')).toHaveText('Your font');
  // Drawn in Pim Display meanwhile, as typed (its capitals are its lower-case letters).
  expect(await label(page)).toBe('Hello');
  expect((await stored(page))!.font).toBe('mine:p1');
  await page.locator('#fontBtn').click();
  await expect(page.locator('#fontMenu .dmenu-empty')).toHaveText('Fonts you draw show here once they have a letter.');
  await expect(page.locator('#fontMenu [role="menuitemradio"]')).toHaveText(['Pim DisplayRound pen', 'Pim NibBroad nib', 'Pim TexturaBlackletter']);
});

test('words with markup in them are drawn and named as text, never as markup', async ({ page }) => {
  await seed(page, [record({ words: '<b>&"x"</b>', name: '<i>n</i>' })]);
  await open(page);
  await expect(page.locator('#mName')).toHaveValue('<i>n</i>');
  expect(await page.locator('#stage b, #stage i').count()).toBe(0);
  await expect(page.locator('#note')).toHaveText(`Pim Display doesn't have these, so they're left out: < > &`);
  await expect(page.title()).resolves.toBe('<i>n</i> · kernwell');
});

test.describe('on a fake clock', () => {
  test('a change is kept 400 ms later; Control S keeps at once; nothing is kept after forget', async ({ page }) => {
    await page.clock.install({ time: 1_000_000 });
    await seed(page, [record({})]);
    await open(page);
    await page.clock.pauseAt(1_100_000);
    await page.locator('#presetSeg [data-value="ink"]').click();
    await expect(page.locator('#savedState')).toHaveText('');
    await page.clock.runFor(399);
    expect((await stored(page))!.preset).toBe('write');
    await page.clock.runFor(1);
    expect((await stored(page))!.preset).toBe('ink');
    await expect(page.locator('#savedState')).toHaveText('Saved');

    await page.locator('#mName').fill('Title');
    await page.keyboard.press('Control+s');
    expect((await stored(page))!.name).toBe('Title');

    await page.locator('#presetSeg [data-value="rise"]').click();
    await page.evaluate(() => (window as unknown as EdWindow).PimMotionPage.forget());
    await page.clock.runFor(1000);
    await page.evaluate(() => (window as unknown as EdWindow).PimMotionPage.flush());
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    expect((await stored(page))!.preset).toBe('ink');
  });

  test('the words, the duration and the delay share one timer: the last to move decides', async ({ page }) => {
    await page.clock.install({ time: 1_000_000 });
    await seed(page, [record({})]);
    await open(page);
    await page.clock.pauseAt(1_100_000);
    await page.locator('#mWords').fill('abc');
    await expect(page.locator('#mName')).toHaveAttribute('placeholder', 'abc');
    await page.clock.runFor(100);
    await page.locator('#mDur').fill('2000');
    await expect(page.locator('#durOut')).toHaveText('2.0 s');
    await page.clock.runFor(119);
    expect(await label(page)).toBe('move');
    await page.clock.runFor(1);
    expect(await label(page)).toBe('abc');
    await page.locator('#mStag').fill('120');
    await page.locator('#mWords').fill('abcd');
    await page.clock.runFor(159);
    expect(await label(page)).toBe('abc');
    await page.clock.runFor(1);
    expect(await label(page)).toBe('abcd');
    await page.clock.runFor(400);
    expect(await stored(page)).toMatchObject({ words: 'abcd', duration: 2000, stagger: 120 });
  });
});

test('radio groups move with the arrow keys, wrapping round; Space replays outside fields', async ({ page }) => {
  await seed(page, [record({})]);
  await open(page);
  const checked = (g: string) => page.locator(`#${g} [aria-checked="true"]`).textContent();
  await page.locator('#presetSeg [data-value="write"]').focus();
  await page.keyboard.press('ArrowLeft');
  expect(await checked('presetSeg')).toBe('Typewriter');
  await expect(page.locator('#presetSeg [data-value="type"]')).toBeFocused();
  await page.keyboard.press('ArrowRight');
  expect(await checked('presetSeg')).toBe('Write on');
  await expect(page.locator('#presetSeg [tabindex="0"]')).toHaveCount(1);
  await page.locator('#easeSeg [data-value="linear"]').click();
  await page.keyboard.press('ArrowRight');
  expect(await checked('easeSeg')).toBe('Smooth');

  const svgClass = () => page.locator('#stage svg').getAttribute('class');
  const before = await svgClass();
  await page.locator('#note').click();
  await page.keyboard.press('Space');
  expect(await svgClass()).not.toBe(before);
  const again = await svgClass();
  await page.locator('#mWords').focus();
  await page.keyboard.press('Space');
  expect(await svgClass()).toBe(again);
  await expect(page.locator('#mWords')).toHaveValue('move ');
});

test('menus open under their button inside the window, focus the checked item, and close', async ({ page }) => {
  await page.setViewportSize({ width: 900, height: 700 });
  await seed(page, [record({ font: 'nib' })]);
  await open(page);
  await page.locator('#fontBtn').click();
  const menu = page.locator('#fontMenu');
  await expect(menu).toBeVisible();
  await expect(page.locator('#fontMenu [data-font="nib"]')).toBeFocused();
  await expect(page.locator('#fontMenu .dmenu-head')).toHaveText(['Yours', 'The house fonts']);
  const [b, m] = [await page.locator('#fontBtn').boundingBox(), await menu.boundingBox()];
  expect(Math.round(m!.x)).toBe(Math.round(b!.x));
  expect(Math.round(m!.y - (b!.y + b!.height))).toBe(6);
  await page.keyboard.press('ArrowDown');
  await expect(page.locator('#fontMenu [data-font="textura"]')).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(menu).toBeHidden();
  await expect(page.locator('#fontBtn')).toBeFocused();
  await page.locator('#fontBtn').click();
  await page.locator('#fontBtn').click();
  await expect(menu).toBeHidden();
  await page.locator('#fontBtn').click();
  await expect(menu).toBeVisible();
  await page.mouse.click(5, 690);
  await expect(menu).toBeHidden();
  await page.locator('#fontBtn').click();
  await expect(menu).toBeVisible();
  await page.locator('#fontMenu [data-font="textura"]').click();
  await expect(page.locator('#fontBtn')).toHaveText('Pim Textura');

  // The export menu: its right edge at the button's; in a narrow window, 8 pixels inside.
  await page.locator('#exportBtn').click();
  const ex = page.locator('#exportMenu');
  await expect(page.locator('#exportMenu [data-export="svg"]')).toBeFocused();
  const [eb, em] = [await page.locator('#exportBtn').boundingBox(), await ex.boundingBox()];
  expect(Math.round(em!.x + em!.width)).toBe(Math.round(eb!.x + eb!.width));
  await expect(page.locator('#exportMenu [data-export="css"]')).toBeDisabled();
  await expect(page.locator('#exportMenu [data-export="css"] small')).toHaveText('Write on needs the strokes, so it has no HTML and CSS');
  await expect(page.locator('#exportMenu [data-export="strokes"]')).toBeHidden();
  await page.keyboard.press('Escape');
  await page.setViewportSize({ width: 420, height: 700 });
  await page.waitForTimeout(200);
  await page.locator('#fontBtn').click();
  await expect(menu).toBeVisible();
  const small = await menu.boundingBox();
  expect(small!.x).toBeGreaterThanOrEqual(8);
  expect(small!.x + small!.width).toBeLessThanOrEqual(420 - 8 + 0.5);
});

test.describe('exports', () => {
  /** A stand-in for the page bridge's host object: saves are logged, or answer as `how` says. */
  async function host(page: Page, how: 'ok' | 'declined' | 'failed') {
    await page.addInitScript((h) => {
      const w = window as unknown as { __saved: unknown[]; ostra: unknown };
      w.__saved = [];
      w.ostra = {
        use: async (what: string) => {
          if (what !== 'downloads') throw new Error('not available');
          return {
            save: async (req: { filename: string; data: Blob }) => {
              if (h === 'declined') throw Object.assign(new Error('declined'), { code: 'declined' });
              if (h === 'failed') throw new Error('disk full');
              w.__saved.push({ filename: req.filename, type: req.data.type, text: await req.data.text() });
              return '/home/me/Downloads/' + req.filename;
            },
          };
        },
      };
    }, how);
  }

  test('SVG is saved through the host under the title, kept first', async ({ page }) => {
    await host(page, 'ok');
    await seed(page, [record({ words: 'hello world', name: 'My Title!', font: 'nib' })]);
    await open(page);
    await page.locator('#mWords').fill('hello there');
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="svg"]').click();
    await expect(page.locator('#msg')).toHaveText('Saved my-title-write.svg.');
    expect((await stored(page))!.words).toBe('hello there');
    const saved = (await page.evaluate(() => (window as unknown as EdWindow).__saved)) as { filename: string; type: string; text: string }[];
    expect(saved).toHaveLength(1);
    expect(saved[0].type).toBe('image/svg+xml');
    expect(saved[0].text).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    expect(saved[0].text).toContain('aria-label="hellothere"');
  });

  test('a declined save says nothing; a failed one says so', async ({ page }) => {
    for (const [how, says] of [['declined', null], ['failed', "That file couldn't be saved."]] as const) {
      await host(page, how);
      await seed(page, [record({})]);
      await open(page);
      await page.locator('#exportBtn').click();
      await page.locator('#exportMenu [data-export="svg"]').click();
      if (says) await expect(page.locator('#msg')).toHaveText(says);
      else {
        await page.waitForTimeout(300);
        await expect(page.locator('#msg')).toBeHidden();
      }
    }
  });

  test('without the host the SVG is an ordinary download', async ({ page }) => {
    await seed(page, [record({ words: 'Hi' })]);
    await open(page);
    const [download] = await Promise.all([page.waitForEvent('download'), (async () => {
      await page.locator('#exportBtn').click();
      await page.locator('#exportMenu [data-export="svg"]').click();
    })()]);
    expect(download.suggestedFilename()).toBe('hi-write.svg');
  });

  test('copying goes to the clipboard, or to a box to copy by hand when refused', async ({ page, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await seed(page, [record({ words: 'Tom & "Jerry" <3', preset: 'wave', loop: true, ease: 'springy', font: 'textura' })]);
    await open(page);
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="lib"]').click();
    await expect(page.locator('#msg')).toHaveText('The kernwell.js line copied.');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      '<script src="https://kernwell.app/kernwell.js" defer></script>\n<h1 data-pim="wave" data-pim-font="textura" data-pim-duration="1600" data-pim-stagger="60" data-pim-ease="springy" data-pim-loop>Tom &amp; &quot;Jerry&quot; &lt;3</h1>',
    );
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="css"]').click();
    await expect(page.locator('#msg')).toHaveText('The HTML and CSS copied.');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toContain('<p class="kw-move" aria-label="Tom &amp; &quot;Jerry&quot; &lt;3">');

    await page.evaluate(() => Object.defineProperty(navigator.clipboard, 'writeText', { value: () => Promise.reject(new Error('denied')) }));
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="lib"]').click();
    await expect(page.locator('#copyBox')).toBeVisible();
    await expect(page.locator('#copyLabel')).toHaveText('Copy this:');
    await expect(page.locator('#copyText')).toBeFocused();
    expect(await page.evaluate(() => { const t = document.getElementById('copyText') as HTMLTextAreaElement; return t.selectionEnd - t.selectionStart === t.value.length && t.value.includes('data-pim="wave"'); })).toBe(true);
    await page.keyboard.press('Escape');
    await expect(page.locator('#copyBox')).toBeHidden();
  });

  test('the copied kernwell.js line draws what the stage shows, capitals and all', async ({ page, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await seed(page, [record({ words: 'The end', font: 'textura' })]);
    await open(page);
    const paths = (root: string) => page.locator(`${root} path`).evaluateAll((ps) => ps.map((p) => p.getAttribute('d')));
    const stage = await paths('#stage');
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="lib"]').click();
    await expect(page.locator('#msg')).toHaveText('The kernwell.js line copied.');
    const line = await page.evaluate(() => navigator.clipboard.readText());
    await plain(page, line.split('\n')[1].replace('<h1 ', '<h1 id="w" '));
    expect(await letters(page, 'w')).toBe(6);
    expect(await paths('#w')).toEqual(stage);
  });

  test('the note lists what the font lacks as whole characters', async ({ page }) => {
    await seed(page, [record({ words: 'hi 👩‍💻 🇫🇷 👩‍💻' })]);
    await open(page);
    await expect(page.locator('#note')).toHaveText("Pim Display doesn't have these, so they're left out: 👩‍💻 🇫🇷");
  });

  test('with no letters there is nothing to export', async ({ page }) => {
    await seed(page, [record({ words: '&&&' })]);
    await open(page);
    await expect(page.locator('#stage')).toHaveText('Type a few letters.');
    await expect(page.locator('#note')).toHaveText('');
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="lib"]').click();
    await expect(page.locator('#msg')).toHaveText('There is nothing to export yet. Type a few letters.');
  });

  test('a full storage says Not saved, and exports still work', async ({ page, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await seed(page, [record({})]);
    await open(page);
    await page.evaluate((k) => {
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key: string, value: string) {
        if (key === k) throw new DOMException('full', 'QuotaExceededError');
        return set.call(this, key, value);
      };
    }, KEY);
    await page.locator('#presetSeg [data-value="rise"]').click();
    await page.keyboard.press('Control+s');
    await expect(page.locator('#savedState')).toHaveText('Not saved');
    await expect(page.locator('#msg')).toHaveText(NO_ROOM);
    await page.locator('#exportBtn').click();
    await page.locator('#exportMenu [data-export="css"]').click();
    await expect(page.locator('#msg')).toHaveText('The HTML and CSS copied.');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toContain('kw-rise');
  });
});

test('in a frame it reports to the tab shell, goes home through it, and takes a new name', async ({ page }) => {
  await seed(page, [record({ words: 'hi' })]);
  await page.evaluate(() => {
    const w = window as unknown as { PimTabs: unknown; __calls: unknown[] };
    w.__calls = [];
    w.PimTabs = {
      report: (_from: Window, info: unknown) => w.__calls.push(['report', info]),
      home: (section: string) => w.__calls.push(['home', section]),
    };
    const f = document.createElement('iframe');
    f.src = '/app/motion.html?id=a1';
    f.style.cssText = 'width:1000px;height:600px';
    document.body.append(f);
  });
  const frame = page.frameLocator('iframe');
  const calls = () => page.evaluate(() => (window as unknown as { __calls: unknown[] }).__calls);
  await expect.poll(calls).toEqual([['report', { kind: 'motion', id: 'a1', title: 'hi' }]]);
  await frame.locator('#mName').fill('Greeting');
  await frame.locator('#homeLink').click();
  expect((await calls()).slice(1)).toEqual([['report', { kind: 'motion', id: 'a1', title: 'Greeting' }], ['home', 'animations']]);
  expect((await stored(page))!.name).toBe('Greeting');
  expect(page.url()).toContain('/index.html');

  // Home renames it: the stored name is taken over and reported.
  await page.evaluate((k) => {
    const list = JSON.parse(localStorage.getItem(k)!);
    list[0].name = 'Renamed';
    localStorage.setItem(k, JSON.stringify(list));
  }, KEY);
  await expect(frame.locator('#mName')).toHaveValue('Renamed');
  expect((await calls()).at(-1)).toEqual(['report', { kind: 'motion', id: 'a1', title: 'Renamed' }]);
});
