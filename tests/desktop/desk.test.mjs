// The studio's desktop layer in the real application: both layer files served
// and loaded by the page bridge, and the font tabs with the real studio page in
// the tab shell's studio frame (keeping before switching, a font deleted from
// home while open, a font deleted elsewhere, and the tabs after a restart).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { launch, dataDir, until, ORIGIN, ROOT } from './harness.mjs';

const STUDIO = 'document.querySelector("#frames iframe[data-tab=studio]")?.contentWindow';
const LIST = 'return PimTabs.list().map((t) => t.key + (t.active ? "*" : ""))';
/** What the studio frame holds: its font's id, name and the strokes on A. */
const HELD = `const w = ${STUDIO}; if (!w || !w.KERNWELL || !w.PimAppStudio) return null;
  const S = w.KERNWELL.state(); const a = S.glyphs && S.glyphs['65'];
  return { id: S.pid, name: S.name, a: a && a.hand ? a.hand.length : 0 };`;

const stroke = (x) => ({ tool: 'pen', size: 60, pts: [[x, 100], [x + 50, 400], [x + 100, 650]] });
const font = (pid, name, n) => ({ pid, name, mode: 'studio', step: 4, glyphs: { 65: { hand: Array.from({ length: n }, (_, i) => stroke(100 + i * 150)) } } });

async function inHome(driver, fn) {
  await driver.switchTo().frame(await driver.findElement(By.css('iframe[data-tab="home"]')));
  try {
    await until(driver, 'return "PimHome" in window && !document.getElementById("home").hidden');
    return await fn();
  } finally {
    await driver.switchTo().defaultContent();
  }
}

async function deleteFromHome(driver, name) {
  await driver.executeScript('PimTabs.activate("home")');
  await inHome(driver, async () => {
    await until(driver, `return [...document.querySelectorAll('#grid .fcard')].some((c) => c.querySelector('.name').textContent === ${JSON.stringify(name)})`);
    await driver.executeScript(
      `[...document.querySelectorAll('#grid .fcard')].find((c) => c.querySelector('.name').textContent === arguments[0]).querySelector('.more').click();`, name);
    await driver.findElement(By.css('#menu [data-act="delete"]')).click();
    await until(driver, `return document.getElementById("toastText").textContent === ${JSON.stringify(name + ' is deleted.')}`);
  });
}

test('both layer files are served, and the bridge loads the layer into the studio', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/studio.html?mode=sketch`);
    await until(driver, 'return "PimDesk" in window && "KERNWELL" in window', 20000);
    const files = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      Promise.all(['/app/studio.js', '/app/studio.css'].map((p) => fetch(p).then(async (r) => [r.status, r.headers.get('content-type'), (await r.text()).length])))
        .then(done, (e) => done(String(e)));`);
    assert.equal(files[0][0], 200);
    assert.match(files[0][1], /javascript/);
    assert.equal(files[1][0], 200);
    assert.match(files[1][1], /css/);
    assert.ok(files[0][2] > 5000 && files[1][2] > 1000, JSON.stringify(files));
    // a classic script (it runs without being a module) and its styles are in force
    assert.equal(await driver.executeScript('return [...document.scripts].find((s) => s.src.endsWith("/app/studio.js")).type'), '');
    assert.equal(await driver.executeScript('return getComputedStyle(document.getElementById("railBtn")).display'), 'none');
    // the studio page as the top window is not inside the tab shell: no PimAppStudio
    assert.equal(await driver.executeScript('return "PimAppStudio" in window'), false);
  } finally {
    await app.quit();
  }
});

test('font tabs with the real studio: switching keeps strokes, deleting from home, a font deleted elsewhere, and a restart', async () => {
  const data = dataDir();
  const first = await launch({ data });
  try {
    const { driver } = first;
    await driver.manage().window().setRect({ width: 1280, height: 860 });
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window && "PimLibrary" in window');
    await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      localStorage.setItem('kernwell:desktop:welcomed', '1');
      Promise.all(arguments[0].map((f) => PimLibrary.put(f))).then(() => done(true), (e) => done(String(e)));`,
    [font('palder', 'Alder', 1), font('pbirch', 'Birch', 2), font('pcedar', 'Cedar', 3)]);
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window');
    await driver.executeScript(`PimTabs.open({ kind: 'font', id: 'palder' }); PimTabs.open({ kind: 'font', id: 'pbirch' }); PimTabs.open({ kind: 'font', id: 'pcedar' });`);
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.id === 'pcedar' && !PimTabs.list().some((t) => t.loading)`, 30000);
    assert.deepEqual(await driver.executeScript(LIST), ['home', 'f:palder', 'f:pbirch', 'f:pcedar*']);

    // two font tabs switch and keep their strokes: a stroke added to Birch is there when Birch comes back
    await driver.executeScript('PimTabs.activate("f:pbirch")');
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.id === 'pbirch' && h.a === 2`, 15000);
    await driver.executeScript(`${STUDIO}.KERNWELL.addStrokes([${JSON.stringify(stroke(700))}])`);
    await driver.executeScript('PimTabs.activate("f:palder")');
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.id === 'palder' && h.a === 1`, 15000);
    await driver.executeScript('PimTabs.activate("f:pbirch")');
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.id === 'pbirch' && h.a === 3 && h.name === 'Birch'`, 15000);
    assert.equal(await driver.executeScript('return document.title'), 'Birch · kernwell');
    // only one studio frame, holding one font at a time
    assert.equal(await driver.executeScript('return document.querySelectorAll("#frames iframe[data-tab=studio]").length'), 1);

    // a font deleted elsewhere: switching to it fails "gone", its tab closes, the working key keeps Birch
    await driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; PimLibrary.remove('pcedar').then(() => done(true), (e) => done(String(e)));`);
    await driver.executeScript('PimTabs.activate("f:pcedar")');
    await until(driver, `return !PimTabs.isOpen('font', 'pcedar')`, 15000);
    assert.equal(await driver.executeScript('return document.getElementById("toast").textContent'), "That font isn't on this device any more.");
    const working = await driver.executeScript('const p = JSON.parse(localStorage.getItem("kernwell:v1")); return [p.pid, p.glyphs["65"].hand.length]');
    assert.deepEqual(working, ['pbirch', 3]);

    // a font deleted from home while open is forgotten (never kept again) and its tab closes
    await driver.executeScript('PimTabs.activate("f:palder")');
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.id === 'palder'`, 15000);
    await deleteFromHome(driver, 'Alder');
    await until(driver, `return !PimTabs.isOpen('font', 'palder')`);
    const after = await driver.executeScript(`return ${STUDIO}?.KERNWELL?.state().pid ?? null`);
    assert.notEqual(after, 'palder');
    await driver.sleep(2500); // past the studio's mirror into the library
    assert.equal(await driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; PimLibrary.get('palder').then((r) => done(r ? r.name : null), (e) => done(String(e)));`), null);
    await driver.executeScript('PimTabs.activate("f:pbirch")');
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.id === 'pbirch' && h.a === 3`, 15000);
    await until(driver, `return JSON.parse(localStorage.getItem('kernwell:desktop:tabs')).active === 'f:pbirch'`);
  } finally {
    await first.quit();
  }

  const second = await launch({ data });
  try {
    const { driver } = second;
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window');
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.id === 'pbirch' && h.a === 3`, 30000);
    assert.deepEqual(await driver.executeScript(LIST), ['home', 'f:pbirch*']);
    assert.equal(await driver.executeScript('return document.title'), 'Birch · kernwell');
    // a name typed in the studio's top bar reaches the tab between saves
    await driver.executeScript(`const n = ${STUDIO}.document.getElementById('topName'); n.value = 'Birch Two'; n.dispatchEvent(new Event('input', { bubbles: true }));`);
    await until(driver, `return PimTabs.list()[1].title === 'Birch Two'`, 5000);
    // a new font from the New menu starts empty with an id of its own, in the mode asked for
    await driver.executeScript(`PimTabs.open({ kind: 'font', mode: 'sketch' })`);
    await until(driver, `const t = PimTabs.list(); return t.length === 3 && t[2].id && t[2].active && !t[2].loading`, 20000);
    const fresh = await driver.executeScript(`const S = ${STUDIO}.KERNWELL.state(); return [S.pid, S.mode, PimTabs.list()[2].id]`);
    assert.equal(fresh[0], fresh[2]);
    assert.equal(fresh[1], 'sketch');
    await driver.executeScript('PimTabs.activate("f:pbirch")');
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.id === 'pbirch' && h.name === 'Birch Two'`, 15000);
  } finally {
    await second.quit();
  }
});

test('pictures of the layer in the application', { skip: !process.env.KERNWELL_DESK_SHOTS }, async () => {
  const app = await launch();
  const out = join(ROOT, 'docs/studio');
  mkdirSync(out, { recursive: true });
  try {
    const { driver } = app;
    for (const width of [1280, 1000]) {
      await driver.manage().window().setRect({ width, height: 800 });
      await driver.get(`${ORIGIN}/studio.html?mode=draft`);
      await until(driver, 'return "PimDesk" in window', 20000);
      await driver.executeScript(`sessionStorage.setItem('kernwell:launched', '1'); document.getElementById('launch')?.remove();
        const K = KERNWELL; Object.assign(K.state().draw, { cp: 65, tool: 'pen', size: 60, trace: false }); K.go(4);
        K.replaceGlyph({ hand: ${JSON.stringify([stroke(150), stroke(420)])} });`);
      await driver.sleep(600);
      const shot = async (name) => writeFileSync(join(out, `desk-${name}-${width}.png`), await driver.takeScreenshot(), 'base64');
      await driver.findElement(By.css('#deskWords .desk-word.cur')).click();
      await until(driver, 'return !document.getElementById("deskMenu").hidden');
      await shot('words');
      const body = await driver.findElement(By.css('body'));
      await driver.executeScript('document.getElementById("deskMenu").hidden = true; document.activeElement?.blur?.()');
      await driver.actions().move({ x: 10, y: 300 }).click().perform();
      await body.sendKeys('?');
      await until(driver, 'return !document.getElementById("deskCard").hidden');
      await shot('keys');
      await body.sendKeys('w');
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await until(driver, 'return PimDesk.mode() === "move"');
      const [x, y] = await driver.executeScript(`const svg = document.querySelector('#canvasBox svg'); const r = svg.getBoundingClientRect(); const vb = svg.viewBox.baseVal;
        const s = Math.min(r.width / vb.width, r.height / vb.height); return [Math.round(r.left + (r.width - vb.width * s) / 2 + (475 - vb.x) * s), Math.round(r.top + (r.height - vb.height * s) / 2 + (-400 - vb.y) * s)];`);
      await driver.actions().move({ x, y }).press().move({ x: x + 120, y: y + 30, duration: 300 }).perform();
      await shot('move');
      await driver.actions().release().perform();
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await driver.sleep(500);
      await body.sendKeys('t');
      await driver.actions().sendKeys('AAA Hand').perform();
      await shot('type');
    }
  } finally {
    await app.quit();
  }
});
