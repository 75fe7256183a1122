// The export engine in the application's own engine: the two-page fixture
// exported as PDF, SVG and PNG, saved through the host into the save folder,
// and the saved files checked by the validators and against each other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { launch, dataDir, until, ORIGIN } from './harness.mjs';
import { fixtureBundle } from '../pages/fixtures/doc-export/bundle.mjs';
import { readPng, compare } from '../pages/fixtures/doc-export/pictures.mjs';

const run = (cmd, args) => {
  const r = spawnSync(cmd, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  return { status: r.status, out: `${r.stdout ?? ''}${r.stderr ?? ''}` };
};

const EXPORT = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const X = window.PimDocExport;
    const dx = window.__dx;
    await dx.build(1);
    const o = dx.pageOptions();
    const load = (id) => dx.load(id);
    const saved = [];
    const forPdf = X.capture(dx.captureOptions());
    await X.prepare(forPdf.pages, { load, scale: 300 / 72, pdf: true });
    saved.push(await X.save('Quiet hours.pdf', await X.pdf(forPdf.pages, o)));
    const forSvg = X.capture(dx.captureOptions());
    await X.prepare(forSvg.pages, { load, scale: 0 });
    for (const p of forSvg.pages) saved.push(await X.save('Quiet hours ' + (p.index + 1) + '.svg', new Blob([X.svg(p, o)], { type: 'image/svg+xml' })));
    const forPng = X.capture(dx.captureOptions());
    await X.prepare(forPng.pages, { load, scale: 300 / 72 });
    for (const p of forPng.pages) saved.push(await X.save('Quiet hours ' + (p.index + 1) + '.png', await X.png(p, o, 300 / 72)));
    // Words read whole agree with every letter read on its own.
    const flat = (c) => c.pages.flatMap((p) => p.draws.flatMap((d) => d.runs || [])).map((r) => [r.page, r.text, Math.round(r.x * 100), Math.round(r.y * 100)].join(' '));
    const byChar = flat(X.capture({ ...dx.captureOptions(), byChar: true }));
    const disagree = flat(forPdf).filter((r, i) => r !== byChar[i]).concat(byChar.length === flat(forPdf).length ? [] : ['count']);
    const words = forPdf.pages.map((p) => p.draws.reduce((n, d) => n + (d.runs ? d.runs.length : 0), 0));
    // Each block's first word against the engine's own baseline, found by a mark of no size set after it.
    const baselines = [];
    const opts = dx.captureOptions();
    for (const item of opts.items) {
      if (item.kind !== 'text') continue;
      const t = document.createTreeWalker(item.el, NodeFilter.SHOW_TEXT).nextNode();
      if (!t || !t.data.trim()) continue;
      const first = X.capture({ ...opts, items: [item] }).pages.flatMap((p) => p.draws.flatMap((d) => d.runs))[0];
      const mark = document.createElement('span');
      mark.style.cssText = 'display:inline-block;width:0;height:0;vertical-align:baseline';
      t.parentNode.insertBefore(mark, t.splitText(t.data.indexOf(' ') < 0 ? t.data.length : t.data.indexOf(' ')));
      const y = (mark.getBoundingClientRect().top - opts.spread.getBoundingClientRect().top) / opts.zoom;
      mark.remove();
      item.el.normalize();
      baselines.push([first.text, first.y, y]);
    }
    return { saved, words, missing: forPdf.missing, baselines, disagree };
  })().then((ok) => done({ ok }), (e) => done({ error: String((e && e.message) || e) }));`;

test('export in the application: PDF, SVG and PNG saved through the host pass the validators and agree', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const { js, css } = await fixtureBundle();
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/licenses.html`);
    await until(driver, 'return document.readyState === "complete" && !!window.ostra');
    await driver.executeScript(`
      window.KERNWELL_HOUSE = { display: '/app/pim-display.otf', nib: '/app/pim-nib.otf', textura: '/app/pim-textura.otf' };
      const style = document.createElement('style');
      style.dataset.fixture = '';
      style.textContent = arguments[0];
      document.head.append(style);`, css);
    await driver.executeScript(js);
    await until(driver, 'return !!window.__dx && !!window.PimDocExport && !!window.PimDocFonts');
    await driver.manage().setTimeouts({ script: 120000 });
    const result = await driver.executeAsyncScript(EXPORT);
    assert.equal(result.error, undefined, result.error);
    const { saved, words, missing, baselines, disagree } = result.ok;
    assert.deepEqual(disagree, []);
    // The first page as the engine shows it, but where it shows characters in the fallback face.
    // each save answers with the name the host wrote
    assert.deepEqual(saved, ['Quiet hours.pdf', 'Quiet hours 1.svg', 'Quiet hours 2.svg', 'Quiet hours 1.png', 'Quiet hours 2.png']);
    assert.ok(words[0] > 100 && words[1] >= 6, `words on the pages: ${words}`);
    // The characters the fonts have no drawing for are drawn from the stand-in faces: nothing is left out.
    assert.deepEqual(missing, []);
    assert.deepEqual(baselines.map((b) => b[0]), ['Quiet', 'one', 'one', 'fi\u{1D400}ne', 'a']);
    for (const [word, y, engine] of baselines) assert.ok(Math.abs(y - engine) < 0.75, `${word}: baseline ${y} where the engine has ${engine}`);
    assert.deepEqual(readdirSync(saveDir).sort(), ['Quiet hours 1.png', 'Quiet hours 1.svg', 'Quiet hours 2.png', 'Quiet hours 2.svg', 'Quiet hours.pdf']);

    const pdf = join(saveDir, 'Quiet hours.pdf');
    const check = run('qpdf', ['--check', pdf]);
    assert.equal(check.status, 0, check.out);
    assert.doesNotMatch(check.out, /WARNING/);
    const info = run('pdfinfo', ['-enc', 'UTF-8', pdf]).out;
    assert.match(info, /^Title:\s+Quiet hours — Ωμέγα$/m);
    assert.match(info, /^Page size:\s+612 x 792 pts/m);
    const fonts = run('pdffonts', [pdf]).out.trim().split('\n').slice(2).map((l) => l.trim().split(/\s+/));
    assert.deepEqual(fonts.map((f) => [f[0].replace(/^[A-Z]{6}\+/, ''), f.slice(1, 8).join(' ')]).sort(), [
      ['DejaVuSans', 'CID Type 0C Identity-H yes yes yes'],
      ['PimDisplay', 'CID Type 0C Identity-H yes yes yes'],
      ['PimNib', 'CID Type 0C Identity-H yes yes yes'],
      ['RecursiveCasual', 'CID Type 0C Identity-H yes yes yes'],
      ['TestHand', 'CID Type 0C Identity-H yes yes yes'],
    ]);
    for (const k of [1, 2]) {
      const svg = join(saveDir, `Quiet hours ${k}.svg`);
      const rsvg = run('rsvg-convert', ['-w', '2550', '-h', '3300', '-o', join(root, `rsvg-${k}.png`), svg]);
      assert.equal(rsvg.status, 0, rsvg.out);
      assert.equal(run('pdftoppm', ['-r', '300', '-png', '-f', String(k), '-l', String(k), '-singlefile', pdf, join(root, `ppm-${k}`)]).status, 0);
      const png = readPng(readFileSync(join(saveDir, `Quiet hours ${k}.png`)));
      assert.deepEqual([png.w, png.h], [2550, 3300]);
      // A reader snaps each glyph of text to whole pixels: edges may sit half a pixel off, no further.
      const fromPdf = compare(readPng(readFileSync(join(root, `ppm-${k}.png`))), png, { reach: 1, fuzz: 80 });
      const fromSvg = compare(readPng(readFileSync(join(root, `rsvg-${k}.png`))), png, { reach: 2 });
      assert.ok(fromPdf.ratio < 0.002, `page ${k}: PDF against PNG ${JSON.stringify(fromPdf)}`);
      assert.ok(fromSvg.ratio < 0.002, `page ${k}: SVG against PNG ${JSON.stringify(fromSvg)}`);
    }
  } finally {
    await app.quit();
    rmSync(root, { recursive: true, force: true });
  }
});
