// The studio's desktop layer in Chromium, loaded as the application loads it
// (data-shell "desktop", /app/studio.css and /app/studio.js added once the page
// has loaded), driven with Playwright's real mouse and keyboard: the guards act
// only on trusted events.
import { test, expect, type Page } from '@playwright/test';
import { type Pt, type W, drag, hand, toClient } from './toolbar-support';
import { openDesk } from './desk-support';

test.describe.configure({ timeout: 60_000 });

type DW = W & { PimDesk: { mode(): string; holding(): boolean; fit(): void } };

const A: Pt[] = [[150, 200], [350, 450], [600, 300]];
const B: Pt[] = [[700, 100], [800, 600]];
const desk = (page: Page) => page.evaluate(() => ({ mode: (window as unknown as DW).PimDesk.mode(), holding: (window as unknown as DW).PimDesk.holding() }));
const rootHas = (page: Page, cls: string) => page.evaluate((c) => document.documentElement.classList.contains(c), cls);

test('Space: a tap under 130 ms draws nothing, a hold draws from where the pointer is', async ({ page }) => {
  // The page's timers run on a clock the test holds still across the tap, so a
  // busy machine can't stretch the tap past 130 ms between the two key events.
  await page.clock.install();
  const errors = await openDesk(page);
  const [a, b] = await toClient(page, [[200, 200], [600, 400]]);
  await page.mouse.move(a[0], a[1]);
  await page.mouse.move(a[0] + 4, a[1] + 2);
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 500));
  await page.keyboard.down(' ');
  await page.keyboard.up(' ');
  await page.clock.resume();
  await page.mouse.move(b[0], b[1], { steps: 6 });
  await page.waitForTimeout(250);
  expect(await hand(page)).toHaveLength(0);
  await expect(page.locator('#canvasBox')).not.toHaveAttribute('data-inking', '');

  await page.mouse.move(a[0], a[1], { steps: 3 });
  await page.keyboard.down(' ');
  await page.waitForTimeout(260);
  await expect(page.locator('#canvasBox')).toHaveAttribute('data-inking', '');
  await expect(page.locator('#deskFlags [data-flag="pen"]')).toBeVisible();
  await page.mouse.move(b[0], b[1], { steps: 8 });
  await page.keyboard.up(' ');
  const strokes = await hand(page);
  expect(strokes).toHaveLength(1);
  expect(Math.max(...strokes[0].pts.map((p) => p[0]))).toBeGreaterThan(560);
  expect(errors).toEqual([]);
});

test('Space in the line to type on types a space and draws nothing; keys typed in the name field stay there', async ({ page }) => {
  await openDesk(page);
  const [a] = await toClient(page, [[300, 300]]);
  await page.mouse.move(a[0], a[1]);
  await page.keyboard.press('t');
  await expect(page.locator('#deskPadIn')).toBeFocused();
  await page.keyboard.type('Ha');
  await page.keyboard.down(' ');
  await page.waitForTimeout(250);
  await page.keyboard.up(' ');
  await page.keyboard.type('nd');
  await expect(page.locator('#deskPadIn')).toHaveValue('Ha nd');
  expect(await page.evaluate(() => localStorage.getItem('kernwell:desktop:pad'))).toBe('Ha nd');
  await expect(page.locator('#canvasBox')).not.toHaveAttribute('data-inking', '');
  // Esc in the line returns to the pen and leaves the line in view
  await page.keyboard.press('Escape');
  await expect(page.locator('#deskPadIn')).not.toBeFocused();
  await expect(page.locator('#deskPad')).toBeVisible();
  expect(await desk(page)).toEqual({ mode: 'draw', holding: false });

  const size = await page.evaluate(() => (window as unknown as W).KERNWELL.state().draw!.size);
  await page.locator('#topName').click();
  await page.keyboard.type('wsad1');
  await expect(page.locator('#topName')).toHaveValue('wsad1');
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().draw)).toMatchObject({ size, tool: 'pen' });
  expect(await hand(page)).toHaveLength(0);
});

test('a Control-click draws nothing and the next stroke draws; a press while a tray is open only closes it', async ({ page }) => {
  await openDesk(page);
  await page.keyboard.down('Control');
  await drag(page, A);
  await page.keyboard.up('Control');
  expect(await hand(page)).toHaveLength(0);
  await drag(page, A);
  expect(await hand(page)).toHaveLength(1);

  await page.locator('#dSizeBtn').click();
  await expect(page.locator('#dPill')).toHaveAttribute('data-tray', 'size');
  // (B's first point is above the tray, on the frame itself)
  await drag(page, [[300, 650], ...B]);
  await expect(page.locator('#dPill')).not.toHaveAttribute('data-tray', /.*/);
  expect(await hand(page)).toHaveLength(1);
  await drag(page, B);
  expect(await hand(page)).toHaveLength(2);
});

test('a release outside the window, never heard, ends the stroke at the next move', async ({ page }) => {
  await openDesk(page);
  const c = await toClient(page, A);
  const cdp = await page.context().newCDPSession(page);
  const ev = (type: string, [x, y]: Pt, buttons: number) => cdp.send('Input.dispatchMouseEvent', {
    type, x, y, button: type === 'mouseMoved' && !buttons ? 'none' : 'left', buttons, clickCount: type === 'mouseMoved' ? 0 : 1,
  } as never);
  await ev('mouseMoved', c[0], 0);
  await ev('mousePressed', c[0], 1);
  await ev('mouseMoved', c[1], 1);
  await ev('mouseMoved', c[2], 1);
  expect(await hand(page)).toHaveLength(0);
  // the button came up elsewhere: the next move arrives with no button down
  await ev('mouseMoved', [c[2][0] + 20, c[2][1] + 20], 0);
  await expect.poll(() => hand(page).then((h) => h.length)).toBe(1);
  await ev('mouseMoved', c[0], 0);
  expect(await hand(page)).toHaveLength(1);
});

test('Esc switches to move mode; Esc Esc leaves full screen and keeps the mode', async ({ page }) => {
  await openDesk(page);
  await page.mouse.move(10, 10);
  await page.keyboard.press('\\');
  expect(await rootHas(page, 'desk-focus')).toBe(true);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  expect(await rootHas(page, 'desk-focus')).toBe(false);
  expect((await desk(page)).mode).toBe('draw');

  await page.keyboard.press('Escape');
  expect((await desk(page)).mode).toBe('move');
  expect(await rootHas(page, 'desk-move')).toBe(true);
  await expect(page.locator('#deskFlags [data-flag="move"]')).toHaveText('Moving. Drag a stroke, or use the arrows. Esc draws again.');
  await page.waitForTimeout(500);
  // Tab from a control moves the focus as usual; from the page it hides all but the letter
  await page.locator('#dSizeBtn').focus();
  await page.keyboard.press('Tab');
  expect(await rootHas(page, 'desk-focus')).toBe(false);
  await page.evaluate(() => (document.activeElement as HTMLElement).blur());
  await page.keyboard.press('Tab');
  expect(await rootHas(page, 'desk-focus')).toBe(true);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  expect(await rootHas(page, 'desk-focus')).toBe(false);
  expect((await desk(page)).mode).toBe('move');
  // choosing a tool on the toolbar leaves move mode
  await page.locator('#dPill [data-tool="brush"]').click();
  expect((await desk(page)).mode).toBe('draw');
});

test('Cmd A then Delete clears the letter and Z brings it all back; Delete with nothing held takes back one stroke', async ({ page }) => {
  await openDesk(page);
  await drag(page, A);
  await drag(page, B);
  await page.keyboard.press('Delete');
  expect(await hand(page)).toHaveLength(1);
  await page.keyboard.press('Shift+Z');
  expect(await hand(page)).toHaveLength(2);

  await page.keyboard.press('Control+A');
  expect((await desk(page)).holding).toBe(true);
  await expect(page.locator('#deskFlags [data-flag="hold"]')).toHaveText('The whole letter is held. Delete clears it.');
  await page.keyboard.press('Delete');
  expect(await hand(page)).toHaveLength(0);
  await expect(page.locator('#deskHeadsup')).toHaveText('Cleared');
  expect((await desk(page)).holding).toBe(false);
  await page.keyboard.press('z');
  expect(await hand(page)).toHaveLength(2);
  await page.keyboard.press('Control+A');
  await page.keyboard.press('w');
  expect((await desk(page)).holding).toBe(false);
});

test('a move drag shifts the picked stroke in whole units in one change, and Z puts it back', async ({ page }) => {
  await openDesk(page);
  await drag(page, A);
  await drag(page, B);
  const before = await hand(page);
  await page.keyboard.press('Escape');
  expect((await desk(page)).mode).toBe('move');
  // press on the second stroke, drag it 100 units left and 50 down
  const at: Pt = [before[1].pts[3][0], before[1].pts[3][1]];
  const [p, q] = await toClient(page, [at, [at[0] - 100, at[1] - 50]]);
  await page.mouse.move(p[0], p[1]);
  await page.mouse.down();
  await page.mouse.move(q[0], q[1], { steps: 10 });
  await expect(page.locator('#canvasBox .desk-pick')).toHaveAttribute('d', /M/);
  await page.mouse.up();
  const after = await hand(page);
  expect(after[0]).toEqual(before[0]);
  const dx = after[1].pts[0][0] - before[1].pts[0][0], dy = after[1].pts[0][1] - before[1].pts[0][1];
  expect(Number.isInteger(dx) && Number.isInteger(dy)).toBe(true);
  expect(Math.abs(dx + 100)).toBeLessThanOrEqual(3);
  expect(Math.abs(dy + 50)).toBeLessThanOrEqual(3);
  expect(after[1].pts.every((pt, i) => pt[0] - before[1].pts[i][0] === dx && pt[1] - before[1].pts[i][1] === dy)).toBe(true);
  // arrows nudge the pick by 4, 20 with Shift; up is +y
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Shift+ArrowLeft');
  const nudged = await hand(page);
  expect([nudged[1].pts[0][0] - after[1].pts[0][0], nudged[1].pts[0][1] - after[1].pts[0][1]]).toEqual([-20, 4]);
  await page.keyboard.press('z');
  await page.keyboard.press('z');
  await page.keyboard.press('z');
  expect(await hand(page)).toEqual(before);
  // a press far from every stroke picks nothing and moves nothing
  const [far] = await toClient(page, [[1100, -150]]);
  await page.mouse.move(far[0], far[1]);
  await page.mouse.down();
  await page.mouse.move(far[0] - 80, far[1], { steps: 4 });
  await page.mouse.up();
  expect(await hand(page)).toEqual(before);
});

test('keys press the studio’s own controls and say what they did; the keys card opens with ? and any key closes it', async ({ page }) => {
  await openDesk(page, { tool: 'pen', size: 40 });
  await page.mouse.move(10, 10);
  await page.keyboard.press('w');
  await expect(page.locator('#deskHeadsup')).toHaveText('Size 46');
  await expect(page.locator('#dSize')).toHaveValue('46');
  await page.keyboard.press('Shift+ArrowDown');
  await expect(page.locator('#deskHeadsup')).toHaveText('Size 28');
  await page.keyboard.press('q');
  await expect(page.locator('#deskHeadsup')).toHaveText('The angle belongs to the Flat nib: press 3');
  await page.keyboard.press('3');
  await expect(page.locator('#deskHeadsup')).toHaveText('Flat nib');
  await page.keyboard.press('Shift+E');
  await expect(page.locator('#dAngle')).toHaveValue(String(Math.min(90, 30 + 15)));
  await page.keyboard.press(';');
  await expect(page.locator('#deskHeadsup')).toHaveText('Steadied');
  await page.keyboard.press('0');
  await expect(page.locator('#dPill [data-tool="eraser"]')).toHaveAttribute('aria-pressed', 'true');
  await page.keyboard.press('g');
  await expect(page.locator('#deskHeadsup')).toHaveText('Guides off');
  expect(await rootHas(page, 'desk-noguides')).toBe(true);
  await page.keyboard.press('d');
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.drawingCp())).not.toBe(65);
  await page.keyboard.press('a');
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.drawingCp())).toBe(65);
  await page.keyboard.press('l');
  await expect(page.locator('#deskHeadsup')).toHaveText('Lesson off');
  expect(await page.evaluate(() => localStorage.getItem('kernwell:lesson-off'))).toBe('1');
  await page.waitForTimeout(1200);
  await expect(page.locator('#deskHeadsup')).toBeHidden();
  // with a dialog of the studio's own open, the keys are the dialog's
  await page.evaluate(() => (window as unknown as { PimShell: { pickMode(): void } }).PimShell.pickMode());
  await page.keyboard.press('w');
  await expect(page.locator('#dSize')).toHaveValue('28');
  await page.evaluate(() => (document.getElementById('modePicker') as HTMLDialogElement).close());

  await page.keyboard.press('Shift+Slash');
  await expect(page.locator('#deskCard')).toBeVisible();
  await expect(page.locator('#deskCard h2')).toHaveText('one hand draws. the other has the keys.');
  await expect(page.locator('#deskCard dt')).toHaveCount(17);
  await page.keyboard.press('w');
  await expect(page.locator('#deskCard')).toBeHidden();
  await page.keyboard.press('Shift+Slash');
  await page.mouse.click(20, 400);
  await expect(page.locator('#deskCard')).toBeHidden();
});

test('the four words: the current one bold with its step, a menu of done and here, the counts switch and the rail’s own buttons', async ({ page }) => {
  await openDesk(page);
  // Sketch has two steps: no words; its second step has a way back to the drawing
  expect(await rootHas(page, 'desk-fewsteps')).toBe(true);
  await expect(page.locator('#deskWords .desk-word')).toHaveCount(0);
  await page.evaluate(() => (window as unknown as W).KERNWELL.go(13));
  await page.locator('#deskBack').click();
  await expect.poll(() => page.evaluate(() => (window as unknown as W).KERNWELL.step())).toBe(4);
  await expect(page.locator('#deskBack')).toBeHidden();

  await page.evaluate(() => {
    (window as unknown as { PimShell: { choose(m: string): boolean } }).PimShell.choose('studio');
    (window as unknown as W).KERNWELL.go(5);
  });
  const words = page.locator('#deskWords .desk-word');
  await expect(words).toHaveCount(4);
  const cur = page.locator('#deskWords .desk-word.cur');
  await expect(cur).toHaveCount(1);
  await expect(cur.locator('b')).toHaveCount(1);
  await cur.click();
  await expect(page.locator('#deskMenu')).toBeVisible();
  await expect(page.locator('#deskMenu .desk-menu-step.here .desk-menu-mark')).toHaveText('here');
  await expect(page.locator('#deskMenu .desk-menu-step.done .desk-menu-mark').first()).toHaveText('done');
  await page.locator('#deskCounts').click();
  expect(await page.evaluate(() => localStorage.getItem('kernwell:desktop:counts'))).toBe('1');
  await expect(page.locator('#deskCounts')).toHaveText('Hide the time and the counts');
  await expect(page.locator('#deskMenu .desk-menu-counts')).toContainText('to draw');
  // Esc closes the menu and focuses its word; a press outside closes it too
  await page.keyboard.press('Escape');
  await expect(page.locator('#deskMenu')).toBeHidden();
  await expect(cur).toBeFocused();
  expect((await desk(page)).mode).toBe('draw');
  await cur.click();
  await page.mouse.click(10, 500);
  await expect(page.locator('#deskMenu')).toBeHidden();
  // choosing a step presses the rail's own button
  await cur.click();
  await page.locator('#deskMenu .desk-menu-step.done').first().click();
  await expect.poll(() => page.evaluate(() => (window as unknown as W).KERNWELL.step())).toBe(4);
  await expect(page.locator('#railBtn')).toBeHidden();
  // one word only at 1080 px or less
  await page.setViewportSize({ width: 1000, height: 800 });
  await expect(page.locator('#deskWords .desk-word:visible')).toHaveCount(1);
});

test('the toolbar fits the window: the frame gives up height and the pill stays on screen', async ({ page }) => {
  await openDesk(page);
  for (const [w, h] of [[1400, 900], [1280, 640], [1000, 560]]) {
    await page.setViewportSize({ width: w, height: h });
    await page.evaluate(() => (window as unknown as DW).PimDesk.fit());
    await page.evaluate(() => (window as unknown as DW).PimDesk.fit());
    const m = await page.evaluate(() => ({
      pill: document.getElementById('dPill')!.getBoundingClientRect().bottom + scrollY,
      frame: document.getElementById('canvasBox')!.getBoundingClientRect().height,
      trim: getComputedStyle(document.documentElement).getPropertyValue('--desk-trim'),
    }));
    expect(m.frame).toBeGreaterThanOrEqual(220);
    expect(m.trim).toMatch(/^\d+px$/);
    if (m.frame > 220) expect(m.pill).toBeLessThanOrEqual(h - 10 + 1);
  }
});

test('Click to start: the pen lifts when the pointer leaves the frame', async ({ page }) => {
  await openDesk(page, {}, { 'kernwell:trackpad': 'click' });
  const [a, b] = await toClient(page, [[200, 200], [500, 400]]);
  await page.mouse.click(a[0], a[1]);
  await expect(page.locator('#canvasBox')).toHaveAttribute('data-inking', '');
  await page.mouse.move(b[0], b[1], { steps: 6 });
  const box = await page.locator('#canvasBox').boundingBox();
  await page.mouse.move(box!.x + box!.width / 2, box!.y - 30, { steps: 6 });
  await expect(page.locator('#canvasBox')).not.toHaveAttribute('data-inking', '');
  expect(await hand(page)).toHaveLength(1);
});
