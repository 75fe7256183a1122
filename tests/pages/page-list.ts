// Every page the site build holds, as the paths the browser asks for: site
// pages at the root, the application's pages under /app/.
import { readdirSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';

const ROOT = resolve(import.meta.dirname, '../..', process.env.KERNWELL_SITE_OUT ?? 'build/site');

function walk(dir: string, out: string[]) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    if (e.name === 'assets' || e.name.startsWith('.')) continue;
    const full = join(dir, e.name);
    if (e.isDirectory()) walk(full, out);
    else if (e.name.endsWith('.html')) out.push('/' + relative(ROOT, full).split('\\').join('/'));
  }
}

export function builtPages(): string[] {
  const out: string[] = [];
  walk(ROOT, out);
  return out.sort();
}

/**
 * The font pages are made from one template, a page for each font the product carries: where a
 * check looks at a page's layout or colours, a few stand for the rest (the longest names, a
 * blackletter, a house font and its pen), so the suite does not grow with the catalogue.
 */
const FONT_PAGES_KEPT = new Set(['/font-pim-display.html', '/font-pim-textura.html', '/font-unifrakturmaguntia.html', '/font-atkinson-hyperlegible.html']);

/** Every built page, with the font pages cut to the few that stand for them all. */
export function layoutPages(): string[] {
  const all = builtPages();
  const kept = all.filter((p) => !/^\/font-[a-z0-9-]+\.html$/.test(p) || FONT_PAGES_KEPT.has(p));
  const missing = [...FONT_PAGES_KEPT].filter((p) => !all.includes(p));
  if (missing.length) throw new Error(`font pages named to stand for the rest are not built: ${missing.join(', ')}`);
  return kept;
}

export const LIGHTS = ['light', 'dark', 'mono'] as const;

/** Opens a page in a chosen light, past the application's first welcome. */
export async function openIn(page: import('@playwright/test').Page, path: string, light: string) {
  await page.addInitScript((t) => {
    try {
      localStorage.setItem('kernwell:theme', t);
      localStorage.setItem('kernwell:desktop:welcomed', '1');
    } catch { /* storage may be off */ }
  }, light);
  await page.goto(path);
  await page.waitForLoadState('load');
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(300);
}
