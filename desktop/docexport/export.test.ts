import { describe, expect, it } from 'vitest';
import { readFileSync, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import * as opentype from 'opentype.js';
import { caseOf, casedWith, hasWith } from '../docfonts/fonts';
import type { DocFont, OtFont } from '../docfonts/types';
import { num, shapePath, svgD, fromFont, pdfOps, runD, runOps, runPath, SHAPING } from './paths';
import { familyProject } from '../../studio/builder/test-family';
import { createFontCore } from '../fontcore/core';
import { writePdf, platformDeflate, titleHex } from './pdf';
import { pageSvg, xmlText } from './svg';
import { pngSize, targetSize } from './media';
import type { CapturedPage, PageOptions, PathCommand } from './types';
import { readPng, compare } from '../../tests/pages/fixtures/doc-export/pictures.mjs';

const displayBytes = readFileSync(new URL('../../public/app/pim-display.otf', import.meta.url));
const ot = opentype.parse(displayBytes.slice().buffer) as OtFont;
const tc = caseOf(ot);
const FONT = { id: 'house:display', name: 'Pim Display', ot, upm: 1000, textCase: tc, cased: (s: string) => casedWith(tc, s), has: (c: string) => hasWith(ot, tc, c) } as unknown as DocFont;
const LETTER: PageOptions = { w: 612, h: 792, unit: 'pt', paper: '#fffdf5', title: 'Notes', lang: 'en-GB' };

describe('numbers as the files write them', () => {
  it.each([
    [12, '12'], [0.5, '0.5'], [612.345, '612.35'], [612.35, '612.35'], [1.006, '1.01'], [-0.001, '0'], [-0, '0'],
    [-3.14159, '-3.14'], [1e15, '1000000000000000'], [1e-7, '0'], [NaN, '0'], [2.1, '2.1'], [100, '100'],
  ])('%s → %s', (v, s) => expect(num(v)).toBe(s));
});

/** Every point a path passes through or pulls towards. */
const points = (p: PathCommand[]) => p.flatMap((c) => (c.type === 'C' ? [[c.x1, c.y1], [c.x2, c.y2], [c.x, c.y]] : c.type === 'Z' ? [] : [[c.x, c.y]]));

describe('shape outlines', () => {
  it('a radius larger than half the side gives a capsule, not a crossing path', () => {
    const p = shapePath({ shape: 'rect', x: 10, y: 20, w: 200, h: 60, radius: 500 });
    // The straight sides between the ends have the box's width less the height.
    expect(p[0]).toEqual({ type: 'M', x: 40, y: 20 });
    expect(p[1]).toEqual({ type: 'L', x: 180, y: 20 });
    expect(p[3]).toEqual({ type: 'L', x: 210, y: 50 }); // the right end's two curves meet on the middle line
    expect(p[7]).toEqual({ type: 'L', x: 10, y: 50 });
    for (const [x, y] of points(p)) {
      expect(x).toBeGreaterThanOrEqual(10);
      expect(x).toBeLessThanOrEqual(210);
      expect(y).toBeGreaterThanOrEqual(20);
      expect(y).toBeLessThanOrEqual(80);
    }
  });

  it.each(['rect', 'ellipse', 'triangle', 'star'])('a %s with an outline 10 wide keeps the outline inside its box', (shape) => {
    const p = shapePath({ shape, x: 100, y: 50, w: 80, h: 40, stroke: '#000000', sw: 10, radius: 6 });
    const xs = points(p).map((q) => q[0]);
    const ys = points(p).map((q) => q[1]);
    const e = 1e-9;
    expect(Math.min(...xs) - 5).toBeGreaterThanOrEqual(100 - e);
    expect(Math.max(...xs) + 5).toBeLessThanOrEqual(180 + e);
    expect(Math.min(...ys) - 5).toBeGreaterThanOrEqual(50 - e);
    expect(Math.max(...ys) + 5).toBeLessThanOrEqual(90 + e);
    // The outline's outer edge touches the box where the shape reaches its sides.
    if (shape !== 'star') expect([Math.min(...xs) - 5, Math.max(...xs) + 5, Math.max(...ys) + 5]).toEqual([100, 180, 90].map((v) => expect.closeTo(v, 6)));
  });

  it('an outline wider than the box collapses onto its middle, never outside', () => {
    const pts = points(shapePath({ shape: 'rect', x: 0, y: 0, w: 8, h: 100, stroke: '#000000', sw: 20 }));
    expect(new Set(pts.map((q) => q[0]))).toEqual(new Set([4]));
  });

  it('a line runs across the middle, or down it when taller, on the box itself', () => {
    expect(svgD(shapePath({ shape: 'line', x: 0, y: 0, w: 100, h: 10, stroke: '#000000', sw: 4 }))).toBe('M0 5L100 5');
    expect(svgD(shapePath({ shape: 'line', x: 0, y: 0, w: 10, h: 100 }))).toBe('M5 0L5 100');
  });

  it('the ellipse and the star as laid out', () => {
    expect(svgD(shapePath({ shape: 'ellipse', x: 0, y: 0, w: 100, h: 50 }))).toBe(
      'M100 25C100 38.81 77.62 50 50 50C22.39 50 0 38.81 0 25C0 11.19 22.39 0 50 0C77.62 0 100 11.19 100 25Z',
    );
    const star = shapePath({ shape: 'star', x: 0, y: 0, w: 100, h: 100 });
    expect(star).toHaveLength(11);
    expect(svgD(star.slice(0, 2))).toBe('M50 0L62.34 33.01');
  });

  it('svgD writes commands back to back; PDF operators say the same', () => {
    const cmds: PathCommand[] = [{ type: 'M', x: 1, y: 2 }, { type: 'L', x: 3.456, y: -0 }, { type: 'C', x1: 1, y1: 2, x2: 3, y2: 4, x: 5, y: 6 }, { type: 'Z' }];
    expect(svgD(cmds)).toBe('M1 2L3.46 0C1 2 3 4 5 6Z');
    expect(pdfOps(cmds)).toEqual(['1 2 m', '3.46 0 l', '1 2 3 4 5 6 c', 'h']);
  });

  it('a quadratic curve becomes a cubic one two thirds of the way to its control point', () => {
    expect(fromFont([{ type: 'M', x: 0, y: 0 }, { type: 'Q', x1: 30, y1: 30, x: 60, y: 0 }])[1]).toEqual({ type: 'C', x1: 20, y1: 20, x2: 40, y2: 20, x: 60, y: 0 });
  });
});

describe('words as outlines', () => {
  const built = opentype.parse(createFontCore({ parser: null }).build(familyProject()).slice().buffer) as OtFont;
  const BUILT = { ...FONT, ot: built, cased: (t: string) => t, has: (c: string) => hasWith(built, '', c) } as DocFont;
  it.each([
    ['Pim Display', FONT, 'Hamburgefonts, quickly!'],
    ['a built font with a ligature and kerning', BUILT, 'AVfine Ofi'],
  ])('%s: each glyph read once gives what the font draws the word as, every contour closed', (_, font, text) => {
    const r = { page: 0, x: 31.7, y: 402.25, font, size: 17.5, text };
    // opentype.js leaves the closing of each contour out of a whole text's path.
    const whole = fromFont(font.ot.getPath(font.cased(text), r.x, r.y, r.size, SHAPING).commands);
    expect(whole.length).toBeGreaterThan(20);
    const d = runD(r);
    expect(d.replace(/Z/g, '')).toBe(svgD(whole));
    expect(d.split('M').slice(1).every((contour) => contour.endsWith('Z'))).toBe(true);
    expect(d).toBe(svgD(runPath(r)));
    const ops: string[] = [];
    expect(runOps(r, ops)).toBe(true);
    expect(ops.filter((o) => o !== 'h')).toEqual(pdfOps(whole));
  });

  it('the ligature is drawn as one glyph, as the page sets it', () => {
    const r = { page: 0, x: 0, y: 0, font: BUILT, size: 10, text: 'fi' };
    const d = runD(r).replace(/Z/g, '');
    expect(d).toBe(svgD(fromFont(built.getPath('fi', 0, 0, 10, SHAPING).commands)));
    expect(d).not.toBe(svgD(fromFont(built.getPath('fi', 0, 0, 10, { kerning: true, features: {} }).commands)));
  });
});

describe('sizes', () => {
  it('a Letter page at 300 dpi is 2550 × 3300; a Poster stays under sixteen million pixels', () => {
    expect(pngSize(612, 792, 300 / 72)).toEqual([2550, 3300]);
    const s = Math.min(300 / 72, Math.sqrt(16e6 / (1296 * 1728)));
    const [w, h] = pngSize(1296, 1728, s);
    // Rounding would give 3464 × 4619, just over the limit: the sides are rounded down.
    expect([w, h]).toEqual([3464, 4618]);
    expect(w * h).toBeLessThanOrEqual(16e6);
  });

  it('pictures are scaled to their drawn size, never above their own, at least a pixel', () => {
    expect(targetSize(100, 50, 2, 4000, 3000)).toEqual([200, 100]);
    expect(targetSize(100, 50, 0, 4000, 3000)).toEqual([417, 209]);
    expect(targetSize(100, 50, 10, 300, 3000)).toEqual([300, 500]);
    expect(targetSize(0.01, 0.01, 1, 10, 10)).toEqual([1, 1]);
  });
});

/** A 2 × 2 red JPEG. */
const JPEG = new Uint8Array(Buffer.from('/9j/4AAQSkZJRgABAgAAAQABAAD//gAQTGF2YzU5LjM3LjEwMAD/2wBDAAgKCgsKCw0NDQ0NDRAPEBAQEBAQEBAQEBASEhIVFRUSEhIQEBISFBQVFRcXFxUVFRUXFxkZGR4eHBwjIyQrKzP/xABMAAEBAAAAAAAAAAAAAAAAAAAABgEBAQAAAAAAAAAAAAAAAAAABgcQAQAAAAAAAAAAAAAAAAAAAAARAQAAAAAAAAAAAAAAAAAAAAD/wAARCAACAAIDASIAAhEAAxEA/9oADAMBAAIRAxEAPwCLAFF/f//Z', 'base64'));

const run = (text: string, x: number, y: number, page = 0) => ({ page, x, y, font: FONT, size: 24, text });

function samplePage(): CapturedPage {
  return {
    index: 0,
    draws: [
      { type: 'text', runs: [run('Hello', 54, 80), run('world', 130, 80)], color: '#222222', opacity: 1, size: 24, motion: null, box: null, tag: 'H1' },
      { type: 'shape', kind: 'shape', id: 'b1', motion: null, box: { x: 60, y: 200, w: 120, h: 80 }, shape: 'rect', page: 0, x: 60, y: 200, w: 120, h: 80, fill: '#ff0000', stroke: '#0000ff', sw: 10, radius: 12, opacity: 0.5 },
      { type: 'shape', kind: 'shape', id: 'b2', motion: null, box: { x: 0, y: 0, w: 10, h: 10 }, shape: 'line', page: 0, x: 300, y: 300, w: 100, h: 2, fill: '#00ff00', stroke: '#333333', sw: 3, radius: 0, opacity: 0.5 },
      {
        type: 'image', kind: 'image', id: 'b3', motion: null, box: { x: 0, y: 0, w: 1, h: 1 }, media: 'm1', page: 0, x: 300, y: 400, w: 40, h: 20, opacity: 1,
        href: 'data:image/png;base64,AA==', px: { w: 2, h: 1, rgb: new Uint8Array([255, 0, 0, 0, 255, 0]), alpha: new Uint8Array([255, 128]) },
      },
      {
        type: 'image', kind: 'image', id: 'b4', motion: null, box: { x: 0, y: 0, w: 1, h: 1 }, media: 'm2', page: 0, x: 300, y: 500, w: 40, h: 20, opacity: 0.25,
        px: { w: 2, h: 2, jpeg: JPEG },
      },
    ],
  };
}

/** The objects of a PDF as text, by number, with each stream's bytes inflated when compressed. */
function readPdf(bytes: Uint8Array) {
  const text = Buffer.from(bytes).toString('latin1');
  const objs = new Map<number, { dict: string; stream?: Buffer }>();
  const re = /(\d+) 0 obj\n<< (.*?) >>\n(?:stream\n)?/gs;
  for (let m = re.exec(text); m; m = re.exec(text)) {
    const n = Number(m[1]);
    const len = /\/Length (\d+)$/.exec(m[2]);
    let stream: Buffer | undefined;
    if (len) {
      const start = m.index + m[0].length;
      stream = Buffer.from(bytes.subarray(start, start + Number(len[1])));
      if (m[2].includes('/FlateDecode')) stream = inflateSync(stream);
      re.lastIndex = start + Number(len[1]);
    }
    objs.set(n, { dict: m[2], stream });
  }
  return { text, objs };
}

function qpdfCheck(bytes: Uint8Array): { status: number | null; out: string } {
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-pdf-'));
  try {
    writeFileSync(join(dir, 'a.pdf'), bytes);
    const r = spawnSync('qpdf', ['--check', join(dir, 'a.pdf')], { encoding: 'utf8' });
    const info = spawnSync('pdfinfo', [join(dir, 'a.pdf')], { encoding: 'utf8' });
    return { status: r.status, out: r.stdout + r.stderr + info.stdout };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

describe('the PDF writer', () => {
  it.each([['compressed', platformDeflate()], ['without a compression stream', null]] as const)('%s: objects in order, 20-byte cross references, a valid file', async (_, deflate) => {
    const pages = [samplePage(), { index: 1, draws: [] }, { index: 2, draws: [samplePage().draws[0]] }];
    const bytes = await writePdf(pages, LETTER, deflate);
    const { text, objs } = readPdf(bytes);
    expect(text.startsWith('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n')).toBe(true);
    expect(objs.get(1)!.dict).toBe('/Type /Catalog /Pages 2 0 R /Lang (en-GB) /MarkInfo << /Marked true >> /StructTreeRoot 19 0 R /ViewerPreferences << /DisplayDocTitle true >>');
    expect(objs.get(2)!.dict).toBe('/Type /Pages /Kids [4 0 R 10 0 R 12 0 R] /Count 3');
    expect(objs.get(3)!.dict).toBe('/Title <FEFF004E006F007400650073> /Creator (kernwell) /Producer (kernwell)');
    // page, content, picture with its mask, the opaque picture, then the see-through shape's group; the font once, after the pages
    expect(objs.get(4)!.dict).toBe(
      '/Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 14 0 R >> /XObject << /Im6 6 0 R /Im8 8 0 R /Fm9 9 0 R >> /ExtGState << /GS25 << /ca 0.25 /CA 0.25 >> /GS50 << /ca 0.5 /CA 0.5 >> >> >> /Contents 5 0 R /StructParents 0 /Tabs /S',
    );
    const filter = deflate ? ' /Filter /FlateDecode' : '';
    expect(objs.get(6)!.dict).toBe(`/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8${filter} /SMask 7 0 R /Length ${deflate ? objs.get(6)!.dict.match(/\d+$/)![0] : 6}`);
    expect(objs.get(7)!.dict).toContain(`/ColorSpace /DeviceGray /BitsPerComponent 8${filter} /Length`);
    expect([...objs.get(7)!.stream!]).toEqual([255, 128]);
    expect(objs.get(8)!.dict).toBe('/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 225');
    expect(objs.get(9)!.dict).toMatch(/^\/Type \/XObject \/Subtype \/Form \/BBox \[0 0 612 792\] \/Group << \/S \/Transparency >>/);
    expect(objs.get(5)!.dict).toBe(deflate ? `/Filter /FlateDecode /Length ${objs.get(5)!.dict.match(/\d+$/)![0]}` : `/Length ${objs.get(5)!.stream!.length}`);
    expect(objs.get(11)!.dict).toBe(deflate ? `/Filter /FlateDecode /Length ${objs.get(11)!.dict.match(/\d+$/)![0]}` : `/Length ${objs.get(11)!.stream!.length}`);
    expect(objs.get(10)!.dict).toContain('/Resources << >> /Contents 11 0 R /StructParents 1');
    expect(objs.get(12)!.dict).toContain('/Resources << /Font << /F1 14 0 R >> >> /Contents 13 0 R /StructParents 2');
    expect(objs.get(14)!.dict).toMatch(/^\/Type \/Font \/Subtype \/Type0 \/BaseFont \/[A-Z]{6}\+PimDisplay \/Encoding \/Identity-H \/DescendantFonts \[15 0 R\] \/ToUnicode 18 0 R$/);
    expect(objs.get(15)!.dict).toMatch(/\/Subtype \/CIDFontType0 .*\/FontDescriptor 16 0 R \/DW 0 \/W \[1 \[[\d. ]+\]\]$/);
    expect(objs.get(16)!.dict).toContain('/FontFile3 17 0 R');
    expect(objs.get(17)!.dict).toMatch(/^\/Subtype \/CIDFontType0C/);
    // The structure: the document, its blocks in reading order (the words, then the pictures below them), each page's marks.
    expect(objs.get(19)!.dict).toBe('/Type /StructTreeRoot /K 20 0 R /ParentTree 21 0 R /ParentTreeNextKey 3');
    expect(objs.get(20)!.dict).toBe('/Type /StructElem /S /Document /P 19 0 R /K [22 0 R 23 0 R 24 0 R 25 0 R]');
    expect(objs.get(21)!.dict).toBe('/Nums [0 [22 0 R 23 0 R 24 0 R] 1 [] 2 [25 0 R]]');
    expect(objs.get(22)!.dict).toBe('/Type /StructElem /S /H1 /P 20 0 R /Pg 4 0 R /K [0]');
    expect(objs.get(23)!.dict).toBe('/Type /StructElem /S /Figure /P 20 0 R /Pg 4 0 R /K [1]');

    const content = objs.get(5)!.stream!.toString('latin1').split('\n');
    expect(content.slice(0, 6)).toEqual(['q', '1 0 0 -1 0 792 cm', '/Artifact BMC', '1 0.99 0.96 rg', '0 0 612 792 re f', 'EMC']);
    expect(content.at(-1)).toBe('Q');
    const at = (op: string) => content.indexOf(op);
    expect(content[at('0.13 0.13 0.13 rg') - 2]).toBe('/H1 << /MCID 0 >> BDC');
    // One font, set once; each word placed where the page set it, upright on the flipped page.
    const words = content.slice(at('BT'), at('ET') + 1);
    expect(words.slice(0, 3)).toEqual(['BT', '/F1 24 Tf', '1 0 0 -1 54 80 Tm']);
    expect(words.filter((l) => l.endsWith(' TJ'))).toHaveLength(2);
    expect(words[4]).toBe('1 0 0 -1 130 80 Tm');
    expect(content.filter((l) => l === 'f')).toHaveLength(0);
    expect(content.slice(at('/Fm9 Do') - 3, at('/Fm9 Do') + 3)).toEqual(['/Artifact BMC', 'q', '/GS50 gs', '/Fm9 Do', 'Q', 'EMC']);
    // the line: outline only, round caps, its own opacity state
    const line = at('0.2 0.2 0.2 RG');
    expect(content.slice(line - 2, line + 7)).toEqual(['q', '/GS50 gs', '0.2 0.2 0.2 RG', '3 w', '1 j', '1 J', '300 301 m', '400 301 l', 'S']);
    expect(content).toContain('40 0 0 -20 300 420 cm');
    expect(content).toContain('/Im6 Do');
    expect(content.slice(at('/Im8 Do') - 4, at('/Im8 Do') + 4)).toEqual(['/Figure << /MCID 2 >> BDC', 'q', '/GS25 gs', '40 0 0 -20 300 520 cm', '/Im8 Do', 'Q', 'EMC', 'Q']);
    const form = objs.get(9)!.stream!.toString('latin1').split('\n');
    expect(form.slice(0, 6)).toEqual(['1 0 0 rg', '0 0 1 RG', '10 w', '1 j', '0 J', '77 205 m']);
    expect(form.at(-1)).toBe('B');

    // Cross references: every entry 20 bytes and pointing at its object.
    const xref = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)![1]);
    expect(text.slice(xref, xref + 5)).toBe('xref\n');
    const table = text.slice(xref).split('trailer')[0];
    const rows = table.split('\n').slice(2, -1);
    expect(rows).toHaveLength(26);
    expect(rows[0]).toBe('0000000000 65535 f ');
    rows.forEach((row, i) => {
      expect(row.length + 1).toBe(20);
      if (i) expect(text.slice(Number(row.slice(0, 10)), Number(row.slice(0, 10)) + String(i).length + 6)).toBe(`${i} 0 obj`);
    });
    expect(text).toContain('trailer\n<< /Size 26 /Root 1 0 R /Info 3 0 R >>\nstartxref\n');
    const check = qpdfCheck(bytes);
    expect(check.status, check.out).toBe(0);
    expect(check.out).not.toMatch(/WARNING/);
    expect(check.out).toMatch(/Page size:\s+612 x 792 pts/);
  });

  it('writes a page of words that runs to hundreds of thousands of operators, as text or every word as outlines', async () => {
    const runs = Array.from({ length: 200 }, (_, i) => run('hamburgefonts', 10 + (i % 40) * 14, 20 + Math.floor(i / 40) * 7));
    const pages: CapturedPage[] = [{ index: 0, draws: [{ type: 'text', runs, color: '#000000', opacity: 0.5, size: 24, motion: null, box: null }] }];
    const lines = (b: Uint8Array) => readPdf(b).objs.get(5)!.stream!.toString('latin1').split('\n');
    expect(lines(await writePdf(pages, LETTER, null)).filter((l) => l.endsWith(' TJ'))).toHaveLength(200);
    const outlined = lines(await writePdf(pages, LETTER, null, { outlines: true }));
    expect(outlined.filter((l) => l === 'f')).toHaveLength(200);
    expect(outlined.length).toBeGreaterThan(100_000);
  });

  it('sets the words as text in subset fonts that the readers find, search and draw as the outlines were drawn', async () => {
    const built = opentype.parse(createFontCore({ parser: null }).build(familyProject('Test Hand')).slice().buffer) as OtFont;
    const HAND = { ...FONT, id: 'mine:p1', name: 'Test Hand', ot: built, cased: (t: string) => t, has: (c: string) => hasWith(built, '', c) } as DocFont;
    // Two lines: the house font lowercases; the built font sets a ligature (fi) and kerns (AV).
    const line1 = ['Quiet', 'Hours', 'Begin', 'now.'];
    const line2 = ['AVfine', 'Ofi', 'info', 'AHA'];
    // Laid out as a line of words, a third of the size between them.
    const lineOf = (words: string[], font: DocFont, y: number) => {
      let x = 54;
      return words.map((t) => {
        const r = { page: 0, x, y, font, size: 30, text: t };
        x += (font.ot as unknown as { getAdvanceWidth(s: string, n: number, o: object): number }).getAdvanceWidth(font.cased(t), 30, SHAPING) + 10;
        return r;
      });
    };
    const runs = [...lineOf(line1, FONT, 90), ...lineOf(line2, HAND, 170)];
    const pages: CapturedPage[] = [{ index: 0, draws: [{ type: 'text', runs, color: '#1d1b18', opacity: 1, size: 30, motion: null, box: null }] }];
    const small = { ...LETTER, h: 220 };
    const dir = mkdtempSync(join(tmpdir(), 'kernwell-pdf-'));
    try {
      const text = join(dir, 'text.pdf');
      const outlined = join(dir, 'outlined.pdf');
      const bytes = await writePdf(pages, small, platformDeflate());
      writeFileSync(text, bytes);
      writeFileSync(outlined, await writePdf(pages, small, platformDeflate(), { outlines: true }));
      const check = spawnSync('qpdf', ['--check', text], { encoding: 'utf8' });
      expect(check.status, check.stdout + check.stderr).toBe(0);
      expect(check.stdout + check.stderr).not.toMatch(/WARNING/);
      const fonts = spawnSync('pdffonts', [text], { encoding: 'utf8' }).stdout.trim().split('\n').slice(2).map((l) => l.trim().split(/\s+/));
      expect(fonts.map((f) => [f[0].replace(/^[A-Z]{6}\+/, 'TAG+'), f.slice(1, 8).join(' ')])).toEqual([
        ['TAG+PimDisplay', 'CID Type 0C Identity-H yes yes yes'],
        ['TAG+TestHand', 'CID Type 0C Identity-H yes yes yes'],
      ]);
      const words = spawnSync('pdftotext', ['-enc', 'UTF-8', text, '-'], { encoding: 'utf8' }).stdout.split(/\s+/).filter(Boolean);
      expect(words).toEqual([...line1.map((w) => w.toLowerCase()), ...line2]);
      // The subset program is a CID-keyed CFF that a font library reads, every charstring drawn.
      const file = readPdf(bytes).objs.get(9)!;
      expect(file.dict).toMatch(/^\/Subtype \/CIDFontType0C/);
      writeFileSync(join(dir, 'sub.cff'), file.stream!);
      const ft = spawnSync('/usr/bin/python3', ['-c', [
        'import sys', 'from fontTools.cffLib import CFFFontSet', 'from fontTools.pens.boundsPen import BoundsPen',
        'f = CFFFontSet(); f.decompile(open(sys.argv[1], "rb"), None)', 't = f.topDictIndex[0]', 'cs = t.CharStrings',
        'inked = 0', 'for n in t.charset:', '  p = BoundsPen(cs); cs[n].draw(p); inked += p.bounds is not None',
        'print(t.ROS, len(t.charset), inked)',
      ].join('\n'), join(dir, 'sub.cff')], { encoding: 'utf8' });
      expect(ft.status, ft.stderr).toBe(0);
      // .notdef, then a glyph per letter used: q u i e t h o r s b g n w . (14 in the house font)
      expect(ft.stdout.trim()).toBe("('Adobe', 'Identity', 0) 15 14");
      // Drawn by a reader, the text is the outlines it replaces, within the smoothing of edges.
      for (const [f, out] of [[text, 'a'], [outlined, 'b']]) expect(spawnSync('pdftoppm', ['-r', '200', '-png', '-singlefile', f, join(dir, out)]).status).toBe(0);
      const a = readPng(readFileSync(join(dir, 'a.png')));
      const b = readPng(readFileSync(join(dir, 'b.png')));
      // (A reader snaps each glyph to whole pixels up and down: edges may move half a pixel.)
      const smoothed = { reach: 1, fuzz: 80 };
      expect(compare(a, b, smoothed).ratio).toBeLessThan(0.0015);
      const lower = { ...b, px: new Uint8Array(b.px.length) };
      lower.px.set(b.px.subarray(0, b.px.length - 2 * b.w * 4), 2 * b.w * 4);
      expect(compare(a, lower, smoothed).ratio).toBeGreaterThan(0.004);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('a font it cannot embed is drawn as outlines marked with the words they show', async () => {
    // Only what drawing outlines needs: no glyph table to build a subset from.
    const bare = { unitsPerEm: 1000, ascender: ot.ascender, descender: ot.descender, charToGlyphIndex: (c: string) => ot.charToGlyphIndex(c), charToGlyph: (c: string) => ot.charToGlyph(c), getPath: ot.getPath.bind(ot), forEachGlyph: ot.forEachGlyph.bind(ot) } as OtFont;
    const BARE = { ...FONT, name: 'Bare', ot: bare } as DocFont;
    const runs = ['Quiet', 'hours'].map((text, i) => ({ page: 0, x: 54 + i * 90, y: 80, font: BARE, size: 24, text }));
    const bytes = await writePdf([{ index: 0, draws: [{ type: 'text', runs, color: '#000000', opacity: 1, size: 24, motion: null, box: null }] }], { ...LETTER, h: 120 }, null);
    const { objs } = readPdf(bytes);
    expect(objs.get(1)!.dict).toContain('/Version /1.5');
    const content = objs.get(5)!.stream!.toString('latin1').split('\n');
    expect(content.filter((l) => l.startsWith('/Span << /ActualText'))).toEqual(['/Span << /ActualText <FEFF00710075006900650074> >> BDC', '/Span << /ActualText <FEFF0068006F007500720073> >> BDC']);
    expect(content.filter((l) => l === 'f')).toHaveLength(2);
    const dir = mkdtempSync(join(tmpdir(), 'kernwell-pdf-'));
    try {
      writeFileSync(join(dir, 'a.pdf'), bytes);
      expect(spawnSync('qpdf', ['--check', join(dir, 'a.pdf')]).status).toBe(0);
      expect(spawnSync('pdffonts', [join(dir, 'a.pdf')], { encoding: 'utf8' }).stdout.trim().split('\n')).toHaveLength(2);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('titles outside Latin-1 as UTF-16 after the byte order mark, surrogate pairs as two units', () => {
    expect(titleHex('Ωmé 😀')).toBe('<FEFF03A9006D00E90020D83DDE00>');
    expect(titleHex('')).toBe(titleHex('kernwell'));
  });
});

describe('the SVG writer', () => {
  it('sizes print pages in inches and screen pages in pixels, or by a given scale', () => {
    const head = (o: PageOptions, px?: number) => pageSvg({ index: 0, draws: [] }, o, px).split('\n')[0];
    expect(head(LETTER)).toBe('<svg xmlns="http://www.w3.org/2000/svg" width="8.5in" height="11in" viewBox="0 0 612 792">');
    expect(head({ w: 1080, h: 1920, unit: 'px', paper: '#000' })).toContain('width="1080" height="1920"');
    expect(head(LETTER, 2)).toContain('width="1224" height="1584"');
  });

  it('draws the words as outlines, shapes with their outlines, pictures with their data', () => {
    const svg = pageSvg(samplePage(), LETTER);
    expect(svg).toContain('<title>Notes</title>');
    expect(svg).toContain('<rect width="612" height="792" fill="#fffdf5"/>');
    expect(svg).toMatch(/<g fill="#222222">\n<path d="M[\d. CLMZ-]+"\/>\n<path d="M/);
    expect(svg).toContain('fill="#ff0000" stroke="#0000ff" stroke-width="10" stroke-linejoin="round" opacity="0.5"/>');
    expect(svg).toContain('fill="none" stroke="#333333" stroke-width="3" stroke-linejoin="round" stroke-linecap="round" opacity="0.5"/>');
    expect(svg).toContain('<image x="300" y="400" width="40" height="20" preserveAspectRatio="none" href="data:image/png;base64,AA=="/>');
    expect(svg).not.toContain('y="500"'); // a picture that did not prepare is left out
  });

  it('drops what XML forbids from its text and writes markup characters as entities', () => {
    expect(xmlText('a\u0001b\tc<&>"\ud800\ufffe\u{1F600}')).toBe('ab\tc&lt;&amp;&gt;&quot;\u{1F600}');
    const dir = mkdtempSync(join(tmpdir(), 'kernwell-svg-'));
    try {
      writeFileSync(join(dir, 'a.svg'), pageSvg(samplePage(), { ...LETTER, title: 'Pasted\u0001 <name> & "more"' }));
      const r = spawnSync('rsvg-convert', ['-o', join(dir, 'a.png'), join(dir, 'a.svg')], { encoding: 'utf8' });
      expect(r.status, r.stderr).toBe(0);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
