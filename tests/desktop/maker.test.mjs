// The library page and the motion maker in the application's own engine,
// shown in home's Animations place: the headings drawn by /kernwell.js, and
// Send keeping the motion in Mine without reaching the accounts service.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { launch, until, ORIGIN } from './harness.mjs';

let app;
before(async () => {
  app = await launch();
});
after(async () => {
  await app?.quit();
});

/** Shows a page in home's Animations place and switches into its frame. */
async function inAnimations(driver, page) {
  await driver.switchTo().defaultContent();
  await driver.get(`${ORIGIN}/app/shell.html`);
  await driver.executeScript(`localStorage.setItem('kernwell:desktop:welcomed', '1')`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window', 15000);
  await driver.executeScript(`PimTabs.activate('home')`);
  const home = await driver.findElement(By.css('iframe[data-tab="home"]'));
  await driver.switchTo().frame(home);
  await until(driver, 'return "PimHome" in window', 15000);
  await driver.executeScript(`PimHome.route(location.origin + '/' + arguments[0])`, page);
  const place = await until(driver, `const f = document.querySelector('iframe[data-place="motion"]'); return f && f.src.includes(arguments[0]) ? f : null`, 15000, page);
  await driver.switchTo().frame(place);
  assert.equal(await driver.executeScript('return document.documentElement.dataset.frame'), 'place');
}

test('home\'s Animations place shows library.html with its headings drawn', async () => {
  const { driver } = app;
  await inAnimations(driver, 'library.html');
  const drawn = await until(driver, `
    const h = document.querySelector('h1[data-pim="write"]');
    const n = h ? h.querySelectorAll('svg g.L').length : 0;
    return n ? { n, label: h.getAttribute('aria-label'), engine: !!window.kernwell && window.kernwell.motion === window.PimMotion } : null;`, 20000);
  assert.deepEqual(drawn, { n: 11, label: 'kernwell.js', engine: true });
  const headings = await until(driver, `
    const hs = [...document.querySelectorAll('h2[data-pim]')];
    hs.forEach((h) => h.scrollIntoView({ block: 'center' }));
    return hs.length && hs.every((h) => h.querySelector('svg')) ? hs.map((h) => h.getAttribute('aria-label')) : null;`, 20000);
  assert.deepEqual(headings, ['Presets', 'Recipes', 'Answers']);
});

test('make.html in the Animations place: Send keeps the motion in Mine and never reaches the accounts service', async () => {
  const { driver } = app;
  await inAnimations(driver, 'make.html');
  await until(driver, 'return !!window.PimMaker && !!document.querySelector("#mkStage svg")', 20000);
  const r = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const calls = [];
    const seen = (what) => calls.push(String(what));
    const f = window.fetch;
    window.fetch = (u, o) => { seen(u && u.url ? u.url : u); return f.call(window, u, o); };
    const open = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function (m, u) { seen(u); return open.apply(this, arguments); };
    const top = window.top.__KERNWELL__ || window.__KERNWELL__;
    if (top && top.core) { const inv = top.core.invoke; top.core.invoke = function (name) { seen('invoke:' + name); return inv.apply(this, arguments); }; }
    localStorage.removeItem('kernwell:motion-mine');
    document.getElementById('mkSendOpen').click();
    const id = document.getElementById('mkSendId');
    id.value = 'desk-motion';
    id.dispatchEvent(new Event('input', { bubbles: true }));
    setTimeout(() => {
      const go = document.getElementById('mkSendGo');
      const enabled = !go.disabled;
      go.click();
      setTimeout(() => {
        const mine = JSON.parse(localStorage.getItem('kernwell:motion-mine') || 'null');
        done({ enabled, said: document.getElementById('mkSendSay').textContent, state: document.getElementById('mkState').textContent,
          saved: mine && mine.items.map((i) => i.recipe.id), calls: calls.filter((c) => !c.startsWith('kernwell://') && !c.startsWith('/')) });
      }, 400);
    }, 300);`);
  assert.deepEqual(r, {
    enabled: true,
    said: 'Sign in to send a motion. It is saved in Mine meanwhile.',
    state: 'Sign in to send a motion. It is saved in Mine meanwhile.',
    saved: ['desk-motion'],
    calls: [],
  });
  // The stage draws letter boxes for the 3D blank start in this engine too.
  const boxes = await driver.executeScript('return document.querySelectorAll("#mkStage .pim-box").length');
  assert.equal(boxes, 5);
});
