// Characters a font has no drawing for: the page shows them in the stand-in
// faces, and the exports draw them from the same faces where the page put
// them; only what no stand-in face has is left out and counted.
import { test, expect } from '@playwright/test';
import { rmSync } from 'node:fs';
import { openFixture, workDir, run, write, readPng, compare } from './docexport-support';
import type { PimDocExportApi, CaptureOptions, PageOptions } from '../../desktop/docexport/types';
import type { DocFont, PimDocFontsApi } from '../../desktop/docfonts/types';

interface Dx {
  build(zoom?: number): Promise<{ fonts: { body: DocFont } }>;
  captureOptions(): CaptureOptions;
  pageOptions(title?: string): PageOptions;
  base64(b: Blob | Uint8Array): Promise<string>;
}
type W = Window & { __dx: Dx; PimDocExport: PimDocExportApi; PimDocFonts: PimDocFontsApi };

test.describe.configure({ timeout: 90_000 });
test.use({ viewport: { width: 900, height: 700 }, deviceScaleFactor: 1 });

/** Words of the person's font (it draws A H O V e f i n o) among letters it has no drawing for. */
const LINES = ['naïve Ωμέγα мир', 'שלום سلام 😀 AHA', 'fine 中 info'];

test('letters a font lacks are drawn from the stand-in faces as the page shows them; what none has is counted', async ({ page }) => {
  await openFixture(page);
  const out = await page.evaluate(async (lines) => {
    const w = window as unknown as W;
    const { fonts } = await w.__dx.build(1);
    // One page of its own, over the fixture's: the lines in the person's font at 40 pixels.
    document.getElementById('spread')!.remove();
    const spread = document.createElement('div');
    spread.id = 'spread';
    spread.style.cssText = 'position:absolute;left:16px;top:16px;width:612px;height:400px;background:#fffdf7';
    const flow = document.createElement('div');
    flow.id = 'flow';
    flow.style.cssText = 'position:absolute;left:40px;top:40px;width:540px;column-count:auto;height:auto';
    const p = document.createElement('p');
    p.style.cssText = `margin:0;font-family:${fonts.body.css};font-size:40px;line-height:1.5;white-space:pre-wrap;font-kerning:normal;color:#1d1b18`;
    p.textContent = lines.join('\n');
    flow.append(p);
    spread.append(flow);
    document.body.append(spread);
    await document.fonts.ready;
    const standIns = await w.PimDocFonts.standIns();
    const X = w.PimDocExport;
    const o = { w: 612, h: 400, unit: 'pt' as const, paper: '#fffdf7', title: 'Stand-ins' };
    const cap = X.capture({ spread, zoom: 1, step: 649, pages: 1, items: [{ kind: 'text', el: p, font: fonts.body, size: 40, color: '#1d1b18', opacity: 1 }], standIns });
    const pdf = await X.pdf(cap.pages, o);
    const png = (await X.png(cap.pages[0], o, 1)) as Blob;
    // Where the page shows the one character no face has (the export leaves it out).
    const node = p.firstChild as Text;
    const at = node.data.indexOf('中');
    const range = document.createRange();
    range.setStart(node, at);
    range.setEnd(node, at + 1);
    const r = range.getBoundingClientRect();
    const s = spread.getBoundingClientRect();
    const mask = [{ x: r.left - s.left - 3, y: r.top - s.top - 3, w: r.width + 6, h: r.height + 6 }];
    const runs = cap.pages[0].draws.flatMap((d) => (d.type === 'text' ? d.runs.map((r) => [r.text, r.font.name]) : []));
    return { pdf: await w.__dx.base64(pdf), png: await w.__dx.base64(png), missing: cap.missing, runs, mask, faces: standIns.map((f) => f.name) };
  }, LINES);
  expect(out.faces).toEqual(['Recursive Casual', 'Recursive Casual', 'Recursive Casual', 'Recursive Casual', 'DejaVu Sans']);
  // Only the one character no stand-in face has is left out.
  expect(out.missing).toEqual([{ font: 'Test Hand', chars: ['中'] }]);
  expect(out.runs).toEqual(expect.arrayContaining([['ï', 'Recursive Casual'], ['Ω', 'DejaVu Sans'], ['м', 'DejaVu Sans'], ['ש', 'DejaVu Sans'], ['سلام', 'DejaVu Sans'], ['😀', 'DejaVu Sans'], ['AHA', 'Test Hand']]));
  const shot = readPng(await page.screenshot({ clip: { x: 16, y: 16, width: 612, height: 400 } }));
  const png = readPng(Buffer.from(out.png, 'base64'));
  // The export is the page, stand-in letters and all (only the one left out masked).
  expect(compare(shot, png, { reach: 1, fuzz: 80, mask: out.mask }).ratio).toBeLessThan(0.004);
  const dir = workDir();
  try {
    const pdf = write(dir, 'a.pdf', out.pdf);
    expect(run('qpdf', ['--check', pdf]).status).toBe(0);
    const fonts = run('pdffonts', [pdf]).out.trim().split('\n').slice(2).map((l) => l.trim().split(/\s+/)[0].replace(/^[A-Z]{6}\+/, ''));
    expect(fonts.sort()).toEqual(['DejaVuSans', 'RecursiveCasual', 'TestHand']);
    const text = run('pdftotext', ['-enc', 'UTF-8', pdf, '-']).out;
    for (const word of ['naïve', 'Ωμέγα', 'мир', 'سلام', '😀', 'AHA', 'fine', 'info']) expect(text).toContain(word);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
