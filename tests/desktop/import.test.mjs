// The SVG import and the Drawings, Check and Unicode steps in the application's own
// engine: a dropped list read (in a worker) and placed, 400 white cut-outs and a stroked
// shape among them, the grid and panel drawn, a hostile file that never runs, a move to
// a Private Use code point.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, until, ORIGIN } from './harness.mjs';

const O = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 600 800"><path fill-rule="evenodd" d="M300 80 A220 320 0 1 1 299.9 80 Z M300 200 A100 200 0 1 1 299.9 200 Z"/></svg>';
const DOTS = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000">' + Array.from({ length: 400 }, (_, i) => {
  const x = (i % 20) * 50, y = Math.floor(i / 20) * 50;
  return `<rect x="${x}" y="${y}" width="40" height="40"/><circle cx="${x + 20}" cy="${y + 20}" r="8" fill="#fff"/>`;
}).join('') + '</svg>';
const STROKED = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000"><circle cx="500" cy="500" r="300" stroke="#000" stroke-width="100"/></svg>';
const HOSTILE = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000" onload="window.__pwned = 1"><script>window.__pwned = 2</script><rect x="100" y="260" width="400" height="500"/></svg>';

test('the import and steps 5 to 7 in the application', async () => {
  const { driver, quit } = await launch();
  try {
    await driver.manage().window().setRect({ width: 1400, height: 900 });
    await driver.get(`${ORIGIN}/studio.html?mode=studio`);
    await until(driver, 'return "KERNWELL" in window', 20000);
    await driver.executeScript(`
      sessionStorage.setItem('kernwell:launched', '1');
      document.getElementById('launch')?.remove();
      document.getElementById('modePicker')?.close?.();
      KERNWELL.go(0);`);
    const toast = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const [o, bad, dots, stroked] = [arguments[0], arguments[1], arguments[2], arguments[3]];
      const dt = new DataTransfer();
      dt.items.add(new File([dots], 'D.svg', { type: 'image/svg+xml' }));
      dt.items.add(new File([stroked], 'S.svg', { type: 'image/svg+xml' }));
      dt.items.add(new File([o], 'O.svg', { type: 'image/svg+xml' }));
      dt.items.add(new File([bad], 'A.svg', { type: 'image/svg+xml' }));
      dt.items.add(new File(['<svg'], 'B.svg', { type: 'image/svg+xml' }));
      dt.items.add(new File([o], 'Drawing 1.svg', { type: 'image/svg+xml' }));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
      const t = document.getElementById('toast');
      const check = () => (/^Added/.test(t.textContent) ? done(t.textContent) : setTimeout(check, 50));
      check();`, O, HOSTILE, DOTS, STROKED);
    assert.equal(toast, "Added 4 drawings. 1 file isn't a readable SVG.");
    // the tiles on screen draw their outlines a few at a time
    await until(driver, `return [79, 68, 83].every((cp) => document.querySelector('.dw-tile[data-cp="' + cp + '"] path'))`);
    const seen = await driver.executeScript(`return [KERNWELL.step(), document.querySelectorAll('.dw-tile.has').length,
      document.querySelector('.imp-wait-name')?.textContent, window.__pwned ?? null,
      document.querySelectorAll('main script, main [onload]').length,
      (document.querySelector('.dw-tile[data-cp="79"] path')?.getAttribute('d') ?? '').split('M').length - 1,
      (document.querySelector('.dw-tile[data-cp="68"] path')?.getAttribute('d') ?? '').split('M').length - 1]`);
    assert.deepEqual(seen, [5, 4, 'Drawing 1.svg', null, 0, 2, 800]);
    // the stroke widens the circle: 600 wide with its stroke of 100 is 700 (in a frame of 1000 units)
    const width = await driver.executeScript(`const xs = (document.querySelector('.dw-tile[data-cp="83"] path').getAttribute('d').match(/-?\\d+/g) ?? []).map(Number).filter((_, i) => i % 2 === 0);
      return Math.max(...xs) - Math.min(...xs);`);
    assert.equal(width, 700);

    // Check, then a move on Unicode that carries the drawing.
    await driver.executeScript('KERNWELL.go(6)');
    await until(driver, 'return document.querySelectorAll(".ck-count").length === 5');
    await driver.executeScript('KERNWELL.go(7)');
    await until(driver, 'return !!document.querySelector(\'.un-row[data-cp="79"] .un-cp\')');
    await driver.executeScript(`const f = document.querySelector('.un-row[data-cp="79"] .un-cp');
      f.value = 'U+E001'; f.dispatchEvent(new Event('change'));`);
    await until(driver, 'return document.getElementById("toast").textContent === "Moved to U+E001."');
    const moved = await driver.executeScript('const g = KERNWELL.state().glyphs; return [typeof g["57345"]?.svg, g["79"] ?? null]');
    assert.deepEqual(moved, ['string', null]);
  } finally {
    await quit();
  }
});
