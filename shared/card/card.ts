// Share cards: a result or a profile drawn as one SVG in ink on paper, every
// word set from the house fonts' own strokes by the motion engine (paths only:
// no text and no outside references, so the canvas it is drawn on is never
// tainted), rendered to a PNG at twice its size, and saved or shared. Saving or
// sharing flags the sticker "shared" once the file was written or shared; a
// Save dialog the person closed is no error and flags nothing.
import { hostDownloads, offerDownload, saveWith } from '../motion-files/save';
import type { PimMotionApi } from '../motion/types';
import type { PimCardApi } from './types';

export const INK = '#0a0a0a';
export const RELEASE_MS = 5000;
export const SCALE = 2;
/** The longest file-name stem a card is saved under. */
export const NAME_MAX = 80;

const fmt = (n: number): string => String(Math.round(n * 100) / 100);

/**
 * A card's file name: one confined name, never a path. Slashes, backslashes,
 * control characters and the characters systems refuse become "-", leading dots
 * go, the stem is cut to 80 characters and ".png" is added.
 */
export function cardFileName(name: unknown): string {
  let s = String(name ?? '')
    .replace(/\.png$/i, '')
    .replace(/[\u0000-\u001f\u007f/\\:*?"<>|]+/g, '-')
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/^[.\-\s]+/, '');
  s = Array.from(s).slice(0, NAME_MAX).join('').replace(/[.\s-]+$/, '');
  return (s || 'kernwell-card') + '.png';
}

type CardWindow = Window & { PimMotion?: PimMotionApi; PimStickers?: { flag?: (n: string) => unknown } };

export function createCard(win: CardWindow): PimCardApi {
  const flag = (): void => {
    const s = win.PimStickers;
    if (s && typeof s.flag === 'function') {
      try {
        s.flag('shared');
      } catch {
        /* a reward, never a failure */
      }
    }
  };

  const download = (blob: Blob, filename: string): boolean => offerDownload(win, filename, blob, RELEASE_MS);

  const api: PimCardApi = {
    word(text, x, y, height, font) {
      const M = win.PimMotion;
      if (!M || typeof M.layout !== 'function' || !(height > 0)) return { svg: '', w: 0 };
      const layout = M.layout(String(text ?? ''), M.houseSource(font));
      if (!layout.letters.length) return { svg: '', w: 0 };
      const still = M.still(layout);
      const vb = /viewBox="([^"]+)"/.exec(still);
      const at = still.indexOf('<g fill="none"');
      const end = still.lastIndexOf('</svg>');
      if (!vb || at < 0 || end < at) return { svg: '', w: 0 };
      const [, , vw, vh] = vb[1].split(/[\s,]+/).map(Number);
      if (!(vw > 0 && vh > 0)) return { svg: '', w: 0 };
      const w = (vw * height) / vh;
      const inner = still.slice(at, end).replace(/currentColor/g, INK);
      return {
        svg: `<svg x="${fmt(x)}" y="${fmt(y)}" width="${fmt(w)}" height="${fmt(height)}" viewBox="${vb[1]}" overflow="visible">${inner}</svg>`,
        w,
      };
    },
    frame(width, height, inner) {
      const w = fmt(width);
      const h = fmt(height);
      return (
        `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">` +
        `<rect width="${w}" height="${h}" fill="#ffffff"/><g fill="${INK}" stroke="none" color="${INK}">${inner}</g></svg>`
      );
    },
    png(svg, width, height, scale = SCALE) {
      return new Promise<Blob>((resolve, reject) => {
        const fail = (): void => reject(new Error('no image'));
        const w = Math.round(width * scale);
        const h = Math.round(height * scale);
        if (!(w > 0 && h > 0) || w > 16384 || h > 16384) return fail();
        let url = '';
        try {
          url = URL.createObjectURL(new Blob([String(svg)], { type: 'image/svg+xml' }));
        } catch {
          return fail();
        }
        const img = new Image();
        img.decoding = 'async';
        img.onload = () => {
          URL.revokeObjectURL(url);
          try {
            const c = win.document.createElement('canvas');
            c.width = w;
            c.height = h;
            const g = c.getContext('2d');
            if (!g) return fail();
            g.fillStyle = '#ffffff';
            g.fillRect(0, 0, w, h);
            g.drawImage(img, 0, 0, w, h);
            c.toBlob((b) => (b ? resolve(b) : fail()), 'image/png');
          } catch {
            fail();
          }
        };
        img.onerror = () => {
          URL.revokeObjectURL(url);
          fail();
        };
        img.src = url;
      });
    },
    async save(blob, name) {
      const filename = cardFileName(name);
      const host = await hostDownloads(win);
      if (host) {
        const out = await saveWith(host, filename, blob);
        if (out === 'saved') flag();
        return out;
      }
      // A plain download cannot say whether it was written: offering it counts.
      if (!download(blob, filename)) return 'failed';
      flag();
      return 'saved';
    },
    async share(blob, name, text) {
      const filename = cardFileName(name);
      const nav = win.navigator as Navigator & { canShare?: (d: ShareData) => boolean };
      let file: File | null = null;
      try {
        file = new File([blob], filename, { type: 'image/png' });
      } catch {
        file = null;
      }
      if (file && typeof nav.share === 'function' && typeof nav.canShare === 'function' && nav.canShare({ files: [file] })) {
        try {
          await nav.share({ files: [file], text: text || undefined });
        } catch {
          return 'cancelled';
        }
        flag();
        return 'shared';
      }
      return api.save(blob, name);
    },
  };
  return api;
}
