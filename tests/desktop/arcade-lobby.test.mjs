// The arcade's lobby in the real application, in home's Arcade place: the
// lobby in the three lights, a Sprint run's results, and its wide and tall
// pictures saved through the Save dialog (KERNWELL_SAVE_DIR) and checked with
// pngcheck. Pictures go to KERNWELL_SHOTS_DIR when it is set.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchShell, enterPlace, until } from './harness.mjs';

const SHOTS = process.env.KERNWELL_SHOTS_DIR ?? null;
const shot = async (driver, name) => {
  if (SHOTS) writeFileSync(join(SHOTS, name), Buffer.from(await driver.takeScreenshot(), 'base64'));
};
const light = (driver, name) => driver.executeScript(`localStorage.setItem('kernwell:theme', arguments[0]); document.documentElement.setAttribute('data-theme', arguments[0]);`, name);

// The picture helper comes from a unit of its own; until the page carries it,
// a stand-in with its operations draws on a real canvas and saves by a link
// download, as the helper does, so the bridge hands the file to the Save dialog.
const CARD_STANDIN = `
  if (!window.PimCard) window.PimCard = {
    word: (text, x, y, h) => ({ svg: '<text x="' + x + '" y="' + (y + h) + '" font-size="' + h + '" font-family="serif">' + String(text).replace(/[<&]/g, '') + '</text>', w: String(text).length * h * 0.6 }),
    frame: (w, h, inner) => '<svg xmlns="http://www.w3.org/2000/svg" width="' + w + '" height="' + h + '" viewBox="0 0 ' + w + ' ' + h + '"><rect width="' + w + '" height="' + h + '" fill="#fff"/><g fill="#0a0a0a">' + inner + '</g></svg>',
    png: (svg, w, h, scale = 2) => new Promise((ok, no) => {
      const img = new Image();
      img.onload = () => {
        const c = document.createElement('canvas');
        c.width = w * scale; c.height = h * scale;
        const g = c.getContext('2d');
        g.fillStyle = '#fff'; g.fillRect(0, 0, c.width, c.height);
        g.drawImage(img, 0, 0, c.width, c.height);
        c.toBlob((b) => (b ? ok(b) : no(new Error('no image'))), 'image/png');
      };
      img.onerror = () => no(new Error('no image'));
      img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);
    }),
    share(blob, name) {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 5000);
    },
  };
  return !!window.PimCard;`;

let app;
let saveDir;
before(async () => {
  const root = mkdtempSync(join(tmpdir(), 'kernwell-arcade-lobby-'));
  saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  app = await launchShell({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
});
after(async () => {
  await app?.quit();
});

async function inArcade(driver) {
  await enterPlace(driver, '/arcade.html', 'arcade', "d.documentElement.dataset.ready === '1'");
}

test('the lobby in the three lights; a Sprint run saves its wide and tall pictures', async () => {
  const { driver } = app;
  await inArcade(driver);
  assert.equal(await driver.executeScript('return document.querySelectorAll(".arl-card").length'), 11);
  for (const l of ['light', 'dark', 'mono']) {
    await light(driver, l);
    await driver.sleep(250);
    await shot(driver, `arcade-lobby-${l}.png`);
  }
  await light(driver, 'light');
  assert.equal(await driver.executeScript(CARD_STANDIN), true);

  // Sprint from its card; the run's clock is the page's own, moved on at the end.
  await driver.executeScript(`document.querySelector('.arl-card[data-game="sprint"] .arl-open').click()`);
  await until(driver, 'return !document.getElementById("arCab").hidden && document.getElementById("arCabTitle").textContent === "Sprint"');
  await driver.executeScript(`
    const api = PimArcade.api;
    api.words = ['stem', 'bowl', 'kern', 'jazz'];
    window.__skip = 0;
    const now = api.now;
    api.now = () => now() + window.__skip;
    document.querySelector('.ar-go').click();`);
  await driver.executeScript(`
    const box = document.querySelector('.ar-box');
    for (let i = 0; i < 8; i++) {
      const w = document.querySelector('.ar-w.cur').textContent;
      for (const ch of Array.from(w + ' ')) {
        box.value += ch;
        box.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: ch, bubbles: true }));
      }
    }
    window.__skip = 31000;`);
  await until(driver, 'return document.querySelector(".ars-title") && document.querySelector(".ars-title").textContent === "Sprint, 8"', 10000);
  for (const l of ['light', 'dark', 'mono']) {
    await light(driver, l);
    await driver.executeScript('document.querySelector(".ars-res").scrollIntoView()');
    await driver.sleep(250);
    await shot(driver, `arcade-sprint-results-${l}.png`);
  }
  await light(driver, 'light');

  await driver.executeScript(`document.querySelector('[data-share="wide"]').click()`);
  await until(driver, 'return document.querySelector(".ars-msg").textContent === ""', 15000);
  await driver.executeScript(`document.querySelector('[data-share="tall"]').click()`);
  const want = { 'kernwell-sprint-8.png': '2400x1260', 'kernwell-sprint-8-story.png': '2160x3840' };
  const deadline = Date.now() + 20000;
  while (Object.keys(want).some((f) => !readdirSync(saveDir).includes(f)) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 200));
  for (const [file, size] of Object.entries(want)) {
    assert.ok(readdirSync(saveDir).includes(file), `${file} saved (${readdirSync(saveDir).join(', ')})`);
    const out = execFileSync('pngcheck', [join(saveDir, file)], { encoding: 'utf8' });
    assert.match(out, /^OK: /m);
    assert.match(out, new RegExp(`\\(${size},`));
  }
  const errors = await driver.executeScript(`try { return JSON.parse(localStorage.getItem('kernwell:errlog') || '[]'); } catch { return ['unreadable']; }`);
  assert.deepEqual(errors, []);
});
