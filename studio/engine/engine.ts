// The studio engine: the working project, saving, the steps, the drawing frame,
// the preview font and files. Published as `KERNWELL`; every other studio script
// works through that interface and the events sent on the document.
import { newProject } from '../../shared/library/project';
import type { FontProject, GlyphRecord, PimLibraryApi } from '../../shared/library/types';
import { makeId } from '../../shared/store-kit/ids';
import { type KeyStore, isRecord, jsonCopy, pageStorage, readText, writeText } from '../../shared/store-kit/storage';
import { difference, intersection, union } from '../glyphs/clip';
import { createGlyphEngine, dependentsOf, handListsOf } from '../glyphs/engine';
import { strokeHulls } from '../glyphs/hulls';
import { glyphName } from '../glyphs/names';
import { recipeOf } from '../glyphs/recipes';
import { contourPath } from '../glyphs/sheet';
import { styleList, styleOf } from '../glyphs/styles';
import type { Contour, GlyphEngine, GlyphRec, Outline, Poly, ProjectLike, Stroke } from '../glyphs/types';
import { createSvgReader } from '../svg/index';
import {
  DRAW_STEP, STEP_COUNT, STEP_NAMES, fileSafe, folderOf, projectFileName, projectFileText, resolveStep,
} from './project-file';
import { SLICE_MS, nextTask } from './json-sliced';
import { boundProjectNow, cutMessage, readProjectFile } from './project-reader';
import { practiceRunning } from '../../shared/tour/state';
import { type PolysWorker, buildPreview, familyOfProject, polysWorker } from './preview';
import { type RawPoint, UndoStacks, eraseAt, eraserRadius, polysPath, processStroke } from './stroke';
import type { KernwellApi, KernwellCounts } from './types';
import { connectScreens, screenOf } from '../steps/screens';
import type { ScreenKit } from '../steps/types';
import type { GlyphKey } from '../glyphs/types';

export const WORKING_KEY = 'kernwell:v1';
export const SAVE_MS = 400;
export const PREVIEW_MS = 450;
export const TOAST_MS = 2800;

export const MSG_SAVEFAIL = "This browser can't hold all your drawings. Save the project file to keep them.";
export const MSG_KEEP_FAILED = "Your open font couldn't be kept, so the file wasn't opened.";
export const MSG_OPENING = 'Opening the project file.';
export const MSG_OPEN_IN_LESSON = 'Leave the lesson first, then open the project file.';
/** Files larger than this say they are being opened while they are read. */
export const OPENING_NOTE_BYTES = 512 * 1024;
export const MSG_NO_DOWNLOADS = "Downloads aren't available in this view. Open the studio from your kernwell folder instead.";
export const MSG_SAVE_WAITING = 'A save is already waiting for your answer.';
export const MSG_SAVE_FAILED = "That file couldn't be saved here.";
export const DEFAULT_TIP = 'Draw at the size of the lines. Capitals reach the cap height; lowercase letters sit between the baseline and the x-height, and only their ascenders and descenders reach past.';

const SVG_NS = 'http://www.w3.org/2000/svg';
const TOOLS: [string, string][] = [['pen', 'Pen'], ['brush', 'Brush'], ['nib', 'Flat nib'], ['shape', 'Shapes'], ['eraser', 'Eraser']];

interface Downloads { save(req: { filename: string; data: unknown }): Promise<unknown> }
interface Ostra { use(what: string): Promise<Downloads | null | undefined> }

type EngineWindow = Window & {
  KERNWELL?: KernwellApi;
  KERNWELL_STEPS?: number[];
  PimLibrary?: PimLibraryApi;
  ostra?: Ostra;
};

interface LiveStroke {
  id: number;
  raw: RawPoint[];
  erase: boolean;
  before: Stroke[];
  work: Stroke[];
  cut: boolean;
  rect: { left: number; top: number; scale: number; offX: number; offY: number };
}

export interface EngineOptions {
  storage?: KeyStore | null;
  now?: () => number;
  /** Where the filled shapes of an opened project's letters are worked out (the preview worker by default). */
  polys?: PolysWorker;
}

const el = <K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] => {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
};
const svg = <K extends keyof SVGElementTagNameMap>(tag: K, attrs: Record<string, string | number> = {}): SVGElementTagNameMap[K] => {
  const e = document.createElementNS(SVG_NS, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
};
const copyStrokes = (s: readonly Stroke[]): Stroke[] => JSON.parse(JSON.stringify(s)) as Stroke[];
const charOf = (cp: number): string => {
  try {
    return String.fromCodePoint(cp);
  } catch {
    return '?';
  }
};

/** Contours as path data in font units (y up), moved dx to the right. */
function contoursD(subs: Contour[], dx = 0): string {
  const n = (v: number): string => String(Math.round(v * 10) / 10);
  return subs.map((c) => 'M' + n(c.x + dx) + ' ' + n(c.y) + c.segs.map((s) => {
    if (s.t === 'Q') return 'Q' + n(s.cx + dx) + ' ' + n(s.cy) + ' ' + n(s.x + dx) + ' ' + n(s.y);
    if (s.t === 'C') return 'C' + n(s.c1x + dx) + ' ' + n(s.c1y) + ' ' + n(s.c2x + dx) + ' ' + n(s.c2y) + ' ' + n(s.x + dx) + ' ' + n(s.y);
    return 'L' + n(s.x + dx) + ' ' + n(s.y);
  }).join('') + 'Z').join('');
}

export function startEngine(opts: EngineOptions = {}): KernwellApi {
  const win = window as EngineWindow;
  const doc = document;
  const store = opts.storage === undefined ? pageStorage() : opts.storage;
  const now = opts.now ?? (() => Date.now());
  const $ = <T extends HTMLElement = HTMLElement>(id: string): T | null => doc.getElementById(id) as T | null;
  const send = (name: string, detail?: unknown): void => {
    doc.dispatchEvent(new CustomEvent(name, { detail }));
  };

  // ---- the state ----

  function readWorking(): FontProject {
    const text = readText(store, WORKING_KEY);
    if (text) {
      try {
        // bounded like a file: a name or list past its limit from an earlier file is cut here too
        const r = boundProjectNow(JSON.parse(text), true);
        if (r) return r.project;
      } catch {
        /* unreadable: a new project */
      }
    }
    return newProject();
  }

  let S: FontProject = readWorking();
  if (typeof S.step !== 'number' || !(S.step >= 0 && S.step < STEP_COUNT)) S.step = 0;
  const reader = typeof DOMParser === 'function' ? createSvgReader(new DOMParser()) : null;
  // The last error and warning of each imported drawing the glyph engine placed, by its parse key.
  const drawingNotes = new Map<string, { error?: string; warning?: string }>();
  const glyphs: GlyphEngine = createGlyphEngine(S as ProjectLike, reader ? {
    drawing(key, cp, g, p) {
      const r = reader.drawingOutline(key, cp, g, p);
      drawingNotes.set(key, { error: r.error, warning: r.warning || undefined });
      return r;
    },
  } : {});
  const undo = new UndoStacks();
  let countsMemo: KernwellCounts | null = null;

  const draw = (): NonNullable<FontProject['draw']> => {
    if (!isRecord(S.draw)) S.draw = { ...newProject().draw! };
    return S.draw!;
  };
  const styles = () => styleList(S as ProjectLike);
  const baseKey = (): string => styleOf(S as ProjectLike, null).key;
  const editKey = (): string => styleOf(S as ProjectLike, S.edit).key;
  const isBase = (): boolean => editKey() === baseKey();
  const cpNow = (): number => {
    const c = draw().cp;
    return Number.isInteger(c) && c > 32 ? c : 65;
  };
  const glyphMap = (create: boolean): Record<string, GlyphRecord | null | undefined> | null => {
    if (!isRecord(S.glyphs)) S.glyphs = {};
    if (isBase()) return S.glyphs!;
    if (!isRecord(S.over)) S.over = {};
    const k = editKey();
    if (!isRecord(S.over![k])) {
      if (!create) return null;
      S.over![k] = {};
    }
    return S.over![k];
  };
  const recOnFrame = (): GlyphRecord | null => glyphMap(false)?.[String(cpNow())] ?? null;
  const handNow = (): Stroke[] => {
    const h = recOnFrame()?.hand;
    return Array.isArray(h) ? (h as unknown as Stroke[]) : [];
  };
  const undoKey = (): string => editKey() + ':' + cpNow();
  const metrics = () => {
    const m = S.m ?? { asc: 800, cap: 700, x: 500, desc: -200 };
    return { asc: m.asc, desc: m.desc, cap: m.cap, x: m.x };
  };

  // ---- saving ----

  let saveTimer: ReturnType<typeof setTimeout> | null = null;
  let failedOnce = false;

  function writeNow(): void {
    if (saveTimer) clearTimeout(saveTimer);
    saveTimer = null;
    S.savedAt = now();
    let ok = false;
    try {
      ok = writeText(store, WORKING_KEY, JSON.stringify(S));
    } catch {
      ok = false;
    }
    if (ok) send('kernwell:saved');
    else {
      send('kernwell:savefail');
      if (!failedOnce) {
        failedOnce = true;
        toast(MSG_SAVEFAIL);
      }
    }
  }
  function queueSave(): void {
    if (saveTimer) clearTimeout(saveTimer);
    send('kernwell:saving');
    saveTimer = setTimeout(writeNow, SAVE_MS);
  }
  function flush(): void {
    if (saveTimer) writeNow();
  }
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState === 'hidden') flush();
  });
  win.addEventListener('pagehide', flush);
  win.addEventListener('beforeunload', flush);

  // ---- the toast ----

  let toastTimer: ReturnType<typeof setTimeout> | null = null;
  function toast(text: string, ms = TOAST_MS): void {
    const t = $('toast');
    if (!t) return;
    t.textContent = String(text);
    t.classList.add('on');
    if (toastTimer) clearTimeout(toastTimer);
    toastTimer = setTimeout(() => t.classList.remove('on'), ms);
  }

  // ---- counts ----

  function counts(): KernwellCounts {
    if (countsMemo) return { ...countsMemo };
    let drawn = 0, built = 0, todo = 0;
    const list = glyphs.charList();
    for (const cp of list) {
      const st = glyphs.status(cp);
      if (st === 'drawn') drawn++;
      else if (st === 'built') built++;
      else todo++;
    }
    countsMemo = { total: list.length, drawn, built, todo };
    return { ...countsMemo };
  }
  /**
   * Works out every character's state a slice at a time (what counting it needs is kept by
   * the glyph engine), so that counting a font of thousands of letters afterwards is quick;
   * stops when the project changes.
   */
  async function countInSlices(): Promise<void> {
    const at = S;
    const list = glyphs.charList();
    let t0 = performance.now();
    for (let i = 0; i < list.length && S === at; i++) {
      glyphs.status(list[i]);
      if (performance.now() - t0 >= SLICE_MS) {
        await nextTask();
        t0 = performance.now();
      }
    }
  }
  const todoList = (): number[] => glyphs.charList().filter((cp) => glyphs.status(cp) === 'todo');

  function redrawCounts(): void {
    const box = $('sofar');
    if (!box) return;
    const c = counts();
    const n = styles().length;
    const l1 = el('div', 'sofar-1');
    l1.append(el('b', '', familyOfProject(S)), ` · ${n} ${n === 1 ? 'style' : 'styles'} · ${c.total} characters`);
    // Characters the studio made for the person (a mode's punctuation) are not their progress.
    const made = Object.values(isRecord(S.glyphs) ? S.glyphs : {}).filter((g) => isRecord(g) && g.gen === true && Array.isArray(g.hand) && g.hand.length > 0).length;
    const own = Math.max(0, c.drawn - made);
    const l2 = el('div', 'sofar-2', `${own} drawn, ${made ? `${made} made for you, ` : ''}${c.built} built from parts, ${c.todo} to go`);
    box.replaceChildren(l1, l2);
  }

  // ---- a change ----

  /** Drops caches (of these characters and those built from them, or all), saves, rebuilds the preview and the counts. */
  function change(cps?: number[], opt: { preview?: boolean; defer?: boolean } = {}): void {
    glyphs.changed(cps);
    countsMemo = null;
    queueSave();
    if (opt.preview !== false) schedulePreview(false);
    const after = (): void => {
      redrawCounts();
      send('kernwell:change');
    };
    if (opt.defer) afterPaint(after);
    else after();
  }

  // ---- the preview font ----

  let previewTimer: ReturnType<typeof setTimeout> | null = null;
  let serial = 0;
  let face: FontFace | null = null;
  let live: LiveStroke | null = null;

  function setInFont(family: string | null): void {
    const stack = family ? `"${family}", "Google Sans", Arial, sans-serif` : '';
    const feats = `"liga" ${S.liga === false ? 0 : 1}, "ss01" ${S.ss01 ? 1 : 0}`;
    doc.querySelectorAll<HTMLElement>('.inFont').forEach((e) => {
      e.style.fontFamily = stack;
      e.style.fontFeatureSettings = family ? feats : '';
    });
  }
  function clearPreview(): void {
    if (face) {
      try {
        doc.fonts.delete(face);
      } catch {
        /* gone */
      }
    }
    face = null;
    setInFont(null);
  }
  async function rebuildPreview(): Promise<void> {
    previewTimer = null;
    if (live) {
      schedulePreview(false);
      return;
    }
    const mine = ++serial;
    const family = 'FB Preview ' + mine;
    try {
      if (typeof FontFace !== 'function') throw new Error('no fonts');
      const bytes = await buildPreview(S, editKey(), glyphs);
      if (mine !== serial) return;
      if (!bytes) {
        clearPreview();
        send('kernwell:preview', { family: null });
        return;
      }
      const next = new FontFace(family, bytes as unknown as ArrayBuffer);
      await next.load();
      if (mine !== serial) return;
      doc.fonts.add(next);
      const old = face;
      face = next;
      if (old) doc.fonts.delete(old);
      setInFont(family);
      send('kernwell:preview', { family });
    } catch {
      if (mine === serial) {
        clearPreview();
        send('kernwell:preview', { family: null });
      }
    }
  }
  function schedulePreview(atOnce: boolean): void {
    if (previewTimer) clearTimeout(previewTimer);
    previewTimer = setTimeout(() => void rebuildPreview(), atOnce ? 0 : PREVIEW_MS);
  }

  // ---- steps ----

  const sections = (): HTMLElement[] => Array.from(doc.querySelectorAll<HTMLElement>('section.kstep'));
  const allowed = (): number[] => {
    const a = win.KERNWELL_STEPS;
    return Array.isArray(a) && a.length ? a.filter((i) => Number.isInteger(i) && i >= 0 && i < STEP_COUNT) : Array.from({ length: STEP_COUNT }, (_, i) => i);
  };

  function renderProgress(): void {
    const box = $('prog');
    if (!box) return;
    const ok = allowed();
    const cur = S.step ?? 0;
    const btns = STEP_NAMES.map((name, i) => {
      const b = el('button', 'prog-b' + (i <= cur ? ' on' : ''));
      b.type = 'button';
      b.title = name;
      b.dataset.step = String(i);
      b.setAttribute('aria-label', name);
      if (i === cur) b.setAttribute('aria-current', 'step');
      if (!ok.includes(i)) b.hidden = true;
      b.addEventListener('click', () => go(i));
      return b;
    });
    box.replaceChildren(...btns);
  }

  function renderStyleChips(): void {
    const list = styles();
    if (!list.some((s) => s.key === S.edit)) S.edit = baseKey();
    const last = (S.step ?? 0) === STEP_COUNT - 1;
    doc.querySelectorAll<HTMLElement>('.styleBar').forEach((bar) => {
      if (list.length < 2) {
        bar.hidden = true;
        bar.replaceChildren();
        return;
      }
      bar.hidden = false;
      const chips: HTMLElement[] = [el('span', 'styleBar-l', last ? 'Showing' : 'Drawing for')];
      for (const s of list) {
        const c = el('button', 'chip', s.name);
        c.type = 'button';
        c.setAttribute('aria-pressed', String(s.key === editKey()));
        c.addEventListener('click', () => {
          if (s.key !== editKey()) send('kernwell:leave', { what: 'style' });
          S.edit = s.key;
          inkCache = null;
          queueSave();
          schedulePreview(true);
          drawStep();
        });
        chips.push(c);
      }
      bar.replaceChildren(...chips);
    });
  }

  function drawStep(): void {
    renderStyleChips();
    const k = S.step ?? 0;
    if (k === DRAW_STEP) drawDrawingStep();
    else {
      const screen = screenOf(k);
      const box = doc.querySelector<HTMLElement>(`section.kstep[data-step="${k}"]`);
      if (screen && box && kit) {
        try {
          screen(box, kit);
        } catch (err) {
          console.error(err);
        }
      }
    }
    const nameIn = $<HTMLInputElement>('fName');
    if (nameIn && doc.activeElement !== nameIn) nameIn.value = S.name ?? '';
    const tryIn = $<HTMLTextAreaElement>('tryText');
    if (tryIn && doc.activeElement !== tryIn) tryIn.value = typeof S.tryText === 'string' ? S.tryText : '';
    redrawCounts();
  }

  function go(k: number): void {
    const cur = S.step ?? 0;
    const to = resolveStep(k, cur, allowed());
    if (to !== cur) send('kernwell:leave', { what: 'step' });
    S.step = to;
    setTimeout(() => send('kernwell:step', { step: to }), 0);
    sections().forEach((s, i) => s.classList.toggle('on', i === to));
    const ok = allowed();
    const back = $<HTMLButtonElement>('back');
    const next = $<HTMLButtonElement>('next');
    if (back) back.disabled = to <= Math.min(...ok);
    if (next) next.hidden = to >= Math.max(...ok);
    renderProgress();
    drawStep();
    queueSave();
    try {
      win.scrollTo(0, 0);
    } catch {
      /* no scrolling here */
    }
  }

  // ---- drawing order ----

  function drawOrder(): number[] {
    let list = glyphs.charList();
    if (isBase() && draw().skipBuilt && S.auto !== false) {
      list = list.filter((cp) => !(recipeOf(cp) && !S.glyphs?.[String(cp)]));
    }
    const cp = cpNow();
    return list.includes(cp) ? list.slice() : [cp, ...list];
  }
  function setCp(cp: number): void {
    if (cp !== cpNow()) send('kernwell:leave', { what: 'letter' });
    draw().cp = cp;
    inkCache = null;
    queueSave();
    drawDrawingStep();
  }
  function stepCp(d: number): void {
    const list = drawOrder();
    const i = list.indexOf(cpNow());
    setCp(list[(i + d + list.length) % list.length]);
  }

  // ---- the frame ----

  interface Frame {
    root: SVGSVGElement;
    guides: SVGGElement;
    trace: SVGTextElement;
    bg: SVGPathElement;
    ink: SVGPathElement;
    liveP: SVGPathElement;
    edges: SVGGElement;
    vb: { x: number; y: number; w: number; h: number };
    lines: string;
  }
  let frame: Frame | null = null;
  let inkCache: { hand: Stroke[]; n: number; polys: Poly[] } | null = null;

  function viewBox() {
    const m = metrics();
    return { x: -150, y: -(m.asc + 110), w: 1300, h: m.asc - m.desc + 220 };
  }

  function buildFrame(box: HTMLElement): Frame {
    const vb = viewBox();
    const root = svg('svg', { viewBox: `${vb.x} ${vb.y} ${vb.w} ${vb.h}`, class: 'dFrame', role: 'img', 'aria-label': 'Drawing frame' });
    root.setAttribute('preserveAspectRatio', 'xMidYMid meet');
    const grid = svg('g', { class: 'dGrid', id: 'dGrid' });
    const guides = svg('g', { class: 'dGuides' });
    const trace = svg('text', { class: 'dTrace', x: 60, y: 0 });
    const flip = svg('g', { transform: 'scale(1 -1)' });
    const bg = svg('path', { class: 'dBg' });
    const edges = svg('g', { class: 'dEdges' });
    const ink = svg('path', { class: 'dInk' });
    const liveP = svg('path', { class: 'dLive' });
    flip.append(bg, edges, ink, liveP);
    root.append(grid, guides, trace, flip);
    box.replaceChildren(root);
    const f: Frame = { root, guides, trace, bg, ink, liveP, edges, vb, lines: '' };
    bindPointer(root);
    return f;
  }

  function paintGuides(f: Frame): void {
    const m = metrics();
    const key = `${m.asc}|${m.cap}|${m.x}|${m.desc}`;
    if (f.lines === key) return;
    f.lines = key;
    const vb = viewBox();
    f.vb = vb;
    f.root.setAttribute('viewBox', `${vb.x} ${vb.y} ${vb.w} ${vb.h}`);
    const rows: [number, string, string][] = [[m.asc, 'Ascender', ''], [m.cap, 'Cap height', ''], [m.x, 'x-height', ''], [0, 'Baseline', ' base'], [m.desc, 'Descender', '']];
    const parts: SVGElement[] = [];
    for (const [y, label, extra] of rows) {
      parts.push(svg('line', { x1: vb.x, x2: vb.x + vb.w, y1: -y, y2: -y, class: 'dLine' + extra }));
      const t = svg('text', { x: vb.x + 16, y: -y - 10, class: 'dLabel' });
      t.textContent = label;
      parts.push(t);
    }
    f.guides.replaceChildren(...parts);
  }

  function inkPolys(hand: Stroke[]): Poly[] {
    if (!hand.length) return [];
    const c = inkCache;
    if (c && c.hand === hand && c.n === hand.length) return c.polys;
    let polys: Poly[];
    // Strokes appended to the strokes already outlined: unite only the new ones with the old ink.
    const grows = c && c.n > 0 && c.n < hand.length && hand.slice(c.n).every((s) => s.tool !== 'shape' || (s.op ?? 'add') === 'add')
      && sameStart(c.hand, hand, c.n);
    if (grows && c) {
      const add: Poly[] = [];
      for (const s of hand.slice(c.n)) for (const h of strokeHulls(s)) add.push(h);
      polys = union(c.polys.concat(add));
    } else polys = glyphs.polysOf(hand) as Poly[];
    inkCache = { hand, n: hand.length, polys };
    return polys;
  }
  function sameStart(a: Stroke[], b: Stroke[], n: number): boolean {
    for (let i = 0; i < n; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  let shapeExtra: Stroke | null = null;

  /** The ink with one more shape on top: the letter's outline (kept between moves) with the shape's one operation. */
  function withShape(base: Poly[], s: Stroke): Poly[] {
    const ring = (Array.isArray(s.poly) && s.poly.length >= 3 ? s.poly : s.pts) as Poly;
    if (!Array.isArray(ring) || ring.length < 3) return base;
    const op = s.op ?? 'add';
    if (op === 'sub') return difference(base, [ring]);
    if (op === 'int') return intersection(base, [ring]);
    return union(base.concat([ring]));
  }

  function paintInk(): void {
    if (!frame) return;
    const f = frame;
    const rec = recOnFrame();
    const hand = live && live.erase ? live.work : handNow();
    const cp = cpNow();
    let bgD = '';
    let inkD = '';
    f.edges.replaceChildren();
    if (hand.length || shapeExtra) {
      const polys = shapeExtra ? withShape(inkPolys(hand), shapeExtra) : inkPolys(hand);
      inkD = polysPath(polys);
      let x0 = Infinity, x1 = -Infinity;
      for (const p of polys) for (const q of p) {
        if (q[0] < x0) x0 = q[0];
        if (q[0] > x1) x1 = q[0];
      }
      if (x0 <= x1) {
        const m = metrics();
        let l: number, r: number;
        if (S.mono) {
          const w = typeof S.monoW === 'number' && S.monoW > 0 ? S.monoW : 600;
          const mid = (x0 + x1) / 2;
          l = mid - w / 2;
          r = mid + w / 2;
        } else {
          const side = typeof S.side === 'number' ? S.side : 50;
          l = x0 - (typeof rec?.lsb === 'number' ? rec.lsb : side);
          r = x1 + (typeof rec?.rsb === 'number' ? rec.rsb : side);
        }
        for (const x of [l, r]) f.edges.append(svg('line', { x1: Math.round(x), x2: Math.round(x), y1: m.desc, y2: m.asc, class: 'dEdge' }));
      }
    } else if (rec && typeof rec.svg === 'string' && reader) {
      const o = reader.drawingOutline(isBase() ? String(cp) : editKey() + ':' + cp, cp, rec as GlyphRec, S as ProjectLike).outline;
      if (o) inkD = contoursD(o.subs, 60);
    } else if (!rec) {
      const o: Outline | null = isBase() ? glyphs.outlineIn(cp, editKey()) : glyphs.outlineIn(cp, editKey(), true);
      if (o) bgD = contoursD(o.subs, 60);
    }
    f.ink.setAttribute('d', inkD);
    f.bg.setAttribute('d', bgD);
    const showTrace = draw().trace && !bgD;
    f.trace.style.display = showTrace ? '' : 'none';
    if (showTrace) {
      const m = metrics();
      f.trace.textContent = charOf(cp);
      f.trace.setAttribute('font-size', String(Math.round(m.cap / 0.716)));
      const font = typeof S.guide === 'string' && S.guide.trim() ? `"${S.guide.replace(/["\\]/g, '')}", Arial, sans-serif` : 'Arial, sans-serif';
      f.trace.style.fontFamily = font;
    }
  }

  // ---- the live stroke ----

  let rafId = 0;
  function schedulePaint(): void {
    if (rafId) return;
    rafId = requestAnimationFrame(() => {
      rafId = 0;
      paintLive();
    });
  }
  function paintLive(): void {
    if (!frame) return;
    if (!live) {
      frame.liveP.setAttribute('d', '');
      return;
    }
    if (live.erase) {
      paintInk();
      return;
    }
    const d = draw();
    const s = processStroke(live.raw, { tool: d.tool, size: d.size, angle: d.angle, smooth: 0 });
    frame.liveP.setAttribute('d', polysPath(strokeHulls(s)));
  }

  function toFont(l: LiveStroke, cx: number, cy: number): [number, number] {
    const r = l.rect;
    const vb = frame ? frame.vb : viewBox();
    const x = vb.x + (cx - r.left - r.offX) / r.scale;
    const y = vb.y + (cy - r.top - r.offY) / r.scale;
    return [x, -y];
  }

  function addRaw(l: LiveStroke, e: PointerEvent): void {
    const [x, y] = toFont(l, e.clientX, e.clientY);
    const pressure = e.pointerType === 'pen' && e.pressure > 0 ? e.pressure : null;
    if (l.erase) {
      const res = eraseAt(l.work, x, y, eraserRadius(draw().size));
      if (res.cut) {
        l.work = res.strokes;
        l.cut = true;
      }
    } else l.raw.push([x, y, pressure, e.timeStamp]);
  }

  function bindPointer(root: SVGSVGElement): void {
    root.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      const d = draw();
      if (d.tool === 'shape') return;
      e.preventDefault();
      const rect = root.getBoundingClientRect();
      const vb = frame ? frame.vb : viewBox();
      const scale = Math.min(rect.width / vb.w, rect.height / vb.h) || 1;
      const before = handNow();
      live = {
        id: e.pointerId,
        raw: [],
        erase: d.tool === 'eraser',
        before,
        work: before.slice(),
        cut: false,
        rect: { left: rect.left, top: rect.top, scale, offX: (rect.width - vb.w * scale) / 2, offY: (rect.height - vb.h * scale) / 2 },
      };
      try {
        if (typeof root.setPointerCapture === 'function') root.setPointerCapture(e.pointerId);
      } catch {
        /* a pointer without capture */
      }
      addRaw(live, e);
      schedulePaint();
    });
    const move = (e: PointerEvent): void => {
      if (!live || e.pointerId !== live.id) return;
      let list: PointerEvent[] = [];
      try {
        list = typeof e.getCoalescedEvents === 'function' ? e.getCoalescedEvents() : [];
      } catch {
        list = [];
      }
      if (!list.length) list = [e];
      for (const c of list) addRaw(live, c);
      schedulePaint();
    };
    root.addEventListener('pointermove', move);
    const end = (e: PointerEvent): void => {
      if (!live || e.pointerId !== live.id) return;
      if (e.type === 'pointerup') move(e);
      const l = live;
      live = null;
      if (rafId) {
        cancelAnimationFrame(rafId);
        rafId = 0;
      }
      if (frame) frame.liveP.setAttribute('d', '');
      if (l.erase) {
        if (l.cut) keepStrokes(l.work);
        else paintInk();
        return;
      }
      const d = draw();
      const s = processStroke(l.raw, { tool: d.tool, size: d.size, angle: d.angle, smooth: d.smooth });
      if (!s.pts.length) return;
      keepStrokes(l.before.concat([s]));
    };
    root.addEventListener('pointerup', end);
    root.addEventListener('pointercancel', end);
  }

  /** Keeps a change to the strokes on the frame (undo and redo pass fromUndo). */
  function keepStrokes(strokes: Stroke[], fromUndo = false, fields?: GlyphRecord): void {
    const cp = cpNow();
    const before = handNow();
    if (!fromUndo) undo.push(undoKey(), before);
    const map = glyphMap(true)!;
    const cur = map[String(cp)];
    // One stroke added to strokes on the frame: its stamps are painted over the ink at
    // once (the same filled area), and the united outline follows after that frame.
    const added = strokes.length === before.length + 1 && before.every((s, i) => strokes[i] === s) && !(cur && typeof cur.svg === 'string')
      && (strokes[before.length].tool !== 'shape' || (strokes[before.length].op ?? 'add') === 'add') && !shapeExtra;
    if (!strokes.length) {
      if (cur && ((Array.isArray(cur.hand) && cur.hand.length) || !cur.svg)) delete map[String(cp)];
    } else if (cur && typeof cur.svg === 'string') {
      map[String(cp)] = { hand: strokes as unknown as GlyphRecord['hand'] };
    } else {
      const rec: GlyphRecord = { ...(cur ?? {}), ...(fields ?? {}), hand: strokes as unknown as GlyphRecord['hand'] };
      delete rec.gen;
      delete rec.svg;
      map[String(cp)] = rec;
    }
    change([cp], { defer: true });
    if (added && frame) {
      frame.ink.setAttribute('d', (before.length ? frame.ink.getAttribute('d') ?? '' : '') + polysPath(strokeHulls(strokes[before.length])));
      frame.bg.setAttribute('d', '');
    } else paintInk();
    updateUndoButtons();
    afterPaint(() => {
      if (added && cpNow() === cp) paintInk();
      redrawTiles(dependentsOf(cp));
      renderHeading();
    });
  }

  function afterPaint(fn: () => void): void {
    requestAnimationFrame(() => setTimeout(fn, 0));
  }

  function doUndo(): void {
    const back = undo.undo(undoKey(), handNow());
    if (back) keepStrokes(back, true);
  }
  function doRedo(): void {
    const fwd = undo.redo(undoKey(), handNow());
    if (fwd) keepStrokes(fwd, true);
  }

  // ---- the panel, the heading and the strip ----

  function updateUndoButtons(): void {
    const sz = undo.sizes(undoKey());
    const u = $<HTMLButtonElement>('dUndo'), r = $<HTMLButtonElement>('dRedo'), c = $<HTMLButtonElement>('dClear');
    if (u) u.disabled = sz.undo === 0;
    if (r) r.disabled = sz.redo === 0;
    if (c) c.disabled = handNow().length === 0;
  }

  function slider(id: string, label: string, min: number, max: number, step: number, value: number, set: (v: number) => void, unit = ''): HTMLElement {
    const wrap = el('label', 'dSlider');
    const top = el('span', 'dSlider-top');
    const out = el('output', 'dSlider-v', String(value) + unit);
    top.append(el('span', 'label', label), out);
    const input = el('input');
    input.type = 'range';
    input.id = id;
    input.min = String(min);
    input.max = String(max);
    input.step = String(step);
    input.value = String(value);
    input.addEventListener('input', () => {
      const v = Number(input.value);
      out.textContent = String(v) + unit;
      set(v);
      queueSave();
    });
    wrap.append(top, input);
    return wrap;
  }

  function toggle(id: string, label: string, hint: string, on: boolean, set: (v: boolean) => void): HTMLElement {
    const wrap = el('label', 'check dSwitch');
    const input = el('input');
    input.type = 'checkbox';
    input.id = id;
    input.checked = on;
    input.setAttribute('role', 'switch');
    input.addEventListener('change', () => {
      set(input.checked);
      queueSave();
    });
    const txt = el('span', 'dSwitch-t');
    txt.append(el('span', '', label), el('small', 'muted', hint));
    wrap.append(input, txt);
    return wrap;
  }

  function renderHeading(): void {
    const h = $('dHead');
    if (!h) return;
    const cp = cpNow();
    const list = drawOrder();
    const big = el('span', 'dHead-ch inFont', charOf(cp));
    const small = el('span', 'dHead-n', `${glyphName(cp, S as ProjectLike)}, ${list.indexOf(cp) + 1} of ${list.length}`);
    h.replaceChildren(big, small);
    if (face) setInFont(face.family);
    const rec = recOnFrame();
    const note = $('dNote');
    if (note) {
      let text = '';
      if (rec && typeof rec.svg === 'string') text = 'This character has an imported drawing. Drawing here replaces it.';
      else if (!isBase() && !(rec && Array.isArray(rec.hand) && rec.hand.length)) text = 'The faint shape is generated for ' + styleOf(S as ProjectLike, S.edit).name + '. Draw over it to replace it with your own.';
      note.textContent = text;
      note.hidden = !text;
    }
  }

  function renderPanel(): void {
    const p = $('dPanel');
    if (!p) return;
    const d = draw();
    const nav = el('div', 'dNav');
    const prev = el('button', 'btn icon ghost', '‹');
    prev.type = 'button';
    prev.id = 'dPrev';
    prev.setAttribute('aria-label', 'Previous character');
    prev.addEventListener('click', () => stepCp(-1));
    const next = el('button', 'btn icon ghost', '›');
    next.type = 'button';
    next.id = 'dNext';
    next.setAttribute('aria-label', 'Next character');
    next.addEventListener('click', () => stepCp(1));
    const head = el('div', 'dHead');
    head.id = 'dHead';
    nav.append(prev, head, next);

    const tools = el('div', 'dTools');
    tools.setAttribute('role', 'group');
    tools.setAttribute('aria-label', 'Tool');
    for (const [key, label] of TOOLS) {
      const b = el('button', 'chip', label);
      b.type = 'button';
      b.dataset.tool = key;
      b.setAttribute('aria-pressed', String(d.tool === key));
      b.addEventListener('click', () => setTool(key));
      tools.append(b);
    }
    const parts: HTMLElement[] = [nav, tools];
    const sizeLabel = d.tool === 'eraser' ? 'Eraser size' : d.tool === 'shape' ? 'Line width' : 'Size';
    parts.push(slider('dSize', sizeLabel, 8, 260, 2, d.size, (v) => { d.size = v; }));
    if (d.tool === 'nib') parts.push(slider('dAngle', 'Nib angle', 0, 90, 1, d.angle, (v) => { d.angle = v; }, '°'));
    if (d.tool !== 'eraser' && d.tool !== 'shape') parts.push(slider('dSmooth', 'Smoothing', 0, 100, 5, d.smooth, (v) => { d.smooth = v; }));
    const acts = el('div', 'dActs');
    const mk = (id: string, label: string, run: () => void): HTMLButtonElement => {
      const b = el('button', 'btn sm', label);
      b.type = 'button';
      b.id = id;
      b.addEventListener('click', run);
      acts.append(b);
      return b;
    };
    mk('dUndo', 'Undo', doUndo);
    mk('dRedo', 'Redo', doRedo);
    mk('dClear', 'Clear', () => {
      if (handNow().length) keepStrokes([]);
    });
    parts.push(acts);
    parts.push(toggle('dTrace', 'Show a letter to trace', 'A faint letter in your chosen style, under your drawing', !!d.trace, (v) => {
      d.trace = v;
      paintInk();
    }));
    if (isBase()) {
      parts.push(toggle('dSkip', 'Skip characters that build themselves', 'Accented letters and the like come from your other drawings', !!d.skipBuilt, (v) => {
        d.skipBuilt = v;
        renderStrip();
        renderHeading();
      }));
    }
    const note = el('p', 'dNote msg');
    note.id = 'dNote';
    note.hidden = true;
    const tip = el('p', 'dTip muted', DEFAULT_TIP);
    tip.id = 'dTip';
    parts.push(note, tip);
    p.replaceChildren(...parts);
    renderHeading();
    updateUndoButtons();
  }

  const tiles = new Map<number, HTMLButtonElement>();

  function tilePicture(cp: number): SVGSVGElement | null {
    const o = glyphs.peekIn(cp, editKey());
    if (!o || !o.subs.length) return null;
    const m = metrics();
    const w = Math.max(o.adv, (m.asc - m.desc) / 2);
    const x0 = o.adv / 2 - w / 2;
    const pic = svg('svg', { viewBox: `${Math.round(x0)} ${-m.asc} ${Math.round(w)} ${m.asc - m.desc}`, 'aria-hidden': 'true' });
    pic.append(svg('path', { d: contourPath(o.subs) }));
    return pic;
  }
  function paintTile(b: HTMLButtonElement, cp: number): void {
    const pic = tilePicture(cp);
    const map = glyphMap(false);
    const own = map?.[String(cp)];
    const ownInk = !!own && ((Array.isArray(own.hand) && own.hand.length > 0) || typeof own.svg === 'string');
    b.classList.toggle('built', !ownInk && !!pic);
    b.classList.toggle('has', ownInk);
    if (pic) b.replaceChildren(pic);
    else b.replaceChildren(el('span', 'tile-ch', charOf(cp)));
  }
  function renderStrip(): void {
    const strip = $('dStrip');
    if (!strip) return;
    tiles.clear();
    const cur = cpNow();
    const list = drawOrder();
    const out: HTMLButtonElement[] = [];
    for (const cp of list) {
      const b = el('button', 'tile');
      b.type = 'button';
      b.dataset.cp = String(cp);
      b.title = `${charOf(cp)} ${glyphName(cp, S as ProjectLike)}`;
      b.setAttribute('aria-label', b.title);
      if (cp === cur) b.setAttribute('aria-current', 'true');
      paintTile(b, cp);
      b.addEventListener('click', () => setCp(cp));
      tiles.set(cp, b);
      out.push(b);
    }
    strip.replaceChildren(...out);
    const sel = tiles.get(cur);
    // Only the strip scrolls: the page and the frame under the pen never move.
    if (sel) requestAnimationFrame(() => {
      strip.scrollLeft = Math.max(0, sel.offsetLeft - strip.offsetLeft - (strip.clientWidth - sel.offsetWidth) / 2);
    });
  }
  function redrawTiles(cps: Iterable<number>): void {
    for (const cp of cps) {
      const b = tiles.get(cp);
      if (b) paintTile(b, cp);
    }
  }

  function drawDrawingStep(): void {
    const box = $('canvasBox');
    if (box) {
      if (!frame || !box.contains(frame.root)) frame = buildFrame(box);
      paintGuides(frame);
      paintInk();
    }
    renderPanel();
    renderStrip();
  }

  function setTool(tool: string): void {
    if (tool !== draw().tool) send('kernwell:leave', { what: 'tool' });
    draw().tool = tool;
    queueSave();
    renderPanel();
    const box = $('canvasBox');
    if (box) box.dataset.tool = tool;
  }

  // ---- keys ----

  doc.addEventListener('keydown', (e) => {
    if ((S.step ?? 0) !== DRAW_STEP) return;
    const t = e.target as HTMLElement | null;
    if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName)) && !(t instanceof HTMLInputElement && (t.type === 'range' || t.type === 'checkbox'))) return;
    if ((e.ctrlKey || e.metaKey) && !e.altKey && (e.key === 'z' || e.key === 'Z')) {
      e.preventDefault();
      if (e.shiftKey) doRedo();
      else doUndo();
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey || e.shiftKey) return;
    if (e.key === 'ArrowRight' && !(t instanceof HTMLInputElement)) {
      e.preventDefault();
      stepCp(1);
    } else if (e.key === 'ArrowLeft' && !(t instanceof HTMLInputElement)) {
      e.preventDefault();
      stepCp(-1);
    }
  });

  // ---- files ----

  let downloads: Downloads | null | undefined;
  async function save(name: string, data: string | Uint8Array | ArrayBuffer | Blob): Promise<boolean> {
    const o = win.ostra;
    if (o && typeof o.use === 'function') {
      if (downloads === undefined) {
        try {
          downloads = (await o.use('downloads')) ?? null;
        } catch {
          downloads = null;
        }
      }
      if (!downloads || typeof downloads.save !== 'function') {
        toast(MSG_NO_DOWNLOADS);
        return false;
      }
      try {
        const where = await downloads.save({ filename: name, data });
        toast('Saved ' + name);
        send('kernwell:filesaved', { name, folder: typeof where === 'string' ? folderOf(where) : '' });
        return true;
      } catch (err) {
        const code = isRecord(err) ? (err.code ?? err.message) : err;
        if (code === 'declined') return false;
        toast(code === 'rate_limited' ? MSG_SAVE_WAITING : MSG_SAVE_FAILED);
        return false;
      }
    }
    try {
      const blob = data instanceof Blob ? data : new Blob([data as BlobPart]);
      const url = URL.createObjectURL(blob);
      const a = el('a');
      a.href = url;
      a.download = name;
      a.rel = 'noopener';
      a.style.display = 'none';
      doc.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
      toast('Saved ' + name);
      send('kernwell:filesaved', { name, folder: '' });
      return true;
    } catch {
      toast(MSG_SAVE_FAILED);
      return false;
    }
  }

  function replaceState(next: FontProject): void {
    send('kernwell:leave', { what: 'project' });
    S = next;
    if (typeof S.step !== 'number' || !(S.step >= 0 && S.step < STEP_COUNT)) S.step = 0;
    glyphs.setProject(S as ProjectLike);
    undo.clear();
    countsMemo = null;
    inkCache = null;
    shapeExtra = null;
    live = null;
  }

  function load(text: string): void {
    let v: unknown;
    try {
      v = JSON.parse(String(text));
    } catch {
      throw new Error('not a project');
    }
    const r = boundProjectNow(v);
    if (!r) throw new Error('not a project');
    replaceState(r.project);
    queueSave();
    schedulePreview(true);
    go(S.step ?? 0);
  }

  const emptyProject = (p: FontProject): boolean => !(Object.keys(p.glyphs ?? {}).some((k) => p.glyphs?.[k]) || (p.name ?? '').trim());

  // Where an opened project goes: by default it takes the open font's place
  // (after that font is kept); the tabs may open it in a tab of its own instead.
  let opener: ((project: FontProject) => Promise<boolean>) | null = null;

  async function openHere(next: FontProject): Promise<boolean> {
    const lib = win.PimLibrary;
    // The open font is kept first; when it cannot be, the file is not opened.
    if (!emptyProject(S)) {
      try {
        if (!lib) throw new Error('no library');
        flush();
        await lib.put(S);
      } catch {
        toast(MSG_KEEP_FAILED);
        return false;
      }
    }
    replaceState(next);
    queueSave();
    schedulePreview(true);
    return true;
  }

  let opening: Promise<unknown> = Promise.resolve();

  /**
   * Lists of strokes sent to be worked out at once: a few dense letters, or a few hundred
   * small ones (each answer is taken in and kept in one task of the page).
   */
  const SHAPES_BATCH_POINTS = 4000;
  const SHAPES_BATCH_LISTS = 250;

  async function workOutShapes(p: FontProject): Promise<void> {
    glyphs.forgetKept();
    const lists = handListsOf(p as ProjectLike);
    const work = opts.polys ?? polysWorker();
    let batch: Stroke[][] = [];
    let points = 0;
    const sendBatch = async (): Promise<void> => {
      const out = await work(batch);
      batch.forEach((h, i) => glyphs.keepShape(h, out[i]));
      batch = [];
      points = 0;
    };
    for (const h of lists) {
      batch.push(h);
      for (const s of h) points += 1 + (Array.isArray(s?.pts) ? s.pts.length : 0);
      if (points >= SHAPES_BATCH_POINTS || batch.length >= SHAPES_BATCH_LISTS) await sendBatch();
    }
    if (batch.length) await sendBatch();
  }

  /** Stroke points past which a kept font's letters are worked out off this thread before it is shown. */
  const PREPARE_POINTS = 3000;

  /**
   * Before a kept font is shown (a tab brought back, the font at start): a font of many or
   * dense strokes has its letters' shapes worked out off this thread first, kept until
   * `settled`; a light one is shown at once.
   */
  async function prepare(p: FontProject): Promise<void> {
    let points = 0;
    for (const h of handListsOf(p as ProjectLike)) for (const st of h) points += 1 + (Array.isArray(st?.pts) ? st.pts.length : 0);
    if (points < PREPARE_POINTS) return;
    try {
      await workOutShapes(p);
    } catch {
      glyphs.forgetKept(); // worked out on this thread when they are needed
    }
  }

  /** Opens a project file (a picked or dropped file, or its text); false when it was refused. */
  function openFile(file: Blob | string): Promise<boolean> {
    const run = async (): Promise<boolean> => {
      try {
        return await openNow(file);
      } finally {
        // the shapes were taken when the letters were first counted and shown
        glyphs.forgetKept();
      }
    };
    const next = opening.then(run, run);
    opening = next.catch(() => undefined);
    return next;
  }

  async function openNow(file: Blob | string): Promise<boolean> {
    if (practiceRunning(win)) {
      toast(MSG_OPEN_IN_LESSON);
      return false;
    }
    const big = typeof file !== 'string' && file.size > OPENING_NOTE_BYTES;
    if (big) toast(MSG_OPENING, 60000);
    const r = await readProjectFile(file);
    if (!r.ok) {
      toast(r.reason, 8000);
      return false;
    }
    const next = r.project;
    next.step = 5;
    // The letters' filled shapes are worked out off this thread before the project takes the
    // page, so counting and showing its letters never holds the page up.
    try {
      await workOutShapes(next);
    } catch {
      /* worked out on this thread when they are needed */
    }
    // A file never takes the place of a font kept under the same id: it gets an id of its own.
    const lib = win.PimLibrary;
    if (typeof next.pid === 'string' && next.pid) {
      let taken = true;
      try {
        taken = next.pid === S.pid || !lib || !!(await lib.get(next.pid));
      } catch {
        taken = true;
      }
      if (taken) next.pid = makeId('p', 4, now());
    } else {
      next.pid = makeId('p', 4, now());
    }
    // An empty, unnamed font (a new tab, the mode picker's "Open a saved project")
    // is simply replaced, under its own id; any other opens through the opener.
    // The opener says why when it does not open the file.
    const empty = emptyProject(S);
    if (empty && typeof S.pid === 'string' && S.pid) next.pid = S.pid;
    if (!(await (empty ? openHere : opener ?? openHere)(next))) return false;
    await countInSlices();
    go(5);
    const family = familyOfProject(S);
    if (r.cut.length) toast(cutMessage(family, r.cut), 10000);
    else toast('Opened ' + family + '.');
    send('kernwell:opened');
    return true;
  }

  function saveProjectFile(): Promise<boolean> {
    return save(projectFileName(familyOfProject(S)), projectFileText(S));
  }

  const projIn = $<HTMLInputElement>('projIn');
  if (projIn) {
    projIn.addEventListener('change', () => {
      const f = projIn.files?.[0];
      projIn.value = '';
      if (f) void openFile(f);
    });
  }
  doc.addEventListener('dragover', (e) => {
    if (e.dataTransfer && Array.from(e.dataTransfer.types).includes('Files')) e.preventDefault();
  });
  doc.addEventListener('drop', (e) => {
    const files = e.dataTransfer?.files;
    if (!files || files.length !== 1 || !/\.json$/i.test(files[0].name)) return;
    e.preventDefault();
    void openFile(files[0]);
  });

  // ---- the page's own fields and buttons ----

  $('back')?.addEventListener('click', () => go((S.step ?? 0) - 1));
  $('next')?.addEventListener('click', () => go((S.step ?? 0) + 1));
  const nameIn = $<HTMLInputElement>('fName');
  nameIn?.addEventListener('input', () => {
    S.name = Array.from(nameIn.value).slice(0, 40).join('');
    change([], { preview: true });
  });
  const tryIn = $<HTMLTextAreaElement>('tryText');
  tryIn?.addEventListener('input', () => {
    S.tryText = tryIn.value;
    queueSave();
  });
  $('saveProject')?.addEventListener('click', () => void saveProjectFile());
  $('openProject')?.addEventListener('click', () => projIn?.click());

  // ---- the interface ----

  function generate(map: Record<string, Stroke[] | GlyphRecord>): number {
    if (!isRecord(S.glyphs)) S.glyphs = {};
    let added = 0;
    for (const [k, v] of Object.entries(map ?? {})) {
      if (S.glyphs![k]) continue;
      if (Array.isArray(v)) S.glyphs![k] = { hand: copyStrokes(v) as unknown as GlyphRecord['hand'], gen: true };
      else if (isRecord(v)) S.glyphs![k] = { ...jsonCopy(v), gen: true };
      else continue;
      added++;
    }
    if (added) {
      change();
      drawStep();
    }
    return added;
  }

  const api: KernwellApi = {
    state: () => S,
    stepCount: () => STEP_COUNT,
    step: () => S.step ?? 0,
    go,
    counts,
    todoList,
    familyName: () => familyOfProject(S),
    toast,
    save,
    fileSafe,
    apply(patch) {
      if (isRecord(patch)) Object.assign(S, patch);
      glyphs.setProject(S as ProjectLike);
      countsMemo = null;
      inkCache = null;
      queueSave();
      schedulePreview(true);
      drawStep();
      renderProgress();
    },
    generate,
    drawNext() {
      const list = drawOrder();
      const i = list.indexOf(cpNow());
      for (let k = 1; k <= list.length; k++) {
        const cp = list[(i + k) % list.length];
        if (cp !== cpNow() && glyphs.status(cp) === 'todo') {
          setCp(cp);
          return true;
        }
      }
      return false;
    },
    drawingCp: cpNow,
    hasInk(cp) {
      const g = S.glyphs?.[String(cp)];
      return !!g && ((Array.isArray(g.hand) && g.hand.length > 0) || typeof g.svg === 'string');
    },
    snapshot: () => JSON.stringify(S),
    blank: () => newProject(),
    load,
    prepare,
    settled: () => glyphs.forgetKept(),
    refresh() {
      glyphs.changed();
      countsMemo = null;
      inkCache = null;
      schedulePreview(true);
      drawStep();
    },
    polysOf: (strokes) => glyphs.polysOf(Array.isArray(strokes) ? strokes : []) as number[][][],
    inkPathOf: (strokes) => polysPath(glyphs.polysOf(Array.isArray(strokes) ? strokes : []) as Poly[]),
    hand: () => handNow(),
    shapePreview(stroke) {
      shapeExtra = stroke && isRecord(stroke) ? (stroke as Stroke) : null;
      paintInk();
    },
    addStrokes(strokes) {
      if (!Array.isArray(strokes) || !strokes.length) return;
      keepStrokes(handNow().concat(copyStrokes(strokes)));
    },
    replaceGlyph(g) {
      if (!isRecord(g)) return;
      if (Array.isArray(g.hand)) {
        const { hand, ...rest } = jsonCopy(g);
        keepStrokes(hand as unknown as Stroke[], false, rest as GlyphRecord);
        return;
      }
      // An imported drawing takes the letter's place; its strokes stay on the undo list.
      setGlyph(cpNow(), jsonCopy(g), editKey());
      drawStep();
    },
    metrics,
    setTool,
    flush,
    openFile,
    openWith(fn) {
      opener = typeof fn === 'function' ? fn : null;
    },
    saveProjectFile,
    undo: doUndo,
    redo: doRedo,
  };

  // ---- the screens' kit ----

  /** A glyph's own record: a code point's in a style (base when not given), or a ligature's or alternate's ("x:" and id). */
  function glyphOf(key: GlyphKey, style?: string | null): GlyphRecord | null {
    if (typeof key === 'string') {
      const id = key.startsWith('x:') ? key.slice(2) : '';
      const x = (S.ligs ?? []).find((l) => l && l.id === id) ?? (S.alts ?? []).find((a) => a && a.id === id);
      return x?.g ?? null;
    }
    const st = style ?? baseKey();
    const map = st === baseKey() ? S.glyphs : S.over?.[st];
    const rec = map?.[String(key)];
    return isRecord(rec) ? rec : null;
  }

  /** Sets (null removes) a glyph's own record; hand-drawn strokes it replaces go on that letter's undo list for that style. */
  function setGlyph(key: GlyphKey, rec: GlyphRecord | null, style?: string | null, opt: { quiet?: boolean } = {}): void {
    if (typeof key === 'string') {
      const id = key.startsWith('x:') ? key.slice(2) : '';
      const x = (S.ligs ?? []).find((l) => l && l.id === id) ?? (S.alts ?? []).find((a) => a && a.id === id);
      if (!x) return;
      x.g = rec;
      if (!opt.quiet) change([key] as unknown as number[]);
      return;
    }
    const st = style ?? baseKey();
    const before = glyphOf(key, st);
    if (before && Array.isArray(before.hand) && before.hand.length && !(rec && Array.isArray(rec.hand))) {
      undo.push(st + ':' + key, before.hand as unknown as Stroke[]);
    }
    let map: Record<string, GlyphRecord | null | undefined>;
    if (st === baseKey()) {
      if (!isRecord(S.glyphs)) S.glyphs = {};
      map = S.glyphs!;
    } else {
      if (!isRecord(S.over)) S.over = {};
      if (!isRecord(S.over![st])) S.over![st] = {};
      map = S.over![st];
    }
    if (rec) map[String(key)] = rec;
    else delete map[String(key)];
    if (st === editKey() && key === cpNow()) inkCache = null;
    if (!opt.quiet) change([key]);
    updateUndoButtons();
  }

  const kit: ScreenKit = {
    get api() {
      return api;
    },
    project: () => S,
    change(keys, opt = {}) {
      change(keys as number[] | undefined, { preview: opt.preview });
      if (opt.redraw) drawStep();
    },
    glyphs,
    reader,
    baseStyle: baseKey,
    editStyle: editKey,
    glyph: glyphOf,
    setGlyph,
    redraw: drawStep,
    drawingNote(key, style) {
      const st = style ?? baseKey();
      if (typeof key === 'number') glyphs.peekIn(key, st);
      else glyphs.outlineOf(key);
      const k = typeof key === 'string' ? key : st === baseKey() ? String(key) : st + ':' + key;
      return drawingNotes.get(k) ?? {};
    },
  };
  connectScreens(kit, () => S.step ?? 0);

  // ---- start ----
  go(S.step ?? 0);
  schedulePreview(true);
  win.KERNWELL = api;
  send('kernwell:ready');
  return api;
}
