// Page entry, run on every site page: publishes `PimAvatar` on this page's
// window, fills every element marked `data-avatar` with the person's own face
// (or the default face), and fills them again when the face is saved here or
// in another window.
import { createAvatar } from './api';
import { STORE_KEY } from './record';
import type { PimAvatarApi } from './types';

export function installAvatar(win: Window & typeof globalThis = window): PimAvatarApi {
  const w = win as Window & typeof globalThis & { PimAvatar?: PimAvatarApi };
  if (w.PimAvatar) return w.PimAvatar;
  const api = createAvatar(win);
  w.PimAvatar = api;
  const fill = (): void => {
    for (const host of Array.from(win.document.querySelectorAll<HTMLElement>('[data-avatar]'))) {
      const size = Number(host.dataset.avatar) || 160;
      host.replaceChildren(api.el(api.mine() ?? { v: 4 }, size, { label: 'Your face, drawn in type' }));
    }
  };
  // Filled once the page's scripts have run (the stickers' pictures among them).
  const nav = win.performance?.getEntriesByType?.('navigation')[0] as PerformanceNavigationTiming | undefined;
  const before = nav ? nav.domContentLoadedEventStart === 0 : win.document.readyState === 'loading';
  if (before) win.document.addEventListener('DOMContentLoaded', fill, { once: true });
  else fill();
  win.document.addEventListener('kernwell:avatar', fill);
  win.addEventListener('storage', (e) => { if (e.key === STORE_KEY || e.key === null) fill(); });
  return api;
}

installAvatar();
