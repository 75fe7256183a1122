// Shared steps of the toolbar and shapes page tests: a studio on the drawing step,
// font units to screen positions, real mouse strokes.
import type { Page } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';

export type W = Window & { KERNWELL: KernwellApi };
export type Pt = [number, number];

/** A studio in Sketch mode on the drawing step with the given drawing settings and storage. */
export async function openStudio(page: Page, draw: Record<string, unknown> = {}, keys: Record<string, string> = {}): Promise<string[]> {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript((k) => {
    sessionStorage.setItem('kernwell:launched', '1');
    if (!sessionStorage.getItem('kw-test-seeded')) {
      sessionStorage.setItem('kw-test-seeded', '1');
      for (const [a, b] of Object.entries(k)) localStorage.setItem(a, b);
    }
  }, keys);
  await page.goto('/studio.html?mode=sketch');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.evaluate((d) => {
    const K = (window as unknown as W).KERNWELL;
    Object.assign(K.state().draw!, { cp: 65, trace: false }, d);
    K.go(4);
    K.setTool(String(K.state().draw!.tool));
  }, draw);
  await page.locator('#dPill').waitFor();
  return errors;
}

/** Client positions of font-unit points on the frame. */
export async function toClient(page: Page, pts: Pt[]): Promise<Pt[]> {
  return page.evaluate((list) => {
    const svg = document.querySelector('#canvasBox svg') as SVGSVGElement;
    const r = svg.getBoundingClientRect();
    const vb = svg.viewBox.baseVal;
    const s = Math.min(r.width / vb.width, r.height / vb.height);
    const ox = (r.width - vb.width * s) / 2, oy = (r.height - vb.height * s) / 2;
    return list.map(([x, y]) => [r.left + ox + (x - vb.x) * s, r.top + oy + (-y - vb.y) * s] as Pt);
  }, pts);
}

/** A real mouse drag through font-unit points. */
export async function drag(page: Page, pts: Pt[], steps = 8, mods: ('Shift' | 'Alt')[] = []): Promise<void> {
  const c = await toClient(page, pts);
  await page.mouse.move(c[0][0], c[0][1]);
  for (const m of mods) await page.keyboard.down(m);
  await page.mouse.down();
  for (const p of c.slice(1)) await page.mouse.move(p[0], p[1], { steps });
  await page.mouse.up();
  for (const m of mods) await page.keyboard.up(m);
}

export async function clickAt(page: Page, p: Pt): Promise<void> {
  const [c] = await toClient(page, [p]);
  await page.mouse.click(c[0], c[1]);
}

export const hand = (page: Page) => page.evaluate(() => (window as unknown as W).KERNWELL.hand());
