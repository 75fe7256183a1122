// Reading an SVG text into filled contours: elements, transforms, fills, shapes to paths.
import type { Contour, Seg } from '../glyphs/types';
import { parsePath, type SubPath } from './pathdata';
import type { SvgBounds, SvgDomParser, SvgParse, ViewBox } from './types';

export const MSG_UNREADABLE = "This file isn't a readable SVG.";
export const MSG_ONLY_LINES = 'This drawing only has lines, not filled shapes. Outline the strokes in your drawing app, then add it again.';
export const MSG_ONLY_TEXT = 'This drawing only has live text. Convert the text to outlines, then add it again.';
export const MSG_NO_SHAPES = 'No filled shapes were found in this SVG.';
export const MSG_LEFT_OUT = 'Some lines or text in this file were left out. Only filled shapes become part of the letter.';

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
const WALK = new Set(['g', 'svg', 'a', 'switch']);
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

/** Class and id rules of the file's style elements (simple selectors only). */
function sheetRules(doc: Document): Map<string, Map<string, string>> {
  const rules = new Map<string, Map<string, string>>();
  const styles = doc.getElementsByTagName('style');
  for (let i = 0; i < styles.length; i++) {
    const css = (styles[i].textContent ?? '').replace(/\/\*[\s\S]*?\*\//g, '');
    const re = /([^{}]+)\{([^{}]*)\}/g;
    let hit: RegExpExecArray | null;
    while ((hit = re.exec(css))) {
      const decl = parseStyle(hit[2]);
      for (const sel of hit[1].split(',')) {
        const s = sel.trim();
        if (!/^[.#][\w-]+$/.test(s)) continue;
        const m = rules.get(s) ?? new Map<string, string>();
        for (const [k, v] of decl) m.set(k, v);
        rules.set(s, m);
      }
    }
  }
  return rules;
}

interface Ctx {
  m: Matrix;
  fill: string;
  rule: string;
  fillOpacity: string | null;
  opacity: number;
  stroke: string;
}

const num = (v: string | null | undefined, d = 0): number => {
  if (v == null) return d;
  const x = parseFloat(v);
  return Number.isFinite(x) ? x : d;
};

function isNoInk(fill: string): boolean {
  const f = fill.trim().toLowerCase().replace(/\s+/g, '');
  return f === 'none' || f === 'transparent' || f === 'white' || f === '#fff' || f === '#ffffff' || f === '#ffff' || f === '#ffffffff'
    || f === 'rgb(255,255,255)' || f === 'rgb(100%,100%,100%)' || /^rgba\([^)]*,0(?:\.0*)?\)$/.test(f);
}

function fmt(v: number): string {
  return String(+v.toFixed(6));
}

/** A basic shape as path data, or null when it draws nothing. */
export function shapeToPath(el: Element): string | null {
  const tag = el.localName.toLowerCase();
  const a = (k: string): string | null => el.getAttribute(k);
  if (tag === 'path') return a('d') ?? '';
  if (tag === 'rect') {
    const x = num(a('x')), y = num(a('y')), w = num(a('width')), h = num(a('height'));
    if (!(w > 0) || !(h > 0)) return null;
    const rxa = a('rx'), rya = a('ry');
    let rx = rxa != null && rxa !== 'auto' ? num(rxa) : NaN;
    let ry = rya != null && rya !== 'auto' ? num(rya) : NaN;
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
    const cx = num(a('cx')), cy = num(a('cy'));
    const rx = tag === 'circle' ? num(a('r')) : num(a('rx'));
    const ry = tag === 'circle' ? num(a('r')) : num(a('ry'));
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

/** A contour flattened into points (n per curve), closing point dropped. */
export function flatten(c: Contour, n: number): [number, number][] {
  const out: [number, number][] = [[c.x, c.y]];
  let px = c.x, py = c.y;
  for (const s of c.segs) {
    if (s.t === 'L') out.push([s.x, s.y]);
    else for (let i = 1; i <= n; i++) {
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
  return subs.map((c, i) => {
    let depth = 0;
    for (let j = 0; j < subs.length; j++) if (j !== i && flat[j].length >= 3 && inside(flat[i][0], flat[j])) depth++;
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

  let viewBox: ViewBox | null = null;
  const vb = (root.getAttribute('viewBox') ?? '').trim().split(/[\s,]+/).map(Number);
  if (vb.length === 4 && vb.every(Number.isFinite) && vb[2] > 0 && vb[3] > 0) viewBox = { x: vb[0], y: vb[1], w: vb[2], h: vb[3] };
  else {
    const w = parseFloat(root.getAttribute('width') ?? ''), h = parseFloat(root.getAttribute('height') ?? '');
    if (w > 0 && h > 0) viewBox = { x: 0, y: 0, w, h };
  }

  const rules = sheetRules(doc);
  const contours: Contour[] = [];
  const shapeOf: number[] = [];
  let shapes = 0, strokes = 0, texts = 0, open = 0, segments = 0;
  const ids = new Map<string, Element>();
  const all = doc.getElementsByTagName('*');
  for (let i = 0; i < all.length; i++) { const id = all[i].getAttribute('id'); if (id && !ids.has(id)) ids.set(id, all[i]); }

  const prop = (el: Element, name: string): string | null => {
    const st = parseStyle(el.getAttribute('style'));
    if (st.has(name)) return st.get(name) as string;
    const id = el.getAttribute('id');
    const cls = (el.getAttribute('class') ?? '').split(/\s+/).filter(Boolean);
    let hit: string | null = null;
    for (const c of cls) { const r = rules.get('.' + c); if (r?.has(name)) hit = r.get(name) as string; }
    if (id) { const r = rules.get('#' + id); if (r?.has(name)) hit = r.get(name) as string; }
    if (hit != null) return hit;
    return el.getAttribute(name);
  };
  const inherit = (v: string | null, parent: string): string => (v == null || v.trim() === '' || v.trim() === 'inherit' ? parent : v.trim());

  const walk = (el: Element, parent: Ctx, depth: number, viaUse: boolean): void => {
    if (depth > 64) return;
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
    };
    if (WALK.has(tag) || (viaUse && tag === 'symbol')) {
      for (let i = 0; i < el.children.length; i++) walk(el.children[i], ctx, depth + 1, false);
      return;
    }
    if (tag === 'use') {
      const ref = (el.getAttribute('href') ?? el.getAttribute('xlink:href') ?? el.getAttributeNS('http://www.w3.org/1999/xlink', 'href') ?? '').trim();
      const target = ref.startsWith('#') ? ids.get(ref.slice(1)) : undefined;
      if (!target || target === el || target.contains(el)) return;
      const inner: Ctx = { ...ctx, m: multiply(ctx.m, [1, 0, 0, 1, num(el.getAttribute('x')), num(el.getAttribute('y'))]) };
      walk(target, inner, depth + 8, true);
      return;
    }
    if (tag === 'text' || tag === 'tspan') { texts++; return; }
    if (tag === 'line') { strokes++; return; }
    if (!SHAPES.has(tag)) return;
    const fo = ctx.fillOpacity != null ? num(ctx.fillOpacity, 1) : 1;
    const hasStroke = ctx.stroke !== 'none' && ctx.stroke !== '' && ctx.stroke !== 'transparent';
    if (isNoInk(ctx.fill) || fo <= 0 || ctx.opacity <= 0) {
      if (hasStroke) strokes++;
      return;
    }
    const d = shapeToPath(el);
    if (d == null) return;
    const subs = parsePath(d);
    if (!subs.length) return;
    let cs = subs.map((sp) => {
      if (!sp.closed) open++;
      segments += sp.segs.length;
      return closeContour(transformSub(sp, ctx.m));
    });
    if (ctx.rule.toLowerCase() === 'evenodd') cs = evenOddToNonZero(cs);
    for (const c of cs) { contours.push(c); shapeOf.push(shapes); }
    shapes++;
  };
  const start: Ctx = { m: IDENTITY, fill: 'black', rule: 'nonzero', fillOpacity: null, opacity: 1, stroke: 'none' };
  walk(root, start, 0, false);

  if (!shapes) {
    if (strokes) throw new Error(MSG_ONLY_LINES);
    if (texts) throw new Error(MSG_ONLY_TEXT);
    throw new Error(MSG_NO_SHAPES);
  }
  let xMin = Infinity, yMin = Infinity, xMax = -Infinity, yMax = -Infinity;
  for (const c of contours) for (const [x, y] of flatten(c, 12)) {
    if (x < xMin) xMin = x; if (x > xMax) xMax = x;
    if (y < yMin) yMin = y; if (y > yMax) yMax = y;
  }
  const bounds: SvgBounds = { xMin, yMin, xMax, yMax };
  return { contours, shapeOf, viewBox, bounds, open, segments, warning: strokes || texts ? MSG_LEFT_OUT : '' };
}
