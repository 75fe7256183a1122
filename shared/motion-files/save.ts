// Taking a file or a text out of a page: through the host's Save dialog when
// the page bridge offers it, else as an ordinary download; copying to the
// clipboard, which a page may be refused.

import type { OstraDownloads } from '../../host/bridge/types';

/** How a save ended: saved, declined by the person (no error), or failed. */
export type SaveOutcome = 'saved' | 'declined' | 'failed';

type Win = Window & { ostra?: { use?: (what: string) => Promise<unknown> } };

/** Whether the page bridge offers the host's capabilities on this page. */
export function hasHost(win: Window): boolean {
  try {
    const o = (win as Win).ostra;
    return !!o && typeof o.use === 'function';
  } catch {
    return false;
  }
}

/** The host's downloads object, or null when the page has none or the host refuses. */
export async function hostDownloads(win: Window): Promise<OstraDownloads | null> {
  if (!hasHost(win)) return null;
  try {
    const d = (await (win as Win).ostra!.use!('downloads')) as OstraDownloads | null;
    return d && typeof d.save === 'function' ? d : null;
  } catch {
    return null;
  }
}

/** Saves through a downloads object: "declined" when the person closed the Save dialog. */
export async function saveWith(downloads: OstraDownloads | null, filename: string, data: Blob): Promise<SaveOutcome> {
  if (!downloads) return 'failed';
  try {
    await downloads.save({ filename, data });
    return 'saved';
  } catch (err) {
    const code = err && typeof err === 'object' ? (err as { code?: unknown }).code : undefined;
    return code === 'declined' ? 'declined' : 'failed';
  }
}

/** How long an ordinary download's address stays valid. */
export const RELEASE_MS = 10000;

/** Offers the file as an ordinary download; its address is released after `releaseMs` (10 seconds unless said). False when the page could not offer it. */
export function offerDownload(win: Window, filename: string, data: Blob, releaseMs = RELEASE_MS): boolean {
  const U = (win as Window & { URL: typeof URL }).URL;
  let url = '';
  try {
    url = U.createObjectURL(data);
    const a = win.document.createElement('a');
    a.href = url;
    a.download = filename;
    a.rel = 'noopener';
    a.hidden = true;
    win.document.body.append(a);
    a.click();
    a.remove();
    win.setTimeout(() => U.revokeObjectURL(url), releaseMs);
    return true;
  } catch {
    if (url) {
      try {
        U.revokeObjectURL(url);
      } catch {
        /* already gone */
      }
    }
    return false;
  }
}

/** Copies a text to the clipboard; false when the clipboard is missing or refuses. */
export async function copyText(win: Window, text: string): Promise<boolean> {
  try {
    const c = win.navigator.clipboard;
    if (!c || typeof c.writeText !== 'function') return false;
    await c.writeText(text);
    return true;
  } catch {
    return false;
  }
}

/** Whether the system asks for less motion. */
export function reducedMotion(win: Window): boolean {
  try {
    return win.matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}
