// Every page of the built site opened once in the application's own engine:
// its scripts run without an error, and the pages that publish an interface
// object have it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { launch, until, ORIGIN, ROOT } from './harness.mjs';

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
