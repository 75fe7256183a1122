// Every page of the built site opened once in the application's own engine:
// its scripts run without an error, and the pages that publish an interface
// object have it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { dataDir, launch, until, ORIGIN, ROOT } from './harness.mjs';

const SITE = join(ROOT, 'build/site');
const INTERFACES = {
  'app/shell.html': 'PimTabs',
  'app/index.html': 'PimHome',
  'studio.html': 'KERNWELL',
};

function pages(dir) {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) return name === 'assets' ? [] : pages(p);
    return name.endsWith('.html') ? [relative(SITE, p)] : [];
  });
}

test('every page runs in the application without a script error', async () => {
  const app = await launch();
  const failures = [];
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/app/index.html`);
    await until(driver, 'return document.readyState === "complete"');
    await driver.executeScript('localStorage.removeItem("kernwell:errlog")');
    for (const page of pages(SITE).sort()) {
      await driver.get(`${ORIGIN}/${page}`);
      await until(driver, 'return document.readyState === "complete"', 15000);
      await new Promise((r) => setTimeout(r, 700));
      const found = await driver.executeScript(`
        const errors = [];
        try { errors.push(...JSON.parse(localStorage.getItem('kernwell:errlog') || '[]')); } catch (e) {}
        localStorage.removeItem('kernwell:errlog');
        return { errors, url: location.href, object: arguments[0] ? typeof window[arguments[0]] : null };`, INTERFACES[page] ?? null);
      if (found.errors.length) failures.push(`${page}: ${found.errors.map((e) => `${e.m} (${e.s})`).join('; ')}`);
      if (INTERFACES[page] && found.object !== 'object') failures.push(`${page}: no ${INTERFACES[page]}`);
    }
  } finally {
    await app.quit();
  }
  assert.deepEqual(failures, []);
});

test('the site pages in the application: the download page shows the running version, the profile keeps its name and saves its picture, and sign-in drops its token', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/download.html`);
    await until(driver, 'return document.readyState === "complete"');
    const version = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      window.__KERNWELL__.core.invoke('app_version').then(done, (e) => done('failed: ' + e.message));`);
    assert.match(version, /^\d+\.\d+/);
    await until(driver, 'return document.getElementById("dlVersion").textContent === arguments[0]', 10000, version);
    await until(driver, 'return !document.getElementById("dlUpdate").hidden && document.getElementById("dlUpdate").textContent.length > 0');
    assert.equal(await driver.executeScript('return document.getElementById("dlWeb").hidden'), true);

    await driver.get(`${ORIGIN}/profile.html?face=1`);
    await until(driver, 'return document.readyState === "complete"');
    await driver.executeScript('localStorage.removeItem("kernwell:errlog")');
    await driver.executeScript(`const f = document.getElementById('pfName'); f.value = 'Ada'; f.dispatchEvent(new Event('input'));`);
    assert.deepEqual(JSON.parse(await driver.executeScript('return localStorage.getItem("kernwell:profile")')), { name: 'Ada', handle: '' });
    await until(driver, 'return !!window.PimCard && !!window.ostra');
    await driver.executeScript('document.getElementById("pfPicture").click()');
    await until(driver, 'return document.getElementById("pfShareSays").textContent === "Your picture is saved."', 20000);
    assert.deepEqual(readdirSync(saveDir), ['kernwell-Ada.png']);
    execFileSync('pngcheck', ['-q', join(saveDir, 'kernwell-Ada.png')]);

    await driver.get(`${ORIGIN}/signin.html#access_token=SECRET-token&token_type=bearer`);
    await until(driver, 'return document.readyState === "complete"');
    const seen = await driver.executeScript(`
      const all = [location.href];
      for (let i = 0; i < localStorage.length; i++) all.push(localStorage.key(i), localStorage.getItem(localStorage.key(i)));
      return { kept: all.join('\\n'), fields: document.querySelectorAll('main input, main textarea, main select, main form, input[type=password], input[type=email]').length,
        errors: localStorage.getItem('kernwell:errlog') };`);
    assert.equal(seen.fields, 0);
    assert.doesNotMatch(seen.kept, /SECRET/);
    assert.equal(seen.errors ?? '[]', '[]');
  } finally {
    await app.quit();
  }
});
