// The shapes tool: rectangles, ellipses, polygons, thick lines and Bézier paths
// that stay editable on the frame (handles, turning, a line's ends) until they
// are kept as a stroke of the shape form, adding to, cutting from or
// intersecting with everything drawn before them. Publishes `PimShapes`.
import { type KeyStore, isRecord, pageStorage, readJson, writeJson } from '../../shared/store-kit/storage';
import type { KernwellApi } from '../engine/types';
import { button, coarse, el, frameMap, overlayOpen, segGroup, svgEl, typing, type FrameMap } from '../toolbar/dom';
import {
  HANDLES, clampSides, clickShape, dragBox, dragLine, handlePoint, inside, lineShape, moveBy, outline, pathShape, resize,
  samplePath, shapeStroke, tooSmall, turnPoint, turnTo,
} from './geometry';
import { openBorrow } from './borrow';
import type { EditShape, PathPoint, PimShapesApi, ShapeKind, ShapeOp, ShapePrefs, XY } from './types';

export const SHAPES_KEY = 'kernwell:shapes';
const KINDS: [ShapeKind, string][] = [['rect', 'Rectangle'], ['ellipse', 'Ellipse'], ['poly', 'Polygon'], ['line', 'Line'], ['path', 'Path']];
const OPS: [ShapeOp, string][] = [['add', 'Add'], ['sub', 'Subtract'], ['int', 'Intersect']];
const BOXES: ShapeKind[] = ['rect', 'ellipse', 'poly'];

export const HINTS = {
  pathIdle: 'Click to place points, drag for curves, close on the first point.',
  pathStart: 'Click to place points. Drag to pull out a curve.',
  pathClose: 'Click the first point, or press Enter, to close the path.',
  edit: 'Drag to move, the squares to resize, the circle to turn. Shift keeps it even. Enter keeps it.',
  line: 'Drag to draw a line as wide as your pen. Shift for straight angles.',
  box: 'Drag on the frame, or click for one at letter size. Shift for an even shape.',
};

/** The kept choices, each out-of-range or unreadable value back at its default. */
export function readPrefs(store: KeyStore | null): ShapePrefs {
  const v = readJson(store, SHAPES_KEY);
  const r = isRecord(v) ? v : {};
  const kind = KINDS.some(([k]) => k === r.kind) ? (r.kind as ShapeKind) : 'rect';
  const op = OPS.some(([k]) => k === r.op) ? (r.op as ShapeOp) : 'add';
  const sides = typeof r.sides === 'number' && Number.isInteger(r.sides) && r.sides >= 3 && r.sides <= 12 ? r.sides : 6;
  return { kind, op, sides };
}

type Drag =
  | { mode: 'new'; id: number; p0: XY; alt: boolean }
  | { mode: 'move'; id: number; p0: XY; s0: EditShape }
  | { mode: 'size'; id: number; h: XY; s0: EditShape }
  | { mode: 'turn'; id: number; s0: EditShape }
  | { mode: 'end'; id: number; end: 'a' | 'b'; s0: EditShape }
  | { mode: 'point'; id: number; idx: number; p0: XY; hin?: XY };

export function startShapes(K: KernwellApi, opts: { storage?: KeyStore | null } = {}): PimShapesApi {
  const doc = document;
  const store = opts.storage === undefined ? pageStorage() : opts.storage;
  const prefs = readPrefs(store);
  let shape: EditShape | null = null;
  let path: PathPoint[] | null = null;
  let drag: Drag | null = null;
  let raf = 0;
  let bar: HTMLElement | null = null;
  let hint: HTMLElement | null = null;
  let keepBtn: HTMLButtonElement | null = null;
  let sidesWrap: HTMLElement | null = null;

  const active = (): boolean => K.step() === 4 && K.state().draw?.tool === 'shape';
  const savePrefs = (): void => {
    writeJson(store, SHAPES_KEY, { kind: prefs.kind, op: prefs.op, sides: prefs.sides });
  };
  const penWidth = (): number => Math.max(8, Number(K.state().draw?.size) || 8);
  const cap = (): number => {
    const c = K.metrics().cap;
    return typeof c === 'number' && c > 0 ? c : 700;
  };
  const hitPx = (): number => (coarse() ? 22 : 12);
  const handlePx = (): number => (coarse() ? 11 : 6);

  // ---- painting: the ink as it would be, the outline and its handles ----

  function layer(f: FrameMap): SVGGElement {
    let g = f.svg.querySelector<SVGGElement>('g.dShapeUI');
    if (!g) {
      g = svgEl('g', { class: 'dShapeUI' });
      f.svg.append(g);
    }
    return g;
  }
  const ptsAttr = (list: XY[]): string => list.map(([x, y]) => `${Math.round(x * 10) / 10},${Math.round(-y * 10) / 10}`).join(' ');

  function paintUI(): void {
    const f = frameMap();
    if (!f) return;
    const g = layer(f);
    const u = 1 / f.scale;
    // size squares of 6 px (11 on touch screens) on screen; round handles a little larger
    const half = (handlePx() / 2) * u, dot = (handlePx() / 2 + 1) * u;
    const parts: SVGElement[] = [];
    if (shape) {
      parts.push(svgEl('polygon', { class: 'shp-outline', points: ptsAttr(outline(shape)) }));
      if (shape.kind === 'line') {
        for (const p of [shape.a, shape.b]) parts.push(svgEl('circle', { class: 'shp-end', cx: p[0], cy: -p[1], r: dot }));
      } else {
        const box = HANDLES.filter((h) => h[0] && h[1]).map((h) => handlePoint(shape!, h));
        parts.push(svgEl('polygon', { class: 'shp-box', points: ptsAttr(box) }));
        const top = handlePoint(shape, [0, 1]);
        const turn = turnPoint(shape, 36 * u);
        parts.push(svgEl('line', { class: 'shp-stem', x1: top[0], y1: -top[1], x2: turn[0], y2: -turn[1] }));
        parts.push(svgEl('circle', { class: 'shp-turn', cx: turn[0], cy: -turn[1], r: dot }));
        for (const h of HANDLES) {
          const [x, y] = handlePoint(shape, h);
          parts.push(svgEl('rect', { class: 'shp-handle', x: x - half, y: -y - half, width: 2 * half, height: 2 * half, 'data-h': h.join(',') }));
        }
      }
    }
    if (path && path.length) {
      parts.push(svgEl('polyline', { class: 'shp-path', points: ptsAttr(samplePath(path, false)) }));
      path.forEach((p, i) => {
        for (const hnd of [p.hin, p.hout]) {
          if (!hnd) continue;
          parts.push(svgEl('line', { class: 'shp-stem', x1: p.x, y1: -p.y, x2: hnd[0], y2: -hnd[1] }));
          parts.push(svgEl('circle', { class: 'shp-ctl', cx: hnd[0], cy: -hnd[1], r: half }));
        }
        parts.push(svgEl('circle', { class: 'shp-pt' + (i === 0 ? ' first' : ''), cx: p.x, cy: -p.y, r: dot }));
      });
    }
    g.replaceChildren(...parts);
  }

  function preview(): void {
    if (raf) return;
    raf = requestAnimationFrame(() => {
      raf = 0;
      K.shapePreview(shape ? shapeStroke(shape) : null);
    });
  }
  function cancelPreview(): void {
    if (raf) cancelAnimationFrame(raf);
    raf = 0;
  }

  function update(): void {
    paintUI();
    preview();
    renderBar();
  }

  // ---- keeping and dropping ----

  function closePath(): boolean {
    if (!path || path.length < 3) return false;
    const ring = samplePath(path, true);
    path = null;
    shape = pathShape(prefs.op, prefs.sides, ring);
    return true;
  }

  function commit(): void {
    if (path) {
      if (!closePath()) path = null;
    }
    drag = null;
    const s = shape;
    shape = null;
    cancelPreview();
    const stroke = s ? shapeStroke(s) : null;
    K.shapePreview(null);
    if (stroke) K.addStrokes([stroke]);
    paintUI();
    renderBar();
  }

  function discard(): void {
    const had = !!(shape || path);
    shape = null;
    path = null;
    drag = null;
    cancelPreview();
    if (had) K.shapePreview(null);
    paintUI();
    renderBar();
  }

  // ---- the pointer ----

  function hitShape(p: XY, f: FrameMap): Drag | null {
    if (!shape) return null;
    const reach = hitPx() / f.scale;
    const id = 0;
    if (shape.kind === 'line') {
      for (const end of ['a', 'b'] as const) {
        const q = shape[end];
        if (Math.hypot(p[0] - q[0], p[1] - q[1]) <= reach) return { mode: 'end', id, end, s0: { ...shape } };
      }
    } else {
      const t = turnPoint(shape, 36 / f.scale);
      if (Math.hypot(p[0] - t[0], p[1] - t[1]) <= reach) return { mode: 'turn', id, s0: { ...shape } };
      let best: XY | null = null, bestD = reach;
      for (const h of HANDLES) {
        const q = handlePoint(shape, h);
        const d = Math.hypot(p[0] - q[0], p[1] - q[1]);
        if (d <= bestD) {
          bestD = d;
          best = h;
        }
      }
      if (best) return { mode: 'size', id, h: best, s0: { ...shape } };
    }
    if (inside(outline(shape), p[0], p[1])) return { mode: 'move', id, p0: p, s0: { ...shape } };
    return null;
  }

  function onDown(e: PointerEvent): void {
    if (e.button !== 0 || !active()) return;
    const f = frameMap();
    if (!f) return;
    e.preventDefault();
    const p = f.toFont(e.clientX, e.clientY);
    let d: Drag | null = null;
    if (path) {
      const first = path[0];
      if (path.length > 2 && Math.hypot(p[0] - first.x, p[1] - first.y) * f.scale <= 14) {
        closePath();
        update();
        return;
      }
      path.push({ x: p[0], y: p[1] });
      d = { mode: 'point', id: e.pointerId, idx: path.length - 1, p0: p };
    } else {
      d = hitShape(p, f);
      if (!d) {
        if (shape) commit();
        if (prefs.kind === 'path') {
          path = [{ x: p[0], y: p[1] }];
          d = { mode: 'point', id: e.pointerId, idx: 0, p0: p };
        } else d = { mode: 'new', id: e.pointerId, p0: p, alt: e.altKey };
      }
    }
    d.id = e.pointerId;
    drag = d;
    try {
      (e.currentTarget as Element).setPointerCapture(e.pointerId);
    } catch {
      /* a pointer without capture */
    }
    update();
  }

  function onMove(e: PointerEvent): void {
    if (!drag || e.pointerId !== drag.id) return;
    const f = frameMap();
    if (!f) return;
    const p = f.toFont(e.clientX, e.clientY);
    const d = drag;
    if (d.mode === 'new') {
      shape = prefs.kind === 'line'
        ? dragLine(prefs.op, prefs.sides, d.p0, p, penWidth(), e.shiftKey)
        : dragBox(prefs.kind, prefs.op, prefs.sides, d.p0, p, e.shiftKey, e.altKey || d.alt);
    } else if (d.mode === 'move') shape = moveBy(d.s0, p[0] - d.p0[0], p[1] - d.p0[1]);
    else if (d.mode === 'size') shape = resize(d.s0, d.h, p, e.shiftKey);
    else if (d.mode === 'turn') shape = turnTo(d.s0, p, e.shiftKey);
    else if (d.mode === 'end') {
      const a = d.end === 'a' ? p : d.s0.a, b = d.end === 'b' ? p : d.s0.b;
      shape = { ...lineShape(d.s0.op, d.s0.sides, a, b, d.s0.lw), lw: d.s0.lw };
    } else if (d.mode === 'point' && path) {
      const pt = path[d.idx];
      if (!pt || Math.hypot(p[0] - d.p0[0], p[1] - d.p0[1]) * f.scale < 3) return;
      pt.hout = p;
      pt.hin = e.altKey ? d.hin ?? pt.hin : [2 * pt.x - p[0], 2 * pt.y - p[1]];
      if (!e.altKey) d.hin = pt.hin;
    }
    update();
  }

  function onUp(e: PointerEvent): void {
    if (!drag || e.pointerId !== drag.id) return;
    const d = drag;
    drag = null;
    if (d.mode === 'new' && e.type === 'pointerup') {
      if (!shape || tooSmall(shape)) shape = clickShape(prefs.kind, prefs.op, prefs.sides, d.p0, cap(), penWidth());
    } else if (d.mode === 'new') shape = null;
    update();
  }

  const box = doc.getElementById('canvasBox');
  if (box) {
    box.addEventListener('pointerdown', onDown);
    box.addEventListener('pointermove', onMove);
    box.addEventListener('pointerup', onUp);
    box.addEventListener('pointercancel', onUp);
  }

  // ---- keys ----

  doc.addEventListener('keydown', (e) => {
    if (!active() || (!shape && !path) || typing(e.target)) return;
    if (e.key === 'Escape' && overlayOpen()) return;
    const mod = e.ctrlKey || e.metaKey;
    let done = true;
    if (path) {
      if (e.key === 'Enter') {
        if (closePath()) update();
      } else if (e.key === 'Backspace') {
        path.pop();
        if (!path.length) path = null;
        update();
      } else if (e.key === 'Escape' || (mod && (e.key === 'z' || e.key === 'Z'))) discard();
      else done = false;
    } else if (shape) {
      const step = e.shiftKey ? 50 : 10;
      const arrows: Record<string, XY> = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] };
      if (arrows[e.key] && !mod && !e.altKey) {
        shape = moveBy(shape, arrows[e.key][0], arrows[e.key][1]);
        update();
      } else if (e.key === 'Enter') commit();
      else if (e.key === 'Escape' || e.key === 'Delete' || e.key === 'Backspace' || (mod && (e.key === 'z' || e.key === 'Z'))) discard();
      else done = false;
    }
    if (done) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  }, true);

  // ---- leaving the letter, the tool or the step keeps the shape ----

  doc.addEventListener('kernwell:leave', (e) => {
    const what = (e as CustomEvent<{ what?: string }>).detail?.what;
    if (what === 'project') discard();
    else commit();
  });

  // ---- the shapes bar ----

  function setKind(kind: ShapeKind): void {
    if (kind === prefs.kind && !path) return;
    if (shape && BOXES.includes(shape.kind) && BOXES.includes(kind)) shape = { ...shape, kind, sides: prefs.sides };
    else if (shape || path) commit();
    prefs.kind = kind;
    savePrefs();
    update();
    buildBar();
  }
  function setOp(op: ShapeOp): void {
    prefs.op = op;
    if (shape) shape = { ...shape, op };
    savePrefs();
    update();
    buildBar();
  }

  function buildBar(): void {
    if (!bar) {
      bar = el('div', 'shp-bar');
      bar.id = 'dShapes';
      bar.setAttribute('role', 'toolbar');
      bar.setAttribute('aria-label', 'Shapes');
    }
    const kinds = segGroup('shp-seg', 'Shape', KINDS, prefs.kind, (k) => setKind(k as ShapeKind));
    sidesWrap = el('label', 'shp-sides');
    const sel = el('select');
    sel.id = 'dSides';
    for (let n = 3; n <= 12; n++) {
      const o = el('option', '', String(n));
      o.value = String(n);
      sel.append(o);
    }
    sel.value = String(prefs.sides);
    sel.addEventListener('change', () => {
      prefs.sides = clampSides(Number(sel.value));
      if (shape?.kind === 'poly') shape = { ...shape, sides: prefs.sides };
      savePrefs();
      update();
    });
    sidesWrap.append(el('span', '', 'Sides'), sel);
    const ops = segGroup('shp-seg', 'What it does', OPS, prefs.op, (k) => setOp(k as ShapeOp));
    keepBtn = button('btn sm ink shp-keep', 'Keep', 'Keep');
    keepBtn.addEventListener('click', commit);
    hint = el('p', 'shp-hint muted');
    hint.id = 'dShapeHint';
    hint.setAttribute('aria-live', 'polite');
    const row = el('div', 'shp-row');
    row.append(kinds, sidesWrap, ops, keepBtn);
    bar.replaceChildren(row, hint);
    renderBar();
  }

  function renderBar(): void {
    if (!bar) return;
    bar.hidden = !active();
    if (sidesWrap) sidesWrap.hidden = prefs.kind !== 'poly';
    if (keepBtn) keepBtn.hidden = !(shape || (path && path.length > 2));
    if (hint) {
      let t: string;
      if (shape) t = HINTS.edit;
      else if (path) t = path.length > 2 ? HINTS.pathClose : HINTS.pathStart;
      else if (prefs.kind === 'path') t = HINTS.pathIdle;
      else if (prefs.kind === 'line') t = HINTS.line;
      else t = HINTS.box;
      if (hint.textContent !== t) hint.textContent = t;
    }
  }

  /** The bar sits at the top of the drawing panel, put back whenever the panel is rebuilt. */
  function placeBar(): void {
    const panel = doc.getElementById('dPanel');
    if (!panel) return;
    if (!bar) buildBar();
    if (bar && bar.parentElement !== panel) panel.prepend(bar);
    renderBar();
    if (!active() && (shape || path)) commit();
    else paintUI();
  }
  const panel = doc.getElementById('dPanel');
  if (panel) new MutationObserver(placeBar).observe(panel, { childList: true });
  doc.addEventListener('kernwell:pill', placeBar);
  doc.addEventListener('kernwell:step', placeBar);
  placeBar();

  const api: PimShapesApi = {
    commit,
    discard,
    borrow: () => openBorrow(K),
  };
  return api;
}
