// The desktop pages' menus and radio groups (with desktop.css): a menu opens
// under its button, kept inside the window; the checked item, or else the
// first, takes the focus; the button again, a press outside, Escape (focus
// back to the button) or a resize closes it. A radio group is one tab stop
// whose left and right arrow keys move to the button before or after,
// wrapping round, and choose it.

const EDGE = 8;
const GAP = 6;

export interface MenuOptions {
  /** "start": the menu's left edge at the button's; "end": its right edge at the button's. */
  align?: 'start' | 'end';
  /** Fills the menu before it shows (the font menu reloads the fonts each time). */
  fill?: () => void | Promise<void>;
}

export interface Menu {
  open(): Promise<void>;
  close(refocus?: boolean): void;
  isOpen(): boolean;
}

/** Items that can take the focus, in order. */
function itemsOf(menu: HTMLElement): HTMLElement[] {
  return Array.from(menu.querySelectorAll<HTMLElement>('[role^="menuitem"]')).filter(
    (el) => !el.hidden && !(el as HTMLButtonElement).disabled && el.getAttribute('aria-disabled') !== 'true',
  );
}

/** Puts a menu under its button, 6 pixels below it and at least 8 pixels inside the window. */
export function placeMenu(win: Window, menu: HTMLElement, button: HTMLElement, align: 'start' | 'end' = 'start'): void {
  const r = button.getBoundingClientRect();
  menu.style.left = '0px';
  menu.style.top = '0px';
  menu.style.maxHeight = '';
  const top = r.bottom + GAP;
  const room = win.innerHeight - top - EDGE;
  menu.style.maxHeight = Math.max(96, room) + 'px';
  const w = menu.offsetWidth;
  let left = align === 'end' ? r.right - w : r.left;
  left = Math.min(left, win.innerWidth - EDGE - w);
  left = Math.max(EDGE, left);
  menu.style.left = Math.round(left) + 'px';
  menu.style.top = Math.round(Math.min(top, Math.max(EDGE, win.innerHeight - EDGE - menu.offsetHeight))) + 'px';
}

export function menu(win: Window, button: HTMLElement, el: HTMLElement, opts: MenuOptions = {}): Menu {
  const doc = win.document;
  let shown = false;
  let opening = 0;

  function close(refocus = false): void {
    opening++;
    if (!shown) return;
    shown = false;
    el.hidden = true;
    button.setAttribute('aria-expanded', 'false');
    // The button's tooltip comes back once its menu is closed.
    const rest = button.getAttribute('data-rest-title');
    if (rest !== null) {
      button.title = rest;
      button.removeAttribute('data-rest-title');
    }
    if (refocus) button.focus();
  }

  async function open(): Promise<void> {
    const mine = ++opening;
    if (opts.fill) await opts.fill();
    if (mine !== opening) return;
    shown = true;
    el.hidden = false;
    button.setAttribute('aria-expanded', 'true');
    // A tooltip would cover the menu's first entries while it is open.
    if (button.title) {
      button.setAttribute('data-rest-title', button.title);
      button.removeAttribute('title');
    }
    placeMenu(win, el, button, opts.align);
    const items = itemsOf(el);
    const checked = items.find((i) => i.getAttribute('aria-checked') === 'true');
    (checked ?? items[0])?.focus();
  }

  button.addEventListener('click', () => {
    if (shown) close();
    else void open();
  });

  doc.addEventListener(
    'pointerdown',
    (e) => {
      if (!shown) return;
      const t = e.target as Node | null;
      if (t && (el.contains(t) || button.contains(t))) return;
      close();
    },
    true,
  );

  el.addEventListener('keydown', (e) => {
    if (!shown) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      close(true);
      return;
    }
    if (e.key === 'Tab') {
      close();
      return;
    }
    const items = itemsOf(el);
    if (!items.length) return;
    const at = items.indexOf(doc.activeElement as HTMLElement);
    let next = -1;
    if (e.key === 'ArrowDown') next = at < 0 ? 0 : (at + 1) % items.length;
    else if (e.key === 'ArrowUp') next = at < 0 ? items.length - 1 : (at - 1 + items.length) % items.length;
    else if (e.key === 'Home') next = 0;
    else if (e.key === 'End') next = items.length - 1;
    if (next < 0) return;
    e.preventDefault();
    items[next].focus();
  });

  win.addEventListener('resize', () => close());
  win.addEventListener('blur', () => close());

  return { open, close, isOpen: () => shown };
}

/** The buttons of a radio group. */
function radios(group: HTMLElement): HTMLElement[] {
  return Array.from(group.querySelectorAll<HTMLElement>('[role="radio"]'));
}

/** Checks the button whose `data-value` is the value; it alone is in the tab order. */
export function checkRadio(group: HTMLElement, value: string): void {
  const list = radios(group);
  const hit = list.find((b) => b.dataset.value === value) ?? null;
  for (const b of list) {
    const on = b === hit;
    b.setAttribute('aria-checked', on ? 'true' : 'false');
    b.tabIndex = on || (!hit && b === list[0]) ? 0 : -1;
  }
}

/** Wires a radio group: a click chooses; left and right arrows move (wrapping round) and choose. */
export function radioGroup(group: HTMLElement, choose: (value: string) => void): void {
  group.addEventListener('click', (e) => {
    const b = (e.target as Element | null)?.closest?.('[role="radio"]') as HTMLElement | null;
    if (b && group.contains(b) && b.dataset.value !== undefined) choose(b.dataset.value);
  });
  group.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const list = radios(group);
    if (!list.length) return;
    const at = list.indexOf(e.target as HTMLElement);
    const from = at >= 0 ? at : Math.max(0, list.findIndex((b) => b.getAttribute('aria-checked') === 'true'));
    const step = e.key === 'ArrowRight' ? 1 : -1;
    const next = list[(from + step + list.length) % list.length];
    e.preventDefault();
    next.focus();
    if (next.dataset.value !== undefined) choose(next.dataset.value);
  });
}
