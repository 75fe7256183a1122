// The studio tabs in the top bar: the active tab holds the name field, the
// others switch to their font; a "+" opens the menu of open fonts, a new font
// and the library's other fonts. Every switch keeps the open font first.
import type { KernwellApi } from '../engine/types';
import type { LibraryRecord, PimLibraryApi } from '../../shared/library/types';
import { fontSwitch, FontError, MSG_GONE } from '../fonts/fonts';
import { practiceRunning } from '../../shared/tour/state';
import { MAX_TABS, addLabel, readTabs, withOpen, writeTabs } from './list';
import type { PimStudioTabsApi, StudioTab } from './types';

export const MSG_FULL = 'Three at a time. Close one to open another.';
export const MSG_PRACTICE = 'Leave the lesson first. Your own fonts wait untouched.';
export const MENU_W = 280;
const MENU_FONTS = 6;

type TabsWindow = Omit<Window, 'PimTabs'> & { PimTabs?: PimStudioTabsApi };

/** Whether the page is a frame of the window's tab shell, whose own tabs hold the fonts. */
function underTabShell(win: Window): boolean {
  try {
    const top = win.top as (Window & { PimTabs?: { report?: unknown } }) | null;
    return !!top && top !== win && typeof top.PimTabs?.report === 'function';
  } catch {
    return false;
  }
}

function storage(win: Window): Storage | null {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}

const shown = (name: string): string => name.trim() || 'Untitled';

function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

/** Where the menu goes: right edge at the button's, 8 px below it, 12 px inside the window. */
export function menuPlace(btn: { right: number; bottom: number }, win: { w: number; h: number }): { left: number; top: number; width: number } {
  const width = Math.max(0, Math.min(MENU_W, win.w - 24));
  const left = Math.min(Math.max(12, btn.right - width), Math.max(12, win.w - 12 - width));
  return { left, top: btn.bottom + 8, width };
}

export function startStudioTabs(K: KernwellApi, win: Window = window): PimStudioTabsApi | null {
  const doc = win.document;
  const found = doc.querySelector<HTMLElement>('.st-name');
  if (!found || !found.parentElement) return null;
  const label: HTMLElement = found;
  const store = storage(win);
  const lib = (): PimLibraryApi | undefined => win.PimLibrary;
  const fonts = fontSwitch({ K, library: lib, shapes: () => win.PimShapes, shell: () => win.PimShell });

  const bar = el('div', 'st-tabs');
  bar.setAttribute('role', 'tablist');
  bar.setAttribute('aria-label', 'Open fonts');
  found.parentElement.insertBefore(bar, label);
  const add = el('button', 'st-tab-add btn icon ghost');
  add.type = 'button';
  add.dataset.studioTabAdd = '';
  add.setAttribute('aria-haspopup', 'menu');
  add.setAttribute('aria-expanded', 'false');
  const addCount = el('span', 'st-tab-count');
  add.append(el('span', 'st-tab-plus', '+'), addCount);

  let list: StudioTab[] = [];
  let busy = false;

  /** The open project in the list; the list stored. */
  function sync(): StudioTab[] {
    const open = fonts.current();
    // a lesson's practice copy shows alone and never joins the stored list
    if (practiceRunning(win)) return (list = [{ id: open.id, name: open.name }]);
    const stored = readTabs(store);
    list = withOpen(stored.length ? stored : list, { id: open.id, name: open.name });
    writeTabs(store, list);
    return list;
  }

  function draw(): void {
    const active = K.state().pid;
    const nodes: HTMLElement[] = [];
    for (const t of list) {
      const on = t.id === active;
      const tab = el('div', 'st-tab');
      tab.dataset.studioTab = t.id;
      tab.setAttribute('role', 'tab');
      tab.setAttribute('aria-selected', String(on));
      if (on) tab.append(label);
      else {
        const go = el('button', 'st-tab-go', shown(t.name));
        go.type = 'button';
        go.title = shown(t.name);
        go.addEventListener('click', () => void api.go(t.id));
        tab.append(go);
      }
      if (!on || list.length > 1) {
        const x = el('button', 'st-tab-x', '×');
        x.type = 'button';
        x.dataset.studioTabClose = t.id;
        x.setAttribute('aria-label', 'Close ' + shown(on ? K.state().name ?? '' : t.name));
        x.addEventListener('click', () => void api.close(t.id));
        tab.append(x);
      }
      nodes.push(tab);
    }
    addCount.textContent = String(list.length);
    add.setAttribute('aria-label', addLabel(list.length));
    add.title = addLabel(list.length);
    nodes.push(add);
    bar.replaceChildren(...nodes);
  }

  const refresh = (): void => {
    sync();
    draw();
  };

  function refused(): boolean {
    if (practiceRunning(win)) {
      K.toast(MSG_PRACTICE);
      return true;
    }
    return false;
  }

  /** Runs one switch at a time; answers false when it stopped. */
  async function run(job: () => Promise<void>): Promise<boolean> {
    if (busy) return false;
    busy = true;
    try {
      await job();
      return true;
    } catch (e) {
      if (e instanceof FontError && e.code === 'gone') K.toast(MSG_GONE);
      return false;
    } finally {
      busy = false;
      refresh();
    }
  }

  function drop(id: string): void {
    list = list.filter((t) => t.id !== id);
    writeTabs(store, list);
  }

  async function showFont(id: string): Promise<void> {
    try {
      await fonts.show(id);
    } catch (e) {
      if (e instanceof FontError && e.code === 'gone') drop(id);
      throw e;
    }
  }

  const api: PimStudioTabsApi = {
    list: () => list.map((t) => ({ ...t })),
    go(id) {
      closeMenu();
      if (refused()) return Promise.resolve(false);
      if (id === K.state().pid) return Promise.resolve(true);
      return run(() => showFont(id));
    },
    close(id) {
      closeMenu();
      if (refused() || list.length <= 1 || !list.some((t) => t.id === id)) return Promise.resolve(false);
      if (id !== K.state().pid) {
        drop(id);
        refresh();
        return Promise.resolve(true);
      }
      return run(async () => {
        await fonts.keep();
        drop(id);
        // the first remaining tab whose font is still here; a new font when none is
        while (list.length) {
          try {
            await showFont(list[0].id);
            return;
          } catch (e) {
            if (!(e instanceof FontError && e.code === 'gone')) throw e;
            K.toast(MSG_GONE);
          }
        }
        await fonts.fresh();
      });
    },
    fresh() {
      closeMenu();
      if (refused()) return Promise.resolve(false);
      if (list.length >= MAX_TABS) {
        K.toast(MSG_FULL);
        return Promise.resolve(false);
      }
      return run(async () => {
        await fonts.keep();
        const id = await fonts.fresh();
        list = [...list.filter((t) => t.id !== id), { id, name: '' }].slice(-MAX_TABS);
        writeTabs(store, list);
      });
    },
  };

  // ---- the "+" menu ----

  let menu: HTMLElement | null = null;
  function closeMenu(): void {
    if (!menu) return;
    menu.remove();
    menu = null;
    add.setAttribute('aria-expanded', 'false');
  }
  function place(): void {
    if (!menu) return;
    const r = add.getBoundingClientRect();
    const p = menuPlace(r, { w: win.innerWidth, h: win.innerHeight });
    menu.style.left = p.left + 'px';
    menu.style.top = p.top + 'px';
    menu.style.width = p.width + 'px';
  }
  function item(text: string, sub: string, act: () => void, current = false): HTMLButtonElement {
    const b = el('button', 'st-menu-item' + (current ? ' on' : ''));
    b.type = 'button';
    b.setAttribute('role', 'menuitem');
    b.append(el('span', 'st-menu-name', text));
    if (sub) b.append(el('span', 'st-menu-sub muted', sub));
    if (current) b.setAttribute('aria-current', 'true');
    b.addEventListener('click', act);
    return b;
  }
  async function openMenu(): Promise<void> {
    refresh();
    const m = el('div', 'st-menu card');
    menu = m;
    add.setAttribute('aria-expanded', 'true');
    doc.body.append(m);
    place();
    m.setAttribute('role', 'menu');
    m.setAttribute('aria-label', 'Open fonts');
    m.append(el('p', 'st-menu-h eyebrow', 'Open fonts'));
    const active = K.state().pid;
    for (const t of list) m.append(item(shown(t.id === active ? K.state().name ?? '' : t.name), t.id === active ? 'Open here' : '', () => void api.go(t.id), t.id === active));
    if (list.length >= MAX_TABS) m.append(el('p', 'st-menu-full', MSG_FULL));
    else {
      m.append(item('New font', '', () => void api.fresh()));
      let others: LibraryRecord[] = [];
      try {
        others = ((await lib()?.all()) ?? []).filter((r) => r && typeof r.id === 'string' && !list.some((t) => t.id === r.id)).slice(0, MENU_FONTS);
      } catch {
        others = [];
      }
      if (menu !== m) return;
      if (others.length) {
        m.append(el('p', 'st-menu-h eyebrow', 'Your fonts'));
        for (const r of others) {
          m.append(item(shown(String(r.name ?? '')), (Number(r.drawn) || 0) + ' drawn', () => {
            closeMenu();
            if (refused() || list.length >= MAX_TABS) return;
            void run(async () => {
              await fonts.keep();
              list = [...list, { id: r.id, name: String(r.name ?? '') }];
              writeTabs(store, list);
              await showFont(r.id);
            });
          }));
        }
      }
    }
    place();
    m.querySelector<HTMLElement>('button')?.focus();
  }
  add.addEventListener('click', () => {
    if (menu) closeMenu();
    else void openMenu();
  });

  doc.addEventListener('pointerdown', (e) => {
    if (menu && !menu.contains(e.target as Node) && !add.contains(e.target as Node)) closeMenu();
  }, true);
  doc.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && menu) {
      closeMenu();
      add.focus();
    }
  });
  win.addEventListener('resize', closeMenu);

  // ---- renaming and keeping the list current ----

  const topName = label.querySelector('input');
  topName?.addEventListener('input', () => {
    const pid = K.state().pid;
    list = list.map((t) => (t.id === pid ? { id: t.id, name: topName.value.slice(0, 60) } : t));
    if (!practiceRunning(win)) writeTabs(store, list);
  });
  doc.addEventListener('kernwell:saved', () => {
    const before = JSON.stringify(list);
    sync();
    if (JSON.stringify(list) !== before) draw();
  });
  doc.addEventListener('kernwell:tab', () => refresh());

  // A project file opens in a tab of its own (in the window's tab shell, the shell's tabs do that).
  if (!underTabShell(win)) {
    K.openWith(async (project) => {
      closeMenu();
      if (refused()) return false;
      if (list.length >= MAX_TABS) {
        K.toast(MSG_FULL);
        return false;
      }
      const id = String(project.pid ?? '');
      let opened = false;
      const ok = await run(async () => {
        await fonts.keep();
        fonts.load(project);
        opened = true;
        list = [...list.filter((t) => t.id !== id), { id, name: String(project.name ?? '') }].slice(-MAX_TABS);
        writeTabs(store, list);
      });
      return ok && opened;
    });
  }

  (win as unknown as TabsWindow).PimTabs = api;
  refresh();
  return api;
}
