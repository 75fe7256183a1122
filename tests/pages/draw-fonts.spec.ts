// Fonts built from a jar with each fill, opened in the real studio and
// downloaded, checked by real validators: ots-sanitize, hb-view and fontTools.
import { test, expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { FIXTURE_FONT, SERVICE, seedJar, seedRandom, type DrawWindow } from './fixtures/draw/support';
import type { JarRecord } from '../../shared/library/types';
import type { KernwellApi } from '../../studio/engine/types';

test.describe.configure({ timeout: 120_000 });

const M = { asc: 760, cap: 700, x: 500, desc: -220 };
const ring = (cx: number, cy: number, rx: number, ry: number, n = 24) =>
  Array.from({ length: n + 1 }, (_, i) => [Math.round(cx + rx * Math.cos((i / n) * 2 * Math.PI)), Math.round(cy + ry * Math.sin((i / n) * 2 * Math.PI))]);
const t = (cp: number, i: number, hand: JarRecord['hand']): JarRecord => ({ id: 'jfix' + i, cp, at: 1_780_000_000_000 + i, hand, prompt: 'Heavy.', m: M, use: true });

/** A small jar drawn with each tool: o n x a A 1 ? and the sun. */
const JAR: JarRecord[] = [
  t(0x6f, 1, [{ tool: 'pen', size: 90, pts: ring(200, 230, 170, 190) }]),
  t(0x6e, 2, [{ tool: 'pen', size: 90, pts: [[0, 440], [0, 40]] }, { tool: 'pen', size: 90, pts: [[0, 300], [100, 430], [260, 420], [300, 300], [300, 40]] }]),
  t(0x78, 3, [{ tool: 'nib', size: 110, angle: 30, pts: [[0, 440], [320, 40]] }, { tool: 'nib', size: 110, angle: 30, pts: [[320, 440], [0, 40]] }]),
  t(0x61, 4, [{ tool: 'brush', size: 90, pts: [[300, 420], [300, 200, 1.1], [300, 40, 0.8]].map((p) => [p[0], p[1], p[2] ?? 1]) }, { tool: 'pen', size: 90, pts: ring(160, 180, 140, 140) }]),
  t(0x41, 5, [{ tool: 'pen', size: 90, pts: [[0, 40], [220, 650], [440, 40]] }, { tool: 'pen', size: 90, pts: [[90, 250], [350, 250]] }]),
  t(0x31, 6, [{ tool: 'pen', size: 90, pts: [[40, 560], [180, 650], [180, 40]] }]),
  t(0x3f, 7, [{ tool: 'pen', size: 90, pts: [[20, 560], [120, 660], [280, 620], [260, 460], [160, 360], [160, 240]] }, { tool: 'pen', size: 110, pts: [[160, 60]] }]),
  t(0x2600, 8, [{ tool: 'brush', size: 70, pts: ring(300, 330, 150, 150).map(([x, y]) => [x, y, 1]) }, { tool: 'pen', size: 50, pts: [[300, 540], [300, 660]] }, { tool: 'pen', size: 50, pts: [[300, 120], [300, 0]] }]),
];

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
    await page.addInitScript(() => {
      sessionStorage.setItem('kernwell:launched', '1');
      (window as unknown as DrawWindow).PIM_OPEN_FONTS = [{ family: 'Fixture Serif', designer: 'Ada Example', style: 'serif' }];
    });
    await page.route(SERVICE, (r) => r.fulfill({ body: readFileSync(FIXTURE_FONT), contentType: 'font/woff' }));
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
      if (fill === 'open') expect(facts.notice).toBe('Copyright 2026 The Fixture Serif Project Authors (https://example.org/fixture-serif)');
    }
  });
}
