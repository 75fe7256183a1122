// The editor's motion in the application's own engine: Play over a document
// with a placed video, the web page saved through the host from the Export
// menu, and the video made through the Video entry, read back by ffprobe. The
// placed video has a single key frame, so every frame's seek decodes from its
// start: the video still comes out whole.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { launch, dataDir, until, ORIGIN } from './harness.mjs';

const step = (what) => process.stderr.write(`docplay: ${what}\n`);
const call = (driver, body, ...args) => driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  const args = [...arguments].slice(0, -1);
  (async () => { ${body} })().then((ok) => done({ ok }), (e) => done({ error: String((e && e.message) || e) }));`, ...args);

/** A 4-second 1280 × 720 VP9 clip with one key frame: seeking anywhere decodes from its start. */
function slowSeekingClip(dir) {
  const path = join(dir, 'one-key.webm');
  execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc2=size=1280x720:rate=30:duration=4', '-c:v', 'libvpx-vp9', '-g', '1000', '-deadline', 'realtime', '-cpu-used', '8', '-b:v', '1M', '-y', path]);
  return readFileSync(path).toString('base64');
}

const shape = (id, motion, extra = {}) => ({ id, kind: 'shape', shape: 'star', p: 0, x: 1300, y: 300, w: 400, h: 400, fill: '#f6c453', stroke: '#3a2a10', sw: 6, radius: 0, opacity: 1, hidden: false, motion, ...extra });

test('the editor in the application: Play, the web page and a video holding a clip of one key frame, through the Export menu', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const clip = slowSeekingClip(root);
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: 600000 });
    await driver.manage().window().setRect({ width: 1400, height: 900 }).catch(() => undefined);
    await driver.get(`${ORIGIN}/app/doc.html?id=none`);
    await until(driver, 'return !!window.PimDocs', 20000);
    const put = await call(driver, `
      const bytes = Uint8Array.from(atob(args[0]), (c) => c.charCodeAt(0));
      const file = new File([bytes], 'one key.webm', { type: 'video/webm' });
      const media = await window.PimDocs.media.put(file, 'p1');
      await window.PimDocs.put({ v: 2, id: 'p1', name: 'Moving slide', named: true, page: 'slide', flow: [{ s: 'title', t: 'Moving' }],
        layers: [{ id: 'flow', kind: 'flow' }, args[1], args[2],
          { id: 'v', kind: 'video', p: 0, x: 100, y: 500, w: 480, h: 270, media: media.id, name: 'one key.webm', ratio: 16 / 9, opacity: 1, hidden: false, motion: { type: 'fade', start: 0, dur: 500 } }] });
      return media.id;`, clip, shape('a', { type: 'pop', start: 0, dur: 650 }), shape('b', { type: 'slide', start: 300, dur: 800 }, { shape: 'rect', x: 700, y: 100 }));
    assert.equal(put.error, undefined, put.error);
    await driver.get(`${ORIGIN}/app/doc.html?id=p1`);
    await until(driver, 'return document.documentElement.getAttribute("data-doc-ready") === "1"', 20000);
    step('opened');

    // Play: the stage holds the page with its moving layers and the video, then rests.
    await driver.executeScript('document.getElementById("playBtn").click()');
    await until(driver, 'return document.querySelectorAll("#stage > .pg .ly[data-m]").length === 3 && !!document.querySelector("#stage video.vd")', 10000);
    assert.equal(await driver.executeScript('return document.getElementById("playBtn").textContent'), 'Stop');
    await until(driver, 'return document.getElementById("playBtn").textContent === "Play"', 15000);
    assert.equal(await driver.executeScript('return document.querySelectorAll("#stage > .pg").length'), 0);
    step('played');

    const exported = (kind) => call(driver, `
      const got = new Promise((ok) => window.addEventListener('kernwell:exported', (e) => ok(e.detail), { once: true }));
      document.getElementById('exportBtn').click();
      await new Promise((r) => setTimeout(r, 50));
      const item = document.querySelector('#exportMenu [data-export="' + args[0] + '"]');
      if (item.hidden || item.disabled) return { entry: item.textContent };
      item.click();
      const seen = new Set();
      const watch = new MutationObserver(() => seen.add(document.getElementById('toastSays').textContent));
      watch.observe(document.getElementById('toastSays'), { childList: true, characterData: true, subtree: true });
      const detail = await got;
      watch.disconnect();
      return { entry: item.textContent, detail, seen: [...seen] };`, kind);

    // The web page, through the menu and the host's Save.
    const web = await exported('web');
    assert.equal(web.error, undefined, web.error);
    assert.deepEqual(web.ok.detail, { file: 'Moving slide.html', kind: 'web', pages: 1, left: 0, pictures: [] });
    const html = readFileSync(join(saveDir, 'Moving slide.html'), 'utf8');
    assert.match(html, /^<!doctype html>/);
    assert.match(html, /<script type="application\/octet-stream" id="v0" data-type="video\/webm">/);
    assert.equal((html.match(/class="ly"/g) ?? []).length >= 3, true);
    step('web page saved');

    // The video, through the Video entry, with its progress in the toast.
    const made = await exported('video');
    assert.equal(made.error, undefined, made.error);
    assert.match(made.ok.entry, /The pages playing, as (an MP4|a WebM) file$/);
    assert.equal(made.ok.detail.error, undefined, made.ok.detail.error);
    const file = made.ok.detail.file;
    assert.match(file, /^Moving slide\.(mp4|webm)$/);
    assert.ok(made.ok.seen.some((t) => /^Making the video: \d+%$/.test(t)), made.ok.seen.join(' | '));
    assert.deepEqual(readdirSync(saveDir).sort(), ['Moving slide.html', file].sort());
    const probe = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-show_format', '-of', 'json', join(saveDir, file)], { encoding: 'utf8' }));
    const s = probe.streams[0];
    assert.deepEqual([s.width, s.height], [1920, 1080]);
    // the 4-second clip from 0 rests 1500 ms more: 5.5 s, 165 frames
    assert.equal(Number(s.nb_read_frames), 165);
    assert.equal(execFileSync('ffmpeg', ['-v', 'error', '-i', join(saveDir, file), '-f', 'null', '-'], { encoding: 'utf8' }), '');
    step('video saved');
  } finally {
    await app.quit();
    rmSync(root, { recursive: true, force: true });
  }
});
