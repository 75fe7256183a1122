// How fast the drawing step keeps up with the pen, in Chromium on this machine:
// a 500-point brush stroke is fed through the studio's own pointer handling, and
// the time from release to the painted outline and the input-to-paint latency of
// the live stroke are printed against one 60 Hz frame (16.7 ms).
//
// The studio is built twice from this tree, as the site builds it: as it ships
// (with Pim's chat, the coach and the stickers) and bare (without those three),
// and the two are measured in turns in the same run; release-to-paint of the
// whole studio is printed as a ratio to the bare one. Asserts nothing.
// node bench/studio/draw.bench.mjs [port] [rounds]
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { build } from 'vite';

const PORT = Number(process.argv[2] ?? 4422);
const ROUNDS = Number(process.argv[3] ?? 4);
const FRAME = 1000 / 60;
const root = new URL('../..', import.meta.url).pathname;
const LEFT_OUT = /<script type="module" src="\/shared\/(chat|coach|stickers)\/index\.ts"><\/script>\n?/g;

/** Builds the studio page alone into a folder of its own; `bare` leaves out the chat, the coach and the stickers. */
async function buildStudio(bare) {
  const out = mkdtempSync(join(tmpdir(), bare ? 'kw-studio-bare-' : 'kw-studio-whole-'));
  process.env.KERNWELL_SITE_OUT = out;
  await build({
    configFile: join(root, 'vite.config.ts'),
    logLevel: 'error',
    build: { outDir: out, emptyOutDir: true },
    plugins: [{
      name: 'bench-studio-only',
      config(c) { c.build.rollupOptions.input = { studio: join(root, 'studio/studio.html') }; },
      transformIndexHtml: { order: 'pre', handler: (html) => (bare ? html.replace(LEFT_OUT, '') : html) },
    }],
  });
  return out;
}

const whole = await buildStudio(false);
const bare = await buildStudio(true);
const servers = [whole, bare].map((dir, i) => spawn(process.execPath, ['tests/pages/serve.mjs', String(PORT + i)], { cwd: root, stdio: 'ignore', env: { ...process.env, KERNWELL_SITE_OUT: dir } }));
const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function open(port) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.addInitScript(() => sessionStorage.setItem('kernwell:launched', '1'));
  for (let i = 0; i < 50; i++) {
    try {
      await page.goto(`http://127.0.0.1:${port}/studio.html?mode=sketch`);
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  await page.waitForFunction(() => 'KERNWELL' in window && document.readyState === 'complete');
  return page;
}

/** Draws `runs` strokes on the page; answers the times of each. */
function strokes(page, runs) {
  return page.evaluate(async (runs) => {
    const K = window.KERNWELL;
    K.state().draw.size = 90;
    K.state().draw.smooth = 40;
    K.go(4);
    K.setTool('brush');
    const svg = document.querySelector('#canvasBox svg');
    const r = svg.getBoundingClientRect();
    const frame = () => new Promise((res) => requestAnimationFrame(() => res(performance.now())));
    const ev = (type, i, x, y) => svg.dispatchEvent(new PointerEvent(type, { pointerId: 7 + i, pointerType: 'mouse', button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: x, clientY: y, bubbles: true }));
    // a looping 500-point stroke across the frame
    const pts = Array.from({ length: 500 }, (_, k) => {
      const t = k / 499;
      return [r.left + r.width * (0.15 + 0.7 * t), r.top + r.height * (0.5 + 0.3 * Math.sin(t * Math.PI * 6))];
    });
    const release = [], commit = [], live = [];
    for (let run = 0; run < runs; run++) {
      K.load(JSON.stringify({ ...K.state(), glyphs: {}, step: 4 }));
      await frame();
      ev('pointerdown', run, pts[0][0], pts[0][1]);
      for (let k = 1; k < pts.length; k++) {
        const t0 = performance.now();
        ev('pointermove', run, pts[k][0], pts[k][1]);
        // every tenth point waits for the frame, as a pen at 60 Hz delivers points
        if (k % 10 === 0) live.push((await frame()) - t0);
      }
      const t0 = performance.now();
      ev('pointerup', run, pts[499][0], pts[499][1]);
      const t1 = performance.now();
      const t2 = await frame();
      const ink = document.querySelector('.dInk').getAttribute('d') ?? '';
      if (!ink.length) throw new Error('no outline painted');
      commit.push(t1 - t0);
      release.push(t2 - t0);
    }
    return { release, commit, live, samples: K.hand()[0].pts.length, chat: !!document.getElementById('tchatFab'), stickers: 'PimStickers' in window };
  }, runs);
}

try {
  const pages = { whole: await open(PORT), bare: await open(PORT + 1) };
  const got = { whole: { release: [], commit: [], live: [] }, bare: { release: [], commit: [], live: [] } };
  let samples = 0;
  // in turns, so a busy moment of the machine falls on both
  for (let round = 0; round < ROUNDS; round++) {
    for (const name of round % 2 ? ['bare', 'whole'] : ['whole', 'bare']) {
      const out = await strokes(pages[name], 3);
      const want = name === 'whole';
      if (out.chat !== want || out.stickers !== want) throw new Error(`the ${name} studio ${out.chat ? 'has' : 'lacks'} the chat and ${out.stickers ? 'has' : 'lacks'} the stickers`);
      for (const k of ['release', 'commit', 'live']) got[name][k].push(...out[k]);
      samples = out.samples;
    }
  }
  const med = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
  const p95 = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length * 0.95)];
  const row = (name, a) => console.log(`${name.padEnd(52)} median ${med(a).toFixed(2).padStart(6)} ms  p95 ${p95(a).toFixed(2).padStart(6)} ms  ratio to a frame ${(med(a) / FRAME).toFixed(2)}`);
  console.log(`500-point brush stroke, ${samples} kept samples, ${ROUNDS * 3} strokes each; one frame = ${FRAME.toFixed(1)} ms`);
  for (const name of ['whole', 'bare']) {
    const label = name === 'whole' ? 'with chat, coach, stickers' : 'bare studio';
    row(`${label}: release → outline kept and painted (work)`, got[name].commit);
    row(`${label}: release → next frame with the outline`, got[name].release);
    row(`${label}: live stroke: input → the frame that paints it`, got[name].live);
  }
  console.log(`release → paint, with the chat, the coach and the stickers against the bare studio: ratio ${(med(got.whole.release) / med(got.bare.release)).toFixed(2)} (work ${(med(got.whole.commit) / med(got.bare.commit)).toFixed(2)}, live ${(med(got.whole.live) / med(got.bare.live)).toFixed(2)})`);
} finally {
  await browser.close();
  for (const s of servers) s.kill();
  for (const d of [whole, bare]) rmSync(d, { recursive: true, force: true });
}
