// The tab shell: the window's top page. Home is the first tab; each font,
// animation and document gets a tab of its own, with its page in a frame under
// the bar. The fonts share one studio page, which holds one font at a time.
// The tabs are kept in local storage and come back at the next start.

import type { PimLibraryApi } from '../../shared/library/types';
import type { PimDocsApi } from '../docs-store/types';
import type { PimMotionsApi } from '../motion-store/types';
import type { PimHomeApi } from '../home/types';
import type {
  OpenRequest, PimAppStudioApi, PimDocApi, PimMotionPageApi, PimTabsApi, TabInfo, TabKind, TabReport,
} from './types';
import { isMacSystem, placeIndex, tabKeyOf, type KeyAction } from './keys';
import { keys as keyWords } from '../../shared/ui/keys';
import { routeOf } from './route';
import { PREFIX, TABS_KEY, keyOf, kindOf, readSaved, writeSaved, type SavedKind } from './saved';
import { within, LOAD_WAIT_MS } from './wait';
import { pageStorage, readText, writeText } from '../../shared/store-kit/storage';

interface Tab {
  key: string;
  kind: TabKind;
  id: string | null;
  title: string;
  frame: HTMLIFrameElement | null;
  loading: boolean;
  mode?: string;
  step?: number;
  page?: string;
  closing?: boolean;
}

interface Studio {
  frame: HTMLIFrameElement | null;
  font: string | null;
  want: string | null;
  chain: Promise<void>;
}

type Invoke = <T = unknown>(name: string, args?: unknown) => Promise<T>;

const WORD: Record<TabKind, string> = { home: 'Home', font: 'Font', motion: 'Animation', doc: 'Document' };
const ICON: Record<TabKind, string> = { home: '#t-mark', font: '#t-font', motion: '#t-motion', doc: '#t-doc' };
const PERMISSIONS = 'clipboard-read; clipboard-write; fullscreen; autoplay';
const LIGHTS = ['light', 'dark', 'mono'];
const SVG_NS = 'http://www.w3.org/2000/svg';

const TOAST_MS = 4200;
const STUDIO_LOOK_MS = 50;
const STUDIO_LOOKS = 900;
const UPDATE_FIRST_MS = 3000;
const UPDATE_EVERY_MS = 60000;

function messageOf(err: unknown, fallback: string): string {
  if (err && typeof err === 'object' && 'message' in err) {
    const m = String((err as { message: unknown }).message ?? '').trim();
    if (m) return m;
  }
  if (typeof err === 'string' && err.trim()) return err.trim();
  return fallback;
}

function codeOf(err: unknown): unknown {
  return err && typeof err === 'object' && 'code' in err ? (err as { code: unknown }).code : undefined;
}

/** A member of a frame's window, or null when the frame or its page cannot be read. */
function pageApi<T>(frame: HTMLIFrameElement | null, name: string): T | null {
  try {
    const w = frame?.contentWindow as unknown as Record<string, unknown> | null | undefined;
    const api = w ? w[name] : null;
    return api && typeof api === 'object' ? (api as T) : null;
  } catch {
    return null;
  }
}

const readKey = (key: string): string | null => readText(pageStorage(), key);
const writeKey = (key: string, value: string): void => void writeText(pageStorage(), key, value);

/** The version in an answer of `update_state`: its text, or an object's `version`. */
export function versionOf(answer: unknown): string | null {
  if (typeof answer === 'string' && answer.trim()) return answer.trim();
  if (answer && typeof answer === 'object' && typeof (answer as { version?: unknown }).version === 'string') {
    const v = (answer as { version: string }).version.trim();
    return v || null;
  }
  return null;
}

export interface ShellElements {
  bar: HTMLElement;
  strip: HTMLElement;
  newTab: HTMLButtonElement;
  updateBtn: HTMLButtonElement;
  frames: HTMLElement;
  newMenu: HTMLElement;
  toast: HTMLElement;
}

export function createShell(win: Window, els: ShellElements): PimTabsApi {
  const doc = win.document;
  const root = doc.documentElement;
  const w = win as unknown as {
    PimLibrary?: PimLibraryApi;
    PimDocs?: PimDocsApi;
    PimMotions?: PimMotionsApi;
    __KERNWELL__?: { core?: { invoke?: Invoke } };
  };
  const mac = isMacSystem(win.navigator);
  const invoke: Invoke | null = (() => {
    try {
      const core = w.__KERNWELL__?.core;
      return core && typeof core.invoke === 'function' ? core.invoke.bind(core) : null;
    } catch {
      return null;
    }
  })();

  const homeTab: Tab = { key: 'home', kind: 'home', id: null, title: '', frame: null, loading: false };
  const tabs: Tab[] = [homeTab];
  let active = 'home';
  let counter = 0;
  let homeText = '';
  const studio: Studio = { frame: null, font: null, want: null, chain: Promise.resolve() };
  const tabEls = new Map<string, HTMLElement>();
  /** Tabs loading, with the wait after which they are shown as they are. */
  const loadWaits = new Map<Tab, ReturnType<typeof setTimeout>>();

  /** A page that never reports still finishes loading, after a bounded wait. */
  function boundLoading(): void {
    for (const [tab, timer] of loadWaits) {
      if (!tab.loading || !isOpenTab(tab)) {
        clearTimeout(timer);
        loadWaits.delete(tab);
      }
    }
    for (const tab of tabs) {
      if (!tab.loading || loadWaits.has(tab)) continue;
      loadWaits.set(tab, setTimeout(() => {
        loadWaits.delete(tab);
        if (!tab.loading) return;
        tab.loading = false;
        paint();
      }, LOAD_WAIT_MS));
    }
  }

  // ---- frames ----

  function makeFrame(tabAttr: string, title: string, src: string): HTMLIFrameElement {
    const f = doc.createElement('iframe');
    f.setAttribute('data-tab', tabAttr);
    f.title = title;
    f.setAttribute('allow', PERMISSIONS);
    f.src = src;
    els.frames.appendChild(f);
    return f;
  }

  function frameOf(tab: Tab): HTMLIFrameElement | null {
    if (tab.kind === 'font') return studio.frame;
    return tab.frame;
  }

  function showFrame(frame: HTMLIFrameElement | null): void {
    for (const f of Array.from(els.frames.querySelectorAll('iframe'))) f.classList.toggle('on', f === frame);
    if (!frame) return;
    // A page hidden meanwhile measures itself again.
    try {
      frame.contentWindow?.dispatchEvent(new Event('resize'));
    } catch {
      /* a page that cannot be reached measures itself */
    }
  }

  function pageAddress(tab: Tab): string {
    if (tab.kind === 'motion') return tab.id ? 'motion.html?id=' + encodeURIComponent(tab.id) : 'motion.html';
    if (tab.id) return 'doc.html?id=' + encodeURIComponent(tab.id);
    return 'doc.html?new=' + encodeURIComponent(tab.page || 'letter');
  }

  // ---- the list ----

  const find = (key: string): Tab | undefined => tabs.find((t) => t.key === key);
  const findThing = (kind: SavedKind, id: string): Tab | undefined => tabs.find((t) => t.kind === kind && t.id === id);
  const isOpenTab = (tab: Tab): boolean => tabs.includes(tab);
  const nameOf = (tab: Tab): string => (tab.kind === 'home' ? 'Home' : tab.title.trim() || 'Untitled');

  function setId(tab: Tab, id: string): void {
    if (tab.kind === 'home') return;
    const old = tab.key;
    tab.id = id;
    tab.key = keyOf(tab.kind, id);
    if (active === old) active = tab.key;
    if (studio.want === old) studio.want = tab.key;
    if (tab.frame) tab.frame.setAttribute('data-tab', tab.key);
    const el = tabEls.get(old);
    if (el) {
      tabEls.delete(old);
      tabEls.set(tab.key, el);
    }
  }

  function keep(): void {
    writeKey(TABS_KEY, writeSaved(tabs.filter((t) => t.kind !== 'home'), active));
  }

  // ---- painting the bar ----

  function icon(kind: TabKind): SVGSVGElement {
    const svg = doc.createElementNS(SVG_NS, 'svg');
    svg.setAttribute('class', 'ti');
    svg.setAttribute('aria-hidden', 'true');
    svg.setAttribute('viewBox', '0 0 20 20');
    const use = doc.createElementNS(SVG_NS, 'use');
    use.setAttribute('href', ICON[kind]);
    svg.appendChild(use);
    return svg;
  }

  function tabElement(tab: Tab): HTMLElement {
    let el = tabEls.get(tab.key);
    if (el) return el;
    el = doc.createElement('div');
    el.className = 'tab';
    el.setAttribute('role', 'tab');
    el.appendChild(icon(tab.kind));
    const name = doc.createElement('span');
    name.className = 'tn';
    el.appendChild(name);
    if (tab.kind === 'home') {
      el.classList.add('home');
      const hidden = doc.createElement('span');
      hidden.className = 'visually-hidden';
      hidden.textContent = 'Home';
      el.insertBefore(hidden, name);
    } else {
      const x = doc.createElement('button');
      x.type = 'button';
      x.className = 'tx';
      x.tabIndex = -1;
      const xi = doc.createElementNS(SVG_NS, 'svg');
      xi.setAttribute('viewBox', '0 0 12 12');
      xi.setAttribute('aria-hidden', 'true');
      const p = doc.createElementNS(SVG_NS, 'path');
      p.setAttribute('d', 'M3 3l6 6M9 3l-6 6');
      xi.appendChild(p);
      x.appendChild(xi);
      el.appendChild(x);
    }
    tabEls.set(tab.key, el);
    return el;
  }

  function paint(): void {
    boundLoading();
    const keys = new Set(tabs.map((t) => t.key));
    for (const [key, el] of tabEls) {
      if (!keys.has(key)) {
        el.remove();
        tabEls.delete(key);
      }
    }
    tabs.forEach((tab, i) => {
      const el = tabElement(tab);
      el.dataset.key = tab.key;
      const on = tab.key === active;
      el.setAttribute('aria-selected', String(on));
      el.tabIndex = on ? 0 : -1;
      el.classList.toggle('loading', tab.loading);
      el.classList.toggle('dragging', drag !== null && drag.moved && drag.key === tab.key);
      const nameEl = el.querySelector('.tn') as HTMLElement;
      const place = i < 8 ? ' (' + keyWords('Mod ' + (i + 1), mac) + ')' : '';
      if (tab.kind === 'home') {
        nameEl.textContent = homeText;
        nameEl.hidden = homeText === '';
        el.title = 'Home' + (homeText ? ': ' + homeText : '') + ' (' + keyWords('Mod 1', mac) + ')';
      } else {
        const name = nameOf(tab);
        nameEl.textContent = name;
        el.title = WORD[tab.kind] + ': ' + name + place;
        const x = el.querySelector('.tx');
        if (x) x.setAttribute('aria-label', 'Close ' + name);
      }
      if (els.strip.children[i] !== el) els.strip.insertBefore(el, els.strip.children[i] ?? null);
    });
    const cur = find(active);
    if (cur && cur.kind !== 'home') doc.title = nameOf(cur) + ' · kernwell';
    else doc.title = homeText ? homeText + ' · kernwell' : 'kernwell';
    const activeEl = tabEls.get(active);
    if (activeEl) {
      try {
        activeEl.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      } catch {
        /* an engine without the options scrolls as it can */
      }
    }
  }

  // ---- home ----

  function homeApi(): PimHomeApi | null {
    return pageApi<PimHomeApi>(homeTab.frame, 'PimHome');
  }

  function tellHome(shown: boolean): void {
    try {
      homeApi()?.shown(shown);
    } catch {
      /* home runs on */
    }
  }

  // ---- showing a tab ----

  function activate(key: string, quiet = false): void {
    const tab = find(key);
    if (!tab) return;
    let frame: HTMLIFrameElement | null;
    if (tab.kind === 'font') {
      frame = studioFor(tab);
    } else {
      if (tab.kind !== 'home' && !tab.frame) {
        tab.frame = makeFrame(tab.key, 'Page', pageAddress(tab));
        tab.loading = true;
      }
      frame = tab.frame;
      showFrame(frame);
    }
    const was = active;
    active = tab.key;
    if (was !== active && (was === 'home' || active === 'home')) tellHome(active === 'home');
    paint();
    keep();
    if (!quiet) {
      try {
        frame?.contentWindow?.focus();
      } catch {
        /* the page takes the focus itself */
      }
    }
  }

  // ---- the studio ----

  function studioApi(): PimAppStudioApi | null {
    return pageApi<PimAppStudioApi>(studio.frame, 'PimAppStudio');
  }

  function waitForStudio(): Promise<PimAppStudioApi> {
    return new Promise((resolve, reject) => {
      let looks = 0;
      const look = () => {
        if (!studio.frame || !studio.frame.isConnected) {
          reject(new Error("The studio didn't open."));
          return;
        }
        const api = studioApi();
        if (api) {
          resolve(api);
          return;
        }
        looks += 1;
        if (looks >= STUDIO_LOOKS) reject(new Error("The studio didn't open."));
        else setTimeout(look, STUDIO_LOOK_MS);
      };
      look();
    });
  }

  function errand(run: (api: PimAppStudioApi) => Promise<void>): Promise<void> {
    const next = studio.chain.then(() => waitForStudio().then(run)).catch((err: unknown) => {
      say(messageOf(err, "The studio didn't open."));
    });
    studio.chain = next;
    return next;
  }

  /** Shows the studio for a font tab; answers the studio frame. */
  function studioFor(tab: Tab): HTMLIFrameElement | null {
    studio.want = tab.key;
    if (!studio.frame) {
      const frame = makeFrame('studio', 'Studio', 'about:blank');
      studio.frame = frame;
      showFrame(frame);
      tab.loading = true;
      const lib = w.PimLibrary;
      const opening = lib ? (tab.id ? lib.open(tab.id) : lib.startNew()) : Promise.resolve();
      const mode = tab.mode;
      const step = tab.step;
      tab.mode = undefined;
      tab.step = undefined;
      Promise.resolve(opening).then(
        () => {
          if (studio.frame !== frame) return;
          let src = '../studio.html';
          if (mode) src += '?mode=' + encodeURIComponent(mode);
          else if (step !== undefined) src += '?step=' + encodeURIComponent(String(step));
          frame.src = src;
        },
        (err: unknown) => {
          say(messageOf(err, 'That font would not open.'));
          if (studio.frame === frame) {
            frame.remove();
            studio.frame = null;
            studio.font = null;
          }
          void closeTab(tab.key, true);
        },
      );
      return frame;
    }
    showFrame(studio.frame);
    if (tab.id && studio.font === tab.id && tab.step === undefined) return studio.frame;
    void errand(async (api) => {
      if (studio.want !== tab.key || !isOpenTab(tab)) return;
      tab.loading = true;
      paint();
      try {
        let answer: unknown;
        if (tab.id) {
          const step = tab.step;
          tab.step = undefined;
          answer = await api.show(tab.id, step);
        } else {
          const mode = tab.mode;
          tab.mode = undefined;
          answer = await api.fresh(mode);
        }
        tab.loading = false;
        if (!tab.id && typeof answer === 'string' && answer) setId(tab, answer);
        studio.font = tab.id;
      } catch (err) {
        tab.loading = false;
        say(messageOf(err, 'That font would not open.'));
        if (codeOf(err) === 'gone') await closeTab(tab.key, true);
      }
      paint();
      keep();
    });
    return studio.frame;
  }

  function dropStudio(): void {
    studio.frame?.remove();
    studio.frame = null;
    studio.font = null;
    studio.want = null;
    studio.chain = Promise.resolve();
  }

  // ---- opening ----

  function open(req: OpenRequest): string | null {
    const kind = req && kindOf(req.kind);
    if (!kind) return null;
    const id = typeof req.id === 'string' && req.id ? req.id : null;
    const step = typeof req.step === 'number' && Number.isInteger(req.step) && req.step >= 0 ? req.step : undefined;
    if (id) {
      const there = findThing(kind, id);
      if (there) {
        if (step !== undefined) there.step = step;
        activate(there.key);
        return there.key;
      }
    }
    const tab: Tab = {
      key: id ? keyOf(kind, id) : PREFIX[kind] + ':new' + ++counter,
      kind,
      id,
      title: typeof req.title === 'string' ? req.title : '',
      frame: null,
      loading: false,
      mode: typeof req.mode === 'string' && req.mode ? req.mode : undefined,
      step,
      page: typeof req.page === 'string' && req.page ? req.page : undefined,
    };
    if (kind === 'motion' && !id && w.PimMotions) {
      try {
        const rec = w.PimMotions.create(req.init && typeof req.init === 'object' ? req.init : {});
        tab.id = rec.id;
        tab.key = keyOf('motion', rec.id);
        tab.title = w.PimMotions.titleOf(rec);
      } catch (err) {
        say(messageOf(err, 'That animation could not be made.'));
        return null;
      }
    }
    const at = tabs.findIndex((t) => t.key === active);
    if (req.near && active !== 'home' && at >= 0) tabs.splice(at + 1, 0, tab);
    else tabs.push(tab);
    activate(tab.key);
    return tab.key;
  }

  function openNew(kind: string): void {
    const k = kindOf(kind);
    if (k === 'font') open({ kind: 'font' });
    else if (k === 'motion') open({ kind: 'motion' });
    else if (k === 'doc') {
      activate('home');
      try {
        homeApi()?.newDoc();
      } catch {
        /* home shows itself */
      }
    }
  }

  // ---- closing ----

  async function closeTab(key: string, quiet: boolean): Promise<void> {
    const tab = find(key);
    if (!tab || tab.kind === 'home' || tab.closing) return;
    tab.closing = true;
    if (!quiet) {
      if (tab.kind === 'doc') {
        const api = pageApi<PimDocApi>(tab.frame, 'PimDoc');
        let kept = true;
        if (api) await within(async () => { kept = (await api.closeTab()) !== false; });
        // The final save failed: the tab stays open, its page showing the failure.
        if (!kept) {
          tab.closing = false;
          if (tabs.includes(tab)) activate(tab.key);
          return;
        }
      } else if (tab.kind === 'motion') {
        const api = pageApi<PimMotionPageApi>(tab.frame, 'PimMotionPage');
        if (api) await within(() => api.flush());
      } else if (tab.id && studio.font === tab.id) {
        const api = studioApi();
        if (api) await within(() => api.keep());
      }
    }
    const at = tabs.indexOf(tab);
    if (at < 0) return;
    tabs.splice(at, 1);
    if (tab.kind === 'font') {
      if (studio.want === tab.key) studio.want = null;
      if (!tabs.some((t) => t.kind === 'font')) dropStudio();
    } else {
      tab.frame?.remove();
      tab.frame = null;
    }
    if (active === tab.key) {
      const next = tabs[at] ?? tabs[tabs.length - 1] ?? homeTab;
      active = '';
      activate(next.key);
    } else {
      paint();
      keep();
    }
  }

  function close(kind: string, id: string): Promise<void> {
    const k = kindOf(kind);
    const tab = k && typeof id === 'string' ? findThing(k, id) : undefined;
    return tab ? closeTab(tab.key, false) : Promise.resolve();
  }

  function closeActive(): void {
    if (active !== 'home') void closeTab(active, false);
  }

  async function release(kind: string, id: string): Promise<void> {
    const k = kindOf(kind);
    if (!k || typeof id !== 'string') return;
    const tab = findThing(k, id);
    if (k === 'font') {
      const api = studioApi();
      if (api && (studio.font === id || tab)) await within(() => api.forget(id));
      if (studio.font === id) studio.font = null;
    } else if (tab && k === 'doc') {
      const api = pageApi<PimDocApi>(tab.frame, 'PimDoc');
      if (api) await within(() => api.forget());
    } else if (tab && k === 'motion') {
      const api = pageApi<PimMotionPageApi>(tab.frame, 'PimMotionPage');
      if (api) await within(() => api.forget());
    }
    const still = findThing(k, id);
    if (still) await closeTab(still.key, true);
  }

  // ---- names and reports ----

  function renamed(kind: string, id: string, title: string): void {
    const k = kindOf(kind);
    if (!k || typeof id !== 'string') return;
    const tab = findThing(k, id);
    const name = String(title ?? '');
    if (tab) {
      tab.title = name;
      paint();
      keep();
    }
    try {
      if (k === 'font') {
        if (studio.font === id) studioApi()?.rename(id, name);
      } else if (tab && k === 'doc') {
        pageApi<PimDocApi>(tab.frame, 'PimDoc')?.rename(name);
      } else if (tab && k === 'motion') {
        pageApi<PimMotionPageApi>(tab.frame, 'PimMotionPage')?.reload();
      }
    } catch {
      /* the page keeps its own name */
    }
  }

  function report(from: Window | null | undefined, info: TabReport): void {
    if (!from || !info || typeof info !== 'object') return;
    const id = typeof info.id === 'string' && info.id ? info.id : null;
    const title = typeof info.title === 'string' ? info.title : null;
    let fromStudio = false;
    try {
      fromStudio = !!studio.frame && studio.frame.contentWindow === from;
    } catch {
      fromStudio = false;
    }
    if (fromStudio) {
      if (id) {
        studio.font = id;
        let owner = findThing('font', id);
        const wanted = studio.want ? find(studio.want) : undefined;
        if (!owner && wanted && wanted.kind === 'font' && !wanted.id) {
          setId(wanted, id);
          owner = wanted;
        }
        if (owner) {
          owner.loading = false;
          if (title !== null) owner.title = title;
        }
        const want = studio.want ? find(studio.want) : undefined;
        if (want && want.key === active && want.id && want.id !== studio.font) studioFor(want);
      }
      paint();
      keep();
      return;
    }
    const tab = tabs.find((t) => {
      try {
        return t.kind !== 'home' && !!t.frame && t.frame.contentWindow === from;
      } catch {
        return false;
      }
    });
    if (!tab) return;
    if (info.gone !== undefined && info.gone !== false && info.gone !== null) {
      say(info.gone === true ? "That isn't on this computer any more." : String(info.gone));
      void closeTab(tab.key, true);
      return;
    }
    if (!tab.id && id) setId(tab, id);
    if (title !== null) tab.title = title;
    tab.loading = false;
    paint();
    keep();
  }

  // ---- links ----

  function latestFont(): Tab | undefined {
    const cur = find(active);
    if (cur && cur.kind === 'font') return cur;
    for (let i = tabs.length - 1; i >= 0; i--) if (tabs[i].kind === 'font') return tabs[i];
    return undefined;
  }

  function showHome(section?: string): void {
    if (active !== 'home') activate('home');
    if (section) {
      try {
        homeApi()?.section(section);
      } catch {
        /* home stays where it is */
      }
    }
  }

  function route(address: string, from?: Window | null): boolean {
    let base = win.location.href;
    try {
      if (from && from.location && from.location.href && !from.location.href.startsWith('about:')) base = from.location.href;
    } catch {
      base = win.location.href;
    }
    const target = routeOf(String(address ?? ''), base, win.location.protocol + '//' + win.location.host);
    if (!target) return false;
    switch (target.to) {
      case 'font': {
        if (target.tour) {
          // a lesson runs in the most recent font tab (a new one when there is none), once its font is kept
          const tour = target.tour;
          const tab = latestFont() ?? find(open({ kind: 'font' }) ?? '');
          if (tab) activate(tab.key);
          void errand(async (api) => {
            await api.keep();
            if (studio.frame) studio.frame.src = '../studio.html?' + (target.step !== undefined ? 'step=' + target.step + '&' : '') + 'tour=' + encodeURIComponent(tour);
          });
          return true;
        }
        if (target.mode) {
          open({ kind: 'font', mode: target.mode });
          return true;
        }
        const tab = latestFont();
        if (tab) {
          if (target.step !== undefined) tab.step = target.step;
          activate(tab.key);
        } else {
          open({ kind: 'font', step: target.step });
        }
        return true;
      }
      case 'doc':
        open(target.id ? { kind: 'doc', id: target.id } : { kind: 'doc', page: target.page });
        return true;
      case 'motion':
        open(target.id ? { kind: 'motion', id: target.id } : { kind: 'motion' });
        return true;
      case 'home':
        showHome(target.section);
        return true;
      case 'place': {
        let took = false;
        try {
          took = homeApi()?.route(target.href, from ?? null) === true;
        } catch {
          took = false;
        }
        if (took && active !== 'home') activate('home');
        return took;
      }
    }
    return false;
  }

  // ---- keys ----

  function step(by: number, focusTab = false): void {
    const at = tabs.findIndex((t) => t.key === active);
    const next = tabs[(at + by + tabs.length) % tabs.length];
    if (!next) return;
    activate(next.key, focusTab);
    if (focusTab) tabEls.get(next.key)?.focus();
  }

  function act(action: KeyAction): void {
    switch (action.go) {
      case 'next':
        step(1);
        break;
      case 'prev':
        step(-1);
        break;
      case 'menu':
        toggleNew();
        break;
      case 'close':
        closeActive();
        break;
      case 'nth': {
        const i = placeIndex(action.n, tabs.length);
        if (i >= 0) activate(tabs[i].key);
        break;
      }
    }
  }

  function key(event: KeyboardEvent): boolean {
    if (!event || typeof event !== 'object') return false;
    const action = tabKeyOf(event, mac);
    if (!action) return false;
    act(action);
    return true;
  }

  // ---- the New menu ----

  const menuItems = (): HTMLElement[] => Array.from(els.newMenu.querySelectorAll<HTMLElement>('[data-new]'));

  function menuOpen(): boolean {
    return !els.newMenu.hidden;
  }

  function closeMenu(returnFocus: boolean): void {
    if (!menuOpen()) return;
    els.newMenu.hidden = true;
    els.newTab.setAttribute('aria-expanded', 'false');
    if (returnFocus) {
      const cur = find(active);
      try {
        (cur ? frameOf(cur) : null)?.contentWindow?.focus();
      } catch {
        /* focus stays */
      }
    }
  }

  function openMenu(): void {
    els.newMenu.hidden = false;
    els.newTab.setAttribute('aria-expanded', 'true');
    const b = els.newTab.getBoundingClientRect();
    const m = els.newMenu.getBoundingClientRect();
    const left = Math.max(8, Math.min(b.left, win.innerWidth - m.width - 8));
    els.newMenu.style.left = left + 'px';
    els.newMenu.style.top = b.bottom + 6 + 'px';
    menuItems()[0]?.focus();
  }

  function toggleNew(): void {
    if (menuOpen()) closeMenu(false);
    else openMenu();
  }

  els.newTab.title = 'New (' + keyWords('Mod T', mac) + ')';
  els.newTab.addEventListener('click', () => toggleNew());
  els.newMenu.addEventListener('click', (e) => {
    const item = (e.target as Element | null)?.closest?.('[data-new]');
    if (!item) return;
    const kind = item.getAttribute('data-new') ?? '';
    closeMenu(false);
    openNew(kind);
  });
  els.newMenu.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    e.preventDefault();
    const items = menuItems();
    const at = items.indexOf(doc.activeElement as HTMLElement);
    const next = (at + (e.key === 'ArrowDown' ? 1 : -1) + items.length) % items.length;
    items[next]?.focus();
  });
  doc.addEventListener('pointerdown', (e) => {
    if (!menuOpen()) return;
    const t = e.target as Node | null;
    if (t && (els.newMenu.contains(t) || els.newTab.contains(t))) return;
    closeMenu(false);
  });
  win.addEventListener('blur', () => {
    // The focus went into a page's frame.
    setTimeout(() => {
      if (menuOpen() && doc.activeElement && doc.activeElement.tagName === 'IFRAME') closeMenu(false);
    }, 0);
  });

  // ---- the shell's own keys ----

  doc.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && menuOpen()) {
      e.preventDefault();
      closeMenu(true);
      return;
    }
    if (key(e)) {
      e.preventDefault();
      return;
    }
    const tabEl = (e.target as Element | null)?.closest?.('[role="tab"]') as HTMLElement | null;
    if (!tabEl || !els.strip.contains(tabEl)) return;
    const k = tabEl.dataset.key ?? '';
    if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
      e.preventDefault();
      const at = tabs.findIndex((t) => t.key === k);
      const next = tabs[(at + (e.key === 'ArrowRight' ? 1 : -1) + tabs.length) % tabs.length];
      if (next) {
        activate(next.key, true);
        tabEls.get(next.key)?.focus();
      }
    } else if ((e.key === 'Delete' || e.key === 'Backspace') && k !== 'home') {
      e.preventDefault();
      void closeTab(k, false);
    } else if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      activate(k);
    }
  });

  // ---- the bar by hand ----

  let drag: { key: string; id: number; x: number; moved: boolean } | null = null;

  els.strip.addEventListener('pointerdown', (e) => {
    const tabEl = (e.target as Element | null)?.closest?.('[role="tab"]') as HTMLElement | null;
    if (!tabEl) return;
    const k = tabEl.dataset.key ?? '';
    if (e.button === 1) {
      e.preventDefault();
      return;
    }
    if (e.button !== 0) return;
    if ((e.target as Element).closest('.tx')) return;
    activate(k, true);
    tabEl.focus({ preventScroll: true });
    if (k === 'home') return;
    drag = { key: k, id: e.pointerId, x: e.clientX, moved: false };
    try {
      els.strip.setPointerCapture(e.pointerId);
    } catch {
      /* the drag follows while the pointer stays on the bar */
    }
  });

  els.strip.addEventListener('pointermove', (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    if (!drag.moved) {
      if (Math.abs(e.clientX - drag.x) < 6) return;
      drag.moved = true;
      paint();
    }
    const dragged = find(drag.key);
    if (!dragged) return;
    const others = tabs.filter((t) => t !== dragged && t !== homeTab);
    let place = 0;
    for (const t of others) {
      const r = tabEls.get(t.key)?.getBoundingClientRect();
      if (r && e.clientX > r.left + r.width / 2) place += 1;
    }
    const order = [homeTab, ...others.slice(0, place), dragged, ...others.slice(place)];
    if (order.some((t, i) => tabs[i] !== t)) {
      tabs.splice(0, tabs.length, ...order);
      paint();
    }
  });

  function endDrag(e: PointerEvent): void {
    if (!drag || e.pointerId !== drag.id) return;
    const moved = drag.moved;
    drag = null;
    try {
      els.strip.releasePointerCapture(e.pointerId);
    } catch {
      /* already released */
    }
    paint();
    if (moved) {
      keep();
      const cur = find(active);
      try {
        (cur ? frameOf(cur) : null)?.contentWindow?.focus();
      } catch {
        /* focus stays */
      }
    }
  }
  els.strip.addEventListener('pointerup', endDrag);
  els.strip.addEventListener('pointercancel', endDrag);

  els.strip.addEventListener('auxclick', (e) => {
    if (e.button !== 1) return;
    const tabEl = (e.target as Element | null)?.closest?.('[role="tab"]') as HTMLElement | null;
    const k = tabEl?.dataset.key;
    if (!k || k === 'home') return;
    e.preventDefault();
    void closeTab(k, false);
  });

  els.strip.addEventListener('click', (e) => {
    const x = (e.target as Element | null)?.closest?.('.tx');
    if (!x) return;
    const k = (x.closest('[role="tab"]') as HTMLElement | null)?.dataset.key;
    if (k) void closeTab(k, false);
  });

  // ---- keeping everything ----

  async function flush(): Promise<void> {
    const work: Promise<boolean>[] = [];
    for (const tab of tabs) {
      if (tab.kind === 'doc') {
        const api = pageApi<PimDocApi>(tab.frame, 'PimDoc');
        if (api) work.push(within(() => api.save()));
      } else if (tab.kind === 'motion') {
        const api = pageApi<PimMotionPageApi>(tab.frame, 'PimMotionPage');
        if (api) work.push(within(() => api.flush()));
      }
    }
    const api = studioApi();
    if (api) work.push(within(() => api.keep()));
    keep();
    await Promise.all(work);
  }

  // ---- messages ----

  let toastTimer: ReturnType<typeof setTimeout> | null = null;
  function say(text: string): void {
    els.toast.textContent = String(text ?? '');
    els.toast.hidden = false;
    els.toast.classList.remove('on');
    void els.toast.offsetWidth;
    els.toast.classList.add('on');
    if (toastTimer) clearTimeout(toastTimer);
    toastTimer = setTimeout(() => {
      els.toast.classList.remove('on');
      els.toast.hidden = true;
      toastTimer = null;
    }, TOAST_MS);
  }

  // ---- the lights ----

  win.addEventListener('storage', (e) => {
    if (e.key !== 'kernwell:theme' && e.key !== null) return;
    const v = e.key === null ? null : e.newValue;
    if (v && LIGHTS.includes(v)) root.setAttribute('data-theme', v);
    else root.removeAttribute('data-theme');
  });

  // ---- a new version ----

  const UPDATE_LABEL = 'Restart to update';
  async function askUpdate(): Promise<void> {
    if (!invoke || els.updateBtn.disabled) return;
    let answer: unknown;
    try {
      answer = await invoke('update_state');
    } catch {
      return;
    }
    if (els.updateBtn.disabled) return;
    const version = versionOf(answer);
    els.updateBtn.hidden = !version;
    if (version) {
      els.updateBtn.title =
        'kernwell ' + version + ' is ready. It goes in when you quit kernwell, or now, with a restart. Your work stays as it is.';
    }
  }

  els.updateBtn.addEventListener('click', async () => {
    if (!invoke || els.updateBtn.disabled) return;
    els.updateBtn.disabled = true;
    els.updateBtn.textContent = 'Restarting';
    await flush();
    try {
      await invoke('update_apply');
      els.updateBtn.disabled = false;
      els.updateBtn.textContent = UPDATE_LABEL;
      els.updateBtn.hidden = true;
      say('Nothing was waiting after all. This is the newest kernwell.');
    } catch (err) {
      els.updateBtn.disabled = false;
      els.updateBtn.textContent = UPDATE_LABEL;
      say("That didn't work (" + messageOf(err, 'no answer') + '). Quit kernwell and open it again, or download it again.');
    }
  });

  if (invoke) {
    setTimeout(() => void askUpdate(), UPDATE_FIRST_MS);
    setInterval(() => void askUpdate(), UPDATE_EVERY_MS);
    win.addEventListener('focus', () => void askUpdate());
  }

  // ---- start ----

  homeTab.frame = makeFrame('home', 'Home', 'index.html');
  showFrame(homeTab.frame);

  const saved = readSaved(readKey(TABS_KEY));
  for (const s of saved.tabs) {
    if (findThing(s.kind, s.id)) continue;
    tabs.push({ key: keyOf(s.kind, s.id), kind: s.kind, id: s.id, title: s.title, frame: null, loading: false });
  }

  async function exists(tab: Tab): Promise<boolean> {
    const id = tab.id as string;
    try {
      if (tab.kind === 'font') {
        const lib = w.PimLibrary;
        if (!lib) return true;
        if ((await lib.get(id)) !== undefined) return true;
        let cur: string | undefined;
        try {
          cur = lib.current()?.pid;
        } catch {
          cur = undefined;
        }
        return cur === id;
      }
      if (tab.kind === 'doc') {
        const docs = w.PimDocs;
        if (!docs) return true;
        return (await docs.get(id)) !== null;
      }
      const motions = w.PimMotions;
      if (!motions) return true;
      return motions.get(id) !== null;
    } catch {
      return true;
    }
  }

  for (const tab of tabs.slice(1)) {
    void exists(tab).then((there) => {
      if (!there && isOpenTab(tab)) void closeTab(tab.key, true);
    });
  }

  active = '';
  activate(find(saved.active) ? saved.active : 'home', true);

  return {
    open,
    openNew,
    toggleNew,
    route,
    report,
    key,
    home: (section?: string) => showHome(section),
    homeLabel(text: string) {
      homeText = typeof text === 'string' ? text : '';
      paint();
    },
    closeActive,
    close,
    release,
    renamed,
    isOpen(kind: string, id: string) {
      const k = kindOf(kind);
      return !!k && typeof id === 'string' && !!findThing(k, id);
    },
    list(): TabInfo[] {
      return tabs.map((t) => ({ key: t.key, kind: t.kind, id: t.id, title: nameOf(t), active: t.key === active, loading: t.loading }));
    },
    activate(k: string) {
      activate(k);
    },
    flush,
    say,
  };
}
