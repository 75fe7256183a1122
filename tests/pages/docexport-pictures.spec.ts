// Pictures in the exports: an SVG drawing goes into the PDF, the PNG and the
// SVG as the picture it draws, never as its own file with its scripts; what
// cannot be drawn is named in the toast; files that are empty or damaged are
// refused with the reason when they are placed.
import { test, expect, type Page } from '@playwright/test';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openFixture, workDir, run, write, readPng } from './docexport-support';
import type { PimDocExportApi, CaptureOptions, PageOptions, MediaDraw } from '../../desktop/docexport/types';

interface Dx {
  build(zoom?: number): Promise<unknown>;
  captureOptions(): CaptureOptions;
  pageOptions(title?: string): PageOptions;
  load(id: string): Promise<Blob | null>;
  base64(b: Blob | Uint8Array): Promise<string>;
}
type W = Window & { __dx: Dx; PimDocExport: PimDocExportApi; ran?: number; fetched?: number };

test.describe.configure({ timeout: 90_000 });
test.use({ viewport: { width: 1340, height: 840 } });

/** A drawing that tries everything a file opened in a browser could do: a script, a handler, an outside picture and a link. */
const HOSTILE = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="100" viewBox="0 0 200 100" onload="window.ran = 1">
<script>window.ran = 1; fetch('/x')</script>
<rect width="200" height="100" fill="#d01c1c"/>
<circle cx="150" cy="50" r="40" fill="#1c3fd0"/>
<image href="http://127.0.0.1:9/outside.png" width="10" height="10"/>
<a xlink:href="javascript:window.ran=1"><rect x="0" y="0" width="20" height="20" fill="#d01c1c"/></a>
</svg>`;

test('an SVG drawing goes into the PDF, the SVG and the PNG as its picture, none of its scripts with it; what cannot be drawn is named', async ({ page }) => {
  await openFixture(page);
  let outside = 0;
  page.on('request', (r) => {
    if (r.url().includes('outside.png')) outside++;
  });
  const out = await page.evaluate(async (svg) => {
    const w = window as unknown as W;
    const X = w.PimDocExport;
    await w.__dx.build(1);
    const load = async (id: string) => (id === 'msvg' ? new Blob([svg], { type: 'image/svg+xml' }) : id === 'mbroken' ? new Blob([new Uint8Array([137, 80, 78, 71])], { type: 'image/png' }) : w.__dx.load(id));
    const base = { kind: 'image' as const, motion: null, page: 0, opacity: 1, box: { x: 0, y: 0, w: 1, h: 1 } };
    const withDrawing = () => {
      const cap = X.capture(w.__dx.captureOptions());
      cap.pages[0].draws.push(
        { ...base, type: 'image', id: 'bsvg', media: 'msvg', name: 'drawing.svg', x: 330, y: 620, w: 200, h: 100 } as MediaDraw,
        { ...base, type: 'image', id: 'bbroken', media: 'mbroken', name: 'broken.png', x: 60, y: 620, w: 60, h: 60 } as MediaDraw,
      );
      return cap;
    };
    const o = w.__dx.pageOptions();
    const forPdf = withDrawing();
    const leftPdf = await X.prepare(forPdf.pages, { load, scale: 300 / 72, pdf: true });
    const pdf = await X.pdf(forPdf.pages, o);
    const forSvg = withDrawing();
    const leftSvg = await X.prepare(forSvg.pages, { load, scale: 0 });
    const svgText = X.svg(forSvg.pages[0], o);
    const forPng = withDrawing();
    await X.prepare(forPng.pages, { load, scale: 1 });
    const png = (await X.png(forPng.pages[0], o, 1)) as Blob;
    const drawn = forPdf.pages[0].draws.find((d) => d.type === 'image' && d.id === 'bsvg') as MediaDraw;
    return { pdf: await w.__dx.base64(pdf), svgText, png: await w.__dx.base64(png), leftPdf, leftSvg, px: drawn.px ? [drawn.px.w, drawn.px.h, !!drawn.px.jpeg] : null, ran: w.ran ?? 0 };
  }, HOSTILE);
  // Drawn at the export's resolution: 200 × 100 points at 300 per inch; opaque, so a JPEG.
  expect(out.px).toEqual([834, 417, true]);
  expect(out.leftPdf).toEqual(['broken.png']);
  expect(out.leftSvg).toEqual(['broken.png']);
  expect(out.ran).toBe(0);
  expect(outside).toBe(0);
  // The SVG export holds the drawing as a picture only: nothing of the file's own markup.
  const hrefs = [...out.svgText.matchAll(/href="([^"]+)"/g)].map((m) => m[1]);
  expect(hrefs.map((h) => h.slice(0, 22))).toEqual(['data:image/jpeg;base64']);
  for (const h of hrefs) expect(Buffer.from(h.split(',')[1], 'base64').toString('latin1')).not.toMatch(/<script|onload|javascript:|outside\.png/);
  expect(out.svgText).not.toMatch(/<script|onload|javascript:|outside\.png/);
  const dir = workDir();
  try {
    const pdf = write(dir, 'a.pdf', out.pdf);
    expect(run('qpdf', ['--check', pdf]).status).toBe(0);
    const images = run('pdfimages', ['-list', '-f', '1', '-l', '1', pdf]).out.trim().split('\n').slice(2).map((l) => l.trim().split(/\s+/));
    expect(images.map((r) => [r[3], r[4], r[8]])).toEqual([['834', '417', 'jpeg']]);
    // The PNG shows it where it stands: red on the left of the picture, blue in its circle.
    const p = readPng(Buffer.from(out.png, 'base64'));
    const at = (x: number, y: number) => [...p.px.subarray((y * p.w + x) * 4, (y * p.w + x) * 4 + 3)];
    const near = (c: number[], want: number[]) => c.every((v, i) => Math.abs(v - want[i]) < 40);
    expect(near(at(360, 640), [0xd0, 0x1c, 0x1c])).toBe(true);
    expect(near(at(480, 670), [0x1c, 0x3f, 0xd0])).toBe(true);
    writeFileSync(join(dir, 'page.svg'), out.svgText);
    expect(run('rsvg-convert', ['-o', join(dir, 'page.png'), join(dir, 'page.svg')]).status).toBe(0);
    expect(readFileSync(join(dir, 'page.png')).length).toBeGreaterThan(1000);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

type DocWin = Window & {
  PimDoc: { doc: { layers: { kind: string; name?: string }[] }; addImages(files: File[]): Promise<number>; exportAs(kind: string): Promise<void> };
  PimDocs: { put(r: unknown): Promise<unknown>; media: { put(f: Blob, id: string): Promise<{ id: string }> } };
};

/** Opens a document whose layers are an image of an SVG drawing (when given) and one whose file is gone. */
async function openDoc(page: Page, drawing?: string) {
  await page.goto('/app/doc.html?id=none');
  await page.waitForFunction(() => 'PimDocs' in window);
  await page.evaluate(async (svg) => {
    const docs = (window as unknown as DocWin).PimDocs;
    const layers: unknown[] = [{ id: 'flow', kind: 'flow' }];
    if (svg) {
      const m = await docs.media.put(new File([svg], 'drawing.svg', { type: 'image/svg+xml' }), 'dpic');
      layers.push(
        { id: 'b1', kind: 'image', p: 0, x: 100, y: 300, w: 300, h: 150, media: m.id, name: 'drawing.svg', ratio: 2, opacity: 1, hidden: false, motion: null },
        { id: 'b2', kind: 'image', p: 0, x: 100, y: 500, w: 100, h: 100, media: 'mgone', name: 'lost.png', ratio: 1, opacity: 1, hidden: false, motion: null },
      );
    }
    await docs.put({ v: 2, id: 'dpic', name: 'Pictures', named: true, page: 'letter', flow: [{ s: 'body', t: 'Words on the page.' }], layers });
  }, drawing);
  await page.goto('/app/doc.html?id=dpic');
  await page.waitForFunction(() => document.documentElement.getAttribute('data-doc-ready') === '1', null, { timeout: 20000 });
}

test('a picture file that is empty, cut short or not a picture is refused with the reason; the files before it stay', async ({ page }) => {
  await openDoc(page);
  const tries = await page.evaluate(async () => {
    const w = window as unknown as DocWin;
    const c = document.createElement('canvas');
    c.width = 300;
    c.height = 200;
    const g = c.getContext('2d')!;
    for (let y = 0; y < 200; y += 4) {
      g.fillStyle = `hsl(${y}, 70%, 50%)`;
      g.fillRect(0, y, 300, 4);
    }
    const whole = new Uint8Array(await (await new Promise<Blob>((res) => c.toBlob((b) => res(b!), 'image/png'))).arrayBuffer());
    const jpeg = new Uint8Array(await (await new Promise<Blob>((res) => c.toBlob((b) => res(b!), 'image/jpeg', 0.9))).arrayBuffer());
    const file = (bytes: BlobPart, name: string, type: string) => new File([bytes], name, { type });
    const cases: [string, File][] = [
      ['empty', file(new Uint8Array(0), 'empty.png', 'image/png')],
      ['cut short', file(whole.slice(0, Math.floor(whole.length * 0.6)), 'half.png', 'image/png')],
      ['a JPEG cut short', file(jpeg.slice(0, Math.floor(jpeg.length * 0.7)), 'half.jpg', 'image/jpeg')],
      ['not a picture', file(new TextEncoder().encode('just some words'), 'words.png', 'image/png')],
      ['a drawing that is not SVG', file('<svg xmlns="http://www.w3.org/2000/svg"><rect', 'open.svg', 'image/svg+xml')],
    ];
    const out: [string, number, string][] = [];
    for (const [label, f] of cases) {
      const ok = file(whole, 'fine.png', 'image/png');
      const n = await w.PimDoc.addImages([ok, f, ok]);
      out.push([label, n, document.getElementById('toastSays')!.textContent ?? '']);
    }
    return { out, names: w.PimDoc.doc.layers.filter((l) => l.kind !== 'flow').map((l) => l.name) };
  });
  expect(tries.out).toEqual([
    ['empty', 1, 'That picture is empty: its file has nothing in it.'],
    ['cut short', 1, 'That picture is damaged: its file is cut short or broken.'],
    ['a JPEG cut short', 1, 'That picture is damaged: its file is cut short or broken.'],
    ['not a picture', 1, "That picture can't be read. PNG, JPEG, GIF, WebP and SVG pictures can."],
    ['a drawing that is not SVG', 1, "That picture can't be read. PNG, JPEG, GIF, WebP and SVG pictures can."],
  ]);
  // Only the whole picture before each refused file was placed.
  expect(tries.names).toEqual(['fine.png', 'fine.png', 'fine.png', 'fine.png', 'fine.png']);
});

test('the editor exports an SVG picture layer and says which picture it could not draw', async ({ page }) => {
  await openDoc(page, HOSTILE);
  const download = page.waitForEvent('download');
  const detail = await page.evaluate(
    () =>
      new Promise<{ file: string; pictures: string[] }>((res) => {
        addEventListener('kernwell:exported', (e) => res((e as CustomEvent).detail), { once: true });
        void (window as unknown as DocWin).PimDoc.exportAs('pdf');
      }),
  );
  expect(detail.pictures).toEqual(['lost.png']);
  await expect(page.locator('#toastSays')).toHaveText('Saved Pictures.pdf. The picture lost.png could not be drawn and was left out.');
  const dir = workDir();
  try {
    await (await download).saveAs(join(dir, 'a.pdf'));
    const images = run('pdfimages', ['-list', join(dir, 'a.pdf')]).out.trim().split('\n').slice(2).map((l) => l.trim().split(/\s+/));
    expect(images.map((r) => [r[3], r[4], r[8]])).toEqual([['1250', '625', 'jpeg']]);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
