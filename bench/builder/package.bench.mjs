// The studio's whole download package (every format, WOFF2 at Brotli quality 11, UFO
// sources, the zip) built from the same glyphs in the application's engine (WebKitGTK,
// the real executable driven through WebKitWebDriver) and in Chromium (Playwright), with
// fontmake compiling the same UFO sources to OpenType and TrueType. Each way of building
// (in the package worker as the studio does, on the page's thread as it did before) runs in
// freshly started engines: prints the first and later packages' times, the page's longest
// task, each part's median and the ratios; asserts nothing.
//
//   KERNWELL_BINARY=build/host/kernwell xvfb-run -a node bench/builder/package.bench.mjs [runs] [weights]
//   (weights: comma-separated, default 400; e.g. 400,700)
import { build } from 'vite';
import { chromium } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { launch, ROOT } from '../../tests/desktop/harness.mjs';

const RUNS = Number(process.argv[2] ?? 5);
const WEIGHTS = String(process.argv[3] ?? '400').split(',').map(Number);

async function bundle(entry) {
  const result = await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: true,
      target: 'es2022',
      assetsInlineLimit: 0,
      rollupOptions: { input: join(ROOT, entry), output: { format: 'iife' } },
    },
  });
  const out = (Array.isArray(result) ? result[0] : result).output;
  return out.find((o) => o.type === 'chunk' && o.isEntry).code;
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const code = await bundle('bench/builder/package-entry.ts');
// The studio's encoder worker, unless BROTLI=page keeps the encoder on the page's thread.
const workerCode = process.env.BROTLI === 'page' ? '' : await bundle('studio/package/brotli-worker.ts');
const packageCode = await bundle('studio/package/package-worker.ts');
const wasm = readFileSync(join(ROOT, 'node_modules/brotli-wasm/pkg.web/brotli_wasm_bg.wasm')).toString('base64');
const WHERE = ['worker', 'page'];

/**
 * The two engines side by side: each round starts Chromium and the application afresh (nothing
 * compiled or cached from an earlier round) for each way of building, opens the page in both,
 * then runs them in turn.
 */
let browser = null;
let app = null;
const engines = {
  WebKitGTK: {
    async fresh(where) {
      if (app) await app.quit();
      app = await launch();
      const { driver } = app;
      await driver.manage().setTimeouts({ script: 600000 });
      await driver.get('about:blank');
      if (await driver.executeScript('return !!window.PackageBench')) throw new Error('the page was not opened afresh');
      await driver.executeScript('const s = document.createElement("script"); s.textContent = arguments[0]; document.documentElement.appendChild(s);', code);
      this.setup = await driver.executeAsyncScript('const done = arguments[arguments.length - 1]; window.PackageBench.setup(arguments[0], arguments[1], arguments[2]).then(done, (e) => done(String(e)));', wasm, workerCode, where === 'worker' ? packageCode : '');
    },
    run(where) {
      return app.driver.executeAsyncScript(
        'const done = arguments[arguments.length - 1]; window.PackageBench.run(arguments[0], arguments[1], false).then(done, (e) => done({ error: String(e) }));', WEIGHTS, where);
    },
  },
  Chromium: {
    page: null,
    async fresh(where) {
      if (browser) await browser.close();
      browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
      this.page = await browser.newPage();
      await this.page.goto('about:blank');
      await this.page.addScriptTag({ content: code });
      this.setup = await this.page.evaluate(([b, k, c]) => window.PackageBench.setup(b, k, c), [wasm, workerCode, where === 'worker' ? packageCode : '']);
    },
    run(where, files = false) { return this.page.evaluate(([ws, w, f]) => window.PackageBench.run(ws, w, f), [WEIGHTS, where, files]); },
  },
};
const NAMES = Object.keys(engines);
const results = {};
for (const w of WHERE) for (const n of NAMES) results[w + ' ' + n] = { cold: [], warm: [] };
let ufo;
const setups = { worker: { Chromium: [], WebKitGTK: [] }, page: { Chromium: [], WebKitGTK: [] } };
try {
  for (let round = 0; round < RUNS; round++) {
    // The order of the two ways alternates, so neither always follows the other on a warmer machine.
    for (const where of round % 2 ? [...WHERE].reverse() : WHERE) {
      for (const e of Object.values(engines)) await e.fresh(where);
      for (const [name, e] of Object.entries(engines)) if (typeof e.setup !== 'number') throw new Error(name + ': ' + e.setup);
      for (const n of NAMES) setups[where][n].push(engines[n].setup);
      for (let i = 0; i < 3; i++) {
        for (const [name, e] of Object.entries(engines)) {
          const r = await e.run(where);
          if (r.error) throw new Error(name + ': ' + r.error);
          results[where + ' ' + name][i === 0 ? 'cold' : 'warm'].push(r);
        }
      }
    }
  }
  ufo = (await engines.Chromium.run('page', true)).ufo;
} finally {
  if (browser) await browser.close();
  if (app) await app.quit();
}

function summary(list) {
  const parts = {};
  for (const k of Object.keys(list[0].parts)) parts[k] = median(list.map((r) => r.parts[k] ?? 0));
  return { total: median(list.map((r) => r.total)), longest: median(list.map((r) => r.longest)), parts };
}

// fontmake on the same glyphs: the package's UFO sources to OpenType and TrueType.
const dir = mkdtempSync(join(tmpdir(), 'kernwell-fontmake-'));
let fontmake = [];
try {
  for (const f of ufo) {
    mkdirSync(dirname(join(dir, f.name)), { recursive: true });
    writeFileSync(join(dir, f.name), f.data);
  }
  const ufos = [...new Set(ufo.map((f) => f.name.slice(0, f.name.indexOf('.ufo/') + 4)))].map((u) => join(dir, u));
  for (let i = 0; i < Math.max(3, Math.ceil(RUNS / 2)); i++) {
    const t0 = performance.now();
    execFileSync('/usr/bin/fontmake', ['-u', ...ufos, '-o', 'otf', 'ttf', '--output-dir', join(dir, 'out')], { stdio: 'ignore' });
    fontmake.push(performance.now() - t0);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
const fm = median(fontmake);

const f = (v) => v.toFixed(0).padStart(7) + ' ms';
const first = results['page Chromium'].warm[0];
const lines = [
  `The download package: ${WEIGHTS.length} style(s), ${first.files} files, zip of ${first.zip} bytes; medians over ${RUNS} rounds, each way in a freshly started application and Chromium`,
  `  Brotli encoder ${workerCode ? 'in a worker, loaded and warmed up' : 'on the page, loaded'} before the first package: ${f(median(setups.page.Chromium))} Chromium, ${f(median(setups.page.WebKitGTK))} WebKitGTK`,
  `  the same and the package worker started and warmed up (as while the studio is idle): ${f(median(setups.worker.Chromium))} Chromium, ${f(median(setups.worker.WebKitGTK))} WebKitGTK`,
  '  worker: built in the package worker (the studio now); page: built on the page\'s thread (the studio before)',
];
const ours = {};
for (const kind of ['cold', 'warm']) {
  lines.push(kind === 'cold' ? '  The first package in a fresh page' : '  Later packages in the same page');
  lines.push(`  way     whole: WebKitGTK   Chromium   ratio   longest page task: WebKitGTK   Chromium`);
  for (const where of WHERE) {
    const w = summary(results[where + ' WebKitGTK'][kind]), c = summary(results[where + ' Chromium'][kind]);
    ours[where + kind] = { Chromium: c, WebKitGTK: w };
    lines.push(`  ${where.padEnd(6)}       ${f(w.total)} ${f(c.total)}   ${(w.total / c.total).toFixed(2)}                     ${f(w.longest)} ${f(c.longest)}`);
  }
  const wk = (where) => ours[where + kind].WebKitGTK;
  lines.push(`  WebKitGTK worker / page: whole ${(wk('worker').total / wk('page').total).toFixed(2)}, longest page task ${(wk('worker').longest / wk('page').longest).toFixed(2)}`);
  for (const where of WHERE) {
    const c = ours[where + kind].Chromium, w = ours[where + kind].WebKitGTK;
    lines.push(`  parts, ${where}: part  Chromium  WebKitGTK  ratio`);
    for (const k of Object.keys(c.parts)) lines.push(`    ${k.padEnd(6)} ${f(c.parts[k])}  ${f(w.parts[k] ?? 0)}   ${((w.parts[k] ?? 0) / c.parts[k]).toFixed(2)}`);
  }
}
const ourBuild = (e) => (e.parts.build ?? 0) + (e.parts.ttf ?? 0);
lines.push(`  fontmake, the same UFO sources to OTF and TTF: ${f(fm)}`);
lines.push(`  ratio fontmake / our outlines, OTF and TTF (later, on the page): Chromium ${(fm / ourBuild(ours.pagewarm.Chromium)).toFixed(2)}, WebKitGTK ${(fm / ourBuild(ours.pagewarm.WebKitGTK)).toFixed(2)}`);
console.log(lines.join('\n'));
