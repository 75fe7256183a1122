// The typing room in a real browser: a round measured from the input events'
// own time stamps, its results, the stored record, and the type fonts.
import { test, expect, type Page } from '@playwright/test';
import { LIGHTS, openIn } from './page-list';
import { steady, typeAt, type Step } from './typing-support';

const SPHINX = 'Sphinx of black quartz, judge my vow.';

/** Chooses a passage by the index the room's random pick lands on. */
async function choose(page: Page, long: boolean, index: number, count: number) {
  await page.evaluate(([l, i, n]) => {
    const r = Math.random;
    // First another passage, so that the one asked for is not the one just shown.
    try {
      for (const k of [(i + 1) % n, i]) {
        Math.random = () => (k + 0.5) / n;
        (document.querySelector(`[data-length="${l ? 'long' : 'short'}"]`) as HTMLElement).click();
      }
    } finally { Math.random = r; }
  }, [long, index, count] as const);
}

const passage = (page: Page) => page.locator('#tyPassage').evaluate((e) => (e.textContent ?? '').replace(/\u00a0/g, ' '));

test('Sphinx at 150 ms a key with one mistake fixed: 97%, very even, 78 words a minute, one round kept', async ({ page }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto('/typing.html');
  await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
  await choose(page, false, 1, 6);
  expect(await passage(page)).toBe(SPHINX);
  await expect(page.locator('#tyHint')).toHaveText('Tap here and start typing. The clock starts with your first key.');
  const keys: Step[] = [];
  let t = 1000;
  for (const [i, c] of Array.from(SPHINX).entries()) {
    if (i === 10) { keys.push(['x', t], ['Backspace', t + 150]); t += 300; }
    keys.push([c, t, { hold: 90 }]);
    t += 150;
  }
  await typeAt(page, '#tyBox', keys.slice(0, 5));
  await expect(page.locator('#tyHint')).toHaveText('Keep going. Mistakes count, but you can fix them.');
  await typeAt(page, '#tyBox', keys.slice(5));
  await expect(page.locator('#tyHint')).toHaveText('Done. Your results are below.');
  await expect(page.locator('dialog.tsheet[open] .tsheet-title')).toHaveText('Your round');
  const sheet = page.locator('dialog.tsheet[open]');
  await expect(sheet.locator('#tyRWpm')).toHaveText('78');
  await expect(sheet.locator('#tyRAcc')).toHaveText('97%');
  await expect(sheet.locator('#tyRSteady')).toHaveText('Very even');
  await expect(sheet.locator('#tyRBest')).toHaveText('78 wpm');
  await expect(sheet.locator('#tyVerdict')).toHaveText('a new best.');
  await expect(sheet.locator('#tyGaps')).toHaveText('average 154 ms between keys, held 90 ms');
  expect(await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:typing')!))).toEqual({ best: 78, rounds: 1 });
});

/** The edge cases of a round, each typed into "Sphinx of black quartz, judge my vow." with a stored best of 50. */
const at = (text: string, t0: number, gap = 150): Step[] => Array.from(text).map((c, i) => [c, t0 + i * gap] as Step);
const EDGES: Array<{ name: string; steps: Step[]; wpm: string; acc: string; steady: string; bars: number; gaps: string; verdict: string; best: number }> = [
  {
    name: 'every character wrong still finishes at the last one, with 0 words a minute and 0%, and cannot raise the best',
    steps: at('#'.repeat(SPHINX.length), 0), wpm: '0', acc: '0%', steady: 'Very even', bars: 36, gaps: 'average 150 ms between keys', verdict: 'slow is smooth, smooth is fast.', best: 50,
  },
  {
    name: 'deleting adds no entries and no gaps',
    steps: [...at('Sph', 0), ['Backspace', 450], ['Backspace', 600], ['Backspace', 750], ...at(SPHINX, 900)],
    wpm: '70', acc: '100%', steady: 'Even', bars: 39, gaps: 'average 162 ms between keys', verdict: 'a new best.', best: 70,
  },
  {
    name: 'a pause of 2 s or more is left out of the rhythm but counts in the speed; no key-up, no hold time',
    steps: [...at(SPHINX.slice(0, 18), 0), ...at(SPHINX.slice(18), 5050)],
    wpm: '57', acc: '100%', steady: 'Very even', bars: 35, gaps: 'average 150 ms between keys', verdict: 'a new best.', best: 57,
  },
];
for (const edge of EDGES) {
  test(`edge case: ${edge.name}`, async ({ page }) => {
    await page.addInitScript(() => localStorage.setItem('kernwell:typing', '{"best":50,"rounds":4}'));
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.goto('/typing.html');
    await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
    await choose(page, false, 1, 6);
    await typeAt(page, '#tyBox', edge.steps);
    const r = page.locator('#tyResults');
    await expect(page.locator('#tyHint')).toHaveText('Done. Your results are below.');
    await expect(r.locator('#tyRWpm')).toHaveText(edge.wpm);
    await expect(r.locator('#tyRAcc')).toHaveText(edge.acc);
    await expect(r.locator('#tyRSteady')).toHaveText(edge.steady);
    await expect(r.locator('#tyChart rect')).toHaveCount(edge.bars);
    await expect(r.locator('#tyGaps')).toHaveText(edge.gaps);
    await expect(r.locator('#tyVerdict')).toHaveText(edge.verdict);
    await expect(r.locator('#tyRBest')).toHaveText(edge.best + ' wpm');
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:typing')!))).toEqual({ best: edge.best, rounds: 5 });
  });
}

for (const light of LIGHTS) {
  test(`the results in the ${light} light`, async ({ page }, info) => {
    await page.setViewportSize({ width: 1100, height: 900 });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await openIn(page, '/typing.html', light);
    await choose(page, false, 0, 6);
    const text = await passage(page);
    await typeAt(page, '#tyBox', steady(text.slice(0, 20), 100, 170));
    await page.screenshot({ path: info.outputPath(`typing-live-${light}.png`) });
    await typeAt(page, '#tyBox', steady(text.slice(20), 100 + 20 * 170, 130).map(([c, t], i) => [i === 3 ? 'q' : c, t + (i % 3) * 40] as Step));
    await expect(page.locator('dialog.tsheet[open]')).toBeVisible();
    await page.screenshot({ path: info.outputPath(`typing-results-${light}.png`) });
  });
}

const DRAWN = {
  name: 'Alder', pid: 'palder',
  m: { asc: 800, cap: 700, x: 500, desc: -200 },
  glyphs: {
    97: { hand: [{ tool: 'pen', size: 80, pts: [[0, 0], [0, 500], [300, 500], [300, 0]] }] },
    104: { hand: [{ tool: 'pen', size: 80, pts: [[0, 0], [0, 800]] }, { tool: 'pen', size: 80, pts: [[0, 400], [250, 400], [250, 0]] }] },
    101: { hand: [{ tool: 'pen', size: 80, pts: [[0, 250], [300, 250], [150, 500], [0, 250], [150, 0], [300, 60]] }] },
  },
  also: { 97: [224, 226] },
};

test('a stroke font: "à" borrows a\'s picture through the also list; a capital it lacks shows as faint plain type', async ({ page }) => {
  await page.addInitScript((p) => localStorage.setItem('kernwell:v1', JSON.stringify(p)), DRAWN);
  await page.goto('/typing.html?font=yours:palder');
  await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
  expect(await page.evaluate(() => window.PimTypeFonts!.ready.then((f) => [f.id, f.name, f.about]))).toEqual(['yours:palder', 'Alder', '3 letters drawn']);
  const drawn = await page.evaluate(() => {
    const tf = window.PimTypeFonts!;
    const paths = (html: string) => [...html.matchAll(/ d="([^"]+)"/g)].map((m) => m[1]);
    return [paths(tf.html('à')), paths(tf.html('a')), tf.html('â').startsWith('<span class="tf-g">'), tf.html('T'), tf.html('ä').startsWith('<span class="tf-fb">')];
  });
  expect(drawn[0]).toEqual(drawn[1]);
  expect((drawn[0] as string[]).length).toBeGreaterThan(0);
  expect(drawn.slice(2)).toEqual([true, '<span class="tf-fb">T</span>', true]);
  // In the passage: every letter shares one box; the capital it lacks is faint.
  const passage = page.locator('#tyPassage');
  await expect(passage).toHaveClass(/tf-stroke/);
  const boxes = await passage.locator('.tf-g svg').evaluateAll((els) => [...new Set(els.map((e) => Math.round(e.getBoundingClientRect().height)))]);
  expect(boxes).toHaveLength(1);
  const faint = passage.locator('.tf-fb').first();
  await expect(faint).toBeVisible();
  expect(Number(await faint.evaluate((e) => getComputedStyle(e).opacity))).toBeLessThan(0.6);
});

test('with every request that leaves the site refused, EB Garamond is chosen and drawn from the site\'s own files', async ({ page }) => {
  const left: string[] = [];
  await page.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.hostname !== '127.0.0.1') {
      left.push(url.href);
      return route.abort();
    }
    return route.continue();
  });
  await page.goto('/typing.html');
  await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
  const seen = await page.evaluate(async () => {
    const tf = window.PimTypeFonts!;
    await tf.ready;
    const f = await tf.set('open:EB Garamond');
    const a = document.createElement('p');
    const b = document.createElement('p');
    for (const el of [a, b]) {
      el.textContent = 'Quartz glyphs';
      el.style.cssText = 'font-size:64px;margin:0;display:inline-block;padding:4px;background:#fff;color:#000';
      document.body.prepend(el);
    }
    a.id = 'inEb';
    b.id = 'inSans';
    tf.apply(a, f);
    b.style.fontFamily = 'var(--sans)';
    await document.fonts.ready;
    return {
      id: f.id,
      family: getComputedStyle(a).fontFamily,
      loaded: [...document.fonts].some((x) => x.family.replace(/"/g, '') === 'EB Garamond' && x.status === 'loaded'),
      stored: localStorage.getItem('kernwell:type-font'),
    };
  });
  expect(seen).toMatchObject({ id: 'open:EB Garamond', loaded: true, stored: 'open:EB Garamond' });
  // A family the site does not ship asks for nothing and chooses the first house font.
  expect(await page.evaluate(() => window.PimTypeFonts!.set('open:Comic Sans MS').then((f) => f.id))).toBe('house:Pim Display');
  expect(seen.family.startsWith('"EB Garamond"')).toBe(true);
  const eb = await page.locator('#inEb').screenshot();
  const sans = await page.locator('#inSans').screenshot();
  expect(eb.equals(sans)).toBe(false);
  expect(left).toEqual([]);
});

test('the picker: three groups, a name with markup shown as text, a search, and choosing repaints the passage', async ({ page }) => {
  await page.goto('/typing.html');
  await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
  await page.evaluate(async (p) => {
    await window.PimLibrary!.put({ ...p, name: '<img src=x onerror="window.__hit=1">Mark', pid: 'pmark' });
  }, DRAWN);
  await page.locator('#tyFont').click();
  const dlg = page.locator('dialog.tfp');
  await expect(dlg).toHaveAttribute('aria-label', 'Choose a font to type in');
  await expect(dlg.locator('h2')).toHaveText('Type in');
  await expect(dlg.locator('.tfp-group h3')).toHaveText(['Your fonts', 'The house', 'Free and open source']);
  await expect(dlg.locator('.tfp-note')).toHaveText('Open-source fonts ship with Kernwell and load only when you pick one.');
  await expect(page.locator('.tfp-font[aria-pressed="true"]')).toBeFocused();
  const mine = dlg.locator('.tfp-font[data-id="yours:pmark"]');
  await expect(mine.locator('.tfp-sample')).toHaveAttribute('aria-label', '<img src=x onerror="window.__hit=1">Mark');
  expect(await dlg.locator('img').count()).toBe(0);
  await expect(mine.locator('.tfp-about')).toHaveText('3 letters drawn');
  await expect(dlg.locator('[data-id="house:Pim Textura"] .tfp-sample')).toHaveText('pim textura');
  await expect(dlg.locator('[data-id="open:EB Garamond"] .tfp-about')).toContainText(' by ');
  await dlg.locator('input[type="search"]').fill('  NO SUCH ');
  await expect(dlg.locator('.tfp-none')).toHaveText('No font by that name.');
  await dlg.locator('input[type="search"]').fill('pim');
  await expect(dlg.locator('.tfp-group h3')).toHaveText(['The house']);
  await dlg.locator('input[type="search"]').fill('');
  await mine.click();
  await expect(dlg).not.toBeVisible();
  await expect(page.locator('#tyFont .tf-name')).toHaveText('<img src=x onerror="window.__hit=1">Mark');
  await expect(page.locator('#tyPassage')).toHaveClass(/tf-stroke/);
  expect(await page.locator('#tyPassage .tf-g').count()).toBeGreaterThan(0);
  expect(await page.evaluate(() => (window as unknown as { __hit?: number }).__hit)).toBeUndefined();
});

test('without fonts of one\'s own, the first group says how to get some; storage that throws still shows the results', async ({ page }) => {
  await page.addInitScript(() => {
    Storage.prototype.setItem = () => { throw new Error('full'); };
    Storage.prototype.getItem = () => { throw new Error('off'); };
  });
  await page.goto('/typing.html');
  await expect(page.locator('html')).toHaveAttribute('data-ready', '1');
  await page.locator('#tyFont').click();
  await expect(page.locator('dialog.tfp .tfp-group').first().locator('.tfp-none')).toHaveText('Draw a few letters in the studio and they show up here.');
  await page.keyboard.press('Escape');
  const text = await passage(page);
  await typeAt(page, '#tyBox', [[text[0], 100], [{ paste: text.slice(1) + 'overflow' }, 900]]);
  await expect(page.locator('#tyHint')).toHaveText('Done. Your results are below.');
  await expect(page.locator('#tyRAcc')).toHaveText('100%');
  await expect(page.locator('#tyChart rect')).toHaveCount(1);
  await expect(page.locator('#tyGaps')).toHaveText('average 800 ms between keys');
  await expect(page.locator('#tyPairs li')).toHaveText(['Type a longer passage to see your pairs.']);
});
