// A Sprint race against a green belt in the real application, in home's
// Arcade place: the countdown, the bars, thirty seconds of racing on the
// engine's own clock, then the podium, places over time and the rhythm
// fingerprint. Pictures of the bars, the podium and the fingerprint go to
// KERNWELL_SHOTS_DIR when it is set.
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

/** Types the current word and a space into the race, each input event stamped a little apart. */
const TYPE_WORD = `
  const box = document.querySelector('.ar-box');
  const word = document.querySelector('.rc-line .ar-w.cur').textContent + ' ';
  let t = performance.now();
  for (const ch of Array.from(word)) {
    box.value += ch;
    const e = new InputEvent('input', { inputType: 'insertText', data: ch, bubbles: true });
    Object.defineProperty(e, 'timeStamp', { value: t });
    box.dispatchEvent(e);
    t += 90 + (ch.charCodeAt(0) % 7) * 30;
  }
  return word;`;

let app;
before(async () => {
  app = await launch();
  const { driver } = app;
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return "PimTabs" in window');
  await driver.executeScript(`localStorage.setItem('kernwell:desktop:welcomed', '1');
    localStorage.setItem('kernwell:race', JSON.stringify({ count: 'two', with: 'computer', belt: 'green', fair: false }));`);
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
});
after(async () => {
  await app?.quit();
});

test('a race against a green belt in the Arcade place runs to the podium', async () => {
  const { driver } = app;
  await driver.executeScript(`PimTabs.activate('home')`);
  const home = await driver.findElement(By.css('iframe[data-tab="home"]'));
  await driver.switchTo().frame(home);
  await until(driver, 'return "PimHome" in window');
  await driver.executeScript(`PimHome.route(location.origin + '/arcade.html#game-sprint')`);
  const frame = await until(driver, `const f = document.querySelector('iframe[data-place="arcade"]');
    try { return f && f.contentDocument.documentElement.dataset.ready === '1' ? f : null; } catch { return null; }`, 20000);
  await driver.switchTo().frame(frame);
  await until(driver, 'return document.querySelector(".ar-title").textContent === "Sprint" && !document.querySelector(".rc-who").hidden', 10000);
  const pressed = await driver.executeScript('return [...document.querySelectorAll(".rc-who [aria-pressed=true]")].map((b) => b.textContent)');
  assert.deepEqual(pressed, ['Two of us', 'The computer', 'Green belt']);
  await driver.executeScript('document.querySelector(".ar-go").click()');
  await until(driver, 'return document.querySelector(".ar").dataset.race === "on"', 15000);
  for (let i = 0; i < 10; i++) await driver.executeScript(TYPE_WORD);
  await until(driver, 'return document.querySelectorAll(".rc-bar").length === 2 && !!document.querySelector(".rc-bar.lead")', 5000);
  assert.equal(await driver.executeScript('return document.querySelector(".rc-bar.cpu .rc-name").textContent'), 'Computer, green belt');
  await shot(driver, 'race-bars.png');
  // Thirty seconds on the engine's clock, then the podium.
  await until(driver, 'return !!document.querySelector(".rc-res:not([hidden]) .rc-podium")', 45000);
  const podium = await driver.executeScript('return [...document.querySelectorAll(".rc-pod .rc-pod-name")].map((e) => e.textContent)');
  assert.equal(podium.length, 2);
  assert.ok(podium.includes('You') && podium.includes('Computer, green belt'), podium.join(', '));
  const label = await driver.executeScript('return document.querySelector(".ar-card-text").textContent');
  assert.match(label, /^(First of 2\. |Place 2 of 2\. )10 words, \d+ words a minute\.$/);
  assert.equal(await driver.executeScript('return document.querySelectorAll(".rc-chart polyline").length'), 2);
  assert.ok(await driver.executeScript('return document.querySelectorAll(".rc-fp line").length') > 8);
  await driver.executeScript('document.querySelector(".rc-res").scrollIntoView({ block: "start" })');
  // The lines draw on; the picture is taken when they have.
  await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    Promise.all([...document.querySelectorAll('.rc-trace')].flatMap((l) => l.getAnimations().map((a) => a.finished))).then(() => done(1), () => done(0));`);
  await shot(driver, 'race-podium.png');
  await driver.executeScript('document.querySelector(".rc-print").scrollIntoView({ block: "center" })');
  await shot(driver, 'race-fingerprint.png');
  const errors = await driver.executeScript(`try { return JSON.parse(localStorage.getItem('kernwell:errlog') || '[]'); } catch { return ['unreadable']; }`);
  assert.deepEqual(errors, []);
});
