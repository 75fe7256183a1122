// Every page at phone width, at the window's narrowest and at a desktop size:
// nothing scrolls sideways, and what sticks out is named.
import { test, expect } from '@playwright/test';
import { layoutPages, openIn } from './page-list';

const SIZES = [
  { width: 390, height: 844 },
  { width: 380, height: 700 },
  { width: 1440, height: 900 },
];

/** Runs in the page: how far it scrolls sideways, and the widest elements past the right edge. */
function sideways() {
  /** Controls and text cut by the right edge of the window, outside any scroller of their own. */
  const cutOff = (vw: number): string[] => {
    const out: string[] = [];
    const scrolls = (e: Element) => /auto|scroll/.test(getComputedStyle(e).overflowX) && e !== document.documentElement && e !== document.body;
    for (const el of document.body.querySelectorAll('button, a[href], input, select, textarea, h1, h2, h3, p, label')) {
      if (!el.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
      if (el.closest('[inert],[aria-hidden="true"]')) continue;
      const r = el.getBoundingClientRect();
      if (r.width < 1 || r.height < 1 || r.left >= vw - 1 || r.right <= vw + 1) continue;
      let inScroller = false;
      for (let a = el.parentElement; a; a = a.parentElement) if (scrolls(a)) { inScroller = true; break; }
      if (inScroller) continue;
      out.push(`${el.tagName.toLowerCase()}${el.id ? '#' + el.id : ''} "${(el.textContent ?? '').trim().slice(0, 24)}" → ${Math.round(r.right)}`);
    }
    return out.slice(0, 8);
  };
  const root = document.scrollingElement ?? document.documentElement;
  const over = root.scrollWidth - root.clientWidth;
  const past: string[] = [];
  if (over > 0) {
    for (const el of document.body.querySelectorAll('*')) {
      const r = el.getBoundingClientRect();
      if (r.right > root.clientWidth + 1 && r.width > 0) {
        past.push(`${el.tagName.toLowerCase()}${el.id ? '#' + el.id : ''}${el.classList.length ? '.' + [...el.classList].join('.') : ''} → ${Math.round(r.right)}`);
      }
    }
  }
  return { over, past: past.slice(0, 8), cut: cutOff(root.clientWidth) };
}

for (const path of layoutPages()) {
  test(`no sideways scroll: ${path}`, async ({ browser }) => {
    const found: string[] = [];
    for (const size of SIZES) {
      const ctx = await browser.newContext({ viewport: size, reducedMotion: 'reduce' });
      const page = await ctx.newPage();
      await openIn(page, path, 'light');
      const s = await page.evaluate(sideways);
      if (s.over > 0) found.push(`${size.width}: ${s.over}px sideways (${s.past.join(', ')})`);
      if (s.cut.length) found.push(`${size.width}: cut off at the right edge (${s.cut.join(', ')})`);
      await ctx.close();
    }
    expect(found, found.join('\n')).toEqual([]);
  });
}
