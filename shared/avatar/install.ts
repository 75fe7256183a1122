// Page entry: publishes `PimAvatar` on this page's window, and fills every
// element marked `data-avatar` with the person's own face (or the default face).
import { createAvatar } from './api';
import type { PimAvatarApi } from './types';

export function installAvatar(win: Window & typeof globalThis = window): PimAvatarApi {
  const w = win as Window & typeof globalThis & { PimAvatar?: PimAvatarApi };
  if (!w.PimAvatar) w.PimAvatar = createAvatar(win);
  const api = w.PimAvatar;
  for (const host of Array.from(win.document.querySelectorAll<HTMLElement>('[data-avatar]'))) {
    const size = Number(host.dataset.avatar) || 160;
    host.replaceChildren(api.el(api.mine() ?? { v: 4 }, size, { label: 'Your face, drawn in type' }));
  }
  return api;
}

installAvatar();
