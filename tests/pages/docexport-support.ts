// Shared by the export page tests: the fixture page, its bundle, the
// validators and a small PNG reader for comparing pictures.
import type { Page } from '@playwright/test';
import { readFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { fixtureBundle } from './fixtures/doc-export/bundle';

export const FIXTURE_URL = '/app/doc-export-fixture.html';
const fixtureHtml = readFileSync(fileURLToPath(new URL('./fixtures/doc-export/page.html', import.meta.url)), 'utf8');

/** Opens the fixture page (served by the test beside the application's pages) and builds it. */
export async function openFixture(page: Page, opts: { zoom?: number; house?: Record<string, string>; before?: () => void } = {}) {
  await page.route(`**${FIXTURE_URL}`, (route) => route.fulfill({ contentType: 'text/html; charset=utf-8', body: fixtureHtml }));
  await page.goto(FIXTURE_URL);
  const { js, css } = await fixtureBundle();
  if (opts.house) await page.evaluate((h) => Object.assign(window, { KERNWELL_HOUSE: h }), opts.house);
  await page.addStyleTag({ content: css });
  await page.addScriptTag({ content: js });
  await page.waitForFunction(() => '__dx' in window && 'PimDocExport' in window);
}

export function workDir(): string {
  return mkdtempSync(join(tmpdir(), 'kernwell-docexport-'));
}

export function run(cmd: string, args: string[]): { status: number | null; out: string } {
  const r = spawnSync(cmd, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  return { status: r.status, out: `${r.stdout ?? ''}${r.stderr ?? ''}` };
}

export function write(dir: string, name: string, b64: string): string {
  const p = join(dir, name);
  writeFileSync(p, Buffer.from(b64, 'base64'));
  return p;
}

export interface Picture {
  w: number;
  h: number;
  /** RGBA, 4 bytes a pixel. */
  px: Uint8Array;
}

/** Reads an 8-bit, non-interlaced PNG (grey, RGB, grey with alpha or RGBA). */
export function readPng(bytes: Uint8Array): Picture {
  const dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let at = 8;
  let w = 0, h = 0, type = 0, depth = 0, interlace = 0;
  const idat: Uint8Array[] = [];
  while (at < bytes.length) {
    const len = dv.getUint32(at);
    const name = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    const data = bytes.subarray(at + 8, at + 8 + len);
    if (name === 'IHDR') {
      const d = new DataView(data.buffer, data.byteOffset, data.byteLength);
      w = d.getUint32(0);
      h = d.getUint32(4);
      depth = data[8];
      type = data[9];
      interlace = data[12];
    } else if (name === 'IDAT') idat.push(data);
    else if (name === 'IEND') break;
    at += 12 + len;
  }
  const channels = ({ 0: 1, 2: 3, 4: 2, 6: 4 } as Record<number, number>)[type];
  if (depth !== 8 || !channels || interlace) throw new Error(`unsupported PNG: type ${type}, depth ${depth}, interlace ${interlace}`);
  const raw = inflateSync(Buffer.concat(idat));
  const stride = w * channels;
  const rows = new Uint8Array(h * stride);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const prev = y ? rows.subarray((y - 1) * stride, y * stride) : new Uint8Array(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = src[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 255;
    }
  }
  const px = new Uint8Array(w * h * 4);
  for (let i = 0, j = 0; i < w * h; i++, j += channels) {
    const g = channels <= 2;
    px[i * 4] = rows[j];
    px[i * 4 + 1] = g ? rows[j] : rows[j + 1];
    px[i * 4 + 2] = g ? rows[j] : rows[j + 2];
    px[i * 4 + 3] = channels === 4 ? rows[j + 3] : channels === 2 ? rows[j + 1] : 255;
  }
  return { w, h, px };
}

export interface Diff {
  /** Pixels that no pixel within `reach` of the same place in the other picture comes close to. */
  off: number;
  total: number;
  ratio: number;
}

/**
 * Compares two pictures of one size: a pixel counts as off when no pixel of the
 * other picture within `reach` pixels differs from it by at most `fuzz` in every
 * channel (both ways round), so edges smoothed a little differently pass and a
 * shape out of place does not. Pixels inside `mask` boxes are not counted.
 */
export function compare(a: Picture, b: Picture, { fuzz = 40, reach = 1, mask = [] as { x: number; y: number; w: number; h: number }[] } = {}): Diff {
  if (a.w !== b.w || a.h !== b.h) throw new Error(`sizes differ: ${a.w}×${a.h} and ${b.w}×${b.h}`);
  const masked = new Uint8Array(a.w * a.h);
  for (const m of mask) {
    for (let y = Math.max(0, Math.floor(m.y)); y < Math.min(a.h, Math.ceil(m.y + m.h)); y++)
      for (let x = Math.max(0, Math.floor(m.x)); x < Math.min(a.w, Math.ceil(m.x + m.w)); x++) masked[y * a.w + x] = 1;
  }
  const near = (p: Picture, q: Picture, x: number, y: number) => {
    const i = (y * p.w + x) * 4;
    for (let dy = -reach; dy <= reach; dy++) {
      const yy = y + dy;
      if (yy < 0 || yy >= q.h) continue;
      for (let dx = -reach; dx <= reach; dx++) {
        const xx = x + dx;
        if (xx < 0 || xx >= q.w) continue;
        const j = (yy * q.w + xx) * 4;
        if (Math.abs(p.px[i] - q.px[j]) <= fuzz && Math.abs(p.px[i + 1] - q.px[j + 1]) <= fuzz && Math.abs(p.px[i + 2] - q.px[j + 2]) <= fuzz) return true;
      }
    }
    return false;
  };
  let off = 0;
  let total = 0;
  for (let y = 0; y < a.h; y++) {
    for (let x = 0; x < a.w; x++) {
      if (masked[y * a.w + x]) continue;
      total++;
      if (!near(a, b, x, y) || !near(b, a, x, y)) off++;
    }
  }
  return { off, total, ratio: off / Math.max(1, total) };
}

/** Dark pixels (ink) in a box of a picture. */
export function inkIn(p: Picture, box: { x: number; y: number; w: number; h: number }): number {
  let n = 0;
  for (let y = Math.max(0, Math.floor(box.y)); y < Math.min(p.h, Math.ceil(box.y + box.h)); y++)
    for (let x = Math.max(0, Math.floor(box.x)); x < Math.min(p.w, Math.ceil(box.x + box.w)); x++) {
      const i = (y * p.w + x) * 4;
      if (p.px[i] + p.px[i + 1] + p.px[i + 2] < 300) n++;
    }
  return n;
}
