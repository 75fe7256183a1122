import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, test } from 'vitest';
import type { StrokeFont } from '../house/types';
import { beltSvg, sealSvg } from './art';
import { RANKS, SEALS } from './tables';

import '../house/glyphs.js';

let font: StrokeFont;
beforeAll(() => {
  font = (globalThis as { PIM_GLYPHS?: StrokeFont }).PIM_GLYPHS!;
});

/** Every drawing: each belt, and each seal not yet earned and earned at every tier. */
function drawings(): Array<[string, string]> {
  const out: Array<[string, string]> = RANKS.map((r) => [`belt-${r.id}`, beltSvg(r.id)]);
  for (const s of SEALS) {
    out.push([`seal-${s.id}-not`, sealSvg(s.id, { earned: false }, font)]);
    s.tiers.forEach((_, i) => out.push([`seal-${s.id}-${i + 1}`, sealSvg(s.id, { earned: true, tier: i + 1 }, font)]));
  }
  return out;
}

describe('the art', () => {
  test('every belt and every seal at each tier is well-formed XML and renders', () => {
    const dir = mkdtempSync(join(tmpdir(), 'kernwell-ranks-'));
    const files = drawings().map(([name, svg]) => {
      const f = join(dir, name + '.svg');
      writeFileSync(f, svg);
      return f;
    });
    expect(files.length).toBe(9 + 10 + SEALS.reduce((n, s) => n + s.tiers.length, 0));
    execFileSync('xmllint', ['--noout', ...files]);
    for (const f of files) {
      const png = f.replace(/\.svg$/, '.png');
      execFileSync('rsvg-convert', ['-w', '190', '-o', png, f]);
      const bytes = readFileSync(png);
      expect(bytes.subarray(1, 4).toString()).toBe('PNG');
    }
    if (process.env.KERNWELL_ART_OUT) execFileSync('cp', ['-r', `${dir}/.`, process.env.KERNWELL_ART_OUT]);
  });

  test('each standalone drawing is an image with its label, ink in currentColor', () => {
    const white = beltSvg('white', { cls: 'big' });
    expect(white).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg" viewBox="0 0 380 104" role="img" aria-label="White belt" class="rk-belt big"/);
    expect(sealSvg('master', { earned: true, tier: 2 }, font)).toContain(`aria-label="Master's seal, earned"`);
    expect(sealSvg('spoken', {}, font)).toContain('aria-label="Spoken for, not yet"');
    for (const [, svg] of drawings()) {
      expect(svg).not.toMatch(/#0{3,6}\b|black|white"/);
      expect(svg).toMatch(/currentColor/);
    }
    expect(beltSvg('nope')).toBe('');
    expect(sealSvg('nope')).toBe('');
  });

  test('the degrees are paper stripes across the tip, from x 318 leftwards', () => {
    for (const r of RANKS) {
      const xs = Array.from(beltSvg(r).matchAll(/<rect class="rk-paper" x="(\d+)"/g), (m) => Number(m[1]));
      expect(xs).toEqual(Array.from({ length: r.degree ?? 0 }, (_, i) => 318 - 13 * i));
    }
  });

  test('the fills: a dashed outline, paper, hatching 9 or 4.5 apart, solid ink', () => {
    expect(beltSvg('initiate')).toContain('stroke-dasharray="3 6"');
    expect(beltSvg('white')).toContain('class="rk-band rk-band-l rk-paper"');
    expect(beltSvg('green')).toMatch(/width="9" height="9" patternTransform="rotate\(-38\)"><line[^>]*stroke-width="1.6"/);
    expect(beltSvg('brown')).toMatch(/width="4.5" height="4.5" patternTransform="rotate\(-38\)"><line[^>]*stroke-width="2"/);
    expect(beltSvg('black1')).toContain('fill="currentColor"');
    // Two belts on one page never share a pattern's id.
    const ids = [beltSvg('green'), beltSvg('green')].map((s) => /pattern id="([^"]+)"/.exec(s)![1]);
    expect(ids[0]).not.toBe(ids[1]);
  });

  test('a seal: rings for each tier beyond the first (at most three); not earned, dashed with a faint letter', () => {
    const rings = (svg: string) => (svg.match(/rk-ring/g) ?? []).length;
    expect([1, 2, 3, 4, 9].map((tier) => rings(sealSvg('master', { earned: true, tier }, font)))).toEqual([0, 1, 2, 3, 3]);
    const not = sealSvg('master', { earned: false, tier: 4 }, font);
    expect(rings(not)).toBe(0);
    expect(not).toContain('stroke-dasharray="4 5"');
    expect(not).toMatch(/class="rk-mark" stroke="currentColor" opacity="0.38"/);
    // The letter is drawn from the house strokes, so the drawing needs no font.
    expect(sealSvg('master', { earned: true }, font)).toMatch(/class="rk-mark rk-paper-line"[^>]*d="M[\d.]+ [\d.]+L/);
    expect(sealSvg('master', { earned: true })).not.toContain('<text');
  });
});
