// Project files and lessons in the real application: a file with a 5 MB name
// opens cut in a tab of its own beside the font that was open, which keeps its
// tab; and a lesson interrupted by quitting leaves no practice font behind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { launch, dataDir, until, ORIGIN } from './harness.mjs';

const STUDIO = 'document.querySelector("#frames iframe[data-tab=studio]")?.contentWindow';
const stroke = { tool: 'pen', size: 60, pts: [[100, 100], [150, 400], [200, 650]] };
const OAK = { pid: 'poak', name: 'Oak', mode: 'studio', step: 4, glyphs: { 65: { hand: [stroke] } } };
const FONT_TABS = 'return PimTabs.list().filter((t) => t.kind === "font").map((t) => ({ id: t.id, title: t.title, active: t.active, loading: t.loading }))';

/** The shell with Oak kept in the library and open in its tab. */
async function withOak(driver) {
  await driver.manage().window().setRect({ width: 1280, height: 860 });
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return "PimTabs" in window && "PimLibrary" in window');
  await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    localStorage.setItem('kernwell:desktop:welcomed', '1');
    PimLibrary.put(arguments[0]).then(() => done(true), (e) => done(String(e)));`, OAK);
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return "PimTabs" in window');
  await driver.executeScript(`PimTabs.open({ kind: 'font', id: 'poak' })`);
  await until(driver, `const w = ${STUDIO}; return !!w && !!w.PimAppStudio && w.KERNWELL.state().pid === 'poak' && !PimTabs.list().some((t) => t.loading)`, 30000);
}

test('a project file with a 5 MB name opens cut, in a new tab beside the open font, which keeps its own', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await withOak(driver);
    await driver.switchTo().frame(await driver.findElement(By.css('#frames iframe[data-tab=studio]')));
    await driver.executeScript(`
      const project = { name: 'Heron Hand '.repeat(480000), glyphs: { 65: { hand: [arguments[0]] } } };
      const dt = new DataTransfer();
      dt.items.add(new File([JSON.stringify({ kernwell: 1, fontBuilder: 3, project })], 'Heron-project.json', { type: 'application/json' }));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));`, stroke);
    const toast = await until(driver, 'const t = document.getElementById("toast").textContent; return /^Opened/.test(t) && t', 30000);
    assert.equal(toast, 'Opened Heron Hand Heron Hand Heron Hand Heron H. It was past the studio’s limits, so it was cut: the name (to 40 characters).');
    const held = await driver.executeScript('return { id: KERNWELL.state().pid, name: KERNWELL.state().name, step: KERNWELL.step() }');
    await driver.switchTo().defaultContent();
    assert.equal(held.name, 'Heron Hand Heron Hand Heron Hand Heron H');
    assert.notEqual(held.id, 'poak');

    // the new tab holds the file's font, right after Oak's, which still holds Oak
    const tabs = await until(driver, `const f = (() => { ${FONT_TABS} })(); return f.length === 2 && !f.some((t) => t.loading) && f`, 20000);
    assert.deepEqual(tabs, [
      { id: 'poak', title: 'Oak', active: false, loading: false },
      { id: held.id, title: held.name, active: true, loading: false },
    ]);
    await driver.sleep(1800); // past the studio's mirror into the library
    const lib = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      PimLibrary.all().then((all) => done(all.map((r) => [r.id, r.name, r.drawn]).sort()), (e) => done(String(e)));`);
    assert.deepEqual(lib, [[held.id, held.name, 1], ['poak', 'Oak', 1]].sort());

    // Oak's tab gives back Oak
    await driver.executeScript('PimTabs.activate("f:poak")');
    await until(driver, `const w = ${STUDIO}; return w && w.KERNWELL.state().pid === 'poak' && w.KERNWELL.state().name === 'Oak'`, 20000);
  } finally {
    await app.quit();
  }
});

test('quitting in the middle of a lesson leaves no practice font: not listed meanwhile, gone after the restart', async () => {
  const data = dataDir();
  const first = await launch({ data });
  try {
    const { driver } = first;
    await withOak(driver);
    await driver.executeScript(`PimTabs.route('/studio.html?mode=sketch&step=4&tour=first-letter', document.querySelector('iframe[data-tab="home"]').contentWindow)`);
    await until(driver, `const w = ${STUDIO}; return w && w.PIM_TOUR === 'first-letter' && w.KERNWELL && w.KERNWELL.state().practice === 'first-letter'`, 30000);
    await driver.executeScript(`${STUDIO}.KERNWELL.addStrokes([${JSON.stringify({ ...stroke, pts: [[400, 0], [500, 600]] })}]); ${STUDIO}.KERNWELL.flush();`);
    await driver.sleep(1800); // past the studio's mirror into the library
    const meanwhile = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      PimLibrary.all().then((all) => done(all.map((r) => r.id)), (e) => done(String(e)));`);
    assert.deepEqual(meanwhile, ['poak']);
    // home counts one font
    await driver.executeScript('PimTabs.home("fonts")');
    await until(driver, `const h = document.querySelector('iframe[data-tab="home"]').contentDocument; return h.getElementById('fontCount')?.textContent === '1'`, 20000);
    await driver.executeScript('return PimTabs.flush()');
  } finally {
    await first.quit();
  }

  const second = await launch({ data });
  try {
    const { driver } = second;
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window && "PimLibrary" in window');
    // home was shown last; Oak's tab came back, and shows Oak
    await driver.executeScript('PimTabs.activate("f:poak")');
    await until(driver, `const w = ${STUDIO}; return !!w && !!w.KERNWELL && w.KERNWELL.state().pid === 'poak' && !PimTabs.list().some((t) => t.loading)`, 30000);
    const held = await driver.executeScript(`const w = ${STUDIO}; return [w.PIM_TOUR ?? null, w.KERNWELL.state().practice ?? null, w.KERNWELL.state().glyphs['65'].hand.length]`);
    assert.deepEqual(held, [null, null, 1]);
    await driver.sleep(1800);
    const ids = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      PimLibrary.all().then((all) => done(all.map((r) => r.id)), (e) => done(String(e)));`);
    assert.deepEqual(ids, ['poak']);
    const v1 = await driver.executeScript('return localStorage.getItem("kernwell:v1") || ""');
    assert.ok(!v1.includes('"practice"'), 'the working key still holds the practice copy');
  } finally {
    await second.quit();
  }
});
