// The site's own scripts that every site page and the studio load before their
// page's scripts, in this order: the tips (which the stickers and ranks use when
// present), the ranks, then the stickers (which read the rank), the practice
// calendar, the share cards, Pim's chat and the coach. The
// application's own pages (desktop/) load none of them.
import { relative, sep } from 'node:path';
import type { Plugin } from 'vite';

export const SITE_SCRIPTS: readonly string[] = ['/shared/tips/index.ts', '/shared/ranks/index.ts', '/shared/stickers/index.ts', '/shared/practice/index.ts', '/shared/card/index.ts', '/shared/chat/index.ts', '/shared/coach/index.ts'];

/** Puts the site scripts into a page: before its first script in the head, else at the end of the head. */
export function withSiteScripts(html: string, scripts: readonly string[] = SITE_SCRIPTS): string {
  const tags = scripts.map((s) => `<script type="module" src="${s}"></script>`).join('\n');
  const head = /<head[^>]*>/i.exec(html);
  const end = html.search(/<\/head>/i);
  if (!head || end < 0) return html;
  const from = head.index + head[0].length;
  const first = html.slice(from, end).search(/<script/i);
  const at = first >= 0 ? from + first : end;
  return html.slice(0, at) + tags + '\n' + html.slice(at);
}

/** The Vite plugin: every page outside the application's folders gets the site scripts first. */
export function siteScripts(root: string, appFolders: readonly string[] = ['desktop']): Plugin {
  return {
    name: 'kernwell-site-scripts',
    transformIndexHtml: {
      order: 'pre',
      handler(html, ctx) {
        const from = relative(root, ctx.filename).split(sep).join('/');
        if (appFolders.some((f) => from.startsWith(f + '/'))) return html;
        return withSiteScripts(html);
      },
    },
  };
}
