// The export engine and the document fonts meeting bad input in the browser:
// pictures that will not decode, the Save dialog closed or failing, no
// compression stream, control characters in titles, font files that will not
// load; and the faces kept for the person's fonts read by the validators.
import { test, expect, type Page } from '@playwright/test';
import { rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openFixture, workDir, run, write } from './docexport-support';
import type { PimDocExportApi, CaptureOptions, PageOptions, MediaDraw } from '../../desktop/docexport/types';
import type { PimDocFontsApi } from '../../desktop/docfonts/types';

interface Dx {
  build(zoom?: number): Promise<unknown>;
  captureOptions(): CaptureOptions;
  pageOptions(title?: string): PageOptions;
  load(id: string): Promise<Blob | null>;
  base64(b: Blob | Uint8Array): Promise<string>;
  keptFaces(): Promise<{ id: string; stamp: number; otf: string }[]>;
}
type W = Omit<Window, 'ostra'> & { __dx: Dx; PimDocExport: PimDocExportApi; PimDocFonts: PimDocFontsApi; ostra?: unknown };

test.describe.configure({ timeout: 90_000 });
test.use({ viewport: { width: 1340, height: 840 } });

async function built(page: Page) {
  await openFixture(page);
  await page.evaluate(() => (window as unknown as W).__dx.build(1));
}

test('pictures that will not decode are left out and the export goes on; each picture is read once', async ({ page }) => {
  await built(page);
  const out = await page.evaluate(async () => {
    const w = window as unknown as W;
    const X = w.PimDocExport;
    const cap = X.capture(w.__dx.captureOptions());
    // The PNG's layer twice more on the first page, and a picture whose file is damaged.
    const png = cap.pages[1].draws.find((d) => d.type === 'image' && d.media === 'mpng') as MediaDraw;
    cap.pages[0].draws.push({ ...png, x: 10, y: 10 }, { ...png, x: 10, y: 300, w: 90, h: 60 }, { ...png, media: 'broken' }, { ...png, media: 'gone' });
    const loads: string[] = [];
    const load = async (id: string) => {
      loads.push(id);
      if (id === 'broken') return new Blob([new Uint8Array([137, 80, 78, 71, 1, 2, 3])], { type: 'image/png' });
      if (id === 'gone') throw new Error('no such media');
      return w.__dx.load(id);
    };
    await X.prepare(cap.pages, { load, scale: 300 / 72, pdf: true });
    const pdf = await X.pdf(cap.pages, w.__dx.pageOptions());
    const first = cap.pages[0].draws.filter((d) => d.type === 'image').map((d) => (d.type === 'image' ? [d.media, d.px?.w ?? null, d.px?.h ?? null, !!d.href] : []));
    return { loads: loads.sort(), first, pdf: await w.__dx.base64(pdf) };
  });
  expect(out.loads).toEqual(['broken', 'gone', 'mjpg', 'mpng']);
  expect(out.first).toEqual([['mpng', 240, 160, true], ['mpng', 240, 160, true], ['broken', null, null, false], ['gone', null, null, false]]);
  const dir = workDir();
  try {
    const pdf = write(dir, 'a.pdf', out.pdf);
    expect(run('qpdf', ['--check', pdf]).status).toBe(0);
    expect(run('pdfimages', ['-list', pdf]).out.trim().split('\n').slice(2).map((l) => l.trim().split(/\s+/)[0])).toEqual(['1', '1', '1', '1', '2', '2', '2']);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('without a compression stream the PDF is written plainly; a title of control characters still draws', async ({ page }) => {
  await built(page);
  const title = 'Pasted\u0001name <&> \u00e9\u4e2d';
  const out = await page.evaluate(async (t) => {
    const w = window as unknown as W;
    const X = w.PimDocExport;
    const o = w.__dx.pageOptions(t);
    const cap = X.capture(w.__dx.captureOptions());
    await X.prepare(cap.pages, { load: (id) => w.__dx.load(id), scale: 2, pdf: true });
    delete (window as { CompressionStream?: unknown }).CompressionStream;
    const pdf = await X.pdf(cap.pages, o);
    const png = await X.png(cap.pages[0], o, 0.5, true).then((s) => String(s).slice(0, 22), (e: Error) => e.message);
    return { pdf: await w.__dx.base64(pdf), svg: X.svg(cap.pages[1], o), png };
  }, title);
  expect(out.png).toBe('data:image/png;base64,');
  const dir = workDir();
  try {
    const pdf = write(dir, 'a.pdf', out.pdf);
    const bytes = Buffer.from(out.pdf, 'base64').toString('latin1');
    expect(bytes).not.toContain('/FlateDecode');
    expect(bytes).toContain('/Filter /DCTDecode');
    expect(run('qpdf', ['--check', pdf]).status).toBe(0);
    expect(run('pdfinfo', ['-enc', 'UTF-8', pdf]).out).toMatch(/^Title:\s+Pasted\u0001name <&> \u00e9\u4e2d$/m);
    expect(out.svg).toContain('<title>Pastedname &lt;&amp;&gt; \u00e9\u4e2d</title>');
    writeFileSync(join(dir, 'a.svg'), out.svg);
    const r = run('rsvg-convert', ['-o', join(dir, 'a.png'), join(dir, 'a.svg')]);
    expect(r.status, r.out).toBe(0);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('saving: through the host, a closed Save dialog, a failing host, and a download link without one', async ({ page }) => {
  await openFixture(page);
  const host = await page.evaluate(async () => {
    const w = window as unknown as W & { __saved?: unknown[] };
    const X = w.PimDocExport;
    const answers: Record<string, () => Promise<string>> = {
      ok: async () => '/home/me/Downloads/a.pdf',
      declined: async () => Promise.reject(Object.assign(new Error('declined'), { code: 'declined' })),
      full: async () => Promise.reject(new Error('The disk is full.')),
      bare: async () => Promise.reject({}),
    };
    const saved: unknown[] = [];
    const out: Record<string, unknown> = {};
    for (const key of Object.keys(answers)) {
      w.ostra = { use: async (what: string) => ({ save: async (r: { filename: string; data: Uint8Array }) => (saved.push([what, r.filename, [...r.data]]), answers[key]()) }) };
      out[key] = await X.save(`${key}.pdf`, new Uint8Array([1, 2, 3])).then((v) => v, (e: Error) => `error: ${e.message}`);
    }
    return { out, saved };
  });
  expect(host.out).toEqual({ ok: 'a.pdf', declined: false, full: 'error: The disk is full.', bare: "error: That export didn't work." });
  expect(host.saved[0]).toEqual(['downloads', 'ok.pdf', [1, 2, 3]]);

  // A host that cannot lend its downloads counts as none: the file goes out as a download.
  const download = page.waitForEvent('download');
  const saved = await page.evaluate(async () => {
    const w = window as unknown as W;
    w.ostra = { use: async () => Promise.reject(new Error('not available')) };
    return w.PimDocExport.save('notes (PNG).zip', new Blob(['zip bytes']));
  });
  expect(saved).toBe('notes (PNG).zip');
  const file = await download;
  expect(file.suggestedFilename()).toBe('notes (PNG).zip');
  const dir = workDir();
  try {
    await file.saveAs(join(dir, 'x'));
    expect((await import('node:fs')).readFileSync(join(dir, 'x'), 'utf8')).toBe('zip bytes');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('document fonts in the browser: files that will not load fail and are tried again; one fetch for loads at once', async ({ page }) => {
  let fetches = 0;
  page.on('request', (r) => {
    if (r.url().endsWith('/app/pim-nib.otf')) fetches++;
  });
  await openFixture(page, { house: { display: 'no-such-font.otf', nib: 'pim-nib.otf', textura: 'index.html' } });
  const out = await page.evaluate(async () => {
    const w = window as unknown as W & { KERNWELL_HOUSE: Record<string, string> };
    const F = w.PimDocFonts;
    const fail = (id: string) => F.load(id).then(() => 'loaded', (e: Error) => e.message);
    const first = { display: await fail('house:display'), textura: await fail('house:textura'), other: await fail('house:comic') };
    const [a, b] = await Promise.all([F.load('house:nib'), F.load('house:nib')]);
    w.KERNWELL_HOUSE.display = 'pim-display.otf';
    const again = await F.load('house:display');
    const families = [...document.fonts].map((f) => f.family.replace(/"/g, ''));
    return { first, same: a === b, again: again.name, families, css: a.css, checks: document.fonts.check(`12px "${a.family}"`, 'abc') };
  });
  expect(out.first).toEqual({ display: "That house font didn't load.", textura: "That house font didn't load.", other: "That house font isn't in this app." });
  expect(out.same).toBe(true);
  expect(fetches).toBe(1);
  expect(out.again).toBe('Pim Display');
  expect(out.families).toEqual(expect.arrayContaining(['pimdoc-housenib-1', 'pimdoc-housedisplay-2']));
  expect(out.families.filter((f) => f.startsWith('pimdoc-'))).toHaveLength(2);
  expect(out.css).toBe('"pimdoc-housenib-1", "Recursive Casual", Arial, sans-serif');
  expect(out.checks).toBe(true);
});

test('the faces kept for the person\'s fonts pass the font validators', async ({ page }) => {
  await built(page);
  const faces = await page.evaluate(() => (window as unknown as W).__dx.keptFaces());
  expect(faces).toHaveLength(1);
  const dir = workDir();
  try {
    const file = write(dir, 'face.otf', faces[0].otf);
    const ots = run('ots-sanitize', [file, join(dir, 'clean.otf')]);
    expect(ots.status, ots.out).toBe(0);
    const ft = run('/usr/bin/python3', ['-c', 'import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\nprint(len(f.getGlyphOrder()), f["head"].unitsPerEm, 0x1D400 in f.getBestCmap())', file]);
    expect(ft.status, ft.out).toBe(0);
    expect(ft.out.trim()).toMatch(/^\d+ 1000 True$/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
