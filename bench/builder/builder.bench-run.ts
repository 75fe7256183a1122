// One unhinted style of about 330 glyphs: our builder against opentype.js writing the
// same glyphs itself (toArrayBuffer), our WOFF2 against woff2_compress on the same
// OpenType file, and our TrueType point count against fontTools' cu2qu at the same
// tolerance. Prints figures and ratios; asserts none.
import { it } from 'vitest';
import * as opentype from 'opentype.js';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { brotliCompressSync, constants } from 'node:zlib';
import { buildStyle } from '../../studio/builder/build';
import type { Serialiser } from '../../studio/builder/types';
import { createGlyphEngine } from '../../studio/glyphs/engine';
import type { Contour, GlyphEngine, GlyphKey, Outline, Seg } from '../../studio/glyphs/types';
import { toTrueType } from '../../studio/package/truetype';
import { toWoff2 } from '../../studio/package/woff';
import { benchProject } from './project';

const ot = opentype as unknown as Serialiser;
const brotliWasm = createRequire(import.meta.url)('brotli-wasm') as { compress(d: Uint8Array, o: { quality: number }): Uint8Array };

/** Smooth cubics through a contour's corners (Catmull-Rom), as a drawing program would keep them. */
function smooth(c: Contour): Contour {
  const p: [number, number][] = [[c.x, c.y], ...c.segs.map((s) => [s.x, s.y] as [number, number])];
  if (p.length > 1 && p[p.length - 1][0] === p[0][0] && p[p.length - 1][1] === p[0][1]) p.pop();
  const n = p.length;
  const segs: Seg[] = [];
  for (let i = 0; i < n; i++) {
    const p0 = p[(i - 1 + n) % n], p1 = p[i], p2 = p[(i + 1) % n], p3 = p[(i + 2) % n];
    segs.push({ t: 'C', c1x: p1[0] + (p2[0] - p0[0]) / 6, c1y: p1[1] + (p2[1] - p0[1]) / 6, c2x: p2[0] - (p3[0] - p1[0]) / 6, c2y: p2[1] - (p3[1] - p1[1]) / 6, x: p2[0], y: p2[1] });
  }
  return { x: p[0][0], y: p[0][1], segs };
}

function curved(base: GlyphEngine): GlyphEngine {
  const cache = new Map<string, Outline | null>();
  const f = (o: Outline | null): Outline | null => (o ? { ...o, subs: o.subs.map(smooth) } : o);
  return {
    ...base,
    outlineIn: (k: GlyphKey, s: string, ig?: boolean) => {
      const key = k + '|' + s + '|' + !!ig;
      if (!cache.has(key)) cache.set(key, f(base.outlineIn(k, s, ig)));
      return cache.get(key) as Outline | null;
    },
  };
}

function median(f: () => void, runs: number): number {
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    f();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

it('builds one style of about 330 glyphs', () => {
  const p = benchProject();
  p.kern = [];
  p.fmt = { ttf: false, web: false, ufo: false, hint: false };
  const engine = curved(createGlyphEngine(p as never));
  const st = engine.styleList()[0];
  const ctx = { project: p, engine, serialiser: ot };
  const first = buildStyle(ctx, st); // fills the outline caches: what follows times the builder alone
  const glyphs = first.glyphs.length;

  const ours = median(() => buildStyle(ctx, st), 15);
  // The peer: opentype.js writing the same glyphs (names, code points, advances, full outlines) itself.
  const peerGlyphs = first.glyphs.map((g) => {
    const path = new opentype.Path();
    for (const c of g.subs) {
      path.moveTo(c.x, c.y);
      for (const s of c.segs) {
        if (s.t === 'L') path.lineTo(s.x, s.y);
        else if (s.t === 'Q') path.quadraticCurveTo(s.cx, s.cy, s.x, s.y);
        else path.curveTo(s.c1x, s.c1y, s.c2x, s.c2y, s.x, s.y);
      }
      path.close();
    }
    return new opentype.Glyph({ name: g.name, unicode: g.unicodes[0], unicodes: g.unicodes, advanceWidth: g.adv, path });
  });
  const peerFont = new opentype.Font({ familyName: 'Bench Hand', styleName: 'Regular', unitsPerEm: 1000, ascender: 800, descender: -200, glyphs: peerGlyphs });
  const peer = median(() => peerFont.toArrayBuffer(), 15);

  const dir = mkdtempSync(join(tmpdir(), 'kernwell-bench-'));
  try {
    const otfPath = join(dir, 'bench.otf');
    writeFileSync(otfPath, first.otf);
    const woff2 = toWoff2(first.otf, (d) => brotliWasm.compress(d, { quality: 11 }));
    // The same stream through Brotli's font mode, which the page's encoder does not offer.
    const fontMode = toWoff2(first.otf, (d) => new Uint8Array(brotliCompressSync(d, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_FONT } })));
    execFileSync('woff2_compress', [otfPath], { stdio: 'ignore' });
    const reference = statSync(join(dir, 'bench.woff2')).size;

    const ttf = toTrueType(first, { hint: false, project: p });
    const ttfPath = join(dir, 'bench.ttf');
    writeFileSync(ttfPath, ttf);
    const script = join(dir, 'points.py');
    writeFileSync(script, `
import sys, json
from fontTools.ttLib import TTFont
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.pens.recordingPen import RecordingPen
otf = TTFont(sys.argv[1]); ttf = TTFont(sys.argv[2])
gs = otf.getGlyphSet()
theirs = 0
for name in otf.getGlyphOrder():
    pen = TTGlyphPen(None)
    gs[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
    g = pen.glyph()
    theirs += g.numberOfContours > 0 and len(g.coordinates) or 0
ours = sum(len(ttf['glyf'][n].coordinates) if ttf['glyf'][n].numberOfContours > 0 else 0 for n in ttf.getGlyphOrder())
print(json.dumps([ours, theirs]))
`);
    const [ourPoints, theirPoints] = JSON.parse(execFileSync('/usr/bin/python3', [script, otfPath, ttfPath], { encoding: 'utf8' })) as number[];
    const lines = [
      `font builder, one unhinted style of ${glyphs} glyphs (curved outlines, ${first.otf.length} bytes)`,
      `  build (ours, whole font)     ${ours.toFixed(2)} ms`,
      `  opentype.js toArrayBuffer    ${peer.toFixed(2)} ms`,
      `  ratio ours / peer            ${(ours / peer).toFixed(3)}`,
      `  WOFF2 (ours, Brotli q11)     ${woff2.length} bytes`,
      `  WOFF2 (Brotli font mode)     ${fontMode.length} bytes (ratio ${(fontMode.length / reference).toFixed(4)})`,
      `  woff2_compress               ${reference} bytes`,
      `  ratio ours / woff2_compress  ${(woff2.length / reference).toFixed(4)}`,
      `  TrueType points (ours)       ${ourPoints}`,
      `  fontTools cu2qu (1 unit)     ${theirPoints}`,
      `  ratio ours / cu2qu           ${(ourPoints / theirPoints).toFixed(3)}`,
    ];
    console.log(lines.join('\n'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
