// The document editor's format bar in Chromium: paragraph style, alignment and
// size with the writing's selection kept, the font menu, the colour pop-over
// with the recent colours, the page menu and a new page size, the check for
// characters without a drawing, and a look at each pop-up.
import { test, expect, type Page } from '@playwright/test';

type Style = { font: string; size: number; color: string | null };
type Rec = {
  page: string; paper: string; colors: string[];
  styles: Record<string, Style>;
  flow: { s: string; a?: string; t?: string }[];
  layers: Record<string, unknown>[];
};
type DocWin = Window & {
  PimDoc: { doc: Rec; setColor(what: string, c: string | null, live?: boolean): void; select(id: string | null): void };
  PimDocs: { put(r: unknown): Promise<unknown> };
};
type FontsWin = { PimDocFonts: { load(id: string): Promise<unknown>; forget(id: string): void } };

const mod = process.platform === 'darwin' ? 'Meta' : 'Control';
const ready = (page: Page) => page.waitForFunction(() => document.documentElement.getAttribute('data-doc-ready') === '1', null, { timeout: 20000 });

async function openRecord(page: Page, rec: Record<string, unknown>) {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/app/doc.html?id=none');
  await page.waitForFunction(() => 'PimDocs' in window);
  await page.evaluate((r) => (window as unknown as DocWin).PimDocs.put(r), { v: 2, id: 'd1', name: 'Untitled', named: false, page: 'letter', layers: [{ id: 'flow', kind: 'flow' }], ...rec });
  await page.goto('/app/doc.html?id=' + String(rec.id ?? 'd1'));
  await ready(page);
}

const docOf = (page: Page) => page.evaluate(() => JSON.parse(JSON.stringify((window as unknown as DocWin).PimDoc.doc)) as Rec);
/** The writing's selection as (paragraph index, offset) pairs, and whether the writing has the focus. */
const selOf = (page: Page) =>
  page.evaluate(() => {
    const s = getSelection()!;
    const flow = document.getElementById('flow')!;
    const at = (n: Node | null, o: number) => {
      const paras = Array.from(flow.querySelectorAll('p'));
      let p: Node | null = n;
      while (p && !paras.includes(p as HTMLParagraphElement)) p = p.parentNode;
      return p ? [paras.indexOf(p as HTMLParagraphElement), o] : null;
    };
    return { anchor: at(s.anchorNode, s.anchorOffset), focus: at(s.focusNode, s.focusOffset), text: s.toString(), focused: document.activeElement === flow };
  });
/** Selects from (p1, o1) to (p2, o2) in the writing. */
const select = (page: Page, p1: number, o1: number, p2: number, o2: number) =>
  page.evaluate(([a, b, c, e]) => {
    const flow = document.getElementById('flow')!;
    flow.focus();
    const paras = flow.querySelectorAll('p');
    const node = (i: number) => paras[i].firstChild ?? paras[i];
    getSelection()!.setBaseAndExtent(node(a), b, node(c), e);
  }, [p1, o1, p2, o2]);

const three = [
  { s: 'title', a: 'left', t: 'A title' },
  { s: 'body', a: 'left', t: 'First words' },
  { s: 'break' },
  { s: 'body', a: 'left', t: 'Second page' },
];

test.describe('the bar over the writing', () => {
  test('style and alignment go over the selection, keep it, and the bar follows it', async ({ page }) => {
    await openRecord(page, { flow: three });
    await select(page, 1, 2, 3, 4);
    await expect(page.locator('#styleSeg [data-style="body"]')).toHaveAttribute('aria-checked', 'true');
    await page.locator('#styleSeg [data-style="heading"]').click();
    await page.locator('#alignSeg [data-align="center"]').click();
    const d = await docOf(page);
    expect(d.flow.map((p) => [p.s, p.a])).toEqual([['title', 'left'], ['heading', 'center'], ['break', undefined], ['heading', 'center']]);
    expect(await selOf(page)).toMatchObject({ anchor: [1, 2], focus: [3, 4], focused: true });
    await expect(page.locator('#styleSeg [data-style="heading"]')).toHaveAttribute('aria-checked', 'true');
    await expect(page.locator('#alignSeg [data-align="center"]')).toHaveAttribute('aria-checked', 'true');
    // Command Option 1 and Shift Command R, by key position
    await page.keyboard.press(`${mod}+Alt+Digit1`);
    await page.keyboard.press(`${mod}+Shift+KeyR`);
    expect((await docOf(page)).flow.map((p) => [p.s, p.a])).toEqual([['title', 'left'], ['title', 'right'], ['break', undefined], ['title', 'right']]);
    // the bar follows the caret
    await select(page, 0, 1, 0, 1);
    await expect(page.locator('#alignSeg [data-align="left"]')).toHaveAttribute('aria-checked', 'true');
    await expect(page.locator('#size')).toHaveValue('36');
    await expect(page.locator('#fontBtn')).toHaveAttribute('title', 'The title font, for every title paragraph');
    await expect(page.locator('#textColor')).toHaveAttribute('title', 'The title color');
    await expect(page.locator('#size')).toHaveAttribute('title', 'Size, in points');
    // leaving the writing: Body, nothing marked
    await page.keyboard.press('Escape');
    await expect(page.locator('#size')).toHaveValue('12');
    await expect(page.locator('#styleSeg [aria-checked="true"]')).toHaveCount(0);
    await expect(page.locator('#alignSeg [aria-checked="true"]')).toHaveCount(0);
  });

  test('the size field: not a number sets 4, 900 sets 800, Escape sets nothing; the steps stop at the ends', async ({ page }) => {
    await openRecord(page, { flow: three, styles: { body: { size: 15 } } });
    await select(page, 1, 0, 1, 5);
    const size = page.locator('#size');
    await expect(size).toHaveValue('15');
    await page.locator('#sizeUp').click();
    await expect(size).toHaveValue('16');
    await page.locator('#sizeDown').click();
    await expect(size).toHaveValue('14');
    expect(await selOf(page)).toMatchObject({ anchor: [1, 0], focus: [1, 5], focused: true });
    for (const [entry, want] of [['abc', 4], ['900', 800], ['12.34', 12.3]] as const) {
      await size.fill(entry);
      await size.press('Enter');
      expect((await docOf(page)).styles.body.size).toBe(want);
      expect(await selOf(page)).toMatchObject({ anchor: [1, 0], focus: [1, 5], focused: true });
    }
    await size.fill('99');
    await size.press('Escape');
    await expect(size).toHaveValue('12.3');
    expect((await docOf(page)).styles.body.size).toBe(12.3);
    await size.focus();
    await size.press('ArrowUp');
    expect((await docOf(page)).styles.body.size).toBe(13);
    await size.fill('480');
    await size.press('Enter');
    await page.locator('#sizeUp').click();
    expect((await docOf(page)).styles.body.size).toBe(480);
    // one undo step per change
    await page.keyboard.press(`${mod}+z`);
    expect((await docOf(page)).styles.body.size).toBe(13);
  });
});

test.describe('the font menu', () => {
  test('lists your fonts and the house fonts; choosing one changes every body paragraph and says so; a failure changes nothing', async ({ page }) => {
    await openRecord(page, { flow: three });
    await select(page, 1, 0, 1, 3);
    await page.locator('#fontBtn').click();
    const menu = page.locator('#fontMenu');
    await expect(menu).toBeVisible();
    await expect(menu.locator('.dmenu-head')).toHaveText(['Fonts', 'Your fonts', 'House fonts']);
    await expect(menu.locator('.dmenu-empty')).toHaveText('The fonts you draw in the studio show up here.');
    await expect(menu.locator('[data-font] .mi-label')).toHaveText(['Pim Display', 'Pim Nib', 'Pim Textura']);
    await expect(menu.locator('[data-font="house:display"]')).toHaveAttribute('aria-checked', 'true');
    await expect(menu.locator('[data-font="house:display"]')).toBeFocused();
    await page.keyboard.press('ArrowUp');
    await expect(menu.locator('[data-font="house:textura"]')).toBeFocused();
    await page.screenshot({ path: 'docs/doc/format-font-menu.png' });

    // a font that will not load leaves everything as it was
    await page.evaluate(() => {
      const f = (window as unknown as FontsWin).PimDocFonts;
      f.forget('house:nib');
      const load = f.load;
      (window as unknown as { realLoad: unknown }).realLoad = load;
      f.load = (id: string) => (id === 'house:nib' ? new Promise((_r, no) => setTimeout(() => no(new Error("That font isn't on this computer any more.")), 300)) : load.call(f, id));
    });
    await menu.locator('[data-font="house:nib"]').click();
    await expect(menu.locator('[data-font="house:nib"] small')).toHaveText('Getting it ready');
    await expect(page.locator('#fontName')).toHaveText('Getting it ready');
    await expect(page.locator('#toastSays')).toHaveText("That font isn't on this computer any more.");
    await expect(page.locator('#fontName')).toHaveText('Pim Display');
    await expect(menu.locator('[data-font="house:nib"] small')).toHaveText('Broad nib');
    expect((await docOf(page)).styles.body.font).toBe('house:display');

    await page.evaluate(() => {
      const f = (window as unknown as FontsWin).PimDocFonts;
      f.load = (window as unknown as { realLoad: FontsWin['PimDocFonts']['load'] }).realLoad;
      f.forget('house:textura');
    });
    await menu.locator('[data-font="house:textura"]').click();
    await expect(page.locator('#fontName')).toHaveText(/Getting it ready|Pim Textura/);
    await expect(page.locator('#toastSays')).toHaveText('Every body paragraph is in Pim Textura now.');
    await expect(menu).toBeHidden();
    const d = await docOf(page);
    expect([d.styles.title.font, d.styles.body.font]).toEqual(['house:display', 'house:textura']);
    await expect(page.locator('#fontName')).toHaveText('Pim Textura');
    expect(await selOf(page)).toMatchObject({ anchor: [1, 0], focus: [1, 3], focused: true });
    const family = await page.evaluate(() => getComputedStyle(document.querySelector('#flow p.s-body')!).fontFamily);
    expect(family).toMatch(/textura/i);
  });
});

test.describe('colours', () => {
  test('swatches, the colour input live then final, nine colours, Escape after moving, Ink on black paper', async ({ page }) => {
    await openRecord(page, { flow: three });
    await select(page, 1, 0, 1, 5);
    await page.locator('#textColor').click();
    const pop = page.locator('#colorPop');
    await expect(pop).toBeVisible();
    await expect(pop.locator('#colorFor')).toHaveText('Text color');
    await expect(pop.locator('#swatches [data-color]')).toHaveCount(16);
    await expect(pop.locator('#colorAuto')).toHaveText('Ink');
    await expect(pop.locator('#colorNone')).toHaveCount(0);
    await expect(pop.locator('#colorAuto')).toHaveAttribute('aria-checked', 'true');
    await expect(pop.locator('#colorIn')).toHaveValue('#0a0a0a');
    await page.screenshot({ path: 'docs/doc/format-color-pop.png' });
    await pop.locator('[data-color="#e5484d"]').click();
    await expect(pop).toBeHidden();
    let d = await docOf(page);
    expect([d.styles.body.color, d.styles.title.color, d.colors]).toEqual(['#e5484d', null, []]);
    expect(await selOf(page)).toMatchObject({ anchor: [1, 0], focus: [1, 5], focused: true });
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('#flow p.s-body')!).color)).toBe('rgb(229, 72, 77)');

    // the colour input: moving sets it live and enters nothing; letting go enters it
    const move = (value: string, type: 'input' | 'change') =>
      page.evaluate(([v, t]) => {
        const i = document.getElementById('colorIn') as HTMLInputElement;
        i.value = v;
        i.dispatchEvent(new Event(t, { bubbles: true }));
      }, [value, type] as const);
    await page.locator('#textColor').click();
    await move('#112233', 'input');
    await move('#112234', 'input');
    d = await docOf(page);
    expect([d.styles.body.color, d.colors]).toEqual(['#112234', []]);
    await move('#112235', 'change');
    expect((await docOf(page)).colors).toEqual(['#112235']);
    for (let i = 0; i < 8; i++) await move(`#00000${i}`, 'change');
    d = await docOf(page);
    expect(d.colors).toHaveLength(8);
    expect(d.colors[0]).toBe('#000007');
    expect(d.colors).not.toContain('#112235');
    await page.keyboard.press('Escape');
    await page.locator('#textColor').click();
    await expect(pop.locator('.dmenu-head')).toHaveText(['Text color', 'In this document']);
    await expect(pop.locator('[data-recent] [data-color]')).toHaveCount(8);
    await expect(pop.locator('[data-recent] [data-color="#000007"]')).toHaveAttribute('aria-checked', 'true');

    // moved, then left with Escape: back where it started, nothing entered
    await move('#abcdef', 'input');
    expect((await docOf(page)).styles.body.color).toBe('#abcdef');
    await page.keyboard.press('Escape');
    await expect(pop).toBeHidden();
    await expect(page.locator('#textColor')).toBeFocused();
    d = await docOf(page);
    expect([d.styles.body.color, d.colors[0]]).toEqual(['#000007', '#000007']);

    // Ink turns light on black paper
    await select(page, 1, 0, 1, 5);
    await page.locator('#textColor').click();
    await pop.locator('#colorAuto').click();
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.setColor('paper', '#0b0b0b'));
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('#flow p.s-body')!).color)).toBe('rgb(243, 242, 238)');
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.setColor('paper', '#ffffff'));
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('#flow p.s-body')!).color)).toBe('rgb(10, 10, 10)');
  });
});

test.describe('the page menu', () => {
  test('Letter to Poster scales the design as one undo step; papers keep the menu open; Any color opens the paper colours', async ({ page }) => {
    await openRecord(page, {
      flow: three,
      layers: [
        { id: 'flow', kind: 'flow' },
        { id: 'b1', kind: 'shape', p: 0, x: 100, y: 200, w: 50, h: 40, shape: 'rect', fill: '#30a46c', stroke: null, sw: 0, radius: 6 },
      ],
    });
    await select(page, 1, 0, 1, 5);
    await page.locator('#pageBtn').click();
    const menu = page.locator('#pageMenu');
    await expect(menu).toBeVisible();
    await expect(menu.locator('[data-pagekind] .mi-label')).toHaveText(['Letter', 'A4', 'Card', 'Poster', 'Square', 'Story', 'Slide']);
    await expect(menu.locator('[data-pagekind="letter"]')).toHaveAttribute('aria-checked', 'true');
    await expect(menu.locator('[data-paper]')).toHaveText(['White', 'Cream', 'Black']);
    await page.screenshot({ path: 'docs/doc/format-page-menu.png' });
    // the menu sits 6 pixels under its button, right edges together
    const [b, m] = await Promise.all([page.locator('#pageBtn').boundingBox(), menu.boundingBox()]);
    expect(Math.round(m!.y - (b!.y + b!.height))).toBe(6);
    expect(Math.abs(m!.x + m!.width - (b!.x + b!.width))).toBeLessThan(1);

    await menu.locator('[data-paper="#f3efe4"]').click();
    await expect(menu).toBeVisible();
    await expect(menu.locator('[data-paper="#f3efe4"]')).toHaveAttribute('aria-checked', 'true');
    expect((await docOf(page)).paper).toBe('#f3efe4');

    await menu.locator('[data-pagekind="poster"]').click();
    await expect(menu).toBeHidden();
    await expect(page.locator('#pageName')).toHaveText('Poster');
    let d = await docOf(page);
    expect([d.page, d.styles.body.size, d.styles.title.size, d.styles.heading.size]).toEqual(['poster', 40.8, 122.4, 68]);
    expect(d.layers[1]).toMatchObject({ x: Math.round((100 * 1296) / 612), y: Math.round((200 * 1728) / 792), w: 106, h: 87, radius: 20.4 });
    await expect(page.locator('#size')).toHaveValue('40.8');
    expect(await selOf(page)).toMatchObject({ anchor: [1, 0], focus: [1, 5], focused: true });
    const pageW = await page.evaluate(() => (document.querySelector('#pages .pg') as HTMLElement).offsetWidth);
    expect(pageW).toBe(1296);

    // choosing the current kind does nothing; undo gives Letter back
    await page.locator('#pageBtn').click();
    await menu.locator('[data-pagekind="poster"]').click();
    await page.keyboard.press(`${mod}+z`);
    d = await docOf(page);
    expect([d.page, d.styles.body.size, d.layers[1].x]).toEqual(['letter', 12, 100]);
    await expect(page.locator('#pageName')).toHaveText('Letter');

    // Any color: the colour pop-over for the paper, without None or Ink
    await page.locator('#pageBtn').click();
    await menu.locator('[data-any-paper]').click();
    await expect(menu).toBeHidden();
    await expect(page.locator('#colorFor')).toHaveText('Paper');
    await expect(page.locator('#colorNone, #colorAuto')).toHaveCount(0);
    await page.locator('#colorPop [data-color="#ffc53d"]').click();
    expect((await docOf(page)).paper).toBe('#ffc53d');
    await page.locator('#pageBtn').click();
    await expect(menu.locator('[data-any-paper]')).toHaveAttribute('aria-checked', 'true');
  });

  test('menus: one at a time, a press outside closes, arrows wrap, Escape gives the focus back', async ({ page }) => {
    await openRecord(page, { flow: three });
    await page.locator('#pageBtn').click();
    await expect(page.locator('#pageMenu')).toBeVisible();
    await page.locator('#fontBtn').click();
    await expect(page.locator('#pageMenu')).toBeHidden();
    await expect(page.locator('#fontMenu')).toBeVisible();
    await page.locator('#textColor').click();
    await expect(page.locator('#fontMenu')).toBeHidden();
    await expect(page.locator('#colorPop')).toBeVisible();
    await page.locator('#textColor').click();
    await expect(page.locator('#colorPop')).toBeHidden();
    await page.locator('#pageBtn').click();
    await page.mouse.click(640, 600);
    await expect(page.locator('#pageMenu')).toBeHidden();
    await page.locator('#pageBtn').focus();
    await page.keyboard.press('Enter');
    await expect(page.locator('#pageMenu [data-pagekind="letter"]')).toBeFocused();
    await page.keyboard.press('ArrowUp');
    await expect(page.locator('#pageMenu [data-any-paper]')).toBeFocused();
    await page.keyboard.press('ArrowDown');
    await expect(page.locator('#pageMenu [data-pagekind="letter"]')).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(page.locator('#pageMenu')).toBeHidden();
    await expect(page.locator('#pageBtn')).toBeFocused();
  });
});

test.describe('characters without a drawing', () => {
  test('counted per font through the writing and visible text layers, shown in the pop-over, gone when mended', async ({ page }) => {
    await openRecord(page, {
      flow: [{ s: 'body', a: 'left', t: 'plain words' }],
      layers: [
        { id: 'flow', kind: 'flow' },
        { id: 'b1', kind: 'text', p: 0, x: 54, y: 400, w: 300, font: 'house:display', size: 24, t: 'ж', hidden: false },
        { id: 'b2', kind: 'text', p: 0, x: 54, y: 500, w: 300, font: 'house:display', size: 24, t: 'ю', hidden: true },
      ],
    });
    await expect(page.locator('#missing')).toHaveText('1 character has no drawing');
    await select(page, 0, 5, 0, 5);
    await page.keyboard.type('Ω');
    await expect(page.locator('#missing')).toHaveText('2 characters have no drawing');
    await page.locator('#missing').click();
    const pop = page.locator('#missingPop');
    await expect(pop).toBeVisible();
    await expect(pop.locator('.fmiss')).toHaveText(['Pim Display has no drawing for ω ж']);
    await expect(pop.locator('.fmiss-end')).toHaveText('They show in stand-in letters, here and in exports; exports leave out any no stand-in has. Draw them in the studio, or choose another font.');
    await page.screenshot({ path: 'docs/doc/format-missing.png' });
    await page.keyboard.press('Escape');
    await expect(pop).toBeHidden();
    await expect(page.locator('#missing')).toBeFocused();
    await select(page, 0, 6, 0, 6);
    await page.keyboard.press('Backspace');
    await expect(page.locator('#missing')).toHaveText('1 character has no drawing');
  });
});

test.describe('the bar with a layer selected', () => {
  const layers = [
    { id: 'flow', kind: 'flow' },
    { id: 'bt', kind: 'text', p: 0, x: 54, y: 400, w: 300, font: 'house:display', size: 30, a: 'center', t: 'Hello', color: null },
    { id: 'bs', kind: 'shape', p: 0, x: 100, y: 100, w: 80, h: 60, shape: 'ellipse', fill: '#ffc53d', stroke: null, sw: 0, radius: 0 },
  ];
  const sel = (page: Page, id: string | null) => page.evaluate((i) => (window as unknown as DocWin).PimDoc.select(i), id);
  const layer = async (page: Page, id: string) => (await docOf(page)).layers.find((l) => l.id === id)!;

  test('a text layer: its own font, size, alignment and colour; the styles stay as they were', async ({ page }) => {
    await openRecord(page, { flow: three, layers });
    await sel(page, 'bt');
    await expect(page.locator('#kindChip')).toHaveText('Text');
    await expect(page.locator('#styleSeg')).toBeHidden();
    await expect(page.locator('#addBreak')).toBeHidden();
    await expect(page.locator('#size')).toHaveValue('30');
    await expect(page.locator('#fontBtn')).toHaveAttribute('title', "This text's font");
    await expect(page.locator('#alignSeg [data-align="center"]')).toHaveAttribute('aria-checked', 'true');
    await page.locator('#sizeUp').click();
    await page.locator('#alignSeg [data-align="right"]').click();
    await page.locator('#fontBtn').click();
    await page.locator('#fontMenu [data-font="house:nib"]').click();
    await expect(page.locator('#fontMenu')).toBeHidden();
    await page.locator('#textColor').click();
    await expect(page.locator('#colorFor')).toHaveText('Text color');
    await page.locator('#colorPop [data-color="#0090ff"]').click();
    expect(await layer(page, 'bt')).toMatchObject({ size: 32, a: 'right', font: 'house:nib', color: '#0090ff' });
    const d = await docOf(page);
    expect([d.styles.body.font, d.styles.body.size, d.styles.body.color, d.flow[1].a]).toEqual(['house:display', 12, null, 'left']);
    await expect(page.locator('#fontName')).toHaveText('Pim Nib');
    await expect(page.locator('#toastSays')).not.toHaveText(/paragraph is in/);
  });

  test('a shape: no text tools; an outline colour on a zero width gives 2 on a Letter and 7 on a Poster', async ({ page }) => {
    await openRecord(page, { flow: three, layers });
    await sel(page, 'bs');
    await expect(page.locator('#kindChip')).toHaveText('Ellipse');
    await expect(page.locator('#textTools')).toBeHidden();
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.setColor('text', '#e5484d'));
    expect((await docOf(page)).styles.body.color).toBeNull();
    await page.locator('#strokeColor').click();
    await expect(page.locator('#colorFor')).toHaveText('Outline');
    await expect(page.locator('#colorPop #colorNone')).toBeVisible();
    await page.locator('#colorPop [data-color="#5c3d2e"]').click();
    expect(await layer(page, 'bs')).toMatchObject({ stroke: '#5c3d2e', sw: 2 });
    await page.locator('#fillColor').click();
    await expect(page.locator('#colorFor')).toHaveText('Fill');
    await page.locator('#colorPop #colorNone').click();
    expect(await layer(page, 'bs')).toMatchObject({ fill: null });

    await openRecord(page, { id: 'd2', page: 'poster', flow: three, layers });
    await sel(page, 'bs');
    await page.evaluate(() => (window as unknown as DocWin).PimDoc.setColor('stroke', '#5C3D2E'));
    expect(await layer(page, 'bs')).toMatchObject({ stroke: '#5c3d2e', sw: 7 });
  });
});

test('a look at the bar in both lights', async ({ page }) => {
  for (const theme of ['light', 'dark']) {
    await page.goto('/app/doc.html?id=none');
    await page.evaluate((t) => localStorage.setItem('kernwell:theme', t), theme);
    await openRecord(page, { id: 'look' + theme, flow: [{ s: 'title', a: 'center', t: 'Letters by hand' }, { s: 'body', a: 'left', t: 'Every page runs on by itself. Ωmega.' }] });
    await select(page, 0, 2, 0, 5);
    await page.waitForTimeout(300);
    await page.locator('#fbar').screenshot({ path: `docs/doc/format-bar-${theme}.png` });
  }
});
