// The daily practice in the real application, in home's Practa place: five
// answers (with a challenge tried) update the ring and the week strip, and a
// reload keeps them; the share picture saved with KERNWELL_SAVE_DIR passes
// pngcheck at 2400 by 1260; pictures of the quiz, the study cards and the
// ring in the three lights (written to KERNWELL_SHOTS_DIR when it names a folder).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchShell, enterPlace, until, dataDir } from './harness.mjs';

const SHOTS = process.env.KERNWELL_SHOTS_DIR ?? null;
const shot = async (driver, name) => {
  if (SHOTS) writeFileSync(join(SHOTS, name), Buffer.from(await driver.takeScreenshot(), 'base64'));
};
/** Pictures in the three lights, only when they are asked for. */
const lights = async (driver, prefix) => {
  if (!SHOTS) return;
  for (const l of ['light', 'dark', 'mono']) {
    await light(driver, l);
    await shot(driver, `${prefix}-${l}.png`);
  }
  await light(driver, 'light');
};
const light = (driver, name) => driver.executeScript(`document.documentElement.setAttribute('data-theme', arguments[0]); return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))`, name);

let app;
let saveDir;
before(async () => {
  const root = dataDir();
  saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  app = await launchShell({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
});
after(async () => {
  await app?.quit();
});

/** Shows daily.html in home's Practa place and enters its frame. */
async function inPracta(driver) {
  await enterPlace(driver, '/daily.html', 'practa', "d.documentElement.dataset.daily === 'ready'");
  assert.equal(await driver.executeScript('return document.documentElement.dataset.frame'), 'place');
}

const state = (driver) => driver.executeScript(`
  const ring = document.getElementById('dyRing');
  const today = document.querySelector('#dyWeek li[aria-current]');
  return { arcs: ring.dataset.arcs, done: ring.dataset.done, today: today.dataset.counted, n: document.getElementById('dyWeekN').textContent, status: document.getElementById('dyStatus').textContent };`);

test('five answers update the ring and the week strip, and a reload keeps them', { timeout: 240000 }, async () => {
  const { driver } = app;
  await inPracta(driver);
  // A challenge already tried today, as the runner records it.
  await driver.executeScript(`
    const t = PimDaily.today;
    localStorage.setItem('kernwell:daily', JSON.stringify({ [t]: { quiz: [], zen: 0, ch: { quick: { tries: 1, best: 62, pass: false, passTier: null, hist: [{ s: 62, t: 'initiate' }], avg: 62, sealed: false } } } }));
    delete document.documentElement.dataset.daily; // so the wait below sees the new page
    location.reload();`);
  await until(driver, 'return document.documentElement.dataset.daily === "ready"', 15000);
  assert.deepEqual(await state(driver), { arcs: '0.00 1.00 0.00', done: 'false', today: 'false', n: '0 of 7', status: 'A challenge is done. Finish the quiz and today counts.' });
  await driver.executeScript(`[...document.querySelectorAll('button')].find((b) => b.textContent === 'Go to the quiz').click()`);
  for (let i = 0; i < 5; i++) {
    await until(driver, `return document.querySelectorAll('.dy-choice:not([disabled])').length === 4`);
    if (i === 0) {
      await lights(driver, 'daily-quiz');
    }
    await driver.executeScript(`document.querySelector('.dy-choice[data-choice="' + (arguments[0] % 2) + '"]').click()`, i);
    await until(driver, `return !!document.querySelector('.dy-feedback .btn')`);
    if (i === 0) {
      // The study cards, from "Study this": a card turned.
      await driver.executeScript(`[...document.querySelectorAll('.dy-feedback button')].find((b) => b.textContent === 'Study this').click()`);
      await until(driver, `return !!document.querySelector('dialog.tsheet[open] .dy-study')`);
      await driver.executeScript(`[...document.querySelectorAll('.dy-study button')].find((b) => b.textContent === 'Cards').click()`);
      await until(driver, `return !!document.querySelector('.dy-flash')`);
      await driver.executeScript(`document.querySelector('.dy-flash').click()`);
      await until(driver, `return !document.querySelector('.dy-flash-back').hidden`);
      await lights(driver, 'daily-study');
      await driver.executeScript(`window.PimSheet.close()`);
      await until(driver, `return !document.querySelector('dialog.tsheet[open]')`);
    }
    if (i < 4) await driver.executeScript(`document.querySelector('.dy-feedback .btn').click()`);
  }
  // The quiz's minutes (at least one) went on the calendar: the third arc moved too.
  const after = await state(driver);
  const [quiz, tried, minutes] = after.arcs.split(' ').map(Number);
  assert.deepEqual([quiz, tried, minutes > 0], [1, 1, true]);
  assert.deepEqual({ ...after, arcs: null }, { arcs: null, done: 'true', today: 'true', n: '1 of 7', status: 'Today counts. Come back tomorrow.' });
  await driver.executeScript('delete document.documentElement.dataset.daily; location.reload()');
  await until(driver, 'return document.documentElement.dataset.daily === "ready"', 15000);
  assert.deepEqual(await state(driver), after);
  assert.equal(await driver.executeScript(`return document.querySelector('.dy-verdict').textContent`), 'Three right.');
  await driver.executeScript('document.getElementById("dyDay").scrollIntoView()');
  await lights(driver, 'daily-ring');
});

test('the share picture saved through the host is a PNG of 2400 by 1260', { timeout: 120000 }, async () => {
  const { driver } = app;
  await inPracta(driver);
  await until(driver, 'return !!window.PimCard && !!window.ostra && !document.getElementById("dyPicture").hidden');
  await driver.executeScript(`document.getElementById('dyPicture').click()`);
  const no = await driver.executeScript('return PimDaily.no');
  const name = `kernwell-daily-${no}.png`;
  const end = Date.now() + 20000;
  while (!readdirSync(saveDir).includes(name) && Date.now() < end) await new Promise((r) => setTimeout(r, 200));
  assert.deepEqual(readdirSync(saveDir), [name]);
  execFileSync('pngcheck', [join(saveDir, name)]);
  const png = readFileSync(join(saveDir, name));
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [2400, 1260]);
  const flags = await until(driver, `const f = JSON.parse(localStorage.getItem('kernwell:flags') || '{}'); return typeof f.picture === 'number' ? f : null`);
  assert.equal(typeof flags.picture, 'number');
});
