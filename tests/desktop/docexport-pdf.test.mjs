// The PDF export in the application: a 20-page Letter document whose headings
// are set in a house font and whose body in a font the person drew, exported
// as PDF and PNG through the editor's own Export and saved through the host.
// The PDF passes qpdf, names its fonts as embedded subsets with a map back to
// the characters, gives every word in order to pdftotext, and draws as the
// PNG export does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { launch, dataDir, until, ORIGIN } from './harness.mjs';
import { readPng, compare } from '../pages/fixtures/doc-export/pictures.mjs';

const run = (cmd, args) => {
  const r = spawnSync(cmd, args, { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });
  return { status: r.status, out: `${r.stdout ?? ''}${r.stderr ?? ''}`, stdout: r.stdout ?? '' };
};

const pen = (...runs) => ({ hand: runs.map((pts) => ({ tool: 'pen', size: 80, pts })) });
const ring = (cx, cy, rx, ry, n = 18) => Array.from({ length: n + 1 }, (_, i) => [cx + rx * Math.cos((2 * Math.PI * i) / n), cy + ry * Math.sin((2 * Math.PI * i) / n)]);
const cp = (s) => s.codePointAt(0);

/** A few drawn letters, kerned (AV) and with an fi ligature. */
const HAND = {
  name: 'Test Hand',
  pid: 'phand',
  glyphs: {
    [cp('A')]: pen([[0, 0], [200, 700]], [[200, 700], [400, 0]], [[90, 260], [310, 260]]),
    [cp('V')]: pen([[0, 700], [200, 0]], [[200, 0], [400, 700]]),
    [cp('H')]: pen([[0, 0], [0, 700]], [[400, 0], [400, 700]], [[0, 350], [400, 350]]),
    [cp('O')]: pen(ring(250, 350, 230, 340)),
    [cp('f')]: pen([[60, 0], [60, 600], [100, 680], [200, 710], [260, 690]], [[0, 460], [200, 460]]),
    [cp('i')]: pen([[40, 0], [40, 470]], [[40, 640]]),
    [cp('n')]: pen([[0, 0], [0, 480]], [[0, 380], [100, 470], [250, 480], [320, 400], [320, 0]]),
    [cp('o')]: pen(ring(230, 240, 210, 240)),
    [cp('e')]: pen([[20, 250], [400, 250], [380, 380], [230, 480], [60, 400], [20, 240], [80, 60], [230, 0], [380, 60]]),
  },
  kern: [{ a: cp('A'), b: cp('V'), v: -80 }],
  ligs: [{ id: 'fi', seq: [cp('f'), cp('i')], g: pen([[60, 0], [60, 600], [100, 680], [200, 710], [300, 700]], [[0, 460], [300, 460]], [[300, 0], [300, 470]]) }],
};

const WORDS = ['one', 'fine', 'neon', 'info', 'AHA', 'effie', 'none', 'noon', 'fin', 'in', 'on', 'eon', 'OHO', 'nine', 'AVO', 'AVfine'];
const HEADINGS = ['quiet hours', 'notes on pens', 'a long night', 'the last page'];

/** A document of headings in the house font and paragraphs of the person's font, about twenty Letter pages. */
function record() {
  const flow = [];
  let seed = 11;
  for (let i = 0; i < 84; i++) {
    if (i % 15 === 0) flow.push({ s: 'heading', a: 'left', t: HEADINGS[(i / 15) % HEADINGS.length] });
    const words = [];
    for (let k = 0; k < 46; k++) {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      words.push(WORDS[(seed >>> 16) % WORDS.length]);
    }
    flow.push({ s: 'body', a: i % 4 === 3 ? 'justify' : 'left', t: words.join(' ') });
  }
  return {
    v: 2, id: 'dpdf20', name: 'Quiet hours', named: true, createdAt: 1, savedAt: 1, page: 'letter', paper: '#fffdf7', colors: [],
    styles: {
      title: { font: 'house:display', size: 36, lead: 1.1, after: 0.45, color: null },
      heading: { font: 'house:display', size: 24, lead: 1.2, after: 0.4, color: null },
      body: { font: 'mine:phand', size: 22, lead: 1.45, after: 0.6, color: '#2a2622' },
    },
    flow, layers: [{ id: 'flow', kind: 'flow' }],
  };
}

const EXPORT = `
  const done = arguments[arguments.length - 1];
  const kind = arguments[0];
  addEventListener('kernwell:exported', (e) => done(e.detail), { once: true });
  PimDoc.exportAs(kind);`;

test("a 20-page Letter in a house font and a person's font: the PDF is text in embedded subsets, in order, drawn as the PNG", async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  const { driver } = app;
  try {
    await driver.manage().setTimeouts({ script: 300000 });
    await driver.get(`${ORIGIN}/app/doc.html?id=none`);
    await until(driver, 'return "PimDocs" in window && "PimLibrary" in window');
    const doc = record();
    const put = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      PimLibrary.put(arguments[0]).then(() => PimDocs.put(arguments[1])).then(() => done(true), (e) => done(String(e)));`, HAND, doc);
    assert.equal(put, true);
    await driver.get(`${ORIGIN}/app/doc.html?id=${doc.id}`);
    await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 120000);
    const pages = await driver.executeScript('return PimDoc.pages');
    assert.ok(pages >= 20 && pages <= 22, `pages: ${pages}`);
    const pdfDone = await driver.executeAsyncScript(EXPORT, 'pdf');
    assert.equal(pdfDone.error, undefined, pdfDone.error);
    assert.equal(pdfDone.left, 0);
    const pngDone = await driver.executeAsyncScript(EXPORT, 'png');
    assert.equal(pngDone.error, undefined, pngDone.error);
    assert.deepEqual(readdirSync(saveDir).sort(), ['Quiet hours (PNG).zip', 'Quiet hours.pdf']);

    const pdf = join(saveDir, 'Quiet hours.pdf');
    const check = run('qpdf', ['--check', pdf]);
    assert.equal(check.status, 0, check.out);
    assert.doesNotMatch(check.out, /WARNING/);
    const info = run('pdfinfo', ['-enc', 'UTF-8', pdf]).out;
    assert.match(info, new RegExp(`^Pages:\\s+${pages}$`, 'm'));
    assert.match(info, /^Tagged:\s+yes$/m);
    assert.match(info, /^Title:\s+Quiet hours$/m);
    // Each font once, as a subset of the letters used, with its map back to the characters.
    const fonts = run('pdffonts', [pdf]).stdout.trim().split('\n').slice(2).map((l) => l.trim().split(/\s+/));
    assert.deepEqual(fonts.map((f) => [f[0].replace(/^[A-Z]{6}\+/, ''), f.slice(1, 8).join(' ')]).sort(), [
      ['PimDisplay', 'CID Type 0C Identity-H yes yes yes'],
      ['TestHand', 'CID Type 0C Identity-H yes yes yes'],
    ]);
    assert.ok(fonts.every((f) => /^[A-Z]{6}\+/.test(f[0])), 'subset names carry their tags');
    // Every word, in order, as the page shows it (the house font sets lowercase).
    const expected = doc.flow.flatMap((p) => (p.s === 'heading' ? p.t.toLowerCase() : p.t).split(/\s+/));
    const words = run('pdftotext', ['-enc', 'UTF-8', pdf, '-']).stdout.split(/\s+/).filter(Boolean);
    assert.equal(words.length, expected.length);
    assert.deepEqual(words, expected);
    // Drawn by a reader, the first, a middle and the last page are the PNG export's.
    const work = join(root, 'png');
    mkdirSync(work);
    assert.equal(run('unzip', ['-q', join(saveDir, 'Quiet hours (PNG).zip'), '-d', work]).status, 0);
    for (const k of [1, Math.ceil(pages / 2), pages]) {
      assert.equal(run('pdftoppm', ['-r', '300', '-png', '-f', String(k), '-l', String(k), '-singlefile', pdf, join(work, `ppm-${k}`)]).status, 0);
      const png = readPng(readFileSync(join(work, `Quiet hours ${k}.png`)));
      assert.deepEqual([png.w, png.h], [2550, 3300]);
      // A reader snaps each glyph of text to whole pixels: edges may sit half a pixel off, no further.
      const fromPdf = compare(readPng(readFileSync(join(work, `ppm-${k}.png`))), png, { reach: 1, fuzz: 80 });
      assert.ok(fromPdf.ratio < 0.002, `page ${k}: PDF against PNG ${JSON.stringify(fromPdf)}`);
    }
  } finally {
    await app.quit();
    if (process.env.KERNWELL_KEEP_EXPORTS) console.log(root); else rmSync(root, { recursive: true, force: true });
  }
});
