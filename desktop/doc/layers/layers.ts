// The document's layers: text, shapes, images and videos on the pages, in
// front of the writing or behind it. Drawing them, the media cache, adding,
// selecting, editing words, moving with snapping, resizing, nudging, deleting,
// duplicating, stacking, the layers panel and the shape and layer tools.
import { keyName, keys } from '../../../shared/ui/keys';
import { pictureFault } from './picture';
import type { DocRecord, Layer, MediaFile, MediaLayer, MediaRecord, ShapeLayer, TextLayer } from '../../docs-store/types';
import { shapePath, svgD } from '../../docexport/paths';
import { readText } from '../dom';
import { inkOf } from '../model';
import { menu } from '../../ui/menu';
import { motionName } from '../../docmotion/editing';
import type { EditorCtx, LayerSide } from '../types';
import {
  entry, HANDLES_BOX, HANDLES_TEXT, kindName, labelOf, mediaSize, MOVE_PX, NUDGE, OFFSET, pageUnder, placeBox, ratioOf, resize, round1,
  shapeFields, shiftLayer, snapMove, SNAP_PX, stackOf, restack, textBox,
  type Box, type Handle, type PageBox, type PagePoint, type ShiftWay,
} from './geometry';
import type { LayerOps, MediaEntry } from './types';
import './layers.css';

export const LAYER_MSG = {
  imageGone: "This image isn't on this computer",
  videoGone: "This video isn't on this computer",
  notAdded: 'That file could not be added.',
  note: 'The top of the list is in front. Drag to restack; anything below Writing sits behind the words.',
  placeholder: 'Type here',
} as const;

const HINT = {
  editing: 'Esc stops editing. Drag the Move tab to move the text.',
  selected: keys('Drag to move. The arrow keys nudge it. Mod ] and [ restack it. Delete removes it.'),
  selectedText: ' Return edits the words.',
  none: `T adds text; R, O, and L add a rectangle, an ellipse, and a line; I adds an image or a video. ${keyName('alt')}-click reaches what is behind the writing.`,
};

export const MEDIA_TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/webp', 'image/svg+xml', 'video/mp4', 'video/webm', 'video/quicktime', 'video/x-m4v'];
const PANEL_KEY = 'kernwell:desktop:layers';
const SHAPES: [ShapeLayer['shape'], string, string][] = [
  ['rect', 'Rectangle', 'R'],
  ['ellipse', 'Ellipse', 'O'],
  ['line', 'Line', 'L'],
  ['triangle', 'Triangle', ''],
  ['star', 'Star', ''],
];
const SVG = 'http://www.w3.org/2000/svg';

/** "Adding the image.", "Adding 3 files." and the like. */
export function addingText(files: readonly { type: string }[]): string {
  const videos = files.filter((f) => f.type.startsWith('video/')).length;
  if (files.length === 1) return videos ? 'Adding the video.' : 'Adding the image.';
  const what = videos === files.length ? 'videos' : videos === 0 ? 'images' : 'files';
  return `Adding ${files.length} ${what}.`;
}

/** Image and video files of a transfer: its files, or when it has none its items of kind file. */
export function mediaFiles(dt: DataTransfer | null | undefined): File[] {
  if (!dt) return [];
  let list: File[] = Array.from(dt.files ?? []);
  if (!list.length && dt.items) {
    list = Array.from(dt.items)
      .filter((i) => i.kind === 'file')
      .map((i) => i.getAsFile())
      .filter((f): f is File => !!f);
  }
  return list.filter((f) => /^(image|video)\//.test(f.type));
}

const newId = () => 'b' + Date.now().toString(36) + Math.random().toString(36).slice(2, 5).padEnd(3, '0');

export function createLayers(ctx: EditorCtx): LayerOps {
  const win = ctx.win;
  const d = win.document;
  const $ = <T extends HTMLElement = HTMLElement>(id: string) => d.getElementById(id) as T | null;
  const el = {
    spread: $('spread')!,
    under: $('under')!,
    over: $('over')!,
    guides: $('guides')!,
    flow: $('flow')!,
    desk: $('desk')!,
    panel: $('lpanel')!,
    layersBtn: $('layersBtn'),
    hint: $('hint'),
    addText: $('addText'),
    addShape: $('addShape'),
    addImage: $('addImage'),
    shapeMenu: $('shapeMenu'),
    shapeTools: $('shapeTools'),
    layerTools: $('layerTools'),
    fill: $('fillColor'),
    stroke: $('strokeColor'),
    strokeW: $<HTMLInputElement>('strokeW'),
    radius: $<HTMLInputElement>('radius'),
    radiusField: $('radiusField'),
    opacity: $<HTMLInputElement>('opacity'),
    up: $('layerUp'),
    down: $('layerDown'),
    del: $('delLayer'),
  };

  let selId: string | null = null;
  let editing = false;
  let panelPage = -1;
  const cache = new Map<string, MediaEntry>();
  const nodes = new Map<string, HTMLElement>();

  const doc = (): DocRecord | null => ctx.doc();
  type Placed = TextLayer | ShapeLayer | MediaLayer;
  const find = (id: string | null): Placed | null => (id && id !== 'flow' ? ((doc()?.layers.find((l) => l.id === id) as Placed | undefined) ?? null) : null);
  const anyOf = (id: string): Layer | null => doc()?.layers.find((l) => l.id === id) ?? null;
  const pageBox = (): PageBox & { scale: number } => {
    const r = ctx.row();
    return r ? { w: r.w, h: r.h, m: r.m, scale: r.scale } : { w: 612, h: 792, m: 54, scale: 1 };
  };
  const ink = () => inkOf(doc()?.paper ?? '#ffffff').ink;
  const zoom = () => ctx.layout.zoom;
  const step = () => ctx.layout.geo.step;

  // ---- the media cache ----
  function readMedia(id: string): void {
    if (cache.has(id)) return;
    const store = ctx.store();
    if (!store) return;
    cache.set(id, { state: 'reading' });
    void store.media
      .get(id)
      .catch(() => null)
      .then((rec) => {
        keepMedia(id, rec);
        for (const l of doc()?.layers ?? []) if ((l as MediaLayer).media === id) nodes.get(l.id)?.removeAttribute('data-sig');
        draw();
      });
  }

  function keepMedia(id: string, rec: MediaRecord | null): void {
    if (!rec) {
      cache.set(id, { state: 'gone' });
      return;
    }
    const e: MediaEntry = { state: 'read', url: URL.createObjectURL(new Blob([rec.bytes], { type: rec.type })), bytes: rec.bytes, size: rec.bytes.byteLength, name: rec.name };
    if (rec.poster) {
      e.posterBytes = rec.poster;
      e.posterUrl = URL.createObjectURL(new Blob([rec.poster], { type: rec.posterType ?? 'image/jpeg' }));
      e.dur = rec.dur;
    }
    cache.set(id, e);
  }

  // ---- drawing ----
  function sigOf(l: Layer): string {
    const m = (l as MediaLayer).media;
    const media = typeof m === 'string' ? (cache.get(m)?.state ?? 'none') : '';
    if (l.kind === 'text') {
      const t = l as TextLayer;
      // The words being edited are the browser's; only the look is drawn again.
      const words = t.id === selId && editing ? '' : t.t;
      return JSON.stringify([t.font, t.size, t.lead, t.a, t.color, words, ink(), ctx.fontOf(t.font)?.css ?? '']);
    }
    if (l.kind === 'shape') {
      const s = l as ShapeLayer;
      return JSON.stringify([s.shape, s.w, s.h, s.fill, s.stroke, s.sw, s.radius]);
    }
    return JSON.stringify([l.kind, m, media]);
  }

  function setWords(box: HTMLElement, t: string): void {
    box.textContent = '';
    if (!t) return;
    box.append(d.createTextNode(t));
    if (t.endsWith('\n')) box.append(d.createElement('br'));
  }

  function fillContent(node: HTMLElement, l: Layer): void {
    node.textContent = '';
    if (l.kind === 'text') {
      const t = l as TextLayer;
      const box = d.createElement('div');
      box.className = 'box-text';
      box.setAttribute('role', 'textbox');
      box.setAttribute('aria-label', 'Text');
      box.setAttribute('aria-multiline', 'true');
      box.spellcheck = true;
      const f = ctx.fontOf(t.font);
      box.style.cssText = `font-family:${f ? f.css : 'Arial, sans-serif'};font-size:${t.size}px;line-height:${t.lead};text-align:${t.a};text-transform:${f ? f.transform : 'none'};color:${t.color ?? ink()}`;
      setWords(box, t.t);
      const tab = d.createElement('button');
      tab.type = 'button';
      tab.className = 'lay-move';
      tab.tabIndex = -1;
      tab.setAttribute('aria-label', 'Move');
      tab.title = 'Move';
      tab.innerHTML = '<svg aria-hidden="true" viewBox="0 0 20 20"><path d="M10 3v14M3 10h14M10 3 8 5m2-2 2 2M10 17l-2-2m2 2 2-2M3 10l2-2m-2 2 2 2M17 10l-2-2m2 2-2 2"/></svg>';
      node.append(box, tab);
    } else if (l.kind === 'shape') {
      const s = l as ShapeLayer;
      const svg = d.createElementNS(SVG, 'svg');
      svg.setAttribute('viewBox', `0 0 ${s.w} ${s.h}`);
      svg.setAttribute('preserveAspectRatio', 'none');
      svg.setAttribute('aria-hidden', 'true');
      const path = d.createElementNS(SVG, 'path');
      svg.append(path);
      node.append(svg);
      drawShape(node, s, s.w, s.h);
    } else if (l.kind === 'image' || l.kind === 'video') {
      const m = l as MediaLayer;
      const c = cache.get(m.media);
      if (!c) readMedia(m.media);
      const got = cache.get(m.media);
      if (!got || got.state === 'reading') {
        const wait = d.createElement('div');
        wait.className = 'lay-wait';
        node.append(wait);
      } else if (got.state === 'gone') {
        const gone = d.createElement('div');
        gone.className = 'lay-gone';
        gone.textContent = l.kind === 'video' ? LAYER_MSG.videoGone : LAYER_MSG.imageGone;
        node.append(gone);
      } else {
        const img = d.createElement('img');
        img.alt = '';
        img.draggable = false;
        img.decoding = 'async';
        img.src = l.kind === 'video' ? (got.posterUrl ?? '') : got.url;
        node.append(img);
        if (l.kind === 'video') {
          const badge = d.createElement('span');
          badge.className = 'lay-play';
          badge.innerHTML = '<svg aria-hidden="true" viewBox="0 0 20 20"><path d="M7.5 5.5v9l7-4.5z"/></svg>';
          node.append(badge);
        }
      }
    }
    for (const h of l.kind === 'text' ? HANDLES_TEXT : HANDLES_BOX) {
      const hd = d.createElement('span');
      hd.className = 'hd';
      hd.dataset.h = h;
      node.append(hd);
    }
  }

  function drawShape(node: HTMLElement, s: ShapeLayer, w: number, h: number): void {
    const svg = node.querySelector('svg');
    const path = svg?.querySelector('path');
    if (!svg || !path) return;
    svg.setAttribute('viewBox', `0 0 ${w} ${h}`);
    path.setAttribute('d', svgD(shapePath({ shape: s.shape, x: 0, y: 0, w, h, stroke: s.stroke, sw: s.sw, radius: s.radius })));
    path.setAttribute('fill', s.shape === 'line' || !s.fill ? 'none' : s.fill);
    if (s.stroke && s.sw > 0) {
      path.setAttribute('stroke', s.stroke);
      path.setAttribute('stroke-width', String(s.sw));
      path.setAttribute('stroke-linejoin', 'round');
      path.setAttribute('stroke-linecap', 'round');
    } else for (const a of ['stroke', 'stroke-width', 'stroke-linejoin', 'stroke-linecap']) path.removeAttribute(a);
  }

  function place(node: HTMLElement, l: Layer, box?: Box & { p: number }): void {
    const b = box ?? (l as unknown as Box & { p: number });
    const s = node.style;
    const left = b.p * step() + b.x + 'px';
    if (s.left !== left) s.left = left;
    if (s.top !== b.y + 'px') s.top = b.y + 'px';
    if (s.width !== b.w + 'px') s.width = b.w + 'px';
    const h = l.kind === 'text' ? '' : b.h + 'px';
    if (s.height !== h) s.height = h;
    const o = (l as TextLayer).opacity;
    const op = o < 1 ? String(o) : '';
    if (s.opacity !== op) s.opacity = op;
  }

  /** Draws every layer: only what changed is built again. */
  function draw(): void {
    const rec = doc();
    if (!rec) return;
    const under: HTMLElement[] = [];
    const over: HTMLElement[] = [];
    let behind = true;
    const seen = new Set<string>();
    for (const l of rec.layers) {
      if (l.kind === 'flow') {
        behind = false;
        continue;
      }
      seen.add(l.id);
      let node = nodes.get(l.id);
      if (!node || node.dataset.kind !== l.kind) {
        node = d.createElement('div');
        node.className = 'lay';
        node.dataset.id = l.id;
        node.dataset.kind = l.kind;
        nodes.set(l.id, node);
      }
      const sig = sigOf(l);
      if (node.dataset.sig !== sig) {
        const keepBox = l.kind === 'text' && l.id === selId && editing && node.querySelector('.box-text');
        if (keepBox) restyleText(node, l as TextLayer);
        else fillContent(node, l);
        node.dataset.sig = sig;
      }
      place(node, l);
      node.classList.toggle('off', !!l.hidden);
      node.classList.toggle('sel', l.id === selId);
      node.classList.toggle('editing', l.id === selId && editing);
      (behind ? under : over).push(node);
    }
    for (const [id, node] of nodes) {
      if (!seen.has(id)) {
        node.remove();
        nodes.delete(id);
      }
    }
    same(el.under, under) || el.under.replaceChildren(...under);
    same(el.over, over) || el.over.replaceChildren(...over);
    if (selId && !find(selId)) letGo(false);
    syncPanel();
    syncTools();
  }

  function same(holder: HTMLElement, list: HTMLElement[]): boolean {
    const kids = holder.children;
    if (kids.length !== list.length) return false;
    for (let i = 0; i < list.length; i++) if (kids[i] !== list[i]) return false;
    return true;
  }

  function restyleText(node: HTMLElement, t: TextLayer): void {
    const box = node.querySelector<HTMLElement>('.box-text');
    if (!box) return;
    const f = ctx.fontOf(t.font);
    Object.assign(box.style, {
      fontFamily: f ? f.css : 'Arial, sans-serif',
      fontSize: t.size + 'px',
      lineHeight: String(t.lead),
      textAlign: t.a,
      textTransform: f ? f.transform : 'none',
      color: t.color ?? ink(),
    });
  }

  // ---- keeping changes ----
  function change(id: string, patch: Partial<Layer>, live = false): void {
    const l = find(id);
    if (!l) return;
    ctx.act(live ? 'typed' : 'action', () => Object.assign(l, patch));
    draw();
    ctx.emit('layer', undefined);
  }

  function setList(next: Layer[]): void {
    const rec = doc();
    if (rec) rec.layers = next;
  }

  // ---- selecting and editing ----
  function setHint(): void {
    if (!el.hint) return;
    const l = find(selId);
    if (!l) return;
    el.hint.textContent = editing ? HINT.editing : HINT.selected + (l.kind === 'text' ? HINT.selectedText : '');
  }

  function select(id: string | null): void {
    if (!id) {
      letGo();
      return;
    }
    const l = find(id);
    if (!l) return;
    if (selId && selId !== id) letGo();
    if (editing && selId === id) stopEditing();
    selId = id;
    if (d.activeElement === el.flow) el.flow.blur();
    win.getSelection()?.removeAllRanges();
    draw();
    setHint();
    ctx.emit('layer', undefined);
  }

  function boxOf(id: string): HTMLElement | null {
    return nodes.get(id)?.querySelector<HTMLElement>('.box-text') ?? null;
  }

  /** Edits a text layer's words: the caret at a screen point inside them, at the end, or every word selected. */
  function edit(id: string, at: { x: number; y: number } | 'end' | 'all' = 'end'): void {
    const l = find(id);
    if (!l || l.kind !== 'text') return;
    if (selId !== id) select(id);
    editing = true;
    const node = nodes.get(id);
    node?.classList.add('editing');
    const box = boxOf(id);
    if (!box) return;
    box.contentEditable = 'true';
    box.focus({ preventScroll: true });
    const s = win.getSelection();
    if (!s) return;
    const r = d.createRange();
    let placed = false;
    if (typeof at === 'object') {
      const hit = caretAt(at.x, at.y);
      if (hit && box.contains(hit.node)) {
        r.setStart(hit.node, hit.offset);
        placed = true;
      }
    }
    if (!placed) {
      r.selectNodeContents(box);
      if (at !== 'all') r.collapse(false);
    } else r.collapse(true);
    s.removeAllRanges();
    s.addRange(r);
    setHint();
    ctx.emit('layer', undefined);
  }

  function caretAt(x: number, y: number): { node: Node; offset: number } | null {
    const dd = d as Document & { caretPositionFromPoint?(x: number, y: number): { offsetNode: Node; offset: number } | null; caretRangeFromPoint?(x: number, y: number): Range | null };
    if (dd.caretPositionFromPoint) {
      const p = dd.caretPositionFromPoint(x, y);
      return p ? { node: p.offsetNode, offset: p.offset } : null;
    }
    const r = dd.caretRangeFromPoint?.(x, y);
    return r ? { node: r.startContainer, offset: r.startOffset } : null;
  }

  function stopEditing(): void {
    if (!editing || !selId) return;
    editing = false;
    const box = boxOf(selId);
    if (box) {
      box.contentEditable = 'false';
      if (d.activeElement === box) box.blur();
    }
    win.getSelection()?.removeAllRanges();
    nodes.get(selId)?.classList.remove('editing');
    const l = find(selId);
    if (l && l.kind === 'text' && !(l as TextLayer).t.trim()) {
      letGo();
      return;
    }
    nodes.get(selId)?.removeAttribute('data-sig');
    draw();
    setHint();
    ctx.emit('layer', undefined);
  }

  /** Nothing selected; a text layer left blank goes (an undo step). */
  function letGo(tell = true): void {
    const id = selId;
    if (!id) return;
    if (editing) {
      const box = boxOf(id);
      if (box) {
        box.contentEditable = 'false';
        if (d.activeElement === box) box.blur();
      }
    }
    editing = false;
    selId = null;
    const l = find(id);
    if (l && l.kind === 'text' && !(l as TextLayer).t.trim()) {
      ctx.act('action', () => setList(doc()!.layers.filter((x) => x.id !== id)));
    }
    nodes.get(id)?.classList.remove('sel', 'editing');
    nodes.get(id)?.removeAttribute('data-sig');
    if (el.hint && d.activeElement !== el.flow) el.hint.textContent = HINT.none;
    if (tell) {
      draw();
      ctx.emit('layer', undefined);
    }
  }

  // ---- adding ----
  function pointOrView(at?: PagePoint | null): PagePoint | null {
    return at && Number.isFinite(at.p) ? { p: Math.max(0, Math.min(ctx.layout.pages - 1, Math.floor(at.p))), x: Number(at.x) || 0, y: Number(at.y) || 0 } : null;
  }

  function addText(at?: PagePoint | null): void {
    const rec = doc();
    if (!rec) return;
    letGo();
    const pt = pointOrView(at);
    const page = pt ? pt.p : ctx.workPage();
    const title = rec.styles.title;
    const size = title.size;
    const box = textBox(pageBox(), size, pt);
    const l: TextLayer = { id: newId(), kind: 'text', p: page, x: box.x, y: box.y, w: box.w, font: title.font, size, lead: 1.1, a: 'center', t: '', color: title.color, opacity: 1, hidden: false, motion: null };
    ctx.act('action', () => rec.layers.push(l));
    draw();
    edit(l.id, 'end');
  }

  function addShape(shape: string, at?: PagePoint | null): void {
    const rec = doc();
    if (!rec) return;
    const kind = (SHAPES.find((s) => s[0] === shape)?.[0] ?? 'rect') as ShapeLayer['shape'];
    letGo();
    const pt = pointOrView(at);
    const page = pt ? pt.p : ctx.workPage();
    const pb = pageBox();
    const f = shapeFields(pb, kind, ink());
    const xy = placeBox(pb, f.w, f.h, pt);
    const l: ShapeLayer = { id: newId(), kind: 'shape', shape: kind, p: page, ...xy, ...f, radius: 0, opacity: 1, hidden: false, motion: null };
    ctx.act('action', () => rec.layers.push(l));
    select(l.id);
  }

  async function addImages(list: Iterable<MediaFile> | ArrayLike<MediaFile>, at?: PagePoint | null): Promise<number> {
    const rec = doc();
    const store = ctx.store();
    const files = Array.from(list as ArrayLike<MediaFile>).filter((f) => f && /^(image|video)\//.test(f.type));
    if (!rec || !store || !files.length) return 0;
    letGo();
    const pt = pointOrView(at);
    const page = pt ? pt.p : ctx.workPage();
    const pb = pageBox();
    ctx.say(addingText(files), { stay: true });
    const added: MediaLayer[] = [];
    let failure: string | null = null;
    for (const [i, file] of files.entries()) {
      let m: MediaRecord;
      try {
        const fault = file.type.startsWith('image/') ? await pictureFault(file) : null;
        if (fault) throw new Error(fault);
        m = await store.media.put(file, rec.id);
      } catch (err) {
        failure = err instanceof Error && err.message ? err.message : LAYER_MSG.notAdded;
        break;
      }
      keepMedia(m.id, m);
      const size = mediaSize(pb, ratioOf(m.w, m.h));
      const xy = placeBox(pb, size.w, size.h, pt);
      added.push({
        id: newId(), kind: m.poster ? 'video' : 'image', p: page, x: xy.x + OFFSET * i, y: xy.y + OFFSET * i, w: size.w, h: size.h,
        media: m.id, name: String(m.name ?? '').slice(0, 120), ratio: size.ratio, opacity: 1, hidden: false, motion: null,
      });
    }
    if (doc() !== rec) return 0;
    if (added.length) {
      ctx.act('action', () => rec.layers.push(...added));
      select(added[added.length - 1].id);
    }
    if (failure) ctx.say(failure);
    else ctx.hideToast();
    return added.length;
  }

  const picker = d.createElement('input');
  picker.type = 'file';
  picker.multiple = true;
  picker.accept = MEDIA_TYPES.join(',');
  picker.hidden = true;
  picker.addEventListener('change', () => {
    const files = Array.from(picker.files ?? []);
    picker.value = '';
    void addImages(files);
  });
  d.body.append(picker);
  const pick = () => picker.click();

  // ---- deleting, duplicating, nudging, stacking ----
  function remove(id: string): void {
    const l = find(id);
    if (!l) return;
    if (selId === id) {
      editing = false;
      selId = null;
    }
    ctx.act('action', () => setList(doc()!.layers.filter((x) => x.id !== id)));
    draw();
    ctx.emit('layer', undefined);
    if (el.hint) el.hint.textContent = HINT.none;
    ctx.say(`The ${kindName(l).toLowerCase()} is deleted.`, { action: () => ctx.step(true) });
  }

  function duplicate(id: string): void {
    const rec = doc();
    const l = find(id);
    if (!rec || !l) return;
    const copy = JSON.parse(JSON.stringify(l)) as Placed;
    copy.id = newId();
    copy.x = round1(copy.x + OFFSET);
    copy.y = round1(copy.y + OFFSET);
    ctx.act('action', () => {
      const i = rec.layers.findIndex((x) => x.id === id);
      rec.layers.splice(i + 1, 0, copy);
    });
    select(copy.id);
  }

  function nudge(id: string, dx: number, dy: number): void {
    const l = find(id);
    if (!l) return;
    ctx.act('typed', () => {
      l.x = round1(l.x + dx);
      l.y = round1(l.y + dy);
    });
    draw();
  }

  function shift(id: string, way: ShiftWay): void {
    const rec = doc();
    if (!rec || !find(id) || !['up', 'down', 'front', 'back'].includes(way)) return;
    if (editing && selId === id) stopEditing();
    ctx.act('action', () => setList(shiftLayer(rec.layers, id, way)));
    draw();
  }

  function restackPage(k: number, frontFirst: string[]): void {
    const rec = doc();
    if (!rec) return;
    if (editing) stopEditing();
    ctx.act('action', () => setList(restack(rec.layers, k, frontFirst)));
    draw();
  }

  // ---- the pointer ----
  interface Drag {
    id: string;
    pointer: number;
    sx: number;
    sy: number;
    start: Box & { p: number };
    handle: Handle | null;
    moved: boolean;
    wasSelected: boolean;
    now: Box & { p: number };
  }
  let drag: Drag | null = null;

  function onLayerDown(e: PointerEvent, node: HTMLElement, hit?: Element): void {
    const id = node.dataset.id!;
    const l = find(id);
    if (!l) return;
    const target = hit ?? (e.target as Element);
    const hd = target.closest?.('.hd') as HTMLElement | null;
    const moveTab = !!target.closest?.('.lay-move');
    const inWords = !!target.closest?.('.box-text');
    if (editing && selId === id && inWords && !hd && !moveTab) return;
    e.preventDefault();
    const wasSelected = selId === id;
    if (!wasSelected) select(id);
    const h = l.kind === 'text' ? node.getBoundingClientRect().height / zoom() : l.h;
    drag = {
      id, pointer: e.pointerId, sx: e.clientX, sy: e.clientY, handle: (hd?.dataset.h as Handle) ?? null, moved: false, wasSelected: wasSelected && !moveTab && !hd,
      start: { p: l.p as number, x: l.x, y: l.y, w: l.w, h },
      now: { p: l.p as number, x: l.x, y: l.y, w: l.w, h },
    };
    try {
      node.setPointerCapture(e.pointerId);
    } catch {
      /* a synthetic pointer */
    }
  }

  function showGuides(p: number, gx: number | null, gy: number | null): void {
    const pb = pageBox();
    const list: HTMLElement[] = [];
    const left = p * step();
    if (gx !== null) {
      const g = d.createElement('div');
      g.className = 'guide v';
      g.style.cssText = `left:${left + gx}px;top:0;height:${pb.h}px`;
      list.push(g);
    }
    if (gy !== null) {
      const g = d.createElement('div');
      g.className = 'guide h';
      g.style.cssText = `left:${left}px;top:${gy}px;width:${pb.w}px`;
      list.push(g);
    }
    el.guides.replaceChildren(...list);
  }

  function onMove(e: PointerEvent): void {
    if (!drag || e.pointerId !== drag.pointer) return;
    const tx = e.clientX - drag.sx;
    const ty = e.clientY - drag.sy;
    if (!drag.moved && Math.abs(tx) + Math.abs(ty) < MOVE_PX) return;
    const l = find(drag.id);
    const node = nodes.get(drag.id);
    if (!l || !node) return;
    if (!drag.moved) {
      drag.moved = true;
      node.classList.add('dragging');
    }
    const z = zoom();
    const pb = pageBox();
    const t = SNAP_PX / z;
    const s = drag.start;
    if (drag.handle) {
      const keep = l.kind === 'image' || l.kind === 'video' ? !e.shiftKey : e.shiftKey;
      const b = resize(s, drag.handle, tx / z, ty / z, { text: l.kind === 'text', keep, page: pb, t });
      drag.now = { p: s.p, ...b };
      place(node, l, drag.now);
      if (l.kind === 'shape') drawShape(node, l as ShapeLayer, b.w, b.h);
      return;
    }
    const left = s.p * step() + s.x + tx / z;
    const p = pageUnder(left, s.w, step(), ctx.layout.pages);
    const snapped = snapMove(pb, left - p * step(), s.y + ty / z, s.w, s.h, t);
    drag.now = { p, x: round1(snapped.x), y: round1(snapped.y), w: s.w, h: s.h };
    place(node, l, drag.now);
    showGuides(p, snapped.gx, snapped.gy);
  }

  function onUp(e: PointerEvent): void {
    if (!drag || e.pointerId !== drag.pointer) return;
    const dr = drag;
    drag = null;
    el.guides.replaceChildren();
    const node = nodes.get(dr.id);
    node?.classList.remove('dragging');
    const l = find(dr.id);
    if (!l) return;
    if (!dr.moved) {
      if (e.type === 'pointerup' && dr.wasSelected && l.kind === 'text' && !editing) edit(l.id, { x: e.clientX, y: e.clientY });
      return;
    }
    const n = dr.now;
    ctx.act('action', () => {
      l.p = n.p;
      l.x = n.x;
      l.y = n.y;
      l.w = n.w;
      if (l.kind !== 'text') l.h = n.h;
    });
    draw();
    ctx.emit('layer', undefined);
  }

  for (const holder of [el.under, el.over]) {
    holder.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || !doc()) return;
      const node = (e.target as Element).closest?.('.lay') as HTMLElement | null;
      if (node && holder.contains(node)) {
        e.stopPropagation();
        onLayerDown(e, node);
      }
    });
    holder.addEventListener('pointermove', onMove);
    holder.addEventListener('pointerup', onUp);
    holder.addEventListener('pointercancel', onUp);
    holder.addEventListener('beforeinput', onWordsBefore as EventListener);
    holder.addEventListener('input', onWordsInput);
    holder.addEventListener('compositionend', () => setTimeout(readWords, 0));
  }

  // A press on the desk outside the layers: Option reaches the topmost shown layer under the pointer.
  el.desk.addEventListener(
    'pointerdown',
    (e) => {
      if (e.button !== 0 || !doc()) return;
      const t = e.target as Element;
      if (t.closest?.('.lay')) toolKeys = true;
      else if (!el.panel.contains(t)) toolKeys = !pointAt(e.clientX, e.clientY);
      if (t.closest?.('.lay') || el.panel.contains(t)) return;
      // With Option, the topmost shown layer under the pointer, even behind the words.
      const hit = e.altKey
        ? d.elementsFromPoint(e.clientX, e.clientY).find((x) => {
            const lay = x.closest('.lay');
            return lay && !lay.classList.contains('off');
          })
        : null;
      if (hit) {
        e.preventDefault();
        e.stopPropagation();
        onLayerDown(e, hit.closest('.lay') as HTMLElement, hit);
        return;
      }
      if (selId) letGo();
    },
    true,
  );

  el.desk.addEventListener('dblclick', (e) => {
    const rec = doc();
    if (!rec) return;
    const t = e.target as Element;
    if (t.closest?.('.lay')) return;
    if (el.flow.contains(t) && !(rec.flow.length === 1 && rec.flow[0].s !== 'break' && !(rec.flow[0] as { t: string }).t)) return;
    const pt = pointAt(e.clientX, e.clientY);
    if (!pt) return;
    e.preventDefault();
    if (d.activeElement === el.flow) el.flow.blur();
    addText(pt);
  });

  /** The page point under a screen point, or null outside the pages. */
  function pointAt(cx: number, cy: number): PagePoint | null {
    const r = el.spread.getBoundingClientRect();
    const z = zoom();
    const sx = (cx - r.left) / z;
    const y = (cy - r.top) / z;
    const pb = pageBox();
    const p = Math.floor(sx / step());
    const x = sx - p * step();
    if (p < 0 || p >= ctx.layout.pages || x < 0 || x > pb.w || y < 0 || y > pb.h) return null;
    return { p, x, y };
  }

  // ---- the words of a text layer ----
  function wordsBox(t: EventTarget | null): HTMLElement | null {
    const box = (t as Element | null)?.closest?.('.box-text') as HTMLElement | null;
    return box && editing && selId && boxOf(selId) === box ? box : null;
  }

  function offsetIn(box: HTMLElement, node: Node, off: number): number {
    const r = d.createRange();
    r.selectNodeContents(box);
    try {
      r.setEnd(node, off);
    } catch {
      return readText(box).length;
    }
    const div = d.createElement('div');
    div.append(r.cloneContents());
    let n = 0;
    const walk = (x: Node) => {
      for (const c of Array.from(x.childNodes)) {
        if (c.nodeType === 3) n += (c as Text).data.length;
        else if ((c as Element).tagName === 'BR') n += 1;
        else walk(c);
      }
    };
    walk(div);
    return n;
  }

  function typeWords(box: HTMLElement, text: string): void {
    const s = win.getSelection();
    const t = readText(box);
    let a = t.length;
    let b = t.length;
    if (s && s.rangeCount && box.contains(s.anchorNode)) {
      const r = s.getRangeAt(0);
      a = Math.min(t.length, offsetIn(box, r.startContainer, r.startOffset));
      b = Math.min(t.length, offsetIn(box, r.endContainer, r.endOffset));
    }
    const next = t.slice(0, a) + text + t.slice(b);
    setWords(box, next);
    putCaret(box, a + text.length);
    keepWords(next);
  }

  function putCaret(box: HTMLElement, at: number): void {
    const s = win.getSelection();
    if (!s) return;
    const first = box.firstChild;
    const r = d.createRange();
    if (first && first.nodeType === 3) r.setStart(first, Math.min(at, (first as Text).data.length));
    else r.setStart(box, 0);
    r.collapse(true);
    s.removeAllRanges();
    s.addRange(r);
  }

  function keepWords(t: string): void {
    const l = find(selId) as TextLayer | null;
    if (!l || l.t === t) return;
    ctx.act('typed', () => {
      l.t = t;
    });
    syncPanel();
    ctx.emit('layer', undefined);
  }

  let composing = false;
  function onWordsBefore(e: InputEvent): void {
    const box = wordsBox(e.target);
    if (!box) return;
    const t = e.inputType;
    if (t.startsWith('format')) {
      e.preventDefault();
      const a = ({ formatJustifyLeft: 'left', formatJustifyCenter: 'center', formatJustifyRight: 'right', formatJustifyFull: 'justify' } as Record<string, TextLayer['a']>)[t];
      if (a && selId) change(selId, { a } as Partial<Layer>);
      return;
    }
    if (/^(insertOrderedList|insertUnorderedList|insertHorizontalRule|insertLink|insertFromDrop|deleteByDrag)$/.test(t)) {
      e.preventDefault();
      return;
    }
    if (t === 'historyUndo' || t === 'historyRedo') {
      e.preventDefault();
      ctx.step(t === 'historyUndo');
      return;
    }
    if (e.isComposing || t === 'insertCompositionText') {
      composing = true;
      return;
    }
    composing = false;
    if (t === 'insertParagraph' || t === 'insertLineBreak') {
      e.preventDefault();
      typeWords(box, '\n');
      return;
    }
    if (t === 'insertFromPaste') {
      e.preventDefault();
      typeWords(box, (e.dataTransfer?.getData('text/plain') ?? '').replace(/\r\n?/g, '\n'));
    }
  }

  function onWordsInput(e: Event): void {
    if (!wordsBox(e.target) || composing) return;
    readWords();
  }

  /** Reads the words back after the browser edited them, putting them in normal form. */
  function readWords(): void {
    composing = false;
    const box = selId ? boxOf(selId) : null;
    if (!box || !editing) return;
    const t = readText(box);
    const normal = t === '' ? box.childNodes.length === 0 : box.firstChild?.nodeType === 3 && box.childNodes.length === (t.endsWith('\n') ? 2 : 1);
    if (!normal) {
      const s = win.getSelection();
      const at = s && s.rangeCount ? offsetIn(box, s.focusNode!, s.focusOffset) : t.length;
      setWords(box, t);
      putCaret(box, at);
    }
    keepWords(t);
  }

  // ---- keys ----
  /**
   * Whether a single letter adds a layer: after Escape, a press on the desk
   * beside the pages or on a layer, and before the writing first has the
   * focus; never after a press on a page or while writing, so letters typed
   * after a click on a page are words, not tools.
   */
  let toolKeys = true;
  const inField = (t: EventTarget | null) => t instanceof HTMLElement && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT');
  win.addEventListener(
    'keydown',
    (e) => {
      const rec = doc();
      if (!rec || !d.documentElement.hasAttribute('data-doc-ready')) return;
      const cmd = e.metaKey || e.ctrlKey;
      const field = inField(e.target);
      const words = wordsBox(e.target);
      const inFlow = el.flow.contains(e.target as Node);
      const done = () => {
        e.preventDefault();
        e.stopPropagation();
      };
      if (e.key === 'Escape' && !field) toolKeys = true;
      if (cmd && e.altKey && e.code === 'KeyL') {
        done();
        togglePanel();
        return;
      }
      if (selId && cmd && (e.code === 'BracketRight' || e.code === 'BracketLeft')) {
        done();
        shift(selId, e.code === 'BracketRight' ? (e.altKey ? 'front' : 'up') : e.altKey ? 'back' : 'down');
        return;
      }
      if (field) return;
      // An open menu takes its own Escape.
      if (e.key === 'Escape' && d.querySelector('.dmenu:not([hidden])')) return;
      if (words) {
        if (e.key === 'Escape') {
          done();
          stopEditing();
        } else if (e.key === 'Tab' && !cmd && !e.altKey && !e.shiftKey) {
          done();
          typeWords(words, '\t');
        } else if (cmd && !e.altKey && (e.key === 'a' || e.key === 'A')) e.stopPropagation();
        return;
      }
      if (selId && !editing) {
        const l = find(selId);
        if (!l) return;
        if (e.key === 'Escape') {
          done();
          letGo();
        } else if ((e.key === 'Delete' || e.key === 'Backspace') && !cmd) {
          done();
          remove(selId);
        } else if (cmd && !e.altKey && (e.key === 'd' || e.key === 'D')) {
          done();
          duplicate(selId);
        } else if (e.key.startsWith('Arrow') && !cmd && !e.altKey) {
          done();
          const n = e.shiftKey ? NUDGE.big : NUDGE.step;
          nudge(selId, e.key === 'ArrowLeft' ? -n : e.key === 'ArrowRight' ? n : 0, e.key === 'ArrowUp' ? -n : e.key === 'ArrowDown' ? n : 0);
        } else if (l.kind === 'text' && e.key === 'Enter' && !cmd && !e.altKey) {
          done();
          edit(selId, 'end');
        } else if (l.kind === 'text' && e.key.length === 1 && !cmd && !e.altKey) {
          done();
          const id = selId;
          edit(id, 'end');
          const box = boxOf(id);
          if (box) typeWords(box, e.key);
        }
        if (e.defaultPrevented) return;
      }
      if (!cmd && !e.altKey && !inFlow && toolKeys && e.key.length === 1) {
        const k = e.key.toLowerCase();
        const shape = ({ r: 'rect', o: 'ellipse', l: 'line' } as Record<string, string>)[k];
        if (k === 't') {
          done();
          addText();
        } else if (shape) {
          done();
          addShape(shape);
        } else if (k === 'i') {
          done();
          pick();
        }
      }
    },
    true,
  );

  // ---- drops, pastes and every drag the editor does not take ----
  win.addEventListener('dragstart', (e) => {
    if (!inField(e.target)) e.preventDefault();
  });
  const carriesFiles = (e: DragEvent) => Array.from(e.dataTransfer?.types ?? []).includes('Files');
  win.addEventListener('dragover', (e) => {
    e.preventDefault();
    const over = carriesFiles(e) && el.desk.contains(e.target as Node);
    el.desk.classList.toggle('dropping', over);
    if (e.dataTransfer) e.dataTransfer.dropEffect = over ? 'copy' : 'none';
  });
  win.addEventListener('dragleave', (e) => {
    if (!e.relatedTarget || !el.desk.contains(e.relatedTarget as Node)) el.desk.classList.remove('dropping');
  });
  win.addEventListener(
    'drop',
    (e) => {
      e.preventDefault();
      e.stopPropagation();
      el.desk.classList.remove('dropping');
      if (!doc() || !el.desk.contains(e.target as Node) || !carriesFiles(e)) return;
      const files = mediaFiles(e.dataTransfer);
      if (!files.length) return;
      void addImages(files, dropPoint(e.clientX, e.clientY));
    },
    true,
  );

  /** A drop's point: the page under it (clamped to the pages there are) and the point in it. */
  function dropPoint(cx: number, cy: number): PagePoint {
    const r = el.spread.getBoundingClientRect();
    const z = zoom();
    const sx = (cx - r.left) / z;
    const p = Math.max(0, Math.min(ctx.layout.pages - 1, Math.floor(sx / step())));
    return { p, x: sx - p * step(), y: (cy - r.top) / z };
  }

  win.addEventListener(
    'paste',
    (e) => {
      if (!doc() || inField(e.target)) return;
      const files = mediaFiles(e.clipboardData);
      const words = wordsBox(e.target);
      if (files.length) {
        e.preventDefault();
        e.stopPropagation();
        void addImages(files);
        return;
      }
      if (words) {
        e.preventDefault();
        e.stopPropagation();
        typeWords(words, (e.clipboardData?.getData('text/plain') ?? '').replace(/\r\n?/g, '\n'));
      }
    },
    true,
  );

  // ---- the add buttons and the shape menu ----
  if (el.shapeMenu && !el.shapeMenu.children.length) {
    for (const [shape, label, key] of SHAPES) {
      const b = d.createElement('button');
      b.type = 'button';
      b.setAttribute('role', 'menuitem');
      b.tabIndex = -1;
      b.dataset.shape = shape;
      const span = d.createElement('span');
      span.className = 'mi-label';
      span.textContent = label;
      b.append(span);
      if (key) {
        const k = d.createElement('kbd');
        k.textContent = key;
        b.append(k);
      }
      el.shapeMenu.append(b);
    }
  }
  const shapeMenu = el.addShape && el.shapeMenu ? menu(win, el.addShape, el.shapeMenu) : null;
  el.shapeMenu?.addEventListener('click', (e) => {
    const b = (e.target as Element).closest?.('[data-shape]') as HTMLElement | null;
    if (!b) return;
    shapeMenu?.close();
    addShape(b.dataset.shape!);
  });
  el.addText?.addEventListener('click', () => addText());
  el.addImage?.addEventListener('click', pick);
  for (const b of [el.addText, el.addShape, el.addImage]) {
    if (!b) continue;
    b.hidden = false;
    b.addEventListener('mousedown', (e) => e.preventDefault());
  }

  // ---- the layers panel ----
  const panelHead = d.createElement('h2');
  panelHead.className = 'lp-head';
  const panelTitle = d.createElement('span');
  panelTitle.textContent = 'Layers';
  const panelPageEl = d.createElement('span');
  panelPageEl.className = 'lp-page';
  panelHead.append(panelTitle, panelPageEl);
  const list = d.createElement('ul');
  list.id = 'lpList';
  list.className = 'lp-list';
  list.setAttribute('aria-label', 'Layers on this page');
  const note = d.createElement('p');
  note.className = 'lp-note';
  note.textContent = LAYER_MSG.note;
  el.panel.replaceChildren(panelHead, list, note);

  function readPanelState(): string | null {
    try {
      return win.localStorage.getItem(PANEL_KEY);
    } catch {
      return null;
    }
  }

  /** The panel sits between the format bar and the foot, whatever their heights. */
  function fitPanel(): void {
    const bar = $('fbar')?.getBoundingClientRect();
    const foot = d.querySelector('.dfoot')?.getBoundingClientRect();
    if (bar) el.panel.style.top = bar.bottom + 'px';
    if (foot) el.panel.style.bottom = Math.max(0, win.innerHeight - foot.top) + 'px';
  }
  if (typeof ResizeObserver === 'function') {
    const watch = new ResizeObserver(fitPanel);
    for (const x of [$('fbar'), d.querySelector('.dfoot')]) if (x) watch.observe(x);
  }
  win.addEventListener('resize', fitPanel);

  function setPanel(open: boolean, keep = true): void {
    el.panel.hidden = !open;
    fitPanel();
    d.body.classList.toggle('lp-open', open);
    el.layersBtn?.setAttribute('aria-pressed', String(open));
    if (keep) {
      try {
        win.localStorage.setItem(PANEL_KEY, open ? '1' : '0');
      } catch {
        /* kept for this visit only */
      }
    }
    if (ctx.layout.fitting) ctx.layout.fit(ctx.workPage());
    syncPanel();
  }
  const togglePanel = () => setPanel(el.panel.hidden);
  if (el.layersBtn) {
    el.layersBtn.hidden = false;
    el.layersBtn.addEventListener('click', togglePanel);
    el.layersBtn.addEventListener('mousedown', (e) => e.preventDefault());
  }

  const ICONS: Record<string, string> = {
    flow: '<path d="M4 5h12M4 9h12M4 13h12M4 17h7"/>',
    text: '<path d="M5 5h10M10 5v11"/>',
    shape: '<rect x="4" y="4" width="12" height="12" rx="1.5"/>',
    image: '<rect x="3" y="4" width="14" height="12" rx="1.5"/><path d="m5 14 4-4 3 3 2-2 3 3"/>',
    video: '<rect x="3" y="4" width="14" height="12" rx="1.5"/><path d="M8.5 7.5v5l4-2.5z"/>',
  };
  const EYE = '<path d="M2.5 10S5.5 4.5 10 4.5 17.5 10 17.5 10 14.5 15.5 10 15.5 2.5 10 2.5 10z"/><circle cx="10" cy="10" r="2.4"/>';
  const EYE_OFF = '<path d="M2.5 10S5.5 4.5 10 4.5 17.5 10 17.5 10 14.5 15.5 10 15.5 2.5 10 2.5 10zM4 16 16 4"/>';

  let panelSig = '';
  function syncPanel(): void {
    const rec = doc();
    if (!rec || el.panel.hidden) return;
    const sel = find(selId);
    const k = sel ? (sel as TextLayer).p : ctx.workPage();
    const stack = stackOf(rec.layers, k);
    const sig = JSON.stringify([k, selId, stack.map((id) => {
        const l = find(id);
        return l ? [id, labelOf(l), l.hidden, l.motion?.type ?? ''] : [id];
      })]);
    if (sig === panelSig) return;
    panelSig = sig;
    panelPage = k;
    panelPageEl.textContent = 'Page ' + (k + 1);
    const rows: HTMLElement[] = [];
    for (const id of stack) {
      const l = anyOf(id) as Placed;
      const li = d.createElement('li');
      li.className = 'lp-row';
      li.dataset.id = id;
      if (id === selId || (id === 'flow' && !selId && ctx.writing())) li.classList.add('on');
      if (l.hidden) li.classList.add('dim');
      const icon = d.createElementNS(SVG, 'svg');
      icon.setAttribute('viewBox', '0 0 20 20');
      icon.setAttribute('aria-hidden', 'true');
      icon.setAttribute('class', 'lp-icon');
      icon.innerHTML = ICONS[l.kind] ?? ICONS.shape;
      const label = d.createElement('span');
      label.className = 'lp-label';
      label.textContent = id === 'flow' ? 'Writing' : labelOf(l);
      li.append(icon, label);
      const motion = (l as TextLayer).motion;
      if (motion) {
        const m = d.createElement('span');
        m.className = 'lp-moves';
        m.setAttribute('role', 'img');
        m.setAttribute('aria-label', 'Moves: ' + motionName(motion));
        m.title = 'Moves: ' + motionName(motion);
        m.textContent = '↝';
        li.append(m);
      }
      if (id !== 'flow') {
        const eye = d.createElement('button');
        eye.type = 'button';
        eye.className = 'lp-eye';
        eye.setAttribute('aria-label', (l.hidden ? 'Show ' : 'Hide ') + labelOf(l));
        eye.innerHTML = `<svg aria-hidden="true" viewBox="0 0 20 20">${l.hidden ? EYE_OFF : EYE}</svg>`;
        li.append(eye);
      }
      rows.push(li);
    }
    list.replaceChildren(...rows);
  }

  function onRowClick(li: HTMLElement, eye: boolean): void {
    const id = li.dataset.id!;
    if (id === 'flow') {
      letGo();
      el.flow.focus({ preventScroll: true });
      if (!ctx.sel()) ctx.putSel({ anchor: { p: 0, o: 0 }, focus: { p: 0, o: 0 } });
      else ctx.putSel(ctx.sel()!);
      panelSig = '';
      syncPanel();
      return;
    }
    const l = find(id);
    if (!l) return;
    if (eye) {
      const hide = !l.hidden;
      if (hide && selId === id) letGo();
      change(id, { hidden: hide } as Partial<Layer>);
      return;
    }
    if (l.hidden) change(id, { hidden: false } as Partial<Layer>);
    select(id);
  }

  let rowDrag: { li: HTMLElement; y: number; x: number; pointer: number; moved: boolean; eye: boolean } | null = null;
  list.addEventListener('pointerdown', (e) => {
    const li = (e.target as Element).closest?.('.lp-row') as HTMLElement | null;
    if (!li || e.button !== 0) return;
    e.preventDefault();
    rowDrag = { li, x: e.clientX, y: e.clientY, pointer: e.pointerId, moved: false, eye: !!(e.target as Element).closest('.lp-eye') };
    try {
      list.setPointerCapture(e.pointerId);
    } catch {
      /* a synthetic pointer */
    }
  });
  list.addEventListener('pointermove', (e) => {
    if (!rowDrag || e.pointerId !== rowDrag.pointer) return;
    if (!rowDrag.moved && Math.abs(e.clientX - rowDrag.x) + Math.abs(e.clientY - rowDrag.y) < MOVE_PX) return;
    rowDrag.moved = true;
    rowDrag.li.classList.add('lifted');
    for (const r of Array.from(list.children)) r.classList.remove('drop-above', 'drop-below');
    const target = rowAt(e.clientY);
    if (target && target.li !== rowDrag.li) target.li.classList.add(target.above ? 'drop-above' : 'drop-below');
  });
  const endRowDrag = (e: PointerEvent) => {
    if (!rowDrag || e.pointerId !== rowDrag.pointer) return;
    const rd = rowDrag;
    rowDrag = null;
    for (const r of Array.from(list.children)) r.classList.remove('drop-above', 'drop-below', 'lifted');
    if (e.type === 'pointercancel') return;
    if (!rd.moved) {
      onRowClick(rd.li, rd.eye);
      return;
    }
    const target = rowAt(e.clientY);
    const rec = doc();
    if (!target || target.li === rd.li || !rec) return;
    const order = Array.from(list.children).map((r) => (r as HTMLElement).dataset.id!).filter((id) => id !== rd.li.dataset.id);
    const at = order.indexOf(target.li.dataset.id!) + (target.above ? 0 : 1);
    order.splice(at, 0, rd.li.dataset.id!);
    restackPage(panelPage, order);
  };
  list.addEventListener('pointerup', endRowDrag);
  list.addEventListener('pointercancel', endRowDrag);

  function rowAt(y: number): { li: HTMLElement; above: boolean } | null {
    for (const r of Array.from(list.children) as HTMLElement[]) {
      const b = r.getBoundingClientRect();
      if (y >= b.top && y < b.bottom) return { li: r, above: y < b.top + b.height / 2 };
    }
    const rows = Array.from(list.children) as HTMLElement[];
    if (!rows.length) return null;
    if (y < rows[0].getBoundingClientRect().top) return { li: rows[0], above: true };
    return { li: rows[rows.length - 1], above: false };
  }

  // ---- the shape and layer tools ----
  interface NumberTool {
    input: HTMLInputElement;
    shown(l: Layer): string;
    apply(l: Layer, text: string): Partial<Layer>;
  }
  const tools: NumberTool[] = [];
  if (el.strokeW)
    tools.push({
      input: el.strokeW,
      shown: (l) => String((l as ShapeLayer).sw ?? 0),
      apply: (l, text) => {
        const sw = entry(text, 0, 400);
        const s = l as ShapeLayer;
        return (sw > 0 && !s.stroke ? { sw, stroke: ink() } : { sw }) as Partial<Layer>;
      },
    });
  if (el.radius) tools.push({ input: el.radius, shown: (l) => String((l as ShapeLayer).radius ?? 0), apply: (_l, text) => ({ radius: entry(text, 0, 4000) }) as Partial<Layer> });
  if (el.opacity)
    tools.push({
      input: el.opacity,
      shown: (l) => String(Math.round(((l as TextLayer).opacity ?? 1) * 100)),
      apply: (_l, text) => ({ opacity: entry(text, 0, 100) / 100 }) as Partial<Layer>,
    });

  for (const tool of tools) {
    const { input } = tool;
    const applyNow = () => {
      const l = find(selId);
      if (!l) return;
      if (input.value === tool.shown(l)) return;
      change(l.id, tool.apply(l, input.value));
      input.value = tool.shown(find(selId) ?? l);
    };
    input.addEventListener('keydown', (e) => {
      const l = find(selId);
      if (!l) return;
      if (e.key === 'Enter') {
        e.preventDefault();
        applyNow();
        input.blur();
      } else if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        input.value = tool.shown(l);
        input.blur();
      } else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
        e.preventDefault();
        const n = (parseFloat(input.value) || 0) + (e.key === 'ArrowUp' ? 1 : -1) * (e.shiftKey ? 10 : 1);
        input.value = String(n);
        applyNow();
      }
    });
    input.addEventListener('blur', applyNow);
  }

  for (const [b, what] of [
    [el.fill, 'fill'],
    [el.stroke, 'stroke'],
  ] as const) {
    if (!b) continue;
    b.addEventListener('mousedown', (e) => e.preventDefault());
    b.addEventListener('click', () => {
      if (!selId) return;
      if (ctx.openColor) ctx.openColor(what, b);
      else ctx.say('Colours are not ready yet.');
    });
  }
  el.up?.addEventListener('click', (e) => selId && shift(selId, (e as MouseEvent).altKey ? 'front' : 'up'));
  el.down?.addEventListener('click', (e) => selId && shift(selId, (e as MouseEvent).altKey ? 'back' : 'down'));
  el.del?.addEventListener('click', () => selId && remove(selId));
  for (const b of [el.up, el.down, el.del]) b?.addEventListener('mousedown', (e) => e.preventDefault());

  function syncTools(): void {
    const l = find(selId);
    if (el.layerTools) el.layerTools.hidden = !l;
    const shape = l && l.kind === 'shape' ? (l as ShapeLayer) : null;
    if (el.shapeTools) el.shapeTools.hidden = !shape;
    if (!l) return;
    for (const tool of tools) if (d.activeElement !== tool.input) tool.input.value = tool.shown(l);
    if (shape) {
      if (el.fill) el.fill.hidden = shape.shape === 'line';
      if (el.radiusField) el.radiusField.hidden = shape.shape !== 'rect';
      swatch(el.fill, shape.fill);
      swatch(el.stroke, shape.sw > 0 ? shape.stroke : null);
    }
  }

  function swatch(b: HTMLElement | null, c: string | null): void {
    const s = b?.querySelector<HTMLElement>('.dswatch');
    if (!s) return;
    s.classList.toggle('none', !c);
    s.style.background = c ?? '';
  }

  // ---- the editor's moments ----
  ctx.on('opened', () => {
    const rec = doc();
    for (const l of rec?.layers ?? []) if (typeof (l as MediaLayer).media === 'string') readMedia((l as MediaLayer).media);
    const stored = readPanelState();
    const row = ctx.row();
    setPanel(stored === '1' || (stored === null && !!row?.design && win.innerWidth >= 1100), false);
    draw();
    // A new document with a text layer starts in its words.
    const first = rec?.layers.find((l) => l.kind === 'text');
    if (first && ctx.fresh()) edit(first.id, 'end');
  });
  ctx.on('restored', () => {
    if (selId && !find(selId)) {
      selId = null;
      editing = false;
    } else if (editing) {
      editing = false;
      const box = selId ? boxOf(selId) : null;
      if (box) box.contentEditable = 'false';
    }
    for (const n of nodes.values()) n.removeAttribute('data-sig');
    draw();
    ctx.emit('layer', undefined);
  });
  ctx.on('changed', () => {
    if (!drag) draw();
  });
  el.desk.addEventListener('scroll', () => {
    if (!selId && !el.panel.hidden) syncPanel();
  }, { passive: true });
  el.flow.addEventListener('focus', () => {
    toolKeys = false;
    if (selId) letGo();
    panelSig = '';
    syncPanel();
  });

  const side: LayerSide = {
    selected: () => find(selId),
    change,
    redraw: () => {
      for (const n of nodes.values()) n.removeAttribute('data-sig');
      draw();
    },
    leave: () => letGo(),
  };
  ctx.layers = side;

  return { addImages, addShape: (shape, at) => addShape(shape, at), shift, select: (id) => select(id) };
}
