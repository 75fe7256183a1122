// The studio and the draw in the narrowest windows, 380 × 560 and 390 × 844: the
// top bar's parts never overlap on any step, no step scrolls sideways, font tabs
// keep a few letters and an ellipsis, the drawing frame is tall with its toolbar
// in view, and the draw's prompt card never slides over the pad or the pen tools.
import { test, expect, type Page } from '@playwright/test';
import { letterGlyphs, openStep, type KW } from './steps-support';
import { openDraw, seedRandom } from './fixtures/draw/support';

test.describe.configure({ timeout: 120_000 });

const SIZES = [{ width: 380, height: 560 }, { width: 390, height: 844 }];
const FONT = { v: 3, name: 'Heron Hand Display', glyphs: letterGlyphs() };

/** The studio's desktop layer, added as the page bridge adds it in the application. */
async function withDesk(page: Page): Promise<void> {
  await page.addInitScript(() => {
    if (!location.pathname.endsWith('/studio.html')) return;
    document.addEventListener('DOMContentLoaded', () => {
      document.documentElement.dataset.shell = 'desktop';
      const css = document.createElement('link');
      css.rel = 'stylesheet';
      css.href = '/app/studio.css';
      const js = document.createElement('script');
      js.src = '/app/studio.js';
      document.head.append(css, js);
    });
  });
}

/** Runs in the page: overlaps between the top bar's shown parts, parts past the window, and the sideways scroll. */
function topBar() {
  const vw = document.documentElement.clientWidth;
  const parts = Array.from(document.querySelectorAll<HTMLElement>('.st-top > *, .st-top .st-tab, .st-top .st-name input, .st-top .desk-word'))
    .filter((e) => e.checkVisibility() && e.getBoundingClientRect().width > 0)
    .filter((e) => !e.matches('.st-tabs, .desk-words, .st-tab') || e.matches('.st-tab'));
  const name = (e: Element) => (e.id ? '#' + e.id : '.' + [...e.classList].join('.'));
  const leaves = parts.filter((e) => !parts.some((o) => o !== e && e.contains(o)));
  const out: string[] = [];
  for (let i = 0; i < leaves.length; i++) {
    const a = leaves[i].getBoundingClientRect();
    if (a.left < -1 || a.right > vw + 1) out.push(name(leaves[i]) + ' past the window');
    for (let j = i + 1; j < leaves.length; j++) {
      const b = leaves[j].getBoundingClientRect();
      const x = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const y = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (x > 1 && y > 1) out.push(name(leaves[i]) + ' over ' + name(leaves[j]));
    }
  }
  const root = document.scrollingElement ?? document.documentElement;
  if (root.scrollWidth > root.clientWidth) out.push('scrolls ' + (root.scrollWidth - root.clientWidth) + 'px sideways');
  return out;
}

for (const size of SIZES) {
  for (const desk of [false, true]) {
    test(`${desk ? 'in the application' : 'on the web'} at ${size.width} × ${size.height}: every step's top bar fits and nothing scrolls sideways`, async ({ page }) => {
      if (desk) await withDesk(page);
      await openStep(page, { step: 0, ...size, project: FONT });
      if (desk) await page.waitForFunction(() => 'PimDesk' in window);
      const found: string[] = [];
      for (let k = 0; k < 14; k++) {
        await page.evaluate((n) => (window as unknown as KW).KERNWELL.go(n), k);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        for (const f of await page.evaluate(topBar)) found.push(`step ${k}: ${f}`);
      }
      expect(found).toEqual([]);
      // the save pill still says what it is
      await expect(page.locator('#savePill')).toHaveAccessibleName(/Saved|Saving/);
    });
  }

  test(`at ${size.width} × ${size.height} the drawing frame is tall and its toolbar in view`, async ({ page }) => {
    await withDesk(page);
    await openStep(page, { step: 4, ...size, project: FONT });
    await page.waitForFunction(() => 'PimDesk' in window);
    const box = async () => page.evaluate(() => {
      const c = document.getElementById('canvasBox')!.getBoundingClientRect();
      const t = document.getElementById('dPill')!.getBoundingClientRect();
      return { frame: Math.round(c.height), toolbarBottom: Math.round(t.bottom), inner: innerHeight, scrolled: scrollY };
    });
    await expect.poll(async () => (await box()).toolbarBottom <= size.height, { timeout: 5000 }).toBe(true);
    const b = await box();
    expect(b.scrolled).toBe(0);
    expect(b.frame).toBeGreaterThanOrEqual(size.height >= 800 ? 520 : 300);
  });

  test(`at ${size.width} × ${size.height} the draw's prompt card never covers the pad or the pen tools`, async ({ page }) => {
    await seedRandom(page);
    await page.setViewportSize(size);
    await openDraw(page);
    const hits: string[] = [];
    const end = await page.evaluate(() => document.documentElement.scrollHeight - innerHeight);
    for (let y = 0; y <= end; y += 60) {
      const over = await page.evaluate((yy) => {
        window.scrollTo(0, yy);
        const slip = document.getElementById('slip')!.getBoundingClientRect();
        const hit = (id: string): boolean => {
          const r = document.getElementById(id)!.getBoundingClientRect();
          return Math.min(slip.bottom, r.bottom) - Math.max(slip.top, r.top) > 0 && Math.min(slip.right, r.right) - Math.max(slip.left, r.left) > 0;
        };
        return ['pad', 'tools'].filter(hit);
      }, y);
      for (const o of over) hits.push(`at ${y}: over #${o}`);
    }
    expect(hits).toEqual([]);
    // the pull, the pad and its tools all fit in the first screens: the glyph is big, the slip short
    const slipH = await page.evaluate(() => document.getElementById('slip')!.getBoundingClientRect().height);
    expect(slipH).toBeLessThan(size.height / 2);
  });
}

for (const size of SIZES) test(`font tabs at ${size.width} × ${size.height} keep a few letters and an ellipsis`, async ({ page }) => {
  await page.setViewportSize(size);
  await page.addInitScript(() => localStorage.setItem('kernwell:desktop:welcomed', '1'));
  await page.route(/\/app\/doc\.html/, (r) => r.fulfill({ contentType: 'text/html', body: '<!doctype html><title>doc</title>' }));
  await page.goto('/app/shell.html');
  await page.waitForFunction(() => 'PimTabs' in window);
  await page.evaluate(() => {
    const tabs = (window as unknown as { PimTabs: { open(o: object): string | null; activate(k: string): void } }).PimTabs;
    ['Heron Hand', 'Oak Leaf Serif', 'Ash Grove', 'Birch Display'].forEach((title, i) => tabs.open({ kind: 'doc', id: 'd' + i, title }));
    tabs.activate('d:d0');
  });
  const names = await page.evaluate(() => Array.from(document.querySelectorAll<HTMLElement>('#tabs .tab:not(.home) .tn')).map((tn) => {
    const cs = getComputedStyle(tn);
    return { width: tn.clientWidth, cut: tn.scrollWidth > tn.clientWidth, ellipsis: cs.textOverflow };
  }));
  expect(names).toHaveLength(4);
  for (const n of names) {
    // "Hero…" and the like: room for three letters at least, and the ellipsis when cut
    expect(n.width).toBeGreaterThanOrEqual(30);
    if (n.cut) expect(n.ellipsis).toBe('ellipsis');
  }
});
