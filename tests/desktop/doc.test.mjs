// The document editor in the real application: a new Letter document opened
// from the tab shell, three pages and a break typed with real keys, the tab
// closed and opened again (same writing and page count, a thumbnail kept for
// home's card); an empty unnamed document gone when its tab closes; and the
// PDF, PNG and SVG exports saved into the save folder and checked by qpdf,
// pdffonts, pdftoppm, rsvg-convert and the PNG's own size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { launch, dataDir, until, ORIGIN, applicationPid } from './harness.mjs';
import { openShell, activeDoc, inFrame } from './doc-tabs.mjs';
import { headingFlow, mixedFlow, RUN_ENDS_KEPT } from '../pages/fixtures/doc-keep/keep.mjs';

const flowOf = (driver) => driver.executeScript('return PimDoc.doc.flow.map((p) => p.s === "break" ? "|" : p.s + ":" + p.t.length)');

test('a new Letter document: three pages and a break typed, closed and opened again, and its exports', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  const { driver } = app;
  try {
    await openShell(driver);
    await driver.executeScript('PimTabs.open({ kind: "doc", page: "letter" })');
    const key = await activeDoc(driver);
    const id = key.slice(2);
    let before;
    await inFrame(driver, key, async () => {
      const flow = await driver.findElement(By.id('flow'));
      await flow.sendKeys('Letters by hand', Key.ENTER);
      // Three pages of words, typed as keys, then a page break and a last line.
      await driver.executeScript(`
        const dt = new DataTransfer();
        dt.setData('text/plain', ('Every page runs on by itself while the words are typed. '.repeat(12) + '\\n\\n').repeat(14));
        document.getElementById('flow').dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));`);
      await flow.sendKeys(Key.chord(Key.CONTROL, Key.ENTER), 'The last page.');
      await until(driver, 'return PimDoc.pages >= 4');
      before = { flow: await flowOf(driver), pages: await driver.executeScript('return PimDoc.pages') };
      await until(driver, 'return document.getElementById("saved").textContent === "Saved"');
    });
    assert.ok(before.flow.includes('|'));
    await driver.executeScript('return PimTabs.close("doc", arguments[0])', id);
    await until(driver, `return !PimTabs.isOpen("doc", "${id}")`);
    const rec = await driver.executeAsyncScript('PimDocs.get(arguments[0]).then(arguments[1])', id);
    assert.equal(rec.pageCount, before.pages);
    await driver.executeScript('PimTabs.open({ kind: "doc", id: arguments[0] })', id);
    const again = await activeDoc(driver);
    let words;
    await inFrame(driver, again, async () => {
      assert.deepEqual(await flowOf(driver), before.flow);
      assert.equal(await driver.executeScript('return PimDoc.pages'), before.pages);
      await until(driver, 'return PimDocs.get(PimDoc.doc.id).then((r) => r && typeof r.thumb === "string" && r.thumb.startsWith("data:image/png"))', 20000);
      // The PDF's export goes behind home as soon as it has begun to read the pages.
      words = await driver.executeScript('return PimDoc.captureAll().pages.map((p) => p.draws.reduce((n, d) => n + (d.runs ? d.runs.length : 0), 0))');
      await driver.executeScript(`
        const dx = PimDocExport;
        const pdf = dx.pdf.bind(dx);
        dx.pdf = (ps, o) => { window.__words = ps.map((p) => p.draws.reduce((n, d) => n + (d.runs ? d.runs.length : 0), 0)); return pdf(ps, o); };
        window.__exported = null;
        addEventListener('kernwell:exported', (e) => (window.__exported = e.detail), { once: true });
        PimDoc.exportAs('pdf');
        parent.PimTabs.activate('home');`);
    });
    await new Promise((r) => setTimeout(r, 1500));
    await driver.executeScript('PimTabs.activate(arguments[0])', again);
    await inFrame(driver, again, async () => {
      await until(driver, 'return !!window.__exported', 60000);
      // It waited for its tab and read every word of every page.
      assert.deepEqual(await driver.executeScript('return window.__words'), words);
      for (const kind of ['png', 'svg']) {
        await driver.executeAsyncScript(`
          const done = arguments[1];
          addEventListener('kernwell:exported', (e) => done(e.detail), { once: true });
          PimDoc.exportAs(arguments[0]);`, kind);
      }
    });
    const files = readdirSync(saveDir).sort();
    assert.deepEqual(files, ['Letters by hand (PNG).zip', 'Letters by hand (SVG).zip', 'Letters by hand.pdf']);
    const pdf = join(saveDir, 'Letters by hand.pdf');
    execFileSync('qpdf', ['--check', pdf]);
    const fonts = execFileSync('pdffonts', [pdf], { encoding: 'utf8' }).trim().split('\n').slice(2);
    assert.ok(fonts.length >= 1 && fonts.every((f) => /^[A-Z]{6}\+\S+\s+CID Type 0C\s+Identity-H\s+yes\s+yes\s+yes/.test(f)), `the fonts, embedded subsets: ${fonts}`);
    const work = join(root, 'unzipped');
    mkdirSync(work);
    execFileSync('unzip', ['-q', join(saveDir, 'Letters by hand (PNG).zip'), '-d', work]);
    execFileSync('unzip', ['-q', join(saveDir, 'Letters by hand (SVG).zip'), '-d', work]);
    const png = readFileSync(join(work, 'Letters by hand 1.png'));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [2550, 3300]);
    execFileSync('rsvg-convert', ['-o', join(work, 'svg1.png'), join(work, 'Letters by hand 1.svg')]);
    execFileSync('pdftoppm', ['-r', '300', '-f', '1', '-l', '1', '-png', pdf, join(work, 'pdf')]);
    const fromPdf = readdirSync(work).find((f) => f.startsWith('pdf'));
    const raster = readFileSync(join(work, fromPdf));
    assert.deepEqual([raster.readUInt32BE(16), raster.readUInt32BE(20)], [2550, 3300]);
  } finally {
    await app.quit();
  }
});

test('an empty unnamed new document is gone when its tab closes', async () => {
  const root = dataDir();
  const app = await launch({ data: join(root, 'app') });
  const { driver } = app;
  try {
    await openShell(driver);
    await driver.executeScript('PimTabs.open({ kind: "doc", page: "letter" })');
    const key = await activeDoc(driver);
    const id = key.slice(2);
    await inFrame(driver, key, () => until(driver, 'return document.getElementById("saved").textContent === "Saved"'));
    await driver.executeScript('return PimTabs.close("doc", arguments[0])', id);
    await until(driver, `return !PimTabs.isOpen("doc", "${id}")`);
    assert.equal(await driver.executeAsyncScript('PimDocs.get(arguments[0]).then(arguments[1])', id), null);
  } finally {
    await app.quit();
  }
});

test('words typed just before the application quits are there after a restart', async () => {
  const data = join(dataDir(), 'app');
  const words = ' and these words, typed just before the window went';
  let id;
  let app = await launch({ data });
  try {
    await openShell(app.driver);
    await app.driver.executeScript('PimTabs.open({ kind: "doc", page: "letter" })');
    const key = await activeDoc(app.driver);
    id = key.slice(2);
    await inFrame(app.driver, key, async () => {
      const flow = await app.driver.findElement(By.id('flow'));
      await flow.sendKeys('Kept');
      await until(app.driver, 'return document.getElementById("saved").textContent === "Saved"');
      // Typed, then the quit asked for at once: well inside the wait before the editor saves by itself.
      await flow.sendKeys(words);
    });
    const pid = applicationPid(data);
    assert.ok(pid, 'the application runs');
    process.kill(pid, 'SIGTERM');
    const end = Date.now() + 30000;
    while (Date.now() < end && applicationPid(data)) await new Promise((r) => setTimeout(r, 100));
    assert.equal(applicationPid(data), null, 'the application quits');
  } finally {
    await app.quit();
  }
  app = await launch({ data });
  try {
    await app.driver.get(`${ORIGIN}/app/doc.html?id=${id}`);
    await until(app.driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 30000);
    assert.deepEqual(await app.driver.executeScript('return PimDoc.doc.flow.map((p) => p.t)'), ['Kept' + words]);
  } finally {
    await app.quit();
  }
});

// Every paragraph's first and last line (page units) in the writing's runs, and
// in one block of columns holding copies of the same paragraphs (keep marks
// and all): the runs must read as that one block.
const SAME_AS_ONE_BLOCK = `
  PimDoc.captureAll();
  const el = document.getElementById('flow');
  const z = PimDoc.zoom;
  const sp = document.getElementById('spread').getBoundingClientRect();
  const ends = (root) => Array.from(root.querySelectorAll('p')).map((p) => {
    const r = document.createRange();
    r.selectNodeContents(p);
    const rs = Array.from(p.classList.contains('s-break') ? p.getClientRects() : r.getClientRects()).filter((x) => x.height > 0 || p.classList.contains('s-break'));
    const a = rs[0], b = rs[rs.length - 1];
    return [a.left, a.top, b.left, b.top].map((v, k) => Math.round((v - (k % 2 ? sp.top : sp.left)) / z)).join(' ');
  });
  const runs = ends(el);
  const one = el.cloneNode(false);
  for (const p of el.querySelectorAll('p')) one.append(p.cloneNode(true));
  const cs = getComputedStyle(el);
  Object.assign(one.style, { columnWidth: cs.getPropertyValue('--colw'), columnGap: cs.getPropertyValue('--colgap'), columnCount: String(PimDoc.pages), columnFill: 'auto' });
  el.id = 'flowRuns';
  one.id = 'flow';
  el.after(one);
  const block = ends(one);
  one.remove();
  el.id = 'flow';
  return { runs, block, count: el.children.length, pages: PimDoc.pages, marks: el.querySelectorAll('p.kb').length };`;

test('the writing laid out in runs reads as one block of columns, with headings kept with what follows, before and after edits', async () => {
  const app = await launch();
  const { driver } = app;
  try {
    const flow = mixedFlow();
    await driver.get(`${ORIGIN}/app/doc.html?id=none`);
    await until(driver, 'return "PimDocs" in window');
    await driver.executeAsyncScript('PimDocs.put(arguments[0]).then(() => arguments[1](true))', { v: 2, id: 'druns', name: 'Runs', named: true, page: 'letter', layers: [{ id: 'flow', kind: 'flow' }], flow });
    await driver.get(`${ORIGIN}/app/doc.html?id=druns`);
    await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 30000);
    const first = await driver.executeScript(SAME_AS_ONE_BLOCK);
    assert.ok(first.count > 5 && first.pages > 10, `runs ${first.count}, pages ${first.pages}`);
    assert.deepEqual(first.runs, first.block);
    // A heading's keeping with what follows shows: every heading's last line is on the page of the next paragraph's first.
    const KEPT = `
      const ps = Array.from(document.querySelectorAll('#flow p'));
      const left = (p, last) => { const r = document.createRange(); r.selectNodeContents(p); const rs = r.getClientRects(); return Math.floor((rs[last ? rs.length - 1 : 0].left - document.getElementById('spread').getBoundingClientRect().left) / PimDoc.zoom / 649); };
      return ps.every((p, i) => !p.classList.contains('s-heading') || !ps[i + 1] || ps[i + 1].classList.contains('s-break') || left(p, true) === left(ps[i + 1], false));`;
    assert.equal(await driver.executeScript(KEPT), true);
    // Lines added early on, a split, a page break and a merge further on: the later runs follow.
    const flowEl = await driver.findElement(By.id('flow'));
    await driver.executeScript('const p = document.querySelectorAll("#flow p")[2]; document.getElementById("flow").focus(); getSelection().collapse(p.firstChild, p.firstChild.data.length);');
    await driver.actions().sendKeys(' and more words to push every line after it further down the pages', Key.ENTER, 'A new paragraph').perform();
    await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.ENTER).keyUp(Key.CONTROL).perform();
    await driver.executeScript('const p = document.querySelectorAll("#flow p")[40]; getSelection().collapse(p.firstChild, 0);');
    await driver.actions().sendKeys(Key.BACK_SPACE).perform();
    assert.ok(flowEl);
    await until(driver, 'return PimDoc.doc.flow.length === 72');
    await new Promise((r) => setTimeout(r, 600));
    const after = await driver.executeScript(SAME_AS_ONE_BLOCK);
    assert.deepEqual(after.runs, after.block);
    // Still kept after the edits far earlier moved the headings on.
    assert.equal(await driver.executeScript(KEPT), true);
  } finally {
    await app.quit();
  }
});

test('a heading that ends one run of paragraphs at a column foot goes on with the next run\'s first paragraph', async () => {
  const app = await launch();
  const { driver } = app;
  try {
    await driver.get(`${ORIGIN}/app/doc.html?id=none`);
    await until(driver, 'return "PimDocs" in window');
    // Documents of long headings until one has a heading last in its run that had to move: the
    // paragraph it keeps with is laid out in the next run, where this engine's own keeping cannot reach.
    let found = 0;
    for (let seed = 1; seed <= 40 && !found; seed++) {
      await driver.executeAsyncScript('PimDocs.put(arguments[0]).then(() => arguments[1](true))', { v: 2, id: 'dk' + seed, name: 'Keep', named: true, page: 'letter', layers: [{ id: 'flow', kind: 'flow' }], flow: headingFlow(seed) });
      await driver.get(`${ORIGIN}/app/doc.html?id=dk${seed}`);
      await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 30000);
      found = await driver.executeScript(RUN_ENDS_KEPT);
      assert.ok(found >= 0, `seed ${seed}: a heading last in its run is on another page than what follows`);
    }
    assert.ok(found > 0, 'no document had a heading ending a run at a column foot');
  } finally {
    await app.quit();
  }
});
