// The web page export of captured pages: each video file read once and
// embedded under a ref of its own, each font embedded once under a short
// family, the pages' HTML, and the page around them.
import type { DocFont } from '../docfonts/types';
import type { CapturedPage, MediaDraw } from '../docexport/types';
import { documentHTML } from './document';
import { createBoxDrop } from './drop';
import { pageHTML } from './page';
import type { WebExportOptions, WebFont, WebVideo } from './types';

export async function webPage(pages: readonly CapturedPage[], o: WebExportOptions): Promise<Blob> {
  // Videos: each file once, in the order first met; a missing one keeps its place.
  const order: string[] = [];
  for (const page of pages) {
    for (const d of page.draws) if (d.type === 'video' && typeof d.media === 'string' && !order.includes(d.media)) order.push(d.media);
  }
  const videos: WebVideo[] = [];
  const refs = new Map<string, string>();
  await Promise.all(
    order.map(async (media, i) => {
      let file: Blob | null | undefined = null;
      try {
        file = await o.load(media);
      } catch {
        file = null;
      }
      if (!file || typeof file.arrayBuffer !== 'function') return;
      let bytes: ArrayBuffer;
      try {
        bytes = await file.arrayBuffer();
      } catch {
        return;
      }
      refs.set(media, `v${i}`);
      videos[i] = { ref: `v${i}`, type: file.type || null, bytes };
    }),
  );

  // Fonts: "f0", "f1", … in the order the pages first use them.
  const families = new Map<string, { family: string; font: DocFont }>();
  for (const page of pages) {
    for (const d of page.draws) {
      if (d.type !== 'text') continue;
      for (const r of d.runs) if (!families.has(r.font.id)) families.set(r.font.id, { family: `f${families.size}`, font: r.font });
    }
  }
  const fonts: WebFont[] = [...families.values()].map(({ family, font }) => ({ family, bytes: font.bytes }));

  const html = pages.map((page) =>
    pageHTML(page, {
      family: (font) => families.get(font.id)?.family ?? 'serif',
      drop: o.drop ?? createBoxDrop(),
      source: o.source,
      video: (d: MediaDraw) => {
        const ref = refs.get(d.media);
        return ref ? { name: 'data-src', value: ref } : null;
      },
      k: o.k,
      w: o.w,
      h: o.h,
    }),
  );
  return documentHTML(html, {
    title: o.title,
    w: o.w,
    h: o.h,
    paper: o.paper,
    k: o.k,
    fonts,
    motion: o.motion,
    videos: videos.filter(Boolean),
  });
}
