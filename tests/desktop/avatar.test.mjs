// Faces in the real application, with no network at all: the profile draws the
// person's face, an open family draws a face in its own letters from inside the
// executable, and a face made and saved in the maker is the face after a reload.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { launch, until, ORIGIN, ROOT, BINARY } from './harness.mjs';

let app;
before(async () => {
  app = await launch({ binary: join(ROOT, 'tests/desktop/offline-host.mjs'), env: { KERNWELL_OFFLINE_BINARY: BINARY } });
});
after(async () => {
  await app?.quit();
});

/** The ink on the profile's face: how many of its canvas's pixels are darker than the paper. */
const INKED = `
  const c = document.querySelector('#pfFace canvas');
  if (!c || !c.width) return 0;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] < 120) n++;
  return n;`;

test('the profile draws a face, an open family draws in its own letters, and a saved face survives a reload', async () => {
  const { driver } = app;
  await driver.get(`${ORIGIN}/profile.html`);
  await until(driver, 'return document.readyState === "complete" && !!window.PimAvatar', 20000);
  await driver.executeScript('localStorage.removeItem("kernwell:avatar")');
  await until(driver, INKED.replace('return n;', 'return n > 200;'), 15000);

  // Lora from inside the application: the same face drawn in it and in the house font differ.
  const lora = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    (async () => {
      const A = window.PimAvatar;
      await A.fonts({ v: 4, font: 'Lora', wt: 700 });
      const pic = (font) => { const c = document.createElement('canvas'); A.draw(c, { v: 4, font, wt: 700 }, 200, { dpr: 1 }); return c.toDataURL(); };
      done({ loaded: document.fonts.check('700 20px "Lora"'), differs: pic('Lora') !== pic('Pim Display'), font: A.grid({ v: 4, font: 'Lora', wt: 700 }).font });
    })().catch((e) => done({ error: String(e) }));`);
  assert.deepEqual(lora, { loaded: true, differs: true, font: 'Lora' });

  // The maker, by the pointer: an afro, a ready face's skin kept, Lora, saved.
  await driver.executeScript('window.avmDone = "open"; window.PimAvatar.open().then((f) => { window.avmDone = f; })');
  await until(driver, 'return !!document.querySelector("dialog.avm[open]")');
  await driver.findElement(By.css('.avm-tab:nth-child(2)')).click();
  await driver.findElement(By.css('.avm-tile[data-field="hair"][data-value="7"]')).click();
  await driver.findElement(By.css('.avm-tab:nth-child(6)')).click();
  await driver.executeScript(`
    const s = document.querySelector('select[data-whole="font"]');
    s.value = 'Lora';
    s.dispatchEvent(new Event('change', { bubbles: true }));`);
  await until(driver, 'return !document.querySelector("dialog.avm[data-drawing]")');
  writeFileSync(join(ROOT, 'docs/screenshots/avatar-maker-app.png'), await driver.takeScreenshot(), 'base64');
  await driver.findElement(By.css('.avm-foot .btn.ink')).click();
  await until(driver, 'return window.avmDone !== "open" && !document.querySelector("dialog.avm")');
  const saved = await driver.executeScript('return [window.avmDone, JSON.parse(localStorage.getItem("kernwell:avatar"))]');
  assert.deepEqual(saved[0], saved[1]);
  assert.equal(saved[1].hair, 7);
  assert.equal(saved[1].font, 'Lora');

  await driver.navigate().refresh();
  await until(driver, 'return document.readyState === "complete" && !!window.PimAvatar', 20000);
  const mine = await driver.executeScript('return window.PimAvatar.mine()');
  assert.deepEqual(mine, saved[1]);
  await until(driver, INKED.replace('return n;', 'return n > 200;'), 15000);
});
