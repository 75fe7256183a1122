// A newcomer's font tab in the real application with the real studio: New
// font, name it in the studio's top bar, restart: the tab comes back under
// its name and finishes loading.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { launch, dataDir, until, ORIGIN } from './harness.mjs';

const FONT_TABS = 'return PimTabs.list().filter((t) => t.kind === "font")';

async function startShell(driver) {
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
}

test('a new font, named, comes back after a restart under its name and not loading', async () => {
  const data = dataDir();
  const first = await launch({ data });
  let id;
  try {
    const { driver } = first;
    await startShell(driver);
    await driver.executeScript('PimTabs.openNew("font")');
    // the tab takes the new font's id and stops loading once the studio reports
    const [tab] = await until(driver, `const f = PimTabs.list().filter((t) => t.kind === "font"); return f.length === 1 && f[0].id && !f[0].loading && f;`, 30000);
    id = tab.id;
    assert.equal(tab.title, 'Untitled');

    // name it in the studio's own name field, as a person would
    const frame = await driver.findElement(By.css('#frames iframe[data-tab="studio"]'));
    await driver.switchTo().frame(frame);
    await until(driver, 'const n = document.getElementById("topName"); return !!n && n.getClientRects().length > 0', 20000);
    await driver.executeScript('document.querySelectorAll("dialog[open]").forEach((d) => d.close())');
    const name = await driver.findElement(By.id('topName'));
    await name.clear();
    await name.sendKeys('Juniper');
    await driver.executeScript('document.getElementById("topName").blur()');
    await driver.switchTo().defaultContent();

    // the tab follows the name, and the kept list holds the tab under it
    await until(driver, `return PimTabs.list().some((t) => t.id === arguments[0] && t.title === "Juniper")`, 10000, id);
    const kept = await until(driver, `try { const k = JSON.parse(localStorage.getItem("kernwell:desktop:tabs")); return k.tabs.find((t) => t.id === arguments[0] && t.title === "Juniper") ? k : null; } catch { return null; }`, 10000, id);
    assert.equal(kept.active, 'f:' + id);
    await driver.executeScript('return PimTabs.flush()');
  } finally {
    await first.quit();
  }

  const second = await launch({ data });
  try {
    const { driver } = second;
    await startShell(driver);
    const tabs = await driver.executeScript(FONT_TABS);
    assert.deepEqual(tabs.map((t) => [t.id, t.title]), [[id, 'Juniper']]);
    // shown again, it finishes loading: the real studio reports the font
    await until(driver, `return PimTabs.list().some((t) => t.id === arguments[0] && t.active && !t.loading && t.title === "Juniper")`, 30000, id);
    const painted = await driver.executeScript('const el = document.querySelector(".tab.loading"); return el ? el.outerHTML : null');
    assert.equal(painted, null);
  } finally {
    await second.quit();
  }
});

test('in the application: a place not built yet shows what is coming, and a narrow window scrolls no page sideways', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/no-such-place.html`);
    await until(driver, 'return document.documentElement.dataset.page === "coming"');
    assert.equal(await driver.executeScript('return document.getElementById("soonTitle").textContent'), 'This page is on its way.');
    await driver.manage().window().setRect({ width: 390, height: 844 });
    await until(driver, 'return innerWidth <= 400');
    for (const path of ['/index.html?stay', '/values.html', '/daily.html', '/app/index.html', '/studio.html?mode=sketch']) {
      await driver.get(`${ORIGIN}${path}`);
      await until(driver, 'return document.readyState === "complete"');
      await new Promise((r) => setTimeout(r, 600));
      const over = await driver.executeScript('const r = document.scrollingElement || document.documentElement; return r.scrollWidth - r.clientWidth');
      assert.ok(over <= 0, `${path} scrolls ${over}px sideways at ${await driver.executeScript('return innerWidth')} wide`);
    }
    // The document editor at the narrowest window: the format bar wraps with every tool inside the
    // window (nothing scrolls sideways), and the page is fitted to the desk's width.
    await driver.manage().window().setRect({ width: 380, height: 560 });
    await driver.get(`${ORIGIN}/app/doc.html?new=letter`);
    await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 30000);
    const bar = await driver.executeScript(`const f = document.getElementById('fbar'); const d = document.getElementById('desk').getBoundingClientRect();
      const tools = [...document.querySelectorAll('.dtop button, .dtop input, #fbar button, #fbar input')].filter((e) => e.getClientRects().length);
      return { outside: tools.filter((e) => { const r = e.getBoundingClientRect(); return r.left < 0 || r.right > innerWidth; }).map((e) => e.id || e.textContent),
        scrolls: f.scrollWidth > f.clientWidth, wide: document.documentElement.scrollWidth, width: innerWidth, desk: Math.round(d.height),
        page: document.querySelector('#pages .pg').getBoundingClientRect().width / d.width }`);
    assert.deepEqual(bar.outside, [], `tools outside the window: ${JSON.stringify(bar)}`);
    assert.ok(!bar.scrolls && bar.wide <= bar.width, `the editor is wider than the window: ${JSON.stringify(bar)}`);
    assert.ok(bar.desk > 200 && bar.page > 0.85, `the pages get ${bar.desk}px, the page ${Math.round(bar.page * 100)}% of the desk's width`);
  } finally {
    await app.quit();
  }
});
