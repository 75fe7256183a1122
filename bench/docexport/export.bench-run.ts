// Two figures, each against a peer in the same run, printed as ratios; asserts none.
//
// 1. The PDF writer against pdf-lib writing the same 50 Letter pages: about 40
//    words of outlines, a see-through shape and two pictures (a JPEG, and an RGB
//    picture with its alpha) on each page, compressed the same way.
// 2. Loading one of the person's fonts (100 drawn characters) from the face the
//    document store keeps, against building it with the headless builder: the
//    whole load of the document fonts, the web font's own loading left out (the
//    two roads share it).
import { it } from 'vitest';
import { readFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import * as opentype from 'opentype.js';
import { PDFDocument, rgb } from 'pdf-lib';
import { caseOf, casedWith, createDocFonts, hasWith } from '../../desktop/docfonts/fonts';
import type { DocFont, OtFont } from '../../desktop/docfonts/types';
import { writePdf } from '../../desktop/docexport/pdf';
import { runD, shapePath, svgD } from '../../desktop/docexport/paths';
import type { CapturedPage, PageOptions, Run } from '../../desktop/docexport/types';
import { createFontCore } from '../../desktop/fontcore/core';
import { newProject } from '../../shared/library/project';
import type { GlyphRecord } from '../../shared/library/types';

const ROOT = new URL('../..', import.meta.url).pathname;
const PAGES = 50;
const WORDS_PER_PAGE = 40;
const LETTER: PageOptions = { w: 612, h: 792, unit: 'pt', paper: '#fffdf7', title: 'Benchmark' };
const WORDS = 'the quick brown fox jumps over a lazy dog while seven wizards quietly hex jumbo pictures'.split(' ');

/** The best of several rounds, in milliseconds. */
async function best(fn: () => Promise<unknown> | unknown, rounds = 7): Promise<number> {
  let b = Infinity;
  for (let r = 0; r < rounds; r++) {
    const t0 = performance.now();
    await fn();
    b = Math.min(b, performance.now() - t0);
  }
  return b;
}

function displayFont(): DocFont {
  const bytes = readFileSync(ROOT + 'public/app/pim-display.otf');
  const ot = opentype.parse(bytes.slice().buffer) as OtFont;
  const tc = caseOf(ot);
  return { id: 'house:display', name: 'Pim Display', kind: 'house', family: 'b', css: 'b', ot, bytes: bytes.slice().buffer, upm: 1000, textCase: tc, transform: 'lowercase', cased: (s) => casedWith(tc, s), has: (c) => hasWith(ot, tc, c) };
}

/** A 240 × 160 JPEG and a see-through RGB picture with its alpha, as the export prepares them. */
function pictures() {
  const jpeg = new Uint8Array(readFileSync(ROOT + 'bench/docexport/photo.jpg'));
  const w = 240;
  const h = 160;
  const rgbBytes = new Uint8Array(w * h * 3);
  const alpha = new Uint8Array(w * h);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = y * w + x;
      rgbBytes.set([(x * 7) & 255, (y * 5) & 255, (x ^ y) & 255], i * 3);
      alpha[i] = Math.hypot(x - 120, y - 80) < 70 ? 200 : 0;
    }
  return { jpeg, w, h, rgb: rgbBytes, alpha };
}

function pages(font: DocFont, pics: ReturnType<typeof pictures>): CapturedPage[] {
  const out: CapturedPage[] = [];
  for (let p = 0; p < PAGES; p++) {
    const runs: Run[] = [];
    let x = 54;
    let y = 80;
    for (let i = 0; i < WORDS_PER_PAGE; i++) {
      const text = WORDS[(i + p) % WORDS.length];
      const wd = text.length * 6.5;
      if (x + wd > 558) {
        x = 54;
        y += 17;
      }
      runs.push({ page: p, x, y, font, size: 12, text });
      x += wd + 4;
    }
    out.push({
      index: p,
      draws: [
        { type: 'text', runs, color: '#1d1b18', opacity: 1, size: 12, motion: null, box: null },
        { type: 'shape', kind: 'shape', id: 's', motion: null, box: { x: 300, y: 600, w: 200, h: 120 }, shape: 'rect', page: p, x: 300, y: 600, w: 200, h: 120, fill: '#3a7ca5', stroke: '#f6c453', sw: 12, radius: 20, opacity: 0.5 },
        { type: 'image', kind: 'image', id: 'j', motion: null, box: { x: 60, y: 600, w: 120, h: 80 }, media: 'j', page: p, x: 60, y: 600, w: 120, h: 80, opacity: 1, px: { w: pics.w, h: pics.h, jpeg: pics.jpeg } },
        { type: 'image', kind: 'image', id: 'p', motion: null, box: { x: 60, y: 690, w: 120, h: 80 }, media: 'p', page: p, x: 60, y: 690, w: 120, h: 80, opacity: 1, px: { w: pics.w, h: pics.h, rgb: pics.rgb, alpha: pics.alpha } },
      ],
    });
  }
  return out;
}

/** The same pages through pdf-lib: the same outlines as SVG paths, the same pictures, the same compression. */
async function withPdfLib(list: CapturedPage[], pics: ReturnType<typeof pictures>): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.setTitle(LETTER.title!);
  // pdf-lib takes pictures as files: the see-through one as a PNG made of the same pixels.
  const png = pngOf(pics.w, pics.h, pics.rgb, pics.alpha);
  for (const cp of list) {
    const page = doc.addPage([LETTER.w, LETTER.h]);
    page.drawRectangle({ x: 0, y: 0, width: LETTER.w, height: LETTER.h, color: rgb(1, 0.99, 0.97) });
    for (const d of cp.draws) {
      if (d.type === 'text') {
        for (const r of d.runs) {
          const path = runD(r);
          if (path) page.drawSvgPath(path, { x: 0, y: LETTER.h, color: rgb(0.11, 0.11, 0.09), borderWidth: 0 });
        }
      } else if (d.type === 'shape') {
        page.drawSvgPath(svgD(shapePath(d)), { x: 0, y: LETTER.h, color: rgb(0.23, 0.49, 0.65), borderColor: rgb(0.96, 0.77, 0.33), borderWidth: 12, opacity: 0.5, borderOpacity: 0.5 });
      } else if (d.type === 'image') {
        const img = d.px?.jpeg ? await doc.embedJpg(d.px.jpeg) : await doc.embedPng(png);
        page.drawImage(img, { x: d.x, y: LETTER.h - d.y - d.h, width: d.w, height: d.h });
      }
    }
  }
  return doc.save({ useObjectStreams: false });
}

/** A PNG file of RGBA pixels (filter 0 on every row). */
function pngOf(w: number, h: number, rgbBytes: Uint8Array, alpha: Uint8Array): Uint8Array {
  const raw = new Uint8Array(h * (w * 4 + 1));
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = y * w + x;
      raw.set([rgbBytes[i * 3], rgbBytes[i * 3 + 1], rgbBytes[i * 3 + 2], alpha[i]], y * (w * 4 + 1) + 1 + x * 4);
    }
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (b: Uint8Array) => {
    let c = 0xffffffff;
    for (const v of b) c = crcTable[(c ^ v) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type: string, data: Uint8Array) => {
    const body = new Uint8Array(4 + data.length);
    body.set([...type].map((c) => c.charCodeAt(0)));
    body.set(data, 4);
    const out = new Uint8Array(12 + data.length);
    const dv = new DataView(out.buffer);
    dv.setUint32(0, data.length);
    out.set(body, 4);
    dv.setUint32(8 + data.length, crc(body));
    return out;
  };
  const ihdr = new Uint8Array(13);
  new DataView(ihdr.buffer).setUint32(0, w);
  new DataView(ihdr.buffer).setUint32(4, h);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw)), chunk('IEND', new Uint8Array())];
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

it('the PDF writer against pdf-lib, 50 pages with pictures', async () => {
  const font = displayFont();
  const pics = pictures();
  const list = pages(font, pics);
  const deflate = async (b: Uint8Array) => new Uint8Array(deflateSync(b));
  let ours = 0;
  let theirs = 0;
  // Alternating rounds, so that other work on the machine weighs on both alike.
  let tOurs = Infinity;
  let tTheirs = Infinity;
  for (let r = 0; r < 3; r++) {
    tOurs = Math.min(tOurs, await best(async () => (ours = (await writePdf(list, LETTER, deflate)).length), 1));
    tTheirs = Math.min(tTheirs, await best(async () => (theirs = (await withPdfLib(list, pics)).length), 1));
    console.log(`round ${r + 1}: ours ${tOurs.toFixed(0)} ms, pdf-lib ${tTheirs.toFixed(0)} ms`);
  }
  console.log(`PDF, ${PAGES} pages: ours ${tOurs.toFixed(1)} ms (${(ours / 1024).toFixed(0)} KiB), pdf-lib ${tTheirs.toFixed(1)} ms (${(theirs / 1024).toFixed(0)} KiB): ${(tTheirs / tOurs).toFixed(2)}× as fast`);
});

/** A project of 100 drawn characters: pen strokes in the studio's form. */
function hundred() {
  const p = newProject();
  p.name = 'Bench Hand';
  const glyphs: Record<string, GlyphRecord> = {};
  const chars = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:!?()[]{}-+=/*&%$#@"\'<>|~^_àáâäçèéêëìíîïñòóôöùúûü';
  for (const ch of chars.slice(0, 100)) {
    const c = ch.codePointAt(0)!;
    const k = c % 7;
    glyphs[c] = { hand: [{ tool: 'pen', size: 80, pts: [[0, 0], [120 + k * 20, 700], [300, 0]] }, { tool: 'pen', size: 80, pts: [[60, 300 + k * 30], [260, 300]] }] };
  }
  p.glyphs = glyphs;
  p.savedAt = 7;
  return p;
}

it('a person\'s font: loaded from its kept face against built (100 characters)', async () => {
  const project = hundred();
  const core = createFontCore({ parser: null });
  const kept = core.build(project);
  const record = { id: 'p1', name: 'Bench Hand', savedAt: 7, drawn: 100, data: project };
  const fonts = (face: ArrayBuffer | null) =>
    createDocFonts({
      scope: {
        PimLibrary: { all: async () => [record], get: async () => record } as never,
        PimFontCore: core,
        PimDocs: { faces: { get: async () => face, put: async () => undefined } } as never,
      },
      addFace: async () => () => undefined,
      wait: async () => undefined,
    });
  const fromFace = await best(() => fonts(kept.slice().buffer).load('mine:p1'), 15);
  const built = await best(() => fonts(null).load('mine:p1'), 7);
  console.log(`font of 100 characters: from its kept face ${fromFace.toFixed(1)} ms, built ${built.toFixed(1)} ms: ${(built / fromFace).toFixed(1)}× as fast`);
});
