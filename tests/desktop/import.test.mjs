// The SVG import and the Drawings, Check and Unicode steps in the application's own
// engine: a dropped list read and placed, the grid and panel drawn, a hostile file
// that never runs, a move to a Private Use code point.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, until, ORIGIN } from './harness.mjs';

const O = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 600 800"><path fill-rule="evenodd" d="M300 80 A220 320 0 1 1 299.9 80 Z M300 200 A100 200 0 1 1 299.9 200 Z"/></svg>';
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
      const [o, bad] = [arguments[0], arguments[1]];
      const dt = new DataTransfer();
      dt.items.add(new File([o], 'O.svg', { type: 'image/svg+xml' }));
      dt.items.add(new File([bad], 'A.svg', { type: 'image/svg+xml' }));
      dt.items.add(new File(['<svg'], 'B.svg', { type: 'image/svg+xml' }));
      dt.items.add(new File([o], 'Drawing 1.svg', { type: 'image/svg+xml' }));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
      const t = document.getElementById('toast');
      const check = () => (/^Added/.test(t.textContent) ? done(t.textContent) : setTimeout(check, 50));
      check();`, O, HOSTILE);
    assert.equal(toast, 'Added 2 drawings. 1 file has no filled shapes.');
    const seen = await driver.executeScript(`return [KERNWELL.step(), document.querySelectorAll('.dw-tile.has').length,
      document.querySelector('.imp-wait-name')?.textContent, window.__pwned ?? null,
      document.querySelectorAll('main script, main [onload]').length,
      (document.querySelector('.dw-tile[data-cp="79"] path')?.getAttribute('d') ?? '').split('M').length - 1]`);
    assert.deepEqual(seen, [5, 2, 'Drawing 1.svg', null, 0, 2]);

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
