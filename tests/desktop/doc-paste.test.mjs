// A paste far past what a document holds, in the real application: the
// clipboard's forty megabytes are cut to what 500 Card pages hold, go in
// slice by slice with their progress in the toast while the window keeps
// answering, the pages are laid out and counted, the document is kept, and one
// undo takes the paste away.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { launch, dataDir, until } from './harness.mjs';
import { openShell, activeDoc, inFrame } from './doc-tabs.mjs';

const LINE = 'Paragraphs of words that fill the pages one after another.';

test('forty megabytes pasted into a Card: cut to 500 pages, put in with progress, kept, and undone in one step', async (t) => {
  const app = await launch({ data: join(dataDir(), 'app') });
  const { driver } = app;
  try {
    await openShell(driver);
    await driver.executeScript('PimTabs.open({ kind: "doc", page: "card" })');
    const key = await activeDoc(driver);
    await inFrame(driver, key, async () => {
      await until(driver, 'return document.getElementById("saved").textContent === "Saved"');
      await driver.executeScript(`
        window.__steps = [];
        window.__said = [];
        window.__beats = 0;
        window.__gap = 0;
        window.__began = performance.now();
        let lastBeat = performance.now();
        const bar = document.getElementById('toastBar');
        const says = document.getElementById('toastSays');
        new MutationObserver(() => { if (!bar.hidden) __steps.push(bar.getAttribute('aria-valuenow')); }).observe(bar, { attributes: true });
        new MutationObserver(() => __said.push(says.textContent)).observe(says, { childList: true, characterData: true, subtree: true });
        // The page's own timer beats between the slices while the paste goes in.
        const beat = setInterval(() => {
          const now = performance.now();
          if (document.getElementById('flow').getAttribute('aria-busy') === 'true') { __beats++; __gap = Math.max(__gap, now - lastBeat); }
          lastBeat = now;
        }, 0);
        window.__stopBeat = () => clearInterval(beat);
        const flow = document.getElementById('flow');
        flow.focus();
        const dt = new DataTransfer();
        dt.setData('text/plain', (arguments[0] + '\\r\\n\\r\\n').repeat(640000));
        flow.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));`, LINE);
      await until(driver, 'return __said.includes("That paste would run past 500 pages, so only its beginning was pasted.")', 120000);
      const after = await driver.executeScript(`
        __stopBeat();
        const f = PimDoc.doc.flow;
        return { paras: f.length, last: f[f.length - 1].t, steps: __steps.map(Number), beats: __beats, gap: __gap, took: performance.now() - __began };`);
      t.diagnostic(`pasted in ${Math.round(after.took)} ms, ${after.beats} beats between slices, longest gap ${Math.round(after.gap)} ms`);
      const laid = Date.now();
      // One paragraph a line of 500 Card pages in the starting styles.
      const lines = await driver.executeScript(`
        const s = PimDoc.doc.styles;
        const line = Math.min(...Object.values(s).map((x) => x.size * x.lead));
        return Math.floor((504 - 60) / line) * 500;`);
      assert.equal(after.paras, lines);
      assert.equal(after.last, LINE);
      assert.ok(new Set(after.steps).size > 5, `the progress was shown step by step (${after.steps.length} steps)`);
      assert.deepEqual(after.steps, [...after.steps].sort((a, b) => a - b));
      assert.ok(after.beats > 5, `the page answered between the slices (${after.beats} beats)`);
      await until(driver, 'return PimDoc.pages === 500', 120000);
      t.diagnostic(`all 500 pages laid out ${Date.now() - laid} ms later`);
      await until(driver, 'return /^Page \\d+ of 500$/.test(document.getElementById("pageAt").textContent)');
      await until(driver, 'return document.getElementById("saved").textContent === "Saved"', 60000);
      const kept = await driver.executeAsyncScript('PimDocs.get(PimDoc.doc.id).then((r) => arguments[0](r.flow.length))');
      assert.equal(kept, lines);
      await driver.executeScript('document.getElementById("flow").dispatchEvent(new KeyboardEvent("keydown", { key: "z", ctrlKey: true, bubbles: true }))');
      assert.deepEqual(await driver.executeScript('return PimDoc.doc.flow.map((p) => p.t)'), ['']);
    });
  } finally {
    await app.quit();
  }
});
