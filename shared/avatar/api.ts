// `PimAvatar`: the face record's rules, the grid, painting on a canvas, the
// living element, and the loading of a face's fonts. Measurements are kept per
// font and weight, and the last 90 grids per face, expression and size; a font
// that loads clears both, so no face stays drawn with the fallback's measures.
import { createLiving } from './living';
import { createMaker } from './maker';
import { cssFont, glyphPx, measureFont, drawMark } from './measure';
import { defaults, isOpenFont, knownFont, normFace, partType, readMine, weights, HOUSE_FONTS } from './record';
import { renderGrid } from './render';
import { gridSize, type GridSize, type Metrics } from './tone';
import type { DrawOptions, Expression, Face, FaceRules, GridResult, Layout, Part, PimAvatarApi } from './types';

export const PAPER = '#f6f3ee';
export const INK = '#141414';
export const FONT_WAIT_MS = 2500;
const GRID_CACHE = 90;

type Win = Window & typeof globalThis & { PimUpgrade?: Partial<FaceRules> };

export interface AvatarCore extends PimAvatarApi {
  /** the grid for a square of `size` CSS pixels at a device pixel ratio */
  gridAt(face: Face, size: number, dpr: number, expr?: Expression, cols?: number): { g: GridResult; gs: GridSize };
  /** forgets every measurement and grid */
  clear(): void;
  /** measures a font and weight afresh (kept for what follows) */
  measure(font: string, wt: number): Metrics;
}

export function createAvatar(win: Win): AvatarCore {
  const doc = win.document;
  const rules = (): FaceRules | null => {
    const u = win.PimUpgrade;
    return u && typeof u.faceV2 === 'function' && typeof u.faceV4 === 'function' ? (u as FaceRules) : null;
  };
  const norm = (x: unknown): Face | null => normFace(x, rules());
  const metrics = new Map<string, Metrics>();
  const sizes = new Map<string, number>();
  const grids = new Map<string, GridResult>();
  const clear = (): void => { metrics.clear(); sizes.clear(); grids.clear(); sprites.clear(); };
  // A font loaded by anyone on the page may be one a face is drawn in.
  doc.fonts?.addEventListener?.('loadingdone', () => clear());
  const metricsOf = (font: string, wt: number): Metrics => {
    const k = font + '|' + wt;
    let m = metrics.get(k);
    if (!m) { m = measureFont(doc, font, wt); metrics.set(k, m); }
    return m;
  };
  let probe: CanvasRenderingContext2D | null = null;
  const pxOf = (font: string, wt: number): number => {
    const k = font + '|' + wt;
    let p = sizes.get(k);
    if (p === undefined) {
      probe ??= doc.createElement('canvas').getContext('2d')!;
      p = glyphPx(probe, font, wt);
      sizes.set(k, p);
    }
    return p;
  };

  // Each glyph is drawn once per font, weight and cell size into a sheet, then copied into place.
  interface Sprites { sheet: HTMLCanvasElement; sw: number; sh: number; slot(ch: string, lvl: number): { x: number; y: number } }
  const sprites = new Map<string, Sprites>();
  const SHEET_COLS = 32;
  const spritesFor = (font: string, wt: number, w: number, h: number): Sprites => {
    const key = `${font}|${wt}|${w.toFixed(2)}`;
    let sp = sprites.get(key);
    if (sp) return sp;
    const sw = Math.ceil(w) + 2, sh = Math.ceil(h) + 2;
    const sheet = doc.createElement('canvas');
    sheet.width = SHEET_COLS * sw;
    sheet.height = 9 * sh;
    const ctx = sheet.getContext('2d')!;
    const scale = w / 24;
    ctx.font = cssFont(font, wt, pxOf(font, wt) * scale);
    ctx.fillStyle = INK;
    ctx.strokeStyle = INK;
    ctx.lineJoin = 'round';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    const slots = new Map<string, { x: number; y: number }>();
    sp = {
      sheet, sw, sh,
      slot(ch, lvl) {
        const k = ch + lvl;
        let p = slots.get(k);
        if (p) return p;
        const i = slots.size % (SHEET_COLS * 9);
        p = { x: (i % SHEET_COLS) * sw, y: Math.floor(i / SHEET_COLS) * sh };
        if (slots.size >= SHEET_COLS * 9) { slots.clear(); ctx.clearRect(0, 0, sheet.width, sheet.height); }
        ctx.save();
        ctx.beginPath();
        ctx.rect(p.x, p.y, sw, sh);
        ctx.clip();
        drawMark(ctx, ch, lvl, p.x + sw / 2, p.y + sh / 2, scale);
        ctx.restore();
        slots.set(k, p);
        return p;
      },
    };
    sprites.set(key, sp);
    if (sprites.size > 24) sprites.delete(sprites.keys().next().value!);
    return sp;
  };

  const gridFor = (face: Face, gs: GridSize, expr: Expression): GridResult => {
    const key = JSON.stringify([face, expr, gs.cols, gs.close]);
    const hit = grids.get(key);
    if (hit) { grids.delete(key); grids.set(key, hit); return hit; }
    const g = renderGrid(face, gs, expr, metricsOf);
    grids.set(key, g);
    if (grids.size > GRID_CACHE) grids.delete(grids.keys().next().value!);
    return g;
  };
  const faceOf = (x: unknown): Face => norm(x) ?? defaults();
  const gridAt = (face: Face, size: number, dpr: number, expr: Expression = {}, cols?: number): { g: GridResult; gs: GridSize } => {
    const gs = gridSize(size, dpr, face.det === 1, cols);
    return { g: gridFor(face, gs, expr), gs };
  };

  const grid = (x: unknown, mood?: number | null, blink?: boolean, expr?: Expression | null, cols = 32): GridResult => {
    const face = faceOf(x);
    const e: Expression = { ...(expr ?? {}) };
    if (typeof mood === 'number' && Number.isInteger(mood) && mood >= 0 && mood <= 7) e.mood = mood;
    if (blink) e.blink = true;
    return gridFor(face, gridSize(400, 1, face.det === 1, cols), e);
  };

  const draw = (canvas: HTMLCanvasElement, x: unknown, size: number, o: DrawOptions = {}): Layout | null => {
    const face = faceOf(x);
    const s = Number.isFinite(size) && size > 0 ? Math.min(size, 4096) : 0;
    const dpr = Math.min(3, Math.max(1, o.dpr ?? win.devicePixelRatio ?? 1));
    const S = Math.round(s * dpr);
    if (canvas.width !== S) canvas.width = S;
    if (canvas.height !== S) canvas.height = S;
    canvas.style.width = canvas.style.height = s + 'px';
    if (!S) return null;
    const { g, gs } = gridAt(face, s, dpr, o.expr ?? {}, o.cols);
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = PAPER;
    ctx.fillRect(0, 0, S, S);
    const w = S / gs.cols, h = w * 1.5;
    const y0 = (S - gs.rows * h) / 2;
    const layout: Layout = { cols: gs.cols, rows: gs.rows, cell: { w: w / dpr, h: h / dpr }, x0: 0, y0: y0 / dpr, cells: [] };
    for (let r = 0; r < gs.rows; r++) {
      const chars = Array.from(g.rows[r]);
      const row: Layout['cells'][number] = [];
      for (let c = 0; c < gs.cols; c++) {
        const ch = chars[c] ?? ' ';
        const part = g.parts[r][c];
        row.push({ ch, part, fill: g.fill[r][c], ink: g.ink[r][c], line: g.line[r][c], skin: g.skin[r][c] });
        if (ch === ' ') continue;
        const t = partType(face, (part || 'face') as Part);
        const sp = spritesFor(t.font, t.wt, w, h);
        const slot = sp.slot(ch, g.level[r][c]);
        ctx.globalAlpha = o.focus && part !== o.focus ? 0.18 : 1;
        ctx.drawImage(sp.sheet, slot.x, slot.y, sp.sw, sp.sh, Math.round((c + 0.5) * w - sp.sw / 2), Math.round(y0 + (r + 0.5) * h - sp.sh / 2), sp.sw, sp.sh);
      }
      layout.cells.push(row);
    }
    ctx.globalAlpha = 1;
    return layout;
  };

  /** Waits for a promise at most `ms`; false when it did not resolve true in time. */
  const within = (p: Promise<unknown>, ms: number): Promise<boolean> => new Promise((res) => {
    const t = win.setTimeout(() => res(false), ms);
    p.then((v) => { win.clearTimeout(t); res(v !== false); }, () => { win.clearTimeout(t); res(false); });
  });
  const loading = new Map<string, Promise<void>>();
  const loadOne = (font: string, wt: number): Promise<void> => {
    const k = font + '|' + wt;
    let p = loading.get(k);
    if (p) return p;
    const start = isOpenFont(font) && win.PimOpenFonts
      ? win.PimOpenFonts.load(font, wt)
      : HOUSE_FONTS.includes(font) && doc.fonts ? doc.fonts.load(cssFont(font, wt, 20)).then((l) => l.length > 0) : Promise.resolve(false);
    p = within(start, FONT_WAIT_MS).then((ok) => {
      if (ok) clear();
      else loading.delete(k); // asked again later, it may load then
    });
    loading.set(k, p);
    return p;
  };
  const fonts = async (x: unknown): Promise<void> => {
    const face = faceOf(x);
    const want = new Map<string, [string, number]>();
    for (const p of ['face', 'hair', 'eyes', 'brows', 'nose', 'mouth', 'beard', 'glass', 'hat'] as Part[]) {
      const t = partType(face, p);
      if (knownFont(t.font)) want.set(t.font + '|' + t.wt, [t.font, t.wt]);
    }
    await Promise.all([...want.values()].map(([f, w]) => loadOne(f, w)));
  };

  const core: AvatarCore = {
    grid, draw, norm, fonts, gridAt, clear,
    measure: (font, wt) => { clear(); return metricsOf(font, wt); },
    el: (x, size, o) => living(x, size, o),
    faceV4: (x: unknown) => {
      if (typeof x !== 'object' || x === null || Array.isArray(x)) return null;
      const r = rules();
      return r ? norm(r.faceV4({ ...(x as Record<string, unknown>) })) : norm(x);
    },
    mine: () => { try { return readMine(win.localStorage, rules()); } catch { return null; } },
    weights,
    open: () => maker(),
  };
  const living = createLiving(win, core);
  const maker = createMaker(win, core);
  return core;
}
