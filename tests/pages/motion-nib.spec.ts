import { test, expect } from '@playwright/test';
import { plain, type LibWin } from './library-support';

// A broad nib at a large size, as the library draws it: a stem's diagonal end
// is one straight edge (not a row of the thin pens' round ends), and the stem
// is solid ink from side to side (no seams between the pens).

test('an 800 px Pim Nib l has a straight diagonal end and a stem without seams', async ({ page }) => {
  await page.setViewportSize({ width: 900, height: 1000 });
  await plain(page, '<div id="h" style="font-size:800px;line-height:1;color:#000;background:#fff"></div>');
  await page.evaluate(async () => {
    const w = window as unknown as LibWin;
    const el = w.kernwell.mount(document.getElementById('h')!, { text: 'l', font: 'nib', still: true });
    await w.kernwell.ready(el);
  });
  const png = await page.locator('#h svg').screenshot();
  const shape = await page.evaluate(async (b64) => {
    const bmp = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d')!;
    g.drawImage(bmp, 0, 0);
    const px = g.getImageData(0, 0, bmp.width, bmp.height).data;
    const dark = (x: number, y: number) => 1 - px[(y * bmp.width + x) * 4] / 255;
    // The stem's columns: those with ink half way down.
    const mid = Math.round(bmp.height * 0.55);
    const cols: number[] = [];
    for (let x = 0; x < bmp.width; x++) if (dark(x, mid) > 0.5) cols.push(x);
    const left = cols[0];
    const right = cols[cols.length - 1];
    // Lightest pixel inside the stem (two pixels in from each side), over the middle of its height.
    let lightest = 1;
    for (let y = Math.round(bmp.height * 0.35); y < Math.round(bmp.height * 0.6); y++) {
      for (let x = left + 2; x <= right - 2; x++) lightest = Math.min(lightest, dark(x, y));
    }
    // The top end: where each column's ink begins (with sub-pixel coverage), away from the rounded corners.
    const tops: Array<[number, number]> = [];
    const inset = Math.round((right - left) * 0.2);
    for (let x = left + inset; x <= right - inset; x++) {
      let y = 0;
      while (y < mid && dark(x, y) < 0.02) y++;
      let edge = y;
      while (edge < mid && dark(x, edge) < 0.98) edge++;
      let cover = 0;
      for (let k = y; k < edge; k++) cover += dark(x, k);
      tops.push([x, edge - cover]);
    }
    // Straight line through them, and the largest distance from it.
    const n = tops.length;
    const mx = tops.reduce((s, [x]) => s + x, 0) / n;
    const my = tops.reduce((s, [, y]) => s + y, 0) / n;
    let sxy = 0;
    let sxx = 0;
    for (const [x, y] of tops) {
      sxy += (x - mx) * (y - my);
      sxx += (x - mx) ** 2;
    }
    const slope = sxy / sxx;
    const off = Math.max(...tops.map(([x, y]) => Math.abs(y - (my + slope * (x - mx)))));
    return { width: right - left, lightest, slope, off };
  }, png.toString('base64'));
  expect(shape.width).toBeGreaterThan(60);
  // The nib is held at 30 degrees: its end rises to the right at that angle.
  expect(shape.slope).toBeCloseTo(-Math.tan(Math.PI / 6), 1);
  expect(shape.off, 'the end is one straight edge').toBeLessThan(0.6);
  expect(shape.lightest, 'the stem is solid ink').toBeGreaterThan(0.97);
});
