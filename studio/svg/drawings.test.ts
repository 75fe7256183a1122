// Drawings as real files show them: bounded reading, clip paths, nested viewports, style
// sheets, transparent and white fills, physical units, path data up to an error, and
// placement in the font's coordinate range with curves flattened in font units.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Window } from 'happy-dom';
import { describe, expect, it } from 'vitest';
import { area } from '../glyphs/clip';
import { contoursToPolys } from '../glyphs/contours';
import { createGlyphEngine, totalArea, type Outline, type ProjectLike } from '../glyphs/index';
import {
  COORD_MAX, COORD_MIN, MAX_ELEMENTS, MAX_POINTS, MSG_NO_SHAPES, pathDataMessage, MSG_OUT_OF_RANGE, MSG_TOO_MANY_ELEMENTS, MSG_TOO_MANY_POINTS,
  MSG_TOO_MUCH_PATH, createSvgReader, drawingTemplate, placeDrawing, readPathData, readSvg, type SvgDomParser, type SvgParse,
} from './index';
import { hasRsvg, inkMask, iou, pathData } from './raster-check';
import { length, parseColour } from './read';

const parser = new new Window().DOMParser() as unknown as SvgDomParser;
const FIXTURES = join(__dirname, '../../tests/pages/fixtures/pipeline');
const fixture = (name: string): string => readFileSync(join(FIXTURES, name), 'utf8');
const svg = (body: string, attrs = 'viewBox="0 0 1000 1000"'): string => `<svg xmlns="http://www.w3.org/2000/svg" ${attrs}>${body}</svg>`;
const read = (text: string): SvgParse => readSvg(text, parser);
const LINES = { asc: 800, cap: 700, x: 500, desc: -200 };
const project: ProjectLike = { m: LINES, side: 0, place: 'template' };
const place = (text: string, cp = 0x41, p: ProjectLike = project): Outline => placeDrawing(read(text), cp, { lsb: 0, rsb: 0 }, p) as Outline;
const areaOf = (o: Outline): number => totalArea(contoursToPolys(o.subs, 16));
const allPoints = (o: Outline): [number, number][] => o.subs.flatMap((c) => [[c.x, c.y] as [number, number], ...c.segs.map((s) => [s.x, s.y] as [number, number])]);

describe('bounded reading', () => {
  it('refuses a small file whose <use> copies multiply past the element limit', () => {
    const text = fixture('nested-use.svg');
    expect(text.length).toBeLessThan(1200);
    expect(() => read(text)).toThrow(MSG_TOO_MANY_ELEMENTS);
    // one level less stays under the limit and reads
    const smaller = svg('<defs><rect id="r" width="1" height="1"/><g id="a">' + '<use href="#r"/>'.repeat(10) + '</g><g id="b">' + '<use href="#a"/>'.repeat(10) + '</g></defs><use href="#b"/>');
    expect(read(smaller).shapes).toHaveLength(100);
    expect(MAX_ELEMENTS).toBe(20000);
  });

  it.each([
    ['path data', () => svg(`<path d="M0 0${' L1 1'.repeat(850_000)}"/>`), MSG_TOO_MUCH_PATH],
    ['points', () => svg(`<path d="M0 0${'L1 1'.repeat(MAX_POINTS)}"/>`), MSG_TOO_MANY_POINTS],
    ['points counted over every copy', () => svg(`<defs><path id="p" d="M0 0${'L1 1'.repeat(MAX_POINTS / 10)}"/></defs>` + '<use href="#p"/>'.repeat(12)), MSG_TOO_MANY_POINTS],
  ])('refuses too many %s', (_what, make, msg) => {
    expect(() => read(make())).toThrow(msg);
  });

  it('stops reading path data at the point limit', () => {
    const r = readPathData('M0 0 L1 1 L2 2 L3 3', 3);
    expect(r.over).toBe(true);
    expect(readPathData('M0 0 L1 1 L2 2 L3 3', 4).over).toBe(false);
  });
});

describe('path data up to an error', () => {
  it.each([
    ['M0 0 L10 0 L10 10 Z L 5', 'bad number', 1, 2],
    ['M0 0 L10 0 L10 10 X 4', 'unknown command X', 1, 2],
    ['M0 0 C 1 1 2 2', 'bad number', 0, 0],
    ['M0 0 L10 0 A5 5 0 2 1 20 20', 'bad flag', 1, 1],
  ])('%s keeps what precedes "%s"', (d, error, subs, segs) => {
    const r = readPathData(d);
    expect(r.error).toBe(error);
    expect(r.subs).toHaveLength(subs);
    expect(r.subs.reduce((n, s) => n + s.segs.length, 0)).toBe(segs);
  });

  it('draws a file up to a trailing bad command, and refuses only when nothing readable precedes it', () => {
    const r = read(fixture('trailing-error.svg'));
    expect(r.contours).toHaveLength(2);
    const o = place(fixture('trailing-error.svg'));
    expect(areaOf(o) / (600 * 800 - 200 * 400)).toBeCloseTo(1, 2);
    expect(o.subs).toHaveLength(2);
    // what is wrong is said in the page's words, never as the path reader's own
    expect(() => read(svg('<path d="5 5"/>'))).toThrow(pathDataMessage('no command'));
    expect(() => read(svg('<path d="M1 x"/>'))).toThrow(pathDataMessage('bad number'));
    expect(pathDataMessage('bad number')).toMatch(/^The outline data in this file is damaged \(a number is missing or malformed\)/);
    expect(pathDataMessage('unknown command X')).not.toMatch(/unknown command/);
    // a bad path next to a good one draws nothing, as SVG does
    expect(read(svg('<path d="M1 x"/><rect width="5" height="5"/>')).shapes).toHaveLength(1);
  });
});

describe('fills, style sheets and units', () => {
  it.each([
    ['#0000', 0, false], ['#00000000', 0, false], ['rgba(0, 0, 0, 0)', 0, false], ['rgb(10 20 30 / 0%)', 0, false],
    ['transparent', 0, false], ['hsla(0, 0%, 0%, 0)', 0, false], ['#000', 1, false], ['#1d1d1b', 1, false],
    ['#fff', 1, true], ['#FFFFFF', 1, true], ['white', 1, true], ['rgb(100%, 100%, 100%)', 1, true], ['#ffff', 1, true],
    ['#fffe', 238 / 255, true], ['rgba(255,255,255,0.5)', 0.5, true], ['hsl(0, 0%, 100%)', 1, true], ['#fefefe', 1, false],
  ])('%s has alpha %s (white: %s)', (v, a, white) => {
    const c = parseColour(v);
    expect(c?.a).toBeCloseTo(a, 5);
    expect(!!c && c.r >= 255 && c.g >= 255 && c.b >= 255).toBe(white);
  });

  it('leaves transparent colours out of the letter', () => {
    const r = read(fixture('transparent-fill.svg'));
    expect(r.shapes).toHaveLength(1);
    expect(r.bounds).toEqual({ xMin: 300, yMin: 100, xMax: 700, yMax: 900 });
  });

  it('applies type selectors of the style element beside classes, the more specific winning', () => {
    const r = read(fixture('style-type-selector.svg'));
    // the filled path's stroke (1 unit, from the type selector) is ink beside its fill
    expect(r.shapes.map((s) => (s.stroke ? 'stroke' : 'fill'))).toEqual(['fill', 'stroke', 'fill']);
    expect(r.warning).not.toBe('');
    expect([r.bounds.xMin, r.bounds.yMax]).toEqual([100, 900]);
    expect(r.bounds.yMin).toBeCloseTo(99.5, 3);
    expect(r.bounds.xMax).toBeCloseTo(800.5, 3);
    expect(read(svg('<style>rect { fill: none }</style><rect style="fill:#000" width="4" height="4"/>')).shapes).toHaveLength(1);
    expect(() => read(svg('<style>* { fill: none }</style><rect width="4" height="4"/>'))).toThrow(MSG_NO_SHAPES);
  });

  it.each([
    ['20mm', 75.591], ['2cm', 75.591], ['1in', 96], ['72pt', 96], ['6pc', 96], ['30', 30], ['30px', 30], ['50%', 50],
  ])('%s is %s user units', (v, u) => {
    expect(length(v, 100, 0)).toBeCloseTo(u, 3);
  });

  it('reads a size in millimetres without a view box at 96 per inch', () => {
    const r = read(fixture('width-20mm.svg'));
    expect(r.viewBox?.w).toBeCloseTo(75.591, 3);
    expect(r.viewBox?.h).toBeCloseTo(75.591, 3);
    const o = place(fixture('width-20mm.svg'));
    expect(o.top - o.bottom).toBeCloseTo((60 * 1000) / 75.591, 0);
  });
});

describe('clip paths, nested viewports and white cut-outs', () => {
  it('clips shapes by their clip path', () => {
    const r = read(fixture('clip-path.svg'));
    expect(r.clips).toHaveLength(1);
    expect(r.bounds.yMin).toBeCloseTo(100, 1);
    expect(r.bounds.yMax).toBeCloseTo(900, 1);
    const o = place(fixture('clip-path.svg'));
    // half a circle of radius 400 and a bar of 800 by 100 (one font unit per file unit)
    const want = (Math.PI * 400 * 400) / 2 + 800 * 100;
    expect(areaOf(o) / want).toBeCloseTo(1, 2);
    const box = svg('<clipPath id="c" clipPathUnits="objectBoundingBox"><rect width="0.5" height="1"/></clipPath><rect x="100" y="100" width="400" height="400" clip-path="url(#c)"/>');
    expect(read(box).bounds.xMax).toBeCloseTo(300, 1);
  });

  it('places a nested svg by its x, y and view box, and clips it to its viewport', () => {
    const r = read(fixture('nested-svg.svg'));
    expect(r.bounds.xMin).toBeCloseTo(200, 1);
    expect(r.bounds.xMax).toBeCloseTo(800, 1);
    expect(r.bounds.yMin).toBeCloseTo(100, 1);
    expect(r.bounds.yMax).toBeCloseTo(900, 1);
    const o = place(fixture('nested-svg.svg'));
    expect(areaOf(o) / (200 * 800 + 400 * 200 + 200 * 200)).toBeCloseTo(1, 2);
    expect(read(svg('<svg x="10" y="20" overflow="visible"><rect width="2000" height="10"/></svg>')).bounds.xMax).toBe(2010);
  });

  it('cuts white shapes out of the ink beneath them, in paint order', () => {
    const o = place(fixture('white-counter-o.svg'));
    expect(o.subs).toHaveLength(2);
    const signs = contoursToPolys(o.subs, 1).map((p) => Math.sign(area(p)));
    expect(signs.sort()).toEqual([-1, 1]);
    const ring = Math.PI * (300 * 350 - 170 * 230);
    expect(areaOf(o) / ring).toBeCloseTo(1, 2);
    // ink painted over the white comes back; white with no ink beneath stays nothing
    const over = place(svg('<rect width="400" height="400"/><rect x="100" y="100" width="200" height="200" fill="#fff"/><rect x="150" y="150" width="100" height="100"/>'));
    expect(over.subs).toHaveLength(3);
    const alone = read(svg('<rect x="600" width="100" height="100" fill="#fff"/><rect width="400" height="400"/>'));
    expect(alone.bounds.xMax).toBeCloseTo(400, 2);
    expect(() => read(svg('<rect width="400" height="400"/><rect width="400" height="400" fill="white"/>'))).toThrow(MSG_NO_SHAPES);
    expect(() => read(svg('<rect width="400" height="400" fill="white"/>'))).toThrow(MSG_NO_SHAPES);
  });

  it.each([
    'white-counter-o.svg', 'clip-path.svg', 'nested-svg.svg', 'style-type-selector.svg', 'transparent-fill.svg', 'trailing-error.svg', 'icon-circle.svg', 'width-20mm.svg',
  ])('%s builds to what rsvg-convert draws', (name) => {
    expect(hasRsvg()).toBe(true);
    const text = fixture(name);
    const r = read(text);
    const vb = r.viewBox as { x: number; y: number; w: number; h: number };
    const s = (LINES.asc - LINES.desc) / vb.h;
    const o = placeDrawing(r, 0x41, { lsb: 0, rsb: 0 }, project) as Outline;
    const shift = (r.bounds.xMin - vb.x) * s - o.xMin;
    const d = pathData(o.subs, (x, y) => [vb.x + (x + shift) / s, vb.y + (LINES.asc - y) / s]);
    const ours = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${vb.x} ${vb.y} ${vb.w} ${vb.h}"><path d="${d}"/></svg>`;
    const size = 400;
    expect(iou(inkMask(text, size, size), inkMask(ours, size, size))).toBeGreaterThanOrEqual(0.985);
  });
});

describe('placing in font units', () => {
  it('flattens an icon-sized circle within a unit of round', () => {
    const o = place(fixture('icon-circle.svg'));
    const r = (7 * 1000) / 16;
    const cx = o.xMin + r, cy = LINES.asc - 8 * (1000 / 16);
    const pts = allPoints(o);
    expect(pts.length).toBeGreaterThan(40);
    for (let i = 0; i < pts.length; i++) {
      const [x, y] = pts[i], [nx, ny] = pts[(i + 1) % pts.length];
      expect(Math.abs(Math.hypot(x - cx, y - cy) - r)).toBeLessThanOrEqual(1);
      expect(Math.abs(Math.hypot((x + nx) / 2 - cx, (y + ny) / 2 - cy) - r)).toBeLessThanOrEqual(1);
    }
  });

  it('fits a long thin line into the coordinate range instead of wrapping it', () => {
    const o = placeDrawing(read(fixture('underscore-line.svg')), 0x5f, {}, { m: LINES }) as Outline;
    expect(o.mode).toBe('fit');
    for (const [x, y] of allPoints(o)) {
      expect(x).toBeGreaterThanOrEqual(COORD_MIN);
      expect(x).toBeLessThanOrEqual(COORD_MAX);
      expect(y).toBeGreaterThanOrEqual(COORD_MIN);
    }
    expect(o.adv).toBeLessThanOrEqual(COORD_MAX);
    expect(o.xMax - o.xMin).toBeGreaterThan(15000);
  });

  it('marks a drawing that leaves the range even so as needing a fix, and the font leaves it out', () => {
    const far = svg('<rect x="0" y="0" width="10" height="10"/><rect x="0" y="0" width="30010" height="10"/>', 'viewBox="0 0 100 100"');
    const reader = createSvgReader(parser);
    const p: ProjectLike = { ...project, glyphs: { 65: { svg: far }, 66: { svg: fixture('white-counter-o.svg') } } };
    expect(reader.drawingOutline('65', 65, { svg: far }, p)).toMatchObject({ outline: null, error: MSG_OUT_OF_RANGE });
    const eng = createGlyphEngine(p, { drawing: reader.drawingOutline });
    expect(eng.status(65)).toBe('broken');
    expect(eng.status(66)).toBe('drawn');
    expect(eng.inFont([65, 66])).toEqual([66]);
    // coordinates far past any font, or past any number, are refused before any polygon work
    for (const huge of ['1e12', '1e400']) {
      const text = svg(`<rect width="10" height="10"/><path d="M0 20H${huge}v10H0z"/>`, 'viewBox="0 0 100 100"');
      expect(createSvgReader(parser).drawingOutline('h', 65, { svg: text }, p).error).toBe(MSG_OUT_OF_RANGE);
    }
    // a raise that puts even a fitted drawing out of range
    expect(reader.drawingOutline('x', 0x2e, { svg: fixture('icon-circle.svg'), raise: 40000 }, { ...p, place: 'fit' }).error).toBe(MSG_OUT_OF_RANGE);
  });
});

describe('drawing template', () => {
  it('keeps every label inside its frame', () => {
    for (const m of [LINES, { asc: 1000, cap: 700, x: 480, desc: -300 }]) {
      const doc = parser.parseFromString(drawingTemplate({ m }), 'image/svg+xml');
      const h = Number(doc.documentElement.getAttribute('height'));
      const labels = Array.from(doc.getElementsByTagName('text'));
      expect(labels.map((t) => t.textContent)).toEqual(['ascender', 'cap height', 'x-height', 'baseline', 'descender']);
      for (const t of labels) {
        const y = Number(t.getAttribute('y')), size = Number(t.getAttribute('font-size'));
        expect(y - size).toBeGreaterThanOrEqual(0);
        expect(y).toBeLessThanOrEqual(h);
      }
    }
  });
});
