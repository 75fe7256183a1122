// Pictures of the shell with home in the three lights, for the docs
// (docs/shell/). Run with KERNWELL_SHOTS=1 to write them.
import { test, expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const fixture = (name: string) => readFileSync(fileURLToPath(new URL(`./fixtures/shell/${name}`, import.meta.url)), 'utf8');
const OUT = fileURLToPath(new URL('../../docs/shell/', import.meta.url));

test.skip(!process.env.KERNWELL_SHOTS, 'pictures are written on request');

for (const light of ['light', 'dark', 'mono']) {
  test(`the shell with home in the ${light} light`, async ({ page }) => {
    await page.setViewportSize({ width: 1360, height: 860 });
    for (const [path, file] of [['/studio.html', 'studio.html'], ['/app/doc.html', 'doc.html'], ['/app/motion.html', 'motion.html']]) {
      await page.route((url) => url.pathname === path, (route) => route.fulfill({ contentType: 'text/html', body: fixture(file) }));
    }
    await page.addInitScript((light) => {
      localStorage.setItem('kernwell:desktop:welcomed', '1');
      localStorage.setItem('kernwell:theme', light);
      localStorage.setItem('kernwell:desktop:docs-seen', '1');
    }, light);
    await page.goto('/app/shell.html');
    await page.waitForFunction(() => 'PimTabs' in window && 'PimLibrary' in window);
    await page.evaluate(async () => {
      const w = window as unknown as Record<string, any>;
      const fonts: [string, number, string?][] = [['Marigold', 52], ['Quiet Hours', 84], ['Sunday Hand', 11, 'sketch'], ['Ferrule', 26], ['Tallow & Twine', 140], ['Brushwood Casual Display', 38]];
      for (const [name, n, mode] of fonts) {
        const glyphs: Record<string, unknown> = {};
        for (let i = 0; i < n; i++) glyphs[String(0x41 + i)] = { hand: [{ tool: 'pen', size: 60, pts: [[0, 0], [100, 700]] }] };
        await w.PimLibrary.put({ name, pid: 'p' + name.replace(/\W/g, ''), mode, glyphs });
      }
      await w.PimDocs.put({ id: 'dinv', name: 'Wedding invitation', page: 'card', paper: '#f3e6d8', savedAt: Date.now() - 4e5 });
      w.PimMotions.create({ name: 'Hello wave', words: 'hello', preset: 'wave', font: 'display' });
      w.PimMotions.create({ name: 'Open late', words: 'open late', preset: 'write', font: 'nib' });
      w.PimTabs.open({ kind: 'font', id: 'pMarigold' });
      w.PimTabs.open({ kind: 'doc', id: 'dinv' });
      w.PimTabs.open({ kind: 'motion', id: w.PimMotions.all()[0].id });
      w.PimTabs.activate('home');
    });
    const home = page.frame({ url: /app\/index\.html/ })!;
    await home.waitForFunction(() => 'PimHome' in window);
    await home.evaluate(() => (window as unknown as { PimHome: { refresh(): Promise<void> } }).PimHome.refresh());
    await expect(page.frameLocator('iframe[data-tab="home"]').locator('#grid .fcard')).toHaveCount(6);
    await page.waitForFunction(() => document.fonts.status === 'loaded');
    await page.waitForTimeout(600);
    await page.screenshot({ path: OUT + `shell-home-${light}.png` });
  });
}
