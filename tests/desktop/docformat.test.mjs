// The document editor's format bar in the real application: the page menu
// turns a Letter into a Poster (the body's 12 becomes 40.8 and the PDF's page
// is 1296 by 1728), the style buttons keep the writing's selection, and a look
// at the bar, the font menu, the colour pop-over, the page menu and the
// missing-character pop-over.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { launch, dataDir, until, ORIGIN, ROOT } from './harness.mjs';

const shots = join(ROOT, 'docs/doc');

/** A picture of the application's window, taken from the X display (the driver's screenshot can stall while a pop-up is open). */
async function shot(driver, name) {
  mkdirSync(shots, { recursive: true });
  await driver.executeAsyncScript('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
  const { width, height } = await driver.manage().window().getRect();
  execFileSync('ffmpeg', ['-loglevel', 'error', '-f', 'x11grab', '-video_size', `${width}x${height}`, '-i', process.env.DISPLAY, '-frames:v', '1', '-y', join(shots, `format-app-${name}.png`)]);
}

const click = async (driver, css) => (await driver.findElement(By.css(css))).click();

test('Letter to Poster through the page menu, a PDF of the poster, and a look at the bar and its pop-ups', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  const { driver } = app;
  try {
    await driver.manage().window().setRect({ x: 0, y: 0, width: 1280, height: 800 });
    await driver.get(`${ORIGIN}/app/doc.html?new=letter`);
    await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 30000);
    const flow = await driver.findElement(By.id('flow'));
    await flow.sendKeys('Posters by hand жи');
    // select "Posters" and make it a Title with the bar; the selection stays
    await driver.executeScript(`
      const t = document.querySelector('#flow p').firstChild;
      getSelection().setBaseAndExtent(t, 0, t, 7);`);
    await click(driver, '#styleSeg [data-style="title"]');
    assert.deepEqual(await driver.executeScript('return [PimDoc.doc.flow[0].s, getSelection().toString().toLowerCase(), document.activeElement.id]'), ['title', 'posters', 'flow']);
    await until(driver, 'return document.getElementById("missing").textContent === "2 characters have no drawing"', 5000);
    await shot(driver, 'bar');

    await click(driver, '#fontBtn');
    await until(driver, 'return !document.getElementById("fontMenu").hidden && document.querySelectorAll("#fontMenu [data-font]").length === 3');
    await shot(driver, 'font-menu');
    await click(driver, '#fontBtn');

    await click(driver, '#textColor');
    await until(driver, 'return !document.getElementById("colorPop").hidden');
    await shot(driver, 'color-pop');
    await click(driver, '#colorPop [data-color="#3e63dd"]');
    assert.equal(await driver.executeScript('return PimDoc.doc.styles.title.color'), '#3e63dd');

    await click(driver, '#missing');
    await until(driver, 'return !document.getElementById("missingPop").hidden');
    assert.equal(await driver.executeScript('return document.querySelector("#missingPop .fmiss").textContent'), 'Pim Display has no drawing for ж и');
    await shot(driver, 'missing');
    await click(driver, '#missing');

    await click(driver, '#pageBtn');
    await until(driver, 'return !document.getElementById("pageMenu").hidden');
    await shot(driver, 'page-menu');
    await click(driver, '#pageMenu [data-pagekind="poster"]');
    await until(driver, 'return PimDoc.doc.page === "poster"');
    assert.deepEqual(await driver.executeScript('const s = PimDoc.doc.styles; return [s.body.size, s.title.size, document.getElementById("pageName").textContent]'), [40.8, 122.4, 'Poster']);
    await until(driver, 'return document.getElementById("saved").textContent === "Saved"');

    await driver.executeAsyncScript(`
      const done = arguments[0];
      addEventListener('kernwell:exported', (e) => done(e.detail), { once: true });
      PimDoc.exportAs('pdf');`);
    const files = readdirSync(saveDir);
    assert.equal(files.length, 1);
    const pdf = join(saveDir, files[0]);
    execFileSync('qpdf', ['--check', pdf]);
    const info = execFileSync('pdfinfo', ['-box', pdf], { encoding: 'utf8' });
    assert.match(info, /MediaBox:\s+0\.00\s+0\.00\s+1296\.00\s+1728\.00/);
  } finally {
    await app.quit();
  }
});
