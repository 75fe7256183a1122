// Pim's rig on its poses page: every pose by name, drawn from the same named
// parts in the text colour; his pictures step out with him; blinks and glances
// only on open eyes, and none with reduced motion.
import { test, expect, type Page } from '@playwright/test';

const POSES = ['idle', 'answering', 'resting', 'peeking', 'brand', 'bow'];

/** Records which elements the page animates (the eyes' blinks and glances among them). */
async function watchAnimations(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const seen: string[] = [];
    (window as unknown as { animated: string[] }).animated = seen;
    const animate = Element.prototype.animate;
    Element.prototype.animate = function (this: Element, ...a: Parameters<Element['animate']>) {
      const k = a[0] as Keyframe[] | null;
      // the eyes' own moves: a blink (transform) or a glance (translate), not the ink's fade-in
      if (this.classList.contains('pim-eyes') && Array.isArray(k) && k.some((f) => 'transform' in f || 'translate' in f)) seen.push(this.closest('svg')?.getAttribute('data-pose') ?? '?');
      return animate.apply(this, a);
    };
  });
}
const animated = (page: Page) => page.evaluate(() => (window as unknown as { animated: string[] }).animated);

test('each pose by name, in named parts inked in the text colour, gone while he is off', async ({ page }) => {
  await page.goto('/rig.html');
  const cards = page.locator('#rgPoses .rg-pose');
  await expect(cards.locator('h2')).toHaveText(POSES);
  const parts = await cards.evaluateAll((els) => els.map((li) => {
    const svg = li.querySelector<SVGSVGElement>('svg.pim-pic')!;
    svg.style.color = 'rgb(200, 10, 20)';
    const lines = [...svg.querySelectorAll<SVGPathElement>('path.pim-line')];
    const face = svg.querySelector('[data-face]')!;
    return {
      pose: svg.getAttribute('data-pose'),
      label: svg.getAttribute('aria-label'),
      names: lines.map((p) => p.dataset.part),
      strokes: [...new Set(lines.map((p) => getComputedStyle(p).stroke))],
      unfilled: lines.every((p) => getComputedStyle(p).fill === 'none'),
      lineInFace: lines.some((p) => face.contains(p)),
      faceParts: [...face.querySelectorAll('[data-part]')].map((f) => (f as SVGElement).dataset.part),
      faceFill: [...new Set([...face.querySelectorAll('ellipse, path')].map((f) => getComputedStyle(f).fill))],
      // a picture saved as a file of its own reads back as SVG
      file: (() => {
        const text = new XMLSerializer().serializeToString(svg);
        const back = new DOMParser().parseFromString(text, 'image/svg+xml');
        return [text.startsWith('<svg xmlns="http://www.w3.org/2000/svg"'), back.querySelector('parsererror') === null, back.querySelectorAll('[data-part]').length === svg.querySelectorAll('[data-part]').length];
      })(),
    };
  }));
  for (const [i, p] of parts.entries()) {
    expect(p.pose).toBe(POSES[i]);
    expect(p.label).toBe('Pim, ' + POSES[i]);
    expect(p.names).toEqual(expect.arrayContaining(['skull', 'muzzle', 'earLeft', 'earRight']));
    expect(new Set(p.names).size).toBe(p.names.length);
    expect(p.strokes).toEqual(['rgb(200, 10, 20)']);
    expect(p.unfilled).toBe(true);
    expect(p.lineInFace).toBe(false);
    expect(p.faceParts).toEqual(expect.arrayContaining(['eyes', 'eyeLeft', 'eyeRight', 'nose']));
    expect(p.faceFill).toEqual(['rgb(200, 10, 20)']);
    expect(p.file).toEqual([true, true, true]);
  }
  await expect(page.locator('#rgOff')).toBeHidden();

  // Off on another page of the same site: every picture of him steps out here too
  const other = await page.context().newPage();
  await other.goto('/values.html');
  await other.locator('.tsk-b').click();
  await other.locator('[data-pim-switch]').click();
  await expect(page.locator('html')).toHaveClass(/pim-off/);
  await expect(page.locator('#rgPoses svg.pim-pic')).toHaveCount(6);
  for (const svg of await page.locator('svg.pim-pic').all()) await expect(svg).toBeHidden();
  await expect(page.locator('#rgOff')).toBeVisible();
});

test('he blinks and glances only with his eyes open, and never with reduced motion', async ({ page }) => {
  await watchAnimations(page);
  await page.clock.install({ time: new Date('2026-03-04T10:00:00Z') });
  await page.goto('/rig.html');
  await expect(page.locator('#rgPoses svg.pim-pic')).toHaveCount(6);
  await page.clock.runFor(20_000);
  const moved = await animated(page);
  expect(new Set(moved)).toEqual(new Set(['idle', 'answering', 'peeking', 'brand']));

  // Off, he sleeps (no timer of his wakes the page); back on, he lives again
  const seen = moved.length;
  await page.evaluate(() => document.documentElement.classList.add('pim-off'));
  await page.clock.runFor(20_000);
  expect((await animated(page)).length).toBe(seen);
  await page.evaluate(() => document.documentElement.classList.remove('pim-off'));
  await page.clock.runFor(20_000);
  expect((await animated(page)).length).toBeGreaterThan(seen);

  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.reload();
  await expect(page.locator('#rgPoses svg.pim-pic')).toHaveCount(6);
  await page.clock.runFor(20_000);
  expect(await animated(page)).toEqual([]);
  // and nothing is left writing itself on: every line stands whole
  expect(await page.evaluate(() => document.getAnimations().length)).toBe(0);
});
