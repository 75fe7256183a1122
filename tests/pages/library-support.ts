import type { Page } from '@playwright/test';
import type { KernwellLibraryApi } from '../../site/library/types';
import type { PimMotionApi } from '../../shared/motion/types';

// A plain page served from loopback that loads the public motion library with
// one script tag, as another site would.

export type LibWin = Window & { kernwell: KernwellLibraryApi; PimMotion: PimMotionApi; fires: Array<Record<string, unknown>> };

export interface Plain {
  warnings: string[];
  errors: string[];
}

let n = 0;

/** Opens a page whose body is the given markup, with /kernwell.js loaded deferred; routes extra files first. */
export async function plain(page: Page, body: string, files: Record<string, { status?: number; body: string; type?: string }> = {}): Promise<Plain> {
  const out: Plain = { warnings: [], errors: [] };
  page.on('console', (m) => {
    if (m.type() === 'warning') out.warnings.push(m.text());
  });
  page.on('pageerror', (e) => out.errors.push(e.message));
  await page.route('https://fonts.googleapis.com/**', (r) => r.fulfill({ status: 200, contentType: 'text/css', body: '' }));
  for (const [path, f] of Object.entries(files)) {
    await page.route(`**${path}`, (r) => r.fulfill({ status: f.status ?? 200, contentType: f.type ?? 'application/json', body: f.body }));
  }
  const name = `/plain-${++n}.html`;
  await page.route(`**${name}`, (r) =>
    r.fulfill({
      contentType: 'text/html',
      body: `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>plain</title></head>
<body style="margin:0;padding:24px;font:48px/1.2 serif">${body}
<script>window.fires=[];document.addEventListener('pim:fire',function(e){window.fires.push(Object.assign({target:e.target.id,bubbles:e.bubbles},e.detail))});</script>
<script src="/kernwell.js" defer></script></body></html>`,
    }),
  );
  await page.goto(name);
  await page.waitForFunction(() => !!(window as unknown as LibWin).kernwell);
  return out;
}

/** Resolves once the element is drawn: its letters' count (0 when it was not). */
export async function letters(page: Page, id: string): Promise<number> {
  return page.evaluate(async (id) => {
    const el = document.getElementById(id)!;
    const l = await Promise.race([(window as unknown as LibWin).kernwell.ready(el), new Promise<null>((r) => setTimeout(() => r(null), 3000))]);
    return l ? l.length : 0;
  }, id);
}

/** Animations running or waiting under an element. */
export async function playing(page: Page, selector: string): Promise<number> {
  return page.evaluate((s) => {
    const el = document.querySelector(s);
    return el ? el.getAnimations({ subtree: true }).filter((a) => a.playState === 'running').length : -1;
  }, selector);
}
