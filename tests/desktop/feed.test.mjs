// The daily edition in the real application, in home's Social place: it shows
// at once with nothing asked of any server, and a heart drawn with the pointer
// stays reacted across a reload the same day. The network log: the application
// runs with a proxy of the test's own, which writes down every request the
// engine sends out and refuses it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { launchShell, enterPlace, outsideRequests, until, dataDir } from './harness.mjs';

let log;
let app;
before(async () => {
  log = await outsideRequests();
  app = await launchShell({ data: dataDir(), env: log.env });
});
after(async () => {
  await app?.quit();
  log?.close();
});

/** Shows feed.html in home's Social place and enters its frame. */
async function inSocial(driver) {
  await enterPlace(driver, '/feed.html', 'social', "d.documentElement.dataset.feedReady === '1'");
}

test('the edition shows at once with no request leaving the application; a drawn heart survives a reload', async () => {
  const { driver } = app;
  await inSocial(driver);
  // Ready means the posts are there: the sample shows without waiting on any service.
  assert.equal(await driver.executeScript(`return document.querySelectorAll('.fd-post').length`), 5);
  assert.equal(await driver.executeScript(`return document.getElementById('fdCount').textContent`), '5 posts today');
  assert.equal(await driver.executeScript(`return document.documentElement.dataset.frame`), 'place');

  // A heart drawn with the pointer on the second post's pad (offsets from the pad's centre, in pad units).
  const pad = await driver.findElement(By.css('[data-post="history-0002"] .fd-pad'));
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', pad);
  const size = await driver.executeScript('return arguments[0].getBoundingClientRect().width', pad);
  const arc = (cx, cy, r, a0, a1, n) => Array.from({ length: n }, (_, i) => {
    const a = a0 + ((a1 - a0) * i) / (n - 1);
    return [cx + r * Math.cos(a), cy + r * Math.sin(a)];
  });
  const heart = [[50, 88], [32, 66], [14, 46], ...arc(30, 34, 20, 0.8 * Math.PI, 2 * Math.PI, 12), ...arc(70, 34, 20, Math.PI, 2.2 * Math.PI, 12), [68, 66], [50, 88]];
  const at = ([x, y]) => ({ origin: pad, x: Math.round(((x - 50) * size) / 100), y: Math.round(((y - 50) * size) / 100) });
  let actions = driver.actions({ async: true }).move({ ...at(heart[0]), duration: 0 }).press();
  for (const p of heart.slice(1)) actions = actions.move({ ...at(p), duration: 30 });
  await actions.release().perform();
  await until(driver, `return !document.querySelector('[data-post="history-0002"] .fd-reacted').hidden`, 10000);
  assert.deepEqual(await driver.executeScript(`return JSON.parse(localStorage.getItem('kernwell:feed')).r`), { 'history-0002': 'heart' });
  assert.deepEqual(log.requests, []);

  // The same day, after a reload: still reacted, and still nothing asked of anyone.
  await driver.executeScript('location.reload()');
  await inSocial(driver);
  assert.equal(await driver.executeScript(`return !document.querySelector('[data-post="history-0002"] .fd-reacted').hidden && !!document.querySelector('[data-post="history-0002"] .fd-landed')`), true);
  assert.equal(await driver.executeScript(`return document.querySelector('[data-post="kata-0001"] .fd-reacted').hidden`), true);
  assert.deepEqual(log.requests, []);

  // The log is live: a request the page does make is written down.
  await driver.executeScript(`fetch('https://example.com/feed').catch(() => {})`);
  const end = Date.now() + 20000;
  while (!log.requests.length && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(log.requests, ['CONNECT example.com:443 HTTP/1.1']);
});
