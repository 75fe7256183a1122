// Test support: renders SVG with rsvg-convert and compares coverage masks.
import { execFileSync } from 'node:child_process';
import { inflateSync } from 'node:zlib';
import type { Contour } from '../glyphs/types';

export function hasRsvg(): boolean {
  try {
    execFileSync('rsvg-convert', ['--version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

/** Decodes an 8-bit RGBA, non-interlaced PNG (what rsvg-convert writes). */
export function decodePng(buf: Buffer): { w: number; h: number; rgba: Uint8Array } {
  let pos = 8, w = 0, h = 0, depth = 0, type = 0;
  const idat: Buffer[] = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') { w = data.readUInt32BE(0); h = data.readUInt32BE(4); depth = data[8]; type = data[9]; }
    else if (kind === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  if (depth !== 8 || (type !== 6 && type !== 2)) throw new Error(`unexpected PNG form ${depth}/${type}`);
  const raw = inflateSync(Buffer.concat(idat));
  const bpp = type === 6 ? 4 : 3, stride = w * bpp;
  const out = new Uint8Array(h * stride);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? out[y * stride + x - bpp] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? out[(y - 1) * stride + x - bpp] : 0;
      let v = src[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  if (bpp === 4) return { w, h, rgba: out };
  const rgba = new Uint8Array(w * h * 4);
  for (let i = 0; i < w * h; i++) {
    rgba[i * 4] = out[i * 3]; rgba[i * 4 + 1] = out[i * 3 + 1]; rgba[i * 4 + 2] = out[i * 3 + 2]; rgba[i * 4 + 3] = 255;
  }
  return { w, h, rgba };
}

/** Ink mask of an SVG: dark, opaque pixels. */
export function inkMask(svg: string, w: number, h: number): Uint8Array {
  const png = execFileSync('rsvg-convert', ['-w', String(w), '-h', String(h), '-f', 'png'], { input: svg, maxBuffer: 1 << 26 });
  const { rgba, w: pw, h: ph } = decodePng(png);
  const mask = new Uint8Array(pw * ph);
  for (let i = 0; i < pw * ph; i++) {
    const r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2], a = rgba[i * 4 + 3] / 255;
    const dark = 1 - (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
    mask[i] = a * dark > 0.5 ? 1 : 0;
  }
  return mask;
}

export function iou(a: Uint8Array, b: Uint8Array): number {
  let inter = 0, uni = 0;
  for (let i = 0; i < a.length; i++) {
    if (a[i] && b[i]) inter++;
    if (a[i] || b[i]) uni++;
  }
  return uni ? inter / uni : 1;
}

/** Contours as SVG path data. */
export function pathData(subs: Contour[], f: (x: number, y: number) => [number, number] = (x, y) => [x, y]): string {
  const n = (v: number): string => String(Math.round(v * 1000) / 1000);
  const pt = (x: number, y: number): string => { const [a, b] = f(x, y); return `${n(a)} ${n(b)}`; };
  return subs.map((c) => 'M' + pt(c.x, c.y) + c.segs.map((s) => {
    if (s.t === 'Q') return 'Q' + pt(s.cx, s.cy) + ' ' + pt(s.x, s.y);
    if (s.t === 'C') return 'C' + pt(s.c1x, s.c1y) + ' ' + pt(s.c2x, s.c2y) + ' ' + pt(s.x, s.y);
    return 'L' + pt(s.x, s.y);
  }).join('') + 'Z').join('');
}
