// The whole family through the real consumers: OTS, fontTools, the WOFF2 reference
// decoder, fontTools' UFO reader, HarfBuzz and unzip.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import * as opentype from 'opentype.js';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { createGlyphEngine } from '../glyphs';
import type { GlyphEngine, GlyphKey, Outline } from '../glyphs/types';
import { buildPackage, type FontPackage } from '../package/package';
import { CURVED, familyProject } from './test-family';
import type { Serialiser } from './types';
import { buildStyle } from './build';
import { readTables } from './sfnt';
import type { FontProject } from '../../shared/library/types';
import type { Style } from '../glyphs/types';

const buildStyleFor = (p: FontProject, engine: GlyphEngine, st: Style): Uint8Array => buildStyle({ project: p, engine, serialiser: ot }, st).otf;
const readTablesOf = (font: Uint8Array): Map<string, Uint8Array> => readTables(font).tables;

const PY = '/usr/bin/python3';
const ot = opentype as unknown as Serialiser;
const brotli = (d: Uint8Array): Uint8Array => new Uint8Array(brotliCompressSync(d, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }));

/** The real engine, with the capital O given true curves (cubics and quadratics). */
function curvedEngine(base: GlyphEngine): GlyphEngine {
  const curved = (o: Outline | null): Outline | null => (o ? { ...o, subs: CURVED, adv: 520, xMin: 20, xMax: 480, lsb: 20, rsb: 40 } : o);
  return {
    ...base,
    outlineOf: (k: GlyphKey) => (k === 0x4f ? curved(base.outlineOf(k)) : base.outlineOf(k)),
    outlineIn: (k: GlyphKey, s: string, ig?: boolean) => (k === 0x4f ? curved(base.outlineIn(k, s, ig)) : base.outlineIn(k, s, ig)),
  };
}

let dir = '';
let pkg: FontPackage;
let plain: FontPackage;
const out = (name: string): string => join(dir, 'pkg', name);
const fontsOf = (ext: string): string[] => pkg.files.filter((f) => f.name.endsWith(ext)).map((f) => out(f.name));

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'kernwell-fonts-'));
  const p = familyProject();
  const engine = curvedEngine(createGlyphEngine(p as never));
  pkg = await buildPackage(p, { engine, serialiser: ot, brotli, pause: async () => {} });
  plain = await buildPackage(p, { engine, serialiser: ot, brotli: null, pause: async () => {} });
  for (const f of pkg.files) {
    mkdirSync(dirname(out(f.name)), { recursive: true });
    writeFileSync(out(f.name), f.data as Uint8Array | string);
  }
  mkdirSync(join(dir, 'plain'));
  for (const f of plain.files) if (f.name.endsWith('.woff2')) writeFileSync(join(dir, 'plain', f.name.split('/').pop() as string), f.data as Uint8Array);
  writeFileSync(join(dir, pkg.name), new Uint8Array(await pkg.blob.arrayBuffer()));
});

afterAll(() => {
  if (dir) rmSync(dir, { recursive: true, force: true });
});

function ots(file: string): { ok: boolean; text: string } {
  const r = spawnSync('ots-sanitize', [file, join(dir, 'sanitized')], { encoding: 'utf8' });
  return { ok: r.status === 0, text: (r.stdout + r.stderr).trim() };
}

function python(script: string, args: string[]): unknown {
  const file = join(dir, 'check.py');
  writeFileSync(file, script);
  return JSON.parse(execFileSync(PY, [file, ...args], { encoding: 'utf8' }));
}

describe('the four-style family', () => {
  it('has every file of the layout', () => {
    const names = pkg.files.map((f) => f.name);
    for (const ps of ['TestHand-Regular', 'TestHand-Italic', 'TestHand-Bold', 'TestHand-BoldItalic']) {
      for (const path of [`Desktop/${ps}.otf`, `Desktop/${ps}.ttf`, `Web/${ps}.woff2`, `Web/${ps}.woff`, `Source/${ps}.ufo/fontinfo.plist`]) {
        expect(names).toContain('TestHand/' + path);
      }
    }
    expect(names).toContain('TestHand/Web/TestHand.css');
    expect(names).toContain('TestHand/How to install.txt');
    expect(pkg.name).toBe('TestHand.zip');
  });

  it.each(['.otf', '.ttf', '.woff', '.woff2'])('every %s passes OTS', (ext) => {
    const files = fontsOf(ext);
    expect(files).toHaveLength(4);
    for (const f of files) expect(ots(f), f).toEqual({ ok: true, text: 'File sanitized successfully!' });
  });

  it('WOFF2 made without the Brotli encoder (stored blocks) passes OTS and decodes', () => {
    for (const f of plain.files.filter((x) => x.name.endsWith('.woff2'))) {
      const file = join(dir, 'plain', f.name.split('/').pop() as string);
      expect(ots(file).ok, file).toBe(true);
      execFileSync('woff2_decompress', [file]);
    }
  });

  it('fontTools decompiles every table and charstring, and its glyph bounds agree with hmtx and head', () => {
    const res = python(`
import sys, json
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
out = []
for path in sys.argv[1:]:
    f = TTFont(path)
    for tag in f.keys():
        f[tag]
    gs = f.getGlyphSet()
    if 'CFF ' in f:
        cff = f['CFF '].cff
        for cs in cff[cff.fontNames[0]].CharStrings.values():
            cs.decompile()
    bad = []
    xs = []
    for name in f.getGlyphOrder():
        pen = BoundsPen(gs)
        gs[name].draw(pen)
        adv, lsb = f['hmtx'][name]
        if pen.bounds:
            xs.append(pen.bounds)
            if round(pen.bounds[0]) != lsb:
                bad.append([name, pen.bounds[0], lsb])
    h = f['head']
    rec = RecordingPen()
    gs['O'].draw(rec)
    curves = sum(1 for op, _ in rec.value if op in ('curveTo', 'qCurveTo'))
    box = [min(b[0] for b in xs), min(b[1] for b in xs), max(b[2] for b in xs), max(b[3] for b in xs)]
    off = max(abs(round(a) - b) for a, b in zip(box, [h.xMin, h.yMin, h.xMax, h.yMax]))
    out.append({'path': path, 'bad': bad, 'headOff': off, 'glyphs': len(f.getGlyphOrder()), 'os2': f['OS/2'].version,
                'fs': f['OS/2'].fsSelection, 'mac': h.macStyle, 'gasp': f['gasp'].version if 'gasp' in f else None, 'curves': curves})
print(json.dumps(out))
`, [...fontsOf('.otf'), ...fontsOf('.ttf')]) as { path: string; bad: unknown[]; headOff: number; glyphs: number; os2: number; fs: number; mac: number; gasp: number | null; curves: number }[];
    expect(res).toHaveLength(8);
    for (const r of res) {
      expect(r.bad, r.path).toEqual([]);
      expect(r.headOff, r.path).toBeLessThanOrEqual(1);
      expect(r.glyphs).toBe(20);
      expect(r.os2).toBe(4);
      expect(r.curves, r.path).toBeGreaterThanOrEqual(4);
      expect(r.fs & 128).toBe(128);
      if (r.path.endsWith('.ttf')) expect(r.gasp).toBe(1);
    }
    const bits = (ps: string): [number, number] => {
      const r = res.find((x) => x.path.endsWith(ps + '.otf')) as { fs: number; mac: number };
      return [r.fs & 0x61, r.mac];
    };
    expect(bits('TestHand-Regular')).toEqual([64, 0]);
    expect(bits('TestHand-Italic')).toEqual([1, 2]);
    expect(bits('TestHand-Bold')).toEqual([32, 1]);
    expect(bits('TestHand-BoldItalic')).toEqual([33, 3]);
  });

  it('woff2_decompress gives back tables identical to the OpenType file', () => {
    const res = python(`
import sys, json, shutil, subprocess
from fontTools.ttLib import TTFont
out = []
for woff2, otf in zip(sys.argv[1::2], sys.argv[2::2]):
    copy = woff2 + '.copy.woff2'
    shutil.copy(woff2, copy)
    subprocess.run(['woff2_decompress', copy], check=True)
    a = TTFont(copy[:-6] + '.ttf').reader
    b = TTFont(otf).reader
    same = sorted(a.keys()) == sorted(b.keys()) and all(a[t] == b[t] for t in b.keys() if t != 'head')
    head = a['head'][:8] + a['head'][12:] == b['head'][:8] + b['head'][12:]
    out.append([same, head])
print(json.dumps(out))
`, pkg.files.filter((f) => f.name.endsWith('.woff2')).flatMap((f) => [out(f.name), out(f.name.replace('/Web/', '/Desktop/').replace(/\.woff2$/, '.otf'))])) as boolean[][];
    expect(res).toEqual([[true, true], [true, true], [true, true], [true, true]]);
  });

  it("fontTools' UFO reader reads every source with validation", () => {
    const ufos = [...new Set(pkg.files.filter((f) => f.name.includes('.ufo/')).map((f) => out(f.name.slice(0, f.name.indexOf('.ufo/') + 4))))];
    const res = python(`
import sys, json
from fontTools.ufoLib import UFOReader
out = []
for path in sys.argv[1:]:
    r = UFOReader(path, validate=True)
    class Info: pass
    info = Info()
    r.readInfo(info, validate=True)
    kern = r.readKerning(validate=True)
    lib = r.readLib(validate=True)
    gs = r.getGlyphSet(validateRead=True)
    class G: pass
    pts = 0
    for name in gs.keys():
        g = G()
        gs.readGlyph(name, g, validate=True)
    out.append({'n': len(gs), 'av': kern.get(('A', 'V')), 'order': lib['public.glyphOrder'][:3],
                'fixed': info.postscriptIsFixedPitch, 'blues': info.postscriptBlueValues, 'style': info.styleMapStyleName})
print(json.dumps(out))
`, ufos) as { n: number; av: number; order: string[]; fixed: boolean; blues: number[]; style: string }[];
    expect(res).toHaveLength(4);
    for (const r of res) {
      expect(r.n).toBe(20);
      expect(r.av).toBe(-80);
      expect(r.order).toEqual(['.notdef', 'space', 'A']);
      expect(r.fixed).toBe(false);
      expect(r.blues.length % 2).toBe(0);
    }
    expect(res.map((r) => r.style).sort()).toEqual(['bold', 'bold italic', 'italic', 'regular']);
  });

  it.each(['.otf', '.ttf'])('HarfBuzz shapes the kerning of AV, the fi ligature and ss01 (%s)', (ext) => {
    for (const font of fontsOf(ext)) {
      const shape = (t: string, features = ''): string =>
        execFileSync('hb-shape', [...(features ? ['--features=' + features] : []), '--no-clusters', font, t], { encoding: 'utf8' }).trim();
      const av = shape('AV');
      const a = /^\[A\+(\d+)\|V\+(\d+)\]$/.exec(av);
      expect(a, av).not.toBeNull();
      const alone = /^\[A\+(\d+)\]$/.exec(shape('A'));
      expect(Number(alone?.[1]) - Number(a?.[1])).toBe(80);
      expect(shape('ÀV')).toMatch(/^\[Agrave\+\d+\|V\+\d+\]$/);
      expect(shape('fi')).toMatch(/^\[f_i\+\d+\]$/);
      expect(shape('o')).toMatch(/^\[o\+\d+\]$/);
      expect(shape('o', 'ss01')).toMatch(/^\[o\.ss01\+\d+\]$/);
      expect(shape('o', 'salt')).toMatch(/^\[o\.ss01\+\d+\]$/);
    }
  });

  it('unzip -t passes on the archive', () => {
    const r = spawnSync('unzip', ['-t', join(dir, pkg.name)], { encoding: 'utf8' });
    expect(r.status).toBe(0);
    expect(r.stdout).toContain('No errors detected');
    const list = execFileSync('unzip', ['-Z1', join(dir, pkg.name)], { encoding: 'utf8' }).trim().split('\n');
    expect(list).toEqual(pkg.files.map((f) => f.name));
    const txt = execFileSync('unzip', ['-p', join(dir, pkg.name), 'TestHand/How to install.txt']);
    expect(txt.equals(readFileSync(out('TestHand/How to install.txt')))).toBe(true);
  });
});

describe('a kerning table too large for 16-bit offsets', () => {
  it('is written as extension lookups that OTS, fontTools and HarfBuzz read', () => {
    const p = familyProject('Many Pairs');
    p.sets = { upper: true, lower: true, digits: true, l1letters: true, exta: true };
    p.fam = { base: 400, weights: [], italic: false, slant: 0, delta: {} };
    p.fmt = { ttf: false, web: false, ufo: false, hint: false };
    p.glyphs = {};
    const cps: number[] = [];
    for (const [a, b] of [[0x41, 0x5a], [0x61, 0x7a], [0x30, 0x39], [0xc0, 0xff], [0x100, 0x17f]]) for (let c = a; c <= b; c++) cps.push(c);
    for (const c of cps) p.glyphs[c] = { hand: [{ tool: 'pen', size: 60, pts: [[0, 0], [200, 500 + (c % 7) * 20]] }] };
    p.kernFam = false;
    p.kern = [];
    for (const a of cps) for (const b of cps) p.kern.push({ a, b, v: -((a * 31 + b) % 97) - 1 });
    const engine = createGlyphEngine(p as never);
    const st = engine.styleList()[0];
    const b = buildStyleFor(p, engine, st);
    const gpos = readTablesOf(b).get('GPOS') as Uint8Array;
    expect(gpos.length).toBeGreaterThan(0x10000);
    const file = join(dir, 'many.otf');
    writeFileSync(file, b);
    expect(ots(file).ok).toBe(true);
    const last = cps[cps.length - 1];
    const pair = String.fromCodePoint(last, last);
    const shaped = execFileSync('hb-shape', ['--no-glyph-names', '--no-clusters', file, pair], { encoding: 'utf8' }).trim();
    const alone = execFileSync('hb-shape', ['--no-glyph-names', '--no-clusters', file, String.fromCodePoint(last)], { encoding: 'utf8' }).trim();
    const adv = (s: string): number => Number(/\+(-?\d+)/.exec(s)?.[1]);
    expect(adv(alone) - adv(shaped)).toBe(((last * 31 + last) % 97) + 1);
    const types = python(`
import sys, json
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
lk = f['GPOS'].table.LookupList.Lookup[0]
print(json.dumps([lk.LookupType, len(lk.SubTable), sum(len(s.ExtSubTable.PairSet) for s in lk.SubTable)]))
`, [file]) as number[];
    expect(types[0]).toBe(9);
    expect(types[1]).toBeGreaterThan(1);
    expect(types[2]).toBe(cps.length);
  });
});
