import { describe, expect, it, vi } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import vm from 'node:vm';
import * as opentype from 'opentype.js';
import { houseSourceFrom } from '../../shared/motion/sources';
import type { HouseGlobals } from '../../shared/house/types';
import type { DocFont, OtFont } from '../docfonts/types';
import type { Draw, Run } from '../docexport/types';
import { PAGES } from '../docs-store/pages';
import { MSG, make, support } from './make';
import { bitrateOf, codecChoices, configOf, framesOf, isKey, levelOf, macroblocks, pageLength, sizeOf, videoTimeAt } from './plan';
import { pathData, sceneOf, strokeLength } from './scene';
import type { SceneItem, VideoOptions } from './types';

const ROOT = join(__dirname, '../..');
const house = vm.createContext({}) as HouseGlobals;
for (const f of ['glyphs.js', 'nib.js', 'textura.js']) vm.runInContext(readFileSync(join(ROOT, 'shared/house', f), 'utf8'), house);

function docFont(file: string, id: string): DocFont {
  const buf = readFileSync(join(ROOT, 'public/app', file));
  const bytes = buf.buffer.slice(buf.byteOffset, buf.byteOffset + buf.byteLength);
  const ot = opentype.parse(bytes.slice(0)) as unknown as OtFont;
  return {
    id, name: id, kind: 'house', family: `fam-${id}`, css: `"fam-${id}", serif`, ot, bytes, upm: ot.unitsPerEm, textCase: 'lower', transform: 'lowercase',
    cased: (s) => s.toLowerCase(), has: () => true,
  };
}
const display = docFont('pim-display.otf', 'house:display');
const displaySource = houseSourceFrom(house, 'display');
const run = (text: string, x = 50, y = 200, size = 40): Run => ({ page: 0, x, y, font: display, size, text });

const LETTER: VideoOptions = { w: 612, h: 792, unit: 'pt', paper: '#ffffff', k: 1, source: (id) => (id === 'house:display' ? displaySource : null) };
const text = (motion: Draw['motion'], runs = [run('mo'), run('ve', 50, 260)], opacity = 1): Draw => ({ type: 'text', runs, color: '#123456', opacity, size: 40, motion, box: { x: 50, y: 160, w: 200, h: 120 } });
/** A scene item standing for a placed video of a known (or unknown) length. */
const video = (duration: number, start?: number): SceneItem => ({
  draw: {} as Draw, kind: 'video', motion: start === undefined ? null : { type: 'fade', start, dur: 700 }, opacity: 1, box: { x: 0, y: 0, w: 1, h: 1 }, color: '#000000', size: 16,
  video: { duration, currentTime: 0, readyState: 4 },
});
const moving = (type: string, start: number, dur: number): SceneItem => ({ ...video(NaN), kind: 'shape', video: undefined, motion: { type, start, dur } });

describe('the video size, level and bit rate', () => {
  it('gives every page kind its size, macroblocks and H.264 level', () => {
    const table = {
      letter: [1484, 1920, 11160, '32'],
      a4: [1356, 1920, 10200, '32'],
      card: [1372, 1920, 10320, '32'],
      poster: [1440, 1920, 10800, '32'],
      square: [1080, 1080, 4624, '28'],
      story: [1080, 1920, 8160, '28'],
      slide: [1920, 1080, 8160, '28'],
    } as const;
    for (const [key, [w, h, mb, level]] of Object.entries(table)) {
      const row = PAGES[key as keyof typeof PAGES];
      const size = sizeOf(row);
      expect([key, size.width, size.height, macroblocks(size.width, size.height), levelOf(size.width, size.height)]).toEqual([key, w, h, mb, level]);
      // A print page has its longer side at 1920; a screen page keeps its pixels.
      expect([key, size.s]).toEqual([key, row.unit === 'pt' ? 1920 / Math.max(row.w, row.h) : 1]);
    }
  });

  it('keeps sides even and at least 2, and a large screen page within 1920', () => {
    expect(sizeOf({ w: 3840, h: 2160, unit: 'px' })).toEqual({ width: 1920, height: 1080, s: 0.5 });
    expect(sizeOf({ w: 641, h: 359, unit: 'px' })).toMatchObject({ width: 642, height: 360 });
    expect(sizeOf({ w: 1920, h: 1, unit: 'px' })).toMatchObject({ width: 1920, height: 2 });
  });

  it('moves to the next level past 8192 and 22080 macroblocks', () => {
    expect([levelOf(16 * 8192, 16), levelOf(16 * 8193, 16), levelOf(16 * 22080, 16), levelOf(16 * 22081, 16)]).toEqual(['28', '32', '32', '33']);
  });

  it('asks for 0.12 bits a pixel a frame, within 3 and 20 megabits a second', () => {
    expect(bitrateOf(1920, 1080)).toBe(Math.round(1920 * 1080 * 30 * 0.12));
    expect(bitrateOf(1484, 1920)).toBe(10257408);
    expect(bitrateOf(320, 240)).toBe(3000000);
    expect(bitrateOf(4096, 4096)).toBe(20000000);
  });

  it('tries High, Main and Baseline H.264 at the level, then VP9 and VP8, the H.264 ones length-prefixed', () => {
    const letter = codecChoices(1484, 1920);
    expect(letter.map((c) => `${c.codec} ${c.container}`)).toEqual([
      'avc1.640032 mp4', 'avc1.4d0032 mp4', 'avc1.420032 mp4', 'vp09.00.40.08 webm', 'vp09.00.10.08 webm', 'vp8 webm',
    ]);
    expect(codecChoices(1920, 1080)[0].codec).toBe('avc1.640028');
    expect(configOf(letter[0], 1484, 1920)).toEqual({ codec: 'avc1.640032', width: 1484, height: 1920, bitrate: 10257408, framerate: 30, avc: { format: 'avc' } });
    expect(configOf(letter[3], 1484, 1920)).not.toHaveProperty('avc');
  });
});

describe('how long a page plays', () => {
  const cases: [string, SceneItem[], number, number][] = [
    ['a still page', [], 3000, 90],
    ['a fade from 0 to 700 ms', [moving('fade', 0, 700)], 2200, 66],
    ['a wave of 1400 ms, counted twice', [moving('wave', 0, 1400)], 4300, 129],
    ['a 5-second video', [video(5)], 6500, 195],
    ['a 2-second video and a motion ending at 4 s', [video(2), moving('rise', 3200, 800)], 5500, 165],
    ['a video starting late with its entrance', [video(2, 1000)], 4500, 135],
    ['a video whose length is not known', [video(Infinity)], 3000, 90],
    ['a motion of an unknown type', [moving('spin', 0, 5000)], 3000, 90],
  ];
  it.each(cases)('%s', (_name, items, ms, frames) => {
    expect(pageLength(items)).toBe(ms);
    expect(framesOf(pageLength(items))).toBe(frames);
  });

  it('keys two still pages at frames 0, 60, 90 and 120', () => {
    const keys: number[] = [];
    let f = 0;
    for (const frames of [90, 90]) for (let local = 0; local < frames; local++, f++) if (isKey(f, local)) keys.push(f);
    expect(keys).toEqual([0, 60, 90, 120]);
  });

  it('plays a video from its start again and again when its length is known', () => {
    expect([videoTimeAt(1000, 0, 2), videoTimeAt(2000, 0, 2), videoTimeAt(4500, 0, 2)]).toEqual([1, 0, 0.5]);
    expect([videoTimeAt(200, 500, 2), videoTimeAt(1500, 500, 2)]).toEqual([0, 1]);
    expect(videoTimeAt(9000, 0, Infinity)).toBe(9);
  });
});

describe('a scene', () => {
  it('writes on a font with strokes: the words, and every pen stroke numbered across runs with its width and length', () => {
    const [item] = sceneOf({ draws: [text({ type: 'write', start: 0, dur: 2400 })] }, LETTER);
    expect(item.motion).toEqual({ type: 'write', start: 0, dur: 2400 });
    expect(item.words!.length).toBe(2);
    const strokes = item.strokes!;
    const count = ['m', 'o', 'v', 'e'].reduce((n, ch) => n + house.PIM_GLYPHS!.glyphs[ch].length, 0);
    expect(item.n).toBe(count);
    expect(new Set(strokes.map((s) => s.j))).toEqual(new Set(Array.from({ length: count }, (_, j) => j)));
    for (const s of strokes) {
      expect(s.len).toBeGreaterThanOrEqual(0.1);
      expect(s.len).toBeCloseTo(strokeLength(s.d), 9);
      expect(s.w).toBeGreaterThan(0);
    }
    expect(item.color).toBe('#123456');
    expect(item.size).toBe(40);
  });

  it('raises write on in a font with no strokes, keeping its start and length', () => {
    const [item] = sceneOf({ draws: [text({ type: 'write', start: 300, dur: 2000 })] }, { ...LETTER, source: () => null });
    expect(item.motion).toEqual({ type: 'rise', start: 300, dur: 2000 });
    expect(item.strokes).toBeUndefined();
    expect(item.words!.length).toBe(2);
  });

  it('gives letters of a wave their outlines and the point they move about', () => {
    const [item] = sceneOf({ draws: [text({ type: 'wave', start: 0, dur: 1400 }, [run('io', 10, 100, 50)])] }, LETTER);
    const [i, o] = item.letters!;
    const adv = (ch: string) => (display.ot.charToGlyph(ch).advanceWidth! * 50) / display.upm;
    expect(i.px).toBeCloseTo(10 + adv('i') / 2, 6);
    expect(o.px).toBeCloseTo(10 + adv('i') + adv('o') / 2, 1);
    expect([i.py, o.py]).toEqual([110, 110]);
    expect(i.d).toMatch(/^M[\d.]+ [\d.]+/);
    expect(item.words).toBeUndefined();
  });

  it('takes a shape\'s outline, fill and outline colour, the page box when the draw has none, and pictures by media id', () => {
    const shape: Draw = { type: 'shape', kind: 'shape', id: 's', motion: null, box: null as never, page: 0, shape: 'line', x: 10, y: 10, w: 100, h: 0, fill: '#ff0000', stroke: '#00f', sw: 3, radius: 0, opacity: 0.5 };
    const pic: Draw = { type: 'image', kind: 'image', id: 'i', motion: null, box: { x: 1, y: 2, w: 3, h: 4 }, media: 'm1', page: 0, x: 1, y: 2, w: 3, h: 4, opacity: 1 };
    const bitmap = { width: 3 } as unknown as CanvasImageSource;
    const [s, p] = sceneOf({ draws: [shape, pic] }, LETTER, { images: new Map([['m1', bitmap]]) });
    expect(s.shape).toMatchObject({ d: 'M10 10L110 10', fill: null, stroke: '#0000ff', sw: 3, line: true });
    expect(s.box).toEqual({ x: 0, y: 0, w: 612, h: 792 });
    expect(s.opacity).toBe(0.5);
    expect(p.bitmap).toBe(bitmap);
  });

  it('writes outlines with three decimals, an empty one as "M0 0", and measures strokes', () => {
    expect(pathData([{ type: 'M', x: 1.23456, y: -0.0004 }, { type: 'L', x: 2, y: 3 }, { type: 'Z' }])).toBe('M1.235 0L2 3Z');
    expect(pathData([])).toBe('M0 0');
    expect(strokeLength('M0 0L3 4L3 10')).toBe(11);
    expect(strokeLength('M5 5h0.1')).toBe(0.1);
    expect(strokeLength('M5 5L5 5')).toBe(0.1);
  });
});

/** A window with a stand-in encoder answering for some codecs. */
function fakeWin(offered: string[], log: string[] = []) {
  const Encoder = function () {} as unknown as { isConfigSupported(c: { codec: string }): Promise<{ supported: boolean }> };
  Encoder.isConfigSupported = vi.fn(async (c: { codec: string }) => {
    log.push(c.codec);
    if (c.codec === 'avc1.640032') throw new Error('asked badly');
    return { supported: offered.includes(c.codec) };
  });
  const document = { createElement: () => ({ canPlayType: () => (log.push('canPlayType'), '') }) };
  return { VideoEncoder: Encoder, VideoFrame: function () {}, document } as unknown as Window & typeof globalThis;
}

describe('what this computer can make', () => {
  it('warms the media engine, then asks about each codec in order; a failed question is a no', async () => {
    const log: string[] = [];
    const got = await support(fakeWin(['avc1.420032', 'vp8'], log), LETTER);
    expect(log).toEqual(['canPlayType', 'avc1.640032', 'avc1.4d0032', 'avc1.420032']);
    expect(got).toMatchObject({ container: 'mp4', codec: 'avc1.420032', config: { width: 1484, height: 1920, avc: { format: 'avc' } } });
    expect(await support(fakeWin(['vp8']), LETTER)).toMatchObject({ container: 'webm', codec: 'vp8' });
    expect(await support(fakeWin([]), LETTER)).toBeNull();
    expect(await support({ document: {} } as unknown as Window, LETTER)).toBeNull();
  });

  it('fails clearly with no encoder, and without the writers on the page', async () => {
    await expect(make([], LETTER, {}, { win: fakeWin([]) })).rejects.toThrow(MSG.cannot);
    await expect(make([], LETTER, {}, { win: fakeWin(['vp8']) })).rejects.toThrow(MSG.missing);
  });
});
