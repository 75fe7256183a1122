// The format bar: it follows what is selected (the writing's current style or
// a selected layer), sets paragraph styles, alignment, sizes, fonts and
// colours, and owns the font menu, the colour pop-over, the page menu and the
// check for characters a font has no drawing for.
import type { Align, DocRecord, Layer, ShapeLayer, StyleKind, TextLayer } from '../../docs-store/types';
import { checkRadio, menu, placeMenu, radioGroup } from '../../ui/menu';
import { align as alignFlow, caretSel, clampPoint, inkOf, isBreak, ordered, restyle, textOf } from '../model';
import type { EditorCtx, Sel } from '../types';
import {
  findMissing, kindName, MISSING_END, type MissingKept, missingLabel, PALETTE, PAPERS, rescale, showNumber, sizeOf, stepSize, styleName, withRecent,
} from './logic';
import './format.css';

export type ColorWhat = 'text' | 'fill' | 'stroke' | 'paper';

export const FORMAT_MSG = {
  ready: 'Getting it ready',
  wontLoad: 'That font would not load.',
  noMine: 'The fonts you draw in the studio show up here.',
  yourFont: 'Your font',
} as const;

const WAIT = { sync: 30, check: 250 };
const COLOR_TITLES: Record<ColorWhat, string> = { text: 'Text color', fill: 'Fill', stroke: 'Outline', paper: 'Paper' };
const HEX = /^#[0-9a-f]{6}$/i;

export interface FormatBar {
  /** Title, Heading or Body for the paragraphs of the current or last writing selection */
  style(s: StyleKind): void;
  /** the selected text layer's alignment, or the selected paragraphs' */
  align(a: Align): void;
  setColor(what: ColorWhat, c: string | null, live?: boolean): void;
  /** whether one of the bar's menus or pop-overs is open */
  menuOpen(): boolean;
  /** brings the bar up to date now */
  sync(): void;
}

export function createFormatBar(ctx: EditorCtx): FormatBar {
  const win = ctx.win;
  const d = win.document;
  const $ = <T extends HTMLElement = HTMLElement>(id: string) => d.getElementById(id) as T;
  const el = {
    fbar: $('fbar'),
    styleSeg: $('styleSeg'),
    kindChip: $('kindChip'),
    textTools: $('textTools'),
    fontBtn: $<HTMLButtonElement>('fontBtn'),
    fontName: $('fontName'),
    sizeDown: $<HTMLButtonElement>('sizeDown'),
    size: $<HTMLInputElement>('size'),
    sizeUp: $<HTMLButtonElement>('sizeUp'),
    alignSeg: $('alignSeg'),
    textColor: $<HTMLButtonElement>('textColor'),
    addBreak: $('addBreak'),
    missing: $<HTMLButtonElement>('missing'),
    fontMenu: $('fontMenu'),
    colorPop: $('colorPop'),
    pageBtn: $<HTMLButtonElement>('pageBtn'),
    pageMenu: $('pageMenu'),
    missingPop: $('missingPop'),
    flow: $('flow'),
  };
  const pops = [el.fontMenu, el.colorPop, el.pageMenu, el.missingPop];
  const inBar = (n: Node | null) => !!n && (el.fbar.contains(n) || el.pageBtn.contains(n) || pops.some((p) => p.contains(n)));

  // ---- what the bar works on ----
  /** The writing is being worked on: it has the focus, or the focus went from it to the bar. */
  let working = false;
  let loading: string | null = null;
  let syncTimer: ReturnType<typeof setTimeout> | null = null;
  let checkTimer: ReturnType<typeof setTimeout> | null = null;

  const layer = (): Layer | null => ctx.layers?.selected() ?? null;
  const textLayer = (): TextLayer | null => {
    const l = layer();
    return l && l.kind === 'text' ? (l as TextLayer) : null;
  };
  const shapeLayer = (): ShapeLayer | null => {
    const l = layer();
    return l && l.kind === 'shape' ? (l as ShapeLayer) : null;
  };
  /** The current or last writing selection, or the end of the writing. */
  function selOrEnd(doc: DocRecord): Sel {
    const s = ctx.sel();
    if (s) return s;
    const last = doc.flow.length - 1;
    return caretSel({ p: last, o: textOf(doc.flow[last]).length });
  }
  /** The first paragraph of the selection, while the writing is worked on. */
  function firstPara(doc: DocRecord) {
    const s = working ? ctx.sel() : null;
    if (!s) return null;
    return doc.flow[clampPoint(doc.flow, ordered(s)[0]).p] ?? null;
  }
  function currentStyle(doc: DocRecord): StyleKind {
    const p = firstPara(doc);
    return p && !isBreak(p) ? (p.s as StyleKind) : 'body';
  }

  el.flow.addEventListener('focus', () => {
    working = true;
    later();
  });
  el.flow.addEventListener('blur', (e) => {
    if (!inBar((e as FocusEvent).relatedTarget as Node | null)) working = false;
    later();
  });
  d.addEventListener('focusout', (e) => {
    // Leaving the bar for anything but the writing or the bar ends the writing's turn.
    const t = e.target as Node | null;
    const to = (e as FocusEvent).relatedTarget as Node | null;
    if (t && inBar(t) && to && !inBar(to) && to !== el.flow) {
      working = false;
      later();
    }
  });

  /** Puts the focus back in the writing at its last selection, when the writing was being worked on. */
  function backToWriting(): void {
    if (!working) return;
    const s = ctx.sel();
    el.flow.focus({ preventScroll: true });
    if (s) ctx.putSel(s);
  }

  // ---- following the selection ----
  function later(): void {
    if (syncTimer) clearTimeout(syncTimer);
    syncTimer = setTimeout(sync, WAIT.sync);
  }

  const setText = (n: HTMLElement, t: string) => {
    if (n.textContent !== t) n.textContent = t;
  };
  const setTitle = (n: HTMLElement, t: string) => {
    if (n.title !== t) n.title = t;
  };

  function fontLabel(id: string): string {
    const fonts = ctx.fonts();
    const f = fonts?.get(id);
    if (f) return f.name;
    const house = fonts && Object.prototype.hasOwnProperty.call(fonts.HOUSE, id) ? fonts.HOUSE[id] : null;
    if (house) return house.name;
    return id.startsWith('mine:') ? FORMAT_MSG.yourFont : (ctx.fontOf(id)?.name ?? 'Pim Display');
  }

  function sync(): void {
    if (syncTimer) clearTimeout(syncTimer);
    syncTimer = null;
    const doc = ctx.doc();
    const row = ctx.row();
    if (!doc || !row) return;
    const lay = layer();
    const text = textLayer();
    el.styleSeg.hidden = !!lay;
    el.addBreak.hidden = !!lay;
    el.kindChip.hidden = !lay;
    setText(el.kindChip, lay ? kindName(lay) : '');
    el.textTools.hidden = !!lay && !text;
    let font: string;
    let size: number;
    let color: string | null;
    let a: string;
    if (text) {
      font = text.font;
      size = text.size;
      color = text.color;
      a = text.a;
      setTitle(el.fontBtn, "This text's font");
      setTitle(el.textColor, "This text's color");
    } else {
      const s = currentStyle(doc);
      const st = doc.styles[s];
      const lower = styleName(s).toLowerCase();
      font = st.font;
      size = st.size;
      color = st.color;
      const p = firstPara(doc);
      a = p && !isBreak(p) ? String((p as { a: Align }).a) : '';
      checkRadio(el.styleSeg, working && ctx.sel() ? s : '');
      setTitle(el.fontBtn, `The ${lower} font, for every ${lower} paragraph`);
      setTitle(el.textColor, `The ${lower} color`);
    }
    checkRadio(el.alignSeg, a);
    setText(el.fontName, loading ? FORMAT_MSG.ready : fontLabel(font));
    if (d.activeElement !== el.size) {
      const shown = showNumber(size);
      if (el.size.value !== shown) el.size.value = shown;
    }
    setTitle(el.size, row.kind === 'print' ? 'Size, in points' : 'Size, in pixels');
    const swatch = el.textColor.querySelector<HTMLElement>('.dswatch');
    if (swatch) swatch.style.background = color ?? inkOf(doc.paper).ink;
    for (const b of [el.fontBtn, el.sizeDown, el.sizeUp, el.textColor]) b.disabled = false;
    el.pageBtn.disabled = false;
  }

  // ---- paragraph style and alignment ----
  function style(s: StyleKind): void {
    const doc = ctx.doc();
    if (!doc || layer()) return;
    const sel = selOrEnd(doc);
    ctx.editFlow(restyle(doc.flow, sel, s), sel);
    sync();
  }

  function align(a: Align): void {
    const doc = ctx.doc();
    if (!doc) return;
    const text = textLayer();
    if (text && ctx.layers) ctx.layers.change(text.id, { a }, false);
    else {
      const sel = selOrEnd(doc);
      ctx.editFlow(alignFlow(doc.flow, sel, a), sel);
    }
    sync();
  }

  radioGroup(el.styleSeg, (v) => style(v as StyleKind));
  radioGroup(el.alignSeg, (v) => align(v as Align));

  // The bar's buttons never take the focus on a press: the writing keeps its selection.
  el.fbar.addEventListener('mousedown', (e) => {
    const t = e.target as Element | null;
    if (t?.closest?.('button')) e.preventDefault();
  });
  el.pageBtn.addEventListener('mousedown', (e) => e.preventDefault());
  for (const p of pops) p.addEventListener('mousedown', (e) => {
    if (!(e.target as Element | null)?.closest?.('input')) e.preventDefault();
  });

  // ---- size ----
  function setSize(n: number): void {
    const doc = ctx.doc();
    if (!doc) return;
    const lay = layer();
    const text = textLayer();
    if (text && ctx.layers) ctx.layers.change(text.id, { size: n }, false);
    else if (!lay) {
      const s = currentStyle(doc);
      ctx.act('action', () => {
        doc.styles[s].size = n;
        ctx.restyle();
      });
    }
    sync();
  }

  function stepBy(up: boolean): void {
    const next = stepSize(el.size.value, up);
    if (next !== null) setSize(next);
  }

  let escaping = false;
  el.sizeDown.addEventListener('click', () => stepBy(false));
  el.sizeUp.addEventListener('click', () => stepBy(true));
  el.size.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      setSize(sizeOf(el.size.value));
      if (working) backToWriting();
      else el.size.select();
    } else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      stepBy(e.key === 'ArrowUp');
      const doc = ctx.doc();
      if (doc) el.size.value = showNumber(textLayer()?.size ?? doc.styles[currentStyle(doc)].size);
      el.size.select();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      escaping = true;
      if (working) backToWriting();
      else el.size.blur();
      escaping = false;
      sync();
    }
  });
  el.size.addEventListener('focus', () => el.size.select());
  el.size.addEventListener('blur', () => {
    const doc = ctx.doc();
    if (!escaping && doc && el.size.value.trim() !== '') {
      const shown = showNumber(textLayer()?.size ?? doc.styles[currentStyle(doc)].size);
      if (el.size.value.trim() !== shown) setSize(sizeOf(el.size.value));
    }
    setTimeout(sync, 0);
  });

  // ---- menus: one open at a time ----
  const closers: (() => void)[] = [];
  const closeOthers = (keep: () => void) => {
    for (const c of closers) if (c !== keep) c();
  };

  // ---- the font menu ----
  async function fillFonts(): Promise<void> {
    const fonts = ctx.fonts();
    const doc = ctx.doc();
    if (!fonts || !doc) return;
    let list: { mine: { id: string; name: string; note: string }[]; house: { id: string; name: string; note: string }[] };
    try {
      list = await fonts.list();
    } catch {
      list = { mine: [], house: Object.values(fonts.HOUSE).map((h) => ({ id: h.id, name: h.name, note: h.note })) };
    }
    const current = textLayer()?.font ?? doc.styles[currentStyle(doc)].font;
    const parts: HTMLElement[] = [head('Fonts'), head('Your fonts')];
    if (!list.mine.length) {
      const p = d.createElement('p');
      p.className = 'dmenu-empty';
      p.textContent = FORMAT_MSG.noMine;
      parts.push(p);
    }
    for (const f of list.mine) parts.push(fontItem(f, current));
    parts.push(head('House fonts'));
    for (const f of list.house) parts.push(fontItem(f, current));
    el.fontMenu.replaceChildren(...parts);
  }

  function head(text: string): HTMLElement {
    const h = d.createElement('p');
    h.className = 'dmenu-head';
    h.textContent = text;
    return h;
  }

  function fontItem(f: { id: string; name: string; note: string }, current: string): HTMLElement {
    const b = d.createElement('button');
    b.type = 'button';
    b.setAttribute('role', 'menuitemradio');
    b.tabIndex = -1;
    b.dataset.font = f.id;
    b.setAttribute('aria-checked', f.id === current ? 'true' : 'false');
    const label = d.createElement('span');
    label.className = 'mi-label';
    label.textContent = f.name;
    const loaded = ctx.fonts()?.get(f.id);
    if (loaded) label.style.fontFamily = loaded.css;
    const note = d.createElement('small');
    note.textContent = f.note;
    b.append(label, note);
    return b;
  }

  const fontMenu = menu(win, el.fontBtn, el.fontMenu, { fill: fillFonts });
  const closeFont = () => fontMenu.close();
  closers.push(closeFont);
  el.fontBtn.addEventListener(
    'click',
    () => {
      // Closed by its button: the writing takes its selection back.
      if (fontMenu.isOpen()) setTimeout(backToWriting, 0);
      closeOthers(closeFont);
    },
    true,
  );

  el.fontMenu.addEventListener('click', (e) => {
    const b = (e.target as Element | null)?.closest?.('[data-font]') as HTMLElement | null;
    if (b?.dataset.font) void chooseFont(b.dataset.font, b);
  });

  async function chooseFont(id: string, item: HTMLElement): Promise<void> {
    const fonts = ctx.fonts();
    const doc = ctx.doc();
    if (!fonts || !doc || loading) return;
    const target = textLayer()?.id ?? null;
    const s = currentStyle(doc);
    if (!fonts.get(id)) {
      const note = item.querySelector('small');
      const was = note?.textContent ?? '';
      if (note) note.textContent = FORMAT_MSG.ready;
      loading = id;
      sync();
      try {
        await fonts.load(id);
      } catch (err) {
        loading = null;
        if (note) note.textContent = was;
        sync();
        ctx.say(err instanceof Error && err.message ? err.message : FORMAT_MSG.wontLoad);
        return;
      } finally {
        loading = null;
      }
      if (ctx.doc() !== doc) return;
    }
    const f = fonts.get(id);
    if (target) {
      const lay = doc.layers.find((l) => l.id === target);
      if (lay && ctx.layers) ctx.layers.change(target, { font: id }, false);
    } else {
      ctx.act('action', () => {
        doc.styles[s].font = id;
        ctx.restyle();
      });
      ctx.say(`Every ${styleName(s).toLowerCase()} paragraph is in ${f?.name ?? fontLabel(id)} now.`);
    }
    fontMenu.close();
    backToWriting();
    sync();
    check();
  }

  // ---- the colour pop-over ----
  let colorWhat: ColorWhat = 'text';
  let colorAnchor: HTMLElement | null = null;
  let colorStart: string | null = null;
  let colorMoved = false;
  let colorShown = false;

  function currentColor(what: ColorWhat): string | null {
    const doc = ctx.doc();
    if (!doc) return null;
    if (what === 'paper') return doc.paper;
    if (what === 'text') {
      const t = textLayer();
      if (t) return t.color;
      return doc.styles[currentStyle(doc)].color;
    }
    const sh = shapeLayer();
    return sh ? (what === 'fill' ? sh.fill : sh.stroke) : null;
  }

  function swatch(c: string, current: string | null): HTMLElement {
    const b = d.createElement('button');
    b.type = 'button';
    b.className = 'fswatch';
    b.setAttribute('role', 'menuitemradio');
    b.tabIndex = -1;
    b.dataset.color = c;
    b.title = c;
    b.setAttribute('aria-label', c);
    b.setAttribute('aria-checked', current === c ? 'true' : 'false');
    b.style.setProperty('--sw', c);
    return b;
  }

  function fillColor(what: ColorWhat): void {
    const doc = ctx.doc();
    if (!doc) return;
    const current = currentColor(what);
    const title = d.createElement('p');
    title.id = 'colorFor';
    title.className = 'dmenu-head';
    title.textContent = COLOR_TITLES[what];
    const grid = d.createElement('div');
    grid.id = 'swatches';
    grid.className = 'fswatches';
    grid.append(...PALETTE.map((c) => swatch(c, current)));
    const parts: HTMLElement[] = [title, grid];
    if (doc.colors.length) {
      const recent = d.createElement('div');
      recent.className = 'fswatches';
      recent.dataset.recent = '1';
      recent.append(...doc.colors.map((c) => swatch(c, current)));
      parts.push(head('In this document'), recent);
    }
    const any = d.createElement('label');
    any.className = 'fany';
    const input = d.createElement('input');
    input.type = 'color';
    input.id = 'colorIn';
    input.value = current && HEX.test(current) ? current : '#0a0a0a';
    const words = d.createElement('span');
    words.textContent = 'Any color';
    any.append(input, words);
    parts.push(any);
    const row = d.createElement('div');
    row.className = 'frow';
    if (what === 'fill' || what === 'stroke') row.append(plainButton('colorNone', 'None', current === null));
    if (what === 'text') row.append(plainButton('colorAuto', 'Ink', current === null));
    if (row.childElementCount) parts.push(row);
    el.colorPop.replaceChildren(...parts);
    el.colorPop.setAttribute('aria-labelledby', 'colorFor');
    input.addEventListener('input', () => {
      colorMoved = true;
      setColor(colorWhat, input.value, true);
    });
    input.addEventListener('change', () => {
      colorMoved = false;
      setColor(colorWhat, input.value, false);
      colorStart = currentColor(colorWhat);
    });
  }

  function plainButton(id: string, text: string, on: boolean): HTMLElement {
    const b = d.createElement('button');
    b.type = 'button';
    b.id = id;
    b.className = 'btn sm';
    b.setAttribute('role', 'menuitemradio');
    b.setAttribute('aria-checked', on ? 'true' : 'false');
    b.tabIndex = -1;
    b.textContent = text;
    return b;
  }

  function openColor(what: ColorWhat, anchor: HTMLElement, keyboard = false): void {
    if (colorShown && colorWhat === what && colorAnchor === anchor) {
      closeColor();
      return;
    }
    closeOthers(closeColorNow);
    colorWhat = what;
    colorAnchor = anchor;
    colorStart = currentColor(what);
    colorMoved = false;
    fillColor(what);
    colorShown = true;
    el.colorPop.hidden = false;
    anchor.setAttribute('aria-expanded', 'true');
    placeMenu(win, el.colorPop, anchor, what === 'paper' ? 'end' : 'start');
    if (keyboard) {
      const items = itemsOf(el.colorPop);
      (items.find((i) => i.getAttribute('aria-checked') === 'true') ?? items[0])?.focus();
    }
  }

  /** Closes the pop-over; a colour moved through but never let go goes back to where it started. */
  function closeColor(refocus = false): void {
    if (!colorShown) return;
    if (colorMoved) {
      colorMoved = false;
      setColor(colorWhat, colorStart, true);
    }
    colorShown = false;
    el.colorPop.hidden = true;
    colorAnchor?.setAttribute('aria-expanded', 'false');
    if (refocus) colorAnchor?.focus();
  }
  const closeColorNow = () => closeColor();
  closers.push(closeColorNow);

  el.textColor.setAttribute('aria-haspopup', 'dialog');
  el.textColor.addEventListener('click', (e) => openColor('text', el.textColor, e.detail === 0));
  el.colorPop.addEventListener('click', (e) => {
    const t = e.target as Element | null;
    const sw = t?.closest?.('[data-color]') as HTMLElement | null;
    let c: string | null | undefined;
    if (sw?.dataset.color) c = sw.dataset.color;
    else if (t?.closest?.('#colorNone, #colorAuto')) c = null;
    if (c === undefined) return;
    colorMoved = false;
    setColor(colorWhat, c, false);
    closeColor();
    backToWriting();
  });

  function itemsOf(pop: HTMLElement): HTMLElement[] {
    return Array.from(pop.querySelectorAll<HTMLElement>('[role^="menuitem"], input')).filter((i) => !i.hidden);
  }

  // ---- setting colours ----
  function setColor(what: ColorWhat, raw: string | null, live = false): void {
    const doc = ctx.doc();
    const row = ctx.row();
    if (!doc || !row) return;
    if (raw !== null && (typeof raw !== 'string' || !HEX.test(raw))) return;
    const c = raw === null ? null : raw.toLowerCase();
    const kind = live ? 'typed' : 'action';
    const remember = () => {
      if (!live) doc.colors = withRecent(doc.colors, c);
    };
    if (what === 'paper') {
      ctx.act(kind, () => {
        doc.paper = c ?? '#ffffff';
        remember();
        ctx.restyle();
        ctx.layers?.redraw();
      });
    } else if (what === 'text') {
      const lay = layer();
      const text = textLayer();
      if (text && ctx.layers) {
        remember();
        ctx.layers.change(text.id, { color: c }, live);
      } else if (!lay) {
        const s = currentStyle(doc);
        ctx.act(kind, () => {
          doc.styles[s].color = c;
          remember();
          ctx.restyle();
        });
      }
    } else {
      const sh = shapeLayer();
      if (!sh || !ctx.layers) return;
      const patch: Partial<ShapeLayer> = what === 'fill' ? { fill: c } : { stroke: c };
      if (what === 'stroke' && c !== null && !(sh.sw > 0)) patch.sw = Math.max(1, Math.round(row.scale * 2));
      remember();
      ctx.layers.change(sh.id, patch, live);
    }
    sync();
    if (colorShown && !live) markColor();
  }

  function markColor(): void {
    const current = currentColor(colorWhat);
    for (const b of el.colorPop.querySelectorAll<HTMLElement>('[role="menuitemradio"]')) {
      const on = b.dataset.color ? b.dataset.color === current : current === null;
      b.setAttribute('aria-checked', on ? 'true' : 'false');
    }
  }

  // ---- the page menu ----
  function fillPage(): void {
    const doc = ctx.doc();
    const store = ctx.store();
    if (!doc || !store) return;
    const parts: HTMLElement[] = [head('Page')];
    for (const k of store.ORDER) {
      const r = store.PAGES[k];
      const b = d.createElement('button');
      b.type = 'button';
      b.setAttribute('role', 'menuitemradio');
      b.tabIndex = -1;
      b.dataset.pagekind = k;
      b.setAttribute('aria-checked', doc.page === k ? 'true' : 'false');
      const label = d.createElement('span');
      label.className = 'mi-label';
      label.textContent = r.name;
      const note = d.createElement('small');
      note.textContent = r.note;
      b.append(label, note);
      parts.push(b);
    }
    parts.push(head('Paper'));
    const papers = d.createElement('div');
    papers.className = 'frow fpapers';
    const known = PAPERS.some((p) => p.color === doc.paper);
    for (const p of PAPERS) {
      const b = plainButton('', p.name, doc.paper === p.color);
      b.removeAttribute('id');
      b.dataset.paper = p.color;
      const dot = d.createElement('span');
      dot.className = 'fdot';
      dot.style.background = p.color;
      b.prepend(dot);
      papers.append(b);
    }
    const any = plainButton('', 'Any color', !known);
    any.removeAttribute('id');
    any.dataset.anyPaper = '1';
    papers.append(any);
    parts.push(papers);
    el.pageMenu.replaceChildren(...parts);
  }

  const pageMenu = menu(win, el.pageBtn, el.pageMenu, { align: 'end', fill: fillPage });
  const closePage = () => pageMenu.close();
  closers.push(closePage);
  el.pageBtn.addEventListener('click', () => closeOthers(closePage), true);

  el.pageMenu.addEventListener('click', (e) => {
    const t = e.target as Element | null;
    const kind = (t?.closest?.('[data-pagekind]') as HTMLElement | null)?.dataset.pagekind;
    if (kind) {
      pageMenu.close();
      choosePage(kind);
      backToWriting();
      return;
    }
    const paper = (t?.closest?.('[data-paper]') as HTMLElement | null)?.dataset.paper;
    if (paper) {
      setColor('paper', paper, false);
      for (const b of el.pageMenu.querySelectorAll<HTMLElement>('.fpapers [role="menuitemradio"]')) {
        b.setAttribute('aria-checked', b.dataset.paper === paper ? 'true' : 'false');
      }
      return;
    }
    if (t?.closest?.('[data-any-paper]')) {
      pageMenu.close();
      openColor('paper', el.pageBtn, (e as MouseEvent).detail === 0);
    }
  });

  /** A new page size: the design is scaled to it as one undo step. */
  function choosePage(kind: string): void {
    const doc = ctx.doc();
    const store = ctx.store();
    const from = ctx.row();
    const to = store?.PAGES[kind];
    if (!doc || !from || !to || kind === doc.page) return;
    ctx.act('action', () => {
      const next = rescale(doc, from, to);
      for (const k of Object.keys(next.styles) as StyleKind[]) Object.assign(doc.styles[k], next.styles[k]);
      doc.layers.forEach((l, i) => Object.assign(l, next.layers[i]));
      doc.page = kind;
      ctx.pageChanged();
      ctx.layers?.redraw();
    });
    sync();
  }

  // ---- characters without a drawing ----
  const missingMenu = menu(win, el.missing, el.missingPop, { align: 'end' });
  const closeMissing = () => missingMenu.close();
  closers.push(closeMissing);
  el.missing.addEventListener('click', () => closeOthers(closeMissing), true);

  /** Each paragraph's missing characters, read again only when its text or font changed. */
  const checked: MissingKept = new WeakMap();
  function check(): void {
    if (checkTimer) clearTimeout(checkTimer);
    checkTimer = null;
    const doc = ctx.doc();
    if (!doc) return;
    const found = findMissing(doc, (id) => ctx.fontOf(id), checked);
    const label = missingLabel(found);
    el.missing.hidden = !label;
    setText(el.missing, label);
    const parts: HTMLElement[] = [];
    for (const [name, chars] of found) {
      const p = d.createElement('p');
      p.className = 'fmiss';
      const who = d.createElement('span');
      who.textContent = `${name} has no drawing for`;
      const what = d.createElement('span');
      what.className = 'fmiss-chars';
      what.textContent = chars.join(' ');
      p.append(who, ' ', what);
      parts.push(p);
    }
    const end = d.createElement('p');
    end.className = 'fmiss-end';
    end.textContent = MISSING_END;
    parts.push(end);
    el.missingPop.replaceChildren(...parts);
    if (!label) missingMenu.close();
  }
  function checkLater(): void {
    if (checkTimer) clearTimeout(checkTimer);
    checkTimer = setTimeout(check, WAIT.check);
  }

  // Escape closes whichever of the bar's menus is open and gives the focus back to its button.
  d.addEventListener(
    'keydown',
    (e) => {
      if (e.key !== 'Escape') return;
      const open: [boolean, () => void][] = [
        [colorShown, () => closeColor(true)],
        [fontMenu.isOpen(), () => fontMenu.close(true)],
        [pageMenu.isOpen(), () => pageMenu.close(true)],
        [missingMenu.isOpen(), () => missingMenu.close(true)],
      ];
      const hit = open.find(([on]) => on);
      if (!hit || e.target === el.size) return;
      e.preventDefault();
      e.stopPropagation();
      hit[1]();
    },
    true,
  );
  // The colour pop-over: arrows move through it; a press outside closes it.
  el.colorPop.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    const items = itemsOf(el.colorPop);
    if (!items.length) return;
    e.preventDefault();
    const at = items.indexOf(d.activeElement as HTMLElement);
    const next = e.key === 'ArrowDown' ? (at + 1) % items.length : (at - 1 + items.length) % items.length;
    items[at < 0 ? 0 : next].focus();
  });
  d.addEventListener(
    'pointerdown',
    (e) => {
      if (!colorShown) return;
      const t = e.target as Node | null;
      if (t && (el.colorPop.contains(t) || colorAnchor?.contains(t))) return;
      closeColor();
    },
    true,
  );
  win.addEventListener('resize', () => closeColor());

  // ---- the editor's moments ----
  ctx.on('selection', later);
  ctx.on('layer', later);
  ctx.on('changed', () => {
    later();
    checkLater();
  });
  ctx.on('restored', later);
  ctx.on('leaving', () => {
    if (checkTimer) clearTimeout(checkTimer);
    checkTimer = null;
  });
  ctx.on('opened', () => {
    sync();
    check();
  });
  ctx.openColor = (what, anchor) => openColor(what, anchor, false);

  return {
    style,
    align,
    setColor: (what, c, live = false) => {
      if (what === 'text' || what === 'fill' || what === 'stroke' || what === 'paper') setColor(what, c, !!live);
    },
    menuOpen: () => colorShown || fontMenu.isOpen() || pageMenu.isOpen() || missingMenu.isOpen(),
    sync,
  };
}
