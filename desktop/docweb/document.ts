// The web page: one file holding the pages, their fonts and videos, the clock,
// the player and a small script that fits, plays and replays the pages. It is
// assembled as a Blob from parts, each file's base64 made piece by piece, so
// that large videos never have to fit in one string.
import { num } from '../docexport/paths';
import { esc } from './page';
import { STAGE_CSS } from './page';
import { stagePlayer } from './player';
import type { DocumentOptions, PlayerFn } from './types';

/** Bytes encoded at a time: a multiple of 3, so the pieces join into one base64 text. */
export const PIECE = 3 * 1024 * 1024;

function bytesOf(b: ArrayBuffer | Uint8Array): Uint8Array {
  return b instanceof Uint8Array ? b : new Uint8Array(b);
}

/** Base64 of a few megabytes. */
export function base64(bytes: Uint8Array): string {
  const native = (bytes as Uint8Array & { toBase64?: () => string }).toBase64;
  if (typeof native === 'function') return native.call(bytes);
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000) as unknown as number[]);
  return btoa(s);
}

/** Pushes the base64 of any number of bytes as parts. */
export function pushBase64(parts: BlobPart[], data: ArrayBuffer | Uint8Array): void {
  const bytes = bytesOf(data);
  for (let i = 0; i < bytes.length; i += PIECE) parts.push(base64(bytes.subarray(i, i + PIECE)));
}

/** A family name as it can stand in the page's style sheet. */
function cssFamily(s: string): string {
  return String(s).replace(/[^A-Za-z0-9 _-]/g, '');
}

const HEX = /^#[0-9a-f]{3}(?:[0-9a-f]{3})?$/i;

/**
 * Runs an exported page: gives each video its file, fits the pages to their
 * sheets, and plays each page when it comes into view. Uses nothing outside
 * itself but the page and the player it is given.
 */
export function runPage(W: number, K: number, player: PlayerFn): void {
  const doc = document;
  const urls: Record<string, string | null> = {};
  const CHARS = 4 * 256 * 1024;
  for (const v of Array.from(doc.querySelectorAll<HTMLVideoElement>('video[data-src]'))) {
    const ref = v.getAttribute('data-src') || '';
    if (!Object.prototype.hasOwnProperty.call(urls, ref)) {
      let url: string | null = null;
      const s = doc.getElementById(ref);
      if (s && s.tagName === 'SCRIPT' && s.getAttribute('type') === 'application/octet-stream') {
        try {
          const text = s.textContent || '';
          const parts: Uint8Array[] = [];
          const from = (Uint8Array as unknown as { fromBase64?: (s: string) => Uint8Array }).fromBase64;
          for (let i = 0; i < text.length; i += CHARS) {
            const piece = text.slice(i, i + CHARS);
            if (typeof from === 'function') parts.push(from.call(Uint8Array, piece));
            else {
              const bin = atob(piece);
              const bytes = new Uint8Array(bin.length);
              for (let j = 0; j < bin.length; j++) bytes[j] = bin.charCodeAt(j);
              parts.push(bytes);
            }
          }
          url = URL.createObjectURL(new Blob(parts as BlobPart[], { type: s.getAttribute('data-type') || 'video/mp4' }));
        } catch {
          url = null;
        }
      }
      urls[ref] = url;
    }
    const url = urls[ref];
    if (url) v.src = url;
  }

  const sheets = Array.from(doc.querySelectorAll<HTMLElement>('.sheet'));
  const fit = () => {
    for (const s of sheets) {
      const pg = s.querySelector<HTMLElement>('.pg');
      if (pg) pg.style.transform = `scale(${s.getBoundingClientRect().width / W})`;
    }
  };
  fit();
  addEventListener('resize', fit);

  const list = sheets.map((sheet) => ({ sheet, p: player(sheet.querySelector('.pg') || sheet, { k: K }), seen: false, played: false }));
  const again = doc.querySelector<HTMLElement>('.again');
  if (typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches) {
    for (const e of list) e.p.at(Infinity);
    if (again) again.remove();
    return;
  }
  for (const e of list) e.p.at(0);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const start = (e: (typeof list)[number]) => {
    e.played = true;
    e.p.play();
    if (!again) return;
    again.classList.remove('on');
    clearTimeout(timer);
    timer = setTimeout(() => again.classList.add('on'), e.p.length + 300);
  };
  const look = (entries: { target: Element; isIntersecting: boolean; intersectionRatio: number }[]) => {
    for (const en of entries) {
      const e = list.find((x) => x.sheet === en.target);
      if (!e) continue;
      // In view: at least 0.4 of the sheet shows, as the watch reports it.
      e.seen = en.isIntersecting && en.intersectionRatio >= 0.399;
      if (e.seen && !e.played && e.p.length > 0) start(e);
    }
  };
  if (typeof IntersectionObserver === 'function') {
    const io = new IntersectionObserver(look, { threshold: 0.4 });
    for (const e of list) io.observe(e.sheet);
  } else look(list.map((e) => ({ target: e.sheet, isIntersecting: true, intersectionRatio: 1 })));
  if (again) {
    again.addEventListener('click', () => {
      for (const e of list) {
        e.p.stop();
        e.p.at(0);
        e.played = false;
      }
      for (const e of list) if (e.seen && e.p.length > 0) start(e);
    });
  }
}

export function documentHTML(pages: readonly string[], o: DocumentOptions): Blob {
  const W = Number(o.w) || 1;
  const H = Number(o.h) || 1;
  const paper = HEX.test(String(o.paper)) ? String(o.paper) : '#ffffff';
  const title = String(o.title ?? '').trim() || 'kernwell';
  const parts: BlobPart[] = [];
  parts.push(
    '<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
      `<title>${esc(title)}</title>\n<meta name="generator" content="kernwell">\n<style>\n`,
  );
  for (const f of o.fonts ?? []) {
    parts.push(`@font-face{font-family:"${cssFamily(f.family)}";src:url(data:font/otf;base64,`);
    pushBase64(parts, f.bytes);
    parts.push(') format("opentype")}\n');
  }
  parts.push(
    'html{background:#e9e8e3}\n' +
      'body{margin:0;padding:24px 16px;min-height:100vh;box-sizing:border-box;display:flex;flex-direction:column;align-items:center;justify-content:center;gap:24px;font-family:system-ui,sans-serif}\n' +
      `.sheet{position:relative;flex:none;width:min(100%,${num(W)}px,calc((100vh - 48px) * ${(W / H).toFixed(4)}));aspect-ratio:${num(W)}/${num(H)};box-shadow:0 12px 40px -18px rgba(0,0,0,.45)}\n` +
      '.pg{transform-origin:0 0}\n' +
      STAGE_CSS +
      '\n.again{position:fixed;right:16px;bottom:16px;padding:10px 18px;border:0;border-radius:999px;background:#0a0a0a;color:#fff;font:600 14px system-ui,sans-serif;cursor:pointer;' +
      'box-shadow:0 0 0 1px rgba(255,255,255,.4),0 8px 24px -8px rgba(0,0,0,.6);opacity:0;pointer-events:none;transition:opacity .4s}\n' +
      '.again.on{opacity:1;pointer-events:auto}\n.again:focus-visible{outline:2px solid #0a0a0a;outline-offset:3px}\n' +
      '</style>\n</head>\n<body>\n',
  );
  const sheet = `<div class="sheet"><div class="pg" style="width:${num(W)}px;height:${num(H)}px;background:${paper}">`;
  pages.forEach((html, i) => {
    parts.push((i ? '\n' : '') + sheet, html, '</div></div>');
  });
  parts.push('\n<button class="again" type="button">Play again</button>\n');
  for (const v of o.videos ?? []) {
    parts.push(`<script type="application/octet-stream" id="${esc(v.ref)}" data-type="${esc(v.type || 'video/mp4')}">`);
    pushBase64(parts, v.bytes);
    parts.push('</script>\n');
  }
  // A script's text ends at the first "</script": written "<\/script", it means the same to the script.
  parts.push(`<script>${String(o.motion ?? '').replace(/<\/(script)/gi, '<\\/$1')}</script>\n`);
  const k = Number(o.k) > 0 ? Number(o.k) : 1;
  parts.push(`<script>(${String(runPage)})(${num(W)},${k},${String(stagePlayer)});</script>\n</body>\n</html>\n`);
  return new Blob(parts, { type: 'text/html' });
}
