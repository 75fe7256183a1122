// The document video's speed and memory in Chromium: frames made per second
// against real time (30 a second), for two still Letter pages and for a Letter
// page with a placed 5-second clip; ffmpeg's libx264 and libvpx-vp9 encoding
// the very same frames as the ceiling; and the web process's peak memory
// against the file's size.
// Run: KERNWELL_SITE_OUT=build/site-video node bench/docvideo/run.mjs   (the site built first; ROUNDS changes the load)
import { chromium } from '@playwright/test';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { videoFixture } from '../../tests/pages/fixtures/docvideo/bundle.mjs';
import { TWO_LETTER_PAGES } from '../../tests/pages/fixtures/docvideo/setups.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const PORT = Number(process.env.PORT ?? 4418);
const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const FIXTURE = '/app/docvideo-fixture.html';
const html = readFileSync(join(ROOT, 'tests/pages/fixtures/docvideo/page.html'), 'utf8');
const dir = mkdtempSync(join(tmpdir(), 'kernwell-docvideo-bench-'));

const WITH_CLIP = {
  ...TWO_LETTER_PAGES,
  pages: 1,
  layers: [...TWO_LETTER_PAGES.layers.filter((l) => l.page === 0), { kind: 'video', page: 0, x: 300, y: 300, w: 280, h: 210, media: 'clip', dur: 5 }],
};

const server = spawn(process.execPath, ['tests/pages/serve.mjs', String(PORT)], { cwd: ROOT, stdio: 'ignore', env: process.env });
await new Promise((ok) => setTimeout(ok, 800));

/** Resident memory of the browser's renderer processes, in MB. */
function rendererMB() {
  const out = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=,args='], { encoding: 'utf8' });
  const rows = out.trim().split('\n').map((l) => {
    const m = /^\s*(\d+)\s+(\d+)\s+(\d+)\s+(.*)$/.exec(l);
    return m ? { pid: +m[1], ppid: +m[2], rss: +m[3], args: m[4] } : null;
  }).filter(Boolean);
  // The browser is a child of this process; its renderers are below it.
  const mine = new Set([process.pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const r of rows) if (!mine.has(r.pid) && mine.has(r.ppid)) { mine.add(r.pid); grew = true; }
  }
  return rows.filter((r) => mine.has(r.pid) && r.args.includes('--type=renderer')).reduce((n, r) => n + r.rss / 1024, 0);
}

/** ffmpeg encoding the frames of a made video again: frames a second (decoding them is counted in, so this is a floor of the ceiling). */
function ffmpegFps(path, codec, frames) {
  const args = codec === 'libx264'
    ? ['-c:v', 'libx264', '-preset', 'veryfast', '-b:v', '10M']
    : ['-c:v', 'libvpx-vp9', '-deadline', 'realtime', '-cpu-used', '8', '-row-mt', '1', '-b:v', '10M'];
  const t0 = performance.now();
  execFileSync('ffmpeg', ['-v', 'error', '-nostdin', '-i', path, ...args, '-f', 'null', '-']);
  return frames / ((performance.now() - t0) / 1000);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const browser = await chromium.launch({ executablePath: process.env.KERNWELL_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const { js } = await videoFixture();
  const pid = true;
  for (const [name, setup] of [['two still Letter pages', TWO_LETTER_PAGES], ['a Letter page with a 5-second clip', WITH_CLIP]]) {
    const fps = [];
    let made = null;
    let peak = 0;
    let base = 0;
    for (let r = 0; r < ROUNDS; r++) {
      const page = await browser.newPage();
      await page.route(`**${FIXTURE}`, (route) => route.fulfill({ contentType: 'text/html; charset=utf-8', body: html }));
      await page.goto(`http://127.0.0.1:${PORT}${FIXTURE}`);
      await page.addScriptTag({ content: js });
      await page.waitForFunction(() => '__dv' in window && 'PimDocVideo' in window);
      await page.evaluate((s) => window.__dv.build(s), setup);
      base = pid ? rendererMB() : 0;
      let top = base;
      const timer = setInterval(() => { if (pid) top = Math.max(top, rendererMB()); }, 100);
      const t0 = performance.now();
      made = await page.evaluate(() => window.__dv.makeVideo());
      const secs = (performance.now() - t0) / 1000;
      clearInterval(timer);
      if (made.error) throw new Error(made.error);
      fps.push(made.frames / secs);
      peak = Math.max(peak, top - base);
      await page.close();
    }
    const path = join(dir, `out.${made.ext}`);
    writeFileSync(path, Buffer.from(made.file, 'base64'));
    const size = Buffer.from(made.file, 'base64').length / 1e6;
    const ours = median(fps);
    const x264 = ffmpegFps(path, 'libx264', made.frames);
    const vp9 = ffmpegFps(path, 'libvpx-vp9', made.frames);
    console.log(`\n${name}: ${made.frames} frames of ${made.width} × ${made.height}, ${made.codec}, median of ${ROUNDS}`);
    console.log(`  made ${ours.toFixed(1)} frames/s   ratio to real time (30/s) ${(ours / 30).toFixed(2)}`);
    console.log(`  ffmpeg libx264 ${x264.toFixed(1)} frames/s (ours/it ${(ours / x264).toFixed(2)})   libvpx-vp9 ${vp9.toFixed(1)} frames/s (ours/it ${(ours / vp9).toFixed(2)})`);
    console.log(`  web process peak +${peak.toFixed(0)} MB over ${base.toFixed(0)} MB   file ${size.toFixed(2)} MB   ratio ${(peak / Math.max(0.01, size)).toFixed(1)}`);
  }
} finally {
  await browser.close();
  server.kill();
  rmSync(dir, { recursive: true, force: true });
}
