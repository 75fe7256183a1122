// Home: the person's fonts, animations and documents, and the site's places
// beside the side bar, each in a frame of its own. The first time, a welcome
// asks for the lights. In the window, opening and starting things goes to the
// tab shell; shown on its own, home hands over to the page instead.

import type { PimLibraryApi, LibraryRecord } from '../../shared/library/types';
import type { PimDocsApi } from '../docs-store/types';
import type { PimMotionsApi, MotionRecord } from '../motion-store/types';
import type { PimMotionApi, StrokeSource } from '../../shared/motion/types';
import type { PimTabsApi } from '../shell/types';
import type { PimHomeApi, SectionName } from './types';
import { sameOrigin } from '../shell/route';
import { pageStorage, readText, writeText } from '../../shared/store-kit/storage';
import {
  DEFAULT_SORT, KIND_NAME, KIND_WORD, PLACES, THUMB, THUMB_TYPE, cardWords, docDetail, docItem, editedText, filterItems,
  fontDetail, fontItem, isSection, motionDetail, motionItem, nextSort, pageKindOf, pathOf, placeByKey, placeOfPage,
  readPlace, sizeOf, sketchShare, sortItems, titleLabel, type Item, type PageTable, type PlaceKey, type SortColumn,
  type SortState,
} from './logic';

type Invoke = <T = unknown>(name: string, args?: unknown) => Promise<T>;

const KEYS = {
  theme: 'kernwell:theme',
  welcomed: 'kernwell:desktop:welcomed',
  view: 'kernwell:desktop:view',
  size: 'kernwell:desktop:size',
  section: 'kernwell:desktop:section',
  docsSeen: 'kernwell:desktop:docs-seen',
  place: 'kernwell:desktop:place',
  later: 'kernwell:desktop:update-later',
};
const LIGHTS = ['light', 'dark', 'mono'] as const;
const HOUSE = ['display', 'nib', 'textura'];
const PERMISSIONS = 'clipboard-read; clipboard-write; fullscreen; autoplay';
const SVG_NS = 'http://www.w3.org/2000/svg';

const SECTION_TEXT: Record<SectionName, { title: string; find: string; none: string; button: string }> = {
  fonts: { title: 'fonts', find: 'Find a font', none: 'No font has that name.', button: 'New font' },
  animations: { title: 'animations', find: 'Find an animation', none: 'No animation has that name.', button: 'New animation' },
  documents: { title: 'documents', find: 'Find a document', none: 'No document has that name.', button: 'New document' },
};
const SECTION_KIND: Record<SectionName, Item['kind']> = { fonts: 'font', animations: 'motion', documents: 'doc' };

const read = (key: string): string | null => readText(pageStorage(), key);
const write = (key: string, value: string): void => void writeText(pageStorage(), key, value);
function messageOf(err: unknown): string {
  if (err && typeof err === 'object' && 'message' in err) return String((err as { message: unknown }).message ?? '');
  return String(err ?? '');
}

export interface HomeOptions {
  /** the time now, for the edited column */
  now?: () => number;
  /**
   * Loads the motion engine (`PimMotion`) and the house fonts' strokes, when the page
   * has not got them: home asks for them the first time it shows animations, whose
   * pictures and details it draws once they are there.
   */
  loadMotion?: () => Promise<unknown>;
}

export function createHome(win: Window, opts: HomeOptions = {}): PimHomeApi {
  const doc = win.document;
  const root = doc.documentElement;
  const now = opts.now ?? (() => Date.now());
  const $ = <T extends HTMLElement = HTMLElement>(id: string): T => doc.getElementById(id) as T;
  const w = win as unknown as {
    PimLibrary?: PimLibraryApi;
    PimDocs?: PimDocsApi;
    PimMotions?: PimMotionsApi;
    PimMotion?: PimMotionApi;
    __KERNWELL__?: { core?: { invoke?: Invoke } };
  };

  const invoke: Invoke | null = (() => {
    try {
      const core = w.__KERNWELL__?.core;
      return core && typeof core.invoke === 'function' ? core.invoke.bind(core) : null;
    } catch {
      return null;
    }
  })();

  function shell(): PimTabsApi | null {
    try {
      if (win.top === win) return null;
      const t = (win.top as unknown as { PimTabs?: PimTabsApi }).PimTabs;
      return t && typeof t === 'object' ? t : null;
    } catch {
      return null;
    }
  }

  const el = {
    welcome: $('welcome'),
    home: $('home'),
    newFont: $<HTMLButtonElement>('newFont'),
    newFontText: $('newFontText'),
    fontCount: $('fontCount'),
    motionCount: $('motionCount'),
    docCount: $('docCount'),
    motionPages: $('motionPages'),
    version: $('appVersion'),
    files: $('files'),
    update: $('update'),
    updateSays: $('updateSays'),
    restartNow: $<HTMLButtonElement>('restartNow'),
    later: $<HTMLButtonElement>('later'),
    bar: $('bar'),
    barTitle: $('barTitle'),
    find: $<HTMLInputElement>('find'),
    findLabel: $('findLabel'),
    size: $<HTMLInputElement>('size'),
    sizeWrap: $('sizeWrap'),
    gridBtn: $<HTMLButtonElement>('gridBtn'),
    listBtn: $<HTMLButtonElement>('listBtn'),
    grid: $('grid'),
    list: $<HTMLTableElement>('list'),
    none: $('none'),
    noneText: $('noneText'),
    empty: $('empty'),
    motionEmpty: $('motionEmpty'),
    docEmpty: $('docEmpty'),
    placeView: $('placeView'),
    menu: $('menu'),
    newDoc: $<HTMLDialogElement>('newDoc'),
    rename: $<HTMLDialogElement>('rename'),
    renameField: $<HTMLInputElement>('renameField'),
    renameLabel: $('renameLabel'),
    toast: $('toast'),
    toastText: $('toastText'),
    toastUndo: $<HTMLButtonElement>('toastUndo'),
  };

  // ---- state ----

  let onHome = false;
  let section: SectionName = isSection(read(KEYS.section)) ? (read(KEYS.section) as SectionName) : 'fonts';
  let view: 'grid' | 'list' = read(KEYS.view) === 'list' ? 'list' : 'grid';
  let size = sizeOf(read(KEYS.size));
  let sort: SortState = { ...DEFAULT_SORT };
  let docsSeen = read(KEYS.docsSeen) === '1';
  const items: Record<SectionName, Item[]> = { fonts: [], animations: [], documents: [] };
  let fontRecords: LibraryRecord[] = [];
  let refreshing = 0;

  let place: PlaceKey | null = null;
  const placeFrames = new Map<PlaceKey, HTMLIFrameElement>();
  const placePage = new Map<PlaceKey, string>();

  let menuItem: Item | null = null;
  let menuButton: HTMLElement | null = null;
  let renaming: Item | null = null;
  let restarting = false;
  let later = (() => {
    try {
      return sessionStorage.getItem(KEYS.later) === '1';
    } catch {
      return false;
    }
  })();

  const pageTable = (): PageTable | null => {
    const d = w.PimDocs;
    return d && d.PAGES && d.ORDER ? { PAGES: d.PAGES, ORDER: d.ORDER } : null;
  };

  // ---- the mascot's drawings ----

  function fillArt(): void {
    for (const box of Array.from(doc.querySelectorAll<HTMLElement>('[data-art]'))) {
      const name = box.getAttribute('data-art') ?? '';
      if (!/^[a-z0-9-]+$/.test(name) || box.firstElementChild) continue;
      fetch('art/' + name + '.svg')
        .then((r) => (r.ok ? r.text() : Promise.reject(new Error('missing'))))
        .then((text) => {
          const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
          const svg = parsed.documentElement;
          if (!svg || svg.namespaceURI !== SVG_NS || svg.querySelector('parsererror')) return;
          for (const bad of Array.from(svg.querySelectorAll('script, foreignObject'))) bad.remove();
          if (!box.firstElementChild) box.appendChild(doc.importNode(svg, true));
        })
        .catch(() => {
          /* the picture stays away */
        });
    }
  }

  // ---- the lights ----

  const system = (): string => {
    try {
      return win.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
    } catch {
      return 'light';
    }
  };
  const lightsShown = (): string => {
    const t = root.getAttribute('data-theme');
    return t && (LIGHTS as readonly string[]).includes(t) ? t : system();
  };

  function markLights(): void {
    const shown = lightsShown();
    for (const b of Array.from(doc.querySelectorAll<HTMLElement>('.lights [data-light]'))) {
      b.setAttribute('aria-pressed', String(b.dataset.light === shown));
    }
    for (const b of Array.from(doc.querySelectorAll<HTMLElement>('.wel-lights [data-light]'))) {
      const on = b.dataset.light === shown;
      b.setAttribute('aria-checked', String(on));
      b.tabIndex = on ? 0 : -1;
    }
  }

  function chooseLight(t: string): void {
    if (!(LIGHTS as readonly string[]).includes(t)) return;
    root.setAttribute('data-theme', t);
    write(KEYS.theme, t);
    markLights();
    for (const f of placeFrames.values()) {
      try {
        f.contentDocument?.documentElement.setAttribute('data-theme', t);
      } catch {
        /* a page of another origin keeps its own */
      }
    }
  }

  win.addEventListener('storage', (e) => {
    if (e.key === KEYS.theme || e.key === null) {
      const v = e.key === null ? null : e.newValue;
      if (v && (LIGHTS as readonly string[]).includes(v)) root.setAttribute('data-theme', v);
      else root.removeAttribute('data-theme');
      markLights();
    }
    if (e.key === (w.PimMotions?.KEY ?? 'kernwell:motions')) {
      readMotions();
      if (onHome && !place && section === 'animations') draw();
      else counts();
    }
  });

  // ---- reading the stores ----

  function readMotions(): void {
    const store = w.PimMotions;
    let list: MotionRecord[] = [];
    try {
      list = store ? store.all() : [];
    } catch {
      list = [];
    }
    const titleOf = (r: Record<string, unknown>) => (store ? store.titleOf(r as Partial<MotionRecord>) : String(r.name ?? '') || 'Untitled');
    items.animations = list.map((r) => motionItem(r as unknown as Record<string, unknown>, titleOf)).filter((i): i is Item => !!i);
  }

  async function readStores(): Promise<void> {
    const lib = w.PimLibrary;
    const docs = w.PimDocs;
    const [fonts, documents] = await Promise.all([
      lib ? lib.all().catch(() => [] as LibraryRecord[]) : Promise.resolve([] as LibraryRecord[]),
      docs ? docs.all().catch(() => []) : Promise.resolve([]),
    ]);
    fontRecords = Array.isArray(fonts) ? fonts : [];
    items.fonts = fontRecords.map((r) => fontItem(r)).filter((i): i is Item => !!i);
    items.documents = (Array.isArray(documents) ? documents : [])
      .map((r) => docItem(r as unknown as Record<string, unknown>))
      .filter((i): i is Item => !!i);
    readMotions();
  }

  async function refresh(): Promise<void> {
    const mine = ++refreshing;
    try {
      await readStores();
    } catch {
      /* a failing read gives empty sections */
    }
    if (mine !== refreshing) return;
    draw();
  }

  // ---- drawing ----

  function counts(): void {
    el.fontCount.textContent = items.fonts.length ? String(items.fonts.length) : '';
    el.motionCount.textContent = items.animations.length ? String(items.animations.length) : '';
    el.docCount.textContent = docsSeen ? (items.documents.length ? String(items.documents.length) : '') : 'new';
    el.docCount.classList.toggle('new', !docsSeen);
  }

  function moreButton(item: Item): HTMLButtonElement {
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'more';
    b.dataset.more = item.kind + ':' + item.id;
    b.setAttribute('aria-label', 'More for ' + item.name);
    b.setAttribute('aria-haspopup', 'menu');
    const svg = doc.createElementNS(SVG_NS, 'svg');
    svg.setAttribute('viewBox', '0 0 20 20');
    svg.setAttribute('aria-hidden', 'true');
    for (const x of [5, 10, 15]) {
      const c = doc.createElementNS(SVG_NS, 'circle');
      c.setAttribute('cx', String(x));
      c.setAttribute('cy', '10');
      c.setAttribute('r', '1.6');
      svg.appendChild(c);
    }
    b.appendChild(svg);
    return b;
  }

  function detailOf(item: Item): string {
    if (item.kind === 'font') return fontDetail(item);
    if (item.kind === 'doc') return docDetail(item, pageTable());
    const presets = w.PimMotion?.PRESETS ?? null;
    return motionDetail((item.record ?? {}) as Record<string, unknown>, fontRecords.map((f) => ({ id: f.id, name: f.name || 'Untitled' })), presets);
  }

  // Animation pictures are drawn when their card comes into view.
  const lazy: IntersectionObserver | null = (() => {
    try {
      return new IntersectionObserver((entries) => {
        for (const e of entries) {
          if (!e.isIntersecting) continue;
          lazy?.unobserve(e.target);
          drawMotion(e.target as HTMLElement);
        }
      }, { rootMargin: '200px' });
    } catch {
      return null;
    }
  })();

  const motionOf = new WeakMap<HTMLElement, Item>();
  const layouts = new WeakMap<HTMLElement, ReturnType<PimMotionApi['layout']>>();

  function sourceFor(rec: Record<string, unknown>): { source: StrokeSource | null; house: boolean } {
    const M = w.PimMotion;
    if (!M) return { source: null, house: true };
    const font = typeof rec.font === 'string' ? rec.font : '';
    if (HOUSE.includes(font)) return { source: M.houseSource(font), house: true };
    let project: unknown = null;
    if (font.startsWith('mine:')) project = fontRecords.find((f) => f.id === font.slice(5))?.data ?? null;
    else if (font) project = fontRecords.find((f) => f.name === font)?.data ?? null;
    if (project) {
      try {
        const s = M.studioSource(project as Parameters<PimMotionApi['studioSource']>[0]);
        if (s) return { source: s, house: false };
      } catch {
        /* falls back to the house font */
      }
    }
    return { source: M.houseSource('display'), house: true };
  }

  function putSvg(box: HTMLElement, text: string): void {
    const parsed = new DOMParser().parseFromString(text, 'text/html');
    const svg = parsed.body.firstElementChild;
    box.textContent = '';
    if (!svg || svg.namespaceURI !== SVG_NS) return;
    for (const bad of Array.from(svg.querySelectorAll('script, foreignObject'))) bad.remove();
    box.appendChild(doc.importNode(svg, true));
  }

  function drawMotion(box: HTMLElement): void {
    const item = motionOf.get(box);
    const M = w.PimMotion;
    if (!item || !M) return;
    const rec = (item.record ?? {}) as Record<string, unknown>;
    try {
      const { source, house } = sourceFor(rec);
      const layout = M.layout(cardWords(rec.words, house), source);
      layouts.set(box, layout);
      putSvg(box, M.still(layout));
    } catch {
      box.textContent = '';
    }
  }

  const reduced = (): boolean => {
    try {
      return win.matchMedia('(prefers-reduced-motion: reduce)').matches;
    } catch {
      return false;
    }
  };

  function playMotion(box: HTMLElement): void {
    const item = motionOf.get(box);
    const M = w.PimMotion;
    if (!item || !M || reduced()) return;
    if (!layouts.has(box)) drawMotion(box);
    const layout = layouts.get(box);
    if (!layout) return;
    const rec = (item.record ?? {}) as Record<string, unknown>;
    try {
      const moving = M.svg(layout, {
        preset: typeof rec.preset === 'string' ? rec.preset : 'write',
        duration: typeof rec.duration === 'number' ? rec.duration : 1600,
        stagger: typeof rec.stagger === 'number' ? rec.stagger : 60,
        ease: typeof rec.ease === 'string' ? rec.ease : 'smooth',
        loop: false,
      });
      putSvg(box, moving.html);
      box.dataset.moving = '1';
    } catch {
      /* the still picture stays */
    }
  }

  function stillMotion(box: HTMLElement): void {
    if (box.dataset.moving !== '1') return;
    delete box.dataset.moving;
    const layout = layouts.get(box);
    const M = w.PimMotion;
    if (layout && M) putSvg(box, M.still(layout));
  }

  function thumbOf(item: Item): HTMLElement {
    const t = doc.createElement('div');
    t.className = 'thumb';
    if (item.kind === 'font') {
      const name = doc.createElement('span');
      name.className = 'fname';
      if (item.name.length > 18) name.classList.add('long');
      name.textContent = item.name;
      t.appendChild(name);
      const share = sketchShare(item);
      if (share !== null) {
        const bar = doc.createElement('span');
        bar.className = 'progress';
        bar.setAttribute('role', 'progressbar');
        bar.setAttribute('aria-valuemin', '0');
        bar.setAttribute('aria-valuemax', '100');
        bar.setAttribute('aria-valuenow', String(share));
        bar.setAttribute('aria-label', 'Letters drawn');
        const fill = doc.createElement('i');
        fill.style.width = share + '%';
        bar.appendChild(fill);
        t.appendChild(bar);
      }
    } else if (item.kind === 'doc') {
      const kind = pageKindOf(item.page, pageTable());
      const pageEl = doc.createElement('span');
      pageEl.className = 'page';
      pageEl.style.aspectRatio = kind.w + ' / ' + kind.h;
      if (kind.w >= kind.h) pageEl.classList.add('wide');
      if (item.paper) pageEl.style.background = item.paper;
      if (item.thumb) {
        const img = doc.createElement('img');
        img.alt = '';
        img.loading = 'lazy';
        img.decoding = 'async';
        img.src = item.thumb;
        pageEl.appendChild(img);
      } else {
        pageEl.classList.add('blank');
      }
      t.appendChild(pageEl);
    } else {
      const box = doc.createElement('span');
      box.className = 'words';
      motionOf.set(box, item);
      if (lazy) lazy.observe(box);
      else drawMotion(box);
      t.appendChild(box);
    }
    return t;
  }

  function card(item: Item): HTMLElement {
    const c = doc.createElement('article');
    c.className = 'fcard k-' + item.kind;
    c.setAttribute('role', 'listitem');
    const open = doc.createElement('button');
    open.type = 'button';
    open.className = 'open';
    open.dataset.open = item.kind + ':' + item.id;
    open.appendChild(thumbOf(item));
    const meta = doc.createElement('span');
    meta.className = 'meta';
    const name = doc.createElement('span');
    name.className = 'name';
    name.textContent = item.name;
    const det = doc.createElement('span');
    det.className = 'det';
    det.textContent = detailOf(item);
    meta.append(name, det);
    open.appendChild(meta);
    c.append(open, moreButton(item));
    return c;
  }

  function row(item: Item, time: number): HTMLTableRowElement {
    const tr = doc.createElement('tr');
    tr.dataset.open = item.kind + ':' + item.id;
    const nameCell = doc.createElement('td');
    nameCell.className = 'c-name';
    const open = doc.createElement('button');
    open.type = 'button';
    open.className = 'open';
    open.dataset.open = item.kind + ':' + item.id;
    const pic = doc.createElement('span');
    pic.className = 'pic pic-' + item.kind;
    pic.textContent = Array.from(item.name).slice(0, 2).join('');
    pic.setAttribute('aria-hidden', 'true');
    const name = doc.createElement('span');
    name.textContent = item.name;
    open.append(pic, name);
    nameCell.appendChild(open);
    const kind = doc.createElement('td');
    kind.className = 'c-kind';
    kind.textContent = KIND_NAME[item.kind];
    const det = doc.createElement('td');
    det.className = 'c-det';
    det.textContent = detailOf(item);
    const ed = doc.createElement('td');
    ed.className = 'c-ed';
    ed.textContent = editedText(item.edited, time);
    const more = doc.createElement('td');
    more.className = 'c-more';
    more.appendChild(moreButton(item));
    tr.append(nameCell, kind, det, ed, more);
    return tr;
  }

  // The motion engine comes when animations are first shown. The cards and rows
  // already there get their pictures and details where they stand, so an open menu
  // or the focus stays put.
  let motionLoading: Promise<unknown> | null = null;
  function needMotion(): void {
    if (w.PimMotion || motionLoading || !opts.loadMotion) return;
    motionLoading = opts.loadMotion().then(motionArrived, () => {
      /* the cards keep their words */
    });
  }

  function motionArrived(): void {
    for (const box of Array.from(el.files.querySelectorAll<HTMLElement>('.words'))) {
      if (box.firstChild || !motionOf.has(box)) continue;
      if (lazy) lazy.observe(box);
      else drawMotion(box);
    }
    for (const item of items.animations) {
      const key = CSS.escape('motion:' + item.id);
      for (const det of Array.from(el.files.querySelectorAll(`.fcard [data-open="${key}"] .det, tr[data-open="${key}"] .c-det`))) {
        det.textContent = detailOf(item);
      }
    }
  }

  function draw(): void {
    counts();
    side();
    el.newFontText.textContent = place ? 'New font' : SECTION_TEXT[section].button;
    if (place) return;
    const text = SECTION_TEXT[section];
    el.barTitle.textContent = text.title;
    el.find.placeholder = text.find;
    el.findLabel.textContent = text.find;
    el.noneText.textContent = text.none;
    const all = items[section];
    const empty = all.length === 0;
    el.bar.hidden = empty;
    el.empty.hidden = !(empty && section === 'fonts');
    el.motionEmpty.hidden = !(empty && section === 'animations');
    el.docEmpty.hidden = !(empty && section === 'documents');
    el.gridBtn.setAttribute('aria-pressed', String(view === 'grid'));
    el.listBtn.setAttribute('aria-pressed', String(view === 'list'));
    el.sizeWrap.hidden = view !== 'grid';
    el.size.value = String(size);
    el.files.style.setProperty('--thumb', THUMB[size - 1] + 'px');
    el.files.style.setProperty('--thumb-type', THUMB_TYPE[size - 1] + 'px');
    el.files.dataset.showing = section;
    if (section === 'animations' && all.length) needMotion();
    let shown = filterItems(all, el.find.value);
    el.none.hidden = empty || shown.length > 0;
    const tbody = el.list.tBodies[0];
    if (view === 'list') {
      shown = sortItems(shown, sort);
      el.grid.hidden = true;
      el.grid.textContent = '';
      el.list.hidden = empty || shown.length === 0;
      const time = now();
      const frag = doc.createDocumentFragment();
      for (const item of shown) frag.appendChild(row(item, time));
      tbody.replaceChildren(frag);
      for (const b of Array.from(el.list.querySelectorAll<HTMLElement>('[data-sort]'))) {
        const th = b.closest('th');
        const on = b.dataset.sort === sort.col;
        th?.setAttribute('aria-sort', on ? (sort.dir === 1 ? 'ascending' : 'descending') : 'none');
      }
    } else {
      el.list.hidden = true;
      tbody.textContent = '';
      el.grid.hidden = empty || shown.length === 0;
      const frag = doc.createDocumentFragment();
      for (const item of shown) frag.appendChild(card(item));
      el.grid.replaceChildren(frag);
    }
  }

  // ---- the side bar ----

  function pageLink(key: PlaceKey, file: string, label: string, current: string | null): HTMLAnchorElement {
    const a = doc.createElement('a');
    a.href = '../' + file;
    a.dataset.goto = file;
    a.dataset.gotoPlace = key;
    a.textContent = label;
    if (current !== null && pathOf(current) === file) a.setAttribute('aria-current', 'page');
    return a;
  }

  function side(): void {
    for (const a of Array.from(doc.querySelectorAll<HTMLElement>('.side-nav [data-section]'))) {
      if (!place && a.dataset.section === section) a.setAttribute('aria-current', 'page');
      else a.removeAttribute('aria-current');
    }
    for (const a of Array.from(doc.querySelectorAll<HTMLElement>('.side-nav [data-place]'))) {
      if (a.dataset.place === place) a.setAttribute('aria-current', 'page');
      else a.removeAttribute('aria-current');
    }
    for (const sub of Array.from(doc.querySelectorAll<HTMLElement>('.sub[data-sub]'))) {
      const key = sub.dataset.sub as PlaceKey;
      const p = placeByKey(key);
      sub.textContent = '';
      sub.hidden = place !== key || !p;
      if (!p || place !== key) continue;
      for (const [file, label] of p.pages) sub.appendChild(pageLink(key, file, label, placePage.get(key) ?? null));
    }
    const motion = placeByKey('motion');
    el.motionPages.textContent = '';
    el.motionPages.hidden = !(place === 'motion' || (!place && section === 'animations'));
    if (!el.motionPages.hidden && motion) {
      const yours = doc.createElement('a');
      yours.href = 'index.html#animations';
      yours.dataset.section = 'animations';
      yours.textContent = 'Yours';
      if (!place) yours.setAttribute('aria-current', 'page');
      el.motionPages.appendChild(yours);
      for (const [file, label] of motion.pages) {
        el.motionPages.appendChild(pageLink('motion', file, label, place === 'motion' ? placePage.get('motion') ?? null : null));
      }
    }
  }

  // ---- sections ----

  function showSection(name: SectionName, fromHash = false): void {
    if (place) leavePlace();
    section = name;
    write(KEYS.section, name);
    el.find.value = '';
    if (name === 'documents' && !docsSeen) {
      docsSeen = true;
      write(KEYS.docsSeen, '1');
    }
    if (!fromHash) {
      try {
        history.replaceState(history.state, '', '#' + name);
      } catch {
        /* the address stays */
      }
    }
    draw();
  }

  win.addEventListener('hashchange', () => {
    const s = win.location.hash.slice(1);
    if (isSection(s) && (s !== section || place)) showSection(s, true);
  });

  // ---- places ----

  function label(): void {
    let text = '';
    if (place === 'page') {
      try {
        text = titleLabel(placeFrames.get('page')?.contentDocument?.title ?? '');
      } catch {
        text = '';
      }
    } else if (place) {
      text = placeByKey(place)?.name ?? '';
    }
    try {
      shell()?.homeLabel(text);
    } catch {
      /* the tab keeps its label */
    }
  }

  function framePage(f: HTMLIFrameElement): string | null {
    try {
      const loc = f.contentWindow?.location;
      if (!loc || loc.protocol === 'about:') return null;
      return loc.pathname.replace(/^\/+/, '') + loc.search + loc.hash;
    } catch {
      return null;
    }
  }

  function makePlaceFrame(key: PlaceKey, page: string): HTMLIFrameElement {
    const f = doc.createElement('iframe');
    f.setAttribute('data-place', key);
    f.title = key === 'page' ? 'Page' : placeByKey(key)?.name ?? 'Page';
    f.setAttribute('allow', PERMISSIONS);
    f.addEventListener('load', () => {
      const p = framePage(f);
      if (p !== null) placePage.set(key, p);
      try {
        const t = root.getAttribute('data-theme');
        if (t) f.contentDocument?.documentElement.setAttribute('data-theme', t);
      } catch {
        /* another origin keeps its own */
      }
      if (place === key) {
        write(KEYS.place, JSON.stringify({ k: key, p: placePage.get(key) ?? page }));
        side();
        label();
      }
    });
    f.src = '../' + page;
    el.placeView.appendChild(f);
    placeFrames.set(key, f);
    return f;
  }

  function dropFrame(key: PlaceKey): void {
    placeFrames.get(key)?.remove();
    placeFrames.delete(key);
  }

  function showPlace(key: PlaceKey, page?: string): void {
    const p = placeByKey(key);
    if (!p) return;
    if (place && place !== key && placeByKey(place)?.restarts) dropFrame(place);
    closeMenu(false);
    place = key;
    el.files.hidden = true;
    el.placeView.hidden = false;
    el.home.classList.add('in-place');
    let target = page ?? placePage.get(key) ?? p.pages[0]?.[0] ?? null;
    let frame = placeFrames.get(key);
    if (!frame) {
      if (target === null) {
        leavePlace();
        return;
      }
      frame = makePlaceFrame(key, target);
    } else if (page !== undefined && page !== framePage(frame)) {
      frame.src = '../' + page;
    }
    target = page ?? placePage.get(key) ?? target;
    if (target !== null) {
      placePage.set(key, target);
      write(KEYS.place, JSON.stringify({ k: key, p: target }));
    }
    for (const f of placeFrames.values()) f.classList.toggle('on', f === frame);
    draw();
    label();
    try {
      frame.contentWindow?.focus();
    } catch {
      /* focus stays */
    }
  }

  function leavePlace(): void {
    if (!place) return;
    if (placeByKey(place)?.restarts) dropFrame(place);
    place = null;
    el.placeView.hidden = true;
    el.files.hidden = false;
    el.home.classList.remove('in-place');
    write(KEYS.place, '');
    label();
  }

  function route(address: string, from?: Window | null): boolean {
    if (!onHome) return false;
    let base = win.location.href;
    try {
      if (from && from.location && !String(from.location.href).startsWith('about:')) base = from.location.href;
    } catch {
      base = win.location.href;
    }
    let url: URL;
    try {
      url = new URL(String(address), base);
    } catch {
      return false;
    }
    if (!sameOrigin(url, win.location.protocol + '//' + win.location.host)) return false;
    const page = url.pathname.replace(/^\/+/, '') + url.search + url.hash;
    const key = placeOfPage(page);
    let fromKey: PlaceKey | null = null;
    for (const [k, f] of placeFrames) {
      try {
        if (from && f.contentWindow === from) fromKey = k;
      } catch {
        /* not this one */
      }
    }
    if (fromKey === key) return false;
    showPlace(key, page);
    return true;
  }

  // ---- opening and starting ----

  function findItem(ref: string): Item | null {
    const at = ref.indexOf(':');
    const kind = ref.slice(0, at);
    const id = ref.slice(at + 1);
    for (const s of Object.keys(items) as SectionName[]) {
      const hit = items[s].find((i) => i.kind === kind && i.id === id);
      if (hit) return hit;
    }
    return null;
  }

  function openItem(item: Item): void {
    const tabs = shell();
    if (tabs) {
      tabs.open({ kind: item.kind, id: item.id, title: item.name });
      return;
    }
    if (item.kind === 'font') {
      const lib = w.PimLibrary;
      Promise.resolve(lib ? lib.open(item.id) : null).then(
        () => win.location.assign('../studio.html'),
        () => say('That font would not open.'),
      );
    } else if (item.kind === 'doc') {
      win.location.assign('doc.html?id=' + encodeURIComponent(item.id));
    } else {
      win.location.assign('motion.html?id=' + encodeURIComponent(item.id));
    }
  }

  function newFont(mode?: string): void {
    const tabs = shell();
    if (tabs) {
      tabs.open(mode ? { kind: 'font', mode } : { kind: 'font' });
      return;
    }
    const lib = w.PimLibrary;
    const go = () => win.location.assign('../studio.html' + (mode ? '?mode=' + encodeURIComponent(mode) : ''));
    Promise.resolve(lib ? lib.startNew() : null).then(go, go);
  }

  function newDocument(page: string): void {
    const tabs = shell();
    if (tabs) tabs.open({ kind: 'doc', page });
    else win.location.assign('doc.html?new=' + encodeURIComponent(page));
  }

  function newMotion(): void {
    const tabs = shell();
    if (tabs) tabs.open({ kind: 'motion' });
    else win.location.assign('motion.html');
  }

  function pressNew(): void {
    if (place || section === 'fonts') newFont();
    else if (section === 'documents') openNewDoc();
    else newMotion();
  }

  // ---- the page picks ----

  function picks(): void {
    const table = pageTable();
    for (const box of Array.from(doc.querySelectorAll<HTMLElement>('[data-picks]'))) {
      box.textContent = '';
      if (!table) continue;
      for (const [group, kind] of [['To print', 'print'], ['For screens', 'screen']] as const) {
        const keys = table.ORDER.filter((k) => table.PAGES[k] && (table.PAGES[k].kind ?? 'print') === kind);
        if (!keys.length) continue;
        const h = doc.createElement('p');
        h.className = 'pick-group';
        h.textContent = group;
        const row = doc.createElement('div');
        row.className = 'pick-row';
        for (const k of keys) {
          const pk = table.PAGES[k];
          const b = doc.createElement('button');
          b.type = 'button';
          b.className = 'pick';
          b.dataset.pick = k;
          const shape = doc.createElement('span');
          shape.className = 'pick-shape';
          const ratio = pk.w / pk.h;
          shape.style.width = Math.round(ratio >= 1 ? 56 : 56 * ratio) + 'px';
          shape.style.height = Math.round(ratio >= 1 ? 56 / ratio : 56) + 'px';
          const name = doc.createElement('b');
          name.textContent = pk.name;
          const note = doc.createElement('small');
          note.textContent = pk.note ?? '';
          b.append(shape, name, note);
          row.appendChild(b);
        }
        box.append(h, row);
      }
    }
  }

  function openNewDoc(): void {
    if (!onHome) return;
    if (place || section !== 'documents') showSection('documents');
    try {
      if (!el.newDoc.open) el.newDoc.showModal();
    } catch {
      el.newDoc.setAttribute('open', '');
    }
    (el.newDoc.querySelector('[data-pick]') as HTMLElement | null)?.focus();
  }

  // ---- the item menu ----

  function closeMenu(returnFocus: boolean): void {
    if (el.menu.hidden) return;
    el.menu.hidden = true;
    menuButton?.setAttribute('aria-expanded', 'false');
    if (returnFocus) menuButton?.focus();
    menuItem = null;
  }

  function openMenu(item: Item, button: HTMLElement): void {
    menuItem = item;
    menuButton = button;
    button.setAttribute('aria-expanded', 'true');
    el.menu.hidden = false;
    el.menu.setAttribute('aria-label', 'More for ' + item.name);
    const b = button.getBoundingClientRect();
    const m = el.menu.getBoundingClientRect();
    let top = b.bottom + 6;
    if (top + m.height > win.innerHeight - 12) top = b.top - 6 - m.height;
    const left = Math.max(8, Math.min(b.right - m.width, win.innerWidth - m.width - 8));
    el.menu.style.left = left + 'px';
    el.menu.style.top = Math.max(8, top) + 'px';
    (el.menu.querySelector('button') as HTMLElement | null)?.focus();
  }

  // ---- the message line ----

  let toastTimer: ReturnType<typeof setTimeout> | null = null;
  let toastUndo: (() => unknown) | null = null;

  function say(text: string, undo?: () => unknown): void {
    el.toastText.textContent = text;
    toastUndo = undo ?? null;
    el.toastUndo.hidden = !undo;
    el.toast.hidden = false;
    if (toastTimer) clearTimeout(toastTimer);
    toastTimer = setTimeout(hideToast, undo ? 8000 : 4000);
  }

  function hideToast(): void {
    el.toast.hidden = true;
    toastUndo = null;
    if (toastTimer) clearTimeout(toastTimer);
    toastTimer = null;
  }

  el.toastUndo.addEventListener('click', async () => {
    const undo = toastUndo;
    hideToast();
    if (!undo) return;
    try {
      await undo();
    } catch {
      /* the refresh shows what is there */
    }
    await refresh();
  });

  // ---- rename, duplicate, delete ----

  function openRename(item: Item): void {
    renaming = item;
    el.renameLabel.textContent = item.kind === 'font' ? "The font's name" : item.kind === 'motion' ? "The animation's name" : "The document's name";
    el.renameField.value = item.name === 'Untitled' ? '' : item.name.slice(0, 60);
    try {
      el.rename.showModal();
    } catch {
      el.rename.setAttribute('open', '');
    }
    el.renameField.focus();
    el.renameField.select();
  }

  async function saveName(): Promise<void> {
    const item = renaming;
    if (!item) return;
    const name = el.renameField.value.slice(0, 60);
    const shown = name.trim() || 'Untitled';
    closeDialog(el.rename);
    renaming = null;
    try {
      if (item.kind === 'font') {
        if (!w.PimLibrary) throw new Error('missing');
        await w.PimLibrary.rename(item.id, name);
      } else if (item.kind === 'doc') {
        if (!w.PimDocs) throw new Error('missing');
        const r = await w.PimDocs.rename(item.id, name);
        if (r === null) throw new Error('gone');
      } else {
        if (!w.PimMotions || !w.PimMotions.rename(item.id, name)) throw new Error('full');
      }
    } catch {
      say('That name could not be saved.');
      return;
    }
    try {
      shell()?.renamed(item.kind, item.id, shown);
    } catch {
      /* the tab keeps its name */
    }
    await refresh();
  }

  async function duplicate(item: Item): Promise<void> {
    try {
      let copy: unknown = null;
      if (item.kind === 'font') copy = w.PimLibrary ? await w.PimLibrary.duplicate(item.id) : null;
      else if (item.kind === 'doc') copy = w.PimDocs ? await w.PimDocs.duplicate(item.id) : null;
      else copy = w.PimMotions ? w.PimMotions.duplicate(item.id) : null;
      if (!copy) throw new Error('full');
    } catch {
      say('That ' + KIND_WORD[item.kind] + ' could not be copied.');
      return;
    }
    say('A copy of ' + item.name + ' is here.');
    await refresh();
  }

  async function remove(item: Item): Promise<void> {
    const tabs = shell();
    if (tabs) {
      try {
        await tabs.release(item.kind, item.id);
      } catch {
        /* the delete goes on */
      }
    }
    let undo: () => unknown;
    try {
      if (item.kind === 'font') {
        if (!w.PimLibrary) throw new Error('missing');
        undo = await w.PimLibrary.remove(item.id);
      } else if (item.kind === 'doc') {
        if (!w.PimDocs) throw new Error('missing');
        undo = await w.PimDocs.remove(item.id);
      } else {
        if (!w.PimMotions) throw new Error('missing');
        const back = w.PimMotions.remove(item.id);
        undo = async () => {
          if (!back()) throw new Error('full');
        };
      }
    } catch {
      say('That ' + KIND_WORD[item.kind] + ' could not be deleted.');
      return;
    }
    say(item.name + ' is deleted.', undo);
    await refresh();
  }

  function closeDialog(d: HTMLDialogElement): void {
    try {
      d.close();
    } catch {
      d.removeAttribute('open');
    }
  }

  // ---- clicks ----

  doc.addEventListener('click', (e) => {
    const t = e.target as Element | null;
    if (!t || typeof t.closest !== 'function') return;
    const more = t.closest<HTMLElement>('[data-more]');
    if (more) {
      e.preventDefault();
      const item = findItem(more.dataset.more ?? '');
      const same = !el.menu.hidden && menuButton === more;
      closeMenu(false);
      if (item && !same) openMenu(item, more);
      return;
    }
    if (!el.menu.hidden && !el.menu.contains(t)) closeMenu(false);
    const act = t.closest<HTMLElement>('[data-act]');
    if (act && el.menu.contains(act)) {
      const item = menuItem;
      closeMenu(false);
      if (!item) return;
      if (act.dataset.act === 'rename') openRename(item);
      else if (act.dataset.act === 'duplicate') void duplicate(item);
      else if (act.dataset.act === 'delete') void remove(item);
      return;
    }
    const open = t.closest<HTMLElement>('[data-open]');
    if (open) {
      e.preventDefault();
      const item = findItem(open.dataset.open ?? '');
      if (item) openItem(item);
      return;
    }
    const pick = t.closest<HTMLElement>('[data-pick]');
    if (pick) {
      e.preventDefault();
      closeDialog(el.newDoc);
      newDocument(pick.dataset.pick ?? 'letter');
      return;
    }
    const close = t.closest<HTMLElement>('[data-close]');
    if (close) {
      const d = close.closest('dialog');
      if (d) closeDialog(d);
      return;
    }
    const sec = t.closest<HTMLElement>('[data-section]');
    if (sec) {
      e.preventDefault();
      if (isSection(sec.dataset.section)) showSection(sec.dataset.section);
      return;
    }
    const pageLinkEl = t.closest<HTMLElement>('[data-goto]');
    if (pageLinkEl) {
      e.preventDefault();
      showPlace((pageLinkEl.dataset.gotoPlace as PlaceKey) ?? placeOfPage(pageLinkEl.dataset.goto ?? ''), pageLinkEl.dataset.goto);
      return;
    }
    const placeEl = t.closest<HTMLElement>('[data-place]');
    if (placeEl && placeEl.tagName === 'A') {
      e.preventDefault();
      const key = placeEl.dataset.place as PlaceKey;
      if (placeByKey(key)) showPlace(key);
      return;
    }
    const sortEl = t.closest<HTMLElement>('[data-sort]');
    if (sortEl) {
      sort = nextSort(sort, sortEl.dataset.sort as SortColumn);
      draw();
      return;
    }
    const light = t.closest<HTMLElement>('[data-light]');
    if (light && light.closest('.lights, .wel-lights')) chooseLight(light.dataset.light ?? '');
  });

  el.newDoc.addEventListener('click', (e) => {
    if (e.target === el.newDoc) closeDialog(el.newDoc);
  });
  el.rename.addEventListener('submit', (e) => {
    e.preventDefault();
    void saveName();
  });
  el.rename.addEventListener('close', () => {
    renaming = null;
  });

  el.newFont.addEventListener('click', () => pressNew());
  $('drawA').addEventListener('click', () => newFont('sketch'));
  $('makeMotion').addEventListener('click', () => newMotion());
  el.find.addEventListener('input', () => draw());
  el.size.addEventListener('input', () => {
    size = sizeOf(el.size.value);
    write(KEYS.size, String(size));
    el.files.style.setProperty('--thumb', THUMB[size - 1] + 'px');
    el.files.style.setProperty('--thumb-type', THUMB_TYPE[size - 1] + 'px');
  });
  el.gridBtn.addEventListener('click', () => {
    view = 'grid';
    write(KEYS.view, view);
    draw();
  });
  el.listBtn.addEventListener('click', () => {
    view = 'list';
    write(KEYS.view, view);
    draw();
  });

  el.grid.addEventListener('pointerover', (e) => {
    const box = (e.target as Element).closest?.('.k-motion')?.querySelector<HTMLElement>('.words');
    if (box && box.dataset.moving !== '1') playMotion(box);
  });
  el.grid.addEventListener('pointerout', (e) => {
    const cardEl = (e.target as Element).closest?.('.k-motion');
    if (!cardEl || cardEl.contains(e.relatedTarget as Node | null)) return;
    const box = cardEl.querySelector<HTMLElement>('.words');
    if (box) stillMotion(box);
  });

  // ---- keys ----

  const mac = (() => {
    try {
      return String(win.navigator.platform).includes('Mac') || String(win.navigator.userAgent).includes('Macintosh');
    } catch {
      return false;
    }
  })();

  function inField(t: EventTarget | null): boolean {
    const e = t as HTMLElement | null;
    if (!e || !e.tagName) return false;
    return e.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(e.tagName);
  }

  doc.addEventListener('keydown', (e) => {
    if (!onHome) {
      welcomeKey(e);
      return;
    }
    if (e.key === 'Escape' && !el.menu.hidden) {
      e.preventDefault();
      closeMenu(true);
      return;
    }
    if (el.rename.open || el.newDoc.open) return;
    const mod = mac ? e.metaKey : e.ctrlKey;
    if (mod && !e.shiftKey && !e.altKey && e.key.toLowerCase() === 'n') {
      e.preventDefault();
      el.newFont.click();
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey || inField(e.target) || place) return;
    if (e.key === '/' && !el.bar.hidden) {
      e.preventDefault();
      el.find.focus();
      return;
    }
    if (e.key === 'Enter') {
      const tag = (e.target as HTMLElement | null)?.tagName;
      if (tag === 'BUTTON' || tag === 'A') return;
      if (!el.empty.hidden) $('drawA').click();
      else if (!el.docEmpty.hidden) newDocument('letter');
      else if (!el.motionEmpty.hidden) $('makeMotion').click();
    }
  });

  // ---- the welcome ----

  function welcomeKey(e: KeyboardEvent): void {
    if (el.welcome.hidden) return;
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const i = ['1', '2', '3'].indexOf(e.key);
    if (i >= 0) {
      e.preventDefault();
      chooseLight(LIGHTS[i]);
      (el.welcome.querySelector('[aria-checked="true"]') as HTMLElement | null)?.focus();
      return;
    }
    if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
      e.preventDefault();
      const at = LIGHTS.indexOf(lightsShown() as (typeof LIGHTS)[number]);
      const next = LIGHTS[(at + (e.key === 'ArrowRight' ? 1 : -1) + LIGHTS.length) % LIGHTS.length];
      chooseLight(next);
      (el.welcome.querySelector('[aria-checked="true"]') as HTMLElement | null)?.focus();
      return;
    }
    if (e.key === 'Enter') {
      e.preventDefault();
      comeIn();
    }
  }

  function comeIn(): void {
    chooseLight(lightsShown());
    write(KEYS.welcomed, '1');
    showHome();
  }
  $('comeIn').addEventListener('click', () => comeIn());

  // ---- the version and a new version ----

  function askUpdate(): void {
    if (!invoke || later || restarting || !onHome) return;
    invoke('update_state').then(
      (answer) => {
        if (later || restarting) return;
        const v =
          typeof answer === 'string'
            ? answer.trim()
            : answer && typeof answer === 'object' && typeof (answer as { version?: unknown }).version === 'string'
              ? (answer as { version: string }).version.trim()
              : '';
        if (!v) {
          el.update.hidden = true;
          return;
        }
        el.updateSays.textContent =
          'Version ' + v + '. It goes in when you quit kernwell, or now, if you restart. Your fonts, animations, and documents stay as they are.';
        el.update.hidden = false;
      },
      () => {
        /* asked again later */
      },
    );
  }

  el.later.addEventListener('click', () => {
    later = true;
    try {
      sessionStorage.setItem(KEYS.later, '1');
    } catch {
      /* hidden for this page only */
    }
    el.update.hidden = true;
  });

  el.restartNow.addEventListener('click', async () => {
    if (!invoke || restarting) return;
    restarting = true;
    el.restartNow.disabled = true;
    say('Restarting.');
    try {
      await shell()?.flush();
    } catch {
      /* the restart goes on */
    }
    try {
      await invoke('update_apply');
      say('Nothing was waiting after all. You have the newest kernwell.');
    } catch (err) {
      say('That did not work (' + messageOf(err) + '). Try again, or download kernwell again.');
    }
    restarting = false;
    el.restartNow.disabled = false;
  });

  if (invoke) {
    invoke<string>('app_version').then(
      (v) => {
        const text = typeof v === 'string' ? v : v && typeof v === 'object' && 'version' in (v as object) ? String((v as { version: unknown }).version) : '';
        el.version.textContent = text ? 'Version ' + text : '';
      },
      () => {
        el.version.textContent = '';
      },
    );
    setInterval(() => askUpdate(), 60000);
    win.addEventListener('focus', () => askUpdate());
  }

  // ---- showing home ----

  function showHome(): void {
    el.welcome.hidden = true;
    el.home.hidden = false;
    onHome = true;
    const hash = win.location.hash.slice(1);
    const fromHash = isSection(hash);
    if (fromHash) section = hash as SectionName;
    if (section === 'documents' && !docsSeen) {
      docsSeen = true;
      write(KEYS.docsSeen, '1');
    }
    draw();
    void refresh();
    askUpdate();
    const stored = fromHash ? null : readPlace(read(KEYS.place));
    if (stored && !placeByKey(stored.k)?.restarts) showPlace(stored.k, stored.p);
  }

  win.addEventListener('pageshow', (e) => {
    if ((e as PageTransitionEvent).persisted && onHome && !place) void refresh();
  });

  // ---- start ----

  markLights();
  fillArt();
  picks();

  if (read(KEYS.welcomed) === '1') showHome();
  else {
    el.welcome.hidden = false;
    el.home.hidden = true;
    (el.welcome.querySelector('[aria-checked="true"]') as HTMLElement | null)?.focus();
  }

  return {
    section(name: string) {
      if (onHome && isSection(name)) showSection(name);
    },
    newDoc() {
      openNewDoc();
    },
    refresh,
    shown(yes: boolean) {
      if (yes) {
        if (!onHome) return;
        void refresh();
        askUpdate();
        if (place && placeByKey(place)?.restarts && !placeFrames.has(place)) showPlace(place);
      } else {
        for (const p of PLACES) if (p.restarts) dropFrame(p.key);
      }
    },
    route,
    place: () => place,
  };
}
