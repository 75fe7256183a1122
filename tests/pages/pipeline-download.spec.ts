import { test, expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import type { KernwellApi } from '../../studio/engine/types';
import { fontProblems, type CheckFile } from '../../studio/package/font-check';

// The studio's download with imported drawings as real files have them: one build per press,
// the drawings as they show, the web fonts compressed by the encoder's worker, and every
// file valid for OTS, fontTools and fontmake.
type W = Window & { KERNWELL: KernwellApi };
const FIXTURES = join(import.meta.dirname, 'fixtures/pipeline');
const fixture = (name: string): string => readFileSync(join(FIXTURES, name), 'utf8');

test.describe.configure({ timeout: 180_000 });

function filesUnder(dir: string): CheckFile[] {
  const out: CheckFile[] = [];
  const walk = (d: string): void => {
    for (const n of readdirSync(d)) {
      const p = join(d, n);
      if (statSync(p).isDirectory()) walk(p);
      else out.push({ name: relative(dir, p), data: readFileSync(p) });
    }
  };
  walk(dir);
  return out;
}

test('one press builds one package of the drawings as they show, every file valid', async ({ page }) => {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  const workers: string[] = [];
  page.on('worker', (w) => workers.push(w.url()));
  await page.goto('/studio.html?mode=sketch');
  await page.waitForFunction(() => 'KERNWELL' in window);
  const drawings = {
    79: { svg: fixture('white-counter-o.svg') },
    95: { svg: fixture('underscore-line.svg') },
    67: { svg: fixture('clip-path.svg') },
    76: { svg: fixture('nested-svg.svg') },
    65: { svg: fixture('nested-use.svg') },
  };
  await page.evaluate((map) => {
    const K = (window as unknown as W).KERNWELL;
    K.apply({ name: 'Ñandú Draw', place: 'template', fmt: { ttf: true, web: true, ufo: true, hint: true } });
    K.generate(map as never);
    (window as unknown as { builds: number }).builds = 0;
    document.addEventListener('kernwell:building', () => { (window as unknown as { builds: number }).builds++; });
    K.go(K.stepCount() - 1);
  }, drawings);
  // the encoder's worker is started and warmed once the page is idle
  await page.waitForFunction(() => typeof (window as unknown as { pimLib?: unknown }).pimLib === 'function');
  expect(await page.evaluate(() => (window as unknown as { pimLib(n: string): Promise<boolean> }).pimLib('brotli'))).toBe(true);
  const button = page.locator('#download');
  await expect(button).toBeVisible();
  const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
  expect(await page.evaluate(() => (window as unknown as { builds: number }).builds)).toBe(1);
  expect(workers.some((u) => /brotli-worker/.test(u))).toBe(true);
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-pipeline-'));
  const zip = join(dir, download.suggestedFilename());
  await download.saveAs(zip);
  execFileSync('unzip', ['-tq', zip]);
  // Python's zip reader keeps the UTF-8 names (the unzip tool depends on the locale)
  execFileSync('/usr/bin/python3', ['-c', 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])', zip, join(dir, 'files')]);
  const files = filesUnder(join(dir, 'files'));
  const names = files.map((f) => f.name);
  for (const ext of ['.otf', '.ttf', '.woff', '.woff2', '.ufo/fontinfo.plist']) expect(names.some((n) => n.endsWith(ext)), ext).toBe(true);
  expect(fontProblems(files)).toEqual([]);

  // WOFF2 holds a real Brotli stream (not stored blocks): well under the plain font's size
  const woff2 = files.find((f) => f.name.endsWith('.woff2'))!.data as Buffer;
  expect(woff2.readUInt32BE(20) / woff2.readUInt32BE(16)).toBeLessThan(0.7);
  // the counter is cut, the underscore is in range, the drawing past the element limit is left out
  const otf = join(dir, 'files', names.find((n) => n.endsWith('.otf'))!);
  expect(execFileSync('hb-shape', ['--no-positions', '--no-clusters', otf, 'OA_CL'], { encoding: 'utf8' }).trim()).toBe('[O|.notdef|underscore|C|L]');
});
