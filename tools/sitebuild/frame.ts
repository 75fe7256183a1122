// The frame every site page (site/*.html) is set in, filled when the site is
// built: the shared head (charset, viewport, icon, the design system, the site
// behaviour script), the header with the places and their menus (the same list
// as home's places), and the theme sticker with the mascot's switch. A page's
// own file holds only what is its own: its title and description, its styles
// and scripts, and its body's content.
import { basename, relative, sep } from 'node:path';
import type { Plugin } from 'vite';
import { PLACES, placeOfPage } from '../../desktop/home/logic.ts';
import { fillCovers } from './covers.ts';

/** The site behaviour script every framed page runs. */
export const BEHAVIOUR_SCRIPT = '/shared/behave/index.ts';

const HEAD = [
  '<meta charset="utf-8">',
  '<meta name="viewport" content="width=device-width, initial-scale=1">',
  '<link rel="icon" href="/favicon.svg" type="image/svg+xml">',
  '<link rel="stylesheet" href="/shared/ui/base.css">',
  `<script type="module" src="${BEHAVIOUR_SCRIPT}"></script>`,
].join('\n');

const esc = (s: string): string => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

/** The header for the page served at `page` (no leading slash). */
export function headerHtml(page: string): string {
  const here = placeOfPage(page);
  const places = PLACES.filter((p) => p.pages.length > 0).map((p) => {
    const current = p.key === here ? ' aria-current="page"' : '';
    const id = `hdrSub-${p.key}`;
    const items = p.pages
      .map(([file, name]) => `<a href="/${esc(file)}"${file === page ? ' aria-current="page"' : ''}>${esc(name)}</a>`)
      .join('');
    return `<div class="hdr-pl"><a class="hdr-place" href="/${esc(p.pages[0][0])}" aria-controls="${id}"${current}>${esc(p.name)}</a>`
      + `<div class="hdr-sub" id="${id}" role="group" aria-label="${esc(p.name)}">${items}</div></div>`;
  }).join('\n      ');
  return `<header class="hdr">
  <div class="hdr-in">
    <a class="brand" href="/index.html"><span class="mark" aria-hidden="true">k</span>kernwell</a>
    <button type="button" class="hdr-menu" aria-expanded="false" aria-controls="hdrNav"><svg viewBox="0 0 20 20" width="18" height="18" aria-hidden="true"><path d="M3 5.5h14M3 10h14M3 14.5h14" stroke="currentColor" stroke-width="1.8" stroke-linecap="round"/></svg><span>Menu</span></button>
    <nav id="hdrNav" aria-label="Places">
      ${places}
    </nav>
  </div>
</header>`;
}

/** The theme sticker: the lights, and the mascot's switch. */
export const STICKER_HTML = `<div class="tsk">
  <button class="tsk-b" type="button" aria-expanded="false" aria-haspopup="true" aria-label="Color mode">
    <svg viewBox="0 0 24 24" aria-hidden="true"><circle cx="12" cy="12" r="7.5" fill="none" stroke="currentColor" stroke-width="1.8"/><path d="M12 4.5a7.5 7.5 0 0 1 0 15z" fill="currentColor"/></svg>
  </button>
  <div class="tsk-menu" role="group" aria-label="Lights" hidden>
    <button type="button" data-t="light"><span class="sw" aria-hidden="true"></span>Light</button>
    <button type="button" data-t="dark"><span class="sw" aria-hidden="true"></span>Dark</button>
    <button type="button" data-t="mono"><span class="sw" aria-hidden="true"></span>Mono</button>
    <button type="button" data-pim-switch hidden><span class="sw pim" aria-hidden="true"></span>Pim <span data-pim-state>is here</span></button>
  </div>
</div>`;

/** What a page must no longer carry itself, since the frame brings it: [what, pattern]. */
const OWNED: readonly (readonly [string, RegExp])[] = [
  ['<meta charset>', /<meta\s+charset=/i],
  ['<meta name="viewport">', /<meta\s+name=["']viewport["']/i],
  ['<link rel="icon">', /<link\s+rel=["']icon["']/i],
  ['the design system link (/shared/ui/base.css)', /<link[^>]+href=["']\/shared\/ui\/base\.css["']/i],
  ['the place script (./place/place.ts)', /<script[^>]+src=["'][^"']*place\/place\.ts["']/i],
  ['the header (<header class="hdr">)', /<header\s+class=["']hdr["']/i],
  ['the theme sticker (<div class="tsk">)', /<div\s+class=["']tsk["']/i],
];

/** The frame's parts a page still holds itself (an unconverted page). */
export function ownedParts(html: string): string[] {
  return OWNED.filter(([, re]) => re.test(html)).map(([what]) => what);
}

/** Sets a page's own file in the frame. `page` is its served path without a leading slash. */
export function framePage(html: string, page: string): string {
  const left = ownedParts(html);
  if (left.length) {
    throw new Error(`${page} still carries what the site frame brings: ${left.join(', ')}. Delete those from the page (see README, "A site page and its frame").`);
  }
  const head = /<head[^>]*>/i.exec(html);
  const body = /<body[^>]*>/i.exec(html);
  const end = html.search(/<\/body>/i);
  if (!head || !body || end < 0) throw new Error(`${page} needs its own <head>, <body> and </body> for the site frame to fill`);
  html = fillCovers(html);
  return fill(html, page);
}

function fill(html: string, page: string): string {
  const head = /<head[^>]*>/i.exec(html)!;
  const body = /<body[^>]*>/i.exec(html)!;
  const end = html.search(/<\/body>/i);
  const afterHead = head.index + head[0].length;
  const afterBody = body.index + body[0].length;
  return html.slice(0, afterHead) + '\n' + HEAD + html.slice(afterHead, afterBody) + '\n' + headerHtml(page)
    + html.slice(afterBody, end) + STICKER_HTML + '\n' + html.slice(end);
}

/** The Vite plugin: every page under site/ is set in the frame. */
export function siteFrame(root: string, folder = 'site'): Plugin {
  return {
    name: 'kernwell-site-frame',
    transformIndexHtml: {
      order: 'pre',
      handler(html, ctx) {
        const from = relative(root, ctx.filename).split(sep).join('/');
        if (!from.startsWith(folder + '/')) return html;
        return framePage(html, from.slice(folder.length + 1) || basename(from));
      },
    },
  };
}
