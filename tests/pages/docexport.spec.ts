// The export engine on a fixture page of two Letter pages: the runs it reads,
// and the PDF, SVG and PNG it writes, checked by the real validators and
// against each other and the page itself.
import { test, expect, type Page } from '@playwright/test';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { openFixture, workDir, run, write, readPng, compare, inkIn } from './docexport-support';
import type { PimDocExportApi, Capture, PageOptions, CaptureOptions } from '../../desktop/docexport/types';

interface Dx {
  build(zoom?: number): Promise<unknown>;
  captureOptions(): CaptureOptions;
  pageOptions(title?: string): PageOptions;
  load(id: string): Promise<Blob | null>;
  missingBoxes(): { x: number; y: number; w: number; h: number }[];
  base64(b: Blob | Uint8Array): Promise<string>;
  keptFaces(): Promise<{ id: string; stamp: number; otf: string }[]>;
  STEP: number;
}
type W = Window & { __dx: Dx; PimDocExport: PimDocExportApi };

test.describe.configure({ timeout: 120_000 });
test.use({ viewport: { width: 1340, height: 840 }, deviceScaleFactor: 1 });

const KEEP = process.env.KERNWELL_KEEP_EXPORTS;

/** The runs of a capture, as plain data. */
async function runsOf(page: Page, zoom: number, byChar = false) {
  return page.evaluate(async ([z, byChar]) => {
    const w = window as unknown as W;
    await w.__dx.build(z);
    const cap = w.PimDocExport.capture({ ...w.__dx.captureOptions(), byChar });
    return {
      pages: cap.pages.map((p) => p.draws.map((d) => (d.type === 'text' ? { type: d.type, id: d.id ?? null, runs: d.runs.map((r) => ({ page: r.page, x: r.x, y: r.y, text: r.text, font: r.font.name })) } : { type: d.type, id: d.id ?? null, runs: [] }))),
      missing: cap.missing,
    };
  }, [zoom, byChar] as const);
}

test('reads each word where the page laid it out, whatever the zoom', async ({ page }) => {
  await openFixture(page);
  const at1 = await runsOf(page, 1);
  // Words are read whole where they can be: the same runs as reading every letter's own box.
  const letters = await runsOf(page, 1, true);
  expect(at1.missing).toEqual(letters.missing);
  expect(at1.pages.map((p) => p.map((d) => d.runs.map((r) => [r.page, r.text, r.font])))).toEqual(letters.pages.map((p) => p.map((d) => d.runs.map((r) => [r.page, r.text, r.font]))));
  const flatRuns = (c: typeof at1) => c.pages.flat().flatMap((d) => d.runs);
  flatRuns(letters).forEach((r, i) => {
    expect(Math.abs(flatRuns(at1)[i].x - r.x)).toBeLessThan(0.01);
    expect(Math.abs(flatRuns(at1)[i].y - r.y)).toBeLessThan(0.01);
  });
  // Characters without a drawing show in the casual fallback, whatever the page's own voice.
  const voice = await page.evaluate(() => {
    document.documentElement.style.fontVariationSettings = "'CASL' 0";
    return [...document.querySelectorAll('#flow p, #over .layer')].map((el) => getComputedStyle(el).fontVariationSettings);
  });
  expect(new Set(voice)).toEqual(new Set(['"CASL" 1']));
  const texts = at1.pages.map((p) => p.flatMap((d) => d.runs.map((r) => r.text)));
  const all = texts.flat();
  // No run holds whitespace; tabs and runs of spaces end words.
  expect(all.every((t) => !/\s/.test(t))).toBe(true);
  expect(texts[0].slice(0, 9)).toEqual(['Quiet', 'hours,', '2', 'a.m.', 'one', 'fine', 'OHO', 'in', 'AHA']);
  // A character the font lacks splits its word and is drawn from the stand-in face the page shows it in
  // (a surrogate pair as one character); only what no stand-in face has would be counted.
  expect(all).toContain('fi\u{1D400}ne');
  expect(all).toEqual(expect.arrayContaining(['on', 'e', 'fi', 'ne']));
  const shownIn = Object.fromEntries(at1.pages.flat().flatMap((d) => d.runs).filter((r) => r.text === 'x' || r.text === '\u{1F600}').map((r) => [r.text, r.font]));
  expect(shownIn).toEqual({ x: 'Recursive Casual', '\u{1F600}': 'DejaVu Sans' });
  expect(at1.missing).toEqual([]);
  // A soft hyphen inside a word draws nothing and does not split it; at a line end it draws a hyphen.
  expect(all).toContain('effinee');
  expect(all.some((t) => t.includes('\u00ad'))).toBe(true);
  const layerRuns = at1.pages[1].find((d) => d.id === 'btext')!.runs;
  expect(layerRuns.map((r) => r.text)).toEqual(['a', 'pen\u00ad', 'knife,', 'softly']);
  // The long word runs over lines and over both pages.
  const long = at1.pages.map((p) => p.flatMap((d) => d.runs).filter((r) => r.text.length >= 10));
  expect(long[0].length).toBeGreaterThanOrEqual(1);
  expect(long[1].length).toBeGreaterThanOrEqual(1);
  expect(long.flat().map((r) => r.text).join('')).toBe('finoe'.repeat(30));
  // The same page read at another zoom gives the same runs, in page units.
  const page2 = await page.context().newPage();
  await openFixture(page2);
  const at03 = await runsOf(page2, 0.37);
  const flat = (c: typeof at1) => c.pages.flatMap((p, i) => p.flatMap((d) => d.runs.map((r) => ({ i, ...r }))));
  const a = flat(at1);
  const b = flat(at03);
  expect(b.map((r) => r.text)).toEqual(a.map((r) => r.text));
  for (let i = 0; i < a.length; i++) {
    expect(Math.abs(a[i].x - b[i].x)).toBeLessThan(1.5);
    expect(Math.abs(a[i].y - b[i].y)).toBeLessThan(1.5);
  }
});

const SCALE = 300 / 72;
/** Pixels a picture of the page may differ from the page by (text smoothed its own way). */
const PAGE_LIMIT = 0.003;

test('the PDF, the SVGs and the PNGs agree with each other and with the page', async ({ page }) => {
  await openFixture(page);
  const out = await page.evaluate(async (scale) => {
    const w = window as unknown as W;
    const X = w.PimDocExport;
    const dx = w.__dx;
    await dx.build(1);
    const o = dx.pageOptions();
    const load = (id: string) => dx.load(id);
    const forPdf = X.capture(dx.captureOptions());
    await X.prepare(forPdf.pages, { load, scale, pdf: true });
    const pdf = await X.pdf(forPdf.pages, o);
    const forSvg = X.capture(dx.captureOptions());
    await X.prepare(forSvg.pages, { load, scale: 0 });
    const forPng = X.capture(dx.captureOptions());
    await X.prepare(forPng.pages, { load, scale });
    const pngs = await Promise.all(forPng.pages.map((p) => X.png(p, o, scale) as Promise<Blob>));
    const small = await Promise.all(forPng.pages.map((p) => X.png(p, o, 1) as Promise<Blob>));
    const pictures = forPdf.pages[1].draws.filter((d) => d.type === 'image').map((d) => (d.type === 'image' ? { w: d.px?.w, h: d.px?.h, jpeg: !!d.px?.jpeg, rgb: !!d.px?.rgb } : null));
    return {
      pdf: await dx.base64(pdf),
      svgs: forSvg.pages.map((p) => X.svg(p, o)),
      pngs: await Promise.all(pngs.map((b) => dx.base64(b))),
      small: await Promise.all(small.map((b) => dx.base64(b))),
      mask: dx.missingBoxes(),
      pictures,
      hrefs: forSvg.pages[1].draws.map((d) => (d.type === 'image' ? d.href!.slice(0, 22) : d.type)),
    };
  }, SCALE);
  const shots: Buffer[] = [];
  for (const k of [0, 1]) shots.push(await page.screenshot({ clip: { x: 16 + k * 649, y: 16, width: 612, height: 792 } }));
  const dir = KEEP ? (rmSync('build/dx/out', { recursive: true, force: true }), (await import('node:fs')).mkdirSync('build/dx/out', { recursive: true }), 'build/dx/out') : workDir();
  try {
    // Pictures: read at their drawn size at 300 dpi but never above their own 240 × 160; the see-through one with a mask.
    expect(out.pictures).toEqual([{ w: 240, h: 160, jpeg: false, rgb: true }, { w: 240, h: 160, jpeg: true, rgb: false }]);
    expect(out.hrefs.filter((h) => h.startsWith('data:'))).toEqual(['data:image/png;base64,', 'data:image/jpeg;base64']);

    const pdf = write(dir, 'doc.pdf', out.pdf);
    const check = run('qpdf', ['--check', pdf]);
    expect(check.status, check.out).toBe(0);
    expect(check.out).not.toMatch(/WARNING/);
    const info = run('pdfinfo', ['-enc', 'UTF-8', pdf]).out;
    expect(info).toMatch(/^Title:\s+Quiet hours — Ωμέγα$/m);
    expect(info).toMatch(/^Pages:\s+2$/m);
    expect(info).toMatch(/^Page size:\s+612 x 792 pts/m);
    // The three fonts and the two stand-in faces used, each once, as embedded subsets with their maps back to the characters.
    const fonts = run('pdffonts', [pdf]).out.trim().split('\n').slice(2).map((l) => l.trim().split(/\s+/));
    expect(fonts.map((f) => [f[0].replace(/^[A-Z]{6}\+/, ''), f.slice(1, 8).join(' ')]).sort()).toEqual([
      ['DejaVuSans', 'CID Type 0C Identity-H yes yes yes'],
      ['PimDisplay', 'CID Type 0C Identity-H yes yes yes'],
      ['PimNib', 'CID Type 0C Identity-H yes yes yes'],
      ['RecursiveCasual', 'CID Type 0C Identity-H yes yes yes'],
      ['TestHand', 'CID Type 0C Identity-H yes yes yes'],
    ]);
    const images = run('pdfimages', ['-list', pdf]).out.trim().split('\n').slice(2).map((l) => l.trim().split(/\s+/).slice(0, 9));
    expect(images.map((r) => [r[0], r[2], r[3], r[4], r[8]])).toEqual([
      ['2', 'image', '240', '160', 'image'],
      ['2', 'smask', '240', '160', 'image'],
      ['2', 'image', '240', '160', 'jpeg'],
    ]);

    for (let k = 0; k < 2; k++) {
      const svg = join(dir, `page ${k + 1}.svg`);
      (await import('node:fs')).writeFileSync(svg, out.svgs[k]);
      const plain = run('rsvg-convert', ['-o', join(dir, `plain-${k}.png`), svg]);
      expect(plain.status, plain.out).toBe(0);
      expect(run('rsvg-convert', ['-w', '2550', '-h', '3300', '-o', join(dir, `rsvg-${k}.png`), svg]).status).toBe(0);
      expect(run('pdftoppm', ['-r', '300', '-png', '-f', String(k + 1), '-l', String(k + 1), '-singlefile', pdf, join(dir, `ppm-${k}`)]).status).toBe(0);
      const png = readPng(Buffer.from(out.pngs[k], 'base64'));
      expect([png.w, png.h]).toEqual([2550, 3300]);
      // A reader snaps each glyph of text to whole pixels: edges may sit half a pixel off, no further.
      const fromPdf = compare(readPng(readFileSync(join(dir, `ppm-${k}.png`))), png, { reach: 1, fuzz: 80 });
      const fromSvg = compare(readPng(readFileSync(join(dir, `rsvg-${k}.png`))), png, { reach: 2 });
      // The page itself, the characters it shows in the stand-in faces too.
      const shot = readPng(shots[k]);
      const mask: { x: number; y: number; w: number; h: number }[] = [];
      expect(out.mask.length).toBeGreaterThan(0);
      const small = readPng(Buffer.from(out.small[k], 'base64'));
      const fromPage = compare(shot, small, { reach: 1, mask, fuzz: 80 });
      // The same picture two pixels lower does not pass: words drawn off their baselines would be seen.
      const lower = { ...small, px: new Uint8Array(small.px.length) };
      lower.px.set(small.px.subarray(0, small.px.length - 2 * small.w * 4), 2 * small.w * 4);
      expect(compare(shot, lower, { reach: 1, mask, fuzz: 80 }).ratio).toBeGreaterThan(PAGE_LIMIT);
      if (KEEP) {
        write(dir, `export-${k}.png`, out.pngs[k]);
        write(dir, `small-${k}.png`, out.small[k]);
        (await import('node:fs')).writeFileSync(join(dir, `shot-${k}.png`), shots[k]);
        console.log(k, { fromPdf, fromSvg, fromPage, masked: mask.length });

      }
      expect(fromPdf.ratio).toBeLessThan(0.002);
      expect(fromSvg.ratio).toBeLessThan(0.002);
      expect(fromPage.ratio).toBeLessThan(PAGE_LIMIT);
      // The ink is there: the first page's words and the second page's pictures.
      expect(inkIn(png, { x: 0, y: 0, w: 2550, h: 3300 })).toBeGreaterThan(100_000);
    }
    // The two pages differ: the comparison sees a wrong page.
    const other = compare(readPng(Buffer.from(out.pngs[0], 'base64')), readPng(Buffer.from(out.pngs[1], 'base64')), { reach: 2 });
    expect(other.ratio).toBeGreaterThan(0.02);
  } finally {
    if (!KEEP) rmSync(dir, { recursive: true, force: true });
  }
});
