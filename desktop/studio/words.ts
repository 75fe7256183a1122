// The four words: the rail's phases as words in the top bar. They are read from
// the rail's own list and act by pressing its own buttons, so the rail stays the
// one place that knows the steps.
import { el } from '../../studio/toolbar/dom';
import { type KeyStore, readText, writeText } from '../../shared/store-kit/storage';
import type { KernwellApi } from '../../studio/engine/types';

export const COUNTS_KEY = 'kernwell:desktop:counts';

interface Phase {
  name: string;
  steps: { button: HTMLButtonElement; name: string; state: 'done' | 'here' | 'next' }[];
}

/** The rail's phases as the rail shows them. */
export function readPhases(list: HTMLElement | null): Phase[] {
  if (!list) return [];
  return Array.from(list.querySelectorAll<HTMLElement>('.rail-phase')).map((ph) => ({
    name: ph.querySelector('.rail-h')?.textContent ?? '',
    steps: Array.from(ph.querySelectorAll<HTMLButtonElement>('button.rail-step')).map((b) => ({
      button: b,
      name: b.querySelector('.rail-name')?.textContent ?? '',
      state: b.classList.contains('here') ? 'here' : b.classList.contains('done') ? 'done' : 'next',
    })),
  }));
}

export interface Words {
  menuOpen(): boolean;
  /** closes the open menu; with `focus`, its word takes the focus */
  closeMenu(focus: boolean): void;
  owns(t: Node | null): boolean;
}

export function startWords(K: KernwellApi, store: KeyStore | null): Words {
  const doc = document;
  const $ = (id: string): HTMLElement | null => doc.getElementById(id);
  const top = doc.querySelector<HTMLElement>('.st-top');
  const nav = el('nav', 'desk-words');
  nav.id = 'deskWords';
  nav.setAttribute('aria-label', 'Steps');
  const back = el('button', 'btn sm desk-back', 'Back to the drawing');
  back.type = 'button';
  back.id = 'deskBack';
  back.hidden = true;
  const menu = el('div', 'desk-menu card');
  menu.id = 'deskMenu';
  menu.hidden = true;
  menu.setAttribute('role', 'menu');
  let openIndex = -1;
  let words: HTMLButtonElement[] = [];
  let shown = '';

  const where = top?.querySelector('.st-where');
  if (top) {
    if (where) where.after(nav, back);
    else top.append(nav, back);
  }
  doc.body.append(menu);

  const countsShown = (): boolean => readText(store, COUNTS_KEY) === '1';

  function render(): void {
    const phases = readPhases($('railList'));
    const steps = phases.flatMap((p) => p.steps);
    const few = steps.length <= 2;
    doc.documentElement.classList.toggle('desk-fewsteps', few);
    const here = steps.findIndex((s) => s.state === 'here');
    back.hidden = !(few && steps.length === 2 && here === 1);
    if (few) {
      nav.replaceChildren();
      words = [];
      shown = '';
      closeMenu(false);
      return;
    }
    // the rail is drawn again often; the words only when what they say has changed, so a focused word keeps its focus
    const sig = phases.map((ph) => ph.name + ':' + ph.steps.map((s) => s.name + '=' + s.state).join(',')).join('|');
    if (sig === shown && words.length) return;
    shown = sig;
    words = phases.map((ph, i) => {
      const cur = ph.steps.find((s) => s.state === 'here');
      const b = el('button', 'desk-word' + (cur ? ' cur' : ''));
      b.type = 'button';
      b.dataset.word = String(i);
      b.setAttribute('aria-haspopup', 'menu');
      b.setAttribute('aria-expanded', String(i === openIndex));
      b.append(el(cur ? 'b' : 'span', 'desk-word-t', ph.name));
      if (cur && cur.name.toLowerCase() !== ph.name.toLowerCase()) b.append(el('span', 'desk-word-step', cur.name));
      b.addEventListener('click', () => (openIndex === i ? closeMenu(false) : openMenu(i)));
      return b;
    });
    nav.replaceChildren(...words);
    if (openIndex >= 0) {
      if (openIndex < phases.length) fillMenu(phases[openIndex]);
      else closeMenu(false);
    }
  }

  function fillMenu(ph: Phase): void {
    const items: HTMLElement[] = [];
    for (const s of ph.steps) {
      const b = el('button', 'desk-menu-step ' + s.state);
      b.type = 'button';
      b.setAttribute('role', 'menuitem');
      b.append(el('span', 'desk-menu-name', s.name));
      if (s.state !== 'next') b.append(el('span', 'desk-menu-mark', s.state === 'done' ? 'done' : 'here'));
      b.addEventListener('click', () => {
        closeMenu(false);
        s.button.click();
      });
      items.push(b);
    }
    const foot = el('div', 'desk-menu-foot');
    if (countsShown()) {
      const c = K.counts();
      const est = $('railEst')?.textContent ?? '';
      const p = el('p', 'desk-menu-counts muted', (est ? est + ' · ' : '') + `${c.drawn + c.built} of ${c.total} letters, ${c.todo} to draw`);
      foot.append(p);
    }
    const mkBtn = (text: string, run: () => void): HTMLButtonElement => {
      const b = el('button', 'btn sm ghost', text);
      b.type = 'button';
      b.setAttribute('role', 'menuitem');
      b.addEventListener('click', run);
      foot.append(b);
      return b;
    };
    mkBtn(countsShown() ? 'Hide the time and the counts' : 'Show the time and the counts', () => {
      writeText(store, COUNTS_KEY, countsShown() ? '0' : '1');
      fillMenu(ph);
    }).id = 'deskCounts';
    mkBtn('Change mode', () => {
      closeMenu(false);
      $('changeMode')?.click();
    });
    mkBtn('The full list of steps', () => {
      closeMenu(false);
      $('railBtn')?.click();
    });
    if ($('lessonsBtn')) {
      mkBtn('Lessons', () => {
        closeMenu(false);
        $('lessonsBtn')?.click();
      }).id = 'deskLessons';
    }
    menu.replaceChildren(...items, foot);
  }

  function openMenu(i: number): void {
    const phases = readPhases($('railList'));
    if (!phases[i]) return;
    openIndex = i;
    fillMenu(phases[i]);
    menu.hidden = false;
    words.forEach((w, k) => w.setAttribute('aria-expanded', String(k === i)));
    const r = words[i]?.getBoundingClientRect();
    if (r) {
      const w = menu.offsetWidth || 280;
      menu.style.left = Math.round(Math.max(8, Math.min(window.innerWidth - w - 8, r.left))) + 'px';
      menu.style.top = Math.round(r.bottom + 6) + 'px';
    }
    menu.querySelector<HTMLElement>('.desk-menu-step.here, .desk-menu-step')?.focus();
  }

  function closeMenu(focus: boolean): void {
    if (openIndex < 0) return;
    const i = openIndex;
    openIndex = -1;
    menu.hidden = true;
    words.forEach((w) => w.setAttribute('aria-expanded', 'false'));
    if (focus) words[i]?.focus();
  }

  back.addEventListener('click', () => {
    const steps = readPhases($('railList')).flatMap((p) => p.steps);
    const drawing = steps.find((s) => s.button.dataset.step === '4') ?? steps[0];
    drawing?.button.click();
  });

  // A press anywhere else closes the menu.
  doc.addEventListener('pointerdown', (e) => {
    const t = e.target as Node | null;
    if (openIndex >= 0 && t && !menu.contains(t) && !nav.contains(t)) closeMenu(false);
  }, true);

  const list = $('railList');
  if (list && typeof MutationObserver === 'function') new MutationObserver(render).observe(list, { childList: true, subtree: true, attributes: true, attributeFilter: ['class'] });
  render();

  return {
    menuOpen: () => openIndex >= 0,
    closeMenu,
    owns: (t) => !!t && (menu.contains(t) || nav.contains(t) || back.contains(t)),
  };
}
