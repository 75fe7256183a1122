// Every page in every light: the text as rendered meets WCAG AA against what
// is painted behind it (4.5:1, 3:1 for large text), from computed styles.
import { test, expect } from '@playwright/test';
import { layoutPages, LIGHTS, openIn } from './page-list';

type Miss = { text: string; ratio: number; need: number; fg: string; bg: string; size: number; where: string };

/** Runs in the page: every visible text run that falls short. */
function shortfalls(): Miss[] {
  type RGBA = [number, number, number, number];
  const probe = document.createElement('canvas').getContext('2d')!;
  const parse = (c: string): RGBA | null => {
    const m = c.match(/^rgba?\(([^)]+)\)$/);
    if (m) {
      const p = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
      return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
    }
    // Other notations (color(), oklch()) go through a canvas, which answers in hex or rgba
    probe.fillStyle = '#000';
    probe.fillStyle = c;
    const v = String(probe.fillStyle);
    if (v.startsWith('#')) return [parseInt(v.slice(1, 3), 16), parseInt(v.slice(3, 5), 16), parseInt(v.slice(5, 7), 16), 1];
    const m2 = v.match(/^rgba?\(([^)]+)\)$/);
    if (!m2) return null;
    const p = m2[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
  };
  const over = (top: RGBA, under: RGBA): RGBA => {
    const a = top[3] + under[3] * (1 - top[3]);
    if (a === 0) return [0, 0, 0, 0];
    const mix = (i: number) => (top[i] * top[3] + under[i] * under[3] * (1 - top[3])) / a;
    return [mix(0), mix(1), mix(2), a];
  };
  const lum = (c: RGBA) => {
    const ch = c.slice(0, 3).map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * ch[0] + 0.7152 * ch[1] + 0.0722 * ch[2];
  };
  const ratio = (a: RGBA, b: RGBA) => {
    const [x, y] = [lum(a), lum(b)];
    return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
  };
  const css = (c: RGBA) => `rgb(${c.slice(0, 3).map(Math.round).join(',')})`;
  const name = (el: Element) => el.tagName.toLowerCase() + (el.id ? '#' + el.id : '') + (el.classList.length ? '.' + [...el.classList].join('.') : '');

  /** What is painted behind an element: backgrounds composited from the page up;
   *  null where an image, gradient or canvas sits behind the text (not measurable here). */
  const backdrop = (el: Element): RGBA | null => {
    const chain: Element[] = [];
    for (let e: Element | null = el; e; e = e.parentElement) chain.push(e);
    let bg: RGBA = [255, 255, 255, 1];
    for (const e of chain.reverse()) {
      const s = getComputedStyle(e);
      if (s.backgroundImage !== 'none' && e !== document.documentElement && e !== document.body) return null;
      const c = parse(s.backgroundColor);
      if (c && c[3] > 0) bg = over([c[0], c[1], c[2], c[3] * Number(s.opacity)], bg);
    }
    return bg;
  };

  const out: Miss[] = [];
  const seen = new Set<Element>();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const el = n.parentElement;
    if (!el || seen.has(el) || !n.textContent || !n.textContent.trim()) continue;
    seen.add(el);
    if (el.closest('script,style,noscript,template,svg,canvas,[aria-hidden="true"],[inert],:disabled,[aria-disabled="true"]')) continue;
    if (!el.checkVisibility({ opacityProperty: true, visibilityProperty: true })) continue;
    const range = document.createRange();
    range.selectNodeContents(n);
    const box = range.getBoundingClientRect();
    if (box.width < 1 || box.height < 1) continue;
    // Clipped away (screen-reader text): nothing seen, nothing to read
    const s = getComputedStyle(el);
    if (s.clip === 'rect(0px, 0px, 0px, 0px)' || s.clipPath === 'inset(50%)') continue;
    // A run drawn in a font sample (a glyph, a specimen) is the font, not the page's text
    if (el.closest('[data-specimen],[data-sample]')) continue;
    let alpha = 1;
    for (let e: Element | null = el; e; e = e.parentElement) alpha *= Number(getComputedStyle(e).opacity);
    const fg = parse(s.color);
    const bg = backdrop(el);
    if (!fg || !bg) continue;
    const shown = over([fg[0], fg[1], fg[2], fg[3] * alpha], bg);
    const size = parseFloat(s.fontSize);
    const bold = Number(s.fontWeight) >= 700;
    const need = size >= 24 || (bold && size >= 18.66) ? 3 : 4.5;
    const r = ratio(shown, bg);
    if (r + 0.005 < need) {
      out.push({ text: n.textContent.trim().slice(0, 40), ratio: Math.round(r * 100) / 100, need, fg: css(shown), bg: css(bg), size, where: name(el) });
    }
  }
  return out;
}

for (const path of layoutPages()) {
  test(`contrast: ${path}`, async ({ browser }) => {
    test.setTimeout(120_000);
    const found: string[] = [];
    for (const light of LIGHTS) {
      const ctx = await browser.newContext({ viewport: { width: 1440, height: 900 }, reducedMotion: 'reduce' });
      const page = await ctx.newPage();
      await openIn(page, path, light);
      for (const m of await page.evaluate(shortfalls)) {
        found.push(`${light}: "${m.text}" ${m.ratio}:1 < ${m.need} (${m.fg} on ${m.bg}, ${m.size}px, ${m.where})`);
      }
      await ctx.close();
    }
    expect(found, found.join('\n')).toEqual([]);
  });
}

test('the measure itself: a known low and a known good pair', async ({ page }) => {
  await page.setContent(`<body style="background:#fff;margin:0">
    <p id="low" style="color:#999;font-size:16px">grey on white</p>
    <p id="ok" style="color:#595959;font-size:16px">dark grey on white</p>
    <p style="color:#949494;font-size:30px">large text, 3:1 is enough</p>
    <div style="background:#000"><span style="color:rgba(255,255,255,0.5);font-size:14px">faded on black</span></div>
  </body>`);
  const misses = await page.evaluate(shortfalls);
  expect(misses.map((m) => m.text).sort()).toEqual(['grey on white']);
});
