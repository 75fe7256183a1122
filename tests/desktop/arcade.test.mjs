// The typing room and the games in the real application, in home's Arcade
// place: a font the studio saved shows under "Your fonts" and draws; a
// finished round survives the place restarting; pictures of the results, of
// Rain in that font and of the picker in the three lights (KERNWELL_SHOTS_DIR).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { launch, until, ORIGIN } from './harness.mjs';

const SHOTS = process.env.KERNWELL_SHOTS_DIR ?? null;
const shot = async (driver, name) => {
  if (SHOTS) writeFileSync(join(SHOTS, name), Buffer.from(await driver.takeScreenshot(), 'base64'));
};

/** A font as the studio keeps it: every lower-case letter drawn in a few pen strokes. */
function project() {
  const glyphs = {};
  for (let i = 0; i < 26; i++) {
    const h = [7, 11].includes(i) || i % 5 === 1 ? 760 : 480;
    glyphs[97 + i] = { hand: [
      { tool: 'pen', size: 70, pts: [[0, 0], [0, h]] },
      { tool: 'pen', size: 70, pts: [[0, 300 + (i % 3) * 40], [140, 470], [260, 320 - (i % 4) * 40], [260, 0]] },
    ] };
  }
  glyphs[46] = { hand: [{ tool: 'pen', size: 90, pts: [[0, 0]] }] };
  return { name: 'Desk Hand', pid: 'pdeskhand', m: { asc: 760, cap: 700, x: 480, desc: -220 }, glyphs, also: { 97: [224] } };
}

/** Types into a box of the current frame, each input event stamped with its own time. */
const TYPE = `
  const [sel, text, t0, gap] = arguments;
  const box = document.querySelector(sel);
  let t = t0;
  for (const ch of Array.from(text)) {
    box.value += ch;
    const e = new InputEvent('input', { inputType: 'insertText', data: ch, bubbles: true });
    Object.defineProperty(e, 'timeStamp', { value: t });
    box.dispatchEvent(e);
    t += gap;
  }
  return true;`;

let app;
let fontId;
before(async () => {
  app = await launch();
  const { driver } = app;
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return "PimLibrary" in window');
  fontId = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    localStorage.setItem('kernwell:desktop:welcomed', '1');
    PimLibrary.put(arguments[0]).then((r) => done(r.id), (e) => done('failed: ' + e));`, project());
  assert.doesNotMatch(fontId, /^failed/);
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
});
after(async () => {
  await app?.quit();
});

/** Shows a page in home's Arcade place and enters its frame; answers the frame's marker. */
async function inPlace(driver, page) {
  await driver.switchTo().defaultContent();
  await driver.executeScript(`PimTabs.activate('home')`);
  const home = await driver.findElement(By.css('iframe[data-tab="home"]'));
  await driver.switchTo().frame(home);
  await until(driver, 'return "PimHome" in window');
  await driver.executeScript(`PimHome.route(location.origin + '/' + arguments[0])`, page);
  const frame = await until(driver, `const f = document.querySelector('iframe[data-place="arcade"]');
    try { return f && f.contentWindow.location.pathname === '/' + arguments[0].replace(/#.*/, '') && f.contentDocument.documentElement.dataset.ready === '1' ? f : null; } catch { return null; }`, 20000, page);
  await driver.switchTo().frame(frame);
  assert.equal(await driver.executeScript('return document.documentElement.dataset.frame'), 'place');
}

/** Leaves the place (the Arcade place restarts: its frame goes). */
async function leavePlace(driver) {
  await driver.switchTo().defaultContent();
  const home = await driver.findElement(By.css('iframe[data-tab="home"]'));
  await driver.switchTo().frame(home);
  await driver.executeScript(`PimHome.section('fonts')`);
  await until(driver, 'return !document.querySelector(\'iframe[data-place="arcade"]\')', 10000);
}

const light = (driver, name) => driver.executeScript(`localStorage.setItem('kernwell:theme', arguments[0]); document.documentElement.setAttribute('data-theme', arguments[0]);`, name);

test('a font the studio saved shows under "Your fonts" in the typing room and draws the passage', async () => {
  const { driver } = app;
  await inPlace(driver, 'typing.html');
  await driver.executeScript('document.getElementById("tyFont").click()');
  const mine = await until(driver, `
    const b = document.querySelector('dialog.tfp[open] .tfp-font[data-id="yours:' + arguments[0] + '"]');
    return b && b.closest('.tfp-group').querySelector('h3').textContent === 'Your fonts' ? [b.querySelector('.tfp-about').textContent, b.querySelectorAll('.tf-g svg').length] : null;`, 15000, fontId);
  // "Desk Hand": its six lower-case letters drawn, the capitals it lacks as plain type.
  assert.deepEqual(mine, ['27 letters drawn', 6]);
  for (const l of ['light', 'dark', 'mono']) {
    await light(driver, l);
    await driver.sleep(250);
    await shot(driver, `arcade-picker-${l}.png`);
  }
  await driver.executeScript(`document.querySelector('.tfp-font[data-id="yours:' + arguments[0] + '"]').click()`, fontId);
  const drawn = await until(driver, `
    const p = document.getElementById('tyPassage');
    const g = [...p.querySelectorAll('.tf-g svg')];
    return p.classList.contains('tf-stroke') && g.length > 10 ? [g.length, g.every((s) => s.getBoundingClientRect().width > 2), new Set(g.map((s) => Math.round(s.getBoundingClientRect().height))).size] : null;`, 10000);
  assert.equal(drawn[1], true);
  assert.equal(drawn[2], 1, 'every letter in one box');
  assert.equal(await driver.executeScript(`return localStorage.getItem('kernwell:type-font')`), `yours:${fontId}`);
});

test('a finished round survives the place restarting; the results in the three lights', async () => {
  const { driver } = app;
  await inPlace(driver, 'typing.html');
  await driver.executeScript('localStorage.removeItem("kernwell:typing")');
  const text = await driver.executeScript(`
    const r = Math.random; Math.random = () => 0.99;
    try { document.querySelector('[data-length="short"]').click(); } finally { Math.random = r; }
    return document.getElementById('tyText').textContent;`);
  await driver.executeScript(TYPE, '#tyBox', text, 1000, 140);
  await until(driver, 'return document.getElementById("tyHint").textContent === "Done. Your results are below." && !!document.querySelector("dialog.tsheet[open]")', 10000);
  const res = await driver.executeScript(`return ['tyRWpm', 'tyRAcc', 'tyRSteady'].map((id) => document.getElementById(id).textContent)`);
  // 140 ms a key with every key right: n characters in (n - 1) × 140 ms.
  const n = Array.from(text).length;
  const wpm = Math.round(n / 5 / (((n - 1) * 140) / 60000));
  assert.deepEqual(res, [String(wpm), '100%', 'Very even']);
  for (const l of ['light', 'dark', 'mono']) {
    await light(driver, l);
    await driver.sleep(250);
    await shot(driver, `arcade-results-${l}.png`);
  }
  await light(driver, 'light');
  assert.deepEqual(JSON.parse(await driver.executeScript(`return localStorage.getItem('kernwell:typing')`)), { best: wpm, rounds: 1 });
  await driver.executeScript('window.__before = 1');

  await leavePlace(driver);
  await inPlace(driver, 'typing.html');
  assert.equal(await driver.executeScript('return window.__before ?? null'), null, 'a fresh page');
  assert.deepEqual(JSON.parse(await driver.executeScript(`return localStorage.getItem('kernwell:typing')`)), { best: wpm, rounds: 1 });
  // A slower second round counts, and the best stays.
  const next = await driver.executeScript(`return document.getElementById('tyText').textContent`);
  await driver.executeScript(TYPE, '#tyBox', next, 1000, 400);
  await until(driver, 'return document.getElementById("tyHint").textContent === "Done. Your results are below."', 10000);
  assert.deepEqual(JSON.parse(await driver.executeScript(`return localStorage.getItem('kernwell:typing')`)), { best: wpm, rounds: 2 });
});

test('Rain in the person\'s font, in the Arcade place, in the three lights', async () => {
  const { driver } = app;
  await inPlace(driver, 'arcade.html#game-rain');
  await until(driver, 'return document.querySelector(".ar-title").textContent === "Rain"', 10000);
  await driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; PimTypeFonts.ready.then(() => PimTypeFonts.set(arguments[0])).then((f) => done(f.id))`, `yours:${fontId}`);
  assert.equal(await driver.executeScript('return document.querySelector(".ar-play").classList.contains("tf-stroke")'), true);
  await driver.executeScript('document.querySelector(".ar-go").click()');
  await until(driver, 'return document.querySelectorAll(".ar-drop .tf-g svg").length >= 6', 15000);
  await driver.sleep(1200);
  for (const l of ['light', 'dark', 'mono']) {
    await light(driver, l);
    await driver.sleep(200);
    await shot(driver, `arcade-rain-${l}.png`);
  }
  await light(driver, 'light');
  // Escape ends the run with nothing kept.
  await driver.executeScript(`document.querySelector('.ar-box').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))`);
  await until(driver, 'return !document.querySelector(".ar-card").hidden && document.querySelector(".ar-go").textContent === "Start"');
  assert.equal(await driver.executeScript(`return localStorage.getItem('kernwell:games')`), null);
  // Beat reads each key's time stamp against the page's clock: in this engine they are one clock.
  const apart = await driver.executeScript(`const e = new InputEvent('input'); return Math.abs(e.timeStamp - performance.now());`);
  assert.ok(apart < 1000, `an event's time stamp is ${apart} ms from the page's clock`);
  // Nothing the pages ran failed on the way.
  const errors = await driver.executeScript(`try { return JSON.parse(localStorage.getItem('kernwell:errlog') || '[]'); } catch { return ['unreadable']; }`);
  assert.deepEqual(errors, []);
});
