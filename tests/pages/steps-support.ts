// Shared set-up of the step screens' page tests: a studio page in Studio mode on a
// given step, with a project of simple pen letters, light or dark.
import type { Page } from '@playwright/test';
import type { KernwellApi } from '../../studio/engine/types';

export type KW = Window & { KERNWELL: KernwellApi };

type Pts = [number, number][];
const ring = (cx: number, cy: number, rx: number, ry: number, from = 0, to = 2 * Math.PI, n = 20): Pts =>
  Array.from({ length: n + 1 }, (_, i) => {
    const t = from + ((to - from) * i) / n;
    return [Math.round(cx + rx * Math.cos(t)), Math.round(cy + ry * Math.sin(t))];
  });

/** Pen letters on lines 760 / 700 / 500 / -200, one polyline per stroke. */
export const LETTERS: Record<string, Pts[]> = {
  A: [[[60, 0], [300, 700], [540, 0]], [[150, 250], [450, 250]]],
  V: [[[40, 700], [300, 0], [560, 700]]],
  W: [[[30, 700], [200, 0], [380, 560], [560, 0], [730, 700]]],
  T: [[[40, 700], [560, 700]], [[300, 700], [300, 0]]],
  Y: [[[40, 700], [300, 360], [560, 700]], [[300, 360], [300, 0]]],
  H: [[[80, 0], [80, 700]], [[460, 0], [460, 700]], [[80, 360], [460, 360]]],
  O: [ring(300, 350, 240, 350)],
  L: [[[80, 700], [80, 0], [440, 0]]],
  a: [ring(220, 240, 170, 240, 0.1, 2 * Math.PI - 0.1), [[400, 500], [400, 0]]],
  e: [[[60, 250], [400, 250], ...ring(230, 250, 170, 250, 0, 1.8 * Math.PI)]],
  f: [[[330, 680], [220, 740], [140, 660], [140, 0]], [[40, 480], [300, 480]]],
  i: [[[120, 0], [120, 480]], [[120, 680]]],
  l: [[[120, 0], [120, 760]]],
  n: [[[80, 0], [80, 500]], [[80, 380], [200, 500], [380, 480], [420, 380], [420, 0]]],
  o: [ring(240, 250, 190, 250)],
  r: [[[80, 0], [80, 500]], [[80, 380], [200, 500], [330, 490]]],
  v: [[[40, 500], [230, 0], [420, 500]]],
  y: [[[40, 500], [230, 0]], [[420, 500], [160, -200]]],
  s: [[[380, 440], [250, 500], [90, 430], [120, 300], [360, 200], [380, 70], [220, 0], [60, 60]]],
  m: [[[70, 0], [70, 500]], [[70, 400], [170, 500], [290, 460], [300, 0]], [[300, 400], [400, 500], [520, 460], [530, 0]]],
  b: [[[80, 760], [80, 0]], ring(260, 250, 180, 240, Math.PI * 0.9, Math.PI * 2.9)],
  u: [[[80, 500], [80, 120], [200, 0], [420, 100]], [[420, 500], [420, 0]]],
  g: [ring(230, 280, 170, 220), [[400, 500], [400, -80], [300, -190], [120, -150]]],
  t: [[[160, 660], [160, 60], [260, 0], [340, 30]], [[50, 480], [320, 480]]],
  '1': [[[120, 560], [260, 700], [260, 0]]],
  '2': [[[70, 560], [200, 690], [380, 640], [400, 470], [70, 0], [430, 0]]],
  '3': [[[70, 640], [250, 700], [400, 590], [260, 380], [410, 240], [360, 40], [200, 0], [60, 60]]],
  '.': [[[80, 40]]],
  ',': [[[80, 40], [40, -90]]],
};

export function letterGlyphs(chars = Object.keys(LETTERS)): Record<string, { hand: { tool: string; size: number; angle: number; pts: Pts }[] }> {
  const out: Record<string, { hand: { tool: string; size: number; angle: number; pts: Pts }[] }> = {};
  for (const ch of chars) out[String(ch.codePointAt(0))] = { hand: LETTERS[ch].map((pts) => ({ tool: 'pen', size: 70, angle: 30, pts })) };
  return out;
}

export interface OpenOpts {
  step: number;
  /** fields laid over a new project before the page loads */
  project?: Record<string, unknown>;
  dark?: boolean;
  width?: number;
  height?: number;
}

/** Opens the studio on a step; answers the page errors seen. */
export async function openStep(page: Page, o: OpenOpts): Promise<string[]> {
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.route(/fonts\.(googleapis|gstatic)\.com/, (r) => r.abort());
  await page.setViewportSize({ width: o.width ?? 1400, height: o.height ?? 900 });
  await page.addInitScript(({ project, dark }) => {
    sessionStorage.setItem('kernwell:launched', '1');
    if (dark) localStorage.setItem('kernwell:theme', 'dark');
    if (project && !localStorage.getItem('kernwell:test-seeded')) {
      localStorage.setItem('kernwell:v1', JSON.stringify({ mode: 'studio', ...project }));
      localStorage.setItem('kernwell:test-seeded', '1');
    }
  }, { project: o.project ?? { name: '' }, dark: !!o.dark });
  await page.goto('/studio.html?mode=studio&step=' + o.step);
  await page.waitForFunction(() => 'KERNWELL' in window);
  // The modes leave the name step to the top bar; it is still a step of its own.
  await page.evaluate((k) => {
    const w = window as unknown as KW & { KERNWELL_STEPS?: number[] };
    if (w.KERNWELL.step() !== k) {
      w.KERNWELL_STEPS = undefined;
      w.KERNWELL.go(k);
    }
  }, o.step);
  await page.waitForFunction((k) => (window as unknown as KW).KERNWELL.step() === k, o.step);
  return errors;
}

/** Waits for a preview font built after now. */
export async function previewReady(page: Page): Promise<void> {
  await page.waitForFunction(() => Array.from(document.querySelectorAll<HTMLElement>('.inFont')).some((e) => e.style.fontFamily.includes('FB Preview')), null, { timeout: 15000 });
}
