// Page side of the package benchmark: builds the studio's whole download package (every
// style in every format, WOFF2 with the page's Brotli encoder at quality 11, the zip) with
// the studio's own code, either in the package worker as the studio does or on the page's
// own thread as it used to, and reports how long each part took and the page's longest task.
import * as opentype from 'opentype.js';
import init, * as brotliWasm from '../../node_modules/brotli-wasm/pkg.web/brotli_wasm.js';
import type { Serialiser } from '../../studio/builder/types';
import { createGlyphEngine } from '../../studio/glyphs/engine';
import type { ProjectLike } from '../../studio/glyphs/types';
import { createSvgReader } from '../../studio/svg/index';
import { brotliFrom, startBrotliWorker } from '../../studio/package/brotli';
import { startPackageWorker, type PackageWorker } from '../../studio/package/off-thread';
import type { BrotliEncode } from '../../studio/package/woff';
import { buildPackage, type FontPackage } from '../../studio/package/package';
import { canDeflate, deflate } from '../../studio/package/woff';
import { benchProject } from './project';

let encoder: BrotliEncode = null;
let packageWorker: PackageWorker | null = null;

interface Run { total: number; parts: Record<string, number>; zip: number; files: number; longest: number }

/** The longest time the page's thread went without running a timer, while `work` runs. */
async function watchPage<T>(work: () => Promise<T>): Promise<{ out: T; longest: number }> {
  let longest = 0;
  let last = performance.now();
  let on = true;
  const tick = (): void => {
    const t = performance.now();
    longest = Math.max(longest, t - last);
    last = t;
    if (on) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  try {
    const out = await work();
    tick();
    return { out, longest };
  } finally {
    on = false;
  }
}

async function run(weights: number[], where: 'worker' | 'page', withFiles = false): Promise<Run & { ufo?: { name: string; data: string }[] }> {
  const p = benchProject(weights);
  const parts: Record<string, number> = {};
  const timer = (part: string, ms: number): void => { parts[part] = (parts[part] ?? 0) + ms; };
  const zlib = canDeflate() ? deflate : null;
  const t0 = performance.now();
  const { out: pkg, longest } = await watchPage<FontPackage>(() => {
    if (where === 'page') {
      // As the studio built it before: the engine and the drawing reader on the page's thread,
      // letting the page run between styles (the studio waited 40 ms there to paint its progress).
      const engine = createGlyphEngine(p as unknown as ProjectLike, { drawing: createSvgReader().drawingOutline });
      return buildPackage(p, { engine, serialiser: opentype as unknown as Serialiser, brotli: encoder, deflate: zlib, timer, pause: () => new Promise((r) => setTimeout(r, 0)) });
    }
    if (!packageWorker) throw new Error('the package worker was not started');
    return packageWorker.build(p, { brotli: encoder, deflate: zlib, timer });
  });
  const zipBytes = (await pkg.blob.arrayBuffer()).byteLength;
  const total = performance.now() - t0;
  const out: Run & { ufo?: { name: string; data: string }[] } = { total, parts, zip: zipBytes, files: pkg.files.length, longest };
  if (withFiles) out.ufo = pkg.files.filter((f) => f.name.includes('.ufo/')).map((f) => ({ name: f.name, data: f.data as string }));
  return out;
}

(window as unknown as { PackageBench: unknown }).PackageBench = {
  /**
   * Loads the encoder as the studio does: in a worker (from the worker's own bundle),
   * warmed up there; or, with no worker code, on the page's thread without warming.
   * With `packageWorkerCode` (the package worker's bundle), the package worker starts and
   * warms up as the studio's does while the page is idle; the time includes it.
   */
  async setup(wasmBase64: string, workerCode = '', packageWorkerCode = ''): Promise<number> {
    const bin = atob(wasmBase64);
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    const t0 = performance.now();
    if (workerCode) {
      const w = startBrotliWorker(new Worker(URL.createObjectURL(new Blob([workerCode], { type: 'text/javascript' }))), bytes);
      if (!(await w.ready)) throw new Error('the encoder worker did not start');
      encoder = (d) => w.encode(d);
    } else {
      await init(bytes);
      encoder = brotliFrom(brotliWasm);
    }
    if (packageWorkerCode) {
      packageWorker = startPackageWorker(new Worker(URL.createObjectURL(new Blob([packageWorkerCode], { type: 'text/javascript' }))));
      if (!(await packageWorker.warm())) throw new Error('the package worker did not start');
    }
    return performance.now() - t0;
  },
  run,
};
