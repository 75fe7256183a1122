import { test, expect, type Page } from '@playwright/test';
import { build } from 'vite';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

// The builder and the web font writers, bundled as the pages bundle them, in a real browser:
// stream compression for WOFF, the Brotli encoder as a lazy module, FontFace loading the results.
const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const ENTRY = 'virtual:builder-check';
const SOURCE = `
import { createFontCore } from '${ROOT}desktop/fontcore/core.ts';
import { toWoff, toWoff2, canDeflate } from '${ROOT}studio/package/woff.ts';
import { createPimLib, loadBrotli, brotliEncoder } from '${ROOT}studio/package/lazy.ts';
import { familyProject } from '${ROOT}studio/builder/test-family.ts';
window.BuilderCheck = { createFontCore, toWoff, toWoff2, canDeflate, createPimLib, loadBrotli, brotliEncoder, familyProject };
`;

interface Output { fileName: string; type: string; code?: string; source?: string | Uint8Array; isEntry?: boolean }
const BASE = '/__builder-check/';
let bundle: Promise<Output[]> | null = null;

/** The check's entry built as the site builds its pages: ES modules, lazy imports in chunks of their own. */
function checkBundle(): Promise<Output[]> {
  bundle ??= (async () => {
    const result = await build({
      configFile: false,
      logLevel: 'silent',
      base: BASE,
      plugins: [{ name: 'builder-check', resolveId: (id) => (id.endsWith(ENTRY) ? '\0' + ENTRY : null), load: (id) => (id === '\0' + ENTRY ? SOURCE : null) }],
      build: { write: false, minify: false, target: 'es2022', rollupOptions: { input: ENTRY } },
    });
    const first = Array.isArray(result) ? result[0] : result;
    return (first as { output: Output[] }).output;
  })();
  return bundle;
}

async function withBuilder(page: Page): Promise<Output[]> {
  const out = await checkBundle();
  await page.route('**' + BASE + '**', async (route) => {
    const name = decodeURIComponent(new URL(route.request().url()).pathname.slice(BASE.length));
    const hit = out.find((o) => o.fileName === name);
    if (!hit) return route.fulfill({ status: 404, body: '' });
    const type = name.endsWith('.wasm') ? 'application/wasm' : name.endsWith('.js') ? 'text/javascript' : 'application/octet-stream';
    const body = hit.type === 'chunk' ? (hit.code as string) : Buffer.from(hit.source as Uint8Array);
    return route.fulfill({ status: 200, contentType: type, body });
  });
  await page.goto('/index.html');
  const entry = out.find((o) => o.type === 'chunk' && o.isEntry) as Output;
  await page.addScriptTag({ url: BASE + entry.fileName, type: 'module' });
  await page.waitForFunction(() => 'BuilderCheck' in window);
  return out;
}

test.describe.configure({ timeout: 60_000 });

interface Check {
  createFontCore(): { build(p: unknown): Uint8Array };
  toWoff(b: Uint8Array): Promise<Uint8Array>;
  toWoff2(b: Uint8Array, enc?: unknown): Uint8Array;
  canDeflate(): boolean;
  createPimLib(d: Document): (n: string) => Promise<boolean>;
  loadBrotli(): Promise<void>;
  brotliEncoder(): ((d: Uint8Array) => Uint8Array) | null;
  familyProject(): unknown;
}

test('the built font, its WOFF and both kinds of WOFF2 load as faces and kern in the page', async ({ page }) => {
  const out = await withBuilder(page);
  const fetched: string[] = [];
  page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
  // The Brotli encoder is a chunk of its own with its WebAssembly, fetched only when asked for.
  const entry = out.find((o) => o.type === 'chunk' && o.isEntry) as Output;
  const lazy = out.filter((o) => o.type === 'chunk' && !o.isEntry && /brotli/i.test(o.fileName + (o.code ?? '').slice(0, 2000)));
  expect(lazy.length).toBeGreaterThan(0);
  expect(entry.code).not.toContain('BrotliEncoderCompress');
  expect(out.some((o) => o.fileName.endsWith('.wasm'))).toBe(true);
  const res = await page.evaluate(async () => {
    const c = (window as unknown as { BuilderCheck: Check }).BuilderCheck;
    const otf = c.createFontCore().build(c.familyProject());
    const woff = await c.toWoff(otf);
    const plain = c.toWoff2(otf, null);
    await c.loadBrotli();
    const enc = c.brotliEncoder();
    const packed = c.toWoff2(otf, enc);
    const widths: Record<string, number[]> = {};
    for (const [name, bytes] of [['otf', otf], ['woff', woff], ['plain', plain], ['packed', packed]] as const) {
      const face = new FontFace('Check ' + name, bytes as BufferSource);
      await face.load();
      document.fonts.add(face);
      const ctx = document.createElement('canvas').getContext('2d') as CanvasRenderingContext2D;
      ctx.font = `100px "Check ${name}"`;
      widths[name] = ['AV', 'A', 'V', 'H'].map((t) => ctx.measureText(t).width);
    }
    const hex = (b: Uint8Array) => Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
    return { deflate: c.canDeflate(), hasEncoder: !!enc, sizes: [otf.length, woff.length, plain.length, packed.length], widths, packed: hex(packed), woff: hex(woff) };
  });
  expect(fetched.some((p) => p.endsWith('.wasm'))).toBe(true);
  expect(res.deflate).toBe(true);
  expect(res.hasEncoder).toBe(true);
  const [otf, woff, plain, packed] = res.sizes;
  expect(woff).toBeLessThan(otf);
  expect(plain).toBeGreaterThan(otf - 200);
  expect(packed).toBeLessThan(woff);
  for (const [name, [av, a, v, h]] of Object.entries(res.widths)) {
    // A is 580 units wide with the pen, so 58 px at 100 px; AV is kerned by -80 units (8 px)
    expect(a, name).toBeCloseTo(58, 0);
    expect(a + v - av, name).toBeCloseTo(8, 0);
    expect(h, name).toBeGreaterThan(0);
  }
  // The page's own WOFF and Brotli-packed WOFF2 pass the reference tools too.
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-page-fonts-'));
  try {
    writeFileSync(join(dir, 'f.woff2'), Buffer.from(res.packed, 'hex'));
    writeFileSync(join(dir, 'f.woff'), Buffer.from(res.woff, 'hex'));
    for (const f of ['f.woff2', 'f.woff']) expect(spawnSync('ots-sanitize', [join(dir, f), join(dir, 'out')]).status, f).toBe(0);
    execFileSync('woff2_decompress', [join(dir, 'f.woff2')]);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a gzipped inline library runs once, however often it is asked for', async ({ page }) => {
  await withBuilder(page);
  const script = Buffer.from(execFileSync('gzip', ['-c'], { input: 'window.__libRuns = (window.__libRuns || 0) + 1;' })).toString('base64');
  const res = await page.evaluate(async (b64) => {
    const el = document.createElement('script');
    el.type = 'application/x-kernwell-lib';
    el.id = 'lib-demo';
    el.textContent = b64;
    document.body.appendChild(el);
    const lib = (window as unknown as { BuilderCheck: Check }).BuilderCheck.createPimLib(document);
    const answers = await Promise.all([lib('demo'), lib('demo'), lib('absent')]);
    await lib('demo');
    return { answers, runs: (window as unknown as { __libRuns?: number }).__libRuns };
  }, script);
  expect(res).toEqual({ answers: [true, true, false], runs: 1 });
});
