// The page bridge readies the engine's media stack only when a page first
// asks for a video encoder (asking at every start costs the window time), and
// still before that first encoder, which a fresh web process of WebKitGTK
// 2.50 needs to survive it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, until, ORIGIN } from './harness.mjs';

test('a fresh web process encodes its first video frames through the bridge', async () => {
  const app = await launch();
  try {
    const { driver } = app;
    await driver.get(`${ORIGIN}/app/shell.html`);
    await until(driver, 'return document.readyState === "complete" && !!window.__KERNWELL__');
    await driver.executeScript('window.__alive = "still here"');
    const result = await driver.executeAsyncScript(`
      const done = arguments[0];
      (async () => {
        const config = { codec: 'avc1.42001f', width: 320, height: 240, bitrate: 500000, framerate: 30 };
        const support = await VideoEncoder.isConfigSupported(config);
        const chunks = [];
        const encoder = new VideoEncoder({ output: (chunk) => chunks.push(chunk.byteLength), error: (e) => done({ error: String(e) }) });
        encoder.configure(config);
        const canvas = new OffscreenCanvas(320, 240);
        const g = canvas.getContext('2d');
        for (let i = 0; i < 5; i++) {
          g.fillStyle = 'hsl(' + i * 60 + ', 80%, 50%)';
          g.fillRect(0, 0, 320, 240);
          const frame = new VideoFrame(canvas, { timestamp: i * 33333 });
          encoder.encode(frame, { keyFrame: i === 0 });
          frame.close();
        }
        await encoder.flush();
        done({ supported: support.supported, chunks: chunks.length, isEncoder: encoder instanceof VideoEncoder });
      })().catch((e) => done({ error: String(e) }));`);
    assert.equal(result.error, undefined, result.error);
    assert.deepEqual(result, { supported: true, chunks: 5, isEncoder: true });
    assert.equal(await driver.executeScript('return window.__alive'), 'still here'); // the same web process
  } finally {
    await app.quit();
  }
});
