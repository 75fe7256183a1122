// The missing-character check over a 500-page document (2500 paragraphs and
// 300 text layers, in Pim Display) against a bare walk over the same code
// points, printed as a ratio: in the application's engine first (when a host
// is built), then in Node.
//   node bench/doc/missing.mjs   (KERNWELL_BINARY picks the host)
import { readFileSync, existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { build } from 'vite';

const ROOT = resolve(import.meta.dirname, '../..');
const out = await build({
  configFile: false, root: ROOT, logLevel: 'silent',
  build: { write: false, minify: false, lib: { entry: join(ROOT, 'bench/doc/missing-entry.ts'), formats: ['iife'], name: 'MissingBench', fileName: 'missing' } },
});
const code = (Array.isArray(out) ? out[0] : out).output.find((o) => o.type === 'chunk').code;
const font = readFileSync(join(ROOT, 'public/app/pim-display.otf'));

const line = (engine, r) =>
  console.log(`${engine}: check ${r.check.toFixed(1)} ms, bare walk ${r.bare.toFixed(1)} ms over ${r.points} code points (${r.found} missing) — ratio ${(r.check / r.bare).toFixed(2)}`);

const binary = process.env.KERNWELL_BINARY ?? join(ROOT, 'build/host/kernwell');
if (existsSync(binary)) {
  const { launch, ORIGIN } = await import('../../tests/desktop/harness.mjs');
  const app = await launch({ binary });
  try {
    await app.driver.get(`${ORIGIN}/app/doc.html?id=none`);
    const r = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      ${code}
      fetch('/app/pim-display.otf').then((res) => res.arrayBuffer()).then((b) => done(MissingBench.measure(b)), (e) => done({ error: String(e) }));`);
    if (r.error) throw new Error(r.error);
    line('WebKitGTK (the application)', r);
  } finally {
    await app.quit();
  }
} else console.log(`no host at ${binary}: the application's figure is left out`);

const mod = {};
new Function('exports', `${code}\nexports.MissingBench = MissingBench;`)(mod);
line('Node', mod.MissingBench.measure(font.buffer.slice(font.byteOffset, font.byteOffset + font.byteLength)));
