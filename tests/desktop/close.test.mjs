// Closing the real application: the close button and a polite signal from the
// system give the tab shell its turn to keep every tab's work first. The
// shell's flush is made slow here (it keeps as it always does, then writes one
// more record to IndexedDB a while later): that record is there after a
// restart, so nothing typed just before the window goes is lost.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, dataDir, until, ORIGIN, applicationPid } from './harness.mjs';

// One IndexedDB store of the application's own origin, for these tests.
const STORE = `
  const open = () => new Promise((ok, fail) => {
    const req = indexedDB.open('close-test', 1);
    req.onupgradeneeded = () => req.result.createObjectStore('kv');
    req.onsuccess = () => ok(req.result);
    req.onerror = () => fail(req.error);
  });
  const put = async (key, value) => {
    const db = await open();
    await new Promise((ok, fail) => {
      const tx = db.transaction('kv', 'readwrite');
      tx.objectStore('kv').put(value, key);
      tx.oncomplete = ok;
      tx.onerror = () => fail(tx.error);
    });
    db.close();
  };
  const get = async (key) => {
    const db = await open();
    const value = await new Promise((ok, fail) => {
      const req = db.transaction('kv').objectStore('kv').get(key);
      req.onsuccess = () => ok(req.result ?? null);
      req.onerror = () => fail(req.error);
    });
    db.close();
    return value;
  };`;

/**
 * Makes the shell's flush slow: it keeps everything as it does, writes
 * "asked" at once, waits `ms`, then writes "typed". With `ms` null it never
 * answers (after writing "asked").
 */
const SLOW_FLUSH = `
  const [ms, done] = arguments;
  ${STORE}
  const tabs = window.PimTabs;
  const real = tabs.flush.bind(tabs);
  tabs.flush = async () => {
    await real();
    await put('asked', 'yes');
    // Held by the page, so the engine keeps waiting for it.
    if (ms === null) return new Promise((resolve) => { window.neverResolved = resolve; });
    await new Promise((r) => setTimeout(r, ms));
    await put('typed', 'words typed just before the window went');
  };
  done(true);`;

const READ = `
  const [done] = arguments;
  ${STORE}
  Promise.all([get('asked'), get('typed')]).then(([asked, typed]) => done({ asked, typed }), (e) => done({ error: String(e) }));`;

// Folders made by these tests, removed at the end.
const made = [];
function folder() {
  const data = dataDir();
  made.push(data);
  return data;
}
after(() => {
  for (const dir of made) rmSync(dir, { recursive: true, force: true });
});

async function openShell(driver) {
  await driver.get(`${ORIGIN}/app/shell.html`);
  await until(driver, 'return document.readyState === "complete" && !!window.PimTabs && !!window.__KERNWELL__');
}

async function exited(pid, ms = 30000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try { process.kill(pid, 0); } catch { return true; }
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

// The close button: the window manager's polite request (WM_DELETE_WINDOW),
// sent to the application's window.
let closer;
function pressCloseButton(pid) {
  if (!closer) {
    const dir = mkdtempSync(join(tmpdir(), 'kernwell-closer-'));
    made.push(dir);
    writeFileSync(join(dir, 'closer.c'), `
      #include <X11/Xlib.h>
      #include <stdlib.h>
      int main(int argc, char** argv) {
        Display* d = XOpenDisplay(NULL);
        if (!d) return 2;
        for (int i = 1; i < argc; i++) {
          XEvent e = {0};
          e.xclient.type = ClientMessage;
          e.xclient.window = strtoul(argv[i], NULL, 0);
          e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
          e.xclient.format = 32;
          e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
          e.xclient.data.l[1] = CurrentTime;
          XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
        }
        XCloseDisplay(d);
        return 0;
      }`);
    closer = join(dir, 'closer');
    execFileSync('cc', ['-o', closer, join(dir, 'closer.c'), '-lX11']);
  }
  const windows = execFileSync('xdotool', ['search', '--pid', String(pid), '--name', '^kernwell$'], { encoding: 'utf8' })
    .trim().split('\n').filter(Boolean);
  assert.ok(windows.length, 'the application has a window');
  execFileSync(closer, windows);
}

const WAYS = {
  'the close button': (pid) => pressCloseButton(pid),
  'SIGTERM': (pid) => process.kill(pid, 'SIGTERM'),
};



/** Starts the application with a slow flush in the shell and the window state file removed. */
async function startWithSlowFlush(data, ms) {
  const app = await launch({ data });
  await openShell(app.driver);
  assert.equal(await app.driver.executeAsyncScript(SLOW_FLUSH, ms), true);
  const pid = applicationPid(data);
  assert.ok(pid, 'the application runs');
  rmSync(join(data, 'config/.window-state.json'), { force: true });
  return { app, pid };
}

async function storedAfterRestart(data) {
  const app = await launch({ data });
  try {
    await openShell(app.driver);
    return await app.driver.executeAsyncScript(READ);
  } finally {
    await app.quit();
  }
}

for (const [way, close] of Object.entries(WAYS)) {
  test(`${way}: a write made while the tabs are kept is there after a restart`, async () => {
    const data = folder();
    const { app, pid } = await startWithSlowFlush(data, 1500);
    try {
      close(pid);
      assert.ok(await exited(pid), 'the application quits once the tabs are kept');
      assert.ok(existsSync(join(data, 'config/.window-state.json')), 'the window state is written');
    } finally {
      await app.quit();
    }
    assert.deepEqual(await storedAfterRestart(data), { asked: 'yes', typed: 'words typed just before the window went' });
  });
}

test('a second close request while the tabs are kept closes at once', async () => {
  const data = folder();
  // The slow write would land 4 s after the first request, inside the bound.
  const { app, pid } = await startWithSlowFlush(data, 4000);
  try {
    process.kill(pid, 'SIGTERM');
    // The shell is keeping its tabs (its page still answers the driver)...
    for (let i = 0; i < 100 && (await app.driver.executeAsyncScript(READ)).asked !== 'yes'; i++) {
      await new Promise((r) => setTimeout(r, 50));
    }
    // ...when the second request comes.
    pressCloseButton(pid);
    assert.ok(await exited(pid), 'the application quits');
    assert.ok(existsSync(join(data, 'config/.window-state.json')), 'the window state is written');
  } finally {
    await app.quit();
  }
  assert.deepEqual(await storedAfterRestart(data), { asked: 'yes', typed: null });
});

test('a flush that never answers, or a top page without the tab shell, still lets the window close', async (t) => {
  const cases = [
    { name: 'flush never answers', start: async (data) => startWithSlowFlush(data, null), asked: 'yes' },
    {
      name: 'no tab shell on top',
      start: async (data) => {
        const app = await launch({ data });
        await app.driver.get(`${ORIGIN}/app/art/hello.svg`);
        await until(app.driver, 'return document.readyState === "complete" && !window.PimTabs');
        rmSync(join(data, 'config/.window-state.json'), { force: true });
        return { app, pid: applicationPid(data) };
      },
      asked: null,
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const data = folder();
      const { app, pid } = await c.start(data);
      try {
        process.kill(pid, 'SIGTERM');
        assert.ok(await exited(pid), 'the application quits');
        assert.ok(existsSync(join(data, 'config/.window-state.json')), 'the window state is written');
      } finally {
        await app.quit();
      }
      assert.deepEqual(await storedAfterRestart(data), { asked: c.asked, typed: null });
    });
  }
});
