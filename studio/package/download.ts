// The download button: builds the package with progress toasts and saves it.
import type { FontProject } from '../../shared/library/types';
import type { Serialiser } from '../builder/types';
import type { GlyphEngine } from '../glyphs/types';
import { WorkerUnavailable, type PackageWorker } from './off-thread';
import { buildPackage, type FontPackage } from './package';
import type { BrotliEncode } from './woff';

export const MSG_NOT_BUILT = "The font couldn't be built.";

export interface DownloadDeps {
  button: HTMLButtonElement;
  project(): FontProject;
  engine(): GlyphEngine;
  serialiser(): Serialiser | null | undefined;
  /** The lazy library loader (`pimLib`). */
  lib?(name: string): Promise<boolean>;
  brotli?(): BrotliEncode;
  /** Shows a toast for so many milliseconds; a later toast replaces it. */
  toast(text: string, ms?: number): void;
  /** The studio's file saving: false when the file was not saved. */
  save(name: string, blob: Blob): Promise<boolean | void>;
  /** Sends a page event. */
  send(type: string, detail?: Record<string, unknown>): void;
  deflate?: ((d: Uint8Array) => Promise<Uint8Array>) | null;
  pause?: (ms: number) => Promise<void>;
  /** The package worker, when the page has one: the build runs there, else on the page's thread. */
  worker?(): PackageWorker | null;
}

/** Wires the button; answers the press handler (also for tests). */
export function wireDownload(deps: DownloadDeps): () => Promise<FontPackage | null> {
  let busy = false;
  async function press(): Promise<FontPackage | null> {
    if (busy) return null;
    busy = true;
    deps.button.disabled = true;
    let pkg: FontPackage | null = null;
    try {
      const engine = deps.engine();
      deps.send('kernwell:building', { styles: engine.styleList().length });
      if (deps.lib) await deps.lib('brotli');
      const project = deps.project();
      const lent = { brotli: deps.brotli?.(), deflate: deps.deflate, progress: (t: string) => deps.toast(t, 60000) };
      const worker = deps.worker?.() ?? null;
      if (worker) {
        try {
          pkg = await worker.build(project, lent);
        } catch (e) {
          // A worker that cannot build at all leaves the build to this page; a style that fails stops it.
          if (!(e instanceof WorkerUnavailable)) throw e;
        }
      }
      pkg ??= await buildPackage(project, { ...lent, engine, serialiser: deps.serialiser(), pause: deps.pause });
      deps.toast('Ready.');
      const saved = await deps.save(pkg.name, pkg.blob);
      deps.send('kernwell:downloaded', { ok: saved !== false });
    } catch (e) {
      deps.toast(e instanceof Error && e.message ? e.message : MSG_NOT_BUILT);
      pkg = null;
    } finally {
      busy = false;
      deps.button.disabled = false;
      deps.send('kernwell:built');
    }
    return pkg;
  }
  deps.button.addEventListener('click', () => { void press(); });
  return press;
}

/** Sends a page event on the window. */
export function sendEvent(type: string, detail?: Record<string, unknown>): void {
  window.dispatchEvent(new CustomEvent(type, { detail: detail ?? {} }));
}

/**
 * Saves a file through the host's downloads when the page runs in the application,
 * else as a browser download. A closed Save dialog answers false, not an error.
 */
export async function saveFile(name: string, blob: Blob): Promise<boolean> {
  const w = window as unknown as { ostra?: { use(what: string): Promise<{ save(r: { filename: string; data: Blob }): Promise<unknown> }> } };
  if (w.ostra && typeof w.ostra.use === 'function') {
    try {
      const d = await w.ostra.use('downloads');
      await d.save({ filename: name, data: blob });
      return true;
    } catch (e) {
      const code = (e as { code?: unknown; message?: unknown } | null);
      if (code && (code.code === 'declined' || code.message === 'declined')) return false;
      throw e;
    }
  }
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 30000);
  return true;
}
