// The drawing toolbar and the shapes tool in the application's own engine, driven
// with WebKitWebDriver's real pointer and keys: the pill holds the engine's
// controls, holding Space writes, and a clicked shape is kept on its own letter
// when the letter changes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import { launch, until, ORIGIN } from './harness.mjs';

const AT = `
  const [x, y] = arguments;
  const svg = document.querySelector('#canvasBox svg');
  const r = svg.getBoundingClientRect();
  const vb = svg.viewBox.baseVal;
  const s = Math.min(r.width / vb.width, r.height / vb.height);
  return [Math.round(r.left + (r.width - vb.width * s) / 2 + (x - vb.x) * s), Math.round(r.top + (r.height - vb.height * s) / 2 + (-y - vb.y) * s)];`;

test('the toolbar, Space writing and a kept shape in the application', async () => {
  const { driver, quit } = await launch();
  try {
    await driver.manage().window().setRect({ width: 1400, height: 900 });
    await driver.get(`${ORIGIN}/studio.html?mode=sketch`);
    await until(driver, 'return "KERNWELL" in window && "PimShapes" in window && "PimGuides" in window', 20000);
    await driver.executeScript(`
      sessionStorage.setItem('kernwell:launched', '1');
      const K = window.KERNWELL;
      Object.assign(K.state().draw, { cp: 65, tool: 'pen', size: 40, smooth: 0, trace: false });
      document.getElementById('launch')?.remove();
      document.getElementById('modePicker')?.close?.();
      K.go(4);
      K.setTool('pen');`);
    await until(driver, 'return !!document.querySelector("#dPill #dPrev") && !!document.querySelector("#dPill #dUndo")');
    const ids = await driver.executeScript(`return ['dPrev','dNext','dUndo','dRedo','dClear','dSize','dSmooth'].map((id) => document.querySelectorAll('#' + id).length)`);
    assert.deepEqual(ids, [1, 1, 1, 1, 1, 1, 1]);

    // hold Space over the frame and move: one stroke; letting go lifts (the application's
    // desktop layer holds Space back for 130 ms before the pen goes down, so the hold comes first)
    const box = await driver.findElement(By.id('canvasBox'));
    const [ax, ay] = await driver.executeScript(AT, 150, 200);
    const [bx, by] = await driver.executeScript(AT, 600, 450);
    const rect = await box.getRect();
    const rel = (x, y) => ({ origin: box, x: Math.round(x - rect.x - rect.width / 2), y: Math.round(y - rect.y - rect.height / 2) });
    await driver.actions().move(rel(ax, ay)).keyDown(Key.SPACE).pause(400).move({ ...rel(bx, by), duration: 300 }).keyUp(Key.SPACE).move({ ...rel(bx, ay), duration: 200 }).perform();
    const strokes = await driver.executeScript('return KERNWELL.hand().map((s) => [s.pts.length, Math.max(...s.pts.map((p) => p[0]))])');
    assert.equal(strokes.length, 1);
    assert.ok(strokes[0][0] > 5, `points: ${strokes[0][0]}`);
    assert.ok(strokes[0][1] > 560, `reached x ${strokes[0][1]}`);
    assert.equal(await driver.executeScript('return document.getElementById("canvasBox").hasAttribute("data-inking")'), false);

    // a click with the shapes tool, then Next: the square stays on A
    await driver.findElement(By.css('#dPill [data-tool="shape"]')).click();
    const [cx, cy] = await driver.executeScript(AT, 400, 300);
    await driver.actions().move(rel(cx, cy)).click().perform();
    await until(driver, 'return document.querySelectorAll(".dShapeUI rect.shp-handle").length === 8');
    await driver.findElement(By.id('dNext')).click();
    const kept = await driver.executeScript(`const h = KERNWELL.state().glyphs['65'].hand; return [h.length, h[1].kind, h[1].poly.length, KERNWELL.drawingCp()]`);
    assert.deepEqual(kept, [2, 'rect', 4, 66]);

    // a tray opens on the pill and Escape closes it
    await driver.findElement(By.id('dMoreBtn')).click();
    assert.equal(await driver.executeScript('return document.getElementById("dPill").dataset.tray'), 'more');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await until(driver, 'return !document.getElementById("dPill").dataset.tray');
  } finally {
    await quit();
  }
});
