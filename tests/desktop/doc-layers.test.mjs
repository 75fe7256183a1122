// The document's layers in the real application: three pictures added, one
// dragged with the pointer onto page 2 and snapped to its middle, sent behind
// the writing, and the PDF's page 2 showing the words' ink over the picture;
// and the window's top page never replaced by a blob address, while a frame
// still shows one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { Key } from 'selenium-webdriver';
import { launch, dataDir, until, ORIGIN } from './harness.mjs';
import { readPng } from '../pages/fixtures/doc-export/pictures.mjs';

const ready = (driver) => until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 30000);

test('three pictures, one dragged to page 2, snapped, sent behind the words: the PDF shows the ink over it', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  const { driver } = app;
  try {
    await driver.get(`${ORIGIN}/app/doc.html?new=letter`);
    await ready(driver);
    // Two pages of heavy words, so page 2's middle is covered by lines.
    await driver.executeScript(`
      const dt = new DataTransfer();
      dt.setData('text/plain', ('Ink over the picture, line after line of it. '.repeat(9) + '\\n\\n').repeat(26));
      document.getElementById('flow').focus();
      document.getElementById('flow').dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));`);
    await until(driver, 'return PimDoc.pages >= 2');
    const added = await driver.executeAsyncScript(`
      const done = arguments[0];
      (async () => {
        const files = [];
        for (const [i, colour] of ['#e0301e', '#1e8fe0', '#2ea043'].entries()) {
          const c = document.createElement('canvas');
          c.width = 300;
          c.height = 200;
          const g = c.getContext('2d');
          g.fillStyle = colour;
          g.fillRect(0, 0, 300, 200);
          const blob = await new Promise((r) => c.toBlob(r, 'image/png'));
          files.push(new File([blob], 'pic' + i + '.png', { type: 'image/png' }));
        }
        return PimDoc.addImages(files, { p: 0, x: 306, y: 396 });
      })().then(done, (e) => done(String(e)));`);
    assert.equal(added, 3);
    const ids = await driver.executeScript('return PimDoc.doc.layers.filter((l) => l.kind === "image").map((l) => l.id)');
    assert.equal(ids.length, 3);
    assert.equal(await driver.executeScript('return document.querySelectorAll(".lay[data-kind=image] img").length'), 3);
    assert.equal(await driver.executeScript('return document.querySelectorAll(".lay iframe, .lay object, .lay embed").length'), 0);

    // Zoom to one half, with both pages in view.
    for (let i = 0; i < 20; i++) {
      const z = await driver.executeScript('return PimDoc.zoom');
      if (Math.abs(z - 0.5) < 1e-6) break;
      await driver.executeScript(`document.getElementById(arguments[0]).click()`, z > 0.5 ? 'zoomOut' : 'zoomIn');
    }
    await driver.executeScript('const d = document.getElementById("desk"); d.scrollLeft = 0; d.scrollTop = 0;');
    assert.deepEqual(await driver.executeScript('return PimDoc.doc.layers.filter((l) => l.kind === "image").map((l) => l.p)'), [0, 0, 0]);
    // The last one added is on top, where the pointer presses.
    const first = ids[2];
    // From the picture's centre to page 2's middle, 2 screen pixels off (inside the 7-pixel snap).
    const path = await driver.executeScript(`
      const l = PimDoc.doc.layers.find((x) => x.id === arguments[0]);
      const r = document.querySelector('.lay[data-id="' + arguments[0] + '"]').getBoundingClientRect();
      const from = { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
      const step = parseFloat(document.querySelectorAll('#pages .pg')[1].style.left);
      const wantLeft = step + 306 - l.w / 2;
      const dx = (wantLeft - l.x) * PimDoc.zoom + 2;
      const dy = (396 - l.h / 2 - l.y) * PimDoc.zoom - 2;
      return { from, dx: Math.round(dx), dy: Math.round(dy) };`, first);
    const actions = driver.actions({ async: true });
    await actions
      .move({ x: path.from.x, y: path.from.y, origin: 'viewport' })
      .press()
      .move({ x: path.from.x + 6, y: path.from.y, origin: 'viewport', duration: 50 })
      .move({ x: path.from.x + Math.round(path.dx / 2), y: path.from.y + Math.round(path.dy / 2), origin: 'viewport', duration: 100 })
      .move({ x: path.from.x + path.dx, y: path.from.y + path.dy, origin: 'viewport', duration: 100 })
      .release()
      .perform();
    const moved = await driver.executeScript('return PimDoc.doc.layers.find((x) => x.id === arguments[0])', first);
    assert.equal(moved.p, 1);
    assert.equal(moved.x, 306 - moved.w / 2);
    assert.equal(moved.y, 396 - moved.h / 2);

    // Send backward until it is behind the writing, with the bar's button.
    await driver.executeScript('PimDoc.select(arguments[0])', first);
    for (let i = 0; i < 3; i++) {
      const behind = await driver.executeScript('const L = PimDoc.doc.layers; return L.findIndex((l) => l.id === arguments[0]) < L.findIndex((l) => l.kind === "flow")', first);
      if (behind) break;
      await driver.findElement({ id: 'layerDown' }).click();
    }
    assert.equal(await driver.executeScript('return !!document.querySelector("#under .lay[data-id=\\"" + arguments[0] + "\\"]")', first), true);

    const detail = await driver.executeAsyncScript(`
      const done = arguments[0];
      addEventListener('kernwell:exported', (e) => done(e.detail), { once: true });
      PimDoc.exportAs('pdf');`);
    assert.ok(!detail.error, detail.error);
    const pdf = readdirSync(saveDir).find((f) => f.endsWith('.pdf'));
    assert.ok(pdf, 'a PDF was saved');
    const out = join(root, 'page');
    execFileSync('pdftoppm', ['-f', '2', '-l', '2', '-r', '72', '-png', '-singlefile', join(saveDir, pdf), out]);
    const png = readPng(readFileSync(out + '.png'));
    // Inside the picture's box: green from the picture, and dark ink from the words drawn over it.
    let green = 0;
    let ink = 0;
    let inside = 0;
    const x0 = Math.ceil(moved.x) + 2;
    const y0 = Math.ceil(moved.y) + 2;
    for (let y = y0; y < moved.y + moved.h - 2; y++) {
      for (let x = x0; x < moved.x + moved.w - 2; x++) {
        const i = (y * png.w + x) * 4;
        const [r, g, b] = [png.px[i], png.px[i + 1], png.px[i + 2]];
        inside++;
        if (r < 90 && g > 130 && b < 110) green++;
        if (r < 90 && g < 90 && b < 90) ink++;
      }
    }
    assert.ok(green > inside * 0.3, `the picture shows (${green} of ${inside})`);
    assert.ok(ink > inside * 0.01, `the words' ink lies over it (${ink} of ${inside})`);

    // A look at the panel and the tools in the application's engine.
    await driver.executeScript('PimDoc.addShape("star", { p: 0, x: 300, y: 300 })');
    if (await driver.executeScript('return document.getElementById("lpanel").hidden')) await driver.findElement({ id: 'layersBtn' }).click();
    await until(driver, 'return !document.getElementById("lpanel").hidden && document.querySelectorAll("#lpList .lp-row").length >= 2');
    mkdirSync(join(import.meta.dirname, '../../test-results'), { recursive: true });
    writeFileSync(join(import.meta.dirname, '../../test-results/doc-layers-webkit.png'), Buffer.from(await driver.takeScreenshot(), 'base64'));
  } finally {
    await app.quit();
  }
});

test("a text layer typed with real keys; a blob address never replaces the window's page, a frame still shows one", async () => {
  const app = await launch();
  const { driver } = app;
  try {
    await driver.get(`${ORIGIN}/app/doc.html?new=letter`);
    await ready(driver);
    // T makes a text layer whose words take the keys; Return types a line break; Escape stops editing.
    // Escape leaves the writing, and the letter keys are tools.
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.actions().sendKeys('t').perform();
    await until(driver, 'return document.activeElement && document.activeElement.classList.contains("box-text")');
    await driver.actions().sendKeys('Hello', Key.ENTER, 'there').perform();
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    assert.deepEqual(await driver.executeScript('const l = PimDoc.doc.layers.find((x) => x.kind === "text"); return [l.t, document.querySelector(".lay.editing") === null]'), ['Hello\nthere', true]);
    const framed = await driver.executeAsyncScript(`
      const done = arguments[0];
      window.__stays = 'yes';
      const f = document.createElement('iframe');
      f.src = URL.createObjectURL(new Blob(['<p id="m">framed</p>'], { type: 'text/html' }));
      f.onload = () => done(f.contentDocument && f.contentDocument.getElementById('m') ? f.contentDocument.getElementById('m').textContent : null);
      document.body.append(f);
      setTimeout(() => done('timeout'), 5000);`);
    assert.equal(framed, 'framed');
    for (const [type, body] of [
      ['text/html', '<p>replaced</p>'],
      ['image/svg+xml', '<svg xmlns="http://www.w3.org/2000/svg"><script>localStorage.setItem("svg-ran", "1")</script></svg>'],
    ]) {
      await driver.executeScript('location.href = URL.createObjectURL(new Blob([arguments[1]], { type: arguments[0] }))', type, body);
      await new Promise((r) => setTimeout(r, 1500));
      assert.equal(await driver.executeScript('return window.__stays === "yes" && location.href.startsWith(arguments[0])', `${ORIGIN}/app/doc.html`), true, type);
    }
    assert.equal(await driver.executeScript('return localStorage.getItem("svg-ran")'), null);
  } finally {
    await app.quit();
  }
});
