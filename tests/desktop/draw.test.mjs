// The draw in the real application: shown in home's Practa place, "Build a
// font" makes a project from the jar and opens it in a font tab on step 5,
// holding the built font and not the one the studio held before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { launch, until, ORIGIN } from './harness.mjs';

// Until the studio page brings its own desktop layer, the shell's errands
// reach it through this small one: show a library font at a step.
const STUDIO_LAYER = `
  if (window.__layer) return true;
  window.__layer = setInterval(() => {
    const f = document.querySelector('#frames iframe[data-tab="studio"]');
    let w;
    try { w = f && f.contentWindow; if (!w || w.document.readyState !== 'complete' || !w.KERNWELL || w.PimAppStudio) return; } catch { return; }
    const log = (window.__shown ||= []);
    const report = (id) => w.PimLibrary.get(id).then((r) => PimTabs.report(w, { kind: 'font', id, title: r ? r.name : 'Untitled' }));
    w.PimAppStudio = {
      async keep() {},
      async show(id, step) {
        log.push([id, step]);
        const rec = await w.PimLibrary.open(id);
        w.KERNWELL.load(JSON.stringify(step === undefined ? rec.data : { ...rec.data, step }));
        await report(id);
        return id;
      },
      async fresh() { return null; },
      rename() { return true; },
      async forget() {},
    };
    const held = w.KERNWELL.state().pid;
    if (held) report(held);
  }, 50);
  return true;`;

const STUDIO_HOLDS = `
  const f = document.querySelector('#frames iframe[data-tab="studio"]');
  try { const s = f.contentWindow.KERNWELL.state(); return s && s.pid ? [s.pid, s.step, s.name] : null; } catch { return null; }`;

test('"Build a font" in home\'s Practa place opens the built font in a font tab on step 5', async () => {
  const { driver, quit } = await launch();
  try {
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimLibrary" in window');
    await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      localStorage.setItem('kernwell:desktop:welcomed', '1');
      (async () => {
        const glyphs = { 65: { hand: [{ tool: 'pen', size: 60, pts: [[0, 0], [100, 700]] }] } };
        await PimLibrary.put({ name: 'Alder', pid: 'palder', glyphs, step: 2 });
        const m = { asc: 760, cap: 700, x: 500, desc: -220 };
        const ring = Array.from({ length: 25 }, (_, i) => [200 + Math.round(170 * Math.cos(i / 24 * 2 * Math.PI)), 230 + Math.round(190 * Math.sin(i / 24 * 2 * Math.PI))]);
        await PimLibrary.jar.put({ id: 'jdesk1', cp: 111, at: Date.now() - 5000, hand: [{ tool: 'pen', size: 90, pts: ring }], prompt: 'Heavy.', m, use: true });
        await PimLibrary.jar.put({ id: 'jdesk2', cp: 110, at: Date.now() - 4000, hand: [{ tool: 'pen', size: 90, pts: [[0, 440], [0, 40]] }], prompt: 'Heavy.', m, use: true });
      })().then(() => done(true), (e) => done(String(e)));`);
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
    await driver.executeScript(STUDIO_LAYER);

    // The studio holds another font first.
    await driver.executeScript(`PimTabs.open({ kind: 'font', id: 'palder' })`);
    const before = await until(driver, STUDIO_HOLDS, 30000);
    assert.equal(before[0], 'palder');

    // Home's Practa place shows the draw.
    await driver.executeScript(`PimTabs.activate('home')`);
    const home = await driver.findElement(By.css('iframe[data-tab="home"]'));
    await driver.switchTo().frame(home);
    await until(driver, 'return "PimHome" in window');
    await driver.executeScript(`PimHome.route(location.origin + '/draw.html')`);
    const place = await until(driver, 'return document.querySelector(\'iframe[data-place="practa"]\')', 15000);
    await driver.switchTo().frame(place);
    await until(driver, 'return document.documentElement.dataset.ready === "1" && document.querySelector("#count").textContent === "2 of 102 drawn"', 20000);
    assert.equal(await driver.executeScript('return document.documentElement.dataset.frame'), 'place');

    await driver.executeScript(`document.getElementById('buildBtn').scrollIntoView(); document.getElementById('buildBtn').click();`);
    await until(driver, 'return document.getElementById("build").open');
    await driver.executeScript(`const f = document.getElementById('fontName'); f.value = 'Desk Hand';`);
    await driver.executeScript(`document.getElementById('buildGo').click();`);
    await driver.switchTo().defaultContent();

    // A font tab for the built font, on step 5, with the studio holding it.
    const built = await until(driver, `
      const t = PimTabs.list().find((x) => x.active);
      return t && t.kind === 'font' && t.id && t.id !== 'palder' ? t.id : null;`, 20000);
    const held = await until(driver, `const h = (${'() => {' + STUDIO_HOLDS + '}'})(); return h && h[0] === arguments[0] ? h : null;`, 30000, built);
    assert.deepEqual(held, [built, 5, 'Desk Hand']);
    const shown = await driver.executeScript('return window.__shown || null');
    if (shown) assert.deepEqual(shown.at(-1), [built, 5]);
    const record = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      PimLibrary.get(arguments[0]).then((r) => done(r ? [r.name, Object.keys(r.data.glyphs).length > 2, r.data.fromJar.fill] : null));`, built);
    assert.deepEqual(record, ['Desk Hand', true, 'pim']);
    // Alder is still in the library, untouched.
    const alder = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      PimLibrary.get('palder').then((r) => done(r ? [r.name, r.data.step] : null));`);
    assert.deepEqual(alder, ['Alder', 2]);
  } finally {
    await quit();
  }
});
