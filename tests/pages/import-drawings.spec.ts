// Drawings as people have them, imported through the studio: each built glyph's outline
// against the browser's own picture of the drawing, the drawing's card saying what was left
// out, and a list import giving each refused file its own reason.
import { test, expect, type Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { drop, glyph, studio, type W } from './import-support';

const HERE = dirname(fileURLToPath(import.meta.url));
const fixture = (folder: string, name: string): string => readFileSync(join(HERE, 'fixtures', folder, name), 'utf8');

test.describe.configure({ timeout: 90_000 });

/** 400 black squares, each with a white dot painted right after it. */
function dottedSquares(): string {
  let b = '';
  for (let i = 0; i < 400; i++) {
    const x = (i % 20) * 50, y = Math.floor(i / 20) * 50;
    b += `<rect x="${x}" y="${y}" width="40" height="40"/><circle cx="${x + 20}" cy="${y + 20}" r="8" fill="#fff"/>`;
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000">${b}</svg>`;
}

/**
 * How much a character's built outline (its tile in the drawings grid) and the browser's
 * picture of the drawing overlap, both drawn to the same pixels: the template puts the
 * drawing's frame from the ascender to the descender, so only the outline's left room is
 * found (from the left ink edges, to the best pixel).
 */
function overlap(page: Page, cp: number, text: string): Promise<number> {
  return page.evaluate(async ({ cp, text }) => {
    const { asc, desc } = (window as unknown as W).KERNWELL.metrics();
    const d = document.querySelector(`.dw-tile[data-cp="${cp}"] path`)?.getAttribute('d') ?? '';
    const xs = (d.match(/-?\d+(?:\.\d+)?/g) ?? []).map(Number).filter((_, i) => i % 2 === 0);
    const vb = (/viewBox="([^"]+)"/.exec(text)?.[1] ?? '').split(/[\s,]+/).map(Number);
    const W = 500, H = Math.round((W * vb[3]) / vb[2]);
    const k = H / (asc - desc); // pixels per font unit
    const picture = async (svg: string): Promise<Uint8Array> => {
      const img = new Image();
      img.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
      await img.decode();
      const c = document.createElement('canvas');
      c.width = W;
      c.height = H;
      const ctx = c.getContext('2d') as CanvasRenderingContext2D;
      ctx.drawImage(img, 0, 0, W, H);
      const px = ctx.getImageData(0, 0, W, H).data;
      const mask = new Uint8Array(W * H);
      for (let i = 0; i < W * H; i++) {
        const dark = 1 - (0.2126 * px[i * 4] + 0.7152 * px[i * 4 + 1] + 0.0722 * px[i * 4 + 2]) / 255;
        mask[i] = (px[i * 4 + 3] / 255) * dark > 0.5 ? 1 : 0;
      }
      return mask;
    };
    const drawn = await picture(text.replace('<svg ', `<svg width="${W}" height="${H}" `));
    let left = W;
    for (let i = 0; i < W * H; i++) if (drawn[i] && i % W < left) left = i % W;
    let best = 0;
    for (let shift = -3; shift <= 3; shift++) {
      const x0 = Math.min(...xs) - (left + shift) / k;
      const built = await picture(`<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="${x0} ${-asc} ${W / k} ${H / k}"><path d="${d}"/></svg>`);
      let inter = 0, uni = 0;
      for (let i = 0; i < W * H; i++) {
        if (drawn[i] && built[i]) inter++;
        if (drawn[i] || built[i]) uni++;
      }
      best = Math.max(best, uni ? inter / uni : 0);
    }
    return best;
  }, { cp, text });
}

const DRAWINGS: [string, number, string][] = [
  ['faint-shadow.svg', 0x41, '3 faint shapes were left out (less than half opaque, or nearly white).'],
  ['stroked.svg', 0x53, ''],
  ['evenodd-star.svg', 0x58, ''],
  ['mask.svg', 0x4f, ''],
  ['selectors.svg', 0x4c, ''],
  ['switch.svg', 0x54, ''],
  ['leftovers.svg', 0x49, ''],
];

test('drawings as people have them build to what the browser draws of them, and the card says what was left out', async ({ page }) => {
  await studio(page);
  const files = DRAWINGS.map(([name, cp]) => ({ name: String.fromCodePoint(cp) + '.svg', text: fixture('drawings', name) }));
  files.push({ name: 'D.svg', text: dottedSquares() });
  await drop(page, files);
  await expect(page.locator('#toast')).toHaveText('Added 8 drawings.', { timeout: 60_000 });
  for (const f of files) {
    const cp = f.name.codePointAt(0) as number;
    expect(await overlap(page, cp, f.text), f.name).toBeGreaterThanOrEqual(0.98);
  }
  // The card of the drawing with faint shapes says how many were left out; the others say nothing.
  for (const [, cp, warning] of DRAWINGS) {
    const bang = page.locator(`.dw-tile[data-cp="${cp}"] .dw-bang`);
    if (warning) await expect(bang).toHaveAttribute('title', warning);
    else await expect(bang).toHaveCount(0);
  }
  await page.locator('.dw-tile[data-cp="65"]').click();
  await expect(page.locator('.dw-panel .msg.warn')).toHaveText(DRAWINGS[0][2]);
});

test('one large drawing for a chosen character is read off the page, then goes in', async ({ page }) => {
  await studio(page);
  await page.locator('.dw-tile[data-cp="68"]').click();
  await page.locator('.dw-panel input[type=file]').setInputFiles({ name: 'dots.svg', mimeType: 'image/svg+xml', buffer: Buffer.from(dottedSquares()) });
  await expect(page.locator('.dw-panel').getByRole('button', { name: 'Replace drawing' })).toBeVisible();
  expect(((await page.locator('.dw-tile[data-cp="68"] path').getAttribute('d')) ?? '').split('M')).toHaveLength(801);
});

test('a list import gives each refused file its own reason', async ({ page }) => {
  await studio(page);
  // 20 MB, made in the page
  await page.evaluate(() => {
    const dt = new DataTransfer();
    const huge = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="5" height="5"/><!--' + 'x'.repeat(20 * 1024 * 1024) + '--></svg>';
    dt.items.add(new File([huge], 'B.svg', { type: 'image/svg+xml' }));
    (window as unknown as { hugeDrop: DataTransfer }).hugeDrop = dt;
  });
  const others = [
    { name: 'C.svg', text: fixture('pipeline', 'nested-use.svg') },
    { name: 'E.svg', text: fixture('drawings', 'damaged.svg') },
    { name: 'F.svg', text: fixture('import', 'stroke-only.svg') },
    { name: 'G.svg', text: '<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"></svg>' },
    { name: 'H.svg', text: fixture('import', 'O.svg') },
  ];
  await page.evaluate((list) => {
    const dt = (window as unknown as { hugeDrop: DataTransfer }).hugeDrop;
    for (const f of list) dt.items.add(new File([f.text], f.name, { type: 'image/svg+xml' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, others);
  await expect(page.locator('#toast')).toHaveText(
    'Added 1 drawing. 1 file is too large to read (more than 16 MB). 1 file has too many shapes or points to read.'
      + " 1 file isn't a readable SVG. 1 file has damaged outline data. 1 file has no filled shapes.",
    { timeout: 60_000 },
  );
  for (const cp of [0x42, 0x43, 0x45, 0x46, 0x47]) expect(await glyph(page, cp)).toBeNull();
  expect((await glyph(page, 0x48))?.svg).toContain('evenodd');
});
