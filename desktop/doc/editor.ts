// The document editor: opens a document, lays its writing out on pages, takes
// the browser's editing in hand, keeps every change with undo, and publishes
// `PimDoc`.
import type { DocRecord, PageKind, Paragraph, PimDocsApi, StyleKind, TextLayer, Align } from '../docs-store/types';
import { normalDoc } from '../docs-store/normal';
import type { DocFont, PimDocFontsApi } from '../docfonts/types';
import type { PimDocExportApi } from '../docexport/types';
import type { PimTabsApi } from '../shell/types';
import { fillPara, paraOf, parasOf, placeOf, plainShape, pointOf, readFlow, readPara, renderFlow, replaceParas, tidy } from './dom';
import { createLayout, MAX_PAGES } from './layout';
import {
  autoName, caretSel, cleanName, clampPoint, collapsed, copyText, deleteSelection, inkOf, isBreak, isEmpty,
  boundPaste, mergeBack, mergeForward, ordered, pageBreak, pageRoom, paste, split, textOf, typeText, zoomDown, zoomUp,
} from './model';
import { History, restore, snapshot } from './undo';
import { createExporting } from './exporting';
import { createFormatBar } from './format/bar';
import { createLayers } from './layers/layers';
import { createMotion } from './play';
import type { Edit, EditorCtx, EditorEvents, PimDocPage, Point, Sel } from './types';
import { keyName, keys } from '../../shared/ui/keys';

export const MSG = {
  missingPart: 'This window is missing part of the app. Download kernwell again.',
  gone: "That document isn't on this computer.",
  unread: "That document couldn't be read just now. Close its tab and open it again.",
  noHouse: "The house fonts didn't load, so this document can't be shown.",
  wontOpen: 'This document would not open.',
  notSaved: 'This document could not be saved.',
  fontGone: "A font this document used isn't on this computer any more. Pim Display stands in.",
  fontsGone: "Some fonts this document used aren't on this computer any more. Pim Display stands in.",
  standIn: "Your font couldn't be set just now. Pim Display stands in until you open this document again.",
  full: "A document holds 500 pages. The words past page 500 are kept but won't show or export.",
  pasteCut: 'That paste would run past 500 pages, so only its beginning was pasted.',
  pasteFull: 'This document has no room for that paste: a document holds 500 pages.',
  pasting: 'Pasting…',
  placeholder: 'Start writing, or add a text box with T.',
} as const;

const HINTS = {
  start: "T adds a text box. Double-click a page's margin to put one there.",
  flow: keys('Mod Return starts a new page. Esc, then T, R, O, L, or I adds text, a shape, an image, or a video.'),
  none: `T adds text; R, O, and L add a rectangle, an ellipse, and a line; I adds an image or a video. ${keyName('alt')}-click reaches what is behind the writing.`,
};

/** The page's key names in tooltips, as this keyboard labels them (Ctrl and Alt but on a Mac). */
function localKeyTitles(root: ParentNode): void {
  const mod = keyName('mod');
  const alt = keyName('alt');
  for (const node of Array.from(root.querySelectorAll<HTMLElement>('[title]'))) {
    const t = node.title;
    const local = t.replace(/\bCommand\b/g, mod).replace(/\bOption\b/g, alt);
    if (local !== t) node.title = local;
  }
}

/** How many times opening asks a database that does not answer before saying so. */
const READ_TRIES = 3;
const FALLBACK = 'house:display';
/**
 * A paste longer than `sliced` characters goes in, paragraph by paragraph,
 * in slices of about `slice` characters between frames, with its progress
 * shown; the pages are laid out as it goes.
 */
const PASTE = { sliced: 150_000, slice: 20_000 };
/**
 * Waits, in milliseconds. The save waits for a pause in the changes (`save`),
 * but never longer than `saveLongest` after the first change not yet kept, so
 * steady typing is kept too.
 */
const WAIT = { save: 450, saveLongest: 1500, commit: 650, thumb: 1200, firstThumb: 800, toast: 4500, toastButton: 7000, fonts: 5000 };
const STYLE_KINDS: readonly StyleKind[] = ['title', 'heading', 'body'];
const FALLBACK_CSS = 'Arial, sans-serif';

type Timer = ReturnType<typeof setTimeout> | null;

export function startEditor(win: Window): PimDocPage | null {
  const d = win.document;
  const $ = <T extends HTMLElement = HTMLElement>(id: string) => d.getElementById(id) as T;
  const el = {
    home: $<HTMLAnchorElement>('home'),
    name: $<HTMLInputElement>('docName'),
    saved: $('saved'),
    pageName: $('pageName'),
    zoomOut: $('zoomOut'),
    zoomFit: $('zoomFit'),
    zoomIn: $('zoomIn'),
    exportBtn: $('exportBtn'),
    exportMenu: $('exportMenu'),
    addBreak: $('addBreak'),
    desk: $('desk'),
    sheet: $('sheet'),
    spread: $('spread'),
    pages: $('pages'),
    ph: $('ph'),
    flow: $('flow'),
    lpanel: $('lpanel'),
    pageAt: $('pageAt'),
    hint: $('hint'),
    cover: $('cover'),
    coverSays: $('coverSays'),
    coverBack: $('coverBack'),
    toast: $('toast'),
    toastSays: $('toastSays'),
    toastUndo: $('toastUndo'),
    toastBar: $('toastBar'),
  };
  localKeyTitles(d);
  const w = win as Window & { PimDocs?: PimDocsApi; PimDocFonts?: PimDocFontsApi; PimDocExport?: PimDocExportApi };
  const store = w.PimDocs;
  const fonts = w.PimDocFonts;
  const dx = w.PimDocExport;

  let tabs: PimTabsApi | null = null;
  try {
    if (win.top && win.top !== win && (win.top as Window).PimTabs) tabs = (win.top as Window).PimTabs ?? null;
  } catch {
    tabs = null;
  }

  // ---- state ----
  let doc: DocRecord | null = null;
  let row: PageKind | null = null;
  let madeNow = false;
  let leaving = false;
  let ready = false;
  let composing = false;
  let focusKind: 'none' | 'flow' | 'box' = 'none';
  let lastSel: Sel | null = null;
  let toldTitle = '';
  let toldId = '';
  let fullSaid = false;
  /** A long paste is going in slice by slice: the writing takes nothing else meanwhile. */
  let pasting = false;
  let saving: Promise<boolean> | null = null;
  /** When the first change not yet kept was made (Date.now()), or 0 when everything is kept. */
  let unsavedSince = 0;
  /** The thumbnail's write on its way, if any. */
  let thumbWrite: Promise<unknown> | null = null;
  /** Counts changes: a capture read in slices starts again when it moves. */
  let version = 0;
  const standIns = new Set<string>();
  const history = new History();
  const heard: { [K in keyof EditorEvents]?: ((arg: EditorEvents[K]) => void)[] } = {};
  function tell<K extends keyof EditorEvents>(event: K, arg: EditorEvents[K]): void {
    for (const fn of (heard[event] ?? []) as ((a: EditorEvents[K]) => void)[]) {
      try {
        fn(arg);
      } catch (err) {
        console.error(err);
      }
    }
  }
  const timers: Record<'commit' | 'save' | 'thumb' | 'toast', Timer> = { commit: null, save: null, thumb: null, toast: null };
  const styleSheet = d.createElement('style');
  d.head.append(styleSheet);

  const clearTimer = (k: keyof typeof timers) => {
    if (timers[k]) clearTimeout(timers[k]!);
    timers[k] = null;
  };

  /** Writes a text only when it differs, so typing dirties no more of the page than it must. */
  const setText = (node: HTMLElement, text: string) => {
    if (node.textContent !== text) node.textContent = text;
  };

  // ---- the toast and the cover ----
  let toastAction: (() => void) | null = null;
  function say(text: string, opts: { action?: () => void; label?: string; stay?: boolean } = {}): void {
    clearTimer('toast');
    el.toastSays.textContent = text;
    toastAction = opts.action ?? null;
    el.toastUndo.hidden = !opts.action;
    el.toastUndo.textContent = opts.label ?? 'Undo';
    el.toast.hidden = false;
    if (!opts.stay) timers.toast = setTimeout(hideToast, opts.action ? WAIT.toastButton : WAIT.toast);
  }
  function hideToast(): void {
    clearTimer('toast');
    el.toast.hidden = true;
    toastAction = null;
  }
  /** How far a long piece of work is, in the toast; null hides it. */
  function progress(done: number | null): void {
    el.toastBar.hidden = done === null;
    if (done === null) return;
    const f = Math.max(0, Math.min(1, done));
    el.toastBar.style.setProperty('--done', String(f));
    el.toastBar.setAttribute('aria-valuenow', String(Math.round(f * 100)));
  }
  el.toastUndo.addEventListener('click', () => {
    const act = toastAction;
    hideToast();
    act?.();
  });

  function cover(message: string, error = true): void {
    el.cover.classList.remove('gone');
    el.coverSays.textContent = message;
    el.coverBack.hidden = !error;
  }

  // ---- fonts and styles ----
  const fontOf = (id: string): DocFont | null => {
    if (!fonts) return null;
    const want = standIns.has(id) ? FALLBACK : id;
    return fonts.get(want) ?? fonts.get(FALLBACK);
  };

  function applyStyles(): void {
    if (!doc || !row) return;
    const { ink, soft } = inkOf(doc.paper);
    el.spread.style.setProperty('--ink-ink', ink);
    el.spread.style.setProperty('--soft-ink', soft);
    const rules: string[] = [];
    for (const k of STYLE_KINDS) {
      const s = doc.styles[k];
      const f = fontOf(s.font);
      rules.push(
        `#flow p.s-${k}{font-family:${f ? f.css : FALLBACK_CSS};font-size:${s.size}px;line-height:${s.lead};` +
          `text-transform:${f ? f.transform : 'none'};margin-bottom:${s.after}em;color:${s.color ?? ink}}`,
      );
    }
    const b = doc.styles.body;
    const bf = fontOf(b.font);
    rules.push(`#ph{left:${row.m}px;top:${row.m}px;width:${row.w - 2 * row.m}px;font-family:${bf ? bf.css : FALLBACK_CSS};font-size:${b.size}px;line-height:${b.lead}}`);
    rules.push(`#pages .pg{background:${doc.paper}}`);
    styleSheet.textContent = rules.join('\n');
  }

  // ---- the layout ----
  const layout = createLayout(
    win,
    { desk: el.desk, sheet: el.sheet, spread: el.spread, pages: el.pages, flow: el.flow, zoomFit: el.zoomFit },
    {
      layerPages: () => Math.max(-1, ...(doc?.layers ?? []).filter((l) => l.kind !== 'flow').map((l) => (l as TextLayer).p)),
      overfull: () => {
        if (fullSaid) return;
        fullSaid = true;
        say(MSG.full);
      },
      settled: () => {
        showPlaceholder();
        showPageAt();
      },
    },
  );

  function hasLayers(): boolean {
    return (doc?.layers ?? []).some((l) => l.kind !== 'flow');
  }
  function writingEmpty(): boolean {
    return !!doc && doc.flow.length === 1 && !isBreak(doc.flow[0]) && textOf(doc.flow[0]) === '';
  }
  function showPlaceholder(): void {
    const hide = !(writingEmpty() && !hasLayers());
    if (el.ph.hidden !== hide) el.ph.hidden = hide;
    const through = writingEmpty() && hasLayers() && d.activeElement !== el.flow;
    if (el.flow.classList.contains('through') !== through) el.flow.classList.toggle('through', through);
  }
  /** The foot counts the page the caret is on while writing, else the page in view. */
  function showPageAt(): void {
    const at = d.activeElement === el.flow ? caretPage() : null;
    setText(el.pageAt, `Page ${(at ?? layout.pageInView()) + 1} of ${layout.pages}`);
  }

  /** The page the writing's caret (its last place) is on, or null. */
  function caretPage(): number | null {
    if (!doc || !lastSel) return null;
    const at = placeOf(el.flow, clampPoint(doc.flow, lastSel.focus));
    if (!at) return null;
    const r = d.createRange();
    try {
      r.setStart(at.node, at.offset);
    } catch {
      return null;
    }
    r.collapse(true);
    const rects = r.getClientRects();
    const host = at.node.nodeType === 1 ? (at.node as Element) : at.node.parentElement;
    const box = rects.length ? rects[0] : host?.getBoundingClientRect();
    if (!box) return null;
    const left = el.spread.getBoundingClientRect().left;
    const page = Math.floor(((box.left + box.width / 2 - left) / layout.zoom) / layout.geo.step);
    return Math.max(0, Math.min(layout.pages - 1, page));
  }

  /** The page being worked on: the caret's when it is in sight, else the page in view. */
  function workPage(): number {
    const at = caretPage();
    if (at !== null) {
      const desk = el.desk.getBoundingClientRect();
      const left = el.spread.getBoundingClientRect().left + at * layout.geo.step * layout.zoom;
      if (left < desk.right && left + layout.geo.w * layout.zoom > desk.left) return at;
    }
    return layout.pageInView();
  }

  // ---- selections ----
  function readSel(): Sel | null {
    const s = win.getSelection();
    if (!s || !s.anchorNode || !el.flow.contains(s.anchorNode) || !el.flow.contains(s.focusNode)) return null;
    const anchor = pointOf(el.flow, s.anchorNode, s.anchorOffset);
    const focus = pointOf(el.flow, s.focusNode, s.focusOffset);
    return anchor && focus ? { anchor, focus } : null;
  }

  function putSel(sel: Sel): void {
    if (!doc) return;
    const a = placeOf(el.flow, clampPoint(doc.flow, sel.anchor));
    const f = placeOf(el.flow, clampPoint(doc.flow, sel.focus));
    const s = win.getSelection();
    if (!a || !f || !s) return;
    try {
      s.setBaseAndExtent(a.node, a.offset, f.node, f.offset);
    } catch {
      /* the place went away */
    }
    lastSel = sel;
  }

  function caretInView(): void {
    const s = win.getSelection();
    if (!s || !s.rangeCount || !el.flow.contains(s.focusNode)) return;
    const r = s.getRangeAt(0).cloneRange();
    r.collapse(false);
    const rects = r.getClientRects();
    let box: DOMRect | null = rects.length ? rects[rects.length - 1] : null;
    if (!box || (!box.width && !box.height)) {
      const node = s.focusNode;
      const host = node && node.nodeType === 1 ? (node as Element) : node?.parentElement;
      box = host ? host.getBoundingClientRect() : null;
    }
    if (box) layout.keepInView(box);
  }

  // ---- names and the tab ----
  function titleOf(): string {
    if (!doc) return '';
    return doc.named ? doc.name : autoName(doc);
  }

  function showName(): void {
    if (!doc || d.activeElement === el.name) return;
    const title = titleOf();
    if (el.name.value !== title) el.name.value = title;
    if (el.name.classList.contains('auto') === doc.named) el.name.classList.toggle('auto', !doc.named);
  }

  function tellTab(): void {
    if (!doc || !tabs) return;
    const title = titleOf();
    if (title === toldTitle && doc.id === toldId) return;
    toldTitle = title;
    toldId = doc.id;
    try {
      tabs.report(win, { kind: 'doc', id: doc.id, title });
    } catch {
      /* the tab shell went away */
    }
  }

  // ---- keeping ----
  function setSaved(state: 'saved' | 'failed' | ''): void {
    setText(el.saved, state === 'saved' ? 'Saved' : state === 'failed' ? 'Not saved' : '');
    if (state === 'failed') el.saved.dataset.state = 'failed';
    else delete el.saved.dataset.state;
  }

  /** Keeps the document; resolves whether it was kept. */
  function save(final = false): Promise<boolean> {
    clearTimer('save');
    if (!doc || !store || (leaving && !final)) return Promise.resolve(false);
    unsavedSince = 0;
    const rec = doc;
    if (!rec.named) rec.name = autoName(rec);
    rec.savedAt = Date.now();
    rec.pageCount = layout.pages;
    const before = saving ?? Promise.resolve(true);
    const run = before
      .catch(() => false)
      .then(() => store.put(rec))
      .then(
        () => {
          if (doc === rec) {
            setSaved('saved');
            if (!leaving) scheduleThumb(WAIT.thumb);
          }
          return true;
        },
        (err: unknown) => {
          setSaved('failed');
          say(err instanceof Error && err.message ? err.message : MSG.notSaved);
          return false;
        },
      );
    saving = run;
    void run.finally(() => {
      if (saving === run) saving = null;
    });
    return run;
  }

  /** The save after a pause in the changes, or at the latest `saveLongest` after the first change not kept. */
  function scheduleSave(): void {
    clearTimer('save');
    const now = Date.now();
    if (!unsavedSince || unsavedSince > now) unsavedSince = now;
    const wait = Math.max(0, Math.min(WAIT.save, unsavedSince + WAIT.saveLongest - now));
    timers.save = setTimeout(() => void save(), wait);
  }

  function scheduleThumb(ms: number): void {
    clearTimer('thumb');
    timers.thumb = setTimeout(() => void makeThumb(), ms);
  }

  async function makeThumb(): Promise<void> {
    timers.thumb = null;
    if (!doc || !dx || !store || leaving || !row) return;
    try {
      if (saving) await saving;
      if (leaving) return;
      // A tab behind another has no boxes to draw from: the thumbnail waits until it is shown.
      if (!exporting.shown()) {
        scheduleThumb(1000);
        return;
      }
      const cap = exporting.captureAll(true);
      if (!cap || !cap.pages[0]) return;
      const scale = Math.min(1, 520 / Math.max(row.w, row.h));
      await dx.prepare(cap.pages, { load: exporting.loadMedia, scale });
      const opts = exporting.pageOptions();
      const thumb = (await dx.png(cap.pages[0], opts, scale, true)) as string;
      if (leaving || !doc || saving) return;
      doc.thumb = thumb;
      const put = store.put(doc);
      thumbWrite = put;
      try {
        await put;
      } finally {
        if (thumbWrite === put) thumbWrite = null;
      }
    } catch {
      /* a thumbnail is a nicety */
    }
  }

  /** Every change, typed or acted, runs these steps. */
  function changed(kind: 'typed' | 'action' | 'restored' | 'name', from = 0): void {
    if (!doc) return;
    version++;
    if (kind === 'typed') scheduleCommit();
    setSaved('');
    scheduleSave();
    // The thumbnail waits for the writing to rest: it is made again after the next save.
    clearTimer('thumb');
    if (kind !== 'name') {
      layout.reflow(from);
      caretInView();
    }
    showName();
    tellTab();
    tell('changed', undefined);
  }

  // ---- undo ----
  function currentSel(): Sel | null {
    return readSel() ?? lastSel;
  }
  function scheduleCommit(): void {
    clearTimer('commit');
    timers.commit = setTimeout(commit, WAIT.commit);
  }
  function commit(): void {
    clearTimer('commit');
    if (doc) history.commit(snapshot(doc), currentSel());
  }
  function step(back: boolean): void {
    if (!doc) return;
    if (timers.commit) commit();
    const entry = back ? history.undo() : history.redo();
    if (!entry) return;
    const snap = restore(entry.snap);
    const kindChanged = snap.page !== doc.page;
    Object.assign(doc, snap);
    renderFlow(el.flow, doc.flow);
    if (kindChanged) pageChanged();
    else {
      applyStyles();
      layout.applyPages(1);
    }
    if (entry.sel) putSel(entry.sel);
    tell('restored', undefined);
    changed('restored');
  }

  /** After the page kind changed: the geometry, the styles and the pages follow, and the zoom fits. */
  function pageChanged(): void {
    if (!doc || !store) return;
    row = store.PAGES[doc.page] ?? store.PAGES.letter;
    setText(el.pageName, row.name);
    layout.setGeometry(row);
    applyStyles();
    layout.applyPages(1);
    layout.fit(workPage());
  }

  /** A change made by one of the editor's parts, as an undo step of its own or joining the typing. */
  function act(kind: 'typed' | 'action', change: () => void, from = 0): void {
    if (!doc) return;
    if (kind === 'action' && timers.commit) commit();
    change();
    changed(kind, from);
    if (kind === 'action') commit();
  }

  // ---- edits ----
  function applyEdit(e: Edit, kind: 'typed' | 'action'): void {
    // The writing waits while a long paste goes in.
    if (!doc || pasting) return;
    // Typing not yet committed is a step of its own before an action.
    if (kind === 'action' && timers.commit) commit();
    const old = doc.flow;
    let from = 0;
    const n = Math.min(old.length, e.flow.length);
    while (from < n && samePara(old[from], e.flow[from])) from++;
    doc.flow = e.flow;
    patchFlow(old, e.flow, from);
    putSel(caretSel(e.caret));
    if (kind === 'action') {
      changed('action', from);
      commit();
    } else changed('typed', from);
  }

  function samePara(a: Paragraph, b: Paragraph): boolean {
    if (a.s !== b.s) return false;
    if (isBreak(a)) return true;
    return textOf(a) === textOf(b) && (a as { a: Align }).a === (b as { a: Align }).a;
  }

  /** Redraws only the paragraphs between the unchanged head and tail. */
  function patchFlow(old: readonly Paragraph[], next: readonly Paragraph[], from: number): void {
    let tail = 0;
    while (tail < old.length - from && tail < next.length - from && samePara(old[old.length - 1 - tail], next[next.length - 1 - tail])) tail++;
    if (parasOf(el.flow).length !== old.length) {
      renderFlow(el.flow, next);
      return;
    }
    replaceParas(el.flow, from, old.length - from - tail, next.slice(from, next.length - tail));
  }

  function selOrCaret(): Sel {
    const s = readSel() ?? lastSel;
    return s ?? caretSel({ p: doc ? doc.flow.length - 1 : 0, o: doc ? textOf(doc.flow[doc.flow.length - 1]).length : 0 });
  }

  function onBeforeInput(e: InputEvent): void {
    if (!doc || !ready) return;
    if (pasting) {
      e.preventDefault();
      return;
    }
    const t = e.inputType;
    if (t.startsWith('format')) {
      e.preventDefault();
      const justify: Record<string, Align> = { formatJustifyLeft: 'left', formatJustifyCenter: 'center', formatJustifyRight: 'right', formatJustifyFull: 'justify' };
      if (justify[t]) bar.align(justify[t]);
      return;
    }
    if (/^(insertOrderedList|insertUnorderedList|insertHorizontalRule|insertLink|insertFromDrop|deleteByDrag|insertFromYank)$/.test(t)) {
      e.preventDefault();
      return;
    }
    if (t === 'historyUndo' || t === 'historyRedo') {
      e.preventDefault();
      step(t === 'historyUndo');
      return;
    }
    if (e.isComposing || composing || t === 'insertCompositionText') return;
    const sel = readSel();
    if (!sel) return;
    if (t === 'insertParagraph') {
      e.preventDefault();
      applyEdit(split(doc.flow, sel), 'typed');
      return;
    }
    if (t === 'insertLineBreak') {
      e.preventDefault();
      applyEdit(typeText(doc.flow, sel, '\n'), 'typed');
      return;
    }
    if (t === 'insertFromPaste' || t === 'insertFromPasteAsQuotation') {
      // The paste event takes it; this is a browser that skipped it.
      e.preventDefault();
      const text = e.dataTransfer?.getData('text/plain') ?? e.data ?? '';
      doPaste(text, sel);
      return;
    }
    const [a, b] = ordered(sel);
    const spans = a.p !== b.p;
    if (spans && (t.startsWith('delete') || t.startsWith('insert'))) {
      e.preventDefault();
      const text = t.startsWith('insert') ? (e.data ?? e.dataTransfer?.getData('text/plain') ?? '') : '';
      const edit = text ? typeText(doc.flow, sel, text) : deleteSelection(doc.flow, sel);
      applyEdit(edit, t.startsWith('delete') ? 'action' : 'typed');
      return;
    }
    if (collapsed(sel) && t.startsWith('delete')) {
      const at = sel.focus;
      const back = t.includes('Backward');
      if (back && at.o === 0) {
        e.preventDefault();
        applyEdit(mergeBack(doc.flow, at.p), 'action');
        return;
      }
      if (!back && at.o >= textOf(doc.flow[at.p]).length) {
        e.preventDefault();
        applyEdit(mergeForward(doc.flow, at.p), 'action');
        return;
      }
    }
    if (isBreak(doc.flow[sel.focus.p]) && t.startsWith('insert')) {
      e.preventDefault();
      applyEdit(typeText(doc.flow, sel, e.data ?? ''), 'typed');
    }
  }

  /** After the browser edited inside one paragraph: tidy, read back, keep. */
  function onInput(): void {
    if (!doc || !ready) return;
    if (composing) {
      layout.reflow(paraOf(el.flow, win.getSelection()?.focusNode ?? null)?.index ?? 0);
      return;
    }
    takeBack();
  }

  function takeBack(): void {
    if (!doc) return;
    const sel = readSel();
    let from = 0;
    // The common case: one paragraph changed, nothing else in the writing.
    const hit = sel ? paraOf(el.flow, win.getSelection()?.focusNode ?? null) : null;
    if (hit && plainShape(el.flow, doc.flow.length) && !hit.el.classList.contains('s-break')) {
      const para = readPara(hit.el);
      const before = textOf(para);
      let fixed = false;
      if (hit.el.hasAttribute('style') || !(hit.el.childNodes.length && hit.el.firstChild!.nodeType === 3 && (hit.el.childNodes.length === 1 || (hit.el.childNodes.length === 2 && (hit.el.lastChild as Element).tagName === 'BR')))) {
        hit.el.removeAttribute('style');
        fillPara(hit.el as HTMLElement, para);
        fixed = true;
      } else {
        const needBr = before === '' || before.endsWith('\n');
        const hasBr = hit.el.childNodes.length === 2;
        if (needBr !== hasBr) {
          fillPara(hit.el as HTMLElement, para);
          fixed = true;
        }
      }
      doc.flow = doc.flow.slice();
      doc.flow[hit.index] = para;
      from = hit.index;
      if (fixed && sel) putSel(sel);
    } else {
      const fixed = tidy(el.flow);
      doc.flow = readFlow(el.flow);
      if (fixed && sel) putSel(sel);
    }
    if (sel) lastSel = sel;
    changed('typed', from);
  }

  /**
   * Pastes plain text, bounded by the room 500 pages hold (past it the paste
   * is cut or refused, and the toast says so). A long paste goes in slices
   * with its progress shown, so the window keeps answering.
   */
  function doPaste(raw: string, sel: Sel): void {
    if (!doc || !row || pasting) return;
    const [a, b] = ordered(sel);
    let chars = 0;
    for (const p of doc.flow) chars += textOf(p).length;
    chars -= copyText(doc.flow, sel).length;
    const room = pageRoom(row, doc.styles, MAX_PAGES);
    const { text, cut } = boundPaste(raw, room.chars - chars, room.lines - (doc.flow.length - (b.p - a.p)) + 1);
    if (!text) {
      if (cut) say(MSG.pasteFull);
      return;
    }
    const edit = paste(doc.flow, sel, text);
    const several = edit.flow.length !== doc.flow.length - (b.p - a.p);
    if (!several || text.length < PASTE.sliced) {
      applyEdit(edit, several ? 'action' : 'typed');
      if (cut) say(MSG.pasteCut);
      return;
    }
    void pasteInSlices(edit, cut);
  }

  /** Puts a paste's paragraphs in a slice at a time, then keeps it as one undo step. */
  async function pasteInSlices(e: Edit, cut: boolean): Promise<void> {
    const rec = doc;
    if (!rec) return;
    if (timers.commit) commit();
    const old = rec.flow;
    const next = e.flow;
    let from = 0;
    const n = Math.min(old.length, next.length);
    while (from < n && samePara(old[from], next[from])) from++;
    let tail = 0;
    while (tail < old.length - from && tail < next.length - from && samePara(old[old.length - 1 - tail], next[next.length - 1 - tail])) tail++;
    const head = old.slice(0, from);
    const rest = old.slice(old.length - tail);
    const adds = next.slice(from, next.length - tail);
    pasting = true;
    el.flow.setAttribute('aria-busy', 'true');
    say(MSG.pasting, { stay: true });
    progress(0);
    if (parasOf(el.flow).length !== old.length) renderFlow(el.flow, old);
    replaceParas(el.flow, from, old.length - from - tail, []);
    rec.flow = head.concat(rest);
    let done = 0;
    try {
      while (done < adds.length) {
        let k = done;
        let size = 0;
        while (k < adds.length && size < PASTE.slice) size += textOf(adds[k++]).length + 1;
        replaceParas(el.flow, from + done, 0, adds.slice(done, k));
        rec.flow = head.concat(adds.slice(0, k), rest);
        layout.reflow(from + done);
        done = k;
        progress(done / adds.length);
        await new Promise((r) => setTimeout(r, 0));
        if (doc !== rec) return;
      }
    } finally {
      pasting = false;
      el.flow.removeAttribute('aria-busy');
      progress(null);
    }
    rec.flow = next;
    putSel(caretSel(e.caret));
    changed('action', from);
    commit();
    if (cut) say(MSG.pasteCut);
    else hideToast();
  }

  function doPageBreak(): void {
    if (!doc) return;
    if (d.activeElement !== el.flow) {
      el.flow.focus({ preventScroll: true });
      putSel(lastSel ?? caretSel({ p: doc.flow.length - 1, o: textOf(doc.flow[doc.flow.length - 1]).length }));
    }
    applyEdit(pageBreak(doc.flow, selOrCaret()), 'action');
  }

  // ---- exporting ----
  const exporting = createExporting({
    win,
    el: { spread: el.spread, flow: el.flow, exportBtn: el.exportBtn, exportMenu: el.exportMenu },
    doc: () => doc,
    row: () => row,
    layout,
    fontOf,
    title: titleOf,
    say,
    hideToast,
    progress,
    version: () => version,
    store: () => store ?? null,
    dx: () => dx ?? null,
  });

  // ---- opening ----
  async function startingFont(): Promise<string> {
    try {
      const list = await fonts!.list();
      const mine = list.mine.find((f) => (f.drawn ?? 0) >= 20);
      return mine ? mine.id : FALLBACK;
    } catch {
      return FALLBACK;
    }
  }

  function blankDoc(kind: string, font: string): DocRecord {
    const now = Date.now();
    const page = store!.PAGES[kind] ? kind : 'letter';
    const rec = normalDoc({ id: store!.newId(), page, name: 'Untitled', named: false, createdAt: now, savedAt: now, flow: [], layers: [{ id: 'flow', kind: 'flow' }] }, now);
    for (const k of STYLE_KINDS) rec.styles[k].font = font;
    const r = store!.PAGES[page];
    if (r.design) {
      const size = rec.styles.title.size;
      rec.layers.push({
        id: 'b' + now.toString(36) + Math.random().toString(36).slice(2, 5),
        kind: 'text', p: 0, x: r.m, y: Math.round(r.h * 0.4 - size * 0.55), w: Math.round(r.w - 2 * r.m),
        font, size, lead: 1.1, a: 'center', t: '', color: null, opacity: 1, hidden: false, motion: null,
      } as TextLayer);
    }
    return rec;
  }

  function fontIds(rec: DocRecord): string[] {
    const ids = new Set<string>([FALLBACK]);
    for (const k of STYLE_KINDS) ids.add(rec.styles[k].font);
    for (const l of rec.layers) if (l.kind === 'text') ids.add((l as TextLayer).font);
    return [...ids];
  }

  async function open(): Promise<void> {
    if (!store || !fonts || !dx) {
      cover(MSG.missingPart);
      return;
    }
    const q = new URLSearchParams(win.location.search);
    const id = q.get('id');
    const kind = q.get('new');
    let stored: unknown = null;
    if (id) {
      // A database slow to answer is asked again; only a document truly not kept is "gone".
      for (let tries = 1; ; tries++) {
        try {
          stored = await store.read(id);
          break;
        } catch {
          if (tries >= READ_TRIES) {
            cover(MSG.unread);
            return;
          }
        }
      }
    }
    else if (kind !== null) {
      stored = blankDoc(kind, await startingFont());
      madeNow = true;
    }
    if (!stored) {
      try {
        tabs?.report(win, { kind: 'doc', gone: MSG.gone });
      } catch {
        /* no tab shell */
      }
      cover(MSG.gone);
      return;
    }
    doc = normalDoc(stored);
    if (madeNow) {
      try {
        win.history.replaceState(win.history.state, '', 'doc.html?id=' + encodeURIComponent(doc.id));
      } catch {
        /* the address stays */
      }
    }
    cover(fontIds(doc).some((f) => f.startsWith('mine:')) ? 'Setting your fonts.' : 'Opening.', false);
    const ids = fontIds(doc);
    // A library that never answers must not hold the page: past the wait, Pim Display stands in for this visit.
    const bounded = (f: string) =>
      f.startsWith('mine:') ? Promise.race([fonts.load(f), new Promise<never>((_, fail) => setTimeout(() => fail(new Error('slow')), WAIT.fonts))]) : fonts.load(f);
    const results = await Promise.allSettled(ids.map(bounded));
    const gone = new Set<string>();
    results.forEach((r, i) => {
      if (r.status === 'fulfilled') return;
      const code = (r.reason as { code?: string } | null)?.code;
      if (ids[i] === FALLBACK) return;
      if (code === 'gone') gone.add(ids[i]);
      else standIns.add(ids[i]);
    });
    if (results[0].status !== 'fulfilled' || !fonts.get(FALLBACK)) throw new Error(MSG.noHouse);
    for (const k of STYLE_KINDS) if (gone.has(doc.styles[k].font)) doc.styles[k].font = FALLBACK;
    for (const l of doc.layers) if (l.kind === 'text' && gone.has((l as TextLayer).font)) (l as TextLayer).font = FALLBACK;

    row = store.PAGES[doc.page] ?? store.PAGES.letter;
    el.pageName.textContent = row.name;
    layout.setGeometry(row);
    applyStyles();
    renderFlow(el.flow, doc.flow);
    layout.applyPages(1);
    el.lpanel.hidden = true;

    try {
      await d.fonts.ready;
    } catch {
      /* shown in whatever loaded */
    }
    layout.reflow(0, true);
    layout.fit(0);
    showName();
    tellTab();
    history.commit(snapshot(doc), caretSel({ p: 0, o: 0 }));
    el.cover.classList.add('gone');
    ready = true;

    if (madeNow) void save();
    else {
      const keep = doc.layers.filter((l) => typeof (l as { media?: unknown }).media === 'string').map((l) => (l as { media: string }).media);
      void store.media.clear(doc.id, keep).catch(() => undefined);
      if (!doc.thumb) scheduleThumb(WAIT.firstThumb);
    }
    el.flow.focus({ preventScroll: true });
    putSel(caretSel({ p: 0, o: 0 }));
    showPageAt();
    if (gone.size) say(gone.size === 1 ? MSG.fontGone : MSG.fontsGone);
    else if (standIns.size) say(MSG.standIn);
    for (const k of ['house:display', 'house:nib', 'house:textura']) void fonts.load(k).catch(() => undefined);
    tell('opened', undefined);
    d.documentElement.setAttribute('data-doc-ready', '1');
  }

  // ---- leaving ----
  function stopPending(): void {
    clearTimer('commit');
    clearTimer('thumb');
    tell('leaving', undefined);
  }

  async function closeTab(): Promise<boolean> {
    if (!doc || !store) return true;
    ctx.layers?.leave();
    stopPending();
    leaving = true;
    if (madeNow && !doc.named && isEmpty(doc)) {
      clearTimer('save');
      try {
        if (saving) await saving;
        await store.remove(doc.id);
      } catch {
        /* nothing worth keeping was lost */
      }
      return true;
    }
    const ok = await save(true);
    if (!ok) leaving = false;
    return ok;
  }

  async function forget(): Promise<void> {
    leaving = true;
    stopPending();
    clearTimer('save');
    if (saving) await saving.catch(() => false);
    // A thumbnail's write already on its way lands before the document can go.
    if (thumbWrite) await thumbWrite.catch(() => undefined);
  }

  function rename(name: string): void {
    if (!doc) return;
    const clean = cleanName(String(name ?? '')).trim().slice(0, 80);
    doc.named = !!clean;
    doc.name = clean || autoName(doc);
    showName();
    tellTab();
    void save();
  }

  async function goHome(): Promise<void> {
    if (!doc) {
      win.location.href = 'index.html#documents';
      return;
    }
    if (tabs) {
      ctx.layers?.leave();
      await save();
      try {
        tabs.home('documents');
      } catch {
        /* the tab shell went away */
      }
      return;
    }
    const ok = await closeTab();
    if (!ok) return;
    try {
      store?.close();
    } catch {
      /* closed already */
    }
    win.location.href = 'index.html#documents';
  }

  // ---- events ----
  el.home.addEventListener('click', (e) => {
    e.preventDefault();
    void goHome();
  });

  el.flow.addEventListener('beforeinput', onBeforeInput as EventListener);
  el.flow.addEventListener('input', onInput);
  el.flow.addEventListener('compositionstart', () => {
    composing = true;
  });
  el.flow.addEventListener('compositionend', () => {
    composing = false;
    // The composed text lands with the input that follows in some engines.
    setTimeout(() => {
      if (doc && ready) takeBack();
    }, 0);
  });
  el.flow.addEventListener('paste', (e) => {
    if (!doc || !ready) return;
    e.preventDefault();
    if (pasting) return;
    const sel = readSel();
    if (!sel) return;
    doPaste(e.clipboardData?.getData('text/plain') ?? '', sel);
  });
  const copyOut = (e: ClipboardEvent, cut: boolean) => {
    if (!doc) return;
    const sel = readSel();
    if (!sel || collapsed(sel)) return;
    e.preventDefault();
    e.clipboardData?.setData('text/plain', copyText(doc.flow, sel));
    if (cut) applyEdit(deleteSelection(doc.flow, sel), 'action');
  };
  el.flow.addEventListener('copy', (e) => copyOut(e, false));
  el.flow.addEventListener('cut', (e) => copyOut(e, true));
  el.flow.addEventListener('dragstart', (e) => e.preventDefault());
  el.flow.addEventListener('drop', (e) => e.preventDefault());
  el.flow.addEventListener('dragover', (e) => e.preventDefault());
  el.flow.addEventListener('focus', () => {
    focusKind = 'flow';
    el.flow.classList.remove('through');
    el.hint.textContent = HINTS.flow;
    showPageAt();
  });
  el.flow.addEventListener('blur', () => {
    focusKind = 'none';
    el.hint.textContent = HINTS.none;
    setTimeout(showPlaceholder, 0);
    showPageAt();
  });
  d.addEventListener('selectionchange', () => {
    const s = readSel();
    if (s) {
      const moved = !lastSel || lastSel.focus.p !== s.focus.p;
      lastSel = s;
      // A caret moved to another paragraph may be on another page.
      if (moved) showPageAt();
      tell('selection', undefined);
    }
  });
  el.desk.addEventListener('pointerdown', (e) => {
    if (!(e.target instanceof Node) || el.flow.contains(e.target)) return;
    // A press on a page where the writing goes, while the writing lets presses through
    // to the layers under it (no words yet): the caret goes into the writing.
    if (doc && ready && e.button === 0 && !e.altKey && el.flow.classList.contains('through') && inColumn(e.clientX, e.clientY)) {
      e.preventDefault();
      el.flow.focus({ preventScroll: true });
      putSel(caretSel({ p: 0, o: 0 }));
      return;
    }
    if (d.activeElement === el.flow) {
      el.flow.blur();
      win.getSelection()?.removeAllRanges();
    }
  });
  /** Whether a screen point is on a page, inside its margins (where the writing goes). */
  function inColumn(cx: number, cy: number): boolean {
    const g = layout.geo;
    const r = el.spread.getBoundingClientRect();
    const x = (cx - r.left) / layout.zoom;
    const y = (cy - r.top) / layout.zoom;
    const page = Math.floor(x / g.step);
    const px = x - page * g.step;
    return page >= 0 && page < layout.pages && px >= g.m && px <= g.w - g.m && y >= g.m && y <= g.h - g.m;
  }
  el.desk.addEventListener('scroll', showPageAt, { passive: true });
  el.desk.addEventListener(
    'wheel',
    (e) => {
      if (!doc) return;
      if (e.ctrlKey || e.metaKey) {
        e.preventDefault();
        layout.zoomTo(layout.zoom * Math.exp(-0.0025 * e.deltaY), { x: e.clientX, y: e.clientY });
        return;
      }
      const desk = el.desk;
      if (desk.scrollHeight <= desk.clientHeight + 1 && Math.abs(e.deltaY) > Math.abs(e.deltaX)) {
        e.preventDefault();
        desk.scrollLeft += e.deltaY;
      }
    },
    { passive: false },
  );
  let pinchFrom = 1;
  el.desk.addEventListener('gesturestart', (e) => {
    e.preventDefault();
    pinchFrom = layout.zoom;
  });
  el.desk.addEventListener('gesturechange', (e) => {
    e.preventDefault();
    const g = e as unknown as { scale: number; clientX: number; clientY: number };
    layout.zoomTo(pinchFrom * g.scale, { x: g.clientX, y: g.clientY });
  });
  win.addEventListener('resize', () => {
    if (doc && layout.fitting) layout.fit(workPage());
  });

  el.zoomIn.addEventListener('click', () => layout.zoomTo(zoomUp(layout.zoom)));
  el.zoomOut.addEventListener('click', () => layout.zoomTo(zoomDown(layout.zoom)));
  el.zoomFit.addEventListener('click', () => layout.fit(workPage()));
  for (const b of [el.zoomIn, el.zoomOut, el.zoomFit, el.addBreak]) b.addEventListener('mousedown', (e) => e.preventDefault());
  el.addBreak.addEventListener('click', doPageBreak);

  // the name field
  el.name.addEventListener('focus', () => {
    if (!doc) return;
    if (!doc.named) {
      el.name.value = autoName(doc);
      el.name.select();
    }
  });
  el.name.addEventListener('input', () => {
    if (!doc) return;
    const v = cleanName(el.name.value);
    doc.named = v.trim() !== '';
    doc.name = doc.named ? v.slice(0, 80) : autoName(doc);
    el.name.classList.toggle('auto', !doc.named);
    changed('name');
  });
  el.name.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === 'Escape') {
      e.preventDefault();
      el.name.blur();
    }
  });
  el.name.addEventListener('blur', () => {
    if (!doc) return;
    if (!el.name.value.trim()) {
      doc.named = false;
      doc.name = autoName(doc);
      void save();
    }
    showName();
  });

  // keys
  const inField = (t: EventTarget | null) => t instanceof HTMLElement && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT');
  d.addEventListener('keydown', (e) => {
    if (!doc || !ready) return;
    const cmd = e.metaKey || e.ctrlKey;
    const key = e.key;
    const field = inField(e.target);
    const inFlow = e.target === el.flow || el.flow.contains(e.target as Node);
    if (key === 'Escape' && exporting.menuOpen()) return;
    // While a long paste goes in, the writing and its history wait for it.
    if (pasting && (inFlow || (cmd && /^[zZyYaA]$/.test(key)))) {
      e.preventDefault();
      return;
    }
    if (cmd && !e.altKey && (key === 'z' || key === 'Z') && !field) {
      e.preventDefault();
      step(!e.shiftKey);
      return;
    }
    if (cmd && !e.altKey && !e.shiftKey && (key === 'y' || key === 'Y') && !field) {
      e.preventDefault();
      step(false);
      return;
    }
    if (cmd && !e.altKey && (key === 's' || key === 'S')) {
      e.preventDefault();
      void save();
      return;
    }
    if (cmd && !e.altKey && (key === '=' || key === '+')) {
      e.preventDefault();
      layout.zoomTo(zoomUp(layout.zoom));
      return;
    }
    if (cmd && !e.altKey && (key === '-' || key === '_')) {
      e.preventDefault();
      layout.zoomTo(zoomDown(layout.zoom));
      return;
    }
    if (cmd && !e.altKey && key === '0') {
      e.preventDefault();
      layout.fit(workPage());
      return;
    }
    if (cmd && e.altKey && /^Digit[123]$/.test(e.code)) {
      e.preventDefault();
      bar.style(STYLE_KINDS[Number(e.code.slice(5)) - 1]);
      return;
    }
    if (cmd && e.shiftKey && !e.altKey && /^Key[LERJ]$/.test(e.code)) {
      e.preventDefault();
      bar.align(({ KeyL: 'left', KeyE: 'center', KeyR: 'right', KeyJ: 'justify' } as Record<string, Align>)[e.code]);
      return;
    }
    if (cmd && key === 'Enter' && inFlow) {
      e.preventDefault();
      doPageBreak();
      return;
    }
    if (cmd && !e.altKey && (key === 'a' || key === 'A') && !field && !inFlow) {
      e.preventDefault();
      el.flow.focus({ preventScroll: true });
      const last = doc.flow.length - 1;
      putSel({ anchor: { p: 0, o: 0 }, focus: { p: last, o: textOf(doc.flow[last]).length } });
      return;
    }
    if (field) return;
    if (key === 'Tab' && !cmd && !e.altKey && !e.shiftKey && inFlow) {
      e.preventDefault();
      applyEdit(typeText(doc.flow, selOrCaret(), '\t'), 'typed');
      return;
    }
    if (key === 'Escape' && inFlow) {
      e.preventDefault();
      el.flow.blur();
      win.getSelection()?.removeAllRanges();
    }
  });

  // The lights chosen on another page (home) are this page's too.
  win.addEventListener('storage', (e) => {
    if (e.key !== 'kernwell:theme' && e.key !== null) return;
    const v = e.key === null ? null : e.newValue;
    if (v === 'light' || v === 'dark' || v === 'mono') d.documentElement.setAttribute('data-theme', v);
    else d.documentElement.removeAttribute('data-theme');
  });

  // hidden windows keep their work
  const onHide = () => {
    if (!leaving && doc && ready) void save();
  };
  d.addEventListener('visibilitychange', () => {
    if (d.visibilityState === 'hidden') onHide();
  });
  win.addEventListener('pagehide', onHide);
  win.addEventListener('pageshow', (e) => {
    if ((e as PageTransitionEvent).persisted) leaving = false;
  });

  /** What the editor's parts work through. */
  const ctx: EditorCtx = {
    win,
    doc: () => doc,
    row: () => row,
    store: () => store ?? null,
    fonts: () => fonts ?? null,
    fontOf,
    layout,
    act,
    pageChanged,
    restyle: applyStyles,
    say,
    hideToast,
    sel: () => readSel() ?? lastSel,
    putSel,
    editFlow(flow, sel) {
      applyEdit({ flow, caret: sel.focus }, 'action');
      putSel(sel);
    },
    step,
    workPage,
    fresh: () => madeNow,
    writing: () => d.activeElement === el.flow,
    on(event, fn) {
      ((heard[event] ??= []) as unknown[]).push(fn);
    },
    emit: tell,
    layers: null,
    openColor: null,
  };
  createMotion(ctx, exporting);
  const layerOps = createLayers(ctx);
  const bar = createFormatBar(ctx);

  const api: PimDocPage = {
    get doc() {
      return doc;
    },
    get pages() {
      return layout.pages;
    },
    get zoom() {
      return layout.zoom;
    },
    save: () => save(),
    exportAs: (kind) => exporting.exportAs(String(kind)),
    captureAll: (firstPage = false, onlyId = null) => exporting.captureAll(firstPage, onlyId),
    setColor: (what, c, live = false) => bar.setColor(what, c, live),
    closeTab,
    forget,
    rename,
    ...layerOps,
  };
  (win as unknown as { PimDoc: PimDocPage }).PimDoc = api;

  open().catch((err: unknown) => {
    cover(err instanceof Error && err.message ? err.message : MSG.wontOpen);
  });
  void focusKind;
  return api;
}
