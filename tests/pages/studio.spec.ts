import { test, expect, type Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { KernwellApi } from '../../studio/engine/types';
import type { PimLibraryApi } from '../../shared/library/types';

type W = Window & { KERNWELL: KernwellApi; PimLibrary: PimLibraryApi; __faces?: Uint8Array[] };
type Pt = [number, number];

test.describe.configure({ timeout: 60_000 });

/** A studio in Sketch mode with the given drawing settings, on the letter A. */
async function studio(page: Page, draw: Record<string, unknown> = {}): Promise<void> {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html?mode=sketch');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.evaluate((d) => {
    const K = (window as unknown as W).KERNWELL;
    Object.assign(K.state().draw!, d);
    K.go(4);
    K.setTool(String(K.state().draw!.tool));
  }, draw);
}

/** Client positions of font-unit points on the frame. */
async function toClient(page: Page, pts: Pt[]): Promise<Pt[]> {
  return page.evaluate((list) => {
    const svg = document.querySelector('#canvasBox svg') as SVGSVGElement;
    const r = svg.getBoundingClientRect();
    const vb = svg.viewBox.baseVal;
    const s = Math.min(r.width / vb.width, r.height / vb.height);
    const ox = (r.width - vb.width * s) / 2, oy = (r.height - vb.height * s) / 2;
    return list.map(([x, y]) => [r.left + ox + (x - vb.x) * s, r.top + oy + (-y - vb.y) * s] as [number, number]);
  }, pts);
}

/** A real mouse stroke through the points, `steps` moves per leg, `pause` ms between legs. */
async function stroke(page: Page, pts: Pt[], steps = 10, pause = 0): Promise<void> {
  const c = await toClient(page, pts);
  await page.mouse.move(c[0][0], c[0][1]);
  await page.mouse.down();
  for (let i = 1; i < c.length; i++) {
    await page.mouse.move(c[i][0], c[i][1], { steps });
    if (pause) await page.waitForTimeout(pause);
  }
  await page.mouse.up();
}

const hand = (page: Page) => page.evaluate(() => (window as unknown as W).KERNWELL.hand());

/** Distance from a point to a polyline. */
function off(p: number[], line: Pt[]): number {
  let best = Infinity;
  for (let i = 1; i < line.length; i++) {
    const [ax, ay] = line[i - 1], [bx, by] = line[i];
    const dx = bx - ax, dy = by - ay;
    const t = Math.max(0, Math.min(1, ((p[0] - ax) * dx + (p[1] - ay) * dy) / (dx * dx + dy * dy)));
    best = Math.min(best, Math.hypot(p[0] - ax - t * dx, p[1] - ay - t * dy));
  }
  return best;
}

const CORNER: Pt[] = [[100, 100], [500, 100], [500, 600]];

const CASES: { name: string; draw: Record<string, unknown>; pts: Pt[]; check: (s: { tool: string; size: number; pts: number[][] }[]) => void }[] = [
  {
    name: 'smoothing 0 keeps the raw shape, corner and all',
    draw: { tool: 'pen', size: 40, smooth: 0 },
    pts: CORNER,
    check: (h) => {
      expect(h).toHaveLength(1);
      expect(Math.max(...h[0].pts.map((p) => off(p, CORNER)))).toBeLessThan(4);
      expect(Math.min(...h[0].pts.map((p) => Math.hypot(p[0] - 500, p[1] - 100)))).toBeLessThan(6);
    },
  },
  {
    name: 'smoothing 100 rounds the corner off',
    draw: { tool: 'pen', size: 40, smooth: 100 },
    pts: CORNER,
    check: (h) => {
      expect(h).toHaveLength(1);
      expect(Math.max(...h[0].pts.map((p) => off(p, CORNER)))).toBeGreaterThan(8);
      // the ends stay where the pen went down and up
      expect(Math.hypot(h[0].pts[0][0] - 100, h[0].pts[0][1] - 100)).toBeLessThan(4);
    },
  },
  {
    name: 'nib points are spaced at 8% of the nib width',
    draw: { tool: 'nib', size: 120, angle: 30, smooth: 0 },
    pts: [[100, 300], [900, 300]],
    check: (h) => {
      const p = h[0].pts;
      const gaps = p.slice(1, -1).map((q, i) => Math.hypot(q[0] - p[i][0], q[1] - p[i][1]));
      for (const g of gaps) expect(Math.abs(g - 9.6)).toBeLessThan(1.6);
      expect(p.every((q) => q.length === 2 && Number.isInteger(q[0]) && Number.isInteger(q[1]))).toBe(true);
    },
  },
];

for (const c of CASES) {
  test(c.name, async ({ page }) => {
    await studio(page, c.draw);
    await stroke(page, c.pts, 12);
    c.check(await hand(page));
  });
}

test('a tap makes a one-point dot', async ({ page }) => {
  await studio(page, { tool: 'pen', size: 60, smooth: 40 });
  const [p] = await toClient(page, [[300, 300]]);
  await page.mouse.click(p[0], p[1]);
  const h = await hand(page);
  expect(h).toHaveLength(1);
  expect(h[0].pts).toHaveLength(1);
  expect(Math.abs(h[0].pts[0][0] - 300) + Math.abs(h[0].pts[0][1] - 300)).toBeLessThan(4);
});

test('a mouse brush thins where it moves fast and tapers at both ends', async ({ page }) => {
  await studio(page, { tool: 'brush', size: 100, smooth: 0 });
  const slow: Pt[] = Array.from({ length: 30 }, (_, i) => [100 + i * 10, 300] as Pt);
  const c = await toClient(page, [...slow, [1000, 300]]);
  await page.mouse.move(c[0][0], c[0][1]);
  await page.mouse.down();
  for (let i = 1; i < slow.length; i++) {
    await page.mouse.move(c[i][0], c[i][1]);
    await page.waitForTimeout(30);
  }
  await page.mouse.move(c[c.length - 1][0], c[c.length - 1][1], { steps: 3 });
  await page.mouse.up();
  const [s] = await hand(page);
  const w = s.pts.map((p) => p[2]);
  expect(s.pts.every((p) => p.length === 3 && Number(p[2].toFixed(2)) === p[2])).toBe(true);
  const xs = s.pts.map((p) => p[0]);
  const slowW = w.filter((_, i) => xs[i] > 180 && xs[i] < 340);
  const fastW = w.filter((_, i) => xs[i] > 500 && xs[i] < 900);
  const mean = (a: number[]) => a.reduce((x, y) => x + y, 0) / a.length;
  expect(mean(slowW)).toBeGreaterThan(mean(fastW) + 0.2);
  // Both ends taper whatever the speed there: a tenth of the stroke in from either end the
  // width grows from under half to the full width the speed allows.
  expect(Math.max(...slowW)).toBeGreaterThan(0.8);
  expect(w[0]).toBeLessThan(0.5);
  expect(w[w.length - 1]).toBeLessThan(0.5);
});

test('erasing across the middle of a stroke leaves two, and a shape goes whole', async ({ page }) => {
  await studio(page, { tool: 'pen', size: 40, smooth: 0 });
  await stroke(page, [[100, 300], [900, 300]], 20);
  await page.evaluate(() => (window as unknown as W).KERNWELL.addStrokes([
    { tool: 'shape', size: 0, op: 'add', kind: 'rect', poly: [[600, 500], [700, 500], [700, 600], [600, 600]], pts: [[600, 500], [700, 500], [700, 600], [600, 600], [600, 500]] },
  ]));
  await page.click('.dTools [data-tool="eraser"]');
  await page.evaluate(() => { (window as unknown as W).KERNWELL.state().draw!.size = 40; });
  await stroke(page, [[500, 100], [500, 450]], 15);
  await stroke(page, [[650, 560], [655, 560]], 2);
  const h = await hand(page);
  expect(h.map((s) => s.tool)).toEqual(['pen', 'pen']);
  const [a, b] = h;
  expect(Math.max(...a.pts.map((p) => p[0]))).toBeLessThan(470);
  expect(Math.min(...b.pts.map((p) => p[0]))).toBeGreaterThan(530);
  expect(a.pts[0][0]).toBeLessThan(110);
  expect(b.pts[b.pts.length - 1][0]).toBeGreaterThan(890);
});

test('undo and redo walk the strokes of one letter', async ({ page }) => {
  await studio(page, { tool: 'pen', size: 60, smooth: 40 });
  await stroke(page, [[100, 100], [100, 600]]);
  await stroke(page, [[100, 600], [500, 600]]);
  expect(await hand(page)).toHaveLength(2);
  await page.click('#dUndo');
  expect(await hand(page)).toHaveLength(1);
  await page.keyboard.press('Control+z');
  expect(await hand(page)).toHaveLength(0);
  await page.click('#dRedo');
  expect(await hand(page)).toHaveLength(1);
  await page.keyboard.press('Control+Shift+Z');
  expect(await hand(page)).toHaveLength(2);
  // a new stroke after an undo clears redo
  await page.click('#dUndo');
  await stroke(page, [[300, 100], [300, 500]]);
  await expect(page.locator('#dRedo')).toBeDisabled();
  // another letter keeps its own stack
  await page.click('#dNext');
  await expect(page.locator('#dUndo')).toBeDisabled();
});

test('the font reaches the library about 1.6 s after a stroke', async ({ page }) => {
  await studio(page, { tool: 'pen', size: 60 });
  await page.waitForTimeout(2000);
  await stroke(page, [[100, 100], [400, 600]]);
  const strokesInDb = () => page.evaluate(async () => {
    const w = window as unknown as W;
    const pid = w.KERNWELL.state().pid;
    const rec = pid ? await w.PimLibrary.get(pid) : undefined;
    return rec?.data.glyphs?.['65']?.hand?.length ?? 0;
  });
  // not at once: the save waits 400 ms and the mirror 1200 ms more
  expect(await strokesInDb()).toBe(0);
  await expect.poll(strokesInDb, { timeout: 5000, intervals: [100] }).toBe(1);
  const listed = await page.evaluate(async () => (await (window as unknown as W).PimLibrary.all()).map((r) => r.drawn));
  expect(listed).toEqual([1]);
});

test('the project file goes out and comes back whole', async ({ page }) => {
  await studio(page, { tool: 'pen', size: 60 });
  await page.fill('#topName', 'Round Trip');
  await stroke(page, [[100, 100], [400, 600]]);
  const before = await page.evaluate(() => JSON.stringify((window as unknown as W).KERNWELL.state().glyphs));
  const dl = page.waitForEvent('download');
  await page.evaluate(() => (window as unknown as W).KERNWELL.saveProjectFile());
  const file = await dl;
  expect(file.suggestedFilename()).toBe('RoundTrip-project.json');
  const text = readFileSync(await file.path(), 'utf8');
  const parsed = JSON.parse(text);
  expect(parsed.kernwell).toBe(1);
  expect(parsed.fontBuilder).toBe(3);

  // a malformed file changes nothing
  await page.setInputFiles('#projIn', { name: 'bad.json', mimeType: 'application/json', buffer: Buffer.from('{"project":{"glyphs":[1,2]}}') });
  await expect(page.locator('#toast')).toHaveText("That file isn't a kernwell project.");
  expect(await page.evaluate(() => JSON.stringify((window as unknown as W).KERNWELL.state().glyphs))).toBe(before);

  // draw on, then open the older file: the newer font is kept and the file gets its own id
  await stroke(page, [[500, 100], [500, 600]]);
  const pidNow = await page.evaluate(() => { const K = (window as unknown as W).KERNWELL; K.flush(); return K.state().pid; });
  await page.setInputFiles('#projIn', { name: 'RoundTrip-project.json', mimeType: 'application/json', buffer: Buffer.from(text) });
  await expect(page.locator('#toast')).toHaveText('Opened Round Trip.');
  const after = await page.evaluate(async (pid) => {
    const w = window as unknown as W;
    const kept = await w.PimLibrary.get(pid!);
    return { glyphs: JSON.stringify(w.KERNWELL.state().glyphs), pid: w.KERNWELL.state().pid, step: w.KERNWELL.step(), keptStrokes: kept?.data.glyphs?.['65']?.hand?.length };
  }, pidNow);
  expect(after.glyphs).toBe(before);
  expect(after.pid).not.toBe(pidNow);
  expect(after.keptStrokes).toBe(2);
});

test('a new project opens the mode picker and the chosen mode shows its steps', async ({ page }) => {
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html');
  await expect(page.locator('#modePicker')).toBeVisible();
  await expect(page.locator('#modeList .mode-name')).toHaveText(['Sketch', 'Draft', 'Studio', 'Foundry', 'Zen']);
  await page.click('#modeList button[data-mode="sketch"]');
  await expect(page.locator('#modePicker')).toBeHidden();
  await expect(page.locator('#railList .rail-name')).toHaveText(['Draw', 'Try and download']);
  await expect(page.locator('section.kstep.on')).toHaveAttribute('data-step', '4');
  const s = await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    return { sets: K.state().sets, extra: K.state().extra, also: K.state().also?.['65'], dot: K.state().glyphs?.['46']?.gen };
  });
  expect(Object.entries(s.sets!).filter(([, v]) => v).map(([k]) => k)).toEqual(['upper']);
  expect(s.extra).toBe('.,-\'!?:;"');
  expect(s.also).toEqual([97]);
  expect(s.dot).toBe(true);
  // Draft keeps the drawings and drops only what Sketch mapped
  await page.click('#changeMode');
  await page.click('#modeList button[data-mode="draft"]');
  await expect(page.locator('#railList .rail-name')).toHaveText(['Style', 'Draw', 'Check', 'Spacing', 'Family', 'Try and download']);
  await expect(page.locator('#toast')).toHaveText('Draft mode. Your drawings stay.');
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().also?.['65'])).toBeUndefined();
});

test('the step address in Sketch switches to Studio and opens Kerning', async ({ page }) => {
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html?mode=sketch');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.goto('/studio.html?step=9');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await expect(page.locator('section.kstep.on')).toHaveAttribute('data-step', '9');
  expect(await page.evaluate(() => (window as unknown as W).KERNWELL.state().mode)).toBe('studio');
});

test('the last strokes are written when the page is hidden', async ({ page }) => {
  await studio(page, { tool: 'pen', size: 60 });
  await stroke(page, [[100, 100], [400, 600]]);
  const kept = await page.evaluate(() => {
    document.dispatchEvent(new Event('visibilitychange'));
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    const v = JSON.parse(localStorage.getItem('kernwell:v1') ?? '{}');
    return v.glyphs?.['65']?.hand?.length ?? 0;
  });
  expect(kept).toBe(1);
});

test('the preview font passes the OpenType sanitiser', async ({ page }) => {
  await page.addInitScript(() => {
    const F = window.FontFace;
    const w = window as unknown as W;
    w.__faces = [];
    window.FontFace = function (family: string, src: ArrayBuffer | string, d?: FontFaceDescriptors) {
      if (typeof src !== 'string') w.__faces!.push(new Uint8Array(src instanceof ArrayBuffer ? src : (src as Uint8Array).buffer).slice());
      return new F(family, src, d);
    } as unknown as typeof FontFace;
  });
  await studio(page, { tool: 'brush', size: 80 });
  await stroke(page, [[100, 0], [300, 700], [500, 0]]);
  await stroke(page, [[180, 300], [420, 300]]);
  const family = await page.evaluate(() => new Promise<string>((res) => {
    document.addEventListener('kernwell:preview', (e) => res(String((e as CustomEvent).detail?.family)), { once: true });
    (window as unknown as W).KERNWELL.refresh();
  }));
  expect(family).toMatch(/^FB Preview \d+$/);
  expect(await page.evaluate(() => getComputedStyle(document.querySelector('.dHead-ch')!).fontFamily)).toContain(family);
  const bytes = await page.evaluate(() => Array.from((window as unknown as W).__faces!.at(-1)!));
  const dir = mkdtempSync(join(tmpdir(), 'kw-preview-'));
  const font = join(dir, 'preview.otf');
  writeFileSync(font, Buffer.from(bytes));
  execFileSync('ots-sanitize', [font, join(dir, 'clean.otf')]);
  // the capital is drawn, the lowercase types with it, and Sketch's period is there
  const shaped = execFileSync('hb-shape', [font, 'Aa.']).toString();
  expect(shaped).not.toContain('.notdef');
  expect(shaped).toMatch(/^\[A=0\+\d+\|A=1\+\d+\|period=2/);
});
