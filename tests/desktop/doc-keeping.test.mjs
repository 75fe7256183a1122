// Keeping a document in the real application when the worst happens: forty
// letters typed at a steady pace, never pausing long enough for the save's
// wait, and the application killed 200 ms after the last key: what the
// restart finds is the writing as typed, at most its last two seconds lost.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { launch, dataDir, until, ORIGIN, applicationPid } from './harness.mjs';
import { openShell, activeDoc, inFrame } from './doc-tabs.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('steady typing killed 200 ms after the last key is kept but for its last two seconds', async () => {
  const data = join(dataDir(), 'app');
  const words = 'Forty letters typed at an even pace now.';
  let id;
  let typedAt = [];
  let app = await launch({ data });
  try {
    await openShell(app.driver);
    await app.driver.executeScript('PimTabs.open({ kind: "doc", page: "letter" })');
    const key = await activeDoc(app.driver);
    id = key.slice(2);
    await inFrame(app.driver, key, async () => {
      await until(app.driver, 'return document.getElementById("saved").textContent === "Saved"');
      const flow = await app.driver.findElement(By.id('flow'));
      // One key every 125 ms or so for five seconds: never the pause the save waits for.
      const start = Date.now();
      for (let i = 0; i < words.length; i++) {
        await flow.sendKeys(words[i]);
        typedAt.push(Date.now());
        const next = start + (i + 1) * 125;
        if (next > Date.now()) await sleep(next - Date.now());
      }
    });
    const pid = applicationPid(data);
    assert.ok(pid, 'the application runs');
    const last = typedAt[typedAt.length - 1];
    if (last + 200 > Date.now()) await sleep(last + 200 - Date.now());
    process.kill(pid, 'SIGKILL');
    for (let i = 0; i < 100 && applicationPid(data); i++) await sleep(100);
  } finally {
    await app.quit();
  }
  // Letters typed more than two seconds before the last one had time to be kept.
  const due = typedAt.filter((t) => t <= typedAt[typedAt.length - 1] - 2000).length;
  assert.ok(due >= 10, `the keys came at a steady pace (${due} of ${words.length} due)`);
  app = await launch({ data });
  try {
    await app.driver.get(`${ORIGIN}/app/doc.html?id=${id}`);
    await until(app.driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 30000);
    const kept = await app.driver.executeScript('return PimDoc.doc.flow.map((p) => p.t).join("\\n")');
    assert.equal(kept, words.slice(0, kept.length), 'what was kept is the writing as typed');
    assert.ok(kept.length >= due, `kept ${kept.length} letters of the ${due} typed more than two seconds before the last`);
  } finally {
    await app.quit();
  }
});
