// The font pages under site/ are exactly the ones the listings make: one for
// every font the product carries, none for a font it does not.
import { describe, expect, it } from 'vitest';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fontPages, fontSlug, listings } from './pages';

const SITE = resolve(__dirname, '../../site');
const pages = fontPages();

if (process.env.KERNWELL_WRITE_FONT_PAGES === '1') {
  for (const [file, html] of Object.entries(pages)) writeFileSync(join(SITE, file), html);
}

describe('the font pages', () => {
  it('every font page on the site is one the listings make, and each is current', () => {
    const onSite = readdirSync(SITE).filter((f) => /^font-.*\.html$/.test(f)).sort();
    expect(onSite).toEqual(Object.keys(pages).sort());
    for (const [file, html] of Object.entries(pages)) expect([file, readFileSync(join(SITE, file), 'utf8') === html]).toEqual([file, true]);
  });

  it('names are distinct and fit the marketplace\'s pattern; house files and the licence exist', () => {
    const all = listings();
    expect(new Set(all.map((f) => f.file)).size).toBe(all.length);
    for (const f of all) expect(f.file).toMatch(/^font-[a-z0-9-]+\.html$/);
    expect(fontSlug('Source Serif 4')).toBe('source-serif-4');
    expect(fontSlug("J. 'Mach' Wust")).toBe('j-mach-wust');
    for (const f of all.filter((x) => x.house)) {
      for (const ext of ['otf', 'woff2']) expect(existsSync(resolve(__dirname, `../../public/app/${f.house!.file}.${ext}`))).toBe(true);
      expect(pages[f.file]).toContain('download="pim-fonts-OFL.txt"');
    }
    expect(existsSync(resolve(__dirname, '../../public/app/pim-fonts-OFL.txt'))).toBe(true);
  });
});
