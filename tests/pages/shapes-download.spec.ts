// A letter made with the shapes tool (a square, then a Subtract ellipse inside it)
// goes into the downloaded font as one outline with a hole: ots-sanitize accepts
// the font, fontTools finds two contours, and hb-view draws the hole.
import { test, expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { type W, clickAt, drag, openStudio } from './toolbar-support';

test.describe.configure({ timeout: 90_000 });

const CONTOURS = `
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
f = TTFont(sys.argv[1])
name = f.getBestCmap()[65]
pen = RecordingPen()
f.getGlyphSet()[name].draw(pen)
print(sum(1 for op, _ in pen.value if op in ('closePath', 'endPath')))
`;

test('a kept Subtract shape reaches the downloaded font as a hole', async ({ page }) => {
  const errors = await openStudio(page, { tool: 'shape' }, { 'kernwell:shapes': '{"kind":"rect","op":"add","sides":6}' });
  await page.evaluate(() => (window as unknown as W).KERNWELL.apply({ name: 'Cut Out' }));
  await clickAt(page, [350, 350]);
  await page.keyboard.press('Enter');
  await page.locator('#dShapes [data-value="ellipse"]').click();
  await page.locator('#dShapes [data-value="sub"]').click();
  await drag(page, [[290, 270], [410, 430]]);
  await page.keyboard.press('Enter');
  const kinds = await page.evaluate(() => (window as unknown as W).KERNWELL.hand().map((s) => `${s.kind}:${s.op}`));
  expect(kinds).toEqual(['rect:add', 'ellipse:sub']);

  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.go(K.stepCount() - 1);
  });
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#download').click()]);
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-shapes-'));
  const zip = join(dir, download.suggestedFilename());
  await download.saveAs(zip);
  const otf = execFileSync('unzip', ['-Z1', zip], { encoding: 'utf8' }).split('\n').find((f) => f.endsWith('.otf'))!;
  execFileSync('unzip', ['-q', zip, otf, '-d', dir]);
  const font = join(dir, otf);
  execFileSync('ots-sanitize', [font]);
  expect(execFileSync('/usr/bin/python3', ['-c', CONTOURS, font], { encoding: 'utf8' }).trim()).toBe('2');

  // hb-view draws the letter; across its middle the ink runs twice, either side of the hole
  const png = join(dir, 'A.png');
  execFileSync('hb-view', ['--font-size=300', '--margin=20', '-o', png, font, 'A']);
  const runs = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d')!;
    ctx.drawImage(img, 0, 0);
    const d = ctx.getImageData(0, 0, c.width, c.height).data;
    const ink = (x: number, y: number) => d[(y * c.width + x) * 4] < 128;
    let top = c.height, bottom = -1;
    for (let y = 0; y < c.height; y++) for (let x = 0; x < c.width; x++) if (ink(x, y)) { top = Math.min(top, y); bottom = Math.max(bottom, y); }
    const mid = Math.round((top + bottom) / 2);
    let count = 0;
    for (let x = 1; x < c.width; x++) if (ink(x, mid) && !ink(x - 1, mid)) count++;
    return count;
  }, readFileSync(png).toString('base64'));
  expect(runs).toBe(2);
  expect(errors).toEqual([]);
});
