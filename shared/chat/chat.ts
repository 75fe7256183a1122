// Pim's chat on the page: the floating button and its panel, his answers and
// their chips, Rest and Off (followed on every open page through the storage
// event), the peeks on a few pages and the studio's tips beside the pad.
import { NOT_HERE, NEXT_DRAWN, NEXT_NONE, MOTION_TEXT, PROOF_TEXT, QUESTION_MAX, VERSIONS_TEXT, answer, pageName, studioGreeting, type Chip, type Counts, type StudioAct } from './rules';
import { isShown, onShownChange } from '../shown/shown';
import { draw as drawPim, type PimPose } from '../rig/rig';

export const MUTED_KEY = 'kernwell:pim-muted';
export const OFF_KEY = 'kernwell:pim-off';
export const PEEK_KEY = 'kernwell:peek:';
export const THINK_MS = 380;
export const FOLLOW_MS = 450;
export const PEEK_AFTER_MS = 8000;
export const PEEK_FOR_MS = 9000;
export const FOCUS_MS = 30;

export const PEEKS: Readonly<Record<string, string>> = {
  animation: 'Motion is timing. Timing is a kind of spacing.',
  marketplace: 'Every font here was drawn by a hand. Ask me about the licenses.',
  licenses: 'Ten licenses, in plain words. Ask me which one you need.',
  pricing: 'Everything you need to finish a font is free.',
  fonts: 'What is saved can be returned to.',
};

export const STUDIO_TIPS = [
  'The pen does not hurry. Neither should you.',
  'Round letters dip a hair past the lines, so they look the same size as flat ones.',
  'Your x-height wandered. Choose one and keep it.',
  'Close is not the same as done. Once more, slower.',
  'Same pen, same width, every letter. That is the whole secret.',
  'Set it beside the last letter. Do they look like family?',
  'A wobbly line drawn every day becomes a straight one.',
] as const;
const DRAW_STEP = 4;

interface Engine {
  go?(step: number): void;
  counts?(): Counts;
  drawNext?(): boolean;
  step?(): number;
  drawingCp?(): number;
}
type ChatWindow = Window & {
  KERNWELL?: Engine;
  KERNWELL_MOTION?: () => void;
  PimStickers?: { flag(name: string, v?: unknown): boolean; bump(name: string, by?: number): number };
};

function store(kind: 'localStorage' | 'sessionStorage', win: Window): Storage | null {
  try {
    return win[kind];
  } catch {
    return null;
  }
}
function read(s: Storage | null, key: string): string | null {
  try {
    return s ? s.getItem(key) : null;
  } catch {
    return null;
  }
}
function write(s: Storage | null, key: string, value: string): void {
  try {
    s?.setItem(key, value);
  } catch {
    /* he still changes on this page */
  }
}

/** The geometry of a peek beside its anchor: at most 280 px wide, 16 px inside the window, top at least 72 px down. */
export function peekBox(anchor: { left: number; top: number; bottom: number; right: number }, view: { width: number; height: number }, height: number): { left: number; top: number; width: number } {
  const width = Math.min(280, Math.max(0, view.width - 32));
  const left = Math.min(Math.max(16, anchor.right - width), Math.max(16, view.width - 16 - width));
  let top = anchor.top - 12 - height;
  if (top < 72) top = anchor.bottom + 12;
  top = Math.max(72, Math.min(top, view.height - 16 - height));
  return { left, top, width };
}

export interface Chat {
  ask(q: string): void;
  open(): void;
  close(returnFocus?: boolean): void;
  peek(text: string, anchor?: Element | null): boolean;
}

export function startChat(win: ChatWindow = window as ChatWindow): Chat {
  const doc = win.document;
  const root = doc.documentElement;
  const local = store('localStorage', win);
  const session = store('sessionStorage', win);
  const page = pageName(win.location.pathname);
  const studio = page === 'studio';
  const desktop = (): boolean => root.getAttribute('data-shell') === 'desktop';
  const reduced = (): boolean => {
    try {
      return win.matchMedia('(prefers-reduced-motion: reduce)').matches;
    } catch {
      return false;
    }
  };
  const muted = (): boolean => read(local, MUTED_KEY) === '1';
  const off = (): boolean => read(local, OFF_KEY) === '1';
  let praise = 0;

  const make = <K extends keyof HTMLElementTagNameMap>(tag: K, id: string, cls: string, parent: Element): HTMLElementTagNameMap[K] => {
    const have = id ? doc.getElementById(id) : null;
    if (have) return have as HTMLElementTagNameMap[K];
    const e = doc.createElement(tag);
    if (id) e.id = id;
    if (cls) e.className = cls;
    parent.append(e);
    return e;
  };

  // ---- the elements (made when the page has none) ----
  const box = make('div', 'tchat', 'tchat', doc.body);
  if (studio) box.dataset.ctx = 'studio';
  const bar = studio ? doc.querySelector('header.st-top') : null;
  const fab = make('button', 'tchatFab', 'tchat-fab', bar ?? box);
  fab.type = 'button';
  if (bar) fab.classList.add('inbar');
  // His pictures come from the rig: the button's face, the peek's and the panel's
  const ownFab = !fab.childNodes.length;
  if (ownFab) {
    const t = doc.createElement('span');
    t.className = 'tchat-fab-t';
    t.textContent = 'Pim';
    drawPim(fab, 'idle', { frame: 'head' });
    fab.append(t);
  }
  fab.setAttribute('aria-label', 'Ask Pim');
  fab.setAttribute('aria-controls', 'tchatPanel');
  fab.setAttribute('aria-expanded', 'false');
  const hush = studio ? make('button', 'tchatHush', 'btn sm ghost tchat-hush', bar ?? box) : null;
  if (hush) {
    hush.type = 'button';
    if (bar && fab.nextElementSibling !== hush) fab.after(hush);
  }
  const peekEl = make('div', 'tchatPeek', 'tchat-peek', box);
  peekEl.hidden = true;
  peekEl.setAttribute('role', 'status');
  let peekOpen = peekEl.querySelector<HTMLButtonElement>('.tchat-open');
  if (!peekOpen) {
    peekOpen = doc.createElement('button');
    peekOpen.type = 'button';
    peekOpen.className = 'tchat-open';
    const x = doc.createElement('button');
    x.type = 'button';
    x.className = 'tchat-x';
    x.setAttribute('aria-label', 'Close');
    x.textContent = '\u00d7';
    const pic = doc.createElement('span');
    pic.className = 'tchat-peek-pim';
    drawPim(pic, 'peeking', { frame: 'tight' });
    peekEl.append(pic, peekOpen, x);
  }
  const scrim = make('div', 'tchatScrim', 'tchat-scrim', box);
  scrim.hidden = true;
  const panel = make('section', 'tchatPanel', 'tchat-panel card', box);
  panel.hidden = true;
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', 'Pim');
  if (!panel.childNodes.length) {
    const head = doc.createElement('div');
    head.className = 'tchat-head';
    const face = doc.createElement('span');
    face.className = 'tchat-face';
    drawPim(face, 'idle', { frame: 'head' });
    const name = doc.createElement('b');
    name.textContent = 'Pim';
    head.append(face, name);
    panel.append(head);
  }
  const head = panel.querySelector('.tchat-head') ?? panel;
  const mute = make('button', 'tchatMute', 'btn sm ghost', head);
  mute.type = 'button';
  const closeBtn = make('button', 'tchatClose', 'btn sm icon ghost tchat-close', head);
  closeBtn.type = 'button';
  closeBtn.setAttribute('aria-label', 'Close');
  if (!closeBtn.textContent) closeBtn.textContent = '\u00d7';
  const log = make('div', 'tchatLog', 'tchat-log', panel);
  log.setAttribute('aria-live', 'polite');
  const form = make('form', 'tchatForm', 'tchat-form', panel);
  const input = make('input', 'tchatIn', 'input', form);
  input.type = 'text';
  input.maxLength = QUESTION_MAX;
  input.autocomplete = 'off';
  input.setAttribute('aria-label', 'Ask Pim');
  input.placeholder = 'Ask Pim';
  if (!form.querySelector('button')) {
    const send = doc.createElement('button');
    send.type = 'submit';
    send.className = 'btn sm ink';
    send.textContent = 'Ask';
    form.append(send);
  }

  // The pose of his pictures in the button and the panel: resting, answering while the panel is open, else idle
  const faces = (): Element[] => [...(ownFab ? [fab] : []), ...panel.querySelectorAll('.tchat-face')];
  const pose = (): void => {
    const p: PimPose = muted() ? 'resting' : panel.hidden ? 'idle' : 'answering';
    for (const f of faces()) {
      const pic = f.querySelector(':scope > svg.pim-pic');
      if (pic && pic.getAttribute('data-pose') !== p) drawPim(f, p, { frame: 'head' });
    }
  };

  // ---- the log ----
  const counts = (): Counts | null => {
    try {
      const c = win.KERNWELL?.counts?.();
      return c && Number.isFinite(c.total) && Number.isFinite(c.todo) ? c : null;
    } catch {
      return null;
    }
  };
  const scrollDown = (): void => { log.scrollTop = log.scrollHeight; };
  const line = (who: 'me' | 'pim', text: string): HTMLElement => {
    const p = doc.createElement('div');
    p.className = 'tchat-msg ' + who;
    const t = doc.createElement('p');
    t.textContent = text;
    p.append(t);
    log.append(p);
    scrollDown();
    return p;
  };
  const follow = (href: string): void => {
    // A connected link's click, so the application routes it to its tab
    const a = doc.createElement('a');
    a.href = href;
    a.hidden = true;
    doc.body.append(a);
    a.click();
    a.remove();
  };
  const runAct = (r: StudioAct): string => {
    const k = win.KERNWELL;
    try {
      switch (r.act) {
        case 'go':
          if (!k?.go) return NOT_HERE;
          k.go(r.step);
          return r.text;
        case 'next':
          if (!k?.drawNext || !k.go) return NOT_HERE;
          if (!k.drawNext()) return NEXT_NONE;
          k.go(DRAW_STEP);
          return NEXT_DRAWN;
        case 'proof': {
          const b = doc.getElementById('proofBtn');
          if (!b) return NOT_HERE;
          close(false);
          b.click();
          return PROOF_TEXT;
        }
        case 'versions': {
          const name = doc.getElementById('verName') as HTMLInputElement | null;
          if (!name) return NOT_HERE;
          if (!win.matchMedia('(min-width: 1000px)').matches && !doc.body.classList.contains('rail-open')) doc.getElementById('railBtn')?.click();
          const sec = doc.getElementById('versions');
          if (sec) sec.hidden = false;
          close(false);
          name.scrollIntoView({ block: 'center' });
          name.focus();
          return VERSIONS_TEXT;
        }
        case 'mode': {
          const b = doc.getElementById('changeMode');
          if (!b) return NOT_HERE;
          close(false);
          b.click();
          return r.text;
        }
        case 'motion':
          if (typeof win.KERNWELL_MOTION !== 'function') return NOT_HERE;
          close(false);
          win.KERNWELL_MOTION();
          return MOTION_TEXT;
      }
    } catch {
      return NOT_HERE;
    }
    return NOT_HERE;
  };
  const chipRow = (chips: Chip[]): HTMLElement | null => {
    if (!chips.length) return null;
    const row = doc.createElement('div');
    row.className = 'tchat-chips';
    for (const c of chips) {
      if (c.href && !c.line) {
        const a = doc.createElement('a');
        a.className = 'chip';
        a.href = c.href;
        a.textContent = c.label;
        row.append(a);
        continue;
      }
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = 'chip';
      b.textContent = c.label;
      b.addEventListener('click', () => {
        if (b.disabled || row.dataset.used) return;
        row.dataset.used = '1';
        for (const o of row.querySelectorAll('button')) if (o !== b) o.disabled = true;
        b.disabled = true;
        b.setAttribute('aria-pressed', 'true');
        if (c.say) return ask(c.say, c.label);
        line('me', c.label);
        if (c.href) {
          say(c.line ?? '', []);
          const go = (): void => follow(c.href!);
          if (reduced()) go();
          else win.setTimeout(go, FOLLOW_MS);
        } else if (c.run) say(runAct(c.run), []);
      });
      row.append(b);
    }
    return row;
  };
  const say = (text: string, chips: Chip[]): void => {
    const msg = line('pim', '\u2026');
    msg.classList.add('thinking');
    msg.firstElementChild!.setAttribute('aria-hidden', 'true');
    const done = (): void => {
      msg.classList.remove('thinking');
      const t = msg.firstElementChild!;
      t.removeAttribute('aria-hidden');
      t.textContent = text;
      const row = chipRow(chips);
      if (row) msg.append(row);
      scrollDown();
    };
    if (reduced()) done();
    else win.setTimeout(done, THINK_MS);
  };
  const ask = (raw: string, shown?: string): void => {
    const q = String(raw ?? '').slice(0, QUESTION_MAX).trim();
    if (!q) return;
    line('me', shown ?? q);
    const a = answer(q, { studio, page, desktop: desktop(), counts: counts(), praise });
    if (a.rule === 'praise') praise++;
    try {
      win.PimStickers?.flag('pim');
      win.PimStickers?.bump('pimN');
    } catch {
      /* the answer still comes */
    }
    say(a.text, a.chips);
  };

  // ---- opening and closing ----
  const isOpen = (): boolean => !panel.hidden;
  const open = (): void => {
    if (off()) return;
    hidePeek();
    panel.hidden = false;
    scrim.hidden = false;
    box.classList.add('open');
    fab.setAttribute('aria-expanded', 'true');
    pose();
    if (!log.childElementCount) {
      if (studio) say(studioGreeting(counts()), answer('hello', { studio, page, desktop: desktop(), counts: counts(), praise }).chips);
      else say('I am Pim. I keep the practa. Ask me how anything here works, or ask me to fetch a page.', answer('hello', { studio, page, desktop: desktop(), counts: null, praise }).chips);
    }
    win.setTimeout(() => { if (isOpen()) input.focus(); }, FOCUS_MS);
  };
  const close = (returnFocus = true): void => {
    if (!isOpen()) return;
    panel.hidden = true;
    scrim.hidden = true;
    box.classList.remove('open');
    fab.setAttribute('aria-expanded', 'false');
    pose();
    if (returnFocus) fab.focus();
  };
  fab.addEventListener('click', () => (isOpen() ? close() : open()));
  closeBtn.addEventListener('click', () => close(false));
  scrim.addEventListener('click', () => close(false));
  doc.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && isOpen()) {
      e.preventDefault();
      close();
    }
  });
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    const q = input.value;
    input.value = '';
    ask(q);
  });

  // ---- peeks ----
  let peekTimer = 0;
  function hidePeek(): void {
    peekEl.hidden = true;
    win.clearTimeout(peekTimer);
  }
  const peek = (text: string, anchor?: Element | null): boolean => {
    if (off() || muted() || isOpen() || !isShown(win)) return false;
    peekOpen!.textContent = text;
    peekEl.hidden = false;
    // its width first, so the height measured is the height it will have
    peekEl.style.maxWidth = Math.min(280, Math.max(0, win.innerWidth - 32)) + 'px';
    const a = (anchor && anchor.getClientRects().length ? anchor : fab).getBoundingClientRect();
    const g = peekBox(a, { width: win.innerWidth, height: win.innerHeight }, peekEl.offsetHeight || 60);
    peekEl.style.left = g.left + 'px';
    peekEl.style.top = g.top + 'px';
    peekEl.style.maxWidth = g.width + 'px';
    win.clearTimeout(peekTimer);
    peekTimer = win.setTimeout(hidePeek, PEEK_FOR_MS);
    return true;
  };
  peekOpen.addEventListener('click', () => { hidePeek(); open(); });
  peekEl.querySelector('.tchat-x')?.addEventListener('click', hidePeek);

  const pageLine = PEEKS[page];
  if (pageLine && !studio) {
    win.setTimeout(() => {
      const key = PEEK_KEY + page;
      if (read(session, key) === '1') return;
      const tryPeek = (): boolean => {
        if (!peek(pageLine)) return false;
        write(session, key, '1');
        return true;
      };
      if (tryPeek() || muted() || off()) return;
      // Not shown now: the line waits until the page is shown again
      const stop = onShownChange((shown) => { if (shown && tryPeek()) stop(); }, win);
    }, PEEK_AFTER_MS);
  }

  // ---- rest and off ----
  const switches = (): HTMLElement[] => [...doc.querySelectorAll<HTMLElement>('[data-pim-switch]')];
  const paint = (): void => {
    const isOff = off();
    const isMuted = muted();
    box.hidden = isOff;
    fab.hidden = isOff;
    if (hush) hush.hidden = isOff;
    root.classList.toggle('pim-off', isOff);
    if (isOff) {
      close(false);
      hidePeek();
    }
    if (isMuted) hidePeek();
    for (const b of [mute, hush]) {
      if (!b) continue;
      b.setAttribute('aria-pressed', String(isMuted));
    }
    mute.textContent = isMuted ? 'Wake' : 'Rest';
    pose();
    if (hush) {
      hush.textContent = isMuted ? 'Wake Pim' : 'Rest Pim';
      hush.title = isMuted ? 'Pim is resting. Wake him.' : 'Let Pim rest. He answers only when you ask.';
    }
    for (const s of switches()) {
      s.hidden = false;
      s.setAttribute('aria-pressed', String(!isOff));
      const st = s.querySelector('[data-pim-state]');
      if (st) st.textContent = isOff ? 'off' : 'on';
    }
  };
  const toggleRest = (): void => {
    const now = !muted();
    write(local, MUTED_KEY, now ? '1' : '0');
    paint();
  };
  mute.addEventListener('click', () => {
    toggleRest();
    say(muted() ? 'I will rest. Open me when you need me.' : 'I am here. Briefly.', []);
  });
  hush?.addEventListener('click', toggleRest);
  doc.addEventListener('click', (e) => {
    const s = (e.target as Element | null)?.closest?.('[data-pim-switch]');
    if (!s) return;
    write(local, OFF_KEY, off() ? '0' : '1');
    paint();
  });
  win.addEventListener('storage', (e) => {
    if (e.key === null || e.key === OFF_KEY || e.key === MUTED_KEY) paint();
  });
  paint();

  // ---- the studio's tips ----
  if (studio) {
    let last: number | null = null;
    let seen = 0;
    let next = 0;
    const look = (): void => {
      const k = win.KERNWELL;
      let step = -1;
      let cp = -1;
      try {
        step = Number(k?.step?.());
        cp = Number(k?.drawingCp?.());
      } catch {
        return;
      }
      if (step !== DRAW_STEP) {
        last = null;
        return;
      }
      if (!Number.isFinite(cp) || cp === last) return;
      last = cp;
      seen++;
      if (seen % 6 !== 0) return;
      if (muted() || off() || !isShown(win)) return;
      if (peek(STUDIO_TIPS[next % STUDIO_TIPS.length], doc.getElementById('canvasBox'))) next++;
    };
    doc.addEventListener('kernwell:step', look);
    doc.addEventListener('kernwell:saved', () => win.setTimeout(look, 300));
  }

  return { ask, open, close, peek };
}
