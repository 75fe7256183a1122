// The editor's side of exporting: reading its pages for drawing (captureAll),
// the Export menu, and the PDF, PNG and SVG exports with their file names.
import type { DocRecord, PageKind, PimDocsApi, TextLayer, ShapeLayer, MediaLayer, StyleKind } from '../docs-store/types';
import type { DocFont, PimDocFontsApi } from '../docfonts/types';
import type { Capture, CaptureItem, CaptureOptions, CapturedPage, PageOptions, PimDocExportApi } from '../docexport/types';
import type { PimFontCoreApi } from '../fontcore/types';
import { menu } from '../ui/menu';
import { turn } from '../ui/turn';
import { fileName, inkOf, isBreak, textOf } from './model';
import { parasOf } from './dom';
import type { Layout } from './layout';

export const EXPORT_MSG = { failed: "That export didn't work.", busy: 'Exporting.' } as const;

/** The PNG scale of a page: 300 per inch on paper, kept under sixteen million pixels; 1 on a screen. */
export function pngScale(row: Pick<PageKind, 'w' | 'h' | 'kind'>): number {
  return row.kind === 'print' ? Math.min(300 / 72, Math.sqrt(16_000_000 / (row.w * row.h))) : 1;
}

/** The toast after a saved export: what was left out, characters with no drawing and pictures that could not be drawn. */
export function savedText(file: string, left: number, pictures: readonly string[] = []): string {
  let text = `Saved ${file}.`;
  if (left === 1) text += ' 1 character with no drawing was left out.';
  else if (left > 1) text += ` ${left} characters with no drawing were left out.`;
  if (pictures.length === 1) text += ` The picture ${pictures[0]} could not be drawn and was left out.`;
  else if (pictures.length > 1) text += ` ${pictures.length} pictures could not be drawn and were left out: ${pictures.join(', ')}.`;
  return text;
}

/** Makes the file of an export kind the Export menu gains from another part (the moving ones). */
export type ExportMaker = (cap: Capture, base: string) => Promise<{ file: string; data: Blob | Uint8Array; pictures?: string[] }>;

export interface ExportingDeps {
  win: Window;
  el: { spread: HTMLElement; flow: HTMLElement; exportBtn: HTMLElement; exportMenu: HTMLElement };
  doc(): DocRecord | null;
  row(): PageKind | null;
  layout: Layout;
  fontOf(id: string): DocFont | null;
  title(): string;
  say(text: string, opts?: { stay?: boolean }): void;
  hideToast(): void;
  /** How far a long piece of work is (0 to 1) on the toast; null takes the bar away. */
  progress(done: number | null): void;
  /** Counts the document's changes: a capture read in slices starts again when it moves. */
  version(): number;
  store(): PimDocsApi | null;
  dx(): PimDocExportApi | null;
}

export function createExporting(deps: ExportingDeps) {
  const { win, el, layout } = deps;
  const exportMenu = menu(win, el.exportBtn, el.exportMenu, { align: 'end' });
  const more = new Map<string, ExportMaker>();
  el.exportMenu.addEventListener('mousedown', (e) => e.preventDefault());
  el.exportBtn.addEventListener('mousedown', (e) => e.preventDefault());
  el.exportMenu.addEventListener('click', (e) => {
    const b = (e.target as Element | null)?.closest?.('[data-export]') as HTMLElement | null;
    if (b?.dataset.export) void exportAs(b.dataset.export);
  });

  async function loadMedia(id: string, poster: boolean): Promise<Blob | null> {
    const rec = await deps.store()?.media.get(id);
    if (!rec) return null;
    if (poster && rec.poster) return new Blob([rec.poster], { type: rec.posterType ?? 'image/jpeg' });
    return new Blob([rec.bytes], { type: rec.type });
  }

  const fontsApi = () => (win as unknown as { PimDocFonts?: PimDocFontsApi }).PimDocFonts ?? null;
  // The stand-in faces, ready for the thumbnail's first page as for every export.
  void fontsApi()?.standIns().catch(() => null);

  function pageOptions(): PageOptions {
    const doc = deps.doc()!;
    const row = deps.row()!;
    return { w: row.w, h: row.h, unit: row.unit, paper: doc.paper, title: deps.title(), lang: win.navigator.language || win.document.documentElement.lang || 'en' };
  }

  function layerEl(id: string): Element | null {
    return el.spread.querySelector(`[data-id="${CSS.escape(id)}"]`);
  }

  /** The capture options for the pages as they are laid out now: the whole document, or the first page only. */
  function optionsOf(firstPage: boolean, onlyId: string | null): CaptureOptions | null {
    const doc = deps.doc();
    if (!doc) return null;
    layout.finishAll();
    const { ink } = inkOf(doc.paper);
    const fallback = deps.fontOf('house:display');
    const step = layout.geo.step;
    const z = layout.zoom;
    const spreadLeft = el.spread.getBoundingClientRect().left;
    const items: CaptureItem[] = [];
    for (const layer of doc.layers) {
      if (layer.kind === 'flow') {
        const kids = parasOf(el.flow);
        for (let i = 0; i < doc.flow.length; i++) {
          const p = doc.flow[i];
          const pel = kids[i];
          if (!pel || isBreak(p) || !textOf(p)) continue;
          const style = doc.styles[p.s as StyleKind];
          const font = deps.fontOf(style.font) ?? fallback;
          if (!font) continue;
          if (firstPage) {
            // The writing runs on in order: the first paragraph past the first page ends it.
            const r = pel.getClientRects()[0];
            if (r && (r.left - spreadLeft) / z >= step) break;
          }
          const tag = p.s === 'title' ? 'H1' : p.s === 'heading' ? 'H2' : 'P';
          items.push({ kind: 'text', el: pel, font, size: style.size, color: style.color ?? ink, opacity: 1, tag });
        }
        continue;
      }
      if (layer.hidden) continue;
      if (firstPage && layer.p !== 0) continue;
      const motion = onlyId && layer.id !== onlyId ? null : (layer.motion ?? null);
      if (layer.kind === 'text') {
        const t = layer as TextLayer;
        const node = layerEl(t.id);
        const font = deps.fontOf(t.font) ?? fallback;
        if (!node || !font || !t.t) continue;
        const h = node.getBoundingClientRect().height / z;
        items.push({ kind: 'text', el: node, font, size: t.size, color: t.color ?? ink, opacity: t.opacity, page: t.p, id: t.id, motion, box: { x: t.x, y: t.y, w: t.w, h } });
      } else if (layer.kind === 'shape') {
        const s = layer as ShapeLayer;
        items.push({
          kind: 'shape', id: s.id, motion, page: s.p, shape: s.shape, x: s.x, y: s.y, w: s.w, h: s.h,
          fill: s.shape === 'line' ? null : s.fill, stroke: s.stroke, sw: s.sw, radius: s.radius, opacity: s.opacity,
          box: { x: s.x, y: s.y, w: s.w, h: s.h },
        });
      } else {
        const m = layer as MediaLayer;
        items.push({ kind: m.kind, id: m.id, motion, media: m.media, page: m.p, x: m.x, y: m.y, w: m.w, h: m.h, opacity: m.opacity, box: { x: m.x, y: m.y, w: m.w, h: m.h }, name: m.name });
      }
    }
    return { spread: el.spread, zoom: z, step, pages: firstPage ? 1 : layout.pages, items, standIns: fontsApi()?.standInsLoaded() ?? [] };
  }

  /** Reads the pages for drawing: the whole document, or the first page only. */
  function captureAll(firstPage = false, onlyId: string | null = null): Capture | null {
    const dx = deps.dx();
    const o = dx ? optionsOf(firstPage, onlyId) : null;
    return o && dx ? dx.capture(o) : null;
  }

  /** Whether the pages are laid out on screen: a tab behind another has no boxes to read. */
  function shown(): boolean {
    return el.spread.getClientRects().length > 0;
  }

  /**
   * Reads every page as `captureAll` does, in slices with turns for the window
   * between, telling how far it is (0 to 1). A change to the document or the
   * zoom while it reads starts it again, and after two such starts it reads the
   * rest at once; while the tab is behind another it waits until it is shown.
   */
  async function captureInSlices(progress: (done: number) => void): Promise<Capture | null> {
    const dx = deps.dx();
    if (!dx) return null;
    let starts = 0;
    for (;;) {
      while (!shown()) await new Promise((r) => win.setTimeout(r, 200));
      const version = deps.version();
      const o = optionsOf(false, null);
      if (!o) return null;
      if (starts >= 2) return dx.capture(o);
      const weight = (it: CaptureItem) => (it.kind === 'text' ? 1 + (it.el.textContent?.length ?? 0) : 1);
      const total = o.items.reduce((n, it) => n + weight(it), 0) || 1;
      const out: Capture = { pages: Array.from({ length: o.pages }, (_, index) => ({ index, draws: [] })), missing: [] };
      const missing = new Map<string, Set<string>>();
      let done = 0;
      let chunk = 8;
      let moved: 'no' | 'changed' | 'hidden' = 'no';
      for (let i = 0; i < o.items.length && moved === 'no'; ) {
        const t0 = win.performance.now();
        const items = o.items.slice(i, i + chunk);
        const part = dx.capture({ ...o, items });
        part.pages.forEach((p, k) => out.pages[k]?.draws.push(...p.draws));
        for (const m of part.missing) {
          const set = missing.get(m.font) ?? new Set<string>();
          for (const c of m.chars) set.add(c);
          missing.set(m.font, set);
        }
        i += items.length;
        done += items.reduce((n, it) => n + weight(it), 0);
        // About a frame's share of work per slice.
        const spent = win.performance.now() - t0;
        chunk = Math.max(1, Math.min(4096, Math.round(items.length * (12 / Math.max(spent, 1)))));
        if (i < o.items.length) {
          progress(done / total);
          await turn();
          if (!shown()) moved = 'hidden';
          else if (deps.version() !== version || layout.zoom !== o.zoom) moved = 'changed';
        }
      }
      if (moved === 'changed') starts++;
      if (moved !== 'no') continue;
      progress(1);
      out.missing = [...missing].map(([font, chars]) => ({ font, chars: [...chars] }));
      return out;
    }
  }

  function leftOut(cap: Capture): number {
    return cap.missing.reduce((n, m) => n + m.chars.length, 0);
  }

  function zipOf(): PimFontCoreApi | null {
    const core = (win as unknown as { PimFontCore?: PimFontCoreApi }).PimFontCore;
    return core && typeof core.zip === 'function' ? core : null;
  }

  async function make(kind: string, cap: Capture, base: string): Promise<{ file: string; data: Blob | Uint8Array; pictures?: string[] }> {
    const dx = deps.dx()!;
    const row = deps.row()!;
    const opts = pageOptions();
    const pages: CapturedPage[] = cap.pages;
    const several = pages.length > 1;
    const zip = zipOf();
    if (kind === 'pdf') {
      const pictures = await dx.prepare(pages, { load: loadMedia, scale: row.kind === 'print' ? 300 / 72 : 2, pdf: true });
      return { file: base + '.pdf', data: new Blob([(await dx.pdf(pages, opts)) as BlobPart], { type: 'application/pdf' }), pictures };
    }
    if (kind === 'svg') {
      const pictures = await dx.prepare(pages, { load: loadMedia, scale: 0 });
      const svgOf = (p: CapturedPage) => new Blob([dx.svg(p, opts)], { type: 'image/svg+xml' });
      if (!several) return { file: base + '.svg', data: svgOf(pages[0]), pictures };
      if (!zip) return { file: `${base} 1.svg`, data: svgOf(pages[0]), pictures };
      const files = pages.map((p, i) => ({ name: `${base} ${i + 1}.svg`, data: dx.svg(p, opts) }));
      return { file: `${base} (SVG).zip`, data: zip.zip(files), pictures };
    }
    const scale = pngScale(row);
    const pictures = await dx.prepare(pages, { load: loadMedia, scale });
    const pngOf = async (p: CapturedPage) => (await dx.png(p, opts, scale)) as Blob;
    if (!several || !zip) return { file: base + '.png', data: await pngOf(pages[0]), pictures };
    const files: { name: string; data: Uint8Array }[] = [];
    for (let i = 0; i < pages.length; i++) files.push({ name: `${base} ${i + 1}.png`, data: new Uint8Array(await (await pngOf(pages[i])).arrayBuffer()) });
    return { file: `${base} (PNG).zip`, data: zip.zip(files), pictures };
  }

  async function exportAs(kind: string): Promise<void> {
    exportMenu.close();
    const doc = deps.doc();
    const dx = deps.dx();
    if (!doc || !dx || !deps.row()) return;
    if (kind !== 'pdf' && kind !== 'png' && kind !== 'svg' && !more.has(kind)) return;
    const base = fileName(deps.title());
    try {
      deps.say(EXPORT_MSG.busy, { stay: true });
      deps.progress(0);
      // The faces that show what the fonts have no drawing for, so the file shows it too.
      await fontsApi()?.standIns().catch(() => null);
      const cap = await captureInSlices((done) => deps.progress(done));
      deps.progress(null);
      if (!cap) throw new Error(EXPORT_MSG.failed);
      const left = leftOut(cap);
      const { file, data, pictures = [] } = await (more.get(kind) ?? ((c: Capture, b: string) => make(kind, c, b)))(cap, base);
      const saved = await dx.save(file, data);
      if (saved) {
        // The file written: the person may have named it otherwise in the Save dialog.
        const written = typeof saved === 'string' && saved ? saved : file;
        deps.say(savedText(written, left, pictures));
        win.dispatchEvent(new CustomEvent('kernwell:exported', { detail: { file: written, kind, pages: cap.pages.length, left, pictures } }));
      } else deps.hideToast();
    } catch (err) {
      deps.progress(null);
      const message = err instanceof Error && err.message ? err.message : EXPORT_MSG.failed;
      deps.say(message);
      win.dispatchEvent(new CustomEvent('kernwell:exported', { detail: { error: message } }));
    }
  }

  return {
    captureAll, exportAs, loadMedia, pageOptions, shown, menuOpen: () => exportMenu.isOpen(), closeMenus: () => exportMenu.close(),
    addKind: (kind: string, maker: ExportMaker) => void more.set(kind, maker),
  };
}
