import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Window } from 'happy-dom';
import { describe, expect, it } from 'vitest';
import { contoursToPolys } from '../glyphs/contours';
import { createGlyphEngine, totalArea, type Outline, type ProjectLike } from '../glyphs/index';
import {
  MSG_LEFT_OUT, MSG_NO_SHAPES, MSG_ONLY_LINES, MSG_ONLY_TEXT, MSG_UNREADABLE, arcToCubics, cpFromFileName, cpFromText,
  createSvgReader, drawingTemplate, parsePath, placeDrawing, readSvg, type SvgDomParser,
} from './index';
import { hasRsvg, inkMask, iou, pathData } from './raster-check';
import { flatten } from './read';

const parser = new new Window().DOMParser() as unknown as SvgDomParser;
const fixture = (name: string): string => readFileSync(join(__dirname, 'fixtures', name), 'utf8');
const svg = (body: string, attrs = 'viewBox="0 0 1000 1000"'): string => `<svg xmlns="http://www.w3.org/2000/svg" ${attrs}>${body}</svg>`;
const read = (text: string) => readSvg(text, parser);
const shoelace = (pts: [number, number][]): number => {
  let a = 0;
  for (let i = 0, j = pts.length - 1; i < pts.length; j = i++) a += pts[j][0] * pts[i][1] - pts[i][0] * pts[j][1];
  return a / 2;
};
const outlineArea = (o: Outline | null): number => (o ? totalArea(contoursToPolys(o.subs, 16)) : 0);

describe('path data', () => {
  it.each([
    ['M0 0 L10 0 L10 10 Z', 1, 2],
    ['m0,0 10,0 0,10z m20 0 h10 v10 h-10 z', 2, 5],
    ['M0 0h10v10H0V0', 1, 4],
    ['M1e1-5.5.5.5L0 0', 1, 2],
    ['M0 0 C0 10 10 10 10 0 S20 -10 20 0 Q30 10 40 0 T60 0 Z', 1, 4],
    ['M0 0 L10 0 Z L5 5 Z', 2, 2],
    ['M0 0', 0, 0],
  ])('%s reads to %s sub-paths with %s segments', (d, subs, segs) => {
    const r = parsePath(d);
    expect(r).toHaveLength(subs);
    expect(r.reduce((n, s) => n + s.segs.length, 0)).toBe(segs);
  });

  it('reflects the previous control point for S and T only after the same family', () => {
    const [sp] = parsePath('M0 0 C0 10 10 10 10 0 S20 -10 20 0 L30 0 S40 10 50 0 Q60 10 70 0 T90 0');
    const s1 = sp.segs[1] as { c1x: number; c1y: number };
    expect([s1.c1x, s1.c1y]).toEqual([10, -10]);
    const s2 = sp.segs[3] as { c1x: number; c1y: number };
    expect([s2.c1x, s2.c1y]).toEqual([30, 0]);
    const t = sp.segs[5] as { cx: number; cy: number };
    expect([t.cx, t.cy]).toEqual([80, -10]);
  });

  it.each([
    ['M0 0 L10', 'bad number'],
    ['M0 0 A10 10 0 2 0 10 10', 'bad flag'],
    ['10 10 L20 20', 'no command'],
    ['M0 0 X10 10', 'unknown command X'],
  ])('%s fails with "%s"', (d, msg) => {
    expect(() => parsePath(d)).toThrow(msg);
  });

  it('reads compact arc flags', () => {
    const [sp] = parsePath('M0 0a10 10 0 1110 0');
    expect(sp.segs.length).toBeGreaterThan(0);
    expect(sp.segs[sp.segs.length - 1]).toMatchObject({ x: 10, y: 0 });
  });

  it('turns arcs into cubics of at most 90 degrees that lie on the ellipse', () => {
    expect(arcToCubics(100, 0, 100, 100, 0, 0, 1, -100, 0.0001).length).toBe(2);
    expect(arcToCubics(100, 0, 100, 100, 0, 1, 1, -100, 0.0001).length).toBe(3);
    const full = parsePath('M100 0 A100 100 0 1 1 -100 0 A100 100 0 1 1 100 0 Z');
    const pts = flatten({ x: full[0].x, y: full[0].y, segs: full[0].segs }, 16);
    for (const [x, y] of pts) expect(Math.hypot(x, y)).toBeCloseTo(100, 0);
    expect(Math.abs(shoelace(pts))).toBeCloseTo(Math.PI * 100 * 100, -2);
    expect(arcToCubics(0, 0, 10, 10, 0, 0, 1, 0, 0)).toEqual([]);
    expect(arcToCubics(0, 0, 0, 10, 0, 0, 1, 50, 0)).toEqual([{ t: 'L', x: 50, y: 0 }]);
    // radii too small are scaled up: a half circle through both ends
    const half = arcToCubics(0, 0, 1, 1, 0, 0, 1, 200, 0);
    const hp = flatten({ x: 0, y: 0, segs: half }, 16);
    for (const [x, y] of hp) expect(Math.hypot(x - 100, y)).toBeCloseTo(100, 0);
  });
});

describe('reading SVG', () => {
  it.each([
    ['not xml <<<', MSG_UNREADABLE],
    ['<html><body>hi</body></html>', MSG_UNREADABLE],
    [fixture('stroke-only.svg'), MSG_ONLY_LINES],
    [svg('<text x="0" y="10">A</text>'), MSG_ONLY_TEXT],
    [svg('<rect width="0" height="10"/><circle r="0"/><polygon points="0,0 1,1"/>'), MSG_NO_SHAPES],
    [svg('<g id="guides"><rect width="10" height="10"/></g>'), MSG_NO_SHAPES],
    [svg('<rect width="10" height="10" fill-opacity="0" stroke="#000"/>'), MSG_ONLY_LINES],
  ])('refuses %#', (text, msg) => {
    expect(() => read(text)).toThrow(msg);
  });

  it('reads the view box, else the size, else none', () => {
    expect(read(svg('<rect width="10" height="10"/>', 'viewBox="5 6 100 200" width="1" height="1"')).viewBox).toEqual({ x: 5, y: 6, w: 100, h: 200 });
    expect(read(svg('<rect width="10" height="10"/>', 'viewBox="0 0 0 10" width="30px" height="40"')).viewBox).toEqual({ x: 0, y: 0, w: 30, h: 40 });
    expect(read(svg('<rect width="10" height="10"/>', '')).viewBox).toBeNull();
  });

  it('carries transforms and fills, counts open sub-paths and warns about what it left out', () => {
    const r = read(fixture('group-fill.svg'));
    expect(r.contours).toHaveLength(4);
    expect(r.open).toBe(0);
    expect(r.warning).toBe(MSG_LEFT_OUT);
    expect(r.bounds).toEqual({ xMin: 100, yMin: 100, xMax: 400, yMax: 700 });
    const open = read(svg('<path d="M0 0 L100 0 L100 100"/><path d="M200 0h10v10z"/>'));
    expect(open.open).toBe(1);
    expect(open.warning).toBe('');
    const t = read(svg('<g transform="translate(100 50)"><rect width="10" height="10" transform="scale(2)"/></g>'));
    expect(t.bounds).toEqual({ xMin: 100, yMin: 50, xMax: 120, yMax: 70 });
    const rot = read(svg('<rect x="0" y="0" width="10" height="10" transform="rotate(90 10 10)"/>'));
    expect(rot.bounds.xMin).toBeCloseTo(10);
    expect(rot.bounds.yMin).toBeCloseTo(0);
  });

  it('keeps an even-odd hole a hole, whichever way its sub-paths run', () => {
    const r = read(fixture('evenodd-o.svg'));
    expect(r.contours).toHaveLength(2);
    expect(r.shapes.map((s) => s.rule)).toEqual(['evenodd']);
    // both sub-paths run the same way: only the even-odd rule makes the inner one a hole
    const [outer, inner] = r.contours.map((c) => shoelace(flatten(c, 8)));
    expect(Math.sign(outer)).toBe(Math.sign(inner));
    const o = placeDrawing(r, 0x4f, {}, { place: 'template', m: { asc: 800, cap: 700, x: 500, desc: 0 } });
    const ring = Math.PI * (220 * 320 - 100 * 200);
    expect(Math.abs(outlineArea(o) / ring - 1)).toBeLessThan(0.01);
  });

  it('unites each shape with itself so opposite windings of separate shapes do not cancel', () => {
    const r = read(svg('<path d="M0 0H100V100H0Z"/><path d="M50 0V100H150V0Z"/>'));
    const o = placeDrawing(r, 0x41, {}, { place: 'template', m: { asc: 1000, desc: 0 } });
    expect(outlineArea(o)).toBeCloseTo(150 * 100, -1);
    expect(o?.subs).toHaveLength(1);
  });

  it('reads use references and class fills from the style element; a white background cuts nothing', () => {
    const r = read(fixture('app-export.svg'));
    expect(r.contours.length).toBe(6);
    expect(r.shapes.map((s) => s.cut)).toEqual([true, false, false, false, false, false]);
    expect(r.bounds.xMin).toBeCloseTo(80, 2);
    expect(r.bounds.yMin).toBeCloseTo(50, 2);
    expect(r.bounds.xMax).toBeCloseTo(420, 2);
    expect(r.bounds.yMax).toBeCloseTo(650, 2);
  });
});

describe('placing drawings', () => {
  const project: ProjectLike = { m: { asc: 800, cap: 700, x: 500, desc: -200 }, side: 50, place: 'template' };
  const onTemplate = svg('<rect x="300" y="100" width="100" height="700"/>', 'viewBox="0 0 1000 1000"');

  it('lands a template drawing exactly on the lines and fits one without a view box', () => {
    const t = placeDrawing(read(onTemplate), 0x49, {}, project) as Outline;
    expect([t.bottom, t.top, t.mode, t.kind, t.lsb, t.adv]).toEqual([0, 700, 'template', 'drawn', 50, 200]);
    const noBox = svg('<rect x="300" y="100" width="100" height="700"/>', '');
    const f = placeDrawing(read(noBox), 0x61, {}, project) as Outline;
    expect([f.bottom, f.top, f.mode]).toEqual([0, 500, 'fit']);
    const g = placeDrawing(read(noBox), 0x67, {}, project) as Outline;
    expect([g.bottom, g.top]).toEqual([-200, 500]);
    const comma = placeDrawing(read(noBox), 0x2c, { rsb: 10 }, project) as Outline;
    expect(comma.bottom).toBe(-110);
    expect(comma.top).toBeCloseTo(-110 + 0.26 * 700, 0);
    expect(comma.rsb).toBe(10);
    const own = placeDrawing(read(onTemplate), 0x49, { place: 'fit', bottom: 'desc', top: 'asc', size: 0.5, raise: 20 }, project) as Outline;
    expect([own.bottom, own.top, own.mode]).toEqual([-180, 320, 'fit']);
  });

  it('feeds the outline engine: status, parse errors and style drawings', () => {
    const reader = createSvgReader(parser);
    const p: ProjectLike = {
      ...project, auto: true,
      glyphs: { '73': { svg: onTemplate }, '66': { svg: '<svg' }, '101': { svg: fixture('evenodd-o.svg') }, '180': { svg: onTemplate } },
    };
    const eng = createGlyphEngine(p, { drawing: reader.drawingOutline });
    expect(eng.status(73)).toBe('drawn');
    expect(eng.outlineOf(73)?.top).toBe(700);
    expect(eng.status(66)).toBe('broken');
    expect(reader.drawingOutline('66', 66, { svg: '<svg' }, p).error).toBe(MSG_UNREADABLE);
    expect(eng.outlineOf(66)).toBeNull();
    expect(eng.status(0xe9)).toBe('built');
  });
});

describe('code points from names and text', () => {
  it.each([
    ['A.svg', 0x41], ['A_.svg', 0x41], ['uni0041.svg', 0x41], ['upper-a.svg', 0x41], ['glyph-A.svg', 0x41], ['a_upper.svg', null],
    ['a-upper.svg', 0x41], ['Acap.SVG', 0x41], ['uc_b.svg', 0x42], ['cap b.svg', 0x42],
    ['a.svg', 0x61], ['lc-a.svg', 0x61], ['a-lower.svg', 0x61], ['small_Q.svg', 0x71], ['Qlc.svg', 0x71],
    ['comma.svg', 0x2c], ['eacute_.svg', 0xc9], ['Eacute.svg', 0xc9], ['eacute.svg', 0xe9], ['EACUTE.svg', 0xe9], ['dash.svg', 0x2d],
    ['u+1F600.svg', 0x1f600], ['char_é.svg', 0xe9], ['letter ß.svg', 0xdf], ['ß_.svg', 0xdf],
    ['uniFFFFFF.svg', null], ['uniD800.svg', null], ['u110000.svg', null], ['nonsense.svg', null], ['.svg', null],
  ])('%s → %s', (name, cp) => {
    expect(cpFromFileName(name)).toBe(cp);
  });

  it('finds a project’s own glyph names', () => {
    expect(cpFromFileName('myLogo.svg', { names: { '57344': 'myLogo' } })).toBe(0xe000);
  });

  it.each([
    ['A', 0x41], ['é', 0xe9], ['😀', 0x1f600], ['U+00E9', 0xe9], ['0x0041', 0x41], ['0x41', null], ['uni0041', 0x41], ['u1F600', 0x1f600], ['0041', 0x41],
    ['0020', null], ['U+110000', null], ['UD800', null], ['AB', null], ['', null], ['U+12', null],
  ])('typed %s → %s', (text, cp) => {
    expect(cpFromText(text)).toBe(cp);
  });
});

describe('drawing template', () => {
  it('is a frame of the font’s lines with guides the reader ignores', () => {
    const t = drawingTemplate({ m: { asc: 800, cap: 700, x: 500, desc: -200 } });
    const doc = parser.parseFromString(t, 'image/svg+xml');
    const root = doc.documentElement;
    expect([root.getAttribute('width'), root.getAttribute('height'), root.getAttribute('viewBox')]).toEqual(['1000', '1000', '0 0 1000 1000']);
    const lines = Array.from(doc.getElementsByTagName('line')).map((l) => [l.getAttribute('y1'), l.getAttribute('stroke-width')]);
    expect(lines).toEqual([['0', '1'], ['100', '1'], ['300', '1'], ['800', '2'], ['1000', '1']]);
    expect(doc.getElementsByTagName('text')[3].getAttribute('y')).toBe('794');
    expect(() => read(t)).toThrow(MSG_NO_SHAPES);
    // a drawing added to the template lands on the lines
    const drawn = t.replace('</svg>', '<rect x="100" y="100" width="80" height="700"/></svg>');
    const o = placeDrawing(read(drawn), 0x49, {}, { m: { asc: 800, cap: 700, x: 500, desc: -200 } }) as Outline;
    expect([o.bottom, o.top, o.mode]).toEqual([0, 700, 'template']);
  });
});

describe('reads to the contour the drawing shows (rsvg-convert)', () => {
  it('has rsvg-convert to compare with', () => expect(hasRsvg()).toBe(true));

  it.each(['letter-transforms.svg', 'group-fill.svg', 'evenodd-o.svg', 'arcs.svg', 'app-export.svg'])('%s', (name) => {
    const text = fixture(name);
    const r = read(text);
    const vb = r.viewBox as { x: number; y: number; w: number; h: number };
    const proj: ProjectLike = { m: { asc: vb.h, cap: vb.h, x: vb.h / 2, desc: 0 }, place: 'template' };
    const o = placeDrawing(r, 0x41, { lsb: 0, rsb: 0 }, proj) as Outline;
    const d = pathData(o.subs, (x, y) => [x + r.bounds.xMin, vb.y + (vb.h - y)]);
    const ours = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${vb.x} ${vb.y} ${vb.w} ${vb.h}"><path d="${d}"/></svg>`;
    const W = 400, H = Math.round((400 * vb.h) / vb.w);
    const score = iou(inkMask(text, W, H), inkMask(ours, W, H));
    expect(score).toBeGreaterThanOrEqual(0.98);
  });
});
