// Step 1, Style: the eight style guides, the detail panel, applying a guide, and
// the drawing tip a guide puts in the drawing panel.
import { DEFAULT_TIP } from '../engine/engine';
import { GUIDES, GUIDE_CREDIT, type Guide, guideOf, guidePatch, guideSentence } from './data';
import { registerScreen, screenKit } from './screens';
import type { ScreenKit } from './types';
import { button, card, el } from './ui';

let fontsAsked = false;

/** Loads the reference fonts (they ship with the site) once, after the page has loaded, without holding anything up. */
function askFonts(): void {
  if (fontsAsked || typeof document === 'undefined') return;
  fontsAsked = true;
  const load = (): void => {
    const fonts = window.PimOpenFonts;
    if (!fonts || typeof fonts.load !== 'function') return;
    for (const gd of GUIDES) void fonts.load(gd.font, gd.weight);
  };
  if (document.readyState === 'complete') setTimeout(load, 0);
  else window.addEventListener('load', () => setTimeout(load, 0), { once: true });
}

const hasGlyphs = (kit: ScreenKit): boolean => Object.values(kit.project().glyphs ?? {}).some(Boolean);

export function applyGuide(kit: ScreenKit, gd: Guide): void {
  const S = kit.project();
  kit.api.apply({ guide: gd.key, ...guidePatch(gd, (S.draw ?? {}) as Record<string, unknown>) });
  kit.api.toast('Set up for ' + gd.title.toLowerCase() + '.');
}

export function chooseGuide(kit: ScreenKit, key: string): void {
  const gd = guideOf(key);
  if (!gd) return;
  const S = kit.project();
  const was = S.guide;
  if (gd.key !== was && !hasGlyphs(kit)) {
    applyGuide(kit, gd);
    return;
  }
  S.guide = gd.key;
  kit.change([], { preview: false, redraw: true });
}

function sample(text: string, gd: Guide, cls: string): HTMLElement {
  const s = el('span', cls, text);
  s.style.fontFamily = gd.stack;
  s.style.fontWeight = String(gd.weight);
  s.style.fontVariationSettings = gd.vars;
  return s;
}

export const SAMPLE_PX = 26;

/** Sets each sample no larger than fits its card: wide faces shrink, none is cut. */
export function fitSamples(root: ParentNode): void {
  for (const s of root.querySelectorAll<HTMLElement>('.guideCard-s')) {
    s.style.fontSize = SAMPLE_PX + 'px';
    const room = s.clientWidth;
    const need = s.scrollWidth;
    if (room > 0 && need > room) s.style.fontSize = Math.max(10, Math.floor((SAMPLE_PX * room) / need * 10) / 10) + 'px';
  }
}

let fitWatch: ResizeObserver | null = null;
let fontsWatched = false;

/** Fits the samples now, again when the grid changes size, and when fonts arrive. */
function keepFitted(grid: HTMLElement): void {
  fitSamples(grid);
  fitWatch?.disconnect();
  if (typeof ResizeObserver === 'function') {
    fitWatch = new ResizeObserver(() => fitSamples(grid));
    fitWatch.observe(grid);
  }
  const fonts = (document as Document & { fonts?: FontFaceSet }).fonts;
  if (fonts && !fontsWatched) {
    fontsWatched = true;
    fonts.addEventListener('loadingdone', () => document.querySelectorAll('.guideGrid').forEach((gr) => fitSamples(gr)));
  }
  void fonts?.ready.then(() => fitSamples(grid));
}

export function drawStyle(section: HTMLElement, kit: ScreenKit): void {
  askFonts();
  const S = kit.project();
  const chosen = guideOf(S.guide);
  const grid = el('div', 'guideGrid');
  grid.setAttribute('role', 'group');
  grid.setAttribute('aria-label', 'Style guides');
  for (const gd of GUIDES) {
    const b = button('guideCard', '', () => chooseGuide(kit, gd.key));
    b.dataset.guide = gd.key;
    b.setAttribute('aria-pressed', String(chosen?.key === gd.key));
    b.append(sample('Handgloves', gd, 'guideCard-s'), el('b', 'guideCard-t', gd.title), el('span', 'guideCard-g muted', gd.goodFor));
    grid.append(b);
  }
  requestAnimationFrame(() => keepFitted(grid));
  const none = button('btn sm ghost', 'No particular style', () => kit.api.apply({ guide: null, mono: false }));
  none.id = 'guideNone';
  const parts: HTMLElement[] = [card(null, grid, el('p', 'muted small', GUIDE_CREDIT), none)];
  if (chosen) {
    const sets = el('p', 'guideSets');
    sets.append(el('b', '', 'It sets up'), guideSentence(chosen));
    const detail = card(chosen.title, sample('Rag', chosen, 'guideRag'), el('p', '', chosen.desc), el('p', 'muted', 'Good for ' + chosen.goodFor.charAt(0).toLowerCase() + chosen.goodFor.slice(1)),
      el('p', 'guideTip', chosen.tip), sets);
    detail.id = 'guideDetail';
    if (hasGlyphs(kit)) {
      const apply = button('btn ink', 'Apply its lines, spacing and pen', () => applyGuide(kit, chosen));
      apply.id = 'guideApply';
      detail.append(apply);
    } else detail.append(el('p', 'msg good', 'Applied. Change any of it later.'));
    parts.push(detail);
  }
  section.replaceChildren(...parts);
}

/** The drawing panel's tip: the chosen guide's, else the default one. */
export function watchDrawingTip(state: () => { guide?: string | null } | null): void {
  const panel = document.getElementById('dPanel');
  if (!panel || typeof MutationObserver !== 'function') return;
  const put = (): void => {
    const tip = document.getElementById('dTip');
    if (!tip) return;
    const text = guideOf(state()?.guide)?.tip ?? DEFAULT_TIP;
    if (tip.textContent !== text) tip.textContent = text;
  };
  new MutationObserver(put).observe(panel, { childList: true });
  put();
}

registerScreen(1, drawStyle);

if (typeof document !== 'undefined') {
  const watch = (): void => watchDrawingTip(() => screenKit()?.project() ?? null);
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch, { once: true });
  else watch();
}
