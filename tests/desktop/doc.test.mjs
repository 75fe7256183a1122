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
import { launch, dataDir, until, ORIGIN } from './harness.mjs';

async function openShell(driver) {
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
  await driver.executeScript('localStorage.setItem("kernwell:desktop:welcomed", "1")');
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
}

/** The key of the document tab now active. */
const activeDoc = (driver) => until(driver, 'const t = PimTabs.list().find((t) => t.active && t.kind === "doc" && t.id); return t && t.key', 20000);

async function inFrame(driver, key, fn) {
  await until(driver, `return !!document.querySelector('#frames iframe[data-tab="${key}"]')`);
  await driver.switchTo().frame(await driver.findElement(By.css(`#frames iframe[data-tab="${key}"]`)));
  try {
    await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 30000);
    return await fn();
  } finally {
    await driver.switchTo().defaultContent();
  }
}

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
    await inFrame(driver, again, async () => {
      assert.deepEqual(await flowOf(driver), before.flow);
      assert.equal(await driver.executeScript('return PimDoc.pages'), before.pages);
      await until(driver, 'return PimDocs.get(PimDoc.doc.id).then((r) => r && typeof r.thumb === "string" && r.thumb.startsWith("data:image/png"))', 20000);

      for (const kind of ['pdf', 'png', 'svg']) {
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
    const fonts = execFileSync('pdffonts', [pdf], { encoding: 'utf8' }).trim().split('\n');
    assert.equal(fonts.length, 2, 'a PDF of outlines names no fonts');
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
