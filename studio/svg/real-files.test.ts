// Drawings as people really have them, read to what rsvg-convert draws of them: faint and
// near-white paint as paper, strokes of filled shapes as ink (white ones cutting),
// self-intersecting even-odd paths, masks, descendant selectors, switch, invisible
// leftovers far outside the frame, and damaged path data told in the page's words.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { contoursToPolys } from '../glyphs/contours';
import { totalArea, type Outline, type ProjectLike } from '../glyphs/index';
import { MSG_LEFT_OUT, MSG_ONLY_FAINT, createSvgReader, faintWarning, pathDataMessage, placeDrawing, readSvg } from './index';
import { hasRsvg, inkMask, iou, pathData } from './raster-check';
import { dashLine } from './stroke';

const FIXTURES = join(__dirname, '../../tests/pages/fixtures/drawings');
const fixture = (name: string): string => readFileSync(join(FIXTURES, name), 'utf8');
const svg = (body: string, attrs = 'viewBox="0 0 1000 1000"'): string => `<svg xmlns="http://www.w3.org/2000/svg" ${attrs}>${body}</svg>`;

/** The drawing placed on a frame 1000 units high (from the ascender at 1000 to the descender at 0). */
function placed(text: string): { o: Outline; vb: { x: number; y: number; w: number; h: number }; x0: number } {
  const r = readSvg(text);
  const vb = r.viewBox as { x: number; y: number; w: number; h: number };
  const proj: ProjectLike = { m: { asc: 1000, cap: 700, x: 500, desc: 0 }, place: 'template' };
  return { o: placeDrawing(r, 0x41, { lsb: 0, rsb: 0 }, proj) as Outline, vb, x0: r.bounds.xMin };
}

/** How much the placed outline and rsvg-convert's picture of the file overlap. */
function overlap(text: string): number {
  const { o, vb, x0 } = placed(text);
  const s = 1000 / vb.h;
  const d = pathData(o.subs, (x, y) => [x0 + x / s, vb.y + (1000 - y) / s]);
  const ours = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${vb.x} ${vb.y} ${vb.w} ${vb.h}"><path d="${d}"/></svg>`;
  const W = 400, H = Math.round((400 * vb.h) / vb.w);
  return iou(inkMask(text, W, H), inkMask(ours, W, H));
}

const areaOf = (o: Outline): number => totalArea(contoursToPolys(o.subs, 16));

describe('drawings as people have them, against what rsvg-convert draws', () => {
  it('has rsvg-convert to compare with', () => expect(hasRsvg()).toBe(true));

  it.each([
    ['faint-shadow.svg', faintWarning(3)],
    ['stroked.svg', ''],
    ['evenodd-star.svg', ''],
    ['mask.svg', ''],
    ['selectors.svg', ''],
    ['switch.svg', ''],
    ['leftovers.svg', ''],
  ])('%s reads to what is drawn (warning: %j)', (name, warning) => {
    const text = fixture(name);
    expect(readSvg(text).warning).toBe(warning);
    expect(overlap(text)).toBeGreaterThanOrEqual(0.98);
  });
});

describe('faint ink', () => {
  it('leaves out paint under half opaque through its groups, and near-white paint, as paper', () => {
    const { o } = placed(fixture('faint-shadow.svg'));
    // the letter alone: no shadow, no background square, no see-through bar
    expect(o.xMax - o.xMin).toBe(400);
    expect([Math.round(o.bottom), Math.round(o.top)]).toEqual([150, 880]);
  });

  it.each([
    ['<circle cx="500" cy="500" r="300" opacity="0.1"/>'],
    ['<g opacity="0.6"><g opacity="0.6"><rect width="900" height="900"/></g></g>'],
    ['<rect width="900" height="900" fill="rgba(0,0,0,0.3)"/>'],
    ['<rect width="900" height="900" fill="#000" fill-opacity="40%"/>'],
  ])('refuses a drawing that is all faint, saying why: %s', (body) => {
    expect(() => readSvg(svg(body))).toThrow(MSG_ONLY_FAINT);
  });

  it.each([['#fefefe'], ['#f5f5f5'], ['whitesmoke'], ['hsl(0, 0%, 97%)']])('%s paints paper: it cuts the ink beneath', (colour) => {
    const o = placed(svg(`<rect width="400" height="400"/><rect x="100" y="100" width="200" height="200" fill="${colour}"/>`)).o;
    expect(areaOf(o)).toBeCloseTo(400 * 400 - 200 * 200, -1);
  });
});

describe('strokes of filled shapes', () => {
  it('widens a filled circle by its stroke', () => {
    const o = placed(svg('<circle cx="500" cy="500" r="30" stroke="#000" stroke-width="20"/>')).o;
    expect(o.xMax - o.xMin).toBe(80);
    expect(areaOf(o) / (Math.PI * 40 * 40)).toBeCloseTo(1, 2);
  });

  it('outlines a stroke in its own user space, as a transform stretches it', () => {
    const o = placed(svg('<rect x="100" y="100" width="100" height="100" stroke="#000" stroke-width="10" transform="scale(3 1)"/>')).o;
    // 10 units wide across x become 30, along y stay 10
    expect(o.xMax - o.xMin).toBe(330);
    expect(Math.round(o.top - o.bottom)).toBe(110);
  });

  it('puts a stroke beneath its fill when paint-order says so, and a white stroke cuts', () => {
    const under = placed(svg('<rect x="100" y="100" width="300" height="300" fill="#fff" stroke="#000" stroke-width="40" paint-order="stroke"/>')).o;
    // only the outer half of the stroke shows around the white fill
    expect(areaOf(under)).toBeCloseTo(340 * 340 - 300 * 300, -1);
    const cut = placed(svg('<rect x="100" y="100" width="300" height="300" stroke="#fff" stroke-width="40"/>')).o;
    expect(areaOf(cut)).toBeCloseTo(260 * 260, -1);
  });

  it('cuts dashes along a line from their offset, joining across a gap of nothing', () => {
    const line = { pts: [[0, 0], [100, 0]] as [number, number][], closed: false };
    expect(dashLine(line, [30, 20], 0).map((d) => [d[0][0], d[d.length - 1][0]])).toEqual([[0, 30], [50, 80]]);
    expect(dashLine(line, [30, 20], 40).map((d) => [d[0][0], d[d.length - 1][0]])).toEqual([[10, 40], [60, 90]]);
    expect(dashLine(line, [30, 0], 0).map((d) => [d[0][0], d[d.length - 1][0]])).toEqual([[0, 100]]);
  });

  it('keeps a stroke that does not scale as wide as written', () => {
    const o = placed(svg('<rect x="10" y="10" width="30" height="30" stroke="#000" stroke-width="20" vector-effect="non-scaling-stroke" transform="scale(10)"/>')).o;
    expect(o.xMax - o.xMin).toBe(320);
  });

  it.each([
    ['a line without a fill', '<circle cx="500" cy="500" r="100" fill="none" stroke="#000" stroke-width="20"/>'],
    ['markers on a path', '<defs><marker id="m"><path d="M0 0h5v5z"/></marker></defs><path d="M600 600h100v100z" marker-end="url(#m)"/>'],
  ])('says so when %s is left out', (_what, body) => {
    expect(readSvg(svg('<rect width="100" height="100"/>' + body)).warning).toBe(MSG_LEFT_OUT);
  });
});

describe('smaller faults', () => {
  it('leaves the centre of a self-intersecting even-odd star empty', () => {
    const o = placed(fixture('evenodd-star.svg')).o;
    // the same star with the non-zero rule fills its centre
    const full = placed(fixture('evenodd-star.svg').replace(' fill-rule="evenodd"', '')).o;
    expect(areaOf(full) - areaOf(o)).toBeGreaterThan(50000);
  });

  it('draws the first child of a switch whose conditions hold, by extension and by language', () => {
    const lang = ((globalThis as { navigator?: { language?: string } }).navigator?.language || 'en').split('-')[0];
    const r = readSvg(svg(`<switch><rect width="900" height="900" systemLanguage="zz"/><g requiredExtensions=""><rect width="800" height="800"/></g>`
      + `<rect x="100" y="100" width="200" height="200" systemLanguage="${lang}-XX, fr"/><rect width="700" height="700"/></switch>`));
    expect(r.bounds).toEqual({ xMin: 100, yMin: 100, xMax: 300, yMax: 300 });
  });

  it('reads an icon whose invisible leftovers lie far outside its frame', () => {
    const reader = createSvgReader();
    const r = reader.drawingOutline('A', 0x41, { svg: fixture('leftovers.svg') }, { m: { asc: 800, cap: 700, x: 500, desc: -200 }, place: 'template' });
    expect(r.error).toBeUndefined();
    expect(r.outline?.subs).toHaveLength(2);
  });

  it.each([
    ['10 10 L 90 90', 'no command'],
    ['M10 10 L 90', 'bad number'],
    ['M10 10 A 5 5 0 2 0 20 20', 'bad flag'],
    ['M10 10 X 20 20', 'unknown command X'],
  ])('tells what is wrong with damaged path data in the page\'s words: %s', (d, error) => {
    const message = pathDataMessage(error);
    expect(() => readSvg(svg(`<path d="${d}"/>`))).toThrow(message);
    expect(message).not.toContain(error);
  });
});
