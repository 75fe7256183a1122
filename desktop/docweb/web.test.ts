import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import vm from 'node:vm';
import * as opentype from 'opentype.js';
import { houseSourceFrom } from '../../shared/motion/sources';
import type { HouseGlobals } from '../../shared/house/types';
import type { StrokeSource } from '../../shared/motion/types';
import type { DocFont, OtFont } from '../docfonts/types';
import type { CapturedPage, Draw, Run } from '../docexport/types';
import { docMotionClock } from '../docmotion/clock';
import { base64, documentHTML, PIECE, pushBase64 } from './document';
import { lettersOf, strokeShift, strokesOf } from './letters';
import { esc, pageHTML } from './page';
import { webPage } from './webpage';
import type { PageHtmlOptions } from './types';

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
const nibFont = docFont('pim-nib.otf', 'house:nib');
const src = { 'house:display': houseSourceFrom(house, 'display'), 'house:nib': houseSourceFrom(house, 'nib'), 'house:textura': houseSourceFrom(house, 'textura') } as Record<string, StrokeSource | null>;
/** What the tests read of a parsed font beyond the document fonts' part. */
interface TestFont {
  unitsPerEm: number;
  charToGlyph(ch: string): {
    advanceWidth?: number;
    getPath(x: number, y: number, size: number): { commands: { type: string; x: number; y: number }[] };
  };
  getKerningValue(a: unknown, b: unknown): number;
}
const run = (font: DocFont, text: string, x = 50, y = 200, size = 40): Run => ({ page: 0, x, y, font, size, text });

describe('pen strokes over the outlines', () => {
  it('start where the house files were built to put them: the shift of every Display and Nib glyph, Textura by its own offset', () => {
    for (const [key, data] of [['display', house.PIM_GLYPHS!], ['nib', house.PIM_NIB!]] as const) {
      const s = houseSourceFrom(house, key)!;
      const chars = Object.keys(data.glyphs);
      expect(chars.length).toBeGreaterThan(40);
      for (const ch of chars) expect([key, ch, Math.round(strokeShift(s.glyph(ch)!))]).toEqual([key, ch, data.shift![ch]]);
    }
    const t = houseSourceFrom(house, 'textura')!;
    for (const ch of Object.keys(house.PIM_TEXTURA!.glyphs)) expect(strokeShift(t.glyph(ch)!)).toBe(house.PIM_TEXTURA!.ox);
  });

  it('lie inside the glyph outlines of the font file, pen by pen', () => {
    // Every point of every pen, at the letter's place, falls inside the letter's filled outline.
    const inside = (polys: number[][][], x: number, y: number) => {
      let odd = false;
      for (const poly of polys) {
        for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
          const [xi, yi] = poly[i];
          const [xj, yj] = poly[j];
          if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) odd = !odd;
        }
      }
      return odd;
    };
    for (const font of [display, nibFont]) {
      const r = run(font, 'hello, quiz', 0, 0, 1000);
      const ot = font.ot as unknown as TestFont;
      const polys: number[][][] = [];
      for (const l of lettersOf(r)) {
        // Contours of the font files are closed implicitly: each "M" starts the next.
        for (const c of ot.charToGlyph(l.ch).getPath(l.x, 0, 1000).commands) {
          if (c.type === 'M') polys.push([[c.x, c.y]]);
          else if (c.type !== 'Z') polys.at(-1)!.push([c.x, c.y]);
        }
      }
      const { paths } = strokesOf(r, src[font.id], 0);
      let n = 0;
      for (const p of paths) {
        for (const m of p.d.matchAll(/[ML](-?[\d.]+) (-?[\d.]+)/g)) {
          // A dot's fan reaches a hair (2 units) past its round drop.
          const x = Number(m[1]);
          const y = Number(m[2]);
          const near = [[0, 0], [3, 0], [-3, 0], [0, 3], [0, -3]].some(([ex, ey]) => inside(polys, x + ex, y + ey));
          expect([font.name, p.j, m[0], near]).toEqual([font.name, p.j, m[0], true]);
          n++;
        }
      }
      expect(n).toBeGreaterThan(40);
    }
  });

  it('fan a broad nib into 9 pens sharing one number, and number strokes on across runs', () => {
    const a = strokesOf(run(nibFont, 'li'), src['house:nib'], 0);
    const strokes = house.PIM_NIB!.glyphs.l.length + house.PIM_NIB!.glyphs.i.length;
    expect(a.next).toBe(strokes);
    expect(a.paths.length).toBe(9 * strokes);
    expect(a.paths.slice(0, 9).every((p) => p.j === 0)).toBe(true);
    expect(a.paths[0].w).toBeCloseTo((Math.max(4, (122 / 8) * 1.7) * 40) / 1000, 9);
    // The dot of the i is one point.
    expect(a.paths.at(-1)!.d).toMatch(/^M[\d.]+ [\d.]+h0\.1$/);
    const b = strokesOf(run(display, 'l'), src['house:display'], a.next);
    expect(b.paths).toEqual([{ j: strokes, w: (104 * 40) / 1000, d: expect.stringMatching(/^M[\d.]+ [\d.]+L[\d.]+ [\d.]+$/) }]);
    expect(strokesOf(run(display, 'l'), null, 7)).toEqual({ paths: [], next: 7 });
  });
});

describe('letters of a run', () => {
  it('walk the glyphs with kerning, one glyph a letter, and leave over characters at the run\'s x', () => {
    const r = run(display, 'AVoid', 10, 0, 100);
    const letters = lettersOf(r);
    expect(letters.map((l) => l.ch).join('')).toBe('avoid');
    const ot = display.ot as unknown as TestFont;
    let x = 10;
    for (let i = 0; i < letters.length; i++) {
      expect(letters[i].x).toBeCloseTo(x, 6);
      const g = ot.charToGlyph(letters[i].ch);
      x += ((g.advanceWidth ?? 0) * 100) / ot.unitsPerEm;
      if (i < letters.length - 1) x += (ot.getKerningValue(g, ot.charToGlyph(letters[i + 1].ch)) * 100) / ot.unitsPerEm;
    }
    const broken = { ...display, ot: { ...display.ot, forEachGlyph: () => { throw new Error('no'); } } as OtFont };
    expect(lettersOf(run(broken, 'ab', 33)).map((l) => l.x)).toEqual([33, 33]);
  });
});

const baseOptions = (over: Partial<PageHtmlOptions> = {}): PageHtmlOptions => ({
  family: (f) => (f.id === 'house:nib' ? 'f1' : 'f0'), drop: () => 0.8, source: (id) => src[id] ?? null, video: () => null, w: 612, h: 792, ...over,
});
const text = (runs: Run[], motion: Draw['motion'], extra: Partial<Draw> = {}): Draw =>
  ({ type: 'text', runs, color: '#123456', opacity: 1, size: 40, id: 'b1', motion, box: { x: 40, y: 160, w: 300, h: 60 }, ...extra }) as Draw;

describe('a page as HTML', () => {
  it('writes words, letters and pen strokes by the motion, and rises a text whose font has no strokes', () => {
    const page = (d: Draw, o = baseOptions()) => pageHTML({ index: 0, draws: [d] }, o);
    const still = page(text([run(display, 'Hi there')], null));
    expect(still).toBe(
      '<div class="ly" data-o="1" style="opacity:1;transform-origin:190px 190px;color:#123456">' +
        '<span class="w" style="left:50px;top:168px;font-family:f0;font-size:40px">hi there</span></div>',
    );
    const wave = page(text([run(display, 'ab')], { type: 'wave', start: 500, dur: 1400 }));
    expect(wave).toContain(`data-m='{&quot;type&quot;:&quot;wave&quot;,&quot;start&quot;:500,&quot;dur&quot;:1400}' data-size="40"`);
    expect(wave.match(/class="c"/g)!.length).toBe(2);
    const write = page(text([run(display, 'li'), run(nibFont, 'l', 200)], { type: 'write', start: 0, dur: 2400 }));
    expect(write).toMatch(/<div class="tx"><span class="w"[^>]*>li<\/span><span class="w"[^>]*>l<\/span><\/div><svg class="st" viewBox="0 0 612 792" fill="none" stroke="#123456" stroke-linecap="round" stroke-linejoin="round">/);
    const js = [...write.matchAll(/data-j="(\d+)"/g)].map((m) => Number(m[1]));
    expect(new Set(js)).toEqual(new Set([0, 1, 2, 3]));
    expect(js.filter((j) => j === 3).length).toBe(9);
    const noStrokes = page(text([run(display, 'li')], { type: 'write', start: 300, dur: 2400 }), baseOptions({ source: () => null }));
    expect(noStrokes).toContain(`data-m='{&quot;type&quot;:&quot;rise&quot;,&quot;start&quot;:300,&quot;dur&quot;:2400}'`);
    expect(noStrokes).not.toContain('class="st"');
  });

  it('escapes words, file attributes and pictures, and takes only data and blob pictures', () => {
    const evil = `</script><img src=x onerror=alert(1)>"'&`;
    const html = pageHTML({
      index: 0,
      draws: [
        text([run({ ...display, cased: (s) => s }, evil)], null),
        { type: 'image', id: 'i', motion: null, box: { x: 0, y: 0, w: 10, h: 10 }, media: 'm', page: 0, x: 0, y: 0, w: 10, h: 10, opacity: 1, href: 'https://example.com/a.png' } as Draw,
        { type: 'video', id: 'v', motion: null, box: { x: 0, y: 0, w: 10, h: 10 }, media: 'm', page: 0, x: 0, y: 0, w: 10, h: 10, opacity: 0.5, dur: 2, href: 'data:image/png;base64,AA"' } as Draw,
      ],
    }, baseOptions({ video: () => ({ name: 'data-src', value: 'v0"><b' }) }));
    expect(html).toContain(esc(evil));
    expect(html).not.toMatch(/<(script|img|b)\b/);
    expect(html).toContain('data-src="v0&quot;&gt;&lt;b" poster="data:image/png;base64,AA&quot;" data-start="0" data-dur="2000"');
    expect(html).toMatch(/<video class="vd" muted playsinline loop preload="auto"/);
  });

  it('places shapes and leaves out a video with neither file nor picture', () => {
    const html = pageHTML({
      index: 0,
      draws: [
        { type: 'shape', id: 's', motion: { type: 'pop', start: 0, dur: 650 }, box: { x: 10, y: 20, w: 100, h: 50 }, shape: 'line', page: 0, x: 10, y: 20, w: 100, h: 50, fill: '#ff0000', stroke: '#00ff00', sw: 4, radius: 0, opacity: 0.25 } as Draw,
        { type: 'video', id: 'v', motion: null, box: { x: 0, y: 0, w: 10, h: 10 }, media: 'm', page: 0, x: 0, y: 0, w: 10, h: 10, opacity: 1 } as Draw,
      ],
    }, baseOptions());
    expect(html).toBe(
      `<div class="ly" data-m='{&quot;type&quot;:&quot;pop&quot;,&quot;start&quot;:0,&quot;dur&quot;:650}' data-size="16" data-o="0.25" style="opacity:0.25;transform-origin:60px 45px">` +
        '<svg class="sh" style="left:10px;top:20px;width:100px;height:50px" viewBox="0 0 100 50"><path d="M0 25L100 25" fill="none" stroke="#00ff00" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"/></svg></div>',
    );
  });
});

describe('the web page', () => {
  it('is one text/html file whose base64 pieces join into the bytes they hold', async () => {
    const big = new Uint8Array(PIECE * 2 + 5).map((_, i) => (i * 7919) & 255);
    const parts: BlobPart[] = [];
    pushBase64(parts, big);
    expect(parts.length).toBe(3);
    expect(parts.join('')).toBe(Buffer.from(big).toString('base64'));
    expect(base64(new Uint8Array([1, 2]))).toBe('AQI=');
    const blob = documentHTML(['<div class="ly"></div>', '<p>two</p>'], {
      title: 'A <title> & "more"', w: 612, h: 792, paper: '#fffdf7', k: 1, motion: docMotionClock().source,
      fonts: [{ family: 'f0"</style>', bytes: new Uint8Array([9, 9, 9]) }], videos: [{ ref: 'v1', type: 'video/webm', bytes: big }],
    });
    expect(blob.type).toBe('text/html');
    const html = await blob.text();
    expect(html.startsWith('<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">')).toBe(true);
    expect(html).toContain('<title>A &lt;title&gt; &amp; &quot;more&quot;</title>');
    expect(html).toContain('@font-face{font-family:"f0style";src:url(data:font/otf;base64,CQkJ) format("opentype")}');
    expect(html).toContain('width:min(100%,612px,calc((100vh - 48px) * 0.7727));aspect-ratio:612/792');
    expect(html.match(/<div class="sheet"><div class="pg" style="width:612px;height:792px;background:#fffdf7">/g)!.length).toBe(2);
    expect(html).toContain(`<script type="application/octet-stream" id="v1" data-type="video/webm">${Buffer.from(big).toString('base64')}</script>`);
    expect(html).toContain('<button class="again" type="button">Play again</button>');
    expect(html.match(/<\/script>/g)!.length).toBe(3);
    const closing = await documentHTML([], { w: 10, h: 10, paper: '#fff', motion: 'window.s = "</SCRIPT><b>";', fonts: [], videos: [] }).text();
    expect(closing).toContain('<script>window.s = "<\\/SCRIPT><b>";</script>');
    expect(await documentHTML([''], { title: '  ', w: 10, h: 10, paper: 'url(x)', motion: '', fonts: [], videos: [] }).text()).toMatch(/<title>kernwell<\/title>[\s\S]*background:#ffffff/);
  });

  it('embeds a file used on two pages once, leaves out a missing one without reusing its ref, and names fonts in order of use', async () => {
    const video = (media: string, p: number) => ({ type: 'video', id: `b${media}${p}`, motion: null, box: { x: 0, y: 0, w: 10, h: 10 }, media, page: p, x: 0, y: 0, w: 10, h: 10, opacity: 1, dur: 1 }) as Draw;
    const pages: CapturedPage[] = [
      { index: 0, draws: [text([run(nibFont, 'a')], null), video('gone', 0), video('clip', 0)] },
      { index: 1, draws: [video('clip', 1), text([run(display, 'b')], null)] },
    ];
    const reads: string[] = [];
    const blob = await webPage(pages, {
      title: 'T', w: 612, h: 792, paper: '#ffffff', k: 1, drop: () => 0.8, source: () => null, motion: 'window.X=1',
      load: async (m) => {
        reads.push(m);
        return m === 'clip' ? new Blob([new Uint8Array([1, 2, 3])], { type: 'video/webm' }) : null;
      },
    });
    expect(reads.sort()).toEqual(['clip', 'gone']);
    const html = await blob.text();
    expect(html.match(/type="application\/octet-stream"/g)!.length).toBe(1);
    expect(html).toContain('<script type="application/octet-stream" id="v1" data-type="video/webm">AQID</script>');
    expect(html.match(/data-src="v1"/g)!.length).toBe(2);
    expect(html).not.toContain('data-src="v0"');
    expect([...html.matchAll(/font-family:"(f\d)"/g)].map((m) => m[1])).toEqual(['f0', 'f1']);
    expect(html).toMatch(/font-family:f0;font-size:40px">a</);
    expect(html).toMatch(/font-family:f1;font-size:40px">b</);
  });
});

describe('the box drop', () => {
  it('falls back to the ascender without a page to measure in', async () => {
    const { createBoxDrop } = await import('./drop');
    expect(createBoxDrop(() => null)(display)).toBeCloseTo((display.ot as unknown as { ascender: number }).ascender / display.upm, 9);
  });
});
