import { describe, expect, test } from 'vitest';
import { SITE_SCRIPTS, siteScripts, withSiteScripts } from './site';

const tags = SITE_SCRIPTS.map((s) => `<script type="module" src="${s}"></script>`).join('\n');

describe('the site scripts', () => {
  test('go first, in their order: tips, ranks, stickers, the practice calendar, the share cards', () => {
    expect(SITE_SCRIPTS).toEqual(['/shared/tips/index.ts', '/shared/ranks/index.ts', '/shared/stickers/index.ts', '/shared/practice/index.ts', '/shared/card/index.ts', '/shared/chat/index.ts', '/shared/coach/index.ts']);
  });

  test.each([
    ['before the page\'s first script in the head', '<html><head><meta charset="utf-8"><script type="module" src="./a.ts"></script></head><body><script src="b.js"></script></body></html>',
      `<html><head><meta charset="utf-8">${tags}\n<script type="module" src="./a.ts"></script></head><body><script src="b.js"></script></body></html>`],
    ['at the end of a head without scripts', '<html><head><title>x</title></head><body><script src="b.js"></script></body></html>',
      `<html><head><title>x</title>${tags}\n</head><body><script src="b.js"></script></body></html>`],
    ['nowhere in a page without a head', '<p>hi</p>', '<p>hi</p>'],
  ])('are put %s', (_name, html, out) => {
    expect(withSiteScripts(html)).toBe(out);
  });

  test('the application\'s own pages get none', () => {
    const plugin = siteScripts('/r');
    const hook = plugin.transformIndexHtml as { handler: (html: string, ctx: { filename: string }) => string };
    const page = '<head><script src="x"></script></head>';
    expect(hook.handler(page, { filename: '/r/desktop/index.html' })).toBe(page);
    expect(hook.handler(page, { filename: '/r/studio/studio.html' })).toContain('/shared/stickers/index.ts');
    expect(hook.handler(page, { filename: '/r/site/ranks.html' })).toContain('/shared/ranks/index.ts');
  });
});
