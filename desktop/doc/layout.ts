// Laying the writing out on pages: one column per page, side by side on the
// spread. The writing's runs (see dom.ts) are blocks of columns of their own:
// a run starts on the page where the one before it ended, below the words
// already there (a lead as tall as they are), so together they read as one
// flow. After an edit only the edited run is laid out again, then the ones
// after it until one starts and ends where it did before; a long chain goes
// on in slices between frames. A run's keep marks (headings kept with what
// follows, two lines at a column's foot and head) are found as it is laid
// out, so a run that comes out as before needs no second look. Counting the
// pages from the last line box, the zoom, the page in view and the caret in
// view.
import type { PageKind } from '../docs-store/types';
import { isRun, lastPara } from './dom';
import { clampZoom, gapOf } from './model';

export const MAX_PAGES = 500;
const KEEP_MARK = 'kb';
/** Time a keystroke may spend laying out runs before the rest waits for the next slice. */
const SLICE_MS = 5;

/** Where a run was placed and where its words ended, as last laid out. */
interface RunPlace {
  page: number;
  lead: number;
  endPage: number;
  endY: number;
  first: Element | null;
  last: Element | null;
  n: number;
}

export interface LayoutEls {
  desk: HTMLElement;
  sheet: HTMLElement;
  spread: HTMLElement;
  pages: HTMLElement;
  flow: HTMLElement;
  zoomFit: HTMLElement;
}

export interface Geometry {
  w: number;
  h: number;
  m: number;
  gap: number;
  step: number;
}

export function geometryOf(row: PageKind): Geometry {
  const gap = gapOf(row.w);
  return { w: row.w, h: row.h, m: row.m, gap, step: row.w + gap };
}

export interface LayoutHooks {
  /** The highest page any layer is on, or -1. */
  layerPages(): number;
  /** The words need more pages than a document holds. */
  overfull(): void;
  /** After every reflow. */
  settled(): void;
}

/** Below this width (CSS pixels) the desk fits a page's width rather than the whole page. */
const NARROW_DESK = 520;

export function createLayout(win: Window, els: LayoutEls, hooks: LayoutHooks) {
  let geo: Geometry = { w: 612, h: 792, m: 54, gap: 36, step: 648 };
  let pagesN = 1;
  let z = 1;
  let fitting = true;
  let shownPages = -1;

  function setGeometry(row: PageKind): void {
    geo = geometryOf(row);
    shownPages = -1;
    places = new WeakMap();
    els.pages.textContent = '';
    applyPages(pagesN);
  }

  /** Sizes the block of columns and the page backgrounds for n pages. */
  function applyPages(n: number): void {
    pagesN = n;
    const { w, h, m, gap, step } = geo;
    const fs = els.flow.style;
    fs.left = m + 'px';
    fs.top = m + 'px';
    fs.height = h - 2 * m + 'px';
    fs.width = n * step - gap - 2 * m + 'px';
    fs.setProperty('--colw', w - 2 * m + 'px');
    fs.setProperty('--colgap', 2 * m + gap + 'px');
    els.spread.style.width = n * step - gap + 'px';
    els.spread.style.height = h + 'px';
    if (shownPages !== n) {
      const list = els.pages;
      while (list.children.length > n) list.lastElementChild!.remove();
      for (let k = list.children.length; k < n; k++) {
        const pg = win.document.createElement('div');
        pg.className = 'pg';
        pg.style.cssText = `left:${k * step}px;width:${w}px;height:${h}px`;
        const num = win.document.createElement('span');
        num.textContent = String(k + 1);
        pg.append(num);
        list.append(pg);
      }
      shownPages = n;
    }
    sizeSheet();
  }

  function sizeSheet(): void {
    const { gap, step, h } = geo;
    els.sheet.style.width = Math.ceil((pagesN * step - gap) * z) + 'px';
    els.sheet.style.height = Math.ceil(h * z) + 'px';
  }

  /** The page a horizontal place on the screen is on. */
  function columnAt(left: number, width: number, spreadLeft: number): number {
    return Math.max(0, Math.floor(((left + width / 2 - spreadLeft) / z) / geo.step));
  }

  /** Pages the words need, from the last paragraph's last line box. */
  function count(): number {
    finish();
    const last = lastPara(els.flow);
    let need = 1;
    if (last) {
      const range = win.document.createRange();
      range.selectNodeContents(last);
      const rects = range.getClientRects();
      const box = rects.length ? rects[rects.length - 1] : last.getBoundingClientRect();
      need = columnAt(box.left, box.width, els.spread.getBoundingClientRect().left) + 1;
    }
    return Math.min(MAX_PAGES, Math.max(1, need, hooks.layerPages() + 1));
  }

  /** Lines of an element as (page, top) pairs, one per line box. */
  function lines(el: Element, spreadLeft: number): { page: number; top: number }[] {
    const range = win.document.createRange();
    range.selectNodeContents(el);
    const out: { page: number; top: number }[] = [];
    let lastTop = NaN;
    let lastPage = -1;
    for (const r of Array.from(range.getClientRects())) {
      if (!(r.height > 0)) continue;
      const page = columnAt(r.left, r.width, spreadLeft);
      if (page === lastPage && Math.abs(r.top - lastTop) < 1) continue;
      out.push({ page, top: r.top });
      lastTop = r.top;
      lastPage = page;
    }
    return out;
  }

  function isKept(el: Element): boolean {
    return el.classList.contains('s-title') || el.classList.contains('s-heading');
  }

  /**
   * Keeps Title and Heading with what follows and two lines at a column's foot
   * and head within one run, where the engine itself does not: a column break
   * is forced before the stranded paragraph. The run's marks are found again
   * from its first paragraph on, each against the layout the ones before it
   * left. The last paragraph's following one is in the next run: `keepAcross`.
   */
  function keepRun(run: Element, spreadLeft: number, colTop: number): void {
    const kids = Array.from(run.children);
    for (const el of kids) if (el.classList.contains(KEEP_MARK)) el.classList.remove(KEEP_MARK);
    for (let i = 0; i < kids.length; i++) {
      const el = kids[i];
      if (el.classList.contains('s-break')) continue;
      const ls = lines(el, spreadLeft);
      if (!ls.length || Math.abs(ls[0].top - colTop) < 2) continue;
      const first = ls[0].page;
      const onFirst = ls.filter((l) => l.page === first).length;
      const lastPage = ls[ls.length - 1].page;
      const onLast = ls.filter((l) => l.page === lastPage).length;
      let strand = lastPage !== first && (onFirst < 2 || (onLast < 2 && ls.length <= 3));
      const next = kids[i + 1];
      if (!strand && next && isKept(el) && !next.classList.contains('s-break')) {
        const nl = lines(next, spreadLeft);
        if (nl.length && nl[0].page !== lastPage) strand = true;
      }
      if (strand) el.classList.add(KEEP_MARK);
    }
  }

  /**
   * Whether a Title or Heading ending the run before `run` is parted from the
   * run's first paragraph; if so it is marked to go to the next column.
   */
  function keepAcross(run: Element, spreadLeft: number, colTop: number): boolean {
    const prev = run.previousElementSibling;
    const el = prev && isRun(prev) ? prev.lastElementChild : null;
    const next = run.firstElementChild;
    if (!el || !next || !isKept(el) || el.classList.contains(KEEP_MARK) || next.classList.contains('s-break')) return false;
    const ls = lines(el, spreadLeft);
    const nl = lines(next, spreadLeft);
    if (!ls.length || !nl.length || Math.abs(ls[0].top - colTop) < 2 || nl[0].page === ls[ls.length - 1].page) return false;
    el.classList.add(KEEP_MARK);
    return true;
  }

  let places = new WeakMap<Element, RunPlace>();
  /** The run the laying out goes on from in the next slice, or null. */
  let pending: Element | null = null;
  let sliceTimer: ReturnType<typeof setTimeout> | null = null;
  /** Whether the runs still waiting find their keep marks again whatever their place. */
  let rechecking = false;

  /** Where a run's words end: the page, and the height they take on it (with the space after). */
  function endOf(run: Element, spreadLeft: number, colTop: number): { page: number; y: number } {
    const last = run.lastElementChild;
    if (!last) return { page: 0, y: 0 };
    const rects = last.getClientRects();
    const r = rects.length ? rects[rects.length - 1] : last.getBoundingClientRect();
    const page = columnAt(r.left, r.width, spreadLeft);
    if (last.classList.contains('s-break')) return { page: page + 1, y: 0 };
    const after = parseFloat(win.getComputedStyle(last).marginBottom) || 0;
    const y = (r.bottom - colTop) / z + after;
    const colH = geo.h - 2 * geo.m;
    return y >= colH - 0.01 ? { page: page + 1, y: 0 } : { page, y };
  }

  function place(run: HTMLElement, page: number, lead: number): void {
    if (!run.hasAttribute('data-placed')) run.setAttribute('data-placed', '');
    const left = page * geo.step + 'px';
    if (run.style.left !== left) run.style.left = left;
    const l = lead.toFixed(3) + 'px';
    if (run.style.getPropertyValue('--lead') !== l) run.style.setProperty('--lead', l);
  }

  /**
   * Lays the runs out from `start` on, each with its keep marks. With `all`,
   * every run after it is laid out too; otherwise it stops at the first run
   * after `start` that begins and ends where it did (its marks still hold),
   * and after the time a slice may take the rest waits. While `rechecking`
   * every run's marks are found again. Returns whether every run is laid out.
   */
  function layRuns(start: Element, all: boolean, budget: number): boolean {
    const t0 = performance.now();
    const spreadLeft = els.spread.getBoundingClientRect().left;
    const colTop = els.flow.getBoundingClientRect().top;
    let page = 0;
    let lead = 0;
    const prev = start.previousElementSibling;
    if (prev && isRun(prev)) {
      const was = places.get(prev);
      const end = was ? { page: was.endPage, y: was.endY } : endOf(prev, spreadLeft, colTop);
      page = end.page;
      lead = end.y;
    }
    let laid = 0;
    for (let run: Element | null = start; run; run = run.nextElementSibling) {
      if (!isRun(run)) continue;
      if (laid >= 2 && performance.now() - t0 > budget) {
        pending = run;
        if (!sliceTimer) sliceTimer = setTimeout(slice, 0);
        return false;
      }
      const was = places.get(run);
      place(run, page, lead);
      let end = endOf(run, spreadLeft, colTop);
      laid++;
      const held =
        !!was && was.page === page && Math.abs(was.lead - lead) < 0.01 &&
        was.first === run.firstElementChild && was.last === run.lastElementChild && was.n === run.children.length;
      const ends = (e: { page: number; y: number }) => !!was && was.endPage === e.page && Math.abs(was.endY - e.y) < 0.01;
      if (rechecking || run === start || !held || !ends(end)) {
        keepRun(run, spreadLeft, colTop);
        end = endOf(run, spreadLeft, colTop);
      }
      if (keepAcross(run, spreadLeft, colTop)) {
        // The heading ending the run before goes to the next column: that run ends elsewhere.
        const prev = run.previousElementSibling!;
        const pe = endOf(prev, spreadLeft, colTop);
        const pw = places.get(prev);
        if (pw) places.set(prev, { ...pw, endPage: pe.page, endY: pe.y });
        place(run, pe.page, pe.y);
        keepRun(run, spreadLeft, colTop);
        end = endOf(run, spreadLeft, colTop);
        page = pe.page;
        lead = pe.y;
      }
      const same = held && ends(end) && was!.page === page && Math.abs(was!.lead - lead) < 0.01;
      places.set(run, { page, lead, endPage: end.page, endY: end.y, first: run.firstElementChild, last: run.lastElementChild, n: run.children.length });
      if (same && !all && run !== start) {
        pending = null;
        rechecking = false;
        return true;
      }
      page = end.page;
      lead = end.y;
    }
    pending = null;
    rechecking = false;
    return true;
  }

  /** Marks the runs from the one holding paragraph `from` on as needing a layout; lays them out now with `now`. */
  function runsFrom(from: number, now = false, all = false, recheck = false): void {
    const kids = els.flow.children;
    let run: Element | null = null;
    let i = Math.max(0, from);
    for (let r = 0; r < kids.length; r++) {
      const k = kids[r];
      const n = isRun(k) ? k.children.length : 1;
      run = k;
      if (i < n) break;
      i -= n;
    }
    if (!run) return;
    // An edit can leave the run before it ending elsewhere too (a paragraph moved out of it).
    const prev = run.previousElementSibling;
    if (prev && isRun(prev) && i === 0) run = prev;
    // Runs still waiting for a slice are laid out through to the end.
    let start: Element = run;
    if (pending) {
      all = true;
      if (!pending.isConnected) start = els.flow.firstElementChild ?? run;
      else if (pending.compareDocumentPosition(run) & Node.DOCUMENT_POSITION_FOLLOWING) start = pending;
    }
    if (recheck) rechecking = true;
    layRuns(start, all, now ? Infinity : SLICE_MS);
  }

  /** One slice of a long layout, between frames. */
  function slice(): void {
    sliceTimer = null;
    if (!pending) return;
    if (!pending.isConnected) {
      pending = els.flow.firstElementChild;
      if (!pending) return;
    }
    if (layRuns(pending, true, 8)) settle();
  }

  /** Lays out every run still waiting for its slice. */
  function finish(): void {
    if (sliceTimer) {
      clearTimeout(sliceTimer);
      sliceTimer = null;
    }
    if (pending) {
      const start = pending.isConnected ? pending : els.flow.firstElementChild;
      pending = null;
      if (start) layRuns(start, true, Infinity);
      settle();
    }
  }

  /** The page count and what follows it, once every run is laid out. */
  function settle(): void {
    if (pending) {
      hooks.settled();
      return;
    }
    let overfull = false;
    const need = count();
    if (need >= MAX_PAGES) overfull = overfullWords();
    if (need !== pagesN) applyPages(need);
    if (overfull) hooks.overfull();
    hooks.settled();
  }

  /**
   * Lays the writing out from paragraph `from` on and counts the pages. The
   * keep rules are kept run by run as the runs are laid out. From the first
   * paragraph on (the styles or the pages may have changed) every run finds
   * its marks again; with `now` all of it is done before this returns.
   */
  function reflow(from = 0, now = false): void {
    runsFrom(from, now, from === 0, from === 0);
    settle();
  }

  /** Lays out every run still waiting for its slice, and counts the pages (before reading them all). */
  function finishAll(): void {
    finish();
    const need = count();
    if (need !== pagesN) applyPages(need);
  }

  /** Whether words lie past the last page a document holds. */
  function overfullWords(): boolean {
    const last = lastPara(els.flow);
    if (!last) return false;
    const range = win.document.createRange();
    range.selectNodeContents(last);
    const rects = range.getClientRects();
    const box = rects.length ? rects[rects.length - 1] : last.getBoundingClientRect();
    const left = els.spread.getBoundingClientRect().left;
    return ((box.left - left) / z) / geo.step >= MAX_PAGES;
  }

  // ---- zoom ----

  function applyZoom(): void {
    els.spread.style.transform = `scale(${z})`;
    els.spread.style.setProperty('--iz', String(1 / z));
    els.zoomFit.textContent = Math.round(z * 100) + '%';
    sizeSheet();
  }

  /** Zooms keeping the page point under a screen point (the desk's centre by default). */
  function zoomTo(value: number, at?: { x: number; y: number }): void {
    const next = clampZoom(value);
    fitting = false;
    setZoom(next, at);
  }

  function setZoom(next: number, at?: { x: number; y: number }): void {
    const desk = els.desk.getBoundingClientRect();
    const sx = at ? at.x : desk.left + desk.width / 2;
    const sy = at ? at.y : desk.top + desk.height / 2;
    const sp = els.spread.getBoundingClientRect();
    const px = (sx - sp.left) / z;
    const py = (sy - sp.top) / z;
    const before = z;
    z = next;
    applyZoom();
    if (before !== next) {
      els.desk.scrollLeft += px * (next - before);
      els.desk.scrollTop += py * (next - before);
    }
  }

  /** Fits a page's height and width (a narrow desk: its width) to the desk, with `page` (or the page in view) in the middle. */
  function fit(page?: number): void {
    const dw = els.desk.clientWidth;
    const dh = els.desk.clientHeight;
    const { x, y, b } = deskMargins();
    // A narrow desk fits the page's width and scrolls down it, as a phone-sized
    // window would otherwise show the whole page too small to read.
    const across = (dw - 2 * x) / geo.w;
    const value = clampZoom(dw < NARROW_DESK ? across : Math.min((dh - y - b) / geo.h, across));
    const pageAt = Math.max(0, Math.min(pagesN - 1, page ?? pageInView()));
    fitting = true;
    z = Number.isFinite(value) ? value : 1;
    applyZoom();
    els.desk.scrollLeft = Math.max(0, (pageAt * geo.step + geo.w / 2) * z + x - dw / 2);
  }

  /** The desk's margins around the pages, which the style sheet narrows in a small window. */
  function deskMargins(): { x: number; y: number; b: number } {
    const cs = win.getComputedStyle(els.sheet);
    const px = (v: string, d: number): number => {
      const n = parseFloat(v);
      return Number.isFinite(n) ? n : d;
    };
    return { x: px(cs.paddingLeft, 48), y: px(cs.paddingTop, 44), b: px(cs.paddingBottom, 56) };
  }

  /** The page whose centre is nearest the desk's middle. */
  function pageInView(): number {
    const mid = (els.desk.scrollLeft + els.desk.clientWidth / 2 - deskMargins().x) / z;
    return Math.max(0, Math.min(pagesN - 1, Math.round((mid - geo.w / 2) / geo.step)));
  }

  /** Scrolls the desk so a screen box stays inside it by the desk's margin (48 pixels at most). */
  function keepInView(box: { left: number; right: number; top: number; bottom: number }): void {
    const d = els.desk.getBoundingClientRect();
    const pad = Math.min(48, Math.max(8, Math.min(d.width, d.height) / 8));
    if (box.right > d.right - pad) els.desk.scrollLeft += box.right - (d.right - pad);
    else if (box.left < d.left + pad) els.desk.scrollLeft -= d.left + pad - box.left;
    if (box.bottom > d.bottom - pad) els.desk.scrollTop += box.bottom - (d.bottom - pad);
    else if (box.top < d.top + pad) els.desk.scrollTop -= d.top + pad - box.top;
  }

  /**
   * A press on the writing outside its paragraphs (below the words on a page,
   * where the runs lie over each other) puts the caret on the nearest line of
   * that page, as one block of columns would.
   */
  function caretToNearestLine(e: MouseEvent): void {
    const s = win.getSelection();
    if (!s || !s.isCollapsed || !s.focusNode || (s.focusNode !== els.flow && !isRun(s.focusNode))) return;
    const spreadLeft = els.spread.getBoundingClientRect().left;
    const page = columnAt(e.clientX, 0, spreadLeft);
    let best: DOMRect | null = null;
    let bestPara: Element | null = null;
    let far = Infinity;
    for (const run of Array.from(els.flow.children)) {
      const at = places.get(run);
      if (at && (page < at.page || page > at.endPage)) continue;
      for (const p of Array.from(run.children)) {
        if (p.classList.contains('s-break')) continue;
        const range = win.document.createRange();
        range.selectNodeContents(p);
        for (const r of Array.from(range.getClientRects())) {
          if (!(r.height > 0) || columnAt(r.left, r.width, spreadLeft) !== page) continue;
          const d = e.clientY < r.top ? r.top - e.clientY : e.clientY > r.bottom ? e.clientY - r.bottom : 0;
          if (d <= far) {
            far = d;
            best = r;
            bestPara = p;
          }
        }
      }
    }
    if (!best || !bestPara) return;
    const doc = win.document as Document & { caretRangeFromPoint?(x: number, y: number): Range | null };
    const hit = doc.caretRangeFromPoint?.(Math.min(Math.max(e.clientX, best.left + 1), best.right - 1), best.top + best.height / 2);
    if (hit && els.flow.contains(hit.startContainer)) s.collapse(hit.startContainer, hit.startOffset);
    else {
      // The line is outside the window: the paragraph's end (or start, above it) stands in.
      const text = bestPara.firstChild;
      if (text && text.nodeType === 3) s.collapse(text, e.clientY > best.bottom ? (text as Text).length : 0);
    }
  }
  els.flow.addEventListener('mouseup', caretToNearestLine);

  return {
    get pages() {
      return pagesN;
    },
    get zoom() {
      return z;
    },
    get fitting() {
      return fitting;
    },
    get geo() {
      return geo;
    },
    setGeometry,
    applyPages,
    reflow,
    finishAll,
    count,
    zoomTo,
    fit,
    pageInView,
    keepInView,
  };
}

export type Layout = ReturnType<typeof createLayout>;
