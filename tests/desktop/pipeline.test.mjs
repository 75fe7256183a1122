// The studio's download in the application's engine: imported drawings as real files have
// them, one build per press, the web fonts compressed by the encoder's worker, every font
// passing OTS and shaping as drawn.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { dataDir, launch, ORIGIN, ROOT, until } from './harness.mjs';

const fixture = (name) => readFileSync(join(ROOT, 'tests/pages/fixtures/pipeline', name), 'utf8');

function filesUnder(dir) {
  return readdirSync(dir).flatMap((n) => {
    const p = join(dir, n);
    return statSync(p).isDirectory() ? filesUnder(p) : [p];
  });
}

test('the studio builds and saves a package of imported drawings, WOFF2 packed in the encoder worker', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: 120000 });
    await driver.get(`${ORIGIN}/studio.html?mode=sketch`);
    await until(driver, 'return document.readyState === "complete"');
    await driver.executeScript('sessionStorage.setItem("kernwell:launched", "1")');
    await driver.get(`${ORIGIN}/studio.html?mode=sketch`);
    await until(driver, 'return typeof window.KERNWELL === "object" && typeof window.pimLib === "function"', 15000);
    const drawings = {
      79: { svg: fixture('white-counter-o.svg') },
      95: { svg: fixture('underscore-line.svg') },
      67: { svg: fixture('clip-path.svg') },
      76: { svg: fixture('nested-svg.svg') },
      65: { svg: fixture('nested-use.svg') },
    };
    const result = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      (async () => {
        const K = window.KERNWELL;
        K.apply({ name: 'Drawn Hand', place: 'template', fmt: { ttf: true, web: true, ufo: true, hint: true } });
        K.generate(arguments[0]);
        K.go(K.stepCount() - 1);
        const brotli = await window.pimLib('brotli');
        let builds = 0;
        document.addEventListener('kernwell:building', () => { builds++; });
        const downloaded = new Promise((r) => document.addEventListener('kernwell:downloaded', (e) => r(e.detail), { once: true }));
        document.getElementById('download').click();
        const detail = await downloaded;
        // The studio's encoder worker, found in its bundle, starts and compresses in this engine.
        const seen = new Set();
        let todo = [...document.querySelectorAll('script[src], link[rel="modulepreload"]')].map((e) => e.src || e.href);
        let workerUrl = null;
        for (let depth = 0; depth < 3 && !workerUrl && todo.length; depth++) {
          const next = [];
          for (const u of todo) {
            if (seen.has(u)) continue;
            seen.add(u);
            const text = await (await fetch(u)).text();
            const at = text.indexOf('/assets/brotli-worker');
            if (at >= 0) { workerUrl = text.slice(at, text.indexOf('.js', at) + 3); break; }
            for (const part of text.split('/assets/').slice(1)) {
              const name = part.slice(0, part.indexOf('.js') + 3);
              if (name.length > 3 && !/[^A-Za-z0-9._-]/.test(name)) next.push(new URL('/assets/' + name, location.href).href);
            }
          }
          todo = next;
        }
        const worker = await new Promise((resolve) => {
          if (!workerUrl) return resolve({ error: 'no worker in the bundle' });
          const w = new Worker(workerUrl, { type: 'module' });
          const input = new Uint8Array(200000).map((_, i) => (i * 7) & 0x3f);
          w.onmessage = (e) => {
            if (e.data.type === 'ready') w.postMessage({ type: 'compress', id: 1, data: input });
            else { w.terminate(); resolve({ ready: true, size: e.data.data ? e.data.data.length : -1 }); }
          };
          w.onerror = (e) => resolve({ error: String(e.message || e.type) });
          w.postMessage({ type: 'init' });
        });
        return { brotli, builds, ok: detail && detail.ok, worker };
      })().then(done, (e) => done({ error: String(e) }));`, drawings);
    assert.equal(result.error, undefined, result.error);
    assert.equal(result.brotli, true);
    assert.equal(result.ok, true);
    assert.equal(result.builds, 1);
    assert.equal(result.worker.error, undefined, result.worker.error);
    assert.ok(result.worker.size > 0 && result.worker.size < 2000, `the worker compressed 200000 bytes to ${result.worker.size}`);
    const zip = join(saveDir, 'DrawnHand.zip');
    execFileSync('unzip', ['-tq', zip]);
    const out = join(root, 'files');
    execFileSync('unzip', ['-q', zip, '-d', out]);
    const files = filesUnder(out);
    const fonts = files.filter((f) => /\.(otf|ttf|woff2?)$/.test(f));
    assert.equal(fonts.length, 4);
    for (const f of fonts) {
      const r = spawnSync('ots-sanitize', [f, join(root, 'sanitized')], { encoding: 'utf8' });
      assert.equal(r.status, 0, `${relative(out, f)}: ${r.stdout}${r.stderr}`);
    }
    const woff2 = readFileSync(fonts.find((f) => f.endsWith('.woff2')));
    assert.ok(woff2.readUInt32BE(20) / woff2.readUInt32BE(16) < 0.7, 'WOFF2 holds a compressed Brotli stream');
    const otf = fonts.find((f) => f.endsWith('.otf'));
    assert.equal(execFileSync('hb-shape', ['--no-positions', '--no-clusters', otf, 'OA_CL'], { encoding: 'utf8' }).trim(), '[O|.notdef|underscore|C|L]');
  } finally {
    await app.quit();
  }
});
