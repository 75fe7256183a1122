// The arcade's word games and Spot the Font in the real application: Wordfall
// by keys and by the pad, a Word Ninja swipe made with the real pointer
// (xdotool), and a whole Spot the Font round with nothing but the
// application's own files, every specimen in its own face. Pictures go to
// KERNWELL_SHOTS_DIR when it is set.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { launch, outsideRequests, until, ORIGIN } from './harness.mjs';
import { mainWindow } from './input.mjs';

const SHOTS = process.env.KERNWELL_SHOTS_DIR ?? null;
const shot = async (driver, name) => {
  if (SHOTS) writeFileSync(join(SHOTS, name), Buffer.from(await driver.takeScreenshot(), 'base64'));
};
const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' }).trim();

let app;
let log;
before(async () => {
  log = await outsideRequests();
  app = await launch({ env: log.env });
});
after(async () => {
  await app?.quit();
  log?.close();
});

async function openGame(driver, game) {
  // A new query each time makes it a new page, not a fragment change on the running one.
  await driver.get(`${ORIGIN}/arcade.html?${game}#game-${game}`);
  await until(driver, 'return document.documentElement.dataset.ready === "1" && window.PimArcade && window.PimArcade.current === arguments[0]', 10000, game);
  await until(driver, 'const c = document.querySelector("#arCab"); return c && !c.hidden && document.querySelector(".ar-go")');
  await driver.findElement(By.css('.ar-go')).click();
  await until(driver, 'return document.querySelector(".ar-card").hidden');
}

test('Wordfall by keys and by the pad', async () => {
  const { driver } = app;
  await openGame(driver, 'wordfall');
  await until(driver, 'return document.querySelectorAll(".wf-board .wf-c.cur").length === 4');
  const cols = () => driver.executeScript(`return [...document.querySelectorAll('.wf-board .wf-c.cur')].map((e) => Number(getComputedStyle(e).getPropertyValue('--x')))`);
  const before = Math.min(...await cols());
  await driver.findElement(By.css('.ar-box')).sendKeys('\uE012'); // left arrow
  await until(driver, 'return Math.min(...[...document.querySelectorAll(".wf-board .wf-c.cur")].map((e) => Number(getComputedStyle(e).getPropertyValue("--x")))) === arguments[0]', 5000, before - 1);
  await driver.findElement(By.css('.ar-box')).sendKeys(' ');
  await until(driver, 'return document.querySelectorAll(".wf-board .wf-c.on").length === 4');
  // The pad: "Drop all the way" locks the next piece too.
  await driver.findElement(By.css('[data-act="drop"]')).click();
  await until(driver, 'return document.querySelectorAll(".wf-board .wf-c.on").length === 8');
  await driver.findElement(By.css('[data-act="right"]')).click();
  assert.ok(Number(await driver.executeScript('return document.querySelector(".ar-score").getAttribute("aria-label") || document.querySelector(".ar-score").textContent')) > 0);
  await shot(driver, 'arcade-wordfall.png');
});

test('a Word Ninja swipe with the real pointer slices on the seam', async () => {
  const { driver } = app;
  await openGame(driver, 'ninja');
  await until(driver, `const w = document.querySelector('.nj-w:not(.nj-half)'); if (!w) return false;
    const r = w.getBoundingClientRect(); return r.top > 60 && r.bottom < document.querySelector('.ar-play').getBoundingClientRect().bottom - 10;`, 15000);
  // Hold the stage still: the next frame is never given, so the words stay where they are.
  await driver.executeScript('window.requestAnimationFrame = () => 0');
  await driver.sleep(0);
  const s = await driver.executeScript(`const w = document.querySelector('.nj-w:not(.nj-half)');
    const a = w.querySelector('.nj-a').getBoundingClientRect(); const r = w.getBoundingClientRect();
    return { x: Math.round(a.right), top: Math.round(r.top - 30), bottom: Math.round(r.bottom + 30) };`);
  const win = mainWindow();
  const g = xdotool('getwindowgeometry', '--shell', win);
  const at = (n) => Number(g.match(new RegExp(`^${n}=(-?\\d+)$`, 'm'))[1]);
  const X = at('X'), Y = at('Y');
  xdotool('windowfocus', '--sync', win);
  xdotool('mousemove', '--sync', X + s.x, Y + s.top);
  xdotool('mousedown', 1);
  for (let y = s.top; y <= s.bottom; y += 8) xdotool('mousemove', '--sync', X + s.x, Y + y);
  xdotool('mouseup', 1);
  await until(driver, 'return document.querySelector(".ar-score").getAttribute("aria-label") === "10"', 5000);
  await shot(driver, 'arcade-ninja.png');
});

test('a whole Spot the Font round from the application\'s own files, every specimen in its own face', async () => {
  const { driver } = app;
  await openGame(driver, 'spot');
  const seen = new Set();
  for (let n = 1; n <= 10; n++) {
    await until(driver, 'return document.querySelector(".ar-v3").textContent === arguments[0] && document.querySelector(".ey-c") && !document.querySelector(".ey-c").disabled', 15000, `${n} of 10`);
    for (const f of await driver.executeScript('return [...document.querySelectorAll(".ey [data-family]")].map((e) => e.dataset.family)')) seen.add(f);
    if (n === 1) await shot(driver, 'arcade-spot.png');
    await driver.findElement(By.css('.ey-c')).click();
    await until(driver, 'return !document.querySelector(".ey-next").hidden');
    await driver.findElement(By.css('.ey-next')).click();
  }
  await until(driver, 'return /^\\d+ of 10 right, best streak \\d+\\.$/.test(document.querySelector(".ar-card-text").textContent)', 10000);
  const notOwn = await driver.executeScript(`return arguments[0].filter((f) => {
    const draw = (font) => { const c = document.createElement('canvas'); c.width = 240; c.height = 80; const x = c.getContext('2d'); x.font = font; x.fillText('Hgxa R', 4, 60); return c.toDataURL(); };
    return draw('48px "' + f + '", monospace') === draw('48px monospace');
  })`, [...seen]);
  assert.deepEqual(notOwn, []);
  assert.ok(seen.size > 10);
  assert.deepEqual(log.requests, []);
});

test('a Me vs Me letter drawn with the real pointer is scored and kept', async () => {
  const { driver } = app;
  await openGame(driver, 'mevsme');
  await until(driver, 'return document.querySelector(".mm-sq")?.dataset.state === "drawing"', 15000);
  const r = await driver.executeScript(`const r = document.querySelector('.mm-cv').getBoundingClientRect(); return { x: Math.round(r.left), y: Math.round(r.top), s: Math.round(r.width) };`);
  const win = mainWindow();
  const g = xdotool('getwindowgeometry', '--shell', win);
  const at = (n) => Number(g.match(new RegExp(`^${n}=(-?\\d+)$`, 'm'))[1]);
  const X = at('X') + r.x, Y = at('Y') + r.y;
  xdotool('windowfocus', '--sync', win);
  xdotool('mousemove', '--sync', X + Math.round(r.s * 0.5), Y + Math.round(r.s * 0.2));
  xdotool('mousedown', 1);
  for (let k = 1; k <= 12; k++) xdotool('mousemove', '--sync', X + Math.round(r.s * 0.5), Y + Math.round(r.s * (0.2 + k * 0.05)));
  xdotool('mouseup', 1);
  await driver.findElement(By.css('.mm-done')).click();
  await until(driver, 'return document.querySelector(".mm-sq").dataset.state === "done" && /% true in /.test(document.querySelector(".mm-call").textContent)', 5000);
  const kept = await driver.executeScript(`return Object.values(JSON.parse(localStorage.getItem('kernwell:mevsme'))).flat()`);
  assert.equal(kept.length, 1);
  assert.ok(kept[0].s[0].length >= 2);
  await shot(driver, 'arcade-mevsme.png');
});
