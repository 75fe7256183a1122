// The lights: runs inline in the head of every site page, before anything is
// painted. It sets the root's data-theme from the stored choice, the corner
// sticker's skin and states, and drives the sticker (.tsk) that changes them.
export {};

(() => {
  const KEY = 'kernwell:theme';
  const LIGHTS = ['light', 'dark', 'mono'];
  const SKINS: Record<string, string> = { light: 'silver', dark: 'black', mono: 'holo' };
  const doc = document;
  const root = doc.documentElement;
  const media = (() => { try { return window.matchMedia('(prefers-color-scheme: dark)'); } catch { return null; } })();

  const read = (): string | null => {
    try { const v = localStorage.getItem(KEY); return v && LIGHTS.includes(v) ? v : null; } catch { return null; }
  };
  const system = (): string => (media && media.matches ? 'dark' : 'light');
  const shown = (): string => {
    const t = root.getAttribute('data-theme');
    return t && LIGHTS.includes(t) ? t : system();
  };

  const apply = (): void => {
    const v = read();
    if (v) root.setAttribute('data-theme', v);
    else root.removeAttribute('data-theme');
  };

  const sync = (): void => {
    const now = shown();
    root.setAttribute('data-skin', SKINS[now] || 'silver');
    doc.querySelectorAll('.tsk-menu [data-t]').forEach((b) => b.setAttribute('aria-pressed', String(b.getAttribute('data-t') === now)));
    doc.querySelectorAll('.tsk-b').forEach((b) => b.setAttribute('aria-label', 'Color mode: ' + now + '. Change it, or let Pim rest'));
  };

  const choose = (t: string, button: Element | null): void => {
    if (!LIGHTS.includes(t)) return;
    if (t === system()) {
      try { localStorage.removeItem(KEY); } catch { /* nothing stored is fine */ }
      root.removeAttribute('data-theme');
    } else {
      try { localStorage.setItem(KEY, t); } catch { /* the choice holds for this page */ }
      root.setAttribute('data-theme', t);
    }
    if (button) {
      button.classList.remove('stamp');
      void (button as HTMLElement).offsetWidth;
      button.classList.add('stamp');
    }
    sync();
  };

  // The sticker: open and close its menu, keys, and the press outside.
  const items = (tsk: Element): HTMLElement[] => {
    const list = [...tsk.querySelectorAll<HTMLElement>('.tsk-menu button')].filter((b) => !b.hidden);
    return list.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
  };
  const isOpen = (tsk: Element): boolean => tsk.classList.contains('open');
  const openStickers = (): Element[] => [...doc.querySelectorAll('.tsk.open')];

  const open = (tsk: Element, fromKeys: boolean): void => {
    const menu = tsk.querySelector<HTMLElement>('.tsk-menu');
    const btn = tsk.querySelector<HTMLElement>('.tsk-b');
    if (!menu) return;
    menu.hidden = false;
    void menu.offsetWidth;
    tsk.classList.add('open');
    if (btn) btn.setAttribute('aria-expanded', 'true');
    if (fromKeys) {
      const list = items(tsk);
      const pressed = list.find((b) => b.getAttribute('aria-pressed') === 'true');
      (pressed || list[0])?.focus();
    }
  };
  const close = (tsk: Element): void => {
    const menu = tsk.querySelector<HTMLElement>('.tsk-menu');
    const btn = tsk.querySelector<HTMLElement>('.tsk-b');
    tsk.classList.remove('open');
    if (btn) btn.setAttribute('aria-expanded', 'false');
    setTimeout(() => { if (menu && !isOpen(tsk)) menu.hidden = true; }, 260);
  };

  let keyed = false;
  doc.addEventListener('keydown', (e) => {
    const t = e.target as Element | null;
    if ((e.key === 'Enter' || e.key === ' ') && t && t.closest && t.closest('.tsk-b')) { keyed = true; return; }
    if (e.key === 'Escape') {
      for (const tsk of openStickers()) { close(tsk); tsk.querySelector<HTMLElement>('.tsk-b')?.focus(); }
      return;
    }
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    const tsk = t && t.closest ? t.closest('.tsk') : null;
    if (!tsk || !isOpen(tsk)) return;
    const list = items(tsk);
    if (!list.length) return;
    e.preventDefault();
    const at = list.indexOf(t as HTMLElement);
    const step = e.key === 'ArrowDown' ? 1 : -1;
    const next = at < 0 ? (step > 0 ? 0 : list.length - 1) : (at + step + list.length) % list.length;
    list[next].focus();
  });

  doc.addEventListener('click', (e) => {
    const t = e.target as Element | null;
    if (!t || !t.closest) return;
    const b = t.closest('.tsk-b');
    if (b) {
      const tsk = b.closest('.tsk');
      if (tsk) {
        if (isOpen(tsk)) close(tsk);
        else open(tsk, keyed || (e as MouseEvent).detail === 0);
      }
      keyed = false;
      return;
    }
    const item = t.closest('.tsk-menu [data-t]');
    if (item) choose(item.getAttribute('data-t') || '', item);
  });

  doc.addEventListener('pointerdown', (e) => {
    const t = e.target as Node | null;
    for (const tsk of openStickers()) if (!t || !tsk.contains(t)) close(tsk);
  }, true);

  doc.addEventListener('focusout', (e) => {
    const tsk = (e.target as Element | null)?.closest?.('.tsk');
    const to = (e as FocusEvent).relatedTarget as Node | null;
    if (tsk && isOpen(tsk) && to && !tsk.contains(to)) close(tsk);
  });

  // Out of the way while reading down the page; back on the way up.
  let lastY = 0;
  let rest: ReturnType<typeof setTimeout> | undefined;
  const floaters = (): Element[] => [...doc.querySelectorAll('.tsk, [data-float]')].filter((el) => !el.closest('.bar'));
  const back = (): void => { for (const el of floaters()) el.classList.remove('away'); };
  window.addEventListener('scroll', () => {
    const y = window.scrollY;
    const dy = y - lastY;
    lastY = y;
    if (openStickers().length || doc.querySelector('.stop')) return;
    if (dy > 4 && y > 240) {
      for (const el of floaters()) el.classList.add('away');
      clearTimeout(rest);
      rest = setTimeout(back, 1400);
    } else if (dy < -4) {
      clearTimeout(rest);
      back();
    }
  }, { passive: true });

  // Other pages and frames change the lights too.
  window.addEventListener('storage', (e) => { if (e.key === KEY || e.key === null) { apply(); sync(); } });
  if (media) {
    const onChange = (): void => sync();
    if (media.addEventListener) media.addEventListener('change', onChange);
    else if ((media as MediaQueryList).addListener) (media as MediaQueryList).addListener(onChange);
  }
  doc.addEventListener('DOMContentLoaded', sync);

  const first = read();
  if (first) root.setAttribute('data-theme', first);
  sync();
})();
