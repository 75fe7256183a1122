// Shared steps of the SVG import's page tests: the studio on a step, files dropped on it,
// and a glyph record of the working project.
import type { Page } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';

export type W = Window & { KERNWELL: KernwellApi; __pwned?: number };

export async function studio(page: Page, step = 5): Promise<void> {
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  await page.goto('/studio.html?mode=studio');
  await page.waitForFunction(() => 'KERNWELL' in window);
  await page.evaluate((s) => (window as unknown as W).KERNWELL.go(s), step);
}

/** Drops files (name, text, type) on the page through a real DataTransfer. */
export async function drop(page: Page, files: { name: string; text: string; type?: string }[]): Promise<void> {
  await page.evaluate((list) => {
    const dt = new DataTransfer();
    for (const f of list) dt.items.add(new File([f.text], f.name, { type: f.type ?? (f.name.endsWith('.svg') ? 'image/svg+xml' : '') }));
    const target = document.querySelector('main') ?? document.body;
    target.dispatchEvent(new DragEvent('dragenter', { dataTransfer: dt, bubbles: true, cancelable: true }));
    target.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true }));
    target.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files);
}

export const glyph = (page: Page, cp: number, style?: string) => page.evaluate(([c, s]) => {
  const S = (window as unknown as W).KERNWELL.state();
  const map = s ? S.over?.[s as string] : S.glyphs;
  return map?.[String(c)] ?? null;
}, [cp, style ?? null] as const);
