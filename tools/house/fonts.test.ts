// The built house font files, checked with real tools: ots-sanitize, fontTools,
// rsvg-convert (rendering) and a fresh run of the generator.
import { describe, expect, it, beforeAll } from 'vitest';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import vm from 'node:vm';
import type { Stroke, StrokeFont } from '../../shared/house/types';

const ROOT = resolve(__dirname, '../..');
const FONTS = resolve(ROOT, 'public/app');

function python(): string {
  for (const p of ['python3', '/usr/bin/python3']) {
    if (spawnSync(p, ['-c', 'import fontTools'], { stdio: 'ignore' }).status === 0) return p;
  }
  throw new Error('fontTools is not installed (python3-fonttools)');
}

function loadHouse(root = ROOT): Record<'display' | 'nib' | 'textura', StrokeFont> {
  const ctx = vm.createContext({}) as Record<string, StrokeFont>;
  vm.runInContext(readFileSync(join(root, 'shared/house/glyphs.js'), 'utf8'), ctx);
  vm.runInContext(readFileSync(join(root, 'shared/house/nib.js'), 'utf8'), ctx);
  vm.runInContext(readFileSync(join(root, 'shared/house/textura.js'), 'utf8'), ctx);
  return { display: ctx.PIM_GLYPHS, nib: ctx.PIM_NIB, textura: ctx.PIM_TEXTURA };
}

interface Outlines { unitsPerEm: number; cff: boolean; family: string; names: Record<'0' | '13' | '14', string>; cmap: Record<string, string>; glyphs: Record<string, { adv: number; d: string }> }

const HOUSE = [
  { key: 'display', file: 'pim-display', extra: [0x20, 0xa0, 0xad] },
  { key: 'nib', file: 'pim-nib', extra: [0x20, 0xa0, 0xad] },
  { key: 'textura', file: 'pim-textura', extra: [0x20, 0xa0, 0xad] },
] as const;
const FORMATS = ['otf', 'woff2'] as const;

/** Decodes an 8-bit RGBA, non-interlaced PNG (what rsvg-convert writes) into its alpha channel. */
function pngAlpha(buf: Buffer): { w: number; h: number; a: Uint8Array } {
  let p = 8;
  let w = 0, h = 0;
  const idat: Buffer[] = [];
  while (p < buf.length) {
    const len = buf.readUInt32BE(p);
    const type = buf.toString('latin1', p + 4, p + 8);
    const data = buf.subarray(p + 8, p + 8 + len);
    if (type === 'IHDR') {
      w = data.readUInt32BE(0); h = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 6 || data[12] !== 0) throw new Error('unexpected PNG form');
    } else if (type === 'IDAT') idat.push(data);
    p += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = w * 4;
  const px = new Uint8Array(h * stride);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 4 ? px[y * stride + x - 4] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? px[(y - 1) * stride + x - 4] : 0;
      let v = src[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const q = a + b - c; const pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      px[y * stride + x] = v & 255;
    }
  }
  const alpha = new Uint8Array(w * h);
  for (let i = 0; i < w * h; i++) alpha[i] = px[i * 4 + 3];
  return { w, h, a: alpha };
}

function render(svg: string, dir: string, name: string) {
  const s = join(dir, name + '.svg'), o = join(dir, name + '.png');
  writeFileSync(s, svg);
  execFileSync('rsvg-convert', ['-o', o, s]);
  return pngAlpha(readFileSync(o));
}

function pts(s: Stroke): [number, number][] {
  if (s.length === 3 && s[0] === 'd') return [[s[1] as number, s[2] as number]];
  const out: [number, number][] = [];
  for (let i = 0; i + 1 < s.length; i += 2) out.push([s[i] as number, s[i + 1] as number]);
  return out;
}

/**
 * The strokes swept with the pen, drawn directly in SVG. A round pen is one round-capped
 * line. A broad nib is an edge `nib` long at `angle` with a thin rounded body; its sweep
 * along each segment is the parallelogram the edge passes over, thickened by the body
 * (filled and outlined with round joins), plus the nib itself at every point. Dots are
 * discs of the drop's size.
 */
function sweptSvg(font: StrokeFont, ch: string, ox: number, oy: number): string {
  const nibbed = font.tool === 'nib' || font.name === 'Pim Nib';
  const drop = font.drop ?? font.nib;
  const thick = Math.round(font.nib / 10);
  const a = ((font.angle ?? 30) * Math.PI) / 180;
  const hx = (Math.cos(a) * font.nib) / 2, hy = (Math.sin(a) * font.nib) / 2;
  const sh = font.adv ? font.ox! : font.shift![ch];
  const X = (x: number) => +(ox + sh + x).toFixed(2), Y = (y: number) => +(oy - y).toFixed(2);
  // Everything a pen lays down goes into one path element, so that overlapping pieces
  // are filled once (no doubled anti-aliasing where their edges meet).
  let d = '', dots = '';
  for (const s of font.glyphs[ch]) {
    const p = pts(s);
    if (p.length === 1) { dots += `<circle cx="${X(p[0][0])}" cy="${Y(p[0][1])}" r="${drop / 2}"/>`; continue; }
    if (!nibbed) { d += 'M' + p.map(([x, y]) => `${X(x)} ${Y(y)}`).join('L'); continue; }
    for (const [x, y] of p) d += `M${X(x - hx)} ${Y(y - hy)}L${X(x + hx)} ${Y(y + hy)}`;
    for (let i = 0; i + 1 < p.length; i++) {
      const [x0, y0] = p[i], [x1, y1] = p[i + 1];
      let q = [[x0 - hx, y0 - hy], [x0 + hx, y0 + hy], [x1 + hx, y1 + hy], [x1 - hx, y1 - hy]];
      const area = q.reduce((s2, v, k) => s2 + v[0] * q[(k + 1) % 4][1] - q[(k + 1) % 4][0] * v[1], 0);
      if (area < 0) q = q.reverse();
      d += 'M' + q.map(([x, y]) => `${X(x)} ${Y(y)}`).join('L') + 'Z';
    }
  }
  const w = nibbed ? thick : font.nib;
  const body = d ? `<path d="${d}" fill="${nibbed ? '#000' : 'none'}" stroke="#000" stroke-width="${w}" stroke-linecap="round" stroke-linejoin="round"/>` : '';
  return body + dots;
}

describe('the built house font files', () => {
  const house = loadHouse();
  const outlines: Record<string, Outlines> = {};
  beforeAll(() => {
    const py = python();
    for (const h of HOUSE) for (const f of FORMATS) {
      outlines[`${h.file}.${f}`] = JSON.parse(execFileSync(py, [resolve(__dirname, 'outlines.py'), join(FONTS, `${h.file}.${f}`)], { encoding: 'utf8', maxBuffer: 64 << 20 }));
    }
  }, 120000);

  it.each(HOUSE.flatMap((h) => FORMATS.map((f) => `${h.file}.${f}`)))('%s passes ots-sanitize', (file) => {
    const r = spawnSync('ots-sanitize', [join(FONTS, file), join(tmpdir(), 'ots-out')], { encoding: 'utf8' });
    expect(r.stderr + r.stdout).not.toMatch(/fail|error/i);
    expect(r.status).toBe(0);
  });

  it.each(HOUSE)('$file: fontTools reads a CFF font of 1000 units whose cmap is exactly its set', (h) => {
    const font = house[h.key];
    const want = [...Object.keys(font.glyphs).map((c) => c.codePointAt(0)!), ...h.extra].sort((a, b) => a - b);
    for (const f of FORMATS) {
      const o = outlines[`${h.file}.${f}`];
      expect(o.family).toBe(font.name);
      expect(o.unitsPerEm).toBe(1000);
      expect(o.cff).toBe(true);
      expect(Object.keys(o.cmap).map(Number)).toEqual(want);
      expect(o.glyphs[' '].adv).toBe(font.word);
      expect(o.glyphs['\u00a0'].adv).toBe(font.word);
    }
  });

  it.each(HOUSE.flatMap((h) => FORMATS.map((f) => `${h.file}.${f}`)))('%s carries the SIL Open Font License 1.1 and its copyright, and the licence ships beside it', (file) => {
    const n = outlines[file].names;
    expect(n['0']).toMatch(/^Copyright \d{4} The kernwell Authors/);
    expect(n['13']).toMatch(/SIL Open Font License, Version 1\.1/);
    expect(n['14']).toBe('https://openfontlicense.org');
    const text = readFileSync(join(FONTS, 'pim-fonts-OFL.txt'), 'utf8');
    expect(text.startsWith(n['0'])).toBe(true);
    expect(text).toContain('SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007');
    expect(text).toContain('5) The Font Software, modified or unmodified, in part or in whole,');
  });

  it.each(HOUSE)('$file: every advance is the one the stroke layout gives', (h) => {
    const font = house[h.key];
    const o = outlines[`${h.file}.otf`];
    for (const [ch, strokes] of Object.entries(font.glyphs)) {
      let want: number;
      if (font.adv) want = font.adv[ch];
      else {
        const xs = strokes.flatMap((s) => pts(s).map((p) => p[0]));
        const [l, r] = font.sb?.[ch] ?? [font.side ?? 0, font.side ?? 0];
        want = Math.max(...xs) - Math.min(...xs) + font.nib + l + r;
      }
      expect([ch, o.glyphs[ch].adv]).toEqual([ch, want]);
    }
  });

  it.each(HOUSE)('$file: for every character, the swept strokes coincide with the built outline at 200 px (IoU ≥ 0.98)', (h) => {
    const font = house[h.key];
    const o = outlines[`${h.file}.woff2`];
    const chars = Object.keys(font.glyphs);
    const CW = 1500, CH = 2200, BASE = 1650, COLS = 8, SCALE = 0.2;
    const rows = Math.ceil(chars.length / COLS);
    const W = CW * COLS, H = CH * rows;
    let built = '', swept = '';
    chars.forEach((ch, i) => {
      const ox = (i % COLS) * CW + 250, oy = Math.floor(i / COLS) * CH + BASE;
      built += `<path transform="translate(${ox} ${oy}) scale(1 -1)" d="${o.glyphs[ch].d}"/>`;
      swept += sweptSvg(font, ch, ox, oy);
    });
    const svg = (body: string) => `<svg xmlns="http://www.w3.org/2000/svg" width="${W * SCALE}" height="${H * SCALE}" viewBox="0 0 ${W} ${H}"><g fill="#000">${body}</g></svg>`;
    const dir = mkdtempSync(join(tmpdir(), 'house-iou-'));
    try {
      const A = render(svg(built), dir, 'built');
      const B = render(svg(swept), dir, 'swept');
      const cw = CW * SCALE, chh = CH * SCALE;
      const scores: Record<string, number> = {};
      chars.forEach((ch, i) => {
        const x0 = (i % COLS) * cw, y0 = Math.floor(i / COLS) * chh;
        // Intersection over union of the two renderings' coverage (anti-aliased alpha).
        let inter = 0, uni = 0;
        for (let y = y0; y < y0 + chh; y++) for (let x = x0; x < x0 + cw; x++) {
          const a = A.a[y * A.w + x], b = B.a[y * B.w + x];
          inter += Math.min(a, b);
          uni += Math.max(a, b);
        }
        scores[ch] = uni ? inter / uni : 0;
      });
      if (process.env.HOUSE_IOU_DEBUG) console.log(h.key, JSON.stringify(scores));
      const low = Object.entries(scores).filter(([, v]) => !(v >= 0.98));
      expect(low).toEqual([]);
    } finally {
      if (!process.env.HOUSE_IOU_DEBUG) rmSync(dir, { recursive: true, force: true });
    }
  }, 120000);

  it('regenerating gives byte-identical files', () => {
    const dir = mkdtempSync(join(tmpdir(), 'house-gen-'));
    try {
      execFileSync(process.execPath, [resolve(__dirname, 'generate.mjs'), '--out', dir], { stdio: 'pipe' });
      const files = [...HOUSE.flatMap((h) => FORMATS.map((f) => `public/app/${h.file}.${f}`)), 'shared/house/glyphs.js', 'shared/house/nib.js', 'shared/house/textura.js'];
      for (const f of files) {
        expect(existsSync(join(dir, f)), f).toBe(true);
        expect(Buffer.compare(readFileSync(join(dir, f)), readFileSync(join(ROOT, f))), f).toBe(0);
      }
    } finally {
      if (!process.env.HOUSE_IOU_DEBUG) rmSync(dir, { recursive: true, force: true });
    }
  }, 120000);
});
