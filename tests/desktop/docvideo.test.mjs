// The document video in the application's own engine: two still Letter pages
// drawn, encoded by WebKitGTK's video encoder, saved through the host, and the
// saved file read back by ffprobe and ffmpeg.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { launch, dataDir, until, ORIGIN } from './harness.mjs';
import { videoFixture } from '../pages/fixtures/docvideo/bundle.mjs';
import { TWO_LETTER_PAGES } from '../pages/fixtures/docvideo/setups.mjs';
import { decodeErrors, keyFrames, probeVideo } from '../pages/fixtures/docvideo/checks.mjs';

const step = (what) => process.stderr.write(`docvideo: ${what}\n`);
const call = (driver, body, ...args) => driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  const args = [...arguments].slice(0, -1);
  (async () => { ${body} })().then((ok) => done({ ok }), (e) => done({ error: String((e && e.message) || e) }));`, ...args);

test('two still Letter pages exported as a video in the application read back whole', async () => {
  const root = dataDir();
  const saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  const { js } = await videoFixture();
  const app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: 600000 });
    await driver.get(`${ORIGIN}/licenses.html`);
    await until(driver, 'return document.readyState === "complete" && !!window.ostra');
    await driver.executeScript(`window.KERNWELL_HOUSE = { display: '/app/pim-display.otf', nib: '/app/pim-nib.otf', textura: '/app/pim-textura.otf' };`);
    await driver.executeScript(js);
    await until(driver, 'return !!window.__dv && !!window.PimDocVideo && !!window.PimMux');
    const built = await call(driver, 'await window.__dv.build(args[0]); return true;', TWO_LETTER_PAGES);
    assert.equal(built.error, undefined, built.error);
    step('fixture built');

    const offered = await call(driver, 'return await window.PimDocVideo.support({ w: 612, h: 792, unit: "pt" });');
    assert.equal(offered.error, undefined, offered.error);
    assert.ok(offered.ok, 'the engine offers a codec');
    step(`offered ${offered.ok.codec}`);

    const made = await call(driver, 'return await window.__dv.makeVideo({ save: "Two pages" });');
    assert.equal(made.error, undefined, made.error);
    assert.equal(made.ok.error, undefined, made.ok.error);
    const name = `Two pages.${offered.ok.container}`;
    assert.equal(made.ok.saved, name);
    assert.equal(made.ok.frames, 180);
    assert.deepEqual(readdirSync(saveDir), [name]);
    const path = join(saveDir, name);
    assert.equal(statSync(path).size, made.ok.size);
    step('saved');

    const probed = probeVideo(path);
    if (offered.ok.container === 'mp4') {
      assert.equal(offered.ok.codec, 'avc1.640032');
      assert.deepEqual([probed.codec, probed.profile, probed.level], ['h264', 'High', 50]);
    } else {
      assert.equal(probed.codec, 'vp9');
    }
    assert.deepEqual(
      { streams: probed.streams, width: probed.width, height: probed.height, frames: probed.frames, duration: probed.duration.toFixed(3) },
      { streams: 1, width: 1484, height: 1920, frames: 180, duration: '6.000' },
    );
    // Key frames at each page's start and every 60th; WebKitGTK's encoder adds its own every 15 frames.
    const keys = keyFrames(path);
    for (const f of [0, 60, 90, 120]) assert.ok(keys.includes(f), `a key frame at ${f} (${keys})`);
    assert.equal(decodeErrors(path), '');
    const left = await driver.executeScript('return window.__dv.leftOver()');
    assert.deepEqual([left.urls, left.open], [0, 0]);
  } finally {
    await app.quit();
    rmSync(root, { recursive: true, force: true });
  }
});
