import { test, expect } from '@playwright/test';

// Every placeholder page loads its bundled script and style sheet from /assets/.
for (const [path, page] of [['/index.html', 'front'], ['/app/shell.html', 'shell'], ['/app/index.html', 'home']] as const) {
  test(`${path} loads its bundle and styles`, async ({ page: tab }) => {
    const failed: string[] = [];
    tab.on('requestfailed', (r) => failed.push(r.url()));
    tab.on('response', (r) => { if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`); });
    await tab.goto(path);
    await expect(tab.locator('html')).toHaveAttribute('data-page', page);
    const sheets = await tab.evaluate(() => [...document.styleSheets].map((s) => s.href ?? ''));
    expect(sheets.some((h) => /\/assets\/.+\.css$/.test(h))).toBe(true);
    expect(failed).toEqual([]);
  });
}
