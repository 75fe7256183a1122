// The editor's side of exporting: reading its pages for drawing (captureAll),
// the Export menu, and the PDF, PNG and SVG exports with their file names.
import type { DocRecord, PageKind, PimDocsApi, TextLayer, ShapeLayer, MediaLayer, StyleKind } from '../docs-store/types';
import type { DocFont } from '../docfonts/types';
import type { Capture, CaptureItem, CapturedPage, PageOptions, PimDocExportApi } from '../docexport/types';
import type { PimFontCoreApi } from '../fontcore/types';
import { menu } from '../ui/menu';
import { fileName, inkOf, isBreak, textOf } from './model';
import { parasOf } from './dom';
import type { Layout } from './layout';

export const EXPORT_MSG = { failed: "That export didn't work.", busy: 'Exporting.' } as const;

/** The PNG scale of a page: 300 per inch on paper, kept under sixteen million pixels; 1 on a screen. */
export function pngScale(row: Pick<PageKind, 'w' | 'h' | 'kind'>): number {
  return row.kind === 'print' ? Math.min(300 / 72, Math.sqrt(16_000_000 / (row.w * row.h))) : 1;
}

/** The toast after a saved export. */
export function savedText(file: string, left: number): string {
  let text = `Saved ${file}.`;
  if (left === 1) text += ' 1 character with no drawing was left out.';
  else if (left > 1) text += ` ${left} characters with no drawing were left out.`;
  return text;
}

/** Makes the file of an export kind the Export menu gains from another part (the moving ones). */
export type ExportMaker = (cap: Capture, base: string) => Promise<{ file: string; data: Blob | Uint8Array }>;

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

  function pageOptions(): PageOptions {
    const doc = deps.doc()!;
    const row = deps.row()!;
    return { w: row.w, h: row.h, unit: row.unit, paper: doc.paper, title: deps.title() };
  }

  function layerEl(id: string): Element | null {
    return el.spread.querySelector(`[data-id="${CSS.escape(id)}"]`);
  }

  /** Reads the pages for drawing: the whole document, or the first page only. */
  function captureAll(firstPage = false, onlyId: string | null = null): Capture | null {
    const doc = deps.doc();
    const dx = deps.dx();
    if (!doc || !dx) return null;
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
        doc.flow.forEach((p, i) => {
          const pel = kids[i];
          if (!pel || isBreak(p) || !textOf(p)) return;
          const style = doc.styles[p.s as StyleKind];
          const font = deps.fontOf(style.font) ?? fallback;
          if (!font) return;
          if (firstPage) {
            const r = pel.getClientRects()[0];
            if (r && (r.left - spreadLeft) / z >= step) return;
          }
          items.push({ kind: 'text', el: pel, font, size: style.size, color: style.color ?? ink, opacity: 1 });
        });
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
        items.push({ kind: m.kind, id: m.id, motion, media: m.media, page: m.p, x: m.x, y: m.y, w: m.w, h: m.h, opacity: m.opacity, box: { x: m.x, y: m.y, w: m.w, h: m.h } });
      }
    }
    return dx.capture({ spread: el.spread, zoom: z, step, pages: firstPage ? 1 : layout.pages, items });
  }

  function leftOut(cap: Capture): number {
    return cap.missing.reduce((n, m) => n + m.chars.length, 0);
  }

  function zipOf(): PimFontCoreApi | null {
    const core = (win as unknown as { PimFontCore?: PimFontCoreApi }).PimFontCore;
    return core && typeof core.zip === 'function' ? core : null;
  }

  async function make(kind: string, cap: Capture, base: string): Promise<{ file: string; data: Blob | Uint8Array }> {
    const dx = deps.dx()!;
    const row = deps.row()!;
    const opts = pageOptions();
    const pages: CapturedPage[] = cap.pages;
    const several = pages.length > 1;
    const zip = zipOf();
    if (kind === 'pdf') {
      await dx.prepare(pages, { load: loadMedia, scale: row.kind === 'print' ? 300 / 72 : 2, pdf: true });
      return { file: base + '.pdf', data: new Blob([(await dx.pdf(pages, opts)) as BlobPart], { type: 'application/pdf' }) };
    }
    if (kind === 'svg') {
      await dx.prepare(pages, { load: loadMedia, scale: 0 });
      const svgOf = (p: CapturedPage) => new Blob([dx.svg(p, opts)], { type: 'image/svg+xml' });
      if (!several) return { file: base + '.svg', data: svgOf(pages[0]) };
      if (!zip) return { file: `${base} 1.svg`, data: svgOf(pages[0]) };
      const files = pages.map((p, i) => ({ name: `${base} ${i + 1}.svg`, data: dx.svg(p, opts) }));
      return { file: `${base} (SVG).zip`, data: zip.zip(files) };
    }
    const scale = pngScale(row);
    await dx.prepare(pages, { load: loadMedia, scale });
    const pngOf = async (p: CapturedPage) => (await dx.png(p, opts, scale)) as Blob;
    if (!several || !zip) return { file: base + '.png', data: await pngOf(pages[0]) };
    const files: { name: string; data: Uint8Array }[] = [];
    for (let i = 0; i < pages.length; i++) files.push({ name: `${base} ${i + 1}.png`, data: new Uint8Array(await (await pngOf(pages[i])).arrayBuffer()) });
    return { file: `${base} (PNG).zip`, data: zip.zip(files) };
  }

  async function exportAs(kind: string): Promise<void> {
    exportMenu.close();
    const doc = deps.doc();
    const dx = deps.dx();
    if (!doc || !dx || !deps.row()) return;
    if (kind !== 'pdf' && kind !== 'png' && kind !== 'svg' && !more.has(kind)) return;
    const base = fileName(deps.title());
    try {
      const cap = captureAll(false);
      if (!cap) throw new Error(EXPORT_MSG.failed);
      const left = leftOut(cap);
      deps.say(EXPORT_MSG.busy, { stay: true });
      const { file, data } = await (more.get(kind) ?? ((c: Capture, b: string) => make(kind, c, b)))(cap, base);
      const saved = await dx.save(file, data);
      if (saved) {
        deps.say(savedText(file, left));
        win.dispatchEvent(new CustomEvent('kernwell:exported', { detail: { file, kind, pages: cap.pages.length, left } }));
      } else deps.hideToast();
    } catch (err) {
      const message = err instanceof Error && err.message ? err.message : EXPORT_MSG.failed;
      deps.say(message);
      win.dispatchEvent(new CustomEvent('kernwell:exported', { detail: { error: message } }));
    }
  }

  return {
    captureAll, exportAs, loadMedia, pageOptions, menuOpen: () => exportMenu.isOpen(), closeMenus: () => exportMenu.close(),
    addKind: (kind: string, maker: ExportMaker) => void more.set(kind, maker),
  };
}
