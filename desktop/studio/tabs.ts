// The studio inside the window's tab shell: `PimAppStudio`, which the shell
// calls to show, keep, start, rename and let go of fonts, and the reports that
// tell the shell which font the studio holds and what it is called.
import type { PimTabsApi, PimAppStudioApi } from '../shell/types';
import type { KernwellApi } from '../../studio/engine/types';
import { fontSwitch } from '../../studio/fonts/fonts';
import { practiceRunning } from '../../shared/tour/state';

export const REPORT_MS = 1500;
export const MSG_NO_TAB = "That project couldn't get a tab of its own, so it wasn't opened.";

/** The tab shell's `PimTabs` when this page is framed under it (the top window's, with `report`). */
export function tabShell(win: Window = window): PimTabsApi | null {
  try {
    if (win.top === win || !win.top) return null;
    const tabs = (win.top as Window).PimTabs;
    return tabs && typeof tabs.report === 'function' ? tabs : null;
  } catch {
    return null;
  }
}

export function startTabs(K: KernwellApi, tabs: PimTabsApi): PimAppStudioApi {
  const win = window;
  let last: { id: string; title: string } | null = null;

  function report(always: boolean): void {
    const S = K.state();
    // a lesson's practice copy is never the tab's font: the tab keeps the person's own
    if (practiceRunning(win)) return;
    if (!always && (typeof S.pid !== 'string' || !S.pid)) return;
    const { id, name } = fonts.current();
    const title = name.trim();
    if (!always && last && last.id === id && last.title === title) return;
    last = { id, title };
    try {
      tabs.report(win, { kind: 'font', id, title });
    } catch {
      /* the shell asks again */
    }
  }

  const fonts = fontSwitch({
    K,
    library: () => win.PimLibrary,
    shapes: () => win.PimShapes,
    shell: () => win.PimShell,
    loaded: () => report(true),
  });

  const api: PimAppStudioApi = {
    current: fonts.current,
    // during a practice lesson nothing is kept; showing or starting a font ends the lesson first
    keep: () => (practiceRunning(win) ? Promise.resolve() : fonts.keep()),
    show: (id, step) => {
      if (practiceRunning(win)) win.PimTours?.stop();
      return fonts.show(id, step);
    },
    fresh: (mode) => {
      if (practiceRunning(win)) win.PimTours?.stop();
      return fonts.fresh(mode);
    },
    rename(id, name) {
      if (!id || K.state().pid !== id) return false;
      const clean = String(name ?? '').trim().slice(0, 60).trim() || 'Untitled';
      K.apply({ name: clean });
      last = { id, title: clean };
      return true;
    },
    async forget(id) {
      fonts.forget(id);
    },
  };

  // A project file opens in a tab of its own: the open font is kept, the window
  // opens a new tab for the file's font, and the studio then holds that font.
  K.openWith(async (project) => {
    try {
      await fonts.keep();
    } catch {
      return false;
    }
    const id = typeof project.pid === 'string' ? project.pid : fonts.current().id;
    let key: string | null = null;
    try {
      key = tabs.open({ kind: 'font', id, title: typeof project.name === 'string' ? project.name : '', near: true });
    } catch {
      key = null;
    }
    if (!key) {
      K.toast(MSG_NO_TAB);
      return false;
    }
    fonts.load({ ...project, pid: id });
    return true;
  });

  document.addEventListener('kernwell:saved', () => report(false));
  setInterval(() => report(false), REPORT_MS);
  document.documentElement.classList.add('desk-tabbed');
  win.PimAppStudio = api;
  report(true);
  return api;
}
