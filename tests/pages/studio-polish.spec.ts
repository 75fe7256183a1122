// The smaller faults a newcomer meets: bars and toasts that stay opaque where no
// blur is drawn, the style samples in faces that ship and fitted to their cards,
// previews that say which letters they cannot show, download sheets that name the
// folder, the coming-soon page's buttons, placeholders that read as hints, the
// draw's sample sentence in a row, and keys named for the person's own keyboard.
import { test, expect, type Page } from '@playwright/test';
import { letterGlyphs, openStep, type KW } from './steps-support';
import { LIGHTS, openIn } from './page-list';
import { openDraw, seedJar, seedRandom, take } from './fixtures/draw/support';
import { openDesk } from './desk-support';
import { GUIDES } from '../../studio/steps/data';

test.describe.configure({ timeout: 120_000 });

const alphaOf = (page: Page, sel: string) => page.evaluate((s) => {
  const c = getComputedStyle(document.querySelector(s)!).backgroundColor;
  const m = /rgba?\(([^)]+)\)/.exec(c);
  const parts = m ? m[1].split(/[ ,/]+/).filter(Boolean) : [];
  return parts.length === 4 ? Number(parts[3]) : 1;
}, sel);

for (const light of LIGHTS) {
  test(`in the ${light} light the bars over the page and the toasts are opaque`, async ({ page }) => {
    await openIn(page, '/studio.html?mode=studio', light);
    expect(await alphaOf(page, '.st-top')).toBe(1);
    await openIn(page, '/draw.html', light);
    expect(await alphaOf(page, '.hdr')).toBe(1);
    await page.evaluate(() => (window as unknown as { PimTip: { toast(t: string): void } }).PimTip.toast('Kept.'));
    await expect(page.locator('.tt-toast.on')).toBeVisible();
    expect(await alphaOf(page, '.tt-toast')).toBe(1);
  });
}

for (const size of [{ width: 1440, height: 900 }, { width: 380, height: 560 }]) {
  test(`offline at ${size.width} wide the style samples fit their cards, each in a face that ships`, async ({ page }) => {
    await openStep(page, { step: 1, ...size, project: { v: 3 } });
    // the reference families load once the page has; the samples are fitted again as they arrive
    const guides = GUIDES.map((g) => [g.font, g.weight] as const);
    type Fonts = { PimOpenFonts: { ready(f: string, w: number): boolean } };
    await expect.poll(() => page.evaluate((list) => list.filter(([f, w]) => !(window as unknown as Fonts).PimOpenFonts.ready(f, w)), guides)).toEqual([]);
    await page.evaluate(() => document.fonts.ready.then(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))));
    const cut = await page.evaluate(() => Array.from(document.querySelectorAll<HTMLElement>('.guideCard-s'))
      .filter((s) => s.scrollWidth > s.clientWidth + 1).map((s) => s.closest<HTMLElement>('.guideCard')!.dataset.guide));
    expect(cut).toEqual([]);
    // the faces the engine really drew each sample with
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
    const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: '.guideCard-s' });
    const faces: string[] = [];
    for (const id of nodeIds) {
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId: id });
      faces.push(fonts.map((f) => f.familyName).sort().join(' + '));
    }
    expect(faces).toHaveLength(8);
    // each in its own reference family, which ships with the site: none falls back
    const shipped = await page.evaluate(() => (window.PIM_OPEN_FONTS ?? []).map((r) => r.family));
    expect(GUIDES.filter((g) => !shipped.includes(g.font))).toEqual([]);
    expect(faces).toEqual(GUIDES.map((g) => g.font));
    // and at the weight its guide gives it
    const weights = await page.evaluate(() => Array.from(document.querySelectorAll<HTMLElement>('.guideCard-s')).map((s) => Number(getComputedStyle(s).fontWeight)));
    expect(weights).toEqual(GUIDES.map((g) => g.weight));
  });
}

test('Spacing, Family and Details say which letters they cannot show', async ({ page }) => {
  await openStep(page, { step: 8, project: { v: 3, glyphs: letterGlyphs(['a', 'm', 'u', 'r', 'g', 'e', 'f', 'o', 'n', 's', 't', 'i', 'v', 'O']) } });
  await expect(page.locator('#spaceMissing')).toHaveText('Not in the font yet, so shown in a standard font: H b');
  await page.evaluate(() => (window as unknown as KW).KERNWELL.go(11));
  await expect(page.locator('#famMissing')).toHaveText('Not drawn yet, so left out: H b 1 2 3');
  await page.evaluate(() => (window as unknown as KW).KERNWELL.go(12));
  await expect(page.locator('#detMissing')).toHaveText('Not drawn yet, so left out: U d l S c k h');
});

test('the download sheet names the folder the font went to', async ({ page }) => {
  await page.addInitScript(() => {
    (window as unknown as { ostra: unknown }).ostra = { use: async () => ({ save: async () => '/home/ada/Downloads/HeronHand.zip' }) };
  });
  await openStep(page, { step: 13, project: { v: 3, name: 'Heron Hand', fam: { base: 400, weights: [400], italic: false, slant: 12, delta: {} }, fmt: { ttf: false, web: false, ufo: false, hint: false }, glyphs: letterGlyphs(['A', 'H']) } });
  await page.click('#download');
  await expect(page.locator('#doneSheet')).toBeVisible({ timeout: 60_000 });
  await expect(page.locator('#donePlace')).toHaveText('It is in /home/ada/Downloads.');
});

test('the coming-soon page: the front page on the web, the person\'s fonts in the application', async ({ page }) => {
  await page.goto('/no-such-place.html');
  await expect(page.locator('#soonTitle')).toHaveText('This page is on its way.');
  await page.locator('#soonFront').click();
  await expect.poll(() => page.evaluate(() => document.documentElement.dataset.page)).toBe('front');

  await page.addInitScript(() => {
    // as the page bridge marks every page of the application, before the page's own scripts
    const mark = () => document.documentElement?.setAttribute('data-shell', 'desktop');
    mark();
    new MutationObserver(mark).observe(document, { childList: true });
  });
  await page.goto('/no-such-place.html');
  await expect(page.locator('#soonFront')).toHaveText('Your fonts');
  await expect(page.locator('#soonFront')).toHaveAttribute('href', '/index.html#fonts');
});

test('home names the motion maker as its page does', async ({ page }) => {
  await page.goto('/make.html');
  const title = await page.locator('h1').first().textContent();
  await page.addInitScript(() => localStorage.setItem('kernwell:desktop:welcomed', '1'));
  await page.goto('/app/index.html#animations');
  await page.evaluate(() => (window as unknown as { PimHome: { route(a: string): boolean } }).PimHome.route('/make.html'));
  await expect(page.locator('a[href$="make.html"]').first()).toHaveText(title!.trim());
});

test('placeholders read as hints: the kerning field is empty after a pair is added, and the search hint is whole', async ({ page }) => {
  await openStep(page, { step: 9, width: 380, height: 560, project: { v: 3, glyphs: letterGlyphs() } });
  await page.fill('#kernIn', 'AV');
  await page.press('#kernIn', 'Enter');
  await expect(page.locator('#kernHead')).toHaveText('1 pair');
  await expect(page.locator('#kernIn')).toHaveValue('');
  const hint = await page.evaluate(() => {
    const i = document.getElementById('kernIn') as HTMLInputElement;
    return { text: i.placeholder, style: getComputedStyle(i, '::placeholder').fontStyle };
  });
  expect(hint.text).not.toMatch(/^[A-Za-z]{1,2}$/);
  expect(hint.style).toBe('italic');
  for (const [step, sel] of [[10, '#ligIn'], [10, '#altIn']] as const) {
    await page.evaluate((k) => (window as unknown as KW).KERNWELL.go(k), step);
    expect(await page.locator(sel).getAttribute('placeholder')).toMatch(/like/);
  }
  await page.evaluate(() => (window as unknown as KW).KERNWELL.go(7));
  const fits = await page.evaluate(() => {
    const q = document.querySelector('.un-search') as HTMLInputElement;
    const cs = getComputedStyle(q);
    const ctx = document.createElement('canvas').getContext('2d')!;
    ctx.font = `${cs.fontStyle} ${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
    const room = q.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
    return { need: Math.ceil(ctx.measureText(q.placeholder).width), room };
  });
  expect(fits.need).toBeLessThanOrEqual(fits.room);
});

test('the draw\'s "Build a font" sample sentence sits in a row, letter after letter', async ({ page }) => {
  await seedRandom(page);
  await seedJar(page, [0x61, 0x62, 0x6f, 0x53].map((cp, i) => take(cp, 1000 + i)));
  await page.setViewportSize({ width: 1280, height: 900 });
  await openDraw(page);
  await page.click('#buildBtn');
  await expect(page.locator('#sample .dr-word').first()).toBeVisible();
  const gaps = await page.evaluate(() => Array.from(document.querySelectorAll('#sample .dr-word')).flatMap((w) => {
    const r = Array.from(w.children).map((c) => c.getBoundingClientRect());
    return r.slice(1).map((b, i) => ({ gap: Math.round(b.left - r[i].right), rise: Math.round(Math.abs(b.top - r[i].top)) }));
  }));
  expect(gaps.length).toBeGreaterThan(20);
  for (const g of gaps) expect(Math.abs(g.gap) <= 2 && g.rise <= 12, JSON.stringify(g)).toBe(true);
});

for (const [system, platform, hint, mod, alt] of [['Linux', 'Linux x86_64', 'Linux', 'Ctrl', 'Alt'], ['a Mac', 'MacIntel', 'macOS', 'Command', 'Option']] as const) {
  test(`on ${system} the tab bar, the toolbar and the keys card name ${mod}`, async ({ page }) => {
    await page.addInitScript(([p, h]) => {
      Object.defineProperty(Navigator.prototype, 'platform', { get: () => p });
      Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => ({ platform: h }) });
    }, [platform, hint]);
    await page.addInitScript(() => localStorage.setItem('kernwell:desktop:welcomed', '1'));
    await page.goto('/app/shell.html');
    await page.waitForFunction(() => 'PimTabs' in window);
    await expect(page.locator('#newTab')).toHaveAttribute('title', `New (${mod} T)`);
    await expect(page.locator('[role="tab"][data-key="home"]')).toHaveAttribute('title', `Home (${mod} 1)`);

    await openDesk(page);
    await expect(page.locator('#dUndo')).toHaveAttribute('title', `Undo (${mod} Z)`);
    await page.keyboard.press('Shift+Slash');
    await expect(page.locator('#deskCard')).toBeVisible();
    const card = (await page.locator('#deskCard').textContent()) ?? '';
    expect(card).toContain(`${mod} Z and ${mod} Y undo and redo`);
    expect(card).toContain(`${mod} A`);
    for (const other of ['Command', 'Cmd', 'Ctrl', 'Control', 'Option'].filter((w) => w !== mod && w !== alt)) expect(card).not.toContain(other);
  });
}
