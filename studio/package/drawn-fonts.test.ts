// A family made of real-world drawings (white counters, clip paths, nested viewports, style
// sheets, transparent fills, a trailing path error, an icon-sized circle, millimetres, a
// long thin underscore, a drawing out of range), a non-ASCII family and glyph name, and an
// out-of-range kerning value: every file of its package passes OTS, fontTools and fontmake.
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { Window } from 'happy-dom';
import * as opentype from 'opentype.js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newProject } from '../../shared/library/project';
import type { FontProject } from '../../shared/library/types';
import type { Serialiser } from '../builder/types';
import { createGlyphEngine } from '../glyphs';
import type { ProjectLike } from '../glyphs/types';
import { createSvgReader, type SvgDomParser } from '../svg/index';
import { fontProblems } from './font-check';
import { buildPackage, type FontPackage } from './package';

const FIXTURES = join(__dirname, '../../tests/pages/fixtures/pipeline');
const fixture = (name: string): string => readFileSync(join(FIXTURES, name), 'utf8');
const cp = (s: string): number => s.codePointAt(0) as number;
const brotli = (d: Uint8Array): Uint8Array => new Uint8Array(brotliCompressSync(d, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }));
const FAR = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect width="10" height="10"/><rect y="20" width="30010" height="10"/></svg>';

export function drawnProject(name: string): FontProject {
  const p = newProject();
  p.name = name;
  p.sets = {};
  p.place = 'template';
  p.glyphs = {
    [cp('O')]: { svg: fixture('white-counter-o.svg') },
    [cp('C')]: { svg: fixture('clip-path.svg') },
    [cp('L')]: { svg: fixture('nested-svg.svg') },
    [cp('T')]: { svg: fixture('style-type-selector.svg') },
    [cp('I')]: { svg: fixture('transparent-fill.svg') },
    [cp('D')]: { svg: fixture('trailing-error.svg') },
    [cp('o')]: { svg: fixture('icon-circle.svg') },
    [cp('M')]: { svg: fixture('width-20mm.svg') },
    [cp('_')]: { svg: fixture('underscore-line.svg') },
    [cp('X')]: { svg: FAR },
    [cp('Æ')]: { hand: [{ tool: 'pen', size: 80, pts: [[0, 0], [300, 700], [600, 0]] }] },
  };
  p.names = { [cp('Æ')]: 'Æsc' };
  p.kern = [{ a: cp('O'), b: cp('C'), v: -40000 }, { a: cp('L'), b: cp('T'), v: -60 }];
  p.fam = { base: 400, weights: [400, 700], italic: false, slant: 0, delta: {} };
  p.fmt = { ttf: true, web: true, ufo: true, hint: true };
  return p;
}

const parser = new new Window().DOMParser() as unknown as SvgDomParser;
let dir = '';
let pkg: FontPackage;

beforeAll(async () => {
  const p = drawnProject('Ñandú Test');
  const reader = createSvgReader(parser);
  const engine = createGlyphEngine(p as unknown as ProjectLike, { drawing: reader.drawingOutline });
  pkg = await buildPackage(p, { engine, serialiser: opentype as unknown as Serialiser, brotli, pause: async () => {} });
  dir = mkdtempSync(join(tmpdir(), 'kernwell-drawn-'));
  for (const f of pkg.files) {
    mkdirSync(dirname(join(dir, f.name)), { recursive: true });
    writeFileSync(join(dir, f.name), f.data as Uint8Array | string);
  }
}, 60000);

afterAll(() => {
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const fileText = (suffix: string): string => {
  const f = pkg.files.find((x) => x.name.endsWith(suffix));
  if (!f) throw new Error('no file ' + suffix);
  return typeof f.data === 'string' ? f.data : new TextDecoder().decode(f.data as Uint8Array);
};

describe('a family of real-world drawings', () => {
  it('passes ots-sanitize, fontTools and fontmake in every format', () => {
    const kinds = new Set(pkg.files.map((f) => f.name.replace(/^.*\.(otf|ttf|woff2?|ufo)\/?.*$/, '$1')));
    for (const k of ['otf', 'ttf', 'woff', 'woff2', 'ufo']) expect(kinds).toContain(k);
    expect(fontProblems(pkg.files)).toEqual([]);
  }, 240000);

  it('writes the glyphs as drawn: in range, cut-outs as counters, out-of-range drawings left out', () => {
    const fonts = pkg.files.filter((f) => /Regular\.(otf|ttf)$/.test(f.name)).map((f) => join(dir, f.name));
    expect(fonts).toHaveLength(2);
    const script = join(dir, 'glyphs.py');
    writeFileSync(script, `
import sys, json
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
out = []
for path in sys.argv[1:]:
    f = TTFont(path)
    gs = f.getGlyphSet()
    cmap = f.getBestCmap()
    def box(n):
        p = BoundsPen(gs); gs[n].draw(p); return [round(v) for v in p.bounds]
    def contours(n):
        r = RecordingPen(); gs[n].draw(r); return sum(1 for op, _ in r.value if op == 'closePath')
    kern = None
    for lk in f['GPOS'].table.LookupList.Lookup:
        for st in lk.SubTable:
            st = getattr(st, 'ExtSubTable', st)
            for first, ps in zip(st.Coverage.glyphs, st.PairSet):
                for rec in ps.PairValueRecord:
                    if (first, rec.SecondGlyph) == ('O', 'C'): kern = rec.Value1.XAdvance
    out.append({'underscore': box(cmap[0x5f]), 'head': [f['head'].xMin, f['head'].xMax], 'X': 0x58 in cmap, 'O': contours('O'),
                'ae': cmap.get(0xc6), 'order': f.getGlyphOrder(), 'kern': kern, 'M': box('M')})
print(json.dumps(out))
`);
    const res = JSON.parse(execFileSync('/usr/bin/python3', [script, ...fonts], { encoding: 'utf8' })) as {
      underscore: number[]; head: number[]; X: boolean; O: number; ae: string; order: string[]; kern: number; M: number[];
    }[];
    for (const r of res) {
      expect(r.underscore[0]).toBeGreaterThanOrEqual(0);
      expect(r.underscore[2]).toBeGreaterThan(15000);
      expect(r.underscore[2]).toBeLessThanOrEqual(16383);
      expect(r.head[0]).toBeGreaterThanOrEqual(-16384);
      expect(r.X).toBe(false);
      expect(r.O).toBe(2);
      expect(r.ae).toBe('AEsc');
      expect(r.kern).toBe(-32768);
      // 60 of 75.59 user units tall in a 1000-unit frame
      expect(r.M[3] - r.M[1]).toBeCloseTo(794, -1);
    }
  });

  it('names the glyph and clamps the kerning alike in the UFO', () => {
    expect(fileText('Regular.ufo/glyphs/contents.plist')).toContain('<key>AEsc</key>');
    expect(fileText('Regular.ufo/kerning.plist')).toContain('<integer>-32768</integer>');
    expect(fileText('Regular.ufo/kerning.plist')).not.toContain('-40000');
    const info = fileText('Regular.ufo/fontinfo.plist');
    expect(info).toContain('<key>postscriptFullName</key>\n\t<string>Nandu Test Regular</string>');
    expect(info).toContain('<string>Ñandú Test</string>');
  });
});
