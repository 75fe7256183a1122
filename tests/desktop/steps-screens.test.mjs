// The name, style, characters, lines, spacing, kerning, features, family, details,
// and try and download screens in the application's own engine: each drawn without
// a page error, a pair added, the family rows set in their styles, and a new font
// started after the open one is kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, until, ORIGIN } from './harness.mjs';

const pen = (...strokes) => ({ hand: strokes.map((pts) => ({ tool: 'pen', size: 70, angle: 30, pts })) });
const GLYPHS = {
  65: pen([[60, 0], [300, 700], [540, 0]], [[150, 250], [450, 250]]),
  86: pen([[40, 700], [300, 0], [560, 700]]),
  72: pen([[80, 0], [80, 700]], [[460, 0], [460, 700]], [[80, 360], [460, 360]]),
  110: pen([[80, 0], [80, 500]], [[80, 380], [200, 500], [380, 480], [420, 380], [420, 0]]),
  111: pen([[240, 0], [60, 250], [240, 500], [420, 250], [240, 0]]),
};

test('the set-up and finishing screens in the application', async () => {
  const { driver, quit } = await launch();
  try {
    await driver.manage().window().setRect({ width: 1400, height: 900 });
    await driver.get(`${ORIGIN}/studio.html`);
    await until(driver, 'return "KERNWELL" in window', 20000);
    await driver.executeScript(`
      window.__errors = [];
      window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
      window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));
      sessionStorage.setItem('kernwell:launched', '1');
      document.getElementById('launch')?.remove();
      document.getElementById('modePicker')?.close?.();
      window.KERNWELL_STEPS = undefined;
      KERNWELL.load(JSON.stringify({ ...KERNWELL.blank(), name: 'Desk Hand', glyphs: arguments[0] }));`, GLYPHS);
    for (const k of [0, 1, 2, 3, 8, 9, 10, 11, 12, 13]) {
      await driver.executeScript(`KERNWELL.go(${k})`);
      await until(driver, `return document.querySelector('section.kstep.on')?.dataset.step === '${k}' && document.querySelector('section.kstep.on').children.length > 0`);
    }
    // Kerning by Enter, then the family rows in every style.
    await driver.executeScript('KERNWELL.go(9)');
    await driver.executeScript(`const i = document.getElementById('kernIn'); i.value = 'AV';
      i.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`);
    await until(driver, 'return document.getElementById("kernHead")?.textContent === "1 pair"');
    await driver.executeScript('KERNWELL.go(11)');
    const rows = await driver.executeScript(`return [...document.querySelectorAll('#famRows .famRow')].map((r) => [r.dataset.style, (r.querySelector('path')?.getAttribute('d') ?? '').length > 100])`);
    assert.deepEqual(rows, [['400', true], ['400i', true], ['700', true], ['700i', true]]);
    // The preview font reaches the try text.
    await driver.executeScript('KERNWELL.go(13)');
    await until(driver, 'return document.getElementById("tryText").style.fontFamily.includes("FB Preview")', 20000);
    const summary = await driver.executeScript('return document.getElementById("trySummary").textContent');
    assert.match(summary, /^Desk Hand: 4 styles \(Regular, Italic, Bold, Bold Italic\)\./);
    // A new font keeps this one in the library first.
    await driver.executeScript('const b = document.getElementById("tryNew"); b.click(); b.click();');
    await until(driver, 'return document.getElementById("toast").textContent === "Desk Hand is kept in Your fonts."', 10000);
    const after = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      PimLibrary.all().then((l) => done([KERNWELL.state().name, KERNWELL.step(), l.map((r) => r.name).includes('Desk Hand'), window.__errors]));`);
    assert.deepEqual(after, ['', 0, true, []]);
  } finally {
    await quit();
  }
});
