import { describe, expect, test } from 'vitest';
import { framePage, headerHtml, ownedParts, siteFrame } from './frame';

const OWN = '<!doctype html>\n<html lang="en">\n<head>\n<title>Typing · kernwell</title>\n<script type="module" src="./typing/room.ts"></script>\n</head>\n<body class="x">\n<main>mine</main>\n</body>\n</html>\n';

describe('the site frame', () => {
  test('fills the head first, the header after <body>, the sticker before </body>, and keeps the page\'s own parts in order', () => {
    const out = framePage(OWN, 'typing.html');
    const at = (s: string) => out.indexOf(s);
    expect(at('<meta charset="utf-8">')).toBeGreaterThan(at('<head>'));
    expect(at('<meta charset="utf-8">')).toBeLessThan(at('<title>'));
    expect(at('/shared/behave/index.ts')).toBeLessThan(at('./typing/room.ts'));
    expect(at('<body class="x">')).toBeLessThan(at('<header class="hdr">'));
    expect(at('</header>')).toBeLessThan(at('<main>mine</main>'));
    expect(at('<main>mine</main>')).toBeLessThan(at('<div class="tsk">'));
    expect(at('<div class="tsk">')).toBeLessThan(at('</body>'));
    expect(out).toContain('data-pim-switch');
    expect(out).toContain('data-pim-state');
  });

  test.each([
    ['typing.html', 'Arcade', '/typing.html'],
    ['ranks.html', 'Practa', '/ranks.html'],
    ['font-pim-display.html', 'Marketplace', null],
    ['styleguide.html', null, null],
  ])('%s: its place is current (%s), and its own item in the place\'s menu', (page, place, item) => {
    const html = headerHtml(page);
    const current = [...html.matchAll(/<a class="hdr-place"[^>]*aria-current="page"[^>]*>([^<]+)</g)].map((m) => m[1]);
    expect(current).toEqual(place ? [place] : []);
    const items = [...html.matchAll(/<a href="([^"]+)" aria-current="page">/g)].map((m) => m[1]);
    expect(items).toEqual(item ? [item] : []);
  });

  test('every place of home has a link and a menu with its pages', () => {
    const html = headerHtml('index.html');
    expect([...html.matchAll(/class="hdr-place"[^>]*>([^<]+)</g)].map((m) => m[1])).toEqual(['Practa', 'Arcade', 'Social', 'Marketplace', 'Animations']);
    expect(html).toContain('<a href="/pricing.html">Pricing</a>');
  });

  test('a page that still carries the old head says what to delete, and a page without a body is refused', () => {
    const old = OWN.replace('<head>\n', '<head>\n<meta charset="utf-8">\n<link rel="stylesheet" href="/shared/ui/base.css">\n').replace('<body class="x">\n', '<body class="x">\n<header class="hdr"><div class="hdr-in"></div></header>\n');
    expect(ownedParts(old)).toEqual(['<meta charset>', 'the design system link (/shared/ui/base.css)', 'the header (<header class="hdr">)']);
    expect(() => framePage(old, 'daily.html')).toThrow(/daily\.html still carries what the site frame brings: <meta charset>/);
    expect(() => framePage('<p>x</p>', 'x.html')).toThrow(/needs its own <head>, <body>/);
  });

  test('only pages under site/ are framed', () => {
    const hook = siteFrame('/r').transformIndexHtml as { handler: (html: string, ctx: { filename: string }) => string };
    expect(hook.handler(OWN, { filename: '/r/desktop/index.html' })).toBe(OWN);
    expect(hook.handler(OWN, { filename: '/r/studio/studio.html' })).toBe(OWN);
    expect(hook.handler(OWN, { filename: '/r/site/typing.html' })).toContain('class="hdr"');
  });
});
