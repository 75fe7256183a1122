import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { launch, dataDir, until, ORIGIN, BINARY } from './harness.mjs';

test('--version prints the version without opening a window', () => {
  assert.equal(execFileSync(BINARY, ['--version'], { encoding: 'utf8' }).trim(), 'kernwell 0.4.1');
});

test('the tab shell and home are served from the table under the own origin', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/app/shell.html`);
    assert.equal(await until(driver, 'return document.readyState === "complete" && document.documentElement.dataset.page'), 'shell');
    // The bundled script ran and the bundled style sheet applied.
    const styled = await driver.executeScript('return [...document.styleSheets].some((s) => /\\/assets\\/.+\\.css$/.test(s.href || ""))');
    assert.equal(styled, true);
    const probes = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      Promise.all(['/', '/app/', '/studio', '/no/such/page', '/assets/missing.webp', '/version.json'].map(async (p) => {
        const r = await fetch(p);
        const text = await r.text();
        return [p, r.status, r.headers.get('content-type'), text.slice(0, 60)];
      })).then(done, (e) => done(String(e)));`);
    const byPath = Object.fromEntries(probes.map(([p, ...rest]) => [p, rest]));
    assert.equal(byPath['/'][0], 200);
    assert.match(byPath['/'][2], /front|<!doctype/i);
    assert.match(byPath['/app/'][2], /^<!doctype html>/i);
    assert.equal(byPath['/no/such/page'][0], 200);
    assert.equal(byPath['/assets/missing.webp'][0], 404);
    assert.equal(byPath['/version.json'][0], 200);
    assert.match(byPath['/version.json'][1], /application\/json/);
    assert.equal(await driver.executeScript('return window.isSecureContext && typeof crypto.subtle === "object"'), true);
  } finally {
    await app.quit();
  }
});

test('storage written in one run is there in the next, and the window comes back at its size', async () => {
  const data = dataDir();
  const first = await launch({ data });
  try {
    const { driver } = first;
    await driver.get(`${ORIGIN}/app/index.html`);
    await until(driver, 'return document.readyState === "complete"');
    const stored = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      localStorage.setItem('kernwell:probe', 'kept');
      const open = indexedDB.open('kernwell-probe', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('things');
      open.onsuccess = () => {
        const tx = open.result.transaction('things', 'readwrite');
        tx.objectStore('things').put({ letter: 'a', strokes: 3 }, 'a');
        tx.oncomplete = () => done('ok');
        tx.onerror = () => done('failed');
      };
      open.onerror = () => done('failed');`);
    assert.equal(stored, 'ok');
    await driver.manage().window().setRect({ width: 900, height: 700 });
    await new Promise((r) => setTimeout(r, 1200)); // the state file is written shortly after a change
  } finally {
    await first.quit();
  }
  const state = JSON.parse(readFileSync(join(data, 'config/.window-state.json'), 'utf8'));
  assert.equal(state.width, 900);
  assert.equal(state.height, 700);

  const second = await launch({ data });
  try {
    const { driver } = second;
    await driver.get(`${ORIGIN}/app/index.html`);
    await until(driver, 'return document.readyState === "complete"');
    assert.equal(await driver.executeScript('return localStorage.getItem("kernwell:probe")'), 'kept');
    const record = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const open = indexedDB.open('kernwell-probe', 1);
      open.onsuccess = () => {
        const get = open.result.transaction('things').objectStore('things').get('a');
        get.onsuccess = () => done(get.result);
        get.onerror = () => done(null);
      };
      open.onerror = () => done(null);`);
    assert.deepEqual(record, { letter: 'a', strokes: 3 });
    const size = await driver.executeScript('return [window.innerWidth, window.innerHeight]');
    assert.deepEqual(size, [900, 700]);
  } finally {
    await second.quit();
  }
});

test('a damaged window-state file starts at the first-start size; the minimum size holds', async () => {
  const data = dataDir();
  mkdirSync(join(data, 'config'), { recursive: true });
  writeFileSync(join(data, 'config/.window-state.json'), '{"width": "wide", ');
  const app = await launch({ data });
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/app/index.html`);
    await until(driver, 'return document.readyState === "complete"');
    assert.deepEqual(await driver.executeScript('return [window.innerWidth, window.innerHeight]'), [1280, 860]);
    await driver.manage().window().setRect({ width: 200, height: 200 });
    await new Promise((r) => setTimeout(r, 300));
    const [w, h] = await driver.executeScript('return [window.innerWidth, window.innerHeight]');
    assert.ok(w >= 380 && h >= 560, `window shrank to ${w}×${h}`);
  } finally {
    await app.quit();
  }
});
