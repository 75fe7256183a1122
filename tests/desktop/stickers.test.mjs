// The stickers in the real application: a place page in home and the studio
// tab write the same keys at once, and neither undoes the other. The place
// frame behind the studio keeps what it earns unsaid until home is in front.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, until, ORIGIN } from './harness.mjs';

// Both pages' windows, reached from the tab shell (one origin, one storage).
const PAGES = `
  const studio = document.querySelector('iframe[data-tab="studio"]');
  const home = document.querySelector('iframe[data-tab="home"]');
  const place = home && home.contentDocument && home.contentDocument.querySelector('iframe[data-place="practa"]');
  const s = studio && studio.contentWindow, p = place && place.contentWindow;
`;

test('a place page and the studio flag different stickers in the same second, and both stay earned', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window');
    await driver.executeScript(`
      localStorage.setItem('kernwell:desktop:welcomed', '1');
      localStorage.setItem('kernwell:desktop:place', JSON.stringify({ k: 'practa', p: 'ranks.html' }));
      sessionStorage.setItem('kernwell:launched', '1');`);
    await driver.navigate().refresh();
    await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
    await until(driver, PAGES + 'return !!(p && p.PimStickers && p.document.querySelector("[data-rank-ladder] li"))', 20000);
    await driver.executeScript(`PimTabs.open({ kind: 'font', mode: 'sketch' })`);
    await until(driver, PAGES + 'return !!(s && s.PimStickers && s.KERNWELL)', 30000);
    // Each page's own start check has run before the moment.
    await new Promise((r) => setTimeout(r, 1500));
    const before = await driver.executeScript(PAGES + 'return [s.PimStickers.earned, p.PimStickers.earned, localStorage.getItem("kernwell:stickers-unsaid")]');
    assert.equal(before[0].pim, undefined);
    assert.equal(before[0].keycap, undefined);

    // In one task: the place page flags "pim", the studio flags "typed", and each checks at once.
    const at = await driver.executeScript(PAGES + `
      p.PimStickers.flag('pim');
      s.PimStickers.flag('typed');
      const a = s.PimStickers.check();
      const b = p.PimStickers.check();
      return { a, b, second: Math.floor(Date.now() / 1000) };`);
    // Between them the two checks earn both ("t" may come along, from the save that chose the mode).
    assert.deepEqual([...at.a, ...at.b].filter((k) => k !== 't').sort(), ['keycap', 'pim']);
    await new Promise((r) => setTimeout(r, 600));
    const after = await driver.executeScript(PAGES + `return {
      stored: JSON.parse(localStorage.getItem('kernwell:stickers')),
      flags: JSON.parse(localStorage.getItem('kernwell:flags')),
      unsaid: JSON.parse(localStorage.getItem('kernwell:stickers-unsaid') || '[]'),
      studio: s.PimStickers.earned, place: p.PimStickers.earned,
      pills: [s.document.querySelectorAll('.stk-new').length, p.document.querySelectorAll('.stk-new').length],
      frames: [home.className, p.document.visibilityState],
    }`);
    for (const k of ['pim', 'keycap']) {
      assert.equal(typeof after.stored[k], 'number', k);
      assert.equal(Math.floor(after.stored[k] / 1000), at.second, k);
      assert.equal(after.studio[k], after.stored[k], 'the studio\'s earned ' + k);
      assert.equal(after.place[k], after.stored[k], 'the place\'s earned ' + k);
    }
    assert.equal(typeof after.flags.pim, 'number');
    assert.equal(typeof after.flags.typed, 'number');
    // The studio says nothing; the place frame behind it (its home frame hidden, its own page
    // still "visible" and, in WebKit, still the size it last had) keeps the queue.
    assert.deepEqual(after.pills, [0, 0]);
    assert.deepEqual(after.frames, ['', 'visible']);
    assert.deepEqual(after.unsaid.filter((k) => k === 'pim' || k === 'keycap'), ['pim', 'keycap']);

    // Home in front: the place page is shown and says the queue.
    await driver.executeScript('PimTabs.home()');
    await until(driver, PAGES + 'const a = p.document.querySelector("a.stk-new .stk-new-title"); return a && a.textContent', 10000);
    const said = await driver.executeScript(PAGES + 'const a = p.document.querySelector("a.stk-new"); return [a.dataset.keys.split(" "), a.querySelector(".stk-new-title").textContent, JSON.parse(localStorage.getItem("kernwell:stickers-unsaid"))]');
    // What the studio's own start earned waits in the same queue ("t", from the save that chose the mode).
    assert.deepEqual(said[0].filter((k) => k === 'pim' || k === 'keycap'), ['pim', 'keycap']);
    assert.match(said[1], / and \d+ others?$/);
    assert.deepEqual(said[2], []);
  } finally {
    await app.quit();
  }
});
