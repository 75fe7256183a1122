// Pim in the real application, from a fresh data folder: he starts off, so
// neither a site page in home's place nor the studio tab shows him; the theme
// sticker's switch on the site page brings him back on both at once, and the
// studio's first-run tour then runs to its end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { launch, until, ORIGIN } from './harness.mjs';

// Both pages' windows, reached from the tab shell (one origin, one storage).
const PAGES = `
  const studio = document.querySelector('iframe[data-tab="studio"]');
  const home = document.querySelector('iframe[data-tab="home"]');
  const place = home && home.contentDocument && home.contentDocument.querySelector('iframe[data-place="practa"]');
  const s = studio && studio.contentWindow, p = place && place.contentWindow;
  const shown = (w, id) => { const e = w.document.getElementById(id); return !!e && e.getClientRects().length > 0; };
`;

test('off in a fresh data folder, back on every page from the switch, then the studio tour', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await driver.manage().window().setRect({ width: 1400, height: 900 });
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window');
    await driver.executeScript(`
      localStorage.setItem('kernwell:desktop:welcomed', '1');
      localStorage.setItem('kernwell:desktop:place', JSON.stringify({ k: 'practa', p: 'ranks.html' }));
      localStorage.setItem('kernwell:tips-test', '1');
      sessionStorage.setItem('kernwell:launched', '1');`);
    await driver.navigate().refresh();
    await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
    const tab = await driver.executeScript(`return PimTabs.open({ kind: 'font', mode: 'sketch' })`);
    await until(driver, PAGES + 'return !!(p && p.PimChat && s && s.PimChat && s.KERNWELL && s.document.readyState === "complete")', 30000);

    // A fresh data folder: the bridge's default has him off on both pages, and no tour starts
    const off = await driver.executeScript(PAGES + `return {
      key: localStorage.getItem('kernwell:pim-off'),
      roots: [p.document.documentElement.classList.contains('pim-off'), s.document.documentElement.classList.contains('pim-off')],
      shown: [shown(p, 'tchatFab'), shown(s, 'tchatFab'), shown(s, 'tchatHush')],
      state: p.document.querySelector('[data-pim-switch] [data-pim-state]').textContent,
      tips: s.document.querySelectorAll('.tt.on').length,
    }`);
    assert.deepEqual(off, { key: '1', roots: [true, true], shown: [false, false, false], state: 'off', tips: 0 });

    // The theme sticker's switch on the site page, clicked in its own frame
    await driver.executeScript('PimTabs.home()');
    await driver.switchTo().frame(await driver.findElement(By.css('iframe[data-tab="home"]')));
    await driver.switchTo().frame(await driver.findElement(By.css('iframe[data-place="practa"]')));
    await driver.findElement(By.css('.tsk-b')).click();
    await driver.findElement(By.css('[data-pim-switch]')).click();
    await until(driver, 'return document.querySelector("[data-pim-switch] [data-pim-state]").textContent === "on"');
    await driver.switchTo().defaultContent();
    await until(driver, PAGES + 'return shown(p, "tchatFab") && !p.document.documentElement.classList.contains("pim-off")');
    assert.equal(await driver.executeScript('return localStorage.getItem("kernwell:pim-off")'), '0');

    // The studio follows at once, and its tour starts in front
    await driver.executeScript('PimTabs.activate(arguments[0])', tab);
    await until(driver, PAGES + 'return shown(s, "tchatFab") && shown(s, "tchatHush") && !s.document.documentElement.classList.contains("pim-off")');
    await driver.switchTo().frame(await driver.findElement(By.css('iframe[data-tab="studio"]')));
    const titles = ['Name it whenever you like', 'Draw here', 'Pens, shapes and an eraser', 'Letter by letter', 'The next step'];
    for (const [i, t] of titles.entries()) {
      // the card of this step (one on its way out may still be in the page)
      const now = await until(driver, `const c = [...document.querySelectorAll('.tt.on')].filter((e) => e.querySelector('.tt-step')).pop();
        const step = c && c.querySelector('.tt-step').textContent.trim();
        return step === arguments[0] && [step, c.querySelector('.tt-title').textContent.trim()]`, 20000, `${i + 1} of 5`);
      assert.deepEqual(now, [`${i + 1} of 5`, t]);
      const button = await driver.executeScript(`const c = [...document.querySelectorAll('.tt.on')].filter((e) => e.querySelector('.tt-step')).pop();
        return [...c.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0])`, i === 4 ? 'Done' : 'Next');
      assert.ok(button, `the tour's button on step ${i + 1}`);
      // the page's own click: WebKitWebDriver's pointer does not reach the tour card in the studio's tab frame
      await driver.executeScript('arguments[0].click()', button);
    }
    await until(driver, 'const t = document.querySelector(".tt-toast"); return t && /That\'s the studio\\./.test(t.textContent) && /Pim is in the top bar/.test(t.textContent)');
    const after = await driver.executeScript(`return [JSON.parse(localStorage.getItem('kernwell:tips') || '{}')['studio-tour'] !== undefined, typeof JSON.parse(localStorage.getItem('kernwell:flags') || '{}').tour]`);
    assert.deepEqual(after, [true, 'number']);
  } finally {
    await app.quit();
  }
});
