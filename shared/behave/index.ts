// The site behaviour script, run by every site page (the site frame brings
// it): the header that slides away while reading and its menus, the reading
// time other pages count for the daily edition, the sign-in hand-off, the
// values page's dimming, and the shared effects (the price guide, previews,
// writing ink, the drawing pad and the tab icon) wherever a page marks them.
// It also brings faces drawn in type (`PimAvatar`) before any page script runs,
// so every page that shows a person (a race room, the profile) can draw them and
// open the face maker.
import '../avatar/install';
import { headerStart, headerStep, type HeaderState } from './header-state';
import { onShownChange } from '../shown/shown';
import { startCalc } from './calc';
import { startPreview } from './preview';
import { startTabIcon } from './icon';
import { startPad } from './pad';
import { drawIn, drawSvg, layout, startInk, view } from './ink';

const doc = document;
const root = doc.documentElement;

/** The page's name, for the tests and the tab label (a page's own script may set its own). */
root.dataset.page ||= location.pathname.replace(/^.*\//, '').replace(/\.html$/, '') || 'page';

const inApp = (): boolean => root.getAttribute('data-shell') === 'desktop';

// ---- the header ----

export function startHeader(hdr: HTMLElement): void {
  const nav = hdr.querySelector<HTMLElement>('nav');
  const btn = hdr.querySelector<HTMLButtonElement>('.hdr-menu');
  let state: HeaderState = headerStart(scrollY);
  let hovered = false;
  const fine = matchMedia('(hover: hover) and (pointer: fine)');

  const closePlaces = (except?: Element | null): void => {
    hdr.querySelectorAll('.hdr-pl.open').forEach((p) => { if (p !== except) p.classList.remove('open'); });
  };
  const sheetOpen = (): boolean => !!nav?.classList.contains('open');
  const pinned = (): boolean => {
    for (const el of doc.querySelectorAll('.story.live, .md.live')) {
      const r = el.getBoundingClientRect();
      if (r.top <= 80 && r.bottom > 0) return true;
    }
    return false;
  };
  const stays = (): boolean => sheetOpen() || (hovered && fine.matches) || !!hdr.querySelector(':focus-visible') || pinned();
  const paint = (): void => {
    hdr.classList.toggle('flat', state.flat);
    hdr.classList.toggle('away', state.away);
    root.classList.toggle('hdr-away', state.away);
  };
  const onScroll = (): void => {
    const wasAway = state.away;
    // A header that is not shown (home's places hide it) never slides away
    state = headerStep(state, Math.max(0, scrollY), stays() || hdr.getClientRects().length === 0);
    if (state.away && !wasAway) closePlaces();
    paint();
  };
  addEventListener('scroll', onScroll, { passive: true });
  hdr.addEventListener('pointerenter', (e) => { if (e.pointerType === 'mouse') hovered = true; });
  hdr.addEventListener('pointerleave', () => { hovered = false; });
  hdr.addEventListener('focusin', () => {
    if (!state.away) return;
    state = { ...state, away: false, run: 0 };
    paint();
  });
  paint();

  // The menu sheet
  const setSheet = (open: boolean): void => {
    if (!nav || !btn) return;
    nav.classList.toggle('open', open);
    root.classList.toggle('nav-open', open);
    btn.setAttribute('aria-expanded', String(open));
    if (open && state.away) { state = { ...state, away: false, run: 0 }; paint(); }
  };
  btn?.addEventListener('click', () => {
    const open = !sheetOpen();
    setSheet(open);
    if (open) nav?.querySelector<HTMLElement>('a')?.focus({ preventScroll: true });
  });
  nav?.addEventListener('click', (e) => {
    const a = (e.target as Element | null)?.closest('a');
    if (a && !touchOpened(a, e)) setSheet(false);
  });
  doc.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    if (sheetOpen()) { setSheet(false); btn?.focus(); return; }
    const open = hdr.querySelector('.hdr-pl.open');
    if (open) { open.classList.remove('open'); open.querySelector<HTMLElement>('.hdr-place')?.focus(); }
  });
  doc.addEventListener('pointerdown', (e) => {
    const t = e.target as Node | null;
    if (!t) return;
    if (sheetOpen() && !hdr.contains(t)) setSheet(false);
    const pl = (t as Element).closest?.('.hdr-pl') ?? null;
    closePlaces(pl);
  }, true);
  const wide = matchMedia('(min-width: 1181px)');
  wide.addEventListener('change', () => { if (wide.matches) setSheet(false); });

  // The places menus: on a wide window, a first tap from a touch screen opens
  // the menu instead of following the link.
  let lastPointer = '';
  hdr.addEventListener('pointerdown', (e) => { lastPointer = e.pointerType; }, true);
  function touchOpened(a: Element, e: Event): boolean {
    if (!a.classList.contains('hdr-place') || lastPointer !== 'touch' || !wide.matches) return false;
    const pl = a.closest('.hdr-pl');
    if (!pl || pl.classList.contains('open')) return false;
    e.preventDefault();
    closePlaces(pl);
    pl.classList.add('open');
    return true;
  }
}

// ---- reading time ----

export const AWAY_KEY = 'kernwell:away';

/** Adds the whole seconds a page was shown to "kernwell:away". */
export function addAway(seconds: number): void {
  const s = Math.floor(seconds);
  if (!(s > 0)) return;
  try {
    const was = Number(localStorage.getItem(AWAY_KEY));
    localStorage.setItem(AWAY_KEY, String((Number.isFinite(was) && was > 0 ? Math.floor(was) : 0) + s));
  } catch { /* storage off: nothing counted */ }
}

export function startReadingTime(now: () => number = () => performance.now()): void {
  let since: number | null = null;
  const settle = (): void => {
    if (since === null) return;
    addAway((now() - since) / 1000);
    since = null;
  };
  const update = (shown: boolean): void => {
    if (shown && since === null) since = now();
    else if (!shown) settle();
  };
  onShownChange(update);
  addEventListener('pagehide', settle);
  addEventListener('pageshow', () => update(true));
  update(doc.visibilityState === 'visible');
}

// ---- the sign-in hand-off ----

/** Back from an outside sign-in on a page that signs nobody in: the fragment goes to the sign-up page. */
export function handOff(): void {
  if (inApp() || doc.querySelector('[data-signs-in]')) return;
  const h = location.hash;
  if (!/^#.*\b(access_token|error_description)=/.test(h)) return;
  if (/\/signup\.html$/.test(location.pathname)) return;
  location.replace('/signup.html' + h);
}

// ---- the values page's dimming ----

/** Elements marked `data-dim` dim but for the one nearest the window's middle; all light up at the end. */
export function startDimming(): void {
  const items = [...doc.querySelectorAll<HTMLElement>('[data-dim]')];
  if (!items.length) return;
  let queued = false;
  const run = (): void => {
    queued = false;
    const mid = innerHeight / 2;
    const last = items[items.length - 1].getBoundingClientRect();
    const all = last.bottom <= innerHeight * 0.85;
    let best = -1;
    let bestD = Infinity;
    items.forEach((el, i) => {
      const r = el.getBoundingClientRect();
      const d = Math.abs((r.top + r.bottom) / 2 - mid);
      if (d < bestD) { bestD = d; best = i; }
    });
    items.forEach((el, i) => el.classList.toggle('dim', !all && i !== best));
  };
  const queue = (): void => { if (!queued) { queued = true; requestAnimationFrame(run); } };
  addEventListener('scroll', queue, { passive: true });
  addEventListener('resize', queue);
  run();
}

function start(): void {
  doc.querySelectorAll<HTMLElement>('.hdr').forEach(startHeader);
  doc.querySelectorAll<HTMLElement>('[data-calc]').forEach(startCalc);
  doc.querySelectorAll<HTMLElement>('[data-preview]').forEach(startPreview);
  const pads = doc.querySelectorAll<HTMLElement>('[data-pad]');
  const inks = doc.querySelector('[data-ink], [data-ink-svg]');
  // The house strokes load only on a page that draws with them
  if (pads.length || inks) {
    const go = (): void => { pads.forEach(startPad); if (inks) startInk(); };
    void import('./strokes').then(go, go);
  }
  startDimming();
  startTabIcon();
}

(window as Window & { PimInk?: unknown }).PimInk = { drawIn, drawSvg, view, layout };
if (!/(^|\/)feed\.html$/.test(location.pathname)) startReadingTime();
handOff();
if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', start, { once: true });
else start();
