// Reading an SVG text into filled contours: elements, transforms, fills, style sheets,
// clip paths and nested viewports, shapes to paths; bounded in elements, path data and points.
import type { Contour, Seg } from '../glyphs/types';
import { visibleBounds } from './ink';
import { readPathData, type SubPath } from './pathdata';
import type { SvgBounds, SvgDomParser, SvgParse, SvgShape, ViewBox } from './types';

export const MSG_UNREADABLE = "This file isn't a readable SVG.";
export const MSG_ONLY_LINES = 'This drawing only has lines, not filled shapes. Outline the strokes in your drawing app, then add it again.';
export const MSG_ONLY_TEXT = 'This drawing only has live text. Convert the text to outlines, then add it again.';
export const MSG_NO_SHAPES = 'No filled shapes were found in this SVG.';
export const MSG_LEFT_OUT = 'Some lines or text in this file were left out. Only filled shapes become part of the letter.';

/** Elements a drawing may have, counting every copy that `<use>` makes: far above any real drawing. */
export const MAX_ELEMENTS = 20000;
/** Characters of path data a drawing may have, counting every copy. */
export const MAX_PATH_DATA = 4_000_000;
/** Points (segment ends and control points) a drawing may have, counting every copy. */
export const MAX_POINTS = 200_000;

export const MSG_TOO_MANY_ELEMENTS = 'This drawing has too many shapes to read (more than 20,000, counting every repeated copy). Simplify it in your drawing app, then add it again.';
export const MSG_TOO_MUCH_PATH = 'This drawing has too much outline data to read (more than 4 million characters). Simplify it in your drawing app, then add it again.';
export const MSG_TOO_MANY_POINTS = 'This drawing has too many points to read (more than 200,000). Simplify it in your drawing app, then add it again.';

/** An affine matrix [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f. */
export type Matrix = [number, number, number, number, number, number];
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

const SKIP = new Set([
  'defs', 'clippath', 'mask', 'symbol', 'metadata', 'title', 'desc', 'style', 'pattern',
  'lineargradient', 'radialgradient', 'marker', 'filter', 'script', 'foreignobject', 'image',
]);
const WALK = new Set(['g', 'a', 'switch']);
const SHAPES = new Set(['path', 'rect', 'circle', 'ellipse', 'polygon', 'polyline']);

function parseStyle(text: string | null): Map<string, string> {
  const out = new Map<string, string>();
  if (!text) return out;
  for (const part of text.split(';')) {
    const k = part.indexOf(':');
    if (k < 0) continue;
    out.set(part.slice(0, k).trim().toLowerCase(), part.slice(k + 1).replace(/!important/i, '').trim());
  }
  return out;
}

/** A simple selector: a type, classes and an id, any of them optional ("*" is none). */
interface Rule { tag: string; classes: string[]; id: string; spec: number; order: number; decl: Map<string, string> }

/** Rules of the file's style elements with simple selectors (type, class, id, type.class, *). */
function sheetRules(doc: Document): Rule[] {
  const rules: Rule[] = [];
  const styles = doc.getElementsByTagName('style');
  for (let i = 0; i < styles.length; i++) {
    const css = (styles[i].textContent ?? '').replace(/\/\*[\s\S]*?\*\//g, '').replace(/@[^{;]*;/g, '');
    const re = /([^{}]+)\{([^{}]*)\}/g;
    let hit: RegExpExecArray | null;
    while ((hit = re.exec(css))) {
      const decl = parseStyle(hit[2]);
      for (const sel of hit[1].split(',')) {
        const m = /^(\*|[A-Za-z][\w-]*)?((?:[.#][\w-]+)*)$/.exec(sel.trim());
        if (!m || (!m[1] && !m[2])) continue;
        const tag = m[1] && m[1] !== '*' ? m[1].toLowerCase() : '';
        const classes: string[] = [];
        let id = '';
        for (const part of m[2].match(/[.#][\w-]+/g) ?? []) {
          if (part[0] === '.') classes.push(part.slice(1));
          else id = part.slice(1);
        }
        const spec = (id ? 10000 : 0) + classes.length * 100 + (tag ? 1 : 0);
        rules.push({ tag, classes, id, spec, order: rules.length, decl });
      }
    }
  }
  return rules.sort((a, b) => a.spec - b.spec || a.order - b.order);
}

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

/** A paint's colour: red, green, blue (0 to 255) and alpha (0 to 1); null for a paint server or an unknown name. */
export interface Colour { r: number; g: number; b: number; a: number }

const NAMED: Record<string, Colour> = {
  white: { r: 255, g: 255, b: 255, a: 1 }, black: { r: 0, g: 0, b: 0, a: 1 }, transparent: { r: 0, g: 0, b: 0, a: 0 },
  none: { r: 0, g: 0, b: 0, a: 0 },
};

export function parseColour(value: string, current = 'black'): Colour | null {
  const v = value.trim().toLowerCase();
  if (v === 'currentcolor') return current.trim().toLowerCase() === 'currentcolor' ? NAMED.black : parseColour(current, 'black');
  if (NAMED[v]) return NAMED[v];
  let m = /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/.exec(v);
  if (m) {
    const h = m[1];
    const short = h.length <= 4;
    const at = (i: number): number => (short ? parseInt(h[i] + h[i], 16) : parseInt(h.slice(i * 2, i * 2 + 2), 16));
    return { r: at(0), g: at(1), b: at(2), a: h.length === 4 || h.length === 8 ? at(3) / 255 : 1 };
  }
  m = /^(rgba?|hsla?)\(([^)]*)\)$/.exec(v);
  if (m) {
    const parts = m[2].split(/[\s,/]+/).filter(Boolean);
    if (parts.length < 3) return null;
    const val = (s: string, full: number): number => (s.endsWith('%') ? (parseFloat(s) / 100) * full : parseFloat(s));
    const a = parts.length >= 4 ? Math.max(0, Math.min(1, val(parts[3], 1))) : 1;
    if (m[1].startsWith('rgb')) {
      const c = parts.slice(0, 3).map((s) => Math.max(0, Math.min(255, val(s, 255))));
      if (c.some((x) => !Number.isFinite(x)) || !Number.isFinite(a)) return null;
      return { r: c[0], g: c[1], b: c[2], a };
    }
    const l = val(parts[2], 100);
    if (!Number.isFinite(l) || !Number.isFinite(a)) return null;
    const grey = Math.round((Math.max(0, Math.min(100, l)) / 100) * 255);
    // only lightness matters here: 100% is white, anything else is ink
    return { r: grey, g: l >= 100 ? 255 : 0, b: l >= 100 ? 255 : 0, a };
  }
  return null;
}

const isWhite = (c: Colour | null): boolean => !!c && c.r >= 255 && c.g >= 255 && c.b >= 255;

interface Ctx {
  m: Matrix;
  fill: string;
  rule: string;
  fillOpacity: string | null;
  opacity: number;
  stroke: string;
  color: string;
  /** Clipping regions in force (indices into the result's clips). */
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

function fmt(v: number): string {
  return String(+v.toFixed(6));
}

/** A basic shape as path data, or null when it draws nothing. */
export function shapeToPath(el: Element, vw = 100, vh = 100): string | null {
  const tag = el.localName.toLowerCase();
  const a = (k: string): string | null => el.getAttribute(k);
  const diag = Math.sqrt((vw * vw + vh * vh) / 2);
  const num = (v: string | null, ref = diag): number => length(v, ref, 0);
  if (tag === 'path') return a('d') ?? '';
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
  if (pts.length < 3) return null;
  return 'M' + pts.join('L') + 'Z';
}

function apply(m: Matrix, x: number, y: number): [number, number] {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

function transformSub(sp: SubPath, m: Matrix): Contour {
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

/** A contour flattened into points, `pieces` chords per curve, closing point dropped. */
export function flattenWith(c: Contour, pieces: (s: Seg, px: number, py: number) => number): [number, number][] {
  const out: [number, number][] = [[c.x, c.y]];
  let px = c.x, py = c.y;
  for (const s of c.segs) {
    if (s.t === 'L') out.push([s.x, s.y]);
    else for (let i = 1, n = pieces(s, px, py); i <= n; i++) {
      const t = i / n, u = 1 - t;
      if (s.t === 'Q') out.push([u * u * px + 2 * u * t * s.cx + t * t * s.x, u * u * py + 2 * u * t * s.cy + t * t * s.y]);
      else out.push([
        u * u * u * px + 3 * u * u * t * s.c1x + 3 * u * t * t * s.c2x + t * t * t * s.x,
        u * u * u * py + 3 * u * u * t * s.c1y + 3 * u * t * t * s.c2y + t * t * t * s.y,
      ]);
    }
    px = s.x; py = s.y;
  }
  const f = out[0], l = out[out.length - 1];
  if (out.length > 1 && Math.abs(f[0] - l[0]) < 1e-9 && Math.abs(f[1] - l[1]) < 1e-9) out.pop();
  return out;
}

/** A contour flattened into points (n per curve), closing point dropped. */
export function flatten(c: Contour, n: number): [number, number][] {
  return flattenWith(c, () => n);
}

function screenArea(p: [number, number][]): number {
  let a = 0;
  for (let i = 0, j = p.length - 1; i < p.length; j = i++) a += p[j][0] * p[i][1] - p[i][0] * p[j][1];
  return a / 2;
}

function inside(pt: [number, number], poly: [number, number][]): boolean {
  let ins = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, yi] = poly[i], [xj, yj] = poly[j];
    if ((yi > pt[1]) !== (yj > pt[1]) && pt[0] < ((xj - xi) * (pt[1] - yi)) / (yj - yi) + xi) ins = !ins;
  }
  return ins;
}

function reverseContour(c: Contour): Contour {
  const pts: { x: number; y: number }[] = [{ x: c.x, y: c.y }, ...c.segs.map((s) => ({ x: s.x, y: s.y }))];
  const segs: Seg[] = [];
  for (let k = c.segs.length - 1; k >= 0; k--) {
    const s = c.segs[k];
    const to = pts[k];
    if (s.t === 'Q') segs.push({ t: 'Q', cx: s.cx, cy: s.cy, x: to.x, y: to.y });
    else if (s.t === 'C') segs.push({ t: 'C', c1x: s.c2x, c1y: s.c2y, c2x: s.c1x, c2y: s.c1y, x: to.x, y: to.y });
    else segs.push({ t: 'L', x: to.x, y: to.y });
  }
  const last = pts[pts.length - 1];
  return { x: last.x, y: last.y, segs };
}

/** Even-odd sub-paths re-wound so that non-zero fill gives the same picture. */
export function evenOddToNonZero(subs: Contour[]): Contour[] {
  const flat = subs.map((c) => flatten(c, 8));
  const boxes = flat.map((p) => {
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (const [x, y] of p) { if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y; }
    return [x0, y0, x1, y1];
  });
  return subs.map((c, i) => {
    let depth = 0;
    const [px, py] = flat[i][0];
    for (let j = 0; j < subs.length; j++) {
      const b = boxes[j];
      if (j === i || flat[j].length < 3 || px < b[0] || px > b[2] || py < b[1] || py > b[3]) continue;
      if (inside(flat[i][0], flat[j])) depth++;
    }
    const cw = screenArea(flat[i]) > 0;
    const wantCw = depth % 2 === 0;
    return cw === wantCw ? c : reverseContour(c);
  });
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

function readViewBox(el: Element): ViewBox | null {
  const vb = (el.getAttribute('viewBox') ?? '').trim().split(/[\s,]+/).map(Number);
  return vb.length === 4 && vb.every(Number.isFinite) && vb[2] > 0 && vb[3] > 0 ? { x: vb[0], y: vb[1], w: vb[2], h: vb[3] } : null;
}

function rectContour(m: Matrix, x: number, y: number, w: number, h: number): Contour {
  return transformSub({ x, y, closed: true, segs: [{ t: 'L', x: x + w, y }, { t: 'L', x: x + w, y: y + h }, { t: 'L', x, y: y + h }, { t: 'L', x, y }] }, m);
}

/** Reads an SVG text into contours; throws an Error whose message is meant for people. */
export function readSvg(text: string, parser: SvgDomParser): SvgParse {
  let doc: Document;
  try {
    doc = parser.parseFromString(String(text ?? ''), 'image/svg+xml');
  } catch {
    throw new Error(MSG_UNREADABLE);
  }
  const root = doc?.documentElement;
  if (!root || root.localName.toLowerCase() !== 'svg' || doc.getElementsByTagName('parsererror').length) throw new Error(MSG_UNREADABLE);

  let viewBox: ViewBox | null = readViewBox(root);
  if (!viewBox) {
    const w = length(root.getAttribute('width'), 0, NaN), h = length(root.getAttribute('height'), 0, NaN);
    if (w > 0 && h > 0) viewBox = { x: 0, y: 0, w, h };
  }

  const rules = sheetRules(doc);
  const contours: Contour[] = [];
  const shapeOf: number[] = [];
  const shapeList: SvgShape[] = [];
  const clips: Contour[][] = [];
  let strokes = 0, texts = 0, open = 0, segments = 0;
  let elements = 0, pathData = 0, points = 0;
  let firstError = '';
  const ids = new Map<string, Element>();
  const all = doc.getElementsByTagName('*');
  for (let i = 0; i < all.length; i++) { const id = all[i].getAttribute('id'); if (id && !ids.has(id)) ids.set(id, all[i]); }

  const sheetCache = new Map<Element, Map<string, string>>();
  const sheetOf = (el: Element): Map<string, string> => {
    let hit = sheetCache.get(el);
    if (hit) return hit;
    hit = new Map<string, string>();
    if (rules.length) {
      const tag = el.localName.toLowerCase();
      const id = el.getAttribute('id') ?? '';
      const cls = (el.getAttribute('class') ?? '').split(/\s+/).filter(Boolean);
      for (const r of rules) {
        if ((r.tag && r.tag !== tag) || (r.id && r.id !== id) || !r.classes.every((c) => cls.includes(c))) continue;
        for (const [k, v] of r.decl) hit.set(k, v);
      }
    }
    sheetCache.set(el, hit);
    return hit;
  };
  const styleCache = new Map<Element, Map<string, string>>();
  const prop = (el: Element, name: string): string | null => {
    let st = styleCache.get(el);
    if (!st) styleCache.set(el, (st = parseStyle(el.getAttribute('style'))));
    if (st.has(name)) return st.get(name) as string;
    const sheet = sheetOf(el);
    if (sheet.has(name)) return sheet.get(name) as string;
    return el.getAttribute(name);
  };
  const inherit = (v: string | null, parent: string): string => (v == null || v.trim() === '' || v.trim() === 'inherit' ? parent : v.trim());
  const count = (): void => {
    if (++elements > MAX_ELEMENTS) throw new Error(MSG_TOO_MANY_ELEMENTS);
  };

  /** Path data of a shape, counted against the limits; null when it draws nothing. */
  const shapeSubs = (el: Element, ctx: Ctx): SubPath[] | null => {
    const d = shapeToPath(el, ctx.vw, ctx.vh);
    if (d == null) return null;
    pathData += d.length;
    if (pathData > MAX_PATH_DATA) throw new Error(MSG_TOO_MUCH_PATH);
    const r = readPathData(d, MAX_POINTS - points);
    points += r.points;
    if (r.over) throw new Error(MSG_TOO_MANY_POINTS);
    if (r.error && !r.subs.length && !firstError) firstError = r.error;
    return r.subs.length ? r.subs : null;
  };

  /** The contours of a clip path for an element, as a clipping region (its index), or -1 for none. */
  const clipRegion = (el: Element, ctx: Ctx): number => {
    const ref = /url\(\s*["']?#([^"')\s]+)["']?\s*\)/.exec(prop(el, 'clip-path') ?? '');
    if (!ref) return -1;
    const cp = ids.get(ref[1]);
    if (!cp || cp.localName.toLowerCase() !== 'clippath') return -1;
    let m = multiply(ctx.m, parseTransform(cp.getAttribute('transform')));
    if ((cp.getAttribute('clipPathUnits') ?? '') === 'objectBoundingBox') {
      const box = localBox(el, ctx);
      if (!box) return clips.push([]) - 1;
      m = multiply(multiply(ctx.m, [box[2] - box[0], 0, 0, box[3] - box[1], box[0], box[1]]), parseTransform(cp.getAttribute('transform')));
    }
    const region: Contour[] = [];
    const add = (child: Element, pm: Matrix, rule: string, depth: number): void => {
      count();
      if (depth > 16) return;
      const tag = child.localName.toLowerCase();
      if ((prop(child, 'display') ?? '').trim() === 'none' || (prop(child, 'visibility') ?? '').trim() === 'hidden') return;
      const cm = multiply(pm, parseTransform(child.getAttribute('transform')));
      const cr = inherit(prop(child, 'clip-rule'), rule);
      if (tag === 'use') {
        const target = useTarget(child);
        if (target && !target.contains(child) && SHAPES.has(target.localName.toLowerCase())) {
          add(target, multiply(cm, [1, 0, 0, 1, length(child.getAttribute('x'), ctx.vw, 0), length(child.getAttribute('y'), ctx.vh, 0)]), cr, depth + 1);
        }
        return;
      }
      if (!SHAPES.has(tag)) return;
      const subs = shapeSubs(child, ctx);
      if (!subs) return;
      let cs = subs.map((sp) => closeContour(transformSub(sp, cm)));
      if (cr.toLowerCase() === 'evenodd') cs = evenOddToNonZero(cs);
      for (const c of cs) region.push(c);
    };
    const rule = inherit(prop(cp, 'clip-rule'), ctx.clipRule);
    for (let i = 0; i < cp.children.length; i++) add(cp.children[i], m, rule, 0);
    return clips.push(region) - 1;
  };

  const useTarget = (el: Element): Element | undefined => {
    const ref = (el.getAttribute('href') ?? el.getAttribute('xlink:href') ?? el.getAttributeNS('http://www.w3.org/1999/xlink', 'href') ?? '').trim();
    return ref.startsWith('#') ? ids.get(ref.slice(1)) : undefined;
  };

  /** An element's bounding box in its own user space (for clip paths in bounding-box units). */
  const localBox = (el: Element, ctx: Ctx): [number, number, number, number] | null => {
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    const visit = (e: Element, m: Matrix, depth: number): void => {
      if (depth > 16) return;
      count();
      const tag = e.localName.toLowerCase();
      const em = e === el ? m : multiply(m, parseTransform(e.getAttribute('transform')));
      if (WALK.has(tag)) { for (let i = 0; i < e.children.length; i++) visit(e.children[i], em, depth + 1); return; }
      if (!SHAPES.has(tag)) return;
      const subs = shapeSubs(e, ctx);
      for (const sp of subs ?? []) for (const [x, y] of flatten(transformSub(sp, em), 8)) {
        if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y;
      }
    };
    visit(el, IDENTITY, 0);
    return x0 < x1 && y0 < y1 ? [x0, y0, x1, y1] : null;
  };

  const walk = (el: Element, parent: Ctx, depth: number, viaUse: boolean): void => {
    if (depth > 64) return;
    count();
    const tag = el.localName.toLowerCase();
    if (SKIP.has(tag) && !(viaUse && tag === 'symbol')) return;
    if (/^guide/i.test(el.getAttribute('id') ?? '')) return;
    if ((prop(el, 'display') ?? '').trim() === 'none') return;
    const vis = (prop(el, 'visibility') ?? '').trim();
    if (vis === 'hidden' || vis === 'collapse') return;
    const op = prop(el, 'opacity');
    const ctx: Ctx = {
      m: el === root ? IDENTITY : multiply(parent.m, parseTransform(el.getAttribute('transform'))),
      fill: inherit(prop(el, 'fill'), parent.fill),
      rule: inherit(prop(el, 'fill-rule'), parent.rule),
      fillOpacity: prop(el, 'fill-opacity') != null && prop(el, 'fill-opacity') !== 'inherit' ? prop(el, 'fill-opacity') : parent.fillOpacity,
      opacity: parent.opacity * (op != null && op !== 'inherit' ? num(op, 1) : 1),
      stroke: inherit(prop(el, 'stroke'), parent.stroke),
      color: inherit(prop(el, 'color'), parent.color),
      clips: parent.clips,
      vw: parent.vw,
      vh: parent.vh,
      clipRule: inherit(prop(el, 'clip-rule'), parent.clipRule),
    };
    if (el !== root) {
      const ci = clipRegion(el, { ...ctx });
      if (ci >= 0) ctx.clips = [...ctx.clips, ci];
    }
    if ((tag === 'svg' && el !== root) || (viaUse && tag === 'symbol')) {
      // A nested viewport: its place and size, its view box, and (unless overflow shows) a clip to it.
      const isSvg = tag === 'svg';
      const x = isSvg ? length(el.getAttribute('x'), parent.vw, 0) : 0;
      const y = isSvg ? length(el.getAttribute('y'), parent.vh, 0) : 0;
      const w = length(el.getAttribute('width') ?? parent.useW ?? null, parent.vw, parent.vw);
      const h = length(el.getAttribute('height') ?? parent.useH ?? null, parent.vh, parent.vh);
      if (!(w > 0) || !(h > 0)) return;
      const vb = readViewBox(el);
      const overflow = (prop(el, 'overflow') ?? '').trim();
      if (overflow !== 'visible' && overflow !== 'auto') {
        clips.push([rectContour(ctx.m, x, y, w, h)]);
        ctx.clips = [...ctx.clips, clips.length - 1];
      }
      ctx.m = multiply(ctx.m, vb ? viewBoxMatrix(vb, x, y, w, h, el.getAttribute('preserveAspectRatio')) : [1, 0, 0, 1, x, y]);
      ctx.vw = vb ? vb.w : w;
      ctx.vh = vb ? vb.h : h;
      ctx.useW = ctx.useH = undefined;
      for (let i = 0; i < el.children.length; i++) walk(el.children[i], ctx, depth + 1, false);
      return;
    }
    if (WALK.has(tag) || el === root) {
      for (let i = 0; i < el.children.length; i++) walk(el.children[i], ctx, depth + 1, false);
      return;
    }
    if (tag === 'use') {
      const target = useTarget(el);
      if (!target || target === el || target.contains(el)) return;
      const inner: Ctx = {
        ...ctx,
        m: multiply(ctx.m, [1, 0, 0, 1, length(el.getAttribute('x'), ctx.vw, 0), length(el.getAttribute('y'), ctx.vh, 0)]),
        useW: el.getAttribute('width') ?? undefined,
        useH: el.getAttribute('height') ?? undefined,
      };
      walk(target, inner, depth + 8, true);
      return;
    }
    if (tag === 'text' || tag === 'tspan') { texts++; return; }
    if (tag === 'line') { strokes++; return; }
    if (!SHAPES.has(tag)) return;
    const colour = parseColour(ctx.fill, ctx.color);
    const alpha = (colour ? colour.a : 1) * (ctx.fillOpacity != null ? Math.max(0, Math.min(1, num(ctx.fillOpacity, 1))) : 1) * Math.max(0, Math.min(1, ctx.opacity));
    const strokeColour = parseColour(ctx.stroke, ctx.color);
    const hasStroke = ctx.stroke !== '' && (!strokeColour || strokeColour.a > 0);
    const white = isWhite(colour);
    if (alpha <= 0 || (white && alpha < 0.5)) {
      if (hasStroke && !white) strokes++;
      return;
    }
    const subs = shapeSubs(el, ctx);
    if (!subs) return;
    let cs = subs.map((sp) => {
      if (!sp.closed) open++;
      segments += sp.segs.length;
      return closeContour(transformSub(sp, ctx.m));
    });
    if (ctx.rule.toLowerCase() === 'evenodd') cs = evenOddToNonZero(cs);
    for (const c of cs) { contours.push(c); shapeOf.push(shapeList.length); }
    shapeList.push({ cut: white, clips: ctx.clips });
  };
  const start: Ctx = {
    m: IDENTITY, fill: 'black', rule: 'nonzero', fillOpacity: null, opacity: 1, stroke: 'none', color: 'black', clips: [],
    vw: viewBox?.w ?? 100, vh: viewBox?.h ?? 100, clipRule: 'nonzero',
  };
  walk(root, start, 0, false);

  if (!shapeList.some((s) => !s.cut)) {
    if (strokes) throw new Error(MSG_ONLY_LINES);
    if (texts) throw new Error(MSG_ONLY_TEXT);
    if (firstError) throw new Error(firstError);
    throw new Error(MSG_NO_SHAPES);
  }
  const parse: SvgParse = {
    contours, shapeOf, shapes: shapeList, clips, viewBox, bounds: { xMin: 0, yMin: 0, xMax: 0, yMax: 0 }, open, segments,
    warning: strokes || texts ? MSG_LEFT_OUT : '',
  };
  let xMin = Infinity, yMin = Infinity, xMax = -Infinity, yMax = -Infinity;
  for (const c of contours) for (const [x, y] of flatten(c, 12)) {
    if (x < xMin) xMin = x; if (x > xMax) xMax = x;
    if (y < yMin) yMin = y; if (y > yMax) yMax = y;
  }
  const raw: SvgBounds = { xMin, yMin, xMax, yMax };
  if (shapeList.some((s) => s.cut || s.clips.length)) {
    let shown: SvgBounds | null;
    try {
      shown = visibleBounds(parse, raw);
    } catch {
      shown = raw; // clip paths too far off for exact measuring: the shapes' own bounds
    }
    if (!shown) throw new Error(MSG_NO_SHAPES);
    parse.bounds = shown;
  } else parse.bounds = raw;
  return parse;
}
