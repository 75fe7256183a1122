// The host's commands and the page bridge, in the real application.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { launch, dataDir, until, fakeLinkOpener, ORIGIN } from './harness.mjs';
import { realClick } from './input.mjs';

const invoke = `
  const [name, args, options, done] = arguments;
  window.__KERNWELL__.core.invoke(name, args, options).then((v) => done({ ok: v }), (e) => done({ error: e.message }));`;

async function openShell(driver) {
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && !!window.__KERNWELL__');
}

test('commands: version, saving with the save folder, leaving links, full screen', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const opener = fakeLinkOpener(root);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir, ...opener.env } });
  try {
    const { driver } = app;
    await openShell(driver);
    assert.deepEqual(await driver.executeAsyncScript(invoke, 'app_version', null, {}), { ok: '0.4.1' });
    assert.match((await driver.executeAsyncScript(invoke, 'format_disk', null, {})).error, /unknown command/);
    assert.deepEqual(await driver.executeAsyncScript(invoke, 'leave_fullscreen', null, {}), { ok: false });

    // Bytes through the bridge's downloads capability, under a name that needs cleaning.
    const saved = await driver.executeAsyncScript(`
      const done = arguments[0];
      const bytes = new Uint8Array(256).map((_, i) => i);
      window.ostra.use('downloads').then((d) => d.save({ filename: '../../Pim: Regular?.otf', data: bytes })).then((v) => done({ ok: v ?? null }), (e) => done({ error: e.message }));`);
    assert.equal(saved.error, undefined, saved.error);
    const file = join(saveDir, 'Pim Regular.otf');
    assert.deepEqual([...readFileSync(file)], [...Array(256).keys()]);
    // An existing file of the same name is overwritten without asking.
    await driver.executeAsyncScript(`
      const done = arguments[0];
      window.ostra.use('downloads').then((d) => d.save({ filename: 'Pim Regular.otf', data: new Uint8Array([7]) })).then(done, done);`);
    assert.deepEqual([...readFileSync(file)], [7]);
    assert.equal((await driver.executeAsyncScript(invoke, 'save_file', { name: 'x' }, {})).error, "save_file takes the file's bytes");

    // Leaving links go to the system's opener when the person clicks; others are refused.
    assert.deepEqual(await driver.executeAsyncScript(invoke, 'open_external', { url: 'https://example.com/a b' }, {}),
      { error: 'kernwell opens a link outside only when you click it' });
    await driver.executeScript(`
      const b = document.createElement('button');
      b.id = 'open'; b.textContent = 'open';
      b.style.cssText = 'position:fixed;left:300px;top:400px;z-index:99;font-size:40px';
      b.onclick = () => window.__KERNWELL__.core.invoke('open_external', { url: 'https://example.com/a b' })
        .then((v) => { window.__opened = { ok: v }; }, (e) => { window.__opened = { error: e.message }; });
      document.body.append(b);`);
    await realClick(driver, '#open');
    assert.deepEqual(await until(driver, 'return window.__opened'), { ok: null });
    assert.equal((await driver.executeAsyncScript(invoke, 'open_external', { url: 'javascript:alert(1)' }, {})).error,
      'only web and mail links open outside kernwell');
    assert.equal((await driver.executeAsyncScript(invoke, 'open_external', { url: 'file:///etc/passwd' }, {})).error,
      'only web and mail links open outside kernwell');
    assert.equal((await driver.executeAsyncScript(invoke, 'open_external', { url: 'nowhere' }, {})).error, 'not a link');
    await until(driver, 'return true');
    const started = Date.now();
    while (!opener.opened().length && Date.now() - started < 5000) await new Promise((r) => setTimeout(r, 100));
    assert.deepEqual(opener.opened(), ['https://example.com/a%20b']);

    // A script that sends the window elsewhere on its own: the window stays and
    // nothing opens (the person's own navigations: policy.test.mjs).
    await driver.executeScript('window.location.href = "https://example.org/elsewhere"');
    await new Promise((r) => setTimeout(r, 1500));
    assert.deepEqual(opener.opened(), ['https://example.com/a%20b']);
    assert.equal(await driver.executeScript('return location.href'), `${ORIGIN}/app/shell.html`);
  } finally {
    await app.quit();
  }
});

test('a save into a folder that does not exist fails with the system text; a sandboxed frame cannot call', async () => {
  const root = dataDir();
  const missing = join(root, 'no-such-folder');
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: missing } });
  try {
    const { driver } = app;
    await openShell(driver);
    const result = await driver.executeAsyncScript(`
      const done = arguments[0];
      window.__KERNWELL__.core.invoke('save_file', new Uint8Array([1, 2, 3]), { headers: { 'x-filename': 'a.txt' } })
        .then((v) => done({ ok: v }), (e) => done({ error: e.message }));`);
    assert.equal(result.error, `couldn't save ${join(missing, 'a.txt')}: No such file or directory`);

    // A frame with an opaque origin posts straight to the command address: refused, nothing written.
    mkdirSync(missing);
    const status = await driver.executeAsyncScript(`
      const done = arguments[0];
      const frame = document.createElement('iframe');
      frame.sandbox = 'allow-scripts';
      frame.srcdoc = '<script>fetch("kernwell://localhost/__cmd/save_file", {method: "POST", body: new Uint8Array([9]), headers: {"x-filename": "sneaky.txt"}}).then(r => parent.postMessage(r.status, "*"), () => parent.postMessage("blocked", "*"))<\\/script>';
      addEventListener('message', (e) => done(e.data), { once: true });
      document.body.append(frame);`);
    assert.notEqual(status, 200);
    assert.deepEqual(readdirSync(missing), []);
  } finally {
    await app.quit();
  }
});

test('the bridge marks the application and lends frames the command channel', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await openShell(driver);
    assert.equal(await driver.executeScript('return document.documentElement.dataset.shell'), 'desktop');
    const fromFrame = await driver.executeAsyncScript(`
      const done = arguments[0];
      const frame = document.createElement('iframe');
      frame.src = '/app/index.html';
      frame.onload = () => {
        const w = frame.contentWindow;
        const marks = { shell: w.document.documentElement.dataset.shell, frame: w.document.documentElement.dataset.frame };
        if (!w.__KERNWELL__) return done({ marks, error: 'no channel in the frame' });
        w.__KERNWELL__.core.invoke('app_version').then((v) => done({ marks, version: v }), (e) => done({ marks, error: e.message }));
      };
      document.body.append(frame);`);
    assert.equal(fromFrame.error, undefined, fromFrame.error);
    assert.equal(fromFrame.version, '0.4.1');
    assert.equal(fromFrame.marks.shell, 'desktop');
  } finally {
    await app.quit();
  }
});

test('frames save through ostra, download links save their file, a missing one saves nothing', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  try {
    const { driver } = app;
    await openShell(driver);
    assert.equal(await driver.executeScript('return localStorage.getItem("kernwell:pim-off")'), '1'); // the mascot rests by default
    const result = await driver.executeAsyncScript(`
      const done = arguments[0];
      const frame = document.createElement('iframe');
      frame.src = '/app/index.html';
      frame.onload = async () => {
        try {
          const w = frame.contentWindow;
          const downloads = await w.ostra.use('downloads');
          const fromFrame = await downloads.save({ filename: 'frame ☺.txt', data: new w.TextEncoder().encode('from a frame') });
          // A download link with a blob address, released right after the click.
          const a = w.document.createElement('a');
          a.download = 'link.txt';
          a.href = w.URL.createObjectURL(new w.Blob(['from a link']));
          a.click();
          w.URL.revokeObjectURL(a.href);
          const missing = w.document.createElement('a');
          missing.download = 'ghost.webp';
          missing.href = '/assets/ghost.webp';
          w.document.body.append(missing);
          missing.click();
          done({ fromFrame });
        } catch (e) { done({ error: e.message }); }
      };
      document.body.append(frame);`);
    assert.equal(result.error, undefined, result.error);
    assert.equal(result.fromFrame, join(saveDir, 'frame ☺.txt'));
    assert.equal(readFileSync(join(saveDir, 'frame ☺.txt'), 'utf8'), 'from a frame');
    const started = Date.now();
    while (!existsSync(join(saveDir, 'link.txt')) && Date.now() - started < 5000) await new Promise((r) => setTimeout(r, 100));
    assert.equal(readFileSync(join(saveDir, 'link.txt'), 'utf8'), 'from a link');
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(readdirSync(saveDir).sort(), ['frame ☺.txt', 'link.txt']);
  } finally {
    await app.quit();
  }
});

test('Save dialogs: two at once, the loop keeps answering, a closed one declines, a chosen path is written', async () => {
  const root = dataDir();
  const app = await launch({ data: join(root, 'app') });
  const keys = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' });
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/app/index.html`);
    await until(driver, 'return document.readyState === "complete" && !!window.ostra');
    await driver.executeScript(`window.__saves = {};
      for (const n of ['first.txt', 'second.txt']) window.ostra.use('downloads')
        .then((d) => d.save({ filename: n, data: new TextEncoder().encode(n) }))
        .then((v) => { __saves[n] = 'saved'; }, (e) => { __saves[n] = e.code || e.message; });`);
    // Both dialogs are up: the main window is the first of the application's windows.
    let dialogs = [];
    const started = Date.now();
    while (dialogs.length < 2 && Date.now() - started < 10000) {
      try { dialogs = keys('search', '--onlyvisible', '--name', '^kernwell$').trim().split('\n').slice(1); } catch { dialogs = []; }
      await new Promise((r) => setTimeout(r, 200));
    }
    assert.equal(dialogs.length, 2);
    const version = await driver.executeAsyncScript('const d = arguments[0]; window.top.__KERNWELL__.core.invoke("app_version").then(d, (e) => d(e.message))');
    assert.equal(version, '0.4.1'); // the event loop answers while the dialogs wait

    const chosen = join(root, 'chosen.txt');
    keys('windowfocus', '--sync', dialogs[0]);
    keys('key', 'ctrl+a');
    keys('type', '--delay', '5', chosen);
    keys('key', 'Return');
    await new Promise((r) => setTimeout(r, 600));
    keys('windowfocus', '--sync', dialogs[1]);
    keys('key', 'Escape');
    const saves = await until(driver, 'return Object.keys(window.__saves).length === 2 && window.__saves', 10000);
    assert.deepEqual(Object.values(saves).sort(), ['declined', 'saved']);
    const savedName = Object.keys(saves).find((n) => saves[n] === 'saved');
    assert.equal(readFileSync(chosen, 'utf8'), savedName);

    // A save the page abandons while its dialog is up (an abort, then a
    // reload): the dialog closes by itself and nothing is written.
    const dialogsUp = async (count) => {
      const end = Date.now() + 10000;
      let up = [];
      while (Date.now() < end) {
        try { up = keys('search', '--onlyvisible', '--name', '^kernwell$').trim().split('\n').slice(1); } catch { up = []; }
        if (up.length === count) return up;
        await new Promise((r) => setTimeout(r, 200));
      }
      return up;
    };
    await driver.executeScript(`window.__abandon = new AbortController();
      window.__KERNWELL__.core.invoke('save_file', new TextEncoder().encode('abandoned'), { headers: { 'x-filename': 'abandoned.txt' }, signal: __abandon.signal })
        .then(() => { window.__abandoned = 'saved'; }, (e) => { window.__abandoned = e.name; });`);
    assert.equal((await dialogsUp(1)).length, 1);
    await driver.executeScript('window.__abandon.abort()');
    assert.equal(await until(driver, 'return window.__abandoned'), 'AbortError');
    assert.deepEqual(await dialogsUp(0), []);
    await driver.executeScript(`window.ostra.use('downloads').then((d) => d.save({ filename: 'reloaded.txt', data: 'gone' }));`);
    assert.equal((await dialogsUp(1)).length, 1);
    await driver.navigate().refresh();
    assert.deepEqual(await dialogsUp(0), []);
    await until(driver, 'return document.readyState === "complete" && !!window.ostra');
    assert.deepEqual(readdirSync(root).filter((n) => n.startsWith('abandoned') || n.startsWith('reloaded')), []);
  } finally {
    await app.quit();
  }
});
