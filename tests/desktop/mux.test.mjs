// The MP4 and WebM writers fed by the application's own video encoder: canvas
// frames encoded in the real engine, the files read back by ffprobe, ffmpeg,
// mkvinfo and mkvmerge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, until, ORIGIN } from './harness.mjs';
import { muxScript } from '../pages/fixtures/mux/bundle.mjs';
import { probe, decodeErrors, matroska, mp4Layout } from '../pages/fixtures/mux/checks.mjs';

const SIZE = { width: 1484, height: 1920 };

test('90 canvas frames in H.264 and VP9 make an MP4 and a WebM the validators read whole', async () => {
  const script = await muxScript();
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-mux-app-'));
  const app = await launch();
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: 300000 });
    await driver.get(`${ORIGIN}/app/index.html`);
    await until(driver, 'return document.readyState === "complete"');
    // The check asks the media engine about a type before its first VideoEncoder,
    // which WebKitGTK 2.50.6 needs in a fresh web process.
    const published = await driver.executeScript(`
      const s = document.createElement('script');
      s.textContent = arguments[0];
      document.head.append(s);
      return typeof window.PimMux?.mp4 + ' ' + typeof window.PimMux?.webm;`, script);
    assert.equal(published, 'function function');

    for (const c of [
      { codec: 'avc1.640032', container: 'mp4', probed: 'h264' },
      { codec: 'vp09.00.40.08', container: 'webm', probed: 'vp9' },
    ]) {
      const made = await driver.executeAsyncScript(`
        const [request, done] = arguments;
        window.MuxCheck.encode(request).then((v) => done(v), (e) => done({ error: String(e && e.message || e) }));`,
      { codec: c.codec, container: c.container, frames: 90, ...SIZE });
      assert.equal(made.error, undefined, made.error);
      assert.equal(made.chunks, 90);
      const bytes = Buffer.from(made.file, 'base64');
      const path = join(dir, `${c.probed}.${c.container}`);
      writeFileSync(path, bytes);

      const probed = probe(path);
      assert.deepEqual({ ...probed, duration: probed.duration.toFixed(3) }, { streams: 1, codec: c.probed, frames: 90, ...SIZE, duration: '3.000' });
      assert.equal(decodeErrors(path), '');
      if (c.container === 'mp4') {
        const layout = mp4Layout(bytes);
        assert.deepEqual(layout.order, ['ftyp', 'moov', 'mdat']);
        assert.equal(layout.chunkOffset, 32 + layout.moovSize + 8);
      } else {
        const mkv = matroska(path);
        assert.equal(mkv.identify.container.recognized && mkv.identify.container.supported, true);
        assert.equal(mkv.identify.tracks[0].properties.pixel_dimensions, '1484x1920');
        assert.deepEqual([mkv.clusters, mkv.cuePoints], [2, 2]);
      }
    }
  } finally {
    await app.quit();
    rmSync(dir, { recursive: true, force: true });
  }
});
