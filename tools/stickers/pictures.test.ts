// The committed sticker pictures and drawings, checked by the real tools: every
// WebP passes webpinfo and decodes (dwebp) at the size it states, no two look
// alike, and every drawing is well-formed XML (xmllint) that librsvg renders.
import { execFile, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { LIST } from '../../shared/stickers/list';

const run = promisify(execFile);
const DIR = resolve(import.meta.dirname, '../../public/stickers');
const file = (key: string): string => join(DIR, `${key}.webp`);
/** Pictures must differ in at least this share of their pixels (at 100 by 100, a channel apart by more than 40): 50 of 10000. */
const FLOOR = 0.005;
const SMALL = 100;
const APART = 40;

/** A PAM image's size and pixels. */
function readPam(buf: Buffer): { w: number; h: number; depth: number; px: Buffer } {
  const end = buf.indexOf('ENDHDR\n');
  const head = buf.subarray(0, end).toString('latin1');
  const num = (k: string): number => Number(new RegExp(`${k} (\\d+)`).exec(head)![1]);
  return { w: num('WIDTH'), h: num('HEIGHT'), depth: num('DEPTH'), px: buf.subarray(end + 7) };
}

/** RGB over white, averaged down to 100 by 100. */
function small(p: { w: number; h: number; depth: number; px: Buffer }): Float32Array {
  const out = new Float32Array(SMALL * SMALL * 3);
  const bx = p.w / SMALL;
  const by = p.h / SMALL;
  for (let y = 0; y < p.h; y++) {
    for (let x = 0; x < p.w; x++) {
      const i = (y * p.w + x) * p.depth;
      const a = p.depth === 4 ? p.px[i + 3] / 255 : 1;
      const o = (Math.floor(y / by) * SMALL + Math.floor(x / bx)) * 3;
      for (let c = 0; c < 3; c++) out[o + c] += (p.px[i + c] * a + 255 * (1 - a)) / (bx * by);
    }
  }
  return out;
}

describe('the sticker pictures', () => {
  const decoded = new Map<string, Float32Array>();
  const sizes = new Map<string, [number, number]>();
  const stated = new Map<string, [number, number]>();

  beforeAll(async () => {
    const info = execFileSync('webpinfo', LIST.map((s) => file(s.key)), { encoding: 'utf8', maxBuffer: 1 << 24 });
    for (const part of info.split(/^File: /m).slice(1)) {
      const name = /([^/]+)\.webp/.exec(part)![1];
      const c = /Canvas size (\d+) x (\d+)/.exec(part) ?? /Width: (\d+)\s+Height: (\d+)/.exec(part);
      if (c) stated.set(name, [Number(c[1]), Number(c[2])]);
    }
    const keys = LIST.map((s) => s.key);
    const worker = async (): Promise<void> => {
      for (let key = keys.shift(); key; key = keys.shift()) {
        const { stdout } = await run('dwebp', ['-quiet', '-pam', file(key), '-o', '-'], { encoding: 'buffer', maxBuffer: 1 << 24 });
        const pam = readPam(stdout as unknown as Buffer);
        sizes.set(key, [pam.w, pam.h]);
        decoded.set(key, small(pam));
      }
    };
    await Promise.all([worker(), worker()]);
  }, 300_000);

  test('all 213 pass webpinfo and decode at the size they state, square and sharp at 200 CSS pixels on a 2x screen', () => {
    expect(stated.size).toBe(213);
    for (const s of LIST) {
      expect(sizes.get(s.key), s.key).toEqual(stated.get(s.key));
      const [w, h] = sizes.get(s.key)!;
      expect(w, s.key).toBe(h);
      expect(w, s.key).toBeGreaterThanOrEqual(400);
    }
  });

  test('no two are alike', () => {
    const keys = LIST.map((s) => s.key);
    let closest = { d: Infinity, pair: '' };
    for (let i = 0; i < keys.length; i++) {
      const a = decoded.get(keys[i])!;
      for (let j = i + 1; j < keys.length; j++) {
        const b = decoded.get(keys[j])!;
        let apart = 0;
        for (let k = 0; k < a.length; k += 3) {
          if (Math.abs(a[k] - b[k]) > APART || Math.abs(a[k + 1] - b[k + 1]) > APART || Math.abs(a[k + 2] - b[k + 2]) > APART) apart++;
        }
        const d = apart / (a.length / 3);
        if (d < closest.d) closest = { d, pair: `${keys[i]} and ${keys[j]}` };
      }
    }
    expect(closest.d, `closest: ${closest.pair}`).toBeGreaterThan(FLOOR);
  });
});

describe('the sticker drawings', () => {
  const tmp = mkdtempSync(join(tmpdir(), 'kernwell-stk-test-'));
  afterAll(() => rmSync(tmp, { recursive: true, force: true }));

  test('one for every sticker; each is well-formed and renders with librsvg', () => {
    const all = JSON.parse(readFileSync(join(DIR, 'stk.json'), 'utf8')) as Record<string, string>;
    expect(Object.keys(all)).toEqual(LIST.map((s) => s.key));
    const files = LIST.map((s) => {
      const f = join(tmp, `${s.key}.svg`);
      writeFileSync(f, all[s.key]);
      expect(all[s.key], s.key).not.toMatch(/<script|<text|href="(?!#)/);
      return f;
    });
    execFileSync('xmllint', ['--noout', ...files], { stdio: 'pipe' });
    // One librsvg run over all of them, a page each: any drawing it cannot render fails it.
    execFileSync('rsvg-convert', ['-f', 'pdf', '-o', join(tmp, 'all.pdf'), ...files], { stdio: 'pipe' });
    const pages = execFileSync('pdfinfo', [join(tmp, 'all.pdf')], { encoding: 'utf8' });
    expect(/Pages:\s+(\d+)/.exec(pages)![1]).toBe('213');
  }, 120_000);
});
