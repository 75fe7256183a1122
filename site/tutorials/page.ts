// The tutorials page: every lesson as a card with a search as you type and a
// chip per kind, the lessons already in the ledger marked, and the type
// families one at a time, each "Rag" set in the family's own open font.
import '../../shared/tour/index';
import { readLedger } from '../../shared/tour/ledger';
import { CARDS, FAMILIES, FAM_SEEN_KEY, KINDS, addSeen, countText, doneText, ledgerLine, shows, wrapIndex } from './cards';
import type { PimOpenFontsApi } from '../../shared/openfonts/types';

const doc = document;
const win = window as Window & { PimOpenFonts?: PimOpenFontsApi; PimTours?: { href(id: string): string } };
const $ = <T extends HTMLElement = HTMLElement>(id: string): T | null => doc.getElementById(id) as T | null;

function local(): Storage | null {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}

function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, text?: string): HTMLElementTagNameMap[K] {
  const e = doc.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

// ---- the lessons ----

function startLessons(): void {
  const list = $('tuList');
  const search = $<HTMLInputElement>('tuSearch');
  const kinds = $('tuKinds');
  const count = $('tuCount');
  const none = $('tuNone');
  if (!list || !search || !kinds || !count || !none) return;
  let kind = 'all';

  const rows = CARDS.map((c) => {
    const li = el('li', 'card pl-card tu-card');
    li.dataset.lesson = c.id;
    li.dataset.kind = c.kind;
    const a = el('a', 'tu-go');
    a.href = win.PimTours?.href(c.id) || '/' + c.id;
    a.append(el('h3', '', c.name));
    li.append(a, el('p', 'muted', c.summary));
    const meta = el('p', 'tu-meta');
    meta.append(el('span', 'chip', KINDS.find(([k]) => k === c.kind)?.[1] ?? c.kind), el('span', 'chip', c.level), el('span', 'muted', c.steps + ' steps'));
    li.append(meta);
    return { c, li, meta };
  });
  list.replaceChildren(...rows.map((r) => r.li));

  const marks = (): void => {
    const ledger = readLedger(local());
    for (const r of rows) {
      r.meta.querySelector('.tu-done')?.remove();
      const e = Object.prototype.hasOwnProperty.call(ledger, r.c.id) ? ledger[r.c.id] : null;
      r.li.classList.toggle('done', !!e);
      if (e) r.meta.append(el('span', 'chip good tu-done', doneText(e.at)));
    }
    const line = $('tuLedger');
    if (line) line.textContent = ledgerLine(ledger);
  };

  const chips = KINDS.map(([k, label]) => {
    const b = el('button', 'chip', label);
    b.type = 'button';
    b.dataset.kind = k;
    b.setAttribute('aria-pressed', String(k === kind));
    b.addEventListener('click', () => {
      kind = k;
      for (const o of chips) o.setAttribute('aria-pressed', String(o === b));
      filter();
    });
    return b;
  });
  kinds.replaceChildren(...chips);

  const filter = (): void => {
    let n = 0;
    for (const r of rows) {
      const on = shows(r.c, kind, search.value);
      r.li.hidden = !on;
      if (on) n++;
    }
    count.textContent = countText(n);
    none.hidden = n > 0;
  };

  search.addEventListener('input', filter);
  search.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || !search.value) return;
    e.preventDefault();
    e.stopPropagation();
    search.value = '';
    filter();
  });
  try {
    const q = new URLSearchParams(win.location.search).get('q');
    if (q) search.value = q.slice(0, 200);
  } catch {
    /* no address to read */
  }
  marks();
  filter();
  win.addEventListener('storage', (e) => { if (e.key === null || e.key === 'kernwell:ledger') marks(); });
}

// ---- the type families ----

/** After this long without its face the specimen says it stands in another. */
const FACE_WAIT_MS = 2500;

function startFamilies(): void {
  const box = $('tuFam');
  const rag = $('tuRag');
  if (!box || !rag) return;
  let i = 0;
  let near = false;
  let shown = -1;

  const dots = FAMILIES.map((f, k) => {
    const b = el('button', 'tu-dot');
    b.type = 'button';
    b.setAttribute('aria-label', f.name);
    b.addEventListener('click', () => show(k));
    return b;
  });
  $('tuDots')?.replaceChildren(...dots);

  const face = (k: number): void => {
    const f = FAMILIES[k];
    const note = $('tuFamFace');
    rag.style.fontFamily = `"${f.font}", var(--font-display, serif)`;
    if (note) note.textContent = 'Set in ' + f.font + '.';
    box.dataset.face = 'loading';
    const fonts = win.PimOpenFonts;
    const wait = new Promise<boolean>((res) => win.setTimeout(() => res(false), FACE_WAIT_MS));
    const load = fonts ? fonts.load(f.font, 400) : Promise.resolve(false);
    void Promise.race([load, wait]).then((ok) => {
      if (shown !== k) return;
      box.dataset.face = ok ? 'ready' : 'stand-in';
      if (!ok && note) note.textContent = f.font + ' did not load, so this is a stand-in face.';
    });
  };

  const show = (k: number): void => {
    i = k;
    shown = k;
    const f = FAMILIES[k];
    box.dataset.family = f.id;
    const set = (id: string, t: string): void => { const e = $(id); if (e) e.textContent = t; };
    set('tuFamName', f.name);
    set('tuFamEra', f.era);
    set('tuFamStory', f.story);
    set('tuFamUse', f.use);
    set('tuFamPos', k + 1 + ' of ' + FAMILIES.length);
    const m = $<HTMLMeterElement>('tuContrast');
    if (m) {
      m.value = f.contrast;
      m.textContent = f.contrast + ' of 100';
    }
    dots.forEach((d, n) => d.setAttribute('aria-current', String(n === k)));
    if (near) face(k);
    const store = local();
    try {
      store?.setItem(FAM_SEEN_KEY, JSON.stringify(addSeen(store.getItem(FAM_SEEN_KEY), f.id)));
    } catch {
      /* the family still shows */
    }
  };

  $('tuPrev')?.addEventListener('click', () => show(wrapIndex(i, -1)));
  $('tuNext')?.addEventListener('click', () => show(wrapIndex(i, 1)));
  box.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    if ((e.target as HTMLElement).closest('input, textarea')) return;
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      e.preventDefault();
      show(wrapIndex(i, e.key === 'ArrowLeft' ? -1 : 1));
    }
  });
  show(0);

  // The faces load only once the row is near the screen
  const wake = (): void => {
    if (near) return;
    near = true;
    face(i);
  };
  if ('IntersectionObserver' in win) {
    const io = new IntersectionObserver((es) => {
      if (es.some((e) => e.isIntersecting)) {
        io.disconnect();
        wake();
      }
    }, { rootMargin: '400px 0px' });
    io.observe(box);
  } else wake();
}

startLessons();
startFamilies();
