// Lazy libraries: large libraries a page carries but runs only when first asked for.
// A library is declared as <script type="application/x-kernwell-lib" id="lib-NAME">,
// naming a file in data-src or holding a gzipped script as base64; libraries the
// bundle brings as modules of their own are registered as loaders.
import { brotliFrom, startBrotliWorker } from './brotli';
import type { BrotliEncode } from './woff';

export type PimLibFn = (name: string) => Promise<boolean>;
export type LibLoader = () => Promise<unknown>;

export const LIB_TYPE = 'application/x-kernwell-lib';

async function gunzipText(b64: string): Promise<string> {
  const bin = atob(b64.replace(/\s+/g, ''));
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Response(stream).text();
}

function runFile(doc: Document, src: string): Promise<boolean> {
  return new Promise((resolve) => {
    const s = doc.createElement('script');
    s.src = src;
    s.async = true;
    s.onload = () => resolve(true);
    s.onerror = () => resolve(false);
    doc.head.appendChild(s);
  });
}

/** The library loader of a page: one promise per name, true once the library has run. */
export function createPimLib(doc: Document, loaders: Record<string, LibLoader> = {}): PimLibFn {
  const done = new Map<string, Promise<boolean>>();
  async function load(name: string): Promise<boolean> {
    try {
      const el = doc.getElementById('lib-' + name);
      if (el && el.getAttribute('type') === LIB_TYPE) {
        const src = el.getAttribute('data-src');
        if (src) return await runFile(doc, src);
        const code = await gunzipText(el.textContent ?? '');
        const s = doc.createElement('script');
        s.textContent = code;
        doc.head.appendChild(s);
        return true;
      }
      const loader = Object.prototype.hasOwnProperty.call(loaders, name) ? loaders[name] : undefined;
      if (!loader) return false;
      await loader();
      return true;
    } catch {
      return false;
    }
  }
  return (name: string) => {
    const key = String(name);
    let p = done.get(key);
    if (!p) done.set(key, (p = load(key)));
    return p;
  };
}

/** Asks for the libraries marked data-warm (and any named) once the page is idle. */
export function warmLibs(win: Window, lib: PimLibFn, also: string[] = []): void {
  const names = [...win.document.querySelectorAll(`script[type="${LIB_TYPE}"][data-warm]`)]
    .map((el) => el.id.replace(/^lib-/, ''))
    .filter(Boolean)
    .concat(also);
  if (!names.length) return;
  const go = (): void => { for (const n of names) void lib(n); };
  const later = (): void => {
    const idle = (win as Window & { requestIdleCallback?: (cb: () => void, o?: { timeout: number }) => number }).requestIdleCallback;
    if (typeof idle === 'function') idle.call(win, go, { timeout: 6000 });
    else win.setTimeout(go, 3000);
  };
  if (win.document.readyState === 'complete') later();
  else win.addEventListener('load', later, { once: true });
}

let encoder: BrotliEncode = null;
let workerEncoder: BrotliEncode = null;

/** The Brotli encoder at quality 11 once the "brotli" library has run: the worker's when it started. */
export function brotliEncoder(): BrotliEncode {
  return workerEncoder ?? encoder;
}

/** Loads the Brotli encoder on the page's own thread (its own chunk, fetched only now). */
export async function loadBrotli(): Promise<void> {
  const mod = await import('brotli-wasm');
  encoder = brotliFrom(await mod.default);
}

/**
 * Loads the Brotli encoder in a worker of its own, which warms it up while the page is
 * idle and compresses while the page goes on; on the page's thread when no worker starts.
 */
export async function loadBrotliWorker(): Promise<void> {
  if (typeof Worker === 'function') {
    try {
      const w = startBrotliWorker(new Worker(new URL('./brotli-worker.ts', import.meta.url), { type: 'module' }));
      if (await w.ready) {
        workerEncoder = (d: Uint8Array) => w.encode(d);
        return;
      }
      w.stop();
    } catch {
      // the page's own thread below
    }
  }
  await loadBrotli();
}

/** Publishes `pimLib` on the page's window with the bundle's own libraries; the encoder is warmed once the page is idle. */
export function installPimLib(win: Window = window): PimLibFn {
  const lib = createPimLib(win.document, { brotli: loadBrotliWorker });
  (win as unknown as { pimLib?: PimLibFn }).pimLib = lib;
  warmLibs(win, lib, ['brotli']);
  return lib;
}
