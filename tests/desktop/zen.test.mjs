// Zen and the daily challenges in the real application: zen in home's Practa
// place outlives the shell's and home's timers, ends when another tab comes to
// the front, starts from the studio's mode list, and a trace drawn with the
// pointer gets a score. Pictures of a result and of zen's end go to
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

let app;
before(async () => {
  app = await launch();
  const { driver } = app;
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return "PimTabs" in window');
  await driver.executeScript(`
    localStorage.setItem('kernwell:desktop:welcomed', '1');
    localStorage.setItem('kernwell:desktop:place', JSON.stringify({ k: 'practa', p: 'daily.html' }));
    sessionStorage.setItem('kernwell:launched', '1');`);
  await driver.navigate().refresh();
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
});
after(async () => {
  await app?.quit();
});

/** Enters the daily page's frame in home's Practa place. */
async function inDaily(driver) {
  await driver.switchTo().defaultContent();
  await driver.executeScript(`PimTabs.activate('home')`);
  await driver.switchTo().frame(await driver.findElement(By.css('iframe[data-tab="home"]')));
  await until(driver, 'return "PimHome" in window');
  const frame = await until(driver, `const f = document.querySelector('iframe[data-place="practa"]');
    try { return f && f.contentWindow.location.pathname === '/daily.html' && f.contentWindow.PimZen && f.contentWindow.PimChallengeRunner ? f : null; } catch { return null; }`, 30000);
  await driver.switchTo().frame(frame);
}

test('zen from the daily page keeps running past 70 s, and another tab in front ends it', async () => {
  const { driver } = app;
  await inDaily(driver);
  await driver.findElement(By.id('dyZen')).click();
  await until(driver, 'const d = document.querySelector("dialog.zen"); return d && d.open');
  await driver.sleep(70_000);
  const state = await driver.executeScript(`return [document.querySelector('.zen-endarea').hidden, document.querySelector('.zen-time').textContent]`);
  assert.deepEqual(state, [true, state[1]]);
  assert.match(state[1], /^[34]:\d\d$/);

  await driver.switchTo().defaultContent();
  await driver.executeScript(`PimTabs.open({ kind: 'font', mode: 'sketch' })`);
  await driver.switchTo().frame(await driver.findElement(By.css('iframe[data-tab="home"]')));
  await driver.switchTo().frame(await driver.findElement(By.css('iframe[data-place="practa"]')));
  const line = await until(driver, `const e = document.querySelector('.zen-endline'); return !document.querySelector('.zen-endarea').hidden && e.textContent`, 15000);
  assert.match(line, /^You left the window\. 1:\d\d of 5:00, 0 letters\./);
  await inDaily(driver);
  await shot(driver, 'zen-end-desktop.png');
  await driver.executeScript(`document.querySelector('dialog.zen').close()`);
});

test('the studio\'s zen row starts zen', async () => {
  const { driver } = app;
  await driver.switchTo().defaultContent();
  await driver.executeScript(`PimTabs.open({ kind: 'font', mode: 'sketch' })`);
  const studio = await until(driver, `const f = document.querySelector('iframe[data-tab="studio"]'); return f && f.contentWindow.PimZen && f.contentWindow.KERNWELL ? f : null`, 30000);
  await driver.switchTo().frame(studio);
  await driver.executeScript(`document.getElementById('changeMode').click()`);
  await driver.findElement(By.css('#modePicker .mode-row[data-mode="zen"] button')).click();
  await until(driver, `const d = document.querySelector('dialog.zen'); return d && d.open && /^Draw /.test(document.querySelector('.zen-svg').getAttribute('aria-label'))`);
  await driver.executeScript(`document.querySelector('.zen-end').click(); document.querySelector('dialog.zen').close()`);
});

test('a trace drawn with the pointer gets a score', async () => {
  const { driver } = app;
  await inDaily(driver);
  await driver.executeScript(`PimChallengeRunner.open({ kind: 'trace', text: 'l', font: 'display', sec: 60, title: 'An l', how: 'One stroke down.' }, 'quick', { tier: 'initiate' })`);
  const svg = await until(driver, `const d = document.querySelector('dialog.chr'); return d && d.open ? document.querySelector('.chr-svg') : null`);
  // the letter's stroke in the window's pixels
  const [a, b] = await driver.executeScript(`
    const L = PimMotion.layout('l', PimMotion.houseSource('display')).letters[0].strokes[0];
    const svg = document.querySelector('.chr-svg'), m = svg.getScreenCTM(), r = svg.getBoundingClientRect();
    const at = ([x, y]) => [Math.round(m.a * x + m.c * y + m.e - r.left - r.width / 2), Math.round(m.b * x + m.d * y + m.f - r.top - r.height / 2)];
    return [at(L[0]), at(L[L.length - 1])];`);
  const actions = driver.actions({ async: true }).move({ origin: svg, x: a[0], y: a[1] }).press();
  for (let k = 1; k <= 8; k++) actions.move({ origin: svg, x: Math.round(a[0] + ((b[0] - a[0]) * k) / 8), y: Math.round(a[1] + ((b[1] - a[1]) * k) / 8) });
  await actions.release().perform();
  await driver.findElement(By.xpath('//dialog[contains(@class,"chr")]//button[normalize-space()="Done"]')).click();
  const score = await until(driver, `const r = document.querySelector('.chr-result'); return !r.hidden && document.querySelector('.chr-score').textContent`);
  assert.match(score, /^\d+%$/);
  assert.ok(Number(score.replace('%', '')) >= 80, score);
  await shot(driver, 'challenge-result-desktop.png');
});
