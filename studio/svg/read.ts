// Reading an SVG text into what it paints: elements, transforms, style sheets, fills and
// strokes, clip paths and masks, nested viewports, shapes to paths. The limits are checked
// before any heavy work; then every painted shape goes through one pass that finds the ink.
import type { Contour, Seg } from '../glyphs/types';
export { flatten, flattenWith } from './flat';
import { computeInk, shapeBox } from './ink';
import { readPathData, type SubPath } from './pathdata';
import { isNearWhite, luminance, parseColour, parseStyle, sheetDeclarations, sheetRules, type Colour } from './style';
import type { Matrix, RegionPart, SvgParse, SvgRegion, SvgShape, StrokeSpec, ViewBox } from './types';
import { allElements, attr, containsEl, parseXml, XmlError, type XmlElement } from './xml';

export { parseColour, type Colour } from './style';
export type { Matrix } from './types';

export const MSG_UNREADABLE = "This file isn't a readable SVG.";
export const MSG_ONLY_LINES = 'This drawing only has lines, not filled shapes. Outline the strokes in your drawing app, then add it again.';
export const MSG_ONLY_TEXT = 'This drawing only has live text. Convert the text to outlines, then add it again.';
export const MSG_NO_SHAPES = 'No filled shapes were found in this SVG.';
export const MSG_LEFT_OUT = 'Some lines or text in this file were left out. Only filled shapes become part of the letter.';
export const MSG_ONLY_FAINT = 'Everything in this drawing is too faint to be ink (less than half opaque, or nearly white). Draw it in a solid dark colour, then add it again.';
/** The warning about faint shapes left out, for n of them. */
export const faintWarning = (n: number): string => `${n === 1 ? '1 faint shape was' : `${n} faint shapes were`} left out (less than half opaque, or nearly white).`;
export const MSG_STROKES_LEFT_OUT = 'Some dashed strokes have too many dashes to outline and were left out.';

/** What a damaged path says to people, by what the path reader found. */
export function pathDataMessage(error: string): string {
  const what = error === 'bad flag'
    ? 'an arc has a flag other than 0 or 1'
    : error === 'bad number'
      ? 'a number is missing or malformed'
      : 'it holds a letter that is not a drawing command';
  return `The outline data in this file is damaged (${what}), so nothing could be drawn from it. Export the drawing again from your drawing app, then add it again.`;
}

/** Elements a drawing may have, counting every copy that `<use>` makes: far above any real drawing. */
export const MAX_ELEMENTS = 20000;
/** Characters of path data a drawing may have, counting every copy. */
export const MAX_PATH_DATA = 4_000_000;
/** Points (segment ends and control points) a drawing may have, counting every copy. */
export const MAX_POINTS = 200_000;

export const MSG_TOO_MANY_ELEMENTS = 'This drawing has too many shapes to read (more than 20,000, counting every repeated copy). Simplify it in your drawing app, then add it again.';
export const MSG_TOO_MUCH_PATH = 'This drawing has too much outline data to read (more than 4 million characters). Simplify it in your drawing app, then add it again.';
export const MSG_TOO_MANY_POINTS = 'This drawing has too many points to read (more than 200,000). Simplify it in your drawing app, then add it again.';

const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

export function multiply(m: Matrix, n: Matrix): Matrix {
  return [
    m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
  ];
}

/** Parses a transform attribute (matrix, translate, scale, rotate with centre, skewX, skewY). */
export function parseTransform(text: string | null): Matrix {
  let m: Matrix = IDENTITY;
  if (!text) return m;
  const re = /(matrix|translate|scale|rotate|skewX|skewY)\s*\(([^)]*)\)/g;
  let hit: RegExpExecArray | null;
  while ((hit = re.exec(text))) {
    const a = (hit[2].match(/[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/g) ?? []).map(Number);
    let t: Matrix = IDENTITY;
    const rad = (v: number): number => (v * Math.PI) / 180;
    switch (hit[1]) {
      case 'matrix': if (a.length >= 6) t = [a[0], a[1], a[2], a[3], a[4], a[5]]; break;
      case 'translate': t = [1, 0, 0, 1, a[0] ?? 0, a[1] ?? 0]; break;
      case 'scale': t = [a[0] ?? 1, 0, 0, a[1] ?? a[0] ?? 1, 0, 0]; break;
      case 'rotate': {
        const r = rad(a[0] ?? 0), c = Math.cos(r), s = Math.sin(r);
        t = [c, s, -s, c, 0, 0];
        if (a.length >= 3) t = multiply(multiply([1, 0, 0, 1, a[1], a[2]], t), [1, 0, 0, 1, -a[1], -a[2]]);
        break;
      }
      case 'skewX': t = [1, 0, Math.tan(rad(a[0] ?? 0)), 1, 0, 0]; break;
      case 'skewY': t = [1, Math.tan(rad(a[0] ?? 0)), 0, 1, 0, 0]; break;
    }
    m = multiply(m, t);
  }
  return m;
}

/** Elements never painted, skipped with everything inside (a symbol still shows through `<use>`). */
const SKIP = new Set([
  'defs', 'clipPath', 'mask', 'symbol', 'metadata', 'title', 'desc', 'style', 'pattern',
  'linearGradient', 'radialGradient', 'marker', 'filter', 'script', 'foreignObject', 'image',
]);
const WALK = new Set(['g', 'a']);
const SHAPES = new Set(['path', 'rect', 'circle', 'ellipse', 'polygon', 'polyline', 'line']);
/** What a switch may choose among: elements that render. */
const SWITCH_CHOICES = new Set(['g', 'a', 'svg', 'use', 'switch', 'text', 'foreignObject', 'image', ...SHAPES]);

/** A CSS length in user units: px, mm, cm, in, pt, pc at 96 per inch; em and ex at 16 px; % of ref. */
export function length(v: string | null | undefined, ref: number, d: number): number {
  if (v == null) return d;
  const m = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)\s*(px|mm|cm|in|pt|pc|em|ex|%)?\s*$/i.exec(v);
  if (!m) {
    const x = parseFloat(v);
    return Number.isFinite(x) ? x : d;
  }
  const x = parseFloat(m[1]);
  switch ((m[2] ?? '').toLowerCase()) {
    case 'mm': return (x * 96) / 25.4;
    case 'cm': return (x * 96) / 2.54;
    case 'in': return x * 96;
    case 'pt': return (x * 96) / 72;
    case 'pc': return x * 16;
    case 'em': return x * 16;
    case 'ex': return x * 8;
    case '%': return (x / 100) * ref;
    default: return x;
  }
}

function fmt(v: number): string {
  return String(+v.toFixed(6));
}

/**
 * A basic shape as path data, or null when it draws nothing. A polyline is closed for its
 * fill and left open for its stroke; a line only has a stroke.
 */
export function shapeToPath(el: XmlElement, vw = 100, vh = 100, forStroke = false): string | null {
  const tag = el.localName;
  const a = (k: string): string | null => attr(el, k);
  const diag = Math.sqrt((vw * vw + vh * vh) / 2);
  const num = (v: string | null, ref = diag): number => length(v, ref, 0);
  if (tag === 'path') return a('d') ?? '';
  if (tag === 'line') {
    if (!forStroke) return null;
    return `M${fmt(num(a('x1'), vw))} ${fmt(num(a('y1'), vh))}L${fmt(num(a('x2'), vw))} ${fmt(num(a('y2'), vh))}`;
  }
  if (tag === 'rect') {
    const x = num(a('x'), vw), y = num(a('y'), vh), w = num(a('width'), vw), h = num(a('height'), vh);
    if (!(w > 0) || !(h > 0)) return null;
    const rxa = a('rx'), rya = a('ry');
    let rx = rxa != null && rxa !== 'auto' ? num(rxa, vw) : NaN;
    let ry = rya != null && rya !== 'auto' ? num(rya, vh) : NaN;
    if (Number.isNaN(rx)) rx = Number.isNaN(ry) ? 0 : ry;
    if (Number.isNaN(ry)) ry = rx;
    rx = Math.min(Math.max(0, rx), w / 2);
    ry = Math.min(Math.max(0, ry), h / 2);
    if (rx > 0 && ry > 0) {
      const f = fmt;
      return `M${f(x + rx)} ${f(y)}H${f(x + w - rx)}A${f(rx)} ${f(ry)} 0 0 1 ${f(x + w)} ${f(y + ry)}V${f(y + h - ry)}`
        + `A${f(rx)} ${f(ry)} 0 0 1 ${f(x + w - rx)} ${f(y + h)}H${f(x + rx)}A${f(rx)} ${f(ry)} 0 0 1 ${f(x)} ${f(y + h - ry)}`
        + `V${f(y + ry)}A${f(rx)} ${f(ry)} 0 0 1 ${f(x + rx)} ${f(y)}Z`;
    }
    return `M${fmt(x)} ${fmt(y)}H${fmt(x + w)}V${fmt(y + h)}H${fmt(x)}Z`;
  }
  if (tag === 'circle' || tag === 'ellipse') {
    const cx = num(a('cx'), vw), cy = num(a('cy'), vh);
    const rx = tag === 'circle' ? num(a('r')) : num(a('rx'), vw);
    const ry = tag === 'circle' ? num(a('r')) : num(a('ry'), vh);
    if (!(rx > 0) || !(ry > 0)) return null;
    return `M${fmt(cx - rx)} ${fmt(cy)}A${fmt(rx)} ${fmt(ry)} 0 1 0 ${fmt(cx + rx)} ${fmt(cy)}A${fmt(rx)} ${fmt(ry)} 0 1 0 ${fmt(cx - rx)} ${fmt(cy)}Z`;
  }
  const nums = (a('points') ?? '').match(/[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/g) ?? [];
  const pts: string[] = [];
  for (let i = 0; i + 1 < nums.length; i += 2) pts.push(`${nums[i]} ${nums[i + 1]}`);
  if (pts.length < (forStroke ? 2 : 3)) return null;
  return 'M' + pts.join('L') + (tag === 'polygon' || !forStroke ? 'Z' : '');
}

function apply(m: Matrix, x: number, y: number): [number, number] {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

export function transformSub(sp: { x: number; y: number; segs: Seg[] }, m: Matrix): Contour {
  const [x, y] = apply(m, sp.x, sp.y);
  const segs = sp.segs.map((s): Seg => {
    const [nx, ny] = apply(m, s.x, s.y);
    if (s.t === 'Q') { const [cx, cy] = apply(m, s.cx, s.cy); return { t: 'Q', cx, cy, x: nx, y: ny }; }
    if (s.t === 'C') {
      const [c1x, c1y] = apply(m, s.c1x, s.c1y);
      const [c2x, c2y] = apply(m, s.c2x, s.c2y);
      return { t: 'C', c1x, c1y, c2x, c2y, x: nx, y: ny };
    }
    return { t: 'L', x: nx, y: ny };
  });
  return { x, y, segs };
}

function closeContour(c: Contour): Contour {
  const last = c.segs[c.segs.length - 1];
  if (!last || last.x !== c.x || last.y !== c.y) return { x: c.x, y: c.y, segs: [...c.segs, { t: 'L', x: c.x, y: c.y }] };
  return c;
}

/** The view box mapped into a viewport (x, y, w, h) by preserveAspectRatio. */
function viewBoxMatrix(vb: ViewBox, x: number, y: number, w: number, h: number, par: string | null): Matrix {
  const p = (par ?? '').trim().split(/\s+/);
  const align = p[0] || 'xMidYMid';
  let sx = w / vb.w, sy = h / vb.h;
  if (align !== 'none') {
    const s = p[1] === 'slice' ? Math.max(sx, sy) : Math.min(sx, sy);
    sx = sy = s;
  }
  let tx = x - vb.x * sx, ty = y - vb.y * sy;
  if (align !== 'none') {
    const fx = /xMid/.test(align) ? 0.5 : /xMax/.test(align) ? 1 : 0;
    const fy = /YMid/.test(align) ? 0.5 : /YMax/.test(align) ? 1 : 0;
    tx += (w - vb.w * sx) * fx;
    ty += (h - vb.h * sy) * fy;
  }
  return [sx, 0, 0, sy, tx, ty];
}

function readViewBox(el: XmlElement): ViewBox | null {
  const vb = (attr(el, 'viewBox') ?? '').trim().split(/[\s,]+/).map(Number);
  return vb.length === 4 && vb.every(Number.isFinite) && vb[2] > 0 && vb[3] > 0 ? { x: vb[0], y: vb[1], w: vb[2], h: vb[3] } : null;
}

function rectContour(m: Matrix, x: number, y: number, w: number, h: number): Contour {
  return transformSub({ x, y, segs: [{ t: 'L', x: x + w, y }, { t: 'L', x: x + w, y: y + h }, { t: 'L', x, y: y + h }, { t: 'L', x, y }] }, m);
}

/** The painting state an element hands its children. */
interface Ctx {
  m: Matrix;
  fill: string;
  rule: string;
  fillOpacity: number;
  /** Group and element opacity multiplied down the tree. */
  opacity: number;
  stroke: string;
  strokeOpacity: number;
  strokeWidth: string;
  join: string;
  cap: string;
  miter: string;
  dashes: string;
  dashOffset: string;
  paintOrder: string;
  color: string;
  visible: boolean;
  /** Markers (arrowheads and the like) are drawn on the shape's vertices. */
  markers: boolean;
  clips: number[];
  /** The viewport's width and height in user units, for percentages. */
  vw: number;
  vh: number;
  clipRule: string;
  /** A referencing use element's width and height, for the symbol or svg it shows. */
  useW?: string;
  useH?: string;
}

const num = (v: string | null | undefined, d = 0): number => {
  if (v == null) return d;
  const x = parseFloat(v);
  return Number.isFinite(x) ? x : d;
};
const unit = (v: number): number => Math.max(0, Math.min(1, v));
/** An opacity: a number or a percentage, 0 to 1. */
const opacityOf = (v: string | null, d: number): number => {
  if (v == null || v.trim() === '' || v.trim() === 'inherit') return d;
  const t = v.trim();
  return unit(t.endsWith('%') ? num(t) / 100 : num(t, 1));
};

/** How a paint reads: ink, paper (near white, it cuts), faint (left out), or nothing at all. */
type PaintKind = 'ink' | 'cut' | 'faint' | 'none';

/** The user's language for systemLanguage tests. */
function userLanguage(): string {
  const nav = (globalThis as { navigator?: { language?: string } }).navigator;
  return (nav?.language || 'en').toLowerCase();
}

/** Reads an SVG text into what it paints; throws an Error whose message is meant for people. */
export function readSvg(text: string, _parser?: unknown): SvgParse {
  let root: XmlElement;
  try {
    root = parseXml(String(text ?? ''));
  } catch (e) {
    if (e instanceof XmlError) throw new Error(MSG_UNREADABLE);
    throw e;
  }
  if (root.localName !== 'svg') throw new Error(MSG_UNREADABLE);

  let viewBox: ViewBox | null = readViewBox(root);
  if (!viewBox) {
    const w = length(attr(root, 'width'), 0, NaN), h = length(attr(root, 'height'), 0, NaN);
    if (w > 0 && h > 0) viewBox = { x: 0, y: 0, w, h };
  }

  const elements = allElements(root);
  const rules = sheetRules(elements.filter((e) => e.localName === 'style'));
  const ids = new Map<string, XmlElement>();
  for (const e of elements) {
    const id = attr(e, 'id');
    if (id && !ids.has(id)) ids.set(id, e);
  }

  const sheetCache = new Map<XmlElement, Map<string, string>>();
  const styleCache = new Map<XmlElement, Map<string, string>>();
  const prop = (el: XmlElement, name: string): string | null => {
    let st = styleCache.get(el);
    if (!st) styleCache.set(el, (st = parseStyle(attr(el, 'style'))));
    if (st.has(name)) return st.get(name) as string;
    if (rules.length) {
      let sheet = sheetCache.get(el);
      if (!sheet) sheetCache.set(el, (sheet = sheetDeclarations(rules, el)));
      if (sheet.has(name)) return sheet.get(name) as string;
    }
    return attr(el, name);
  };
  const inherit = (v: string | null, parent: string): string => (v == null || v.trim() === '' || v.trim() === 'inherit' ? parent : v.trim());
  const useTarget = (el: XmlElement): XmlElement | undefined => {
    const ref = (attr(el, 'href') ?? '').trim();
    return ref.startsWith('#') ? ids.get(ref.slice(1)) : undefined;
  };
  const hidden = (el: XmlElement): boolean => (prop(el, 'display') ?? '').trim() === 'none' || /^guide/i.test(attr(el, 'id') ?? '');

  // The limits, before anything is drawn: every element and every character of path data
  // counted as often as `<use>` repeats it, found without walking the copies.
  {
    // A symbol counts only where `<use>` shows it, so it is remembered apart.
    const memo = new Map<XmlElement, [number, number]>();
    const memoShown = new Map<XmlElement, [number, number]>();
    const busy = new Set<XmlElement>();
    const cost = (el: XmlElement, viaUse: boolean): [number, number] => {
      const tag = el.localName;
      const shown = viaUse && tag === 'symbol';
      if ((SKIP.has(tag) && !shown) || hidden(el)) return [1, 0];
      const hit = (shown ? memoShown : memo).get(el);
      if (hit) return hit;
      if (busy.has(el)) return [1, 0];
      busy.add(el);
      let e = 1;
      let p = SHAPES.has(tag) ? (attr(el, 'd') ?? attr(el, 'points') ?? '').length : 0;
      for (const c of el.children) {
        const [ce, cp] = cost(c, false);
        e = Math.min(e + ce, 1e12);
        p = Math.min(p + cp, 1e12);
      }
      if (tag === 'use') {
        const t = useTarget(el);
        if (t && !containsEl(t, el)) {
          const [te, tp] = cost(t, true);
          e = Math.min(e + te, 1e12);
          p = Math.min(p + tp, 1e12);
        }
      }
      busy.delete(el);
      const out: [number, number] = [e, p];
      (shown ? memoShown : memo).set(el, out);
      return out;
    };
    const [e, p] = cost(root, false);
    if (e > MAX_ELEMENTS) throw new Error(MSG_TOO_MANY_ELEMENTS);
    if (p > MAX_PATH_DATA) throw new Error(MSG_TOO_MUCH_PATH);
  }

  const contours: Contour[] = [];
  const shapeOf: number[] = [];
  const shapes: SvgShape[] = [];
  const clips: SvgRegion[] = [];
  let lines = 0, texts = 0, faint = 0, dashOverflow = false, open = 0, segments = 0;
  let count = 0, pathData = 0, points = 0;
  let firstError = '';
  const tick = (): void => {
    if (++count > MAX_ELEMENTS) throw new Error(MSG_TOO_MANY_ELEMENTS);
  };

  /** Path data of a shape, counted against the limits; null when it draws nothing. */
  const shapeSubs = (el: XmlElement, vw: number, vh: number, forStroke = false): SubPath[] | null => {
    const d = shapeToPath(el, vw, vh, forStroke);
    if (d == null) return null;
    pathData += d.length;
    if (pathData > MAX_PATH_DATA) throw new Error(MSG_TOO_MUCH_PATH);
    const r = readPathData(d, MAX_POINTS - points);
    points += r.points;
    if (r.over) throw new Error(MSG_TOO_MANY_POINTS);
    if (r.error && !r.subs.length && !firstError) firstError = r.error;
    return r.subs.length ? r.subs : null;
  };

  /** The painting state of an element under its parent's; null when it is not displayed. */
  const enter = (el: XmlElement, parent: Ctx, isRoot = false): Ctx | null => {
    if (hidden(el)) return null;
    const fo = prop(el, 'fill-opacity');
    const so = prop(el, 'stroke-opacity');
    const vis = prop(el, 'visibility');
    const visText = vis == null || vis.trim() === '' || vis.trim() === 'inherit' ? null : vis.trim();
    return {
      m: isRoot ? IDENTITY : multiply(parent.m, parseTransform(attr(el, 'transform'))),
      fill: inherit(prop(el, 'fill'), parent.fill),
      rule: inherit(prop(el, 'fill-rule'), parent.rule),
      fillOpacity: opacityOf(fo, parent.fillOpacity),
      opacity: parent.opacity * opacityOf(prop(el, 'opacity'), 1),
      stroke: inherit(prop(el, 'stroke'), parent.stroke),
      strokeOpacity: opacityOf(so, parent.strokeOpacity),
      strokeWidth: inherit(prop(el, 'stroke-width'), parent.strokeWidth),
      join: inherit(prop(el, 'stroke-linejoin'), parent.join),
      cap: inherit(prop(el, 'stroke-linecap'), parent.cap),
      miter: inherit(prop(el, 'stroke-miterlimit'), parent.miter),
      dashes: inherit(prop(el, 'stroke-dasharray'), parent.dashes),
      dashOffset: inherit(prop(el, 'stroke-dashoffset'), parent.dashOffset),
      paintOrder: inherit(prop(el, 'paint-order'), parent.paintOrder),
      color: inherit(prop(el, 'color'), parent.color),
      visible: visText ? visText === 'visible' : parent.visible,
      markers: markersOf(el, parent.markers),
      clips: parent.clips,
      vw: parent.vw,
      vh: parent.vh,
      clipRule: inherit(prop(el, 'clip-rule'), parent.clipRule),
    };
  };

  /** Whether markers are drawn on an element's vertices (the marker properties are inherited). */
  const markersOf = (el: XmlElement, parent: boolean): boolean => {
    let set = false, on = false;
    for (const name of ['marker', 'marker-start', 'marker-mid', 'marker-end']) {
      const v = prop(el, name);
      if (v == null || v.trim() === '' || v.trim() === 'inherit') continue;
      set = true;
      if (refOf(v)?.localName === 'marker') on = true;
    }
    return set ? on : parent;
  };

  /** A paint (fill or stroke) as a colour; none when it paints nothing. */
  const paintColour = (paint: string, ctx: Ctx): Colour | null | 'none' => {
    const p = paint.trim();
    if (p === '' || p === 'none') return 'none';
    const ref = /^url\(\s*["']?#([^"')\s]+)["']?\s*\)\s*(.*)$/.exec(p);
    if (ref) {
      if (ids.has(ref[1])) return null; // a paint server: ink
      return ref[2] ? paintColour(ref[2], ctx) : 'none';
    }
    return parseColour(p, ctx.color);
  };
  /** How a paint reads, with its opacity (the element's and the paint's own). */
  const paintKind = (paint: string, paintOpacity: number, ctx: Ctx): PaintKind => {
    const c = paintColour(paint, ctx);
    if (c === 'none') return 'none';
    const alpha = (c ? c.a : 1) * paintOpacity * unit(ctx.opacity);
    if (alpha <= 0) return 'none';
    const white = isNearWhite(c);
    if (alpha < 0.5) return white ? 'none' : 'faint';
    return white ? 'cut' : 'ink';
  };

  const diagOf = (ctx: Ctx): number => Math.sqrt((ctx.vw * ctx.vw + ctx.vh * ctx.vh) / 2);

  /** The stroke of a shape to outline, or null when it has none. */
  const strokeSpec = (el: XmlElement, ctx: Ctx): StrokeSpec | null => {
    const width = length(ctx.strokeWidth, diagOf(ctx), 1);
    if (!(width > 0) || !Number.isFinite(width)) return null;
    const subs = shapeSubs(el, ctx.vw, ctx.vh, true);
    if (!subs) return null;
    const join = ctx.join === 'round' ? 'round' : ctx.join === 'bevel' ? 'bevel' : 'miter';
    const cap = ctx.cap === 'round' ? 'round' : ctx.cap === 'square' ? 'square' : 'butt';
    const miter = Math.max(1, num(ctx.miter, 4));
    let dashes: number[] = [];
    if (ctx.dashes && ctx.dashes !== 'none') {
      const list = ctx.dashes.split(/[\s,]+/).filter(Boolean).map((v) => length(v, diagOf(ctx), NaN));
      if (list.length && list.every((v) => Number.isFinite(v) && v >= 0) && list.some((v) => v > 0)) {
        dashes = list.length % 2 ? [...list, ...list] : list;
      }
    }
    const offset = length(ctx.dashOffset, diagOf(ctx), 0);
    // A stroke that does not scale keeps its width whatever the transforms: outlined in file units.
    if ((prop(el, 'vector-effect') ?? '').trim() === 'non-scaling-stroke') {
      const flat = subs.map((sp) => ({ ...transformSub(sp, ctx.m), closed: sp.closed }));
      return { width, join, cap, miter, dashes, offset, m: IDENTITY, subs: flat };
    }
    return { width, join, cap, miter, dashes, offset, m: ctx.m, subs };
  };

  /** Adds a filled shape's contours. */
  const addFill = (subs: SubPath[], ctx: Ctx, cut: boolean): void => {
    const k = shapes.length;
    for (const sp of subs) {
      if (!sp.closed) open++;
      segments += sp.segs.length;
      contours.push(closeContour(transformSub(sp, ctx.m)));
      shapeOf.push(k);
    }
    shapes.push({ cut, clips: ctx.clips, rule: ctx.rule.toLowerCase() === 'evenodd' ? 'evenodd' : 'nonzero' });
  };

  /** Whether a stroke is painted beneath the fill. */
  const strokeFirst = (order: string): boolean => {
    const t = order.trim().toLowerCase().split(/\s+/).filter((w) => w === 'fill' || w === 'stroke' || w === 'markers');
    if (!t.length) return false;
    const full = [...t, ...['fill', 'stroke', 'markers'].filter((w) => !t.includes(w as never))];
    return full.indexOf('stroke') < full.indexOf('fill');
  };

  /** An element's bounding box in its own user space (for units relative to it). */
  const localBox = (el: XmlElement, ctx: Ctx): [number, number, number, number] | null => {
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    const visit = (e: XmlElement, m: Matrix, depth: number): void => {
      if (depth > 16) return;
      tick();
      const tag = e.localName;
      const em = e === el ? m : multiply(m, parseTransform(attr(e, 'transform')));
      if (WALK.has(tag) || tag === 'switch') { for (const c of e.children) visit(c, em, depth + 1); return; }
      if (!SHAPES.has(tag)) return;
      for (const sp of shapeSubs(e, ctx.vw, ctx.vh, tag === 'line') ?? []) {
        const b = shapeBox([transformSub(sp, em)]);
        if (b[0] < x0) x0 = b[0]; if (b[1] < y0) y0 = b[1]; if (b[2] > x1) x1 = b[2]; if (b[3] > y1) y1 = b[3];
      }
    };
    visit(el, IDENTITY, 0);
    return x0 < x1 && y0 < y1 ? [x0, y0, x1, y1] : null;
  };

  /**
   * The parts of a clip path or a mask: its shapes (through groups and `<use>`), each
   * adding to the region or, in a mask, taking away from it where it paints dark.
   */
  const regionParts = (holder: XmlElement, m: Matrix, base: Ctx, kind: 'clip' | 'mask', alphaMask: boolean): RegionPart[] => {
    const parts: RegionPart[] = [];
    const visit = (el: XmlElement, parent: Ctx, pm: Matrix, depth: number): void => {
      tick();
      if (depth > 16) return;
      const ctx = enter(el, parent);
      if (!ctx) return;
      const tag = el.localName;
      const cm = multiply(pm, parseTransform(attr(el, 'transform')));
      if (tag === 'use') {
        const t = useTarget(el);
        if (t && !containsEl(t, el) && (kind === 'mask' || SHAPES.has(t.localName))) {
          visit(t, ctx, multiply(cm, [1, 0, 0, 1, length(attr(el, 'x'), ctx.vw, 0), length(attr(el, 'y'), ctx.vh, 0)]), depth + 1);
        }
        return;
      }
      if (kind === 'mask' && (WALK.has(tag) || tag === 'switch')) {
        for (const c of el.children) visit(c, ctx, cm, depth + 1);
        return;
      }
      if (!SHAPES.has(tag) || tag === 'line' || !ctx.visible) return;
      let cut = false;
      if (kind === 'mask') {
        const c = paintColour(ctx.fill, ctx);
        if (c === 'none') return;
        const alpha = (c ? c.a : 1) * ctx.fillOpacity * unit(ctx.opacity);
        const value = alphaMask ? alpha : alpha * (c ? luminance(c) : 0);
        if (value >= 0.5) cut = false;
        else if (alpha >= 0.5) cut = true;
        else return;
      }
      const subs = shapeSubs(el, ctx.vw, ctx.vh);
      if (!subs) return;
      const rule = (kind === 'clip' ? ctx.clipRule : ctx.rule).toLowerCase() === 'evenodd' ? 'evenodd' : 'nonzero';
      parts.push({ contours: subs.map((sp) => closeContour(transformSub(sp, cm))), rule, cut });
    };
    // A clip path or mask works even when it is itself not displayed.
    const ctx = enter(holder, base) ?? base;
    for (const c of holder.children) visit(c, ctx, m, 0);
    return parts;
  };

  /** Regions of clip paths shared by every element that uses them in the same user space. */
  const regionCache = new Map<string, number>();
  const refOf = (value: string | null): XmlElement | undefined => {
    const ref = /url\(\s*["']?#([^"')\s]+)["']?\s*\)/.exec(value ?? '');
    return ref ? ids.get(ref[1]) : undefined;
  };

  /** The clip path of an element as a region (its index), or -1 for none. */
  const clipRegion = (el: XmlElement, ctx: Ctx): number => {
    const cp = refOf(prop(el, 'clip-path'));
    if (!cp || cp.localName !== 'clipPath') return -1;
    const bbox = (attr(cp, 'clipPathUnits') ?? '') === 'objectBoundingBox';
    const key = bbox ? '' : attr(cp, 'id') + '|' + ctx.m.join(',');
    if (key && regionCache.has(key)) return regionCache.get(key) as number;
    let m = multiply(ctx.m, parseTransform(attr(cp, 'transform')));
    if (bbox) {
      const box = localBox(el, ctx);
      if (!box) return clips.push({ parts: [] }) - 1;
      m = multiply(multiply(ctx.m, [box[2] - box[0], 0, 0, box[3] - box[1], box[0], box[1]]), parseTransform(attr(cp, 'transform')));
    }
    const start: Ctx = { ...START, vw: ctx.vw, vh: ctx.vh, clipRule: inherit(prop(cp, 'clip-rule'), ctx.clipRule) };
    const at = clips.push({ parts: regionParts(cp, m, start, 'clip', false) }) - 1;
    if (key) regionCache.set(key, at);
    return at;
  };

  /** The mask of an element read as a clip by its luminance (or alpha), or -1 for none. */
  const maskRegion = (el: XmlElement, ctx: Ctx): number => {
    const mk = refOf(prop(el, 'mask'));
    if (!mk || mk.localName !== 'mask') return -1;
    const box = localBox(el, ctx);
    const userUnits = (attr(mk, 'maskUnits') ?? '') === 'userSpaceOnUse';
    const contentBox = (attr(mk, 'maskContentUnits') ?? '') === 'objectBoundingBox';
    if ((!userUnits || contentBox) && !box) return clips.push({ parts: [] }) - 1;
    const b = box ?? [0, 0, 0, 0];
    const frac = (v: string | null, d: number): number => {
      if (v == null) return d;
      return v.trim().endsWith('%') ? num(v) / 100 : num(v, d);
    };
    let rx: number, ry: number, rw: number, rh: number;
    if (userUnits) {
      rx = length(attr(mk, 'x') ?? '-10%', ctx.vw, 0);
      ry = length(attr(mk, 'y') ?? '-10%', ctx.vh, 0);
      rw = length(attr(mk, 'width') ?? '120%', ctx.vw, 0);
      rh = length(attr(mk, 'height') ?? '120%', ctx.vh, 0);
    } else {
      const bw = b[2] - b[0], bh = b[3] - b[1];
      rx = b[0] + frac(attr(mk, 'x'), -0.1) * bw;
      ry = b[1] + frac(attr(mk, 'y'), -0.1) * bh;
      rw = frac(attr(mk, 'width'), 1.2) * bw;
      rh = frac(attr(mk, 'height'), 1.2) * bh;
    }
    if (!(rw > 0) || !(rh > 0)) return clips.push({ parts: [] }) - 1;
    const m = contentBox ? multiply(ctx.m, [b[2] - b[0], 0, 0, b[3] - b[1], b[0], b[1]]) : ctx.m;
    const alphaMask = (prop(mk, 'mask-type') ?? '').trim() === 'alpha';
    const start: Ctx = { ...START, vw: ctx.vw, vh: ctx.vh };
    return clips.push({ parts: regionParts(mk, m, start, 'mask', alphaMask), within: rectContour(ctx.m, rx, ry, rw, rh) }) - 1;
  };

  /** Whether a child of a switch applies: its conditions hold. */
  const applies = (el: XmlElement): boolean => {
    const ext = attr(el, 'requiredExtensions');
    if (ext != null) {
      const list = ext.trim().split(/\s+/).filter(Boolean);
      if (!list.length || list.some((u) => u !== 'http://www.w3.org/1999/xhtml')) return false;
    }
    const langs = attr(el, 'systemLanguage');
    if (langs != null) {
      // a language applies when its main part is the person's ("en-GB" for "en-US")
      const mine = userLanguage().split('-')[0];
      if (!langs.split(',').some((l) => l.trim().toLowerCase().split('-')[0] === mine)) return false;
    }
    return true;
  };

  const walk = (el: XmlElement, parent: Ctx, depth: number, viaUse: boolean): void => {
    if (depth > 64) return;
    tick();
    const tag = el.localName;
    if (SKIP.has(tag) && !(viaUse && tag === 'symbol')) return;
    const isRoot = el === root;
    const ctx = enter(el, parent, isRoot);
    if (!ctx) return;
    if (!isRoot) {
      const ci = clipRegion(el, ctx);
      if (ci >= 0) ctx.clips = [...ctx.clips, ci];
      const mi = maskRegion(el, ctx);
      if (mi >= 0) ctx.clips = [...ctx.clips, mi];
    }
    if ((tag === 'svg' && !isRoot) || (viaUse && tag === 'symbol')) {
      // A nested viewport: its place and size, its view box, and (unless overflow shows) a clip to it.
      const isSvg = tag === 'svg';
      const x = isSvg ? length(attr(el, 'x'), parent.vw, 0) : 0;
      const y = isSvg ? length(attr(el, 'y'), parent.vh, 0) : 0;
      const w = length(attr(el, 'width') ?? parent.useW ?? null, parent.vw, parent.vw);
      const h = length(attr(el, 'height') ?? parent.useH ?? null, parent.vh, parent.vh);
      if (!(w > 0) || !(h > 0)) return;
      const vb = readViewBox(el);
      const overflow = (prop(el, 'overflow') ?? '').trim();
      if (overflow !== 'visible' && overflow !== 'auto') {
        ctx.clips = [...ctx.clips, clips.push({ parts: [{ contours: [rectContour(ctx.m, x, y, w, h)], rule: 'nonzero', cut: false }] }) - 1];
      }
      ctx.m = multiply(ctx.m, vb ? viewBoxMatrix(vb, x, y, w, h, attr(el, 'preserveAspectRatio')) : [1, 0, 0, 1, x, y]);
      ctx.vw = vb ? vb.w : w;
      ctx.vh = vb ? vb.h : h;
      ctx.useW = ctx.useH = undefined;
      for (const c of el.children) walk(c, ctx, depth + 1, false);
      return;
    }
    if (WALK.has(tag) || isRoot) {
      for (const c of el.children) walk(c, ctx, depth + 1, false);
      return;
    }
    if (tag === 'switch') {
      // Only the first child whose conditions hold is drawn.
      const chosen = el.children.find((c) => SWITCH_CHOICES.has(c.localName) && !hidden(c) && applies(c));
      if (chosen) walk(chosen, ctx, depth + 1, false);
      return;
    }
    if (tag === 'use') {
      const target = useTarget(el);
      if (!target || target === el || containsEl(target, el)) return;
      const inner: Ctx = {
        ...ctx,
        m: multiply(ctx.m, [1, 0, 0, 1, length(attr(el, 'x'), ctx.vw, 0), length(attr(el, 'y'), ctx.vh, 0)]),
        useW: attr(el, 'width') ?? undefined,
        useH: attr(el, 'height') ?? undefined,
      };
      walk(target, inner, depth + 8, true);
      return;
    }
    if (tag === 'text') {
      if (ctx.visible) texts++;
      return;
    }
    if (!SHAPES.has(tag) || !ctx.visible) return;
    if (ctx.markers && (tag === 'path' || tag === 'line' || tag === 'polyline' || tag === 'polygon')) lines++;
    const fill = tag === 'line' ? 'none' : paintKind(ctx.fill, ctx.fillOpacity, ctx);
    const stroke = paintKind(ctx.stroke, ctx.strokeOpacity, ctx);
    if (fill === 'faint') faint++;
    if (fill === 'none') {
      // A shape without a fill is a line: left out, and said so.
      if (stroke === 'ink' || stroke === 'faint') lines++;
      return;
    }
    const strokeShape = (): void => {
      if (stroke === 'faint') faint++;
      if (stroke !== 'ink' && stroke !== 'cut') return;
      const spec = strokeSpec(el, ctx);
      if (!spec) return;
      if (spec.dashes.length && dashCount(spec) > MAX_DASHES) {
        dashOverflow = true;
        return;
      }
      shapes.push({ cut: stroke === 'cut', clips: ctx.clips, rule: 'nonzero', stroke: spec });
    };
    const first = strokeFirst(ctx.paintOrder);
    if (first) strokeShape();
    if (fill === 'ink' || fill === 'cut') {
      const subs = shapeSubs(el, ctx.vw, ctx.vh);
      if (subs) addFill(subs, ctx, fill === 'cut');
    }
    if (!first) strokeShape();
  };
  const START: Ctx = {
    m: IDENTITY, fill: 'black', rule: 'nonzero', fillOpacity: 1, opacity: 1, stroke: 'none', strokeOpacity: 1, strokeWidth: '1',
    join: 'miter', cap: 'butt', miter: '4', dashes: 'none', dashOffset: '0', paintOrder: 'normal', color: 'black', visible: true, markers: false,
    clips: [], vw: viewBox?.w ?? 100, vh: viewBox?.h ?? 100, clipRule: 'nonzero',
  };
  walk(root, START, 0, false);

  const warnings: string[] = [];
  if (lines || texts) warnings.push(MSG_LEFT_OUT);
  if (faint) warnings.push(faintWarning(faint));
  if (dashOverflow) warnings.push(MSG_STROKES_LEFT_OUT);
  const refuse = (): never => {
    if (lines) throw new Error(MSG_ONLY_LINES);
    if (texts) throw new Error(MSG_ONLY_TEXT);
    if (faint) throw new Error(MSG_ONLY_FAINT);
    if (firstError) throw new Error(pathDataMessage(firstError));
    throw new Error(MSG_NO_SHAPES);
  };
  if (!shapes.some((s) => !s.cut)) refuse();

  const parse: SvgParse = {
    contours, shapeOf, shapes, clips, viewBox,
    bounds: { xMin: 0, yMin: 0, xMax: 0, yMax: 0 }, ink: { xy: new Float64Array(0), ends: new Uint32Array(0) }, far: false,
    open, segments, warning: warnings.join(' '),
  };
  const ink = computeInk(parse);
  parse.far = ink.far;
  if (!ink.bounds) {
    if (ink.far) return parse;
    throw new Error(MSG_NO_SHAPES);
  }
  parse.ink = ink.ink;
  parse.bounds = ink.bounds;
  return parse;
}

/** Dashes a drawing's strokes may be cut into, all together. */
export const MAX_DASHES = 50_000;

/** About how many dashes a dashed stroke makes (its control polygon's length over the pattern). */
function dashCount(spec: StrokeSpec): number {
  const period = spec.dashes.reduce((a, b) => a + b, 0);
  if (!(period > 0)) return 0;
  let len = 0;
  for (const sp of spec.subs) {
    let px = sp.x, py = sp.y;
    for (const s of sp.segs) {
      if (s.t === 'C') len += Math.hypot(s.c1x - px, s.c1y - py) + Math.hypot(s.c2x - s.c1x, s.c2y - s.c1y) + Math.hypot(s.x - s.c2x, s.y - s.c2y);
      else if (s.t === 'Q') len += Math.hypot(s.cx - px, s.cy - py) + Math.hypot(s.x - s.cx, s.y - s.cy);
      else len += Math.hypot(s.x - px, s.y - py);
      px = s.x; py = s.y;
    }
  }
  return (len / period) * (spec.dashes.length / 2);
}
