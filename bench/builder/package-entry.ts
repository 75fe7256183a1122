// Page side of the package benchmark: builds the studio's whole download package (every
// style in every format, WOFF2 with the page's Brotli encoder at quality 11, the zip) with
// the studio's own code, and reports how long each part took.
import * as opentype from 'opentype.js';
import init, * as brotliWasm from '../../node_modules/brotli-wasm/pkg.web/brotli_wasm.js';
import type { Serialiser } from '../../studio/builder/types';
import { createGlyphEngine } from '../../studio/glyphs/engine';
import type { ProjectLike } from '../../studio/glyphs/types';
import { brotliFrom, startBrotliWorker } from '../../studio/package/brotli';
import type { BrotliEncode } from '../../studio/package/woff';
import { buildPackage } from '../../studio/package/package';
import { canDeflate, deflate } from '../../studio/package/woff';
import { benchProject } from './project';

let encoder: BrotliEncode = null;

interface Run { total: number; parts: Record<string, number>; zip: number; files: number }

async function run(weights: number[], withFiles = false): Promise<Run & { ufo?: { name: string; data: string }[] }> {
  const p = benchProject(weights);
  const parts: Record<string, number> = {};
  const t0 = performance.now();
  const engine = createGlyphEngine(p as unknown as ProjectLike);
  // The outlines first (the package would compute them as it goes), so their share shows apart.
  for (const st of engine.styleList()) for (const cp of engine.charList()) engine.outlineIn(cp, st.key);
  parts.outlines = performance.now() - t0;
  const pkg = await buildPackage(p, {
    engine,
    serialiser: opentype as unknown as Serialiser,
    brotli: encoder,
    deflate: canDeflate() ? deflate : null,
    pause: async () => {},
    timer: (part, ms) => { parts[part] = (parts[part] ?? 0) + ms; },
  });
  const zipBytes = (await pkg.blob.arrayBuffer()).byteLength;
  const total = performance.now() - t0;
  const out: Run & { ufo?: { name: string; data: string }[] } = { total, parts, zip: zipBytes, files: pkg.files.length };
  if (withFiles) out.ufo = pkg.files.filter((f) => f.name.includes('.ufo/')).map((f) => ({ name: f.name, data: f.data as string }));
  return out;
}

(window as unknown as { PackageBench: unknown }).PackageBench = {
  /**
   * Loads the encoder as the studio does: in a worker (from the worker's own bundle),
   * warmed up there; or, with no worker code, on the page's thread without warming.
   */
  async setup(wasmBase64: string, workerCode = ''): Promise<number> {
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
    return performance.now() - t0;
  },
  run,
};
