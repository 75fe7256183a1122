// The document video in the browser: captured pages drawn frame by frame,
// encoded by the browser's video encoder and written into a file that ffprobe
// and ffmpeg read back; see-through text and shapes keep one tone; stopping
// and failing leave nothing behind.
import { expect, test, type Page } from '@playwright/test';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { TWO_LETTER_PAGES, decodeErrors, frameAt, keyFrames, makeVideo, openFixture, probeVideo, ssim, type Made } from './fixtures/docvideo/support';
import type { Layer, Setup } from './fixtures/docvideo/fixture';

const dir = mkdtempSync(join(tmpdir(), 'kernwell-docvideo-'));
// Removed when the worker ends: a worker may run this file's tests in several groups, with hooks around each.
process.once('exit', () => { if (!process.env.KERNWELL_KEEP) rmSync(dir, { recursive: true, force: true }); });

const SMALL = { w: 320, h: 240, unit: 'px' } as const;

function saved(made: Made, name: string): string {
  if (made.error !== undefined) throw new Error(made.error);
  const path = join(dir, `${name}.${made.ext}`);
  writeFileSync(path, Buffer.from(made.file, 'base64'));
  return path;
}

const left = (page: Page) => page.evaluate(() => (window as unknown as { __dv: { leftOver(): { urls: number; open: number; holding: number } } }).__dv.leftOver());

test.describe('a video of two still Letter pages', () => {
  test.describe.configure({ timeout: 400_000 });

  test('is 1484 × 1920 H.264 High at level 5.0, 180 frames in 6 s keyed at each page and every 60th, and shows the page as the PNG export does', async ({ page }) => {
    await openFixture(page, TWO_LETTER_PAGES);
    const made = await makeVideo(page);
    const path = saved(made, 'letter');
    expect(made).toMatchObject({ frames: 180, width: 1484, height: 1920 });
    const probed = probeVideo(path);
    if (made.error === undefined && made.ext === 'mp4') {
      expect(made).toMatchObject({ codec: 'avc1.640032', mime: 'video/mp4', type: 'video/mp4' });
      expect(probed).toMatchObject({ codec: 'h264', profile: 'High', level: 50 });
    } else {
      expect(probed.codec).toBe('vp9');
    }
    expect(probed).toMatchObject({ streams: 1, width: 1484, height: 1920, frames: 180 });
    expect(probed.duration.toFixed(3)).toBe('6.000');
    expect(keyFrames(path)).toEqual([0, 60, 90, 120]);
    expect(decodeErrors(path)).toBe('');

    // A frame at rest against the PNG export at the video's scale (the same size).
    const pngs = await page.evaluate((s) => (window as unknown as { __dv: { png(s: number): Promise<string[]> } }).__dv.png(s), 1920 / 792);
    for (const [i, n] of [[0, 45], [1, 150]]) {
      const png = join(dir, `export-${i}.png`);
      writeFileSync(png, Buffer.from(pngs[i].split(',')[1], 'base64'));
      const shot = frameAt(path, n, join(dir, `frame-${n}.png`));
      expect(ssim(shot, png), `page ${i + 1}`).toBeGreaterThanOrEqual(0.95);
    }
    expect(made.error === undefined && made.steps).toBe(180);
    expect(made.last).toBe(1);
    expect(await left(page)).toMatchObject({ urls: 0, open: 0 });
  });
});

test.describe('pages that move', () => {
  test.describe.configure({ timeout: 200_000 });

  test('a fade from 0 to 700 ms makes a page of 66 frames', async ({ page }) => {
    await openFixture(page, { page: SMALL, pages: 1, layers: [{ kind: 'text', page: 0, x: 20, y: 40, w: 280, size: 40, t: 'fading', motion: { type: 'fade', start: 0, dur: 700 } }] });
    const path = saved(await makeVideo(page), 'fade');
    const probed = probeVideo(path);
    expect(probed).toMatchObject({ width: 320, height: 240, frames: 66 });
    expect(probed.duration.toFixed(3)).toBe('2.200');
    // The first frame is the bare paper; the words have come in by the last.
    const first = frameAt(path, 0, join(dir, 'fade-0.png'));
    const last = frameAt(path, 65, join(dir, 'fade-65.png'));
    expect(ssim(first, last)).toBeLessThan(0.99);
  });

  test('a page with a 5-second video lasts 6.5 s, its frames show the video moving and starting over, however late the seek back lands', async ({ page }) => {
    await openFixture(page, { page: SMALL, pages: 1, layers: [{ kind: 'video', page: 0, x: 80, y: 60, w: 160, h: 120, media: 'clip', dur: 5 }] });
    // The seek back to the clip's start lands four seconds late, as on a busy computer.
    const made = await makeVideo(page, { slowSeek: 4000 });
    expect(made.error).toBeUndefined();
    expect('left' in made ? made.left : made.error).toEqual([]);
    const path = saved(made, 'clip');
    const probed = probeVideo(path);
    expect(probed).toMatchObject({ frames: 195 });
    expect(probed.duration.toFixed(3)).toBe('6.500');
    expect(decodeErrors(path)).toBe('');
    // The clip's moving colour strip, near the bottom of the clip.
    const crop: [number, number, number, number] = [80, 146, 160, 24];
    const at = (n: number) => frameAt(path, n, join(dir, `clip-${n}.png`), crop);
    const [f0, f45, f150] = [at(0), at(45), at(150)];
    // The clip moves between 0 and 1.5 s, and at 5 s starts again from its first picture.
    expect(ssim(f0, f45)).toBeLessThan(0.6);
    expect(ssim(f0, f150)).toBeGreaterThan(0.85);
    expect(await left(page)).toEqual(expect.objectContaining({ urls: 0, open: 0, holding: 0 }));
  });
});

test('a clip whose seek never lands is left out of the frames from then on and named, never showing another moment', async ({ page }) => {
  test.setTimeout(200_000);
  await openFixture(page, { page: SMALL, pages: 1, layers: [{ kind: 'video', page: 0, x: 80, y: 60, w: 160, h: 120, media: 'clip', dur: 5 }] });
  const made = await makeVideo(page, { neverSeek: true, seekMs: 1000 });
  const path = saved(made, 'clip-lost');
  expect('left' in made ? made.left : made.error).toHaveLength(1);
  const crop: [number, number, number, number] = [80, 60, 160, 120];
  const [f149, f150, f190] = [149, 150, 190].map((n) => frameAt(path, n, join(dir, `clip-lost-${n}.png`), crop));
  // The clip's last picture stays up to 5 s; from then on the paper shows where it was.
  expect(ssim(f149, f150)).toBeLessThan(0.6);
  expect(ssim(f150, f190)).toBeGreaterThan(0.99);
});

test.describe('see-through layers', () => {
  test('overlapping letters and a shape\'s outline over its fill keep one tone', async ({ page }) => {
    await openFixture(page, { page: SMALL, pages: 1, layers: [{ kind: 'text', page: 0, x: 0, y: 0, w: 10, t: 'o' }] });
    const darkest = await page.evaluate(async () => {
      const w = window as Window;
      const font = await w.PimDocFonts!.load('house:display');
      const v = w.PimDocVideo!;
      const o = { w: 320, h: 240, unit: 'px' as const, paper: '#ffffff', k: 1 };
      const run = (x: number, y: number) => ({ page: 0, x, y, font, size: 90, text: 'oo' });
      const text = { type: 'text' as const, runs: [run(20, 120), run(45, 140)], color: '#000000', opacity: 0.5, size: 90, motion: null, box: null };
      const shape = { type: 'shape' as const, kind: 'shape' as const, id: 's', motion: null, box: { x: 200, y: 60, w: 100, h: 100 }, page: 0, shape: 'rect', x: 200, y: 60, w: 100, h: 100, fill: '#000000', stroke: '#000000', sw: 16, radius: 0, opacity: 0.5 };
      const canvas = (c = document.createElement('canvas')) => ((c.width = 320), (c.height = 240), c.getContext('2d')!);
      const g = canvas();
      const scratch = canvas();
      const out: Record<string, number> = {};
      for (const [name, draws, x0, x1] of [['text', [text], 0, 200], ['shape', [shape], 190, 320]] as const) {
        v.frame(g, scratch, v.sceneOf({ draws: [...draws] as never }, o), 0, o, 1);
        const px = g.getImageData(x0, 0, x1 - x0, 240).data;
        let min = 255;
        let inked = 0;
        for (let i = 0; i < px.length; i += 4) {
          if (px[i] < 250) inked++;
          min = Math.min(min, px[i]);
        }
        out[name] = min;
        out[`${name}Inked`] = inked;
      }
      return out;
    });
    // Black at half opacity over white is 127 or 128 wherever it is drawn, once or twice.
    expect(darkest.textInked).toBeGreaterThan(2000);
    expect(darkest.shapeInked).toBeGreaterThan(5000);
    expect(darkest.text).toBeGreaterThanOrEqual(125);
    expect(darkest.shape).toBeGreaterThanOrEqual(125);
  });
});

test.describe('looks', () => {
  test('a pop scales about the box\'s centre and a rise moves the layer down by the clock\'s offset', async ({ page }) => {
    await openFixture(page, { page: SMALL, pages: 1, layers: [] });
    const boxes = await page.evaluate(() => {
      const v = window.PimDocVideo!;
      const clock = window.PimDocMotion!;
      const o = { w: 320, h: 240, unit: 'px' as const, paper: '#ffffff', k: 1 };
      const rect = (type: string) => ({ type: 'shape' as const, kind: 'shape' as const, id: 's', motion: { type, start: 0, dur: 800 }, box: { x: 100, y: 60, w: 120, h: 80 }, page: 0, shape: 'rect', x: 100, y: 60, w: 120, h: 80, fill: '#000000', stroke: null, sw: 0, radius: 0, opacity: 1 });
      const c = document.createElement('canvas');
      c.width = 640;
      c.height = 480;
      const s = document.createElement('canvas');
      s.width = 640;
      s.height = 480;
      const g = c.getContext('2d')!;
      const inked = () => {
        const px = g.getImageData(0, 0, 640, 480).data;
        let [x0, y0, x1, y1] = [640, 480, -1, -1];
        for (let y = 0; y < 480; y++) for (let x = 0; x < 640; x++) if (px[(y * 640 + x) * 4] < 250) [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x), Math.max(y1, y)];
        return [x0, y0, x1 + 1, y1 + 1];
      };
      const out: Record<string, number[]> = {};
      for (const [type, t] of [['pop', 150], ['rise', 200]] as const) {
        v.frame(g, s.getContext('2d')!, v.sceneOf({ draws: [rect(type)] as never }, o), t, o, 2);
        out[type] = inked();
        out[`${type}Look`] = Object.values(clock.look({ type, start: 0, dur: 800 }, t, 1));
      }
      return out;
    });
    // At 2 pixels a unit: a pop keeps the centre (320, 200) and scales the sides.
    const s = boxes.popLook[3];
    expect(s).toBeLessThan(1);
    const [x0, y0, x1, y1] = boxes.pop;
    expect((x0 + x1) / 2).toBeCloseTo(320, 0);
    expect((y0 + y1) / 2).toBeCloseTo(200, 0);
    expect(x1 - x0).toBeCloseTo(240 * s, -0.5);
    // A rise keeps the size and moves down by its y, in page units.
    const y = boxes.riseLook[2];
    expect(y).toBeGreaterThan(5);
    expect(boxes.rise[1]).toBeCloseTo(120 + 2 * y, -0.5);
    expect(boxes.rise[2] - boxes.rise[0]).toBe(240);
  });
});

test.describe('stopping and failing', () => {
  test.describe.configure({ timeout: 200_000 });
  const withClip: Setup = {
    page: SMALL,
    pages: 2,
    layers: [
      { kind: 'video', page: 0, x: 80, y: 60, w: 160, h: 120, media: 'clip', dur: 5 },
      { kind: 'text', page: 1, x: 20, y: 40, w: 280, size: 40, t: 'after' },
    ],
  };

  test('Stop halfway gives no file and leaves no encoder, video or object address behind', async ({ page }) => {
    await openFixture(page, withClip);
    const made = await makeVideo(page, { stopAt: 0.5 });
    expect(made.error).toBe('stopped');
    expect(made.last).toBeGreaterThanOrEqual(0.5);
    expect(made.last).toBeLessThan(0.52);
    expect(await left(page)).toMatchObject({ urls: 0, open: 0, holding: 0, encoders: 1 });
  });

  test('an encoder error and a writer error fail with their messages and let everything go', async ({ page }) => {
    await openFixture(page, withClip);
    const broken = await makeVideo(page, { failAfter: 10 });
    expect(broken.error).toBe('The encoder broke down.');
    expect(await left(page)).toMatchObject({ urls: 0, open: 0, holding: 0 });

    await page.evaluate(() => {
      const real = window.PimMux!;
      (window as unknown as { __mux: typeof real }).__mux = real;
      const failing = <T extends { add(c: unknown, m: unknown): void }>(writer: T): T => {
        let n = 0;
        const add = writer.add.bind(writer);
        writer.add = (c, m) => {
          if (++n === 20) throw new Error('The video is too long for one file.');
          add(c, m);
        };
        return writer;
      };
      window.PimMux = { mp4: (o) => failing(real.mp4(o)), webm: (o) => failing(real.webm(o)) };
    });
    const full = await makeVideo(page);
    expect(full.error).toBe('The video is too long for one file.');

    // Encoded frames past the memory cap stop the video with the same message.
    await page.evaluate(() => { window.PimMux = (window as unknown as { __mux: typeof window.PimMux }).__mux; });
    const capped = await makeVideo(page, { mostBytes: 20000 });
    expect(capped.error).toBe('The video is too long for one file.');
    expect(capped.last).toBeLessThan(0.9);
    expect(await left(page)).toMatchObject({ urls: 0, open: 0, holding: 0 });
  });

  test('a video that will not load and a picture that will not decode are left out; no encoder, no video', async ({ page }) => {
    const layers: Layer[] = [
      { kind: 'video', page: 0, x: 10, y: 10, w: 100, h: 80, media: 'junk', dur: 4 },
      { kind: 'image', page: 0, x: 150, y: 10, w: 100, h: 80, media: 'junk' },
      { kind: 'shape', page: 0, x: 10, y: 150, w: 100, h: 60, shape: 'rect', fill: '#2a6f97' },
    ];
    await openFixture(page, { page: SMALL, pages: 1, layers });
    const made = await makeVideo(page);
    // Still: the broken video adds no length.
    expect(made).toMatchObject({ frames: 90 });
    const path = saved(made, 'junk');
    expect(probeVideo(path).frames).toBe(90);
    expect(await left(page)).toMatchObject({ urls: 0, open: 0, holding: 0 });

    const none = await page.evaluate(async () => {
      (window as unknown as { VideoEncoder?: unknown }).VideoEncoder = undefined;
      return window.PimDocVideo!.support({ w: 612, h: 792, unit: 'pt' });
    });
    expect(none).toBeNull();
    expect((await makeVideo(page)).error).toBe("This computer can't make videos.");
  });
});
