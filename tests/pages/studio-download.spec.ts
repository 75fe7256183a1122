import { test, expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { KernwellApi } from '../../studio/engine/types';

type W = Window & { KERNWELL: KernwellApi };

test.describe.configure({ timeout: 90_000 });

test('the download step builds the font package from what was drawn and saves one zip', async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  const workers: string[] = [];
  page.on('worker', (w) => workers.push(w.url()));
  await page.goto('/studio.html?mode=sketch');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.evaluate(() => {
    const K = (window as unknown as W).KERNWELL;
    K.apply({ name: 'Test Hand' });
    // Two letters drawn with the pen: an "l" stem and an "o" ring.
    const ring = Array.from({ length: 25 }, (_, i) => [250 + 180 * Math.cos((i / 24) * 2 * Math.PI), 250 + 240 * Math.sin((i / 24) * 2 * Math.PI)]);
    K.generate({
      108: [{ tool: 'pen', size: 60, pts: [[250, 0], [250, 720]] }],
      111: [{ tool: 'pen', size: 60, pts: ring }],
    } as never);
    K.go(K.stepCount() - 1);
  });
  const button = page.locator('#download');
  await expect(button).toBeVisible();
  const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
  // The package is built off the page's thread, in the package worker.
  expect(workers.some((u) => /package-worker/.test(u))).toBe(true);
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-zip-'));
  const zip = join(dir, download.suggestedFilename());
  await download.saveAs(zip);
  expect(download.suggestedFilename()).toMatch(/\.zip$/);
  execFileSync('unzip', ['-tq', zip]);
  const listing = execFileSync('unzip', ['-Z1', zip], { encoding: 'utf8' }).split('\n').filter(Boolean);
  for (const ext of ['.otf', '.ttf', '.woff', '.woff2', '.css']) expect(listing.some((f) => f.endsWith(ext)), ext).toBe(true);
  expect(listing).toContain('TestHand/How to install.txt');
  const otf = listing.find((f) => f.endsWith('.otf'))!;
  execFileSync('unzip', ['-q', zip, otf, '-d', dir]);
  execFileSync('ots-sanitize', [join(dir, otf)]);
  const shaped = execFileSync('hb-shape', ['--no-positions', '--no-clusters', join(dir, otf), 'lol'], { encoding: 'utf8' });
  expect(shaped.trim()).toBe('[l|o|l]');
});
