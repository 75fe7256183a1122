// Reading time in the real application: home keeps places it has shown loaded
// in hidden frames that still report "visible"; "kernwell:away" grows only for
// the place in front, never for one hidden behind another.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { launch, until, ORIGIN } from './harness.mjs';

let app;
after(async () => { await app?.quit(); });

/** Opens a page in home's place for it; answers the place's frame once its page has loaded. */
async function openPlace(driver, page, key) {
  await driver.switchTo().defaultContent();
  await driver.executeScript(`PimTabs.activate('home')`);
  await driver.switchTo().frame(await driver.findElement(By.css('iframe[data-tab="home"]')));
  await until(driver, 'return "PimHome" in window');
  await driver.executeScript(`PimHome.route(location.origin + '/' + arguments[0])`, page);
  return until(driver, `const f = document.querySelector('iframe[data-place="${key}"]');
    try { return f && getComputedStyle(f).display !== 'none' && f.contentDocument.readyState === 'complete' && f.contentWindow.location.pathname === '/' + arguments[0] ? f : null; } catch { return null; }`, 20000, page);
}

/** Logs every addition a page makes to "kernwell:away", in that page's own window. */
const WATCH = `
  const w = window;
  w.awayAdds = [];
  const set = w.Storage.prototype.setItem;
  w.Storage.prototype.setItem = function (k, v) {
    if (k === 'kernwell:away') w.awayAdds.push(Number(v) - Number(this.getItem(k) || 0));
    return set.call(this, k, v);
  };
  return true;`;

async function adds(driver, frame) {
  await driver.switchTo().frame(frame);
  const list = await driver.executeScript('return window.awayAdds');
  await driver.switchTo().parentFrame();
  return list;
}

test('"kernwell:away" grows for the place in front and not for the one hidden behind it', async () => {
  app = await launch();
  const { driver } = app;
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
  await driver.executeScript(`localStorage.setItem('kernwell:desktop:welcomed', '1')`);
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');

  const pricing = await openPlace(driver, 'pricing.html', 'market');
  await driver.switchTo().frame(pricing);
  await driver.executeScript(WATCH);
  await driver.switchTo().parentFrame();

  // Another place in front: the marketplace's frame stays loaded, hidden
  const ranks = await openPlace(driver, 'ranks.html', 'practa');
  await driver.switchTo().frame(ranks);
  await driver.executeScript(WATCH);
  await driver.switchTo().parentFrame();
  const pricingBefore = (await adds(driver, pricing)).length;
  await driver.sleep(3000);

  // Back to the marketplace: the practice place is hidden now and settles its time
  await openPlace(driver, 'pricing.html', 'market');
  await until(driver, `const f = document.querySelector('iframe[data-place="practa"]'); return f.contentWindow.awayAdds.length > 0;`);
  const ranksAdds = await adds(driver, ranks);
  const pricingAdds = (await adds(driver, pricing)).slice(pricingBefore);
  assert.ok(ranksAdds.reduce((a, b) => a + b, 0) >= 1, `the page in front counted its seconds: ${JSON.stringify(ranksAdds)}`);
  assert.deepEqual(pricingAdds, [], 'the hidden page counted nothing while hidden');
});
