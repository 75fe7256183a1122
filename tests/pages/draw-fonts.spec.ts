// Fonts built from a jar with each fill, opened in the real studio and
// downloaded, checked by real validators: ots-sanitize, hb-view and fontTools.
import { test, expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { JAR, seedJar, seedRandom } from './fixtures/draw/support';
import type { KernwellApi } from '../../studio/engine/types';

test.describe.configure({ timeout: 120_000 });

const py = (code: string, ...args: string[]): string => execFileSync('/usr/bin/python3', ['-c', code, ...args], { encoding: 'utf8' });
const FONT_FACTS = `
import json, sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
f = TTFont(sys.argv[1])
cmap = f.getBestCmap()
gs = f.getGlyphSet()
def inked(name):
    pen = BoundsPen(gs)
    gs[name].draw(pen)
    return pen.bounds is not None
print(json.dumps({"cmap": sorted(cmap.keys()), "blank": [cp for cp, n in cmap.items() if not inked(n)], "notice": f["name"].getDebugName(0) or ""}))`;

for (const fill of ['pim', 'open', 'none'] as const) {
  test(`built with the ${fill} fill, opened in the studio and downloaded, the fonts pass the validators`, async ({ page }) => {
    page.on('pageerror', (e) => console.log('page error:', e.message));
    await seedRandom(page);
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
    await seedJar(page, JAR);
    await page.locator('#buildBtn').click();
    await page.locator(`input[name="fill"][value="${fill}"]`).check();
    await page.locator('#fontName').fill('Jar Hand');
    await page.locator('#buildGo').click();
    await page.waitForURL(/studio\.html/);
    await page.waitForFunction(() => 'KERNWELL' in window);
    const project = await page.evaluate(() => JSON.parse(localStorage.getItem('kernwell:v1')!));
    expect(project.step).toBe(5);
    const filled = Object.keys(project.glyphs).map(Number);
    expect(filled.length).toBeGreaterThan(fill === 'none' ? 7 : 60);
    await page.evaluate(() => { const K = (window as unknown as { KERNWELL: KernwellApi }).KERNWELL; K.go(K.stepCount() - 1); });
    const button = page.locator('#download');
    await expect(button).toBeVisible();
    const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
    const dir = mkdtempSync(join(tmpdir(), 'kernwell-draw-'));
    const zip = join(dir, download.suggestedFilename());
    await download.saveAs(zip);
    const listing = execFileSync('unzip', ['-Z1', zip], { encoding: 'utf8' }).split('\n').filter(Boolean);
    const fonts = listing.filter((f) => /\.(otf|ttf)$/.test(f));
    expect(fonts.length).toBeGreaterThanOrEqual(2);
    execFileSync('unzip', ['-q', zip, ...fonts, '-d', dir]);
    for (const f of fonts) {
      const file = join(dir, f);
      execFileSync('ots-sanitize', [file]);
      // A line of drawn and (with a fill) filled characters renders with ink.
      const line = fill === 'none' ? 'Ano 1? x\u2600' : 'Bdk 29 Qz\u00e9 Ano';
      const png = join(dir, f + '.png');
      execFileSync('hb-view', ['--output-file=' + png, '--font-size=64', file, line]);
      expect(readFileSync(png).byteLength, f).toBeGreaterThan(1500);
      const facts = JSON.parse(py(FONT_FACTS, file)) as { cmap: number[]; blank: number[]; notice: string };
      const missing = filled.filter((cp) => !facts.cmap.includes(cp));
      expect(missing, f).toEqual([]);
      expect(filled.filter((cp) => facts.blank.includes(cp)), f).toEqual([]);
      if (fill === 'open') expect(facts.notice).toMatch(/^Copyright \d{4} The EB Garamond Project Authors/);
    }
  });
}
