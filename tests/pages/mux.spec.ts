import { test, expect } from '@playwright/test';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { muxScript } from './fixtures/mux/bundle.mjs';
import { probe, decodeErrors, packets, matroska, mp4Layout } from './fixtures/mux/checks.mjs';
import { createMux } from '../../desktop/mux/mux';

// Canvas frames through the browser's video encoder into the writers, and the
// files they make read back by ffprobe, ffmpeg, mkvinfo and mkvmerge.
const dir = mkdtempSync(join(tmpdir(), 'kernwell-mux-'));
// Removed when the worker ends: a worker may run this file's tests in several groups, with hooks around each.
process.once('exit', () => rmSync(dir, { recursive: true, force: true }));

const SIZE = { width: 1484, height: 1920 };
const CASES = [
  { name: 'H.264 into an MP4', codec: 'avc1.640032', container: 'mp4', probed: 'h264' },
  { name: 'VP9 into a WebM', codec: 'vp09.00.40.08', container: 'webm', probed: 'vp9' },
  { name: 'VP8 into a WebM', codec: 'vp8', container: 'webm', probed: 'vp8' },
] as const;

for (const c of CASES) {
  test(`90 canvas frames of ${c.name} read back whole`, async ({ page }) => {
    test.setTimeout(240_000);
    await page.goto('/index.html');
    await page.addScriptTag({ content: await muxScript() });
    expect(await page.evaluate(() => typeof window.PimMux?.mp4 === 'function' && typeof window.PimMux?.webm === 'function')).toBe(true);
    const made = await page.evaluate(
      (r) => (window as unknown as { MuxCheck: { encode(r: unknown): Promise<{ file: string; chunks: number }> } }).MuxCheck.encode(r),
      { codec: c.codec, container: c.container, frames: 90, ...SIZE },
    );
    expect(made.chunks).toBe(90);
    const bytes = Buffer.from(made.file, 'base64');
    const path = join(dir, `${c.probed}.${c.container}`);
    writeFileSync(path, bytes);

    expect(probe(path)).toMatchObject({ streams: 1, codec: c.probed, frames: 90, ...SIZE });
    expect(probe(path).duration).toBeCloseTo(3, 2);
    expect(decodeErrors(path)).toBe('');
    if (c.container === 'mp4') {
      const layout = mp4Layout(bytes);
      expect(layout.order).toEqual(['ftyp', 'moov', 'mdat']);
      expect(layout.chunkOffset).toBe(32 + layout.moovSize! + 8);
      expect(probe(path).duration).toBe(3);
      expect(packets(path).filter((p) => p.key).map((p) => p.pts)).toEqual([0, 180000]);
    } else {
      const mkv = matroska(path);
      expect(mkv.identify.container).toMatchObject({ recognized: true, supported: true, type: 'Matroska' });
      expect(mkv.identify.tracks).toMatchObject([{ type: 'video', properties: { pixel_dimensions: '1484x1920' } }]);
      expect(mkv.info).toContain('Cues');
      // A cluster at each key frame (frames 0 and 60), each with its cue point.
      expect([mkv.clusters, mkv.cuePoints]).toEqual([2, 2]);
    }
  });
}

test('frames the encoder reorders keep their decode and presentation times', () => {
  // No encoder here gives B-frames, so made-up ones: I, P, B in decode order.
  const avcc = Uint8Array.from([1, 0x42, 0xc0, 0x1e, 0xff, 0xe1, 0, 9, 0x67, 0x42, 0xc0, 0x1e, 0xd9, 0x01, 0x41, 0xfb, 0x01, 1, 0, 4, 0x68, 0xcb, 0x83, 0xcb]);
  const w = createMux().mp4({ width: 320, height: 240 });
  [0, 66667, 33333].forEach((timestamp, i) => {
    const body = Uint8Array.from([0, 0, 0, 4, i ? 0x41 : 0x65, 0x88, 0x84, i]);
    w.add({ type: i ? 'delta' : 'key', timestamp, duration: 33333, byteLength: body.length, copyTo: (d: Uint8Array) => d.set(body) }, { decoderConfig: { description: avcc } });
  });
  const path = join(dir, 'reordered.mp4');
  writeFileSync(path, w.finish());
  expect(packets(path)).toEqual([
    { pts: 0, dts: -3000, key: true },
    { pts: 6000, dts: 0, key: false },
    { pts: 3000, dts: 3000, key: false },
  ]);
});
