// Lessons in the real application: a lesson link from one of home's places runs
// in the studio's font tab on a practice copy, and leaving it gives the tab back
// the person's own font, with no practice font in the library.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { launch, until, ORIGIN } from './harness.mjs';

const STUDIO = 'document.querySelector("#frames iframe[data-tab=studio]")?.contentWindow';
const HELD = `const w = ${STUDIO}; if (!w || !w.KERNWELL || !w.PimAppStudio) return null;
  return { id: w.KERNWELL.state().pid, tour: w.PIM_TOUR ?? null, card: !!w.document.querySelector('.tour-card:not([hidden])'), href: w.location.href };`;
const stroke = { tool: 'pen', size: 60, pts: [[100, 100], [150, 400], [200, 650]] };

test('a lesson link runs on a practice copy in the font tab; leaving puts the font back', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await driver.manage().window().setRect({ width: 1280, height: 860 });
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window && "PimLibrary" in window');
    await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      localStorage.setItem('kernwell:desktop:welcomed', '1');
      PimLibrary.put(arguments[0]).then(() => done(true), (e) => done(String(e)));`,
    { pid: 'poak', name: 'Oak', mode: 'sketch', step: 4, glyphs: { 65: { hand: [stroke] } } });
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window');
    await driver.executeScript(`PimTabs.open({ kind: 'font', id: 'poak' })`);
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.id === 'poak' && !PimTabs.list().some((t) => t.loading)`, 30000);

    // the link comes from home's window, as a place's lesson link does
    await driver.executeScript(`PimTabs.route('/studio.html?mode=sketch&step=4&tour=first-letter', document.querySelector('iframe[data-tab="home"]').contentWindow)`);
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.tour === 'first-letter' && h.card && h.id !== 'poak'`, 30000);
    const tabs = await driver.executeScript('return PimTabs.list().filter((t) => t.kind === "font").map((t) => t.id)');
    assert.deepEqual(tabs, ['poak']);
    // the lesson draws into the copy
    await driver.executeScript(`${STUDIO}.KERNWELL.addStrokes([${JSON.stringify({ ...stroke, pts: [[400, 0], [500, 600]] })}])`);
    await driver.sleep(1800); // past the studio's mirror into the library

    const frame = await driver.findElement(By.css('#frames iframe[data-tab=studio]'));
    await driver.switchTo().frame(frame);
    await driver.findElement(By.css('.tour-leave')).click();
    await driver.switchTo().defaultContent();
    await until(driver, `const h = (() => { ${HELD} })(); return h && h.id === 'poak' && !h.tour && !h.href.includes('tour=')`, 30000);
    const strokes = await driver.executeScript(`return ${STUDIO}.KERNWELL.state().glyphs['65'].hand.length`);
    assert.equal(strokes, 1);
    await driver.sleep(1800);
    const ids = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; PimLibrary.all().then((all) => done(all.map((r) => r.id)), (e) => done(String(e)));`);
    assert.deepEqual(ids, ['poak']);
  } finally {
    await app.quit();
  }
});
