// Share cards and the sticker book in the real application: a card saved with
// KERNWELL_SAVE_DIR is a PNG that pngcheck passes and flags "shared"; a Save
// dialog closed with Escape flags nothing and says nothing; the pictures come
// from the asset table; the book in three lights (written to KERNWELL_SHOTS
// when it names a folder).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, until, dataDir, ORIGIN, ROOT } from './harness.mjs';

const CARD = `
  const done = arguments[arguments.length - 1];
  const C = window.PimCard;
  const svg = C.frame(300, 160, '<rect x="20" y="20" width="120" height="40" rx="8"/><path d="M20 100H280" stroke="#0a0a0a" stroke-width="6"/>');
  C.png(svg, 300, 160).then((blob) => C.save(blob, arguments[0])).then((r) => done(r), (e) => done('error: ' + e.message));`;

test('a card saved through the host is a PNG at twice its size and flags "shared"; the pictures come from the asset table; the book in three lights', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/profile.html`);
    await until(driver, 'return document.readyState === "complete" && !!window.PimCard && !!window.ostra && !!document.querySelector(".sbk-item img")');
    const result = await driver.executeAsyncScript(CARD, '../my/card ' + 'x'.repeat(300));
    assert.equal(result, 'saved');
    const files = readdirSync(saveDir);
    assert.deepEqual(files, ['my-card ' + 'x'.repeat(72) + '.png']);
    execFileSync('pngcheck', [join(saveDir, files[0])]);
    const png = readFileSync(join(saveDir, files[0]));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [600, 320]);
    const flags = await driver.executeScript('return JSON.parse(localStorage.getItem("kernwell:flags") || "{}")');
    assert.equal(typeof flags.shared, 'number');

    // The pictures: served from the asset table, the same bytes as the committed file.
    const served = await driver.executeAsyncScript(`const done = arguments[0];
      fetch('/stickers/les-kerning.webp').then(async (r) => done([r.status, r.headers.get('content-type'), (await r.arrayBuffer()).byteLength]), (e) => done(String(e)));`);
    assert.deepEqual(served, [200, 'image/webp', readFileSync(join(ROOT, 'public/stickers/les-kerning.webp')).length]);
    await until(driver, 'return [...document.querySelectorAll(".sbk-item img")].every((i) => i.complete && i.naturalWidth === 400)');

    const shots = process.env.KERNWELL_SHOTS;
    if (shots) mkdirSync(shots, { recursive: true });
    await driver.executeScript(`
      const all = {};
      for (const s of window.PimStickers.LIST.slice(0, 40)) all[s.key] = Date.now() - 86400000 * (s.key.length);
      localStorage.setItem('kernwell:stickers', JSON.stringify(all));
      localStorage.setItem('kernwell:stk-hidden', JSON.stringify({ seal: 1 }));`);
    await driver.navigate().refresh();
    // Forty earned, and what they earn at the start's check ("collector" for 25).
    await until(driver, 'return /^4\\d of 213 earned$/.test(document.querySelector(".sbk-count")?.textContent ?? "") && [...document.querySelectorAll(".sbk-item img")].every((i) => i.complete)');
    await driver.executeScript('document.getElementById("stickers").scrollIntoView()');
    for (const theme of ['light', 'dark', 'mono']) {
      await driver.executeScript('document.documentElement.setAttribute("data-theme", arguments[0])', theme);
      await driver.executeAsyncScript('const d = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => d()))');
      const shot = await driver.takeScreenshot();
      assert.ok(shot.length > 1000);
      if (shots) writeFileSync(join(shots, `book-${theme}.png`), Buffer.from(shot, 'base64'));
    }
  } finally {
    await app.quit();
  }
});

test('a Save dialog closed with Escape: no error, no flag', async () => {
  const root = dataDir();
  const app = await launch({ data: join(root, 'app') });
  const keys = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' });
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/profile.html`);
    await until(driver, 'return document.readyState === "complete" && !!window.PimCard && !!window.ostra');
    await driver.executeScript(`window.__card = null;
      const C = window.PimCard;
      C.png(C.frame(40, 20, ''), 40, 20).then((b) => C.save(b, 'card')).then((r) => { window.__card = r; }, (e) => { window.__card = 'error: ' + e.message; });`);
    let dialogs = [];
    const started = Date.now();
    while (dialogs.length < 1 && Date.now() - started < 15000) {
      try { dialogs = keys('search', '--onlyvisible', '--name', '^kernwell$').trim().split('\n').slice(1); } catch { dialogs = []; }
      await new Promise((r) => setTimeout(r, 200));
    }
    assert.equal(dialogs.length, 1);
    keys('windowfocus', '--sync', dialogs[0]);
    keys('key', 'Escape');
    assert.equal(await until(driver, 'return window.__card', 10000), 'declined');
    const after = await driver.executeScript(`return [JSON.parse(localStorage.getItem("kernwell:flags") || "{}").shared ?? null, document.querySelectorAll('.tt-toast, [role="alert"]').length]`);
    assert.deepEqual(after, [null, 0]);
  } finally {
    await app.quit();
  }
});
