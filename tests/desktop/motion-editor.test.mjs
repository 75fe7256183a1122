// The animation editor in the real application: a new animation exported as
// SVG into the save folder and checked by xmllint and rsvg-convert; a rename
// and a delete from home with the animation's tab open; a motion saved in the
// studio's sheet opening in its own font; and a strokes file that reads back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { pathToFileURL } from 'node:url';
import { By } from 'selenium-webdriver';
import { build } from 'vite';
import { launch, dataDir, until, ORIGIN, ROOT } from './harness.mjs';

/** The strokes-file reader, bundled from its source so the test reads files as the site does. */
async function strokesReader() {
  const out = await build({
    configFile: false, root: ROOT, logLevel: 'silent',
    build: { write: false, minify: false, lib: { entry: join(ROOT, 'shared/house/lookup.ts'), formats: ['es'], fileName: 'lookup' } },
  });
  const code = (Array.isArray(out) ? out[0] : out).output.find((o) => o.type === 'chunk').code;
  const file = join(dataDir(), 'lookup.mjs');
  writeFileSync(file, code);
  return (await import(pathToFileURL(file).href)).readStrokesFile;
}

/** Whether a PNG (8-bit RGBA, as rsvg-convert writes) has any pixel that is not fully clear. */
function inked(png) {
  let at = 8;
  let width = 0;
  const idat = [];
  while (at < png.length) {
    const len = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      assert.equal(body[8], 8);
      assert.equal(body[9], 6);
    }
    if (type === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const row = 1 + width * 4;
  // A clear picture filters to zeros whatever the filter; the first byte of each row names the filter.
  for (let i = 0; i < raw.length; i++) if (i % row !== 0 && raw[i] !== 0) return true;
  return false;
}

async function openShell(driver) {
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
  await driver.executeScript('localStorage.setItem("kernwell:desktop:welcomed", "1")');
  // Again, so home opens past its welcome.
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
}

/** Runs `fn` inside the frame of a tab (its data-tab), then returns to the shell. */
async function inTab(driver, tab, fn) {
  await until(driver, `return !!document.querySelector('#frames iframe[data-tab="${tab}"]')`);
  await driver.switchTo().frame(await driver.findElement(By.css(`#frames iframe[data-tab="${tab}"]`)));
  try {
    return await fn();
  } finally {
    await driver.switchTo().defaultContent();
  }
}

/** The application with its shell open, saving into a folder of its own without a dialog. */
async function launchSaving() {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  await openShell(app.driver);
  return { app, root, saveDir };
}

const editorReady = 'return "PimMotionPage" in window && document.getElementById("cover").hidden';

test('a new animation in Pim Nib, written on, exported as an SVG that other renderers draw', async () => {
  const { app, root, saveDir } = await launchSaving();
  try {
    const { driver } = app;
    await driver.executeScript('PimTabs.openNew("motion")');
    const key = await until(driver, 'const t = PimTabs.list().find((t) => t.kind === "motion"); return t && t.id && t.key');
    await inTab(driver, key, async () => {
      await until(driver, editorReady);
      const words = await driver.findElement(By.id('mWords'));
      await words.clear();
      await words.sendKeys('hello world');
      await driver.findElement(By.id('fontBtn')).click();
      // The menu lists the fonts once the library has answered.
      await until(driver, 'return !document.getElementById("fontMenu").hidden');
      await driver.findElement(By.css('#fontMenu [data-font="nib"]')).click();
      await until(driver, 'return document.getElementById("fontBtn").textContent === "Pim Nib" && document.querySelector("#stage svg").getAttribute("aria-label") === "helloworld"');
      await driver.findElement(By.id('exportBtn')).click();
      await driver.findElement(By.css('#exportMenu [data-export="svg"]')).click();
      await until(driver, 'return document.getElementById("msg").textContent === "Saved hello-world-write.svg."');
    });
    assert.equal(await driver.executeScript('return PimTabs.list().find((t) => t.kind === "motion").title'), 'hello world');

    const file = join(saveDir, 'hello-world-write.svg');
    execFileSync('xmllint', ['--noout', file]);
    const svg = readFileSync(file, 'utf8');
    assert.match(svg, /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg"[^>]* aria-label="helloworld"/);
    const letters = [...svg.matchAll(/<g class="L" data-i="(\d+)" stroke-width="(\d+)">(.*?)<\/g>/g)];
    assert.equal(letters.length, 10);
    for (const [, , width, body] of letters) {
      assert.equal(width, '26');
      // Each stroke is one path of the nib's thin pens, one subpath (one unit of its length) per pen.
      const strokes = [...body.matchAll(/<path class="S" data-k="(\d+)" pathLength="(\d+)"[^>]* d="([^"]+)"/g)];
      assert.ok(strokes.length > 0);
      assert.deepEqual(strokes.map(([, k]) => Number(k)), strokes.map((_s, k) => k));
      for (const [, , length, d] of strokes) assert.equal(d.split('M').length - 1, Number(length));
    }
    const png = join(root, 'hello.png');
    execFileSync('rsvg-convert', ['-o', png, file]);
    assert.ok(inked(readFileSync(png)), 'the drawn SVG is not blank');
  } finally {
    await app.quit();
  }
});

test('home renames an open animation, and deletes one within 400 ms of typing for good until Undo', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await openShell(driver);
    const ids = await driver.executeScript(`
      const a = PimMotions.create({ words: 'rename me' });
      const b = PimMotions.create({ words: 'delete me' });
      PimTabs.open({ kind: 'motion', id: a.id });
      PimTabs.open({ kind: 'motion', id: b.id });
      return { a: a.id, b: b.id };`);
    for (const id of [ids.a, ids.b]) await inTab(driver, 'm:' + id, () => until(driver, editorReady));

    // Rename from home: the tab and the name field follow.
    await driver.executeScript('PimTabs.home("animations")');
    await inTab(driver, 'home', async () => {
      await until(driver, `return !!document.querySelector('[data-more="motion:${ids.a}"]')`);
      await driver.executeScript(`document.querySelector('[data-more="motion:${ids.a}"]').click()`);
      await driver.findElement(By.css('#menu [data-act="rename"]')).click();
      const field = await driver.findElement(By.id('renameField'));
      await field.clear();
      await field.sendKeys('Greeting card');
      await driver.findElement(By.id('renameSave')).click();
    });
    await until(driver, `return PimTabs.list().find((t) => t.id === '${ids.a}').title === 'Greeting card'`);
    await inTab(driver, 'm:' + ids.a, () => until(driver, 'return document.getElementById("mName").value === "Greeting card"'));

    // Typing in the editor and deleting from home in one go: the pending keep never brings it back.
    await inTab(driver, 'home', () => until(driver, `return !!document.querySelector('[data-more="motion:${ids.b}"]')`));
    await driver.executeScript(`
      const win = (tab) => document.querySelector('#frames iframe[data-tab="' + tab + '"]').contentWindow;
      const ed = win('m:${ids.b}');
      const name = ed.document.getElementById('mName');
      name.value = 'typed just now';
      name.dispatchEvent(new ed.Event('input', { bubbles: true }));
      const home = win('home');
      home.document.querySelector('[data-more="motion:${ids.b}"]').click();
      home.document.querySelector('#menu [data-act="delete"]').click();`);
    await until(driver, `return !PimTabs.isOpen('motion', '${ids.b}')`);
    // The toast's Undo lasts 8 s: the check runs from inside home (through the shell, its parent)
    // so a loaded machine still reaches the button in time.
    await inTab(driver, 'home', async () => {
      await until(driver, 'return document.getElementById("toastText").textContent === "delete me is deleted."');
      await new Promise((r) => setTimeout(r, 900));
      assert.equal(await driver.executeScript(`return parent.PimMotions.get('${ids.b}')`), null);
      await driver.findElement(By.id('toastUndo')).click();
    });
    await until(driver, `return PimMotions.get('${ids.b}') !== null`);
    const back = await driver.executeScript(`return JSON.parse(localStorage.getItem('kernwell:motions')).filter((r) => r.id === '${ids.b}')`);
    assert.equal(back.length, 1);
    assert.equal(back[0].name, '');
  } finally {
    await app.quit();
  }
});

test('a motion saved in the studio opens in its own font, whose strokes file reads back', async () => {
  const readStrokesFile = await strokesReader();
  const { app, saveDir } = await launchSaving();
  try {
    const { driver } = app;
    await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const pen = (pts) => ({ tool: 'pen', size: 70, pts });
      PimLibrary.put({
        name: 'Studio Hand', pid: 'pstudio1', mode: 'sketch', m: { asc: 760, cap: 700, x: 500, desc: -220 }, side: 40, word: 260,
        draw: { tool: 'pen', size: 70, angle: 30, smooth: 0.5, trace: false, skipBuilt: false, cp: 104 },
        glyphs: {
          '104': { hand: [pen([[0, 740], [0, 0]]), pen([[0, 300], [150, 480], [300, 300], [300, 0]])] },
          '105': { hand: [pen([[0, 480], [0, 0]]), pen([[0, 640]])] },
          '72': { hand: [pen([[0, 700], [0, 0]]), pen([[400, 700], [400, 0]]), { tool: 'brush', size: 80, pts: [[0, 350, 0.4], [400, 350, 1]] }] },
        },
      }).then(() => done(true), (e) => done(String(e)));`);
    await driver.executeScript('PimTabs.open({ kind: "font", id: "pstudio1" })');
    await inTab(driver, 'studio', async () => {
      await until(driver, 'return "KERNWELL_MOTION" in window && window.KERNWELL && KERNWELL.state().pid === "pstudio1"', 30000);
      await driver.executeScript('KERNWELL_MOTION()');
      await until(driver, 'return document.getElementById("motionSheet").open');
      await driver.executeScript(`const t = document.getElementById('motionText'); t.value = 'Hi hi'; t.dispatchEvent(new Event('input', { bubbles: true }));`);
      // The words' redraw is debounced (160 ms): let it land before Save, so its note is not the one it clears.
      await until(driver, 'return document.querySelector("#motionPlayer [data-mp-text], #motionText").value === "Hi hi"');
      await driver.sleep(600);
      await driver.findElement(By.css('#motionPlayer [data-mp-save]')).click();
      await until(driver, 'return document.querySelector("#motionPlayer [data-mp-note]").textContent === "Saved. Find it on Your fonts, under Motions."');
    });
    const saved = await driver.executeScript('const r = PimMotions.all()[0]; return { id: r.id, font: r.font, words: r.words }');
    assert.deepEqual({ font: saved.font, words: saved.words }, { font: 'mine:pstudio1', words: 'Hi hi' });

    await driver.executeScript(`PimTabs.open({ kind: 'motion', id: '${saved.id}' })`);
    await inTab(driver, 'm:' + saved.id, async () => {
      await until(driver, editorReady);
      assert.equal(await driver.findElement(By.id('fontBtn')).getText(), 'Studio Hand');
      assert.equal(await driver.executeScript('return document.querySelector("#stage svg").getAttribute("aria-label")'), 'Hihi');
      await driver.findElement(By.id('exportBtn')).click();
      await driver.findElement(By.css('#exportMenu [data-export="strokes"]')).click();
      await until(driver, 'return document.getElementById("msg").textContent === "Saved studio-hand.strokes.json."');
    });
    assert.equal(await driver.executeScript(`return PimMotions.get('${saved.id}').font`), 'mine:pstudio1');
    const file = join(saveDir, 'studio-hand.strokes.json');
    assert.ok(existsSync(file));
    const font = readStrokesFile(readFileSync(file, 'utf8'));
    assert.equal(font.name, 'Studio Hand');
    assert.deepEqual(Object.keys(font.glyphs).sort(), ['H', 'h', 'i']);
    assert.deepEqual(font.glyphs.H[2], [0, 350, 400, 350]);
    assert.deepEqual(font.sb.h, [40, 40]);
  } finally {
    await app.quit();
  }
});
