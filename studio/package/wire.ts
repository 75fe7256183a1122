// The studio's download button: the package built from the working project
// with the studio's own outline engine, saved through the engine's `save`.
import * as opentype from 'opentype.js';
import type { KernwellApi } from '../engine/types';
import type { Serialiser } from '../builder/types';
import { createGlyphEngine } from '../glyphs/engine';
import type { ProjectLike } from '../glyphs/types';
import { createSvgReader } from '../svg/index';
import { wireDownload } from './download';
import { startPackageWorker, type PackageWorker } from './off-thread';
import { brotliEncoder, installPimLib } from './lazy';
import { deflate, canDeflate } from './woff';

export function wireStudioDownload(win: Window & { KERNWELL?: KernwellApi }, button: HTMLButtonElement | null): void {
  const lib = installPimLib(win);
  const k = win.KERNWELL;
  if (!button || !k) return;
  const reader = createSvgReader();
  let worker: PackageWorker | null | undefined;
  const packages = (): PackageWorker | null => (worker === undefined ? (worker = packageWorker()) : worker);
  wireDownload({
    button,
    project: () => k.state(),
    engine: () => createGlyphEngine(k.state() as unknown as ProjectLike, { drawing: reader.drawingOutline }),
    serialiser: () => opentype as unknown as Serialiser,
    lib,
    brotli: brotliEncoder,
    toast: (text, ms) => k.toast(text, ms),
    save: (name, blob) => k.save(name, blob),
    send: (type, detail) => win.document.dispatchEvent(new CustomEvent(type, { detail })),
    deflate: canDeflate() ? deflate : null,
    worker: packages,
  });
  // The worker starts and warms its code up once the page is idle, as the encoder does.
  whenIdle(win, () => { void packages()?.warm(); });
}

function whenIdle(win: Window, go: () => void): void {
  const later = (): void => {
    const idle = (win as Window & { requestIdleCallback?: (cb: () => void, o?: { timeout: number }) => number }).requestIdleCallback;
    if (typeof idle === 'function') idle.call(win, go, { timeout: 8000 });
    else win.setTimeout(go, 4000);
  };
  if (win.document.readyState === 'complete') later();
  else win.addEventListener('load', later, { once: true });
}

/** The package worker from its own bundle, or null when the page cannot start one. */
function packageWorker(): PackageWorker | null {
  if (typeof Worker !== 'function') return null;
  try {
    return startPackageWorker(new Worker(new URL('./package-worker.ts', import.meta.url), { type: 'module' }));
  } catch {
    return null;
  }
}
