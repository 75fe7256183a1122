// The shapes tool in Chromium with the real mouse and keyboard: placing, editing,
// turning and keeping shapes, the path pen, cutting with Subtract, and keeping a
// shape when the letter changes.
import { test, expect, type Page } from '@playwright/test';
import { type Pt, type W, clickAt, drag, hand, openStudio, toClient } from './toolbar-support';

test.describe.configure({ timeout: 60_000 });

type Shape = { tool: string; op: string; kind: string; poly: number[][]; pts: number[][]; size: number };

async function shapes(page: Page, prefs: Record<string, unknown> = {}, draw: Record<string, unknown> = {}): Promise<string[]> {
  return openStudio(page, { tool: 'shape', size: 40, ...draw }, { 'kernwell:shapes': JSON.stringify({ kind: 'rect', op: 'add', sides: 6, ...prefs }) });
}

function box(poly: number[][]) {
  const xs = poly.map((p) => p[0]), ys = poly.map((p) => p[1]);
  const x0 = Math.min(...xs), x1 = Math.max(...xs), y0 = Math.min(...ys), y1 = Math.max(...ys);
  return { w: x1 - x0, h: y1 - y0, cx: (x0 + x1) / 2, cy: (y0 + y1) / 2 };
}

/** Whether the ink covers a font-unit point (non-zero fill over the letter's polygons). */
async function inked(page: Page, p: Pt): Promise<boolean> {
  return page.evaluate(([x, y]) => {
    const K = (window as unknown as W).KERNWELL;
    let wind = 0;
    for (const poly of K.polysOf(K.hand())) {
      for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
        const [xi, yi] = poly[i], [xj, yj] = poly[j];
        if (yj <= y) {
          if (yi > y && (xi - xj) * (y - yj) - (x - xj) * (yi - yj) > 0) wind++;
        } else if (yi <= y && (xi - xj) * (y - yj) - (x - xj) * (yi - yj) < 0) wind--;
      }
    }
    return wind !== 0;
  }, p);
}

const kept = async (page: Page): Promise<Shape[]> => (await hand(page)).filter((s) => s.tool === 'shape') as unknown as Shape[];

test.describe('placing', () => {
  // A click, and a drag of 5 × 5 units, both make a square of 0.42 × the cap height centred on the press.
  for (const [name, move] of [['a click', null], ['a 5 × 5 unit drag', [505, 305]]] as const) {
    test(`${name} with Rectangle makes a square of 0.42 × the cap height centred on it`, async ({ page }) => {
      const errors = await shapes(page);
      if (move) await drag(page, [[500, 300], move as Pt], 3);
      else await clickAt(page, [500, 300]);
      await expect(page.locator('#dShapeHint')).toHaveText('Drag to move, the squares to resize, the circle to turn. Shift keeps it even. Enter keeps it.');
      await expect(page.locator('#dShapes .shp-keep')).toBeVisible();
      expect(await hand(page)).toHaveLength(0);
      await page.keyboard.press('Enter');
      const [s] = await kept(page);
      const cap = await page.evaluate(() => (window as unknown as W).KERNWELL.metrics().cap);
      expect(s).toMatchObject({ tool: 'shape', op: 'add', kind: 'rect', size: 0 });
      expect(s.poly).toHaveLength(4);
      expect(s.pts).toEqual([...s.poly, s.poly[0]]);
      const b = box(s.poly);
      expect(Math.abs(b.w - 0.42 * cap)).toBeLessThan(2);
      expect(Math.abs(b.h - 0.42 * cap)).toBeLessThan(2);
      expect(Math.abs(b.cx - 500)).toBeLessThan(3);
      expect(Math.abs(b.cy - 300)).toBeLessThan(3);
      expect(s.poly.flat().every(Number.isInteger)).toBe(true);
      await expect(page.locator('#dShapes .shp-keep')).toBeHidden();
      expect(errors).toEqual([]);
    });
  }

  test('a drag sets the opposite corner; Shift makes it even, Alt draws from the centre; an ellipse has 72 points', async ({ page }) => {
    await shapes(page, { kind: 'ellipse' });
    await drag(page, [[100, 100], [400, 250]]);
    await page.keyboard.press('Enter');
    await drag(page, [[600, 100], [900, 200]], 8, ['Shift']);
    await page.keyboard.press('Enter');
    await drag(page, [[500, 500], [600, 550]], 8, ['Alt']);
    await page.keyboard.press('Enter');
    const [a, b, c] = await kept(page);
    expect(a.poly).toHaveLength(72);
    expect(box(a.poly)).toMatchObject({ w: expect.closeTo(300, -0.7), h: expect.closeTo(150, -0.7), cx: expect.closeTo(250, -0.7) });
    expect(Math.abs(box(b.poly).w - box(b.poly).h)).toBeLessThan(3);
    expect(box(b.poly).w).toBeGreaterThan(290);
    expect(box(c.poly)).toMatchObject({ w: expect.closeTo(200, -0.7), h: expect.closeTo(100, -0.7), cx: expect.closeTo(500, -0.7), cy: expect.closeTo(500, -0.7) });
  });

  test('a polygon has its sides with the first point at the top; a line is a capsule as wide as the pen, Shift keeps it straight', async ({ page }) => {
    await shapes(page, { kind: 'poly', sides: 5 }, { size: 60 });
    await clickAt(page, [400, 300]);
    await page.keyboard.press('Enter');
    await page.locator('#dShapes [data-value="line"]').click();
    await drag(page, [[100, 100], [500, 130]], 8, ['Shift']);
    await page.keyboard.press('Enter');
    const [p, l] = await kept(page);
    expect(p.kind).toBe('poly');
    expect(p.poly).toHaveLength(5);
    const top = p.poly.reduce((m, q) => (q[1] > m[1] ? q : m));
    expect(Math.abs(top[0] - 400)).toBeLessThan(2);
    expect(l.kind).toBe('line');
    expect(l.poly).toHaveLength(34);
    const lb = box(l.poly);
    expect(lb.h).toBeGreaterThan(58);
    expect(lb.h).toBeLessThan(62);
    expect(Math.abs(lb.w - 400 - 60)).toBeLessThan(4);
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('kernwell:shapes'))) ?? '{}')).toEqual({ kind: 'line', op: 'add', sides: 5 });
  });
});

test('a Subtract ellipse kept over a stroke cuts a hole, and strokes drawn after it are not cut', async ({ page }) => {
  await shapes(page, { kind: 'ellipse', op: 'sub' });
  await page.evaluate(() => (window as unknown as W).KERNWELL.addStrokes([{ tool: 'pen', size: 240, angle: 0, pts: [[100, 300], [700, 300]] }]));
  expect(await inked(page, [400, 300])).toBe(true);
  await drag(page, [[330, 240], [470, 360]]);
  // the frame already shows the cut while the shape is being edited
  await expect.poll(() => page.evaluate(() => (document.querySelector('.dInk')!.getAttribute('d') ?? '').split('M').length - 1)).toBe(2);
  await page.keyboard.press('Enter');
  const [cut] = await kept(page);
  expect(cut).toMatchObject({ op: 'sub', kind: 'ellipse' });
  expect(await inked(page, [400, 300])).toBe(false);
  expect(await inked(page, [200, 300])).toBe(true);
  await page.locator('#dPill [data-tool="pen"]').click();
  await drag(page, [[400, 100], [400, 500]]);
  expect(await hand(page)).toHaveLength(3);
  expect(await inked(page, [400, 300])).toBe(true);
});

test('Next keeps a shape still open on its own letter, as does changing the tool', async ({ page }) => {
  await shapes(page);
  await clickAt(page, [400, 300]);
  await page.locator('#dNext').click();
  const onA = await page.evaluate(() => (window as unknown as W).KERNWELL.state().glyphs!['65']?.hand);
  expect(onA).toHaveLength(1);
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.drawingCp())).toBe(66);
  expect(await hand(page)).toHaveLength(0);
  await clickAt(page, [400, 300]);
  await page.locator('#dPill [data-tool="pen"]').click();
  expect(await hand(page)).toHaveLength(1);
  expect(await page.evaluate(() => document.querySelectorAll('.dShapeUI > *').length)).toBe(0);
});

test('a turned rectangle resized at a corner with Shift keeps its proportions and the opposite corner', async ({ page }) => {
  await shapes(page);
  await drag(page, [[300, 200], [500, 300]]);
  // turn it by dragging the circle above the top edge round to the left
  const ui = async () => page.evaluate(() => {
    const g = document.querySelector('.dShapeUI')!;
    const rects = Array.from(g.querySelectorAll('rect.shp-handle')).map((r) => {
      const b = r.getBoundingClientRect();
      return [b.left + b.width / 2, b.top + b.height / 2];
    });
    const t = g.querySelector('circle.shp-turn')!.getBoundingClientRect();
    return { handles: rects, turn: [t.left + t.width / 2, t.top + t.height / 2] };
  });
  const before = await ui();
  const [centre] = await toClient(page, [[400, 250]]);
  await page.mouse.move(before.turn[0], before.turn[1]);
  await page.mouse.down();
  await page.keyboard.down('Shift');
  // a point up and to the left of the centre, at 45°
  await page.mouse.move(centre[0] - 120, centre[1] - 120, { steps: 8 });
  await page.mouse.up();
  await page.keyboard.up('Shift');
  const turned = await ui();
  // handles: [-1,-1], [0,-1], [1,-1], [1,0], [1,1], [0,1], [-1,1], [-1,0]; drag the top-right [1,1] (index 4) outward
  const fixed = turned.handles[0];
  const corner = turned.handles[4];
  await page.mouse.move(corner[0], corner[1]);
  await page.keyboard.down('Shift');
  await page.mouse.down();
  await page.mouse.move(corner[0] - 60, corner[1] - 10, { steps: 8 });
  await page.mouse.up();
  await page.keyboard.up('Shift');
  const after = await ui();
  expect(Math.hypot(after.handles[0][0] - fixed[0], after.handles[0][1] - fixed[1])).toBeLessThan(1.5);
  await page.keyboard.press('Enter');
  const [s] = await kept(page);
  const side = (i: number, j: number) => Math.hypot(s.poly[i][0] - s.poly[j][0], s.poly[i][1] - s.poly[j][1]);
  // still 2 : 1, larger than before, turned by 45°
  expect(side(0, 1) / side(1, 2)).toBeCloseTo(2, 1);
  expect(side(0, 1)).toBeGreaterThan(210);
  const ang = (Math.atan2(s.poly[1][1] - s.poly[0][1], s.poly[1][0] - s.poly[0][0]) * 180) / Math.PI;
  expect(Math.abs(Math.abs(ang) - 45)).toBeLessThan(1.5);
});

test.describe('the path pen', () => {
  test('closing at three points on the first point makes an editable path, kept as a triangle', async ({ page }) => {
    await shapes(page, { kind: 'path' });
    await expect(page.locator('#dShapeHint')).toHaveText('Click to place points, drag for curves, close on the first point.');
    await clickAt(page, [200, 100]);
    await expect(page.locator('#dShapeHint')).toHaveText('Click to place points. Drag to pull out a curve.');
    await clickAt(page, [600, 100]);
    await clickAt(page, [400, 500]);
    await expect(page.locator('#dShapeHint')).toHaveText('Click the first point, or press Enter, to close the path.');
    await clickAt(page, [203, 102]);
    await expect(page.locator('#dShapeHint')).toHaveText('Drag to move, the squares to resize, the circle to turn. Shift keeps it even. Enter keeps it.');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowUp');
    await page.keyboard.press('Enter');
    const [s] = await kept(page);
    expect(s.kind).toBe('path');
    expect(s.poly).toHaveLength(3);
    expect(s.poly).toContainEqual([210, 150]);
    expect(await page.evaluate(() => (window as unknown as W).KERNWELL.drawingCp())).toBe(65);
  });

  test('a dragged point pulls out a curve, Backspace takes a point back, Enter closes', async ({ page }) => {
    await shapes(page, { kind: 'path' });
    await clickAt(page, [200, 100]);
    await drag(page, [[600, 100], [700, 300]]);
    await clickAt(page, [900, 600]);
    await page.keyboard.press('Backspace');
    await clickAt(page, [400, 500]);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    const [s] = await kept(page);
    // one plain point, then two curved segments of 24 samples each on either side of the dragged point
    expect(s.poly.length).toBe(1 + 24 + 24);
    expect(s.poly.some((p) => p[0] > 850)).toBe(false);
  });

  test('Escape in the middle of a path drops it and leaves the letter as it was', async ({ page }) => {
    await shapes(page, { kind: 'path' });
    await clickAt(page, [200, 100]);
    await clickAt(page, [600, 100]);
    await clickAt(page, [400, 500]);
    await page.keyboard.press('Escape');
    expect(await hand(page)).toHaveLength(0);
    expect(await page.evaluate(() => document.querySelectorAll('.dShapeUI > *').length)).toBe(0);
    expect(await page.evaluate(() => document.querySelector('.dInk')!.getAttribute('d'))).toBe('');
    await expect(page.locator('#dShapeHint')).toHaveText('Click to place points, drag for curves, close on the first point.');
  });
});

test('keys while a shape is edited: Delete and Ctrl Z drop it without touching what was drawn', async ({ page }) => {
  await shapes(page);
  await page.evaluate(() => (window as unknown as W).KERNWELL.addStrokes([{ tool: 'pen', size: 40, angle: 0, pts: [[100, 100], [200, 200]] }]));
  for (const key of ['Delete', 'Control+z', 'Backspace', 'Escape']) {
    await clickAt(page, [500, 300]);
    await page.keyboard.press(key);
    expect(await hand(page), key).toHaveLength(1);
    expect(await page.evaluate(() => document.querySelectorAll('.dShapeUI > *').length), key).toBe(0);
  }
  await clickAt(page, [500, 300]);
  await page.locator('#dShapes [data-value="sub"]').click();
  await page.locator('#dShapes [data-value="ellipse"]').click();
  await page.locator('#dShapes .shp-keep').click();
  const [s] = await kept(page);
  expect(s).toMatchObject({ kind: 'ellipse', op: 'sub' });
  await page.keyboard.press('Control+z');
  expect(await hand(page)).toHaveLength(1);
});

test('PimShapes keeps and drops what is being edited', async ({ page }) => {
  await shapes(page);
  await clickAt(page, [500, 300]);
  await page.evaluate(() => window.PimShapes!.discard());
  expect(await hand(page)).toHaveLength(0);
  await clickAt(page, [500, 300]);
  await page.evaluate(() => window.PimShapes!.commit());
  expect(await kept(page)).toHaveLength(1);
  await page.evaluate(() => window.PimShapes!.commit());
  expect(await hand(page)).toHaveLength(1);
});
