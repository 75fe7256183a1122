// The tab shell and home in the real application. The studio, document and
// animation pages are stood in for by small interface objects put into their
// frames from the top page (the real pages arrive later), so what is tested
// is the shell's side: tabs, order, restore, deleting with a tab open, the
// keys, routing through the page bridge, and the update announcement.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By, Key, Origin } from 'selenium-webdriver';
import { launch, dataDir, until, ORIGIN } from './harness.mjs';

// Runs in the shell page: gives every tab frame a stand-in interface as soon
// as its page has loaded, and reports what it holds, as the real pages do.
const STAND_INS = `
  if (window.__standIns) return true;
  // The real pages under the stand-ins still report what they hold; only the stand-ins speak for a stood frame.
  const report = PimTabs.report;
  window.__report = report;
  PimTabs.report = (w, info) => (w && w.__stood ? undefined : report(w, info));
  window.__standIns = setInterval(() => {
    for (const f of document.querySelectorAll('#frames iframe[data-tab]')) {
      const tab = f.getAttribute('data-tab');
      let w;
      try { w = f.contentWindow; if (!w || w.document.readyState !== 'complete' || w.__stood) continue; } catch { continue; }
      if (tab === 'home' || w.location.href === 'about:blank') continue;
      w.__stood = true;
      const log = (window.__log ||= []);
      if (tab === 'studio') {
        let held = null;
        try { held = JSON.parse(w.localStorage.getItem('kernwell:v1') || 'null').pid; } catch { held = null; }
        const say = async () => {
          const rec = held ? await PimLibrary.get(held).catch(() => null) : null;
          __report(w, { kind: 'font', id: held, title: rec ? rec.name : 'Untitled' });
        };
        w.PimAppStudio = {
          async keep() { log.push('keep ' + held); },
          async show(id) { held = id; await say(); return id; },
          async fresh() { held = 'pfresh' + Date.now().toString(36); await say(); return held; },
          rename() { return true; },
          async forget(id) { log.push('forget ' + id); if (held === id) held = null; },
        };
        if (held) say();
      } else {
        const id = new URL(w.location.href).searchParams.get('id');
        const kind = tab.startsWith('d:') ? 'doc' : 'motion';
        if (kind === 'doc') {
          w.PimDoc = { async save() {}, async closeTab() { log.push('closeTab ' + id); }, forget() { log.push('forget ' + id); }, rename() {} };
          PimDocs.get(id).then((d) => __report(w, { kind, id, title: d ? d.name : 'Untitled' }));
        } else {
          w.PimMotionPage = { async flush() { log.push('flush ' + id); }, forget() {}, reload() {} };
          __report(w, { kind, id, title: PimMotions.titleOf(PimMotions.get(id)) });
        }
      }
    }
  }, 50);
  return true;`;

const LIST = 'return PimTabs.list().map((t) => t.key + (t.active ? "*" : ""))';

async function startShell(driver) {
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && "PimTabs" in window');
  await driver.executeScript(STAND_INS);
}

async function inHome(driver, fn) {
  const frame = await driver.findElement(By.css('iframe[data-tab="home"]'));
  await driver.switchTo().frame(frame);
  try {
    await until(driver, 'return "PimHome" in window && !document.getElementById("home").hidden');
    return await fn();
  } finally {
    await driver.switchTo().defaultContent();
  }
}

async function clickMenu(driver, name, act) {
  await until(driver, `return [...document.querySelectorAll('#grid .fcard')].some((c) => c.querySelector('.name').textContent === ${JSON.stringify(name)})`);
  await driver.executeScript(
    `const c = [...document.querySelectorAll('#grid .fcard')].find((c) => c.querySelector('.name').textContent === arguments[0]); c.querySelector('.more').click();`,
    name,
  );
  await driver.findElement(By.css(`#menu [data-act="${act}"]`)).click();
}

test('tabs: open, reorder, delete with a tab open, restart, and the tab keys', async () => {
  const data = dataDir();
  const first = await launch({ data });
  let ids;
  try {
    const { driver } = first;
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window');
    ids = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      localStorage.setItem('kernwell:desktop:welcomed', '1');
      (async () => {
        const a = await PimLibrary.put({ name: 'Alder', pid: 'palder' });
        const b = await PimLibrary.put({ name: 'Birch', pid: 'pbirch' });
        const d = await PimDocs.put({ id: 'dletter', name: 'A letter home', page: 'letter' });
        const m = PimMotions.create({ name: 'Hello', words: 'hello' });
        return { a: a.id, b: b.id, d: d.id, m: m.id };
      })().then(done, (e) => done(String(e)));`);
    await startShell(driver);
    await driver.executeScript(`
      const ids = arguments[0];
      PimTabs.open({ kind: 'font', id: ids.a });
      PimTabs.open({ kind: 'font', id: ids.b });
      PimTabs.open({ kind: 'doc', id: ids.d });
      PimTabs.open({ kind: 'motion', id: ids.m });`, ids);
    await until(driver, 'return PimTabs.list().every((t) => !t.loading || t.key.startsWith("f:"))');
    assert.deepEqual(await driver.executeScript(LIST), ['home', 'f:' + ids.a, 'f:' + ids.b, 'd:' + ids.d, 'm:' + ids.m + '*']);

    // Drag the document to the far left: it lands right after home.
    const docTab = await driver.findElement(By.css(`[role="tab"][data-key="d:${ids.d}"]`));
    const rect = await docTab.getRect();
    await driver.actions({ async: true })
      .move({ origin: docTab })
      .press()
      .move({ origin: Origin.POINTER, x: -30, y: 0, duration: 100 })
      .move({ x: 4, y: Math.round(rect.y + rect.height / 2), duration: 200 })
      .release()
      .perform();
    await until(driver, `return PimTabs.list()[1].key === 'd:${ids.d}'`);
    assert.deepEqual(await driver.executeScript(LIST), ['home', 'd:' + ids.d + '*', 'f:' + ids.a, 'f:' + ids.b, 'm:' + ids.m]);

    // Delete Alder from home while its tab is open: the studio forgets it first and its tab closes.
    await driver.executeScript('PimTabs.activate("home")');
    // The toast's Undo lasts 8 s: the checks run from inside home (through its parent, the shell) so
    // a loaded machine still reaches the button in time.
    await inHome(driver, async () => {
      await clickMenu(driver, 'Alder', 'delete');
      // Undo is pressed in the very check that sees the toast, so no round trip of a loaded machine eats its time.
      await until(driver, `if (document.getElementById("toastText").textContent !== "Alder is deleted.") return false;
        document.getElementById('toastUndo').click();
        return true;`);
      assert.equal(await driver.executeScript(`return parent.PimTabs.isOpen('font', '${ids.a}')`), false);
      assert.ok((await driver.executeScript('return parent.__log || []')).includes('forget ' + ids.a));
      await until(driver, `return [...document.querySelectorAll('#grid .name')].some((n) => n.textContent === 'Alder')`);
    });
    // Undo brings the font back; its tab stays closed.
    assert.equal(await driver.executeScript(`return PimTabs.isOpen('font', '${ids.a}')`), false);
    await driver.executeScript(`PimTabs.open({ kind: 'font', id: '${ids.a}' }); PimTabs.activate('m:${ids.m}')`);
    await until(driver, `return PimTabs.isOpen('font', '${ids.a}')`);
    await driver.executeScript('PimTabs.activate("home")');
    await inHome(driver, async () => {
      await clickMenu(driver, 'Alder', 'delete');
      await until(driver, 'return document.getElementById("toastText").textContent === "Alder is deleted."');
    });
    await driver.executeScript(`PimTabs.activate('f:${ids.b}')`);
    await until(driver, `return !PimTabs.isOpen('font', '${ids.a}') && JSON.parse(localStorage.getItem('kernwell:desktop:tabs')).active === 'f:${ids.b}'`);
  } finally {
    await first.quit();
  }

  const second = await launch({ data });
  try {
    const { driver } = second;
    await startShell(driver);
    await until(driver, 'return PimTabs.list().length === 4');
    assert.deepEqual(await driver.executeScript(LIST), ['home', 'd:' + ids.d, 'f:' + ids.b + '*', 'm:' + ids.m]);
    await until(driver, 'const f = document.querySelector("#frames iframe.on"); return f && f.getAttribute("data-tab") === "studio"');
    await until(driver, 'return document.title === "Birch · kernwell"').catch(async () => {
      assert.equal(await driver.executeScript('return document.title'), 'Birch · kernwell');
    });

    // The tab keys, pressed for real.
    const body = await driver.findElement(By.css('body'));
    const chord = async (key) => driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
    await driver.executeScript(`PimTabs.activate('m:${ids.m}'); document.body.focus();`);
    await body.click();
    await chord('w');
    await until(driver, 'return PimTabs.list().length === 3');
    await chord('1');
    await until(driver, 'return PimTabs.list()[0].active');
    await chord('w');
    await chord('9');
    await until(driver, 'return PimTabs.list()[2].active');
    assert.deepEqual(await driver.executeScript(LIST), ['home', 'd:' + ids.d, 'f:' + ids.b + '*']);
    await chord('5');
    assert.deepEqual(await driver.executeScript(LIST), ['home', 'd:' + ids.d, 'f:' + ids.b + '*']);
  } finally {
    await second.quit();
  }
});

test('a link to the studio from a place page opens the studio tab', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window');
    await driver.executeScript('localStorage.setItem("kernwell:desktop:welcomed", "1")');
    await startShell(driver);
    await inHome(driver, async () => {
      await driver.findElement(By.css('a[data-place="market"]')).click();
      const place = await driver.findElement(By.css('iframe[data-place="market"]'));
      await driver.switchTo().frame(place);
      await until(driver, 'return document.readyState === "complete" && document.documentElement.dataset.frame === "place"');
      await driver.executeScript(`
        const a = document.createElement('a');
        a.href = '/studio.html';
        a.id = 'toStudio';
        a.textContent = 'Open the studio';
        document.body.prepend(a);`);
      await driver.findElement(By.id('toStudio')).click();
    });
    await until(driver, 'const t = PimTabs.list(); return t.length === 2 && t[1].kind === "font" && t[1].active');
    assert.equal(await driver.executeScript('return document.querySelector("#frames iframe.on").getAttribute("data-tab")'), 'studio');
  } finally {
    await app.quit();
  }
});

test('a waiting version is announced by the tab bar and home, and restarting says nothing was waiting', async () => {
  const app = await launch({ env: { KERNWELL_FAKE_UPDATE: '9.9.9' } });
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return "PimTabs" in window');
    await driver.executeScript('localStorage.setItem("kernwell:desktop:welcomed", "1")');
    await startShell(driver);
    await until(driver, 'return !document.getElementById("updateBtn").hidden', 12000);
    assert.match(await driver.executeScript('return document.getElementById("updateBtn").title'), /^kernwell 9\.9\.9 is ready\./);
    await inHome(driver, async () => {
      await until(driver, 'return !document.getElementById("update").hidden');
      assert.equal(
        await driver.executeScript('return document.getElementById("updateSays").textContent'),
        'Version 9.9.9. It goes in when you quit kernwell, or now, if you restart. Your fonts, animations, and documents stay as they are.',
      );
      assert.match(await driver.executeScript('return document.getElementById("appVersion").textContent'), /^Version \d+\.\d+\.\d+$/);
      await driver.findElement(By.id('restartNow')).click();
      await until(driver, 'return document.getElementById("toastText").textContent === "Nothing was waiting after all. You have the newest kernwell."');
    });
    await driver.findElement(By.id('updateBtn')).click();
    await until(driver, 'return document.getElementById("toast").textContent === "Nothing was waiting after all. This is the newest kernwell."');
    assert.equal(await driver.executeScript('return document.getElementById("updateBtn").hidden'), true);
  } finally {
    await app.quit();
  }
});
